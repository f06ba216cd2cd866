#!/usr/bin/env bash
# Light maps against the cost of writing an image: `--map latlong --size 2048`
# (half-float EXR) of the 145-plane sample against oiiotool writing an EXR of
# the same size, side by side in one hyperfine run; then every projection at
# 512 and 2048.
# Usage: bench/light_map_bench.sh [IES file, default the 145-plane sample]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
convert="$root/build/release/orbicand-convert"
[[ -x $convert ]] || { echo "build first: ./test.sh or cmake --build build/release" >&2; exit 1; }
for tool in hyperfine oiiotool; do
  command -v $tool >/dev/null || { echo "needs $tool (tools/ensure-deps.sh --tests)" >&2; exit 1; }
done
input=${1:-"$root/tests/data/samples/thorn_amazon_145planes.ies"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/one.ies"

hyperfine -N --warmup 3 --min-runs 20 --export-json "$work/times.json" \
  "$convert -q --map latlong --size 2048 -o $work $work/one.ies" \
  "oiiotool --pattern fill:top=0:bottom=1 2048x1024 1 -d half -o $work/x.exr" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
ours, oiio = (x["mean"] * 1000 for x in r)
print("latlong 2048 EXR: %.1f ms, oiiotool writing 2048 x 1024 half EXR: %.1f ms, ratio %.2f" % (ours, oiio, ours / oiio))
PY

for projection in latlong cube octahedral spot profile; do
  for size in 512 2048; do
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/p.json" \
      "$convert -q --map $projection --size $size -o $work $work/one.ies" >/dev/null 2>&1
    python3 -c "import json,sys; print('%-10s %5s: %8.1f ms' % ('$projection', '$size', json.load(open('$work/p.json'))['results'][0]['mean'] * 1000))"
  done
done
