#!/usr/bin/env bash
# Times `orbicand-convert --all` over many small files against the physical
# floor: copying the same output bytes. Usage: bench/convert_bench.sh [N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n=${1:-1000}
convert="$root/build/release/orbicand-convert"
[[ -x $convert ]] || { echo "build first: ./test.sh or cmake --build build/release" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/copy"
samples=("$root"/tests/data/samples/*.ies)
for ((i = 0; i < n; i++)); do cp "${samples[i % ${#samples[@]}]}" "$work/in/f$i.ies"; done
sync
start=$(date +%s.%N)
"$convert" --all -q -o "$work/out" "$work/in"/*.ies
mid=$(date +%s.%N)
cp "$work/out"/* "$work/copy/"
end=$(date +%s.%N)
convert_s=$(echo "$mid - $start" | bc -l)
copy_s=$(echo "$end - $mid" | bc -l)
bytes=$(du -sb "$work/out" | cut -f1)
printf 'files: %d inputs, %d outputs, %.1f MB written\n' "$n" "$(ls "$work/out" | wc -l)" "$(echo "$bytes / 1048576" | bc -l)"
printf 'convert --all: %.2f s\ncopy floor:    %.2f s\nratio:         %.2f\n' "$convert_s" "$copy_s" "$(echo "$convert_s / $copy_s" | bc -l)"
