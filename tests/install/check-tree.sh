#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installed tree: exactly the files of its layout, the program a link away in
# lib/kelvoran, the desktop entry and metainfo passing the freedesktop validators and naming
# what is installed, icons of their folders' sizes, a manual page that renders without a
# warning, the banks' MIME types as the shared database has them, and the installed program's
# --help and --version without a display.
# Usage: check-tree.sh PREFIX [VERSION [LAYOUT]]   (LAYOUT: tests/install/layout.txt, what
# `cmake --install` makes; the Debian package's is package-layout.txt)
set -u
prefix=$(realpath "$1")
version=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
layout=${3:-$here/layout.txt}
id=io.github.kelvoran.Kelvoran
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The layout, files and links alike.
(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | sort | while read -r f; do
  if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f"; fi
done) >"$work/found"
grep -v '^#' "$layout" | sort >"$work/expected"
if diff -u "$work/expected" "$work/found" >"$work/layout.diff"; then
  ok "the installed tree is the layout: $(wc -l <"$work/found") files"
else
  fail "the installed tree differs from $(basename "$layout") (- expected, + installed):"
  sed -n '3,$p' "$work/layout.diff"
fi
for f in "$prefix"/bin/* "$prefix/lib/kelvoran/kelvoran"; do
  [ -f "$f" ] && [ -x "$f" ] || fail "${f#"$prefix"/} is not an executable file"
done
# The installed bank tool runs without a display and finds nothing wrong with the installed bank.
if out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/kelvoran-bank" check "$prefix/share/kelvoran/Quiz.sqlite" 2>/dev/null) &&
  [ -z "$out" ]; then
  ok "kelvoran-bank check passes the installed bank"
else
  fail "kelvoran-bank check on the installed bank: $out"
fi

# The validators: any error or warning fails; hints and pedantic notes are only shown.
desktop=$prefix/share/applications/$id.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -qE ': (error|warning):' <<<"$out"; then
  ok "desktop-file-validate passes${out:+ (${out##*: })}"
else
  fail "desktop-file-validate: $out"
fi
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  ok "appstreamcli validate passes"
else
  fail "appstreamcli validate: $out"
fi

# The entry and the metainfo name what is installed.
key() { sed -n "s/^$1=//p" "$desktop"; }
# One main category of the menu specification, so that menus list the program once.
main=$(tr ';' '\n' <<<"$(key Categories)" | grep -xE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' | tr '\n' ' ')
[ "$main" = "Education " ] && ok "one main category: Education" || fail "the main categories are '$main', not Education alone"
[ "$(key Exec)" = "kelvoran %f" ] && [ -e "$prefix/bin/kelvoran" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)', not the application ID"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches no $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
for mime in application/vnd.sqlite3 application/vnd.ms-access; do
  [[ ";$(key MimeType)" == *";$mime;"* ]] || fail "the entry does not open $mime"
done
if [ -n "$version" ]; then
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
fi

# Icons of their folders' sizes, read from the PNG header.
for png in "$prefix"/share/icons/hicolor/*x*/apps/$id.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  got=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png" 2>&1)
  [ "$got" = "$size" ] || fail "$png is $got, not $size"
done
ok "every icon is of its folder's size"

# The manual page renders, and without a warning.
man1=$prefix/share/man/man1
# A package's pages are compressed, as debhelper leaves them.
for page in "$man1"/*.1 "$man1"/*.1.gz; do
  [ -e "$page" ] || continue
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ] || ! MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME'; then
    fail "$(basename "$page") does not render cleanly: $warnings"
  else
    ok "$(basename "$page") renders without a warning"
  fi
done
if [ -n "$version" ] && ! zcat -f "$man1"/kelvoran.1* | grep -q "\"Kelvoran $version\""; then
  fail "kelvoran.1 is not of version $version"
fi

# The entry claims the banks' types as the shared MIME database knows them (SQLite and Access
# files by their content, whatever their names), and the package adds no type, glob or magic of
# its own to that database, which other programs share.
types=/usr/share/mime/packages/freedesktop.org.xml
for mime in $(tr ';' ' ' <<<"$(key MimeType)"); do
  grep -qE "<(mime-type|alias) type=\"$mime\"" "$types" || fail "the entry claims $mime, which the shared MIME database does not know"
done
[ ! -e "$prefix/share/mime" ] && ok "the entry opens the shared database's SQLite and Access types, and adds none" ||
  fail "the install changes the shared MIME database: $(find "$prefix/share/mime" -type f)"

# The installed program's command line, with no display at all.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kelvoran" --help 2>&1)
[ $? -eq 0 ] && [[ "$out" == "usage: kelvoran "* ]] || fail "installed --help: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kelvoran" --version 2>&1)
[ $? -eq 0 ] && [ "$out" = "kelvoran ${version:-${out#kelvoran }}" ] || fail "installed --version: $out"
ok "the installed program answers --help and --version without a display"

echo "$failures failed"
[ "$failures" -eq 0 ]
