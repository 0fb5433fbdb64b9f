#!/usr/bin/env bash
# Builds the door and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole suite once
# (its report in build-asan/junit.xml).
# Arguments go to cmake's configure step; JOBS (default: the machine's
# cores) is how many compilers and tests run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-asan -DDAUBRITE_SANITIZE=ON -DDAUBRITE_TESTS=ON -DDAUBRITE_BENCH=OFF \
  -DDAUBRITE_FLOOR_CHECK=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build-asan -j"$jobs"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --output-junit "$PWD/build-asan/junit.xml"
