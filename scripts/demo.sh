#!/usr/bin/env bash
# A local call in this terminal: builds the door and runs it in demo/ with
# the sample configuration, a local DOOR.SYS and the canned lines, laid
# afresh every time (the wall and the log stay from call to call). Its first
# screen tells the keys.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-door.sh
mkdir -p demo
cp examples/DAUBRITE.CFG examples/DOOR.SYS examples/NOBRAIN.DAT demo/
if [ -t 0 ] && [ -t 1 ]; then
  cat <<'TEXT'
 The Daubrite Wall: a local call, the sysop's console in this terminal

   R, A, Q     read the wall, add a line, quit (the door asks for them)
   F1 to F4    the sysop's keys: F1 returns the caller with a notice, F2 at
               once; F3 hangs up and F4 hangs up with line noise: a local
               call has no line to hang up, so both log the hang-up and
               end the door (on a serial line they drop DTR, on a socket
               they shut it, on a pseudo-terminal the door ends and gives
               the line back)

 Press Enter to call the door.
TEXT
  read -r _
fi
(cd demo && ../build/daubrite DAUBRITE.CFG)
bash scripts/demo-log.sh demo/DAUBRITE.LOG
