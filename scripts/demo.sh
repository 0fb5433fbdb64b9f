#!/usr/bin/env bash
# A local call in this terminal: builds the door and runs it in demo/ with
# the sample configuration, a local DOOR.SYS and the canned lines, laid
# afresh every time (the wall and the log stay from call to call).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-door.sh
mkdir -p demo
cp examples/DAUBRITE.CFG examples/DOOR.SYS examples/NOBRAIN.DAT demo/
(cd demo && ../build/daubrite DAUBRITE.CFG)
bash scripts/demo-log.sh demo/DAUBRITE.LOG
