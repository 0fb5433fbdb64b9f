#!/usr/bin/env bash
# A remote call in this terminal, both sides at once, each a full screen of
# its own: a tmux window "caller" (the caller's terminal, on the door's
# COM2) and a window "sysop" (the sysop's console), named on the bottom
# line, F12 or Ctrl-b n (Ctrl-g n inside the user's own tmux) switching
# between them. The call's files are laid
# afresh in demo/ every time; the wall and the log stay.
# Needs tmux and python3 besides the door's build (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -t 0 ] && [ -t 1 ] || { echo "demo-remote.sh needs a terminal."; exit 1; }
bash scripts/build-door.sh remote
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
# A closed terminal or a Ctrl-C still goes out through the line above.
trap 'exit 129' HUP INT TERM

# Inside the user's own tmux, Ctrl-b is that tmux's: the demo takes Ctrl-g,
# and says so, with what the outer status line costs.
prefix=C-b prefixName=Ctrl-b inside=
if [ -n "${TMUX:-}" ]; then
  prefix=C-g prefixName=Ctrl-g
  inside="
 Inside your own tmux: this demo's prefix key is Ctrl-g (Ctrl-b stays your
 tmux's), and your tmux's status line takes a row, so the sysop's console
 needs a terminal of 80 x 26 (or your status line off: tmux set status off).
"
fi
cat >"$run/caller.txt" <<TEXT
 The Daubrite Wall: a remote call, both sides in this terminal

 This window, "caller" on the bottom line, is the caller's terminal on the
 door's COM2. The window "sysop" is the sysop's console.

   F12 (or $prefixName n)   in either window: switches to the other one
   Ctrl-]              in either window: hangs the caller up
   F1 to F4            in the sysop's window: F1 returns the caller with a
                       notice, F2 at once, F3 hangs up, F4 hangs up with
                       line noise. This line is a pseudo-terminal, with no
                       DTR to drop: F3 and F4 end the door, which gives the
                       line back, and this window closes (a modem drops
                       DTR, a socket is shut)
   $prefixName d            leaves the demo at once

 When the call ends, both windows close.
$inside
 Press Enter to call the door.
TEXT
cat >"$run/sysop.txt" <<TEXT
 The sysop's console: the door shows the call here once the caller calls
 (press Enter in the window "caller").

   F12 (or $prefixName n)   switches to the caller's window
   F1 to F4            once the call is on: F1 returns the caller with a
                       notice, F2 at once, F3 hangs up, F4 hangs up with
                       line noise; on this demo's line, a pseudo-terminal
                       without DTR, the door hangs up by ending and giving
                       the line back, and the caller's window closes
   Ctrl-]              hangs the caller up, from either window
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
# The bottom line names both windows, the one shown in reverse, and the keys.
t set-option -g status on >/dev/null
t set-option -g status-style "bg=blue,fg=white" >/dev/null
t set-option -g status-left " The Daubrite Wall " >/dev/null
t set-option -g status-left-length 20 >/dev/null
t set-option -g status-right " F12: the other window  Ctrl-]: hang up " >/dev/null
t set-option -g status-right-length 45 >/dev/null
t set-option -g -w window-status-format " #W " >/dev/null
t set-option -g -w window-status-current-format "#[reverse] #W #[noreverse]" >/dev/null
t set-option -g -w automatic-rename off >/dev/null
t set-option -g prefix "$prefix" >/dev/null
t bind-key -n F12 next-window
# Ctrl-] reaches the caller's terminal, which hangs up, from either window.
t bind-key -n C-] send-keys -t demo:caller C-]
t attach -t demo:caller || true
# Left by a detach (the prefix, then d): ending tmux hangs the door up, which then
# takes a moment to log the dropped carrier.
if t kill-server 2>/dev/null; then sleep 1; fi
bash scripts/demo-log.sh demo/DAUBRITE.LOG
