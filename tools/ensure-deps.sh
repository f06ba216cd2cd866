#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Quick and silent when everything is there.
set -euo pipefail

needed=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev pkg-config libopenexr-dev libpng-dev libtiff-dev)
if [[ "${1:-}" == "--windows" ]]; then
  # The MinGW-w64 cross compiler, GoogleTest's sources, Wine; for the console
  # tool's own tests an X server, xdotool, a screenshot tool and libvterm.
  needed+=(g++-mingw-w64-x86-64-posix googletest wine wine64 python3 xvfb xdotool imagemagick libvterm-dev)
fi
if [[ "${1:-}" == "--tests" ]]; then
  # Independent readers for the written maps, a terminal emulator library, and
  # hyperfine for the benchmark scripts.
  needed+=(libtiff-tools openimageio-tools libvterm-dev python3 chromium hyperfine)
  # The Python module (pybind11), built and installed with pip for Debian's
  # Python, whose NumPy and OpenImageIO read its maps back; Blender, whose
  # renderer the add-on's lights are checked in (and its panel, on Xvfb).
  needed+=(pybind11-dev python3-dev python3-numpy python3-openimageio python3-venv python3-pip python3-setuptools
           python3-wheel blender xvfb)
fi

missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
