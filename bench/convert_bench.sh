#!/usr/bin/env bash
# Times `orbicand-convert --all` (and any further options, such as
# --all-planes) over many files against the physical floor: copying the same
# output bytes. Usage: bench/convert_bench.sh [N] [OPTION...] [-- SAMPLE]
#   N        how many input files (default 1000), copies of the test samples
#   OPTION   passed on, e.g. --all-planes
#   SAMPLE   use copies of this one file instead of all the samples
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n=${1:-1000}
shift || true
options=()
samples=("$root"/tests/data/samples/*.ies)
while (($#)); do
  if [[ $1 == -- ]]; then samples=("$2"); break; fi
  options+=("$1")
  shift
done
convert="$root/build/release/orbicand-convert"
[[ -x $convert ]] || { echo "build first: ./test.sh or cmake --build build/release" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/copy"
for ((i = 0; i < n; i++)); do cp "${samples[i % ${#samples[@]}]}" "$work/in/f$i.ies"; done
sync
start=$(date +%s.%N)
"$convert" --all "${options[@]}" -q -o "$work/out" "$work/in"/*.ies
mid=$(date +%s.%N)
cp "$work/out"/* "$work/copy/"
end=$(date +%s.%N)
convert_s=$(echo "$mid - $start" | bc -l)
copy_s=$(echo "$end - $mid" | bc -l)
bytes=$(du -sb "$work/out" | cut -f1)
printf 'files: %d inputs, %d outputs, %.1f MB written (options: --all %s)\n' "$n" "$(ls "$work/out" | wc -l)" \
  "$(echo "$bytes / 1048576" | bc -l)" "${options[*]}"
printf 'convert: %.2f s\ncopy floor:    %.2f s\nratio:         %.2f\n' "$convert_s" "$copy_s" "$(echo "$convert_s / $copy_s" | bc -l)"
