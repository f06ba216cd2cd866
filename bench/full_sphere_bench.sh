#!/usr/bin/env bash
# One full-sphere conversion against one conversion of the default maps, side
# by side in one hyperfine run: `orbicand-convert --all-planes --all -q` and
# `--all -q` of the same file. Prints the ratio.
# Usage: bench/full_sphere_bench.sh [IES file, default the 73-plane street light]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
convert="$root/build/release/orbicand-convert"
[[ -x $convert ]] || { echo "build first: ./test.sh or cmake --build build/release" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
input=${1:-"$root/tests/data/samples/ael_asa_type2_street.ies"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/one.ies"
hyperfine -N --warmup 20 --min-runs 200 --export-json "$work/times.json" \
  "$convert --all -q $work/one.ies" "$convert --all-planes --all -q $work/one.ies" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
default, full = (x["mean"] * 1000 for x in r)
print("--all: %.2f ms, --all-planes --all: %.2f ms" % (default, full))
print("ratio: %.2f" % (full / default))
PY
