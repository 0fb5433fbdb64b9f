#!/usr/bin/env bash
# `cpack -G DEB` makes a package of the build's version that holds every
# file of tests/installed-files.txt under /usr, owned by root with its mode,
# and nothing else; it depends on the ncurses runtime the door links; and the
# door unpacked from it, stripped, runs a whole call through its node wrapper;
# and without dpkg-shlibdeps cpack makes no package at all.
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
# Without dpkg-shlibdeps (dpkg-dev not installed) cpack stops rather than
# make a package that depends on nothing; hidden here in a mount namespace
# of its own, where this user may make one.
if unshare -m true 2>/dev/null; then
  if unshare -m sh -c 'mount --bind /dev/null "$(command -v dpkg-shlibdeps)" &&
      cpack --config "$1/CPackConfig.cmake" -G DEB -B "$2"' sh "$build" "$work/bare" \
      >"$work/bare.log" 2>&1; then
    echo "cpack made a package without dpkg-shlibdeps"; exit 1
  fi
  grep -q "dpkg-shlibdeps is missing" "$work/bare.log" && grep -q "dpkg-dev" "$work/bare.log" ||
    { cat "$work/bare.log"; echo "cpack stopped without naming dpkg-dev"; exit 1; }
  ! ls "$work"/bare/*.deb >/dev/null 2>&1 || { echo "a package was left without Depends"; exit 1; }
fi
echo "package ok: $(basename "$deb")"
