#!/usr/bin/env bash
# Builds the door and runs every test; arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAUBRITE_TESTS=ON "$@"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2
