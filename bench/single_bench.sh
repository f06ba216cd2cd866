#!/usr/bin/env bash
# One conversion against the physical floor, side by side in one hyperfine
# run: `orbicand-convert -5 -q one.ies` against `cp` of the map it writes, and
# `--version` (the cost of starting the program). Prints the ratio.
# Usage: bench/single_bench.sh [IES file, default the 16 KB street light]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
convert="$root/build/release/orbicand-convert"
[[ -x $convert ]] || { echo "build first: ./test.sh or cmake --build build/release" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
input=${1:-"$root/tests/data/samples/ael_asa_type2_street.ies"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/one.ies"
"$convert" -5 -q "$work/one.ies"
cp "$work/one_32.tif" "$work/map.bin"
hyperfine -N --warmup 20 --min-runs 200 --export-json "$work/times.json" \
  "$convert -5 -q $work/one.ies" "cp $work/map.bin $work/copy.bin" "$convert --version" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
convert, copy, start = (x["mean"] * 1000 for x in r)
print("convert -5: %.2f ms, cp of its map: %.2f ms, --version: %.2f ms" % (convert, copy, start))
print("ratio to cp: %.2f" % (convert / copy))
PY
