#!/usr/bin/env bash
# Twelve nodes on one wall for 60 seconds, four on each of two sshfs mounts
# and four on the server's path, after a holder on the first mount has kept
# the lock for 40 seconds (past the 30-second bound for a left-over lock).
# Needs sshfs and openssh-server. Run: bash bench/network_bench.sh [build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash tests/process/network-wall.sh "$build/wall_nodes" 60 40
