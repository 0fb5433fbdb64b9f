#!/usr/bin/env bash
# Builds the door and runs a local call in a ready demo directory, with the
# sample configuration, a local DOOR.SYS and the canned lines.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target daubrite
mkdir -p demo
for f in DAUBRITE.CFG DOOR.SYS NOBRAIN.DAT; do
  [ -e "demo/$f" ] || cp "examples/$f" "demo/$f"
done
cd demo
../build/daubrite DAUBRITE.CFG
echo "The call has ended. The wall is in demo/DAUBRITE.DAT, the log in demo/DAUBRITE.LOG."
