#!/usr/bin/env bash
# The install puts the door, its samples and its man page in place.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/daubrite share/daubrite/DAUBRITE.CFG share/daubrite/DOOR.SYS \
         share/daubrite/DOOR-REMOTE.SYS share/daubrite/NOBRAIN.DAT share/man/man6/daubrite.6; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/daubrite" ] || { echo "bin/daubrite is not executable"; exit 1; }
grep -q '^\.TH DAUBRITE 6' "$prefix/share/man/man6/daubrite.6"
[ -x "$prefix/bin/daubrite-wall" ] || { echo "bin/daubrite-wall is missing or not executable"; exit 1; }
grep -q '^\.TH DAUBRITE-WALL 1' "$prefix/share/man/man1/daubrite-wall.1" ||
  { echo "man1/daubrite-wall.1 is missing"; exit 1; }
echo "install layout ok"
