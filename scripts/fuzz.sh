#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang++ (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for the given seconds
# (default 20) from its seed corpus in fuzz/corpus/. New inputs go to
# build-fuzz/corpus/, or to FUZZ_CORPUS_OUT; a crash stops the run and leaves
# its input as build-fuzz/crash-*. Further arguments go to cmake's configure
# step; JOBS (default: the machine's cores) is how many compilers run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDAUBRITE_FUZZ=ON \
  -DDAUBRITE_TESTS=OFF -DDAUBRITE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build-fuzz -j"${JOBS:-$(nproc)}" --target NumberFuzz FileReadersFuzz CallFuzz
# Absolute paths: the targets work in a door directory of their own.
top="$(pwd)"
out="$(realpath -m "${FUZZ_CORPUS_OUT:-build-fuzz/corpus}")"
for pair in NumberFuzz:numbers FileReadersFuzz:files CallFuzz:call; do
  target="${pair%%:*}" seeds="$top/fuzz/corpus/${pair##*:}"
  mkdir -p "$out/${pair##*:}"
  echo "== $target for ${seconds}s"
  rc=0
  "$top/build-fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 \
    -artifact_prefix="$top/build-fuzz/" -print_final_stats=1 "$out/${pair##*:}" "$seeds" \
    >"build-fuzz/$target.log" 2>&1 || rc=$?
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|does not hold' "build-fuzz/$target.log" || true
  [ "$rc" -eq 0 ] || { echo "$target found a fault (rc $rc); see build-fuzz/$target.log"; exit 1; }
done
