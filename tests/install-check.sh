#!/usr/bin/env bash
# The install, as README gives it, puts every file of tests/installed-files.txt
# in place with its mode and nothing else, the door stripped; the installed
# wrapper then runs a whole call as a board on Linux runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --strip --prefix "$prefix" >/dev/null
want=$(grep -v '^#' "$here/installed-files.txt" | sort -k2)
got=$(cd "$prefix" && find . -type f -printf '%m %P\n' | sort -k2)
[ "$got" = "$want" ] || {
  echo "the install differs from tests/installed-files.txt (- listed, + installed):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
}
for program in daubrite daubrite-wall; do
  if readelf -S "$prefix/bin/$program" | grep -Eq '\.debug_|\.symtab'; then
    echo "bin/$program is installed with debug information or symbols"; exit 1
  fi
done
grep -q '^\.TH DAUBRITE 6' "$prefix/share/man/man6/daubrite.6"
grep -q '^\.TH DAUBRITE-WALL 1' "$prefix/share/man/man1/daubrite-wall.1"
python3 "$here/support/board-call.py" "$prefix"
echo "install layout ok"
