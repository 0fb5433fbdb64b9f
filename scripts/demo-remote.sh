#!/usr/bin/env bash
# A remote call in this terminal, both sides at once, each a full screen of
# its own: a tmux window for the caller (on the door's COM2) and one for the
# sysop's console, F12 or Ctrl-b n switching between them. The call's files
# are laid afresh in demo/ every time; the wall and the log stay.
# Needs tmux and python3 (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -t 0 ] && [ -t 1 ] || { echo "demo-remote.sh needs a terminal."; exit 1; }
command -v tmux >/dev/null && command -v python3 >/dev/null || {
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq tmux python3
}
bash scripts/build-door.sh
mkdir -p demo
cp examples/DAUBRITE.CFG examples/NOBRAIN.DAT demo/
cp examples/DOOR-REMOTE.SYS demo/DOOR.SYS

top=$(pwd)
# The session's own socket and the line's name live in a directory of this
# run's, removed on the way out.
run=$(mktemp -d /tmp/daubrite-demo-XXXXXX)
line="$run/line"
t() { TMUX= tmux -S "$run/tmux" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$run"' EXIT

cat >"$run/caller.txt" <<'TEXT'
 The Daubrite Wall: a remote call, both sides in this terminal

 This window is the caller's terminal, on the door's COM2. The sysop's
 console is in a second window:

   F12 (or Ctrl-b n)   switches between the caller and the sysop
   F1 to F4            on the sysop's side: F1 returns the caller with a
                       notice, F2 at once, F3 hangs up, F4 hangs up with
                       line noise
   Ctrl-]              on the caller's side: hangs up

 When the call ends, both sides close.

 Press Enter to call the door.
TEXT
cat >"$run/sysop.txt" <<'TEXT'
 The sysop's console: the door shows the call here once the caller calls.
 F12 (or Ctrl-b n) goes back to the caller's window.
TEXT

caller="clear; cat '$run/caller.txt'; read -r _; clear
  exec python3 '$top/scripts/caller-terminal.py' '$line'"
# The door ends the call for both sides: a moment after it has ended (for
# its last words to be read), so does tmux.
sysop="clear; cat '$run/sysop.txt'
  while [ ! -s '$line' ]; do sleep 0.1; done
  cd '$top/demo' &&
    DAUBRITE_COM2=\$(cat '$line') '$top/build/daubrite' DAUBRITE.CFG
  sleep 2; tmux -S '$run/tmux' kill-session -t demo"
# Both windows at this terminal's size from the start: the console takes
# the size it finds when the door starts.
read -r rows cols < <(stty size)
t new-session -d -x "$cols" -y "$rows" -s demo -n caller "$caller"
t new-window -d -t demo -n sysop "$sysop"
t set-option -t demo status off >/dev/null
t bind-key -n F12 next-window
t attach -t demo:caller || true
# Left by a detach (Ctrl-b d): ending tmux hangs the door up, which then
# takes a moment to log the dropped carrier.
if t kill-server 2>/dev/null; then sleep 1; fi
bash scripts/demo-log.sh demo/DAUBRITE.LOG
