#!/bin/sh
# Runs the door for one node of a Linux board that gives the caller to the
# door on standard input and output. Usage: run-daubrite.sh NODE
# With --door32 first, for a board that hands the door the caller's socket
# and names it in DOOR32.SYS: the door reads that file and the line it names.
# Install it in the shared door directory, beside NODE1.CFG, NODE2.CFG, ...
# (each naming that node's drop-file directory on its first line).
#
# The board passes what this prints to the caller, so it prints nothing: a
# node number that is missing or not a number, or a node without its
# configuration file, goes to the system log, and the door still runs, so
# that its own record in DAUBRITE.LOG says what is wrong.
cd "$(dirname "$0")" || exit 0
# The door, found on the board's PATH; or write its full path here.
door=daubrite

complain() {
  logger -t run-daubrite -p user.err "$*" >/dev/null 2>&1
}

if [ "$1" = --door32 ]; then
  shift
  case $1 in
    '' | *[!0-9]*) complain "no node number (got \"$1\"); the door ends with its usage error" ;;
  esac
  [ -f "NODE$1.CFG" ] || complain "no NODE$1.CFG in $(pwd) for node $1"
  # Some boards write comm type 0 (local) for a telnet caller's socket:
  # where line 2 names a socket this process holds, line 1 becomes 2.
  dropdir=$(head -n 1 "NODE$1.CFG" 2>/dev/null | tr -d '\r' | tr '\\' /)
  for f in "$dropdir"/*; do
    name=$(printf '%s' "${f##*/}" | tr '[:lower:]' '[:upper:]')
    [ "$name" = DOOR32.SYS ] && [ -f "$f" ] || continue
    handle=$(sed -n '2{s/[^0-9]//g;p;q}' "$f")
    case $(readlink "/proc/$$/fd/$handle" 2>/dev/null) in
      socket:*)
        sed -i '1s/^0\([^0-9]\|$\)/2\1/' "$f" 2>/dev/null ||
          complain "could not write line 1 of $f for node $1"
        ;;
    esac
    # WWIV 5.9 writes the time left in seconds on line 9, not minutes.
    if sed -n 4p "$f" | grep -q '^WWIV 5\.'; then
      seconds=$(sed -n '9{s/[^0-9]//g;p;q}' "$f")
      [ -n "$seconds" ] && sed -i "9s/^[0-9]*/$((seconds / 60))/" "$f" 2>/dev/null
    fi
    break
  done
  DAUBRITE_DROPFILE=DOOR32.SYS exec "$door" ${1:+"NODE$1.CFG"}
fi

case $1 in
  '' | *[!0-9]*)
    complain "no node number (got \"$1\"); the door ends with its usage error"
    DAUBRITE_COM1=stdio exec "$door"
    ;;
esac
config="NODE$1.CFG"
if [ ! -f "$config" ]; then
  complain "no $config in $(pwd) for node $1"
  DAUBRITE_COM1=stdio exec "$door" "$config"
fi

# On standard I/O every call, the sysop's own included, reaches the door
# through the board: make line 1 of the drop file name the port the device
# map points at, whatever the board wrote there. Boards write the name in
# upper or lower case; the door matches it without regard to case, and so
# does this, preferring DOOR.SYS as the door does.
dropdir=$(head -n 1 "$config" 2>/dev/null | tr -d '\r' | tr '\\' /)
drop=
if [ -f "$dropdir/DOOR.SYS" ]; then
  drop="$dropdir/DOOR.SYS"
else
  for f in "$dropdir"/*; do
    name=$(printf '%s' "${f##*/}" | tr '[:lower:]' '[:upper:]')
    if [ "$name" = DOOR.SYS ] && [ -f "$f" ]; then
      drop=$f
      break
    fi
  done
fi
if [ -n "$drop" ]; then
  # The line's own end (CR LF or LF) stays.
  sed -i '1s/^[^\r]*/COM1:/' "$drop" 2>/dev/null ||
    complain "could not write line 1 of $drop for node $1"
else
  complain "no DOOR.SYS in \"$dropdir\" (from $config) for node $1"
fi
DAUBRITE_COM1=stdio exec "$door" "$config"
