#!/usr/bin/env bash
# Builds Orbicand (when needed) and starts the console tool in the examples
# folder, where the file dialog finds sample IES files.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/ensure-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" >/dev/null
cd "$root/examples"
exec "$root/build/release/orbicand" "$@"
