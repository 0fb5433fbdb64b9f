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
# The memory bounds of the flood and paste tests count what the door holds,
# not the freed memory AddressSanitizer keeps back to catch a use after free
# (256 MB of it by default).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --output-junit "$PWD/build-asan/junit.xml"
