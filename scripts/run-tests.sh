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

# Summary BUILD: "N tests, K skipped" from the build's last ctest run (its
# JUnit report), and before it a line for each skipped test with the reason
# it gave: a GoogleTest skip's message, or a script's last line.
Summary() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
build = sys.argv[1]
cases = ET.parse(f"{build}/junit.xml").getroot().findall("testcase")
skipped = [case for case in cases if case.find("skipped") is not None]
for case in skipped:
    lines = [line for line in (case.findtext("system-out") or "").splitlines()
             if line.strip() and not line.startswith("[")]
    marks = [i for i, line in enumerate(lines) if line.endswith(": Skipped")]
    reason = lines[marks[0] + 1] if marks and marks[0] + 1 < len(lines) else \
        (lines[-1] if lines else "no reason given")
    print(f"  skipped in {build}: {case.get('name')} ({reason.strip()})", file=sys.stderr)
print(f"{len(cases)} tests, {len(skipped)} skipped")
PY
}

bash scripts/setup.sh tests fuzz
step="building the suite"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRITE_TESTS=ON \
  -DDAUBRITE_BENCH=ON -DDAUBRITE_FLOOR_CHECK=ON "$@"
cmake --build build -j"$JOBS"
step="running the suite"
ctest --test-dir build --output-on-failure -j"$JOBS" --output-junit "$PWD/build/junit.xml"
step="building or running the sanitized suite"
bash scripts/sanitized-tests.sh "$@"
step="fuzzing"
seconds=20
bash scripts/fuzz.sh "$seconds" "$@"
step="summing up"
suite=$(Summary build) sanitized=$(Summary build-asan)
echo "run-tests: PASSED: the suite ($suite), the suite under ASan and UBSan" \
  "($sanitized), 3 fuzz targets ${seconds} s each"
