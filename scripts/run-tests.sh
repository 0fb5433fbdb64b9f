#!/usr/bin/env bash
# Every test: installs what is missing, builds the door with its tests and
# benchmarks and runs the suite, then the suite once more under the
# sanitizers, then each fuzz target briefly. Arguments go to every build's
# cmake configure step (CI gives -DDAUBRITE_WERROR=ON). JOBS (default: the
# machine's cores) is how many compilers and tests run at once. The last line
# is the verdict; the exit code is not 0 when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS="${JOBS:-$(nproc)}"
step="installing what is missing"
trap 'rc=$?; [ "$rc" -eq 0 ] || echo "run-tests: FAILED while $step (exit $rc); see above"' EXIT

# Summary BUILD: "N tests, K skipped" from the build's last ctest run, and
# before it a line for each skipped test with the reason it gave.
Summary() {
  awk -v build="$1" '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; total++; reason = ""; want = 0; next }
    want && reason == "" && $0 != "" && !/^\[/ { reason = $0 }
    /: Skipped$/ { want = 1 }
    /^Skip regular expression found/ {
      skipped++
      printf "  skipped in %s: %s (%s)\n", build, name, reason == "" ? "no reason given" : reason >"/dev/stderr"
    }
    END { printf "%d tests, %d skipped\n", total, skipped }' "$1/Testing/Temporary/LastTest.log"
}

bash scripts/setup.sh tests fuzz
step="building the suite"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRITE_TESTS=ON \
  -DDAUBRITE_BENCH=ON -DDAUBRITE_FLOOR_CHECK=ON "$@"
cmake --build build -j"$JOBS"
step="running the suite"
ctest --test-dir build --output-on-failure -j"$JOBS"
step="building or running the sanitized suite"
bash scripts/sanitized-tests.sh "$@"
step="fuzzing"
seconds=20
bash scripts/fuzz.sh "$seconds" "$@"
step="summing up"
suite=$(Summary build) sanitized=$(Summary build-asan)
echo "run-tests: PASSED: the suite ($suite), the suite under ASan and UBSan" \
  "($sanitized), 3 fuzz targets ${seconds} s each"
