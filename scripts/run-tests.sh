#!/usr/bin/env bash
# Every test: installs what is missing, builds the door and runs the suite,
# then the suite once more under the sanitizers, then each fuzz target
# briefly. Arguments go to the first build's cmake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRITE_TESTS=ON "$@"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2
bash scripts/sanitized-tests.sh
bash scripts/fuzz.sh 20
