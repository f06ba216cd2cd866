#!/usr/bin/env bash
# Builds Orbicand (when needed) and starts the console tool in the examples
# folder, where the file dialog finds sample IES files.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
build="$root/build/release"
"$root/tools/ensure-deps.sh"
[[ -x "$build/orbicand" ]] || echo "Building Orbicand, about a minute the first time..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

# The build's progress on one line of a terminal; its whole output only when it fails.
progress() {
  local width line
  width=$(( $(tput cols 2>/dev/null || echo 80) - 1 ))
  while IFS= read -r line; do
    [[ -t 2 && $line == \[* ]] && printf '\r\033[K%s' "${line:0:width}" >&2
  done
  [[ -t 2 ]] && printf '\r\033[K' >&2
  return 0
}
if ! cmake --build "$build" -j "$(nproc)" --target orbicand 2>&1 | tee "$build/build.log" | progress; then
  cat "$build/build.log" >&2
  echo "The build failed; its output is above and in $build/build.log." >&2
  exit 1
fi
cd "$root/examples"
exec "$root/build/release/orbicand" "$@"
