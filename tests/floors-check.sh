#!/usr/bin/env bash
# The floor check passes a tree whose includes run down and fails one with an
# upward include or a loop.
set -euo pipefail
check="$(dirname "$0")/../scripts/check-floors.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
lay() {  # lay FILE INCLUDED...
  mkdir -p "$tree/$(dirname "$1")"
  : >"$tree/$1"
  local f=$1; shift
  for inc in "$@"; do echo "#include \"$inc\"" >>"$tree/$f"; done
}
expect() {  # expect OUTCOME WHAT
  if python3 "$check" "$tree" 2>"$tree.err"; then got=pass; else got=fail; fi
  [ "$got" = "$1" ] || { echo "$2: expected $1, got $got"; cat "$tree.err"; exit 1; }
  rm -f "$tree.err"
}
lay platform/Clock.h
lay state/CallState.h
lay io/Output.h state/CallState.h platform/Clock.h
lay io/Endings.cpp io/Output.h log/ActivityLog.h
lay log/ActivityLog.h platform/Clock.h
lay log/FailureHandler.cpp io/Endings.h io/Output.h
lay io/Endings.h
lay call/RunCall.cpp io/Endings.h state/CallState.h
lay main.cpp call/RunCall.h
lay call/RunCall.h
expect pass "includes that run down"

lay state/CallState.h call/RunCall.h
expect fail "state/ including call/"
lay state/CallState.h

lay log/ActivityLog.h io/Endings.h
expect fail "a loop between io/ and log/"
lay log/ActivityLog.h

lay tool/WallTool.cpp call/RunCall.h io/Output.h
expect pass "a program beside the door, on the door's floors"
lay call/RunCall.h tool/WallTool.h
lay tool/WallTool.h
expect fail "call/ including the tool"
lay call/RunCall.h

lay extra/Thing.h
expect fail "a folder on no floor"
echo "floor check ok"
