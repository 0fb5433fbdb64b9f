#!/usr/bin/env bash
# `cpack -G DEB` makes a package of the build's version that holds every
# file of tests/installed-files.txt under /usr, owned by root with its mode,
# and nothing else; it depends on the ncurses runtime the door links; and the
# door unpacked from it, stripped, runs a whole call through its node wrapper.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "cpack made ${#debs[@]} packages: ${debs[*]}"; exit 1; }
deb=${debs[0]}
want=$(grep -v '^#' "$here/installed-files.txt" | sed 's| | root/root usr/|' | sort -k3)
# dpkg-deb lists "-rwxr-xr-x root/root SIZE DATE TIME ./PATH"; files only.
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {
  m = 0
  for (i = 2; i <= 10; i++) m = m * 2 + (substr($1, i, 1) != "-")
  sub(/^\.\//, "", $6)
  printf "%o %s %s\n", m, $2, $6 }' | sort -k3)
[ "$got" = "$want" ] || {
  echo "the package differs from tests/installed-files.txt (- listed, + packaged):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libncursesw6 libtinfo6; do
  [[ ", $depends" == *", $lib "* ]] || { echo "Depends lacks $lib: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = daubrite ] || { echo "the package is not named daubrite"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "the package's version is not $version"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
if readelf -S "$work/root/usr/bin/daubrite" | grep -Eq '\.debug_|\.symtab'; then
  echo "the packaged door keeps debug information or symbols"; exit 1
fi
python3 "$here/support/board-call.py" "$work/root/usr"
echo "package ok: $(basename "$deb")"
