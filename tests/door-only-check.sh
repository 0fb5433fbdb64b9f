#!/usr/bin/env bash
# A plain configure, on a machine with neither GoogleTest nor Python 3, makes
# a build of the door and its wall tool alone: nothing the sysop did not ask
# for is built, and nothing missing stops it.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$source" -B "$build" --no-warn-unused-cli \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
# Every target the build would make, less CMake's own (install, package...).
got=$(sed 's|.*/CMakeFiles/||; s|\.dir$||' "$build/CMakeFiles/TargetDirectories.txt" |
      grep -Evx 'edit_cache|rebuild_cache|list_install_components|install(/.*)?|package(_source)?' |
      sort | tr '\n' ' ')
want="changelog daubrite daubrite-wall doorcore "
[ "$got" = "$want" ] || { echo "a door-only build makes: $got(wanted: $want)"; exit 1; }
echo "door-only build ok"
