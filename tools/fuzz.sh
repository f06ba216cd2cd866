#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time. Usage: tools/fuzz.sh [seconds per target, default 120]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBICAND_FUZZ=ON -DORBICAND_TESTS=OFF -DORBICAND_BENCH=OFF >/dev/null
cmake --build build/fuzz --target token_fuzz ldt_fuzz pass_fuzz report_fuzz -j "$(nproc)"
for target in token_fuzz ldt_fuzz pass_fuzz report_fuzz; do
  work=build/fuzz/corpus-$target
  mkdir -p "$work" build/fuzz/artifacts
  cp fuzz/corpus/* tests/data/samples/*.ies tests/data/ldt/*.ldt "$work/"
  echo "== fuzzing $target for ${seconds}s" >&2
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
    -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1 "$work" 2>build/fuzz/$target.log \
    || { tail -60 "build/fuzz/$target.log" >&2; exit 1; }
  grep -E 'stat::number_of_executed_units|cov:' "build/fuzz/$target.log" | tail -2 >&2
done
