#!/usr/bin/env bash
# A remote call in this terminal, both sides at once: on the left you are the
# caller on the door's COM2; on the right is the sysop's console (F1 to F4
# work there). Ctrl-] on the left hangs up. Needs tmux and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
command -v tmux >/dev/null && command -v python3 >/dev/null || {
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq tmux python3
}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target daubrite
mkdir -p demo
for f in DAUBRITE.CFG NOBRAIN.DAT; do [ -e "demo/$f" ] || cp "examples/$f" "demo/$f"; done
cp examples/DOOR-REMOTE.SYS demo/DOOR.SYS
line=$(mktemp -u /tmp/daubrite-line-XXXXXX)
top=$(pwd)
session="daubrite-demo-$$"
t() { TMUX= tmux -L "$session" -f /dev/null "$@"; }
t new-session -d -s "$session" -x 162 -y 26 "python3 '$top/scripts/caller-terminal.py' '$line'"
t set-option -t "$session" status off >/dev/null
t split-window -h -t "$session" "while [ ! -s '$line' ]; do sleep 0.1; done; \
  cd '$top/demo' && DAUBRITE_COM2=\$(cat '$line') TERM=\${TERM:-xterm} '$top/build/daubrite' DAUBRITE.CFG; \
  rm -f '$line'; echo 'The call has ended; press Enter.'; read -r _"
t select-pane -t "$session:0.0"
t attach -t "$session"
