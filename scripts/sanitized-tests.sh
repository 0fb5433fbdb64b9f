#!/usr/bin/env bash
# Builds the door and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole suite once.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DDAUBRITE_SANITIZE=ON -DDAUBRITE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j2
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j2
