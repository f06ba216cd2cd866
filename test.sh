#!/usr/bin/env bash
# Builds Orbicand twice (optimised, and with ASan + UBSan) and runs the whole
# test suite on both. Any failure ends with a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")"

if [[ "${1:-}" == "--windows" ]]; then
  # The Windows build, cross-compiled with MinGW-w64 and tested under Wine.
  tools/ensure-deps.sh --windows
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The Linux converter, whose maps the Windows programs must equal.
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j "$(nproc)" --target orbicand-convert
  cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DORBICAND_WERROR=ON -DORBICAND_LINUX_CONVERT="$PWD/build/release/orbicand-convert" >/dev/null
  cmake --build build/windows -j "$(nproc)"
  ctest --test-dir build/windows --output-on-failure
  # The console tool as a user meets it: its console in a pseudo-terminal,
  # its dialog and box on an X server the test starts (screenshots kept).
  cmake --build build/release -j "$(nproc)" --target orbicand_wine_tests
  ORBICAND_WINDOWS_EXE="$PWD/build/windows/orbicand.exe" ORBICAND_SCREENSHOTS="$PWD/build/windows/screenshots" \
    build/release/tests/orbicand_wine_tests
  echo "All Windows tests passed." >&2
  exit 0
fi

tools/ensure-deps.sh --tests

jobs=$(nproc)
for variant in release sanitize; do
  dir=build/$variant
  # The Python module is built for Debian's interpreter (its NumPy, OpenImageIO and Blender).
  flags=(-DCMAKE_BUILD_TYPE=Release -DORBICAND_SANITIZE=OFF -DORBICAND_WERROR=ON -DPython_EXECUTABLE=/usr/bin/python3)
  [[ $variant == sanitize ]] && flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBICAND_SANITIZE=ON -DORBICAND_BENCH=OFF -DORBICAND_WERROR=ON)
  echo "== $variant build" >&2
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests" >&2
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
echo "All tests passed." >&2
