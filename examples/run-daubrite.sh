#!/bin/sh
# Runs the door for one node of a Linux board that gives the caller to the
# door on standard input and output. Usage: run-daubrite.sh NODE
# Install it in the shared door directory, beside NODE1.CFG, NODE2.CFG, ...
# (each naming that node's drop-file directory on its first line).
cd "$(dirname "$0")" || exit 0
config="NODE$1.CFG"
# On standard I/O every call, the sysop's own included, reaches the door
# through the board: make line 1 of the drop file name the port the device
# map points at, whatever the board wrote there.
dropdir=$(head -n 1 "$config" | tr -d '\r')
if [ -f "$dropdir/DOOR.SYS" ]; then
  sed -i '1s/.*/COM1:\r/' "$dropdir/DOOR.SYS"
fi
DAUBRITE_COM1=stdio exec daubrite "$config"
