#!/usr/bin/env bash
# The install, as README gives it, puts every file of tests/installed-files.txt
# in place with its mode and nothing else, the door stripped; the installed
# wrapper then runs a whole call as a board on Linux runs it. The man pages
# carry the build's version, the changelog is CHANGES and the copyright file
# holds LICENSE's terms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 version=$2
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
for page in man6/daubrite.6:DAUBRITE.6 man1/daubrite-wall.1:DAUBRITE-WALL.1; do
  file=$prefix/share/man/${page%%:*} title=${page##*:}
  grep -q "^\.TH ${title%.*} ${title##*.} \"[^\"]*\" \"Daubrite $version\"" "$file" ||
    { echo "$file: its title line does not name version $version"; exit 1; }
done
doc=$prefix/share/doc/daubrite
cmp <(gzip -dc "$doc/changelog.gz") "$here/../CHANGES"
[ "$(grep -m1 '^[0-9]' "$here/../CHANGES" | cut -d' ' -f1)" = "$version" ] ||
  { echo "CHANGES does not begin with version $version"; exit 1; }
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
grep -qx 'Copyright: 2026 The Daubrite Wall developers' "$doc/copyright"
terms=$(awk '/^License: Expat$/ { body = ""; seen = 1; next }
             seen && /^ / { line = substr($0, 2); if (line == ".") line = ""; body = body line "\n"; next }
             { seen = 0 }
             END { printf "%s", body }' "$doc/copyright")
[ "$terms" = "$(sed -n '/^Permission/,$p' "$here/../LICENSE")" ] ||
  { echo "the copyright file's licence differs from LICENSE"; exit 1; }
python3 "$here/support/board-call.py" "$prefix"
echo "install layout ok"
