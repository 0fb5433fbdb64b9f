#!/usr/bin/env bash
# Every source file of the door, its tool, the tests and the benchmarks is
# named in CMakeLists.txt: a file left out would not be built, and a test
# left out would never run.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=$(find src tests bench -name '*.cpp' | sort | while read -r file; do
  grep -qE "(^|[[:space:]])$file([[:space:])]|$)" CMakeLists.txt || echo "$file"
done)
[ -z "$missing" ] || { echo "CMakeLists.txt does not name:"; echo "$missing"; exit 1; }
echo "every source is listed"
