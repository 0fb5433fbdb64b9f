#!/usr/bin/env bash
# The wall tool links only what it uses of the door's code: none of the
# call's own pieces below comes into it. Each is named by a function its
# object file defines; the door must still define it, so that a rename
# cannot make the check pass by looking for nothing.
# Usage: tool-link-check.sh DOOR-BINARY TOOL-BINARY
set -euo pipefail
door=$1 tool=$2
doorOnly=(
  "WallScene"       # the RIP scenes
  "DetectRip"       # the RIP detection
  "GetKey"          # the caller's keys and the watches
  "DrawStatusRows"  # the sysop's status rows
  "ReadDropFile"    # the drop file
  "HandleFailure"   # the call's failure report
  "EndCall"         # the call's endings
  "ShowWall"        # the call's reading of the wall
  "ComposeEntry"    # the call's composing
  "ShowTitle"       # the title screen
  "RunCall"         # the call itself
)
Names() { nm -C --defined-only "$1" | sed -E 's/^[0-9a-f]* *[A-Za-z] //'; }
doorNames=$(Names "$door") toolNames=$(Names "$tool")
Defined() { grep -Eq "^$2(\[abi:[a-z0-9]+\])?\(" <<<"$1"; }
faults=0
for name in "${doorOnly[@]}"; do
  if ! Defined "$doorNames" "$name"; then echo "the door defines no $name: the list is out of date"; faults=1; fi
  if Defined "$toolNames" "$name"; then echo "the tool links $name"; faults=1; fi
done
# The tool does draw the wall as the door's reading does.
Defined "$toolNames" DrawTextWall || { echo "the tool has no DrawTextWall: are its symbols there?"; faults=1; }
[ "$faults" = 0 ] && echo "the tool links none of the call's own code"
exit "$faults"
