#!/usr/bin/env bash
# Builds the door for the demos, quietly: what the set-up and the build
# printed is shown only when they fail. Arguments are setup.sh's jobs
# (default: the door's alone).
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Building the door (the first time takes a minute or two)..."
if ! { bash scripts/setup.sh "${@:-door}" && cmake -S . -B build &&
       cmake --build build -j"$(nproc)" --target daubrite; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; what it said is above."
  exit 1
fi
