#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as `make deb` does (source, binary and debugging symbols, checked by
# lintian), twice from the same files, once running the unit tests and once with nocheck: the two
# builds must give byte-identical packages. Then checks the binary package's control fields,
# unpacks it into a throwaway root, checks the tree there as an install, and starts the unpacked
# program without arguments under Xvfb: it shows the first question of the bundled bank and sounds
# its own cues. Last, as root, the package's autopkgtest (debian/tests) on this machine itself
# (autopkgtest's null runner installs the package, which is purged again if it was not there).
# Usage: package.sh SOURCE-DIR OUTDIR VERSION SHOTDIR
set -euo pipefail
source=$1
out=$2
version=$3
shots=$4
here=$(cd "$(dirname "$0")" && pwd)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$out"
# The first build runs the unit tests; the second, with nocheck, builds none: the packages must
# be the same all the same.
for build in first second; do
  options=
  [ "$build" = second ] && options=nocheck
  DEB_BUILD_OPTIONS=$options DEB_BUILD_PROFILES=$options KELVORAN_JOBS=${KELVORAN_JOBS:-4} \
    bash "$source/scripts/deb.sh" "$out/$build" >"$out/$build-deb.log" 2>&1 || {
    cat "$out/$build-deb.log"
    exit 1
  }
done
if grep -q 'tests passed' "$out/first/build.log" && ! grep -q 'tests passed' "$out/second/build.log"; then
  echo "ok: the build runs the unit tests, and with nocheck it does not:"
  grep -E '^[0-9]+% tests passed' "$out/first/build.log" | sed 's/^/  /'
else
  fail "the unit tests did not run in the build, or ran despite nocheck"
fi
echo "lintian --pedantic on the .changes, no error and no warning:"
sed 's/^/  /' "$out/first/lintian.log"
for file in kelvoran_"$version".dsc kelvoran_"$version".tar.xz kelvoran_"${version}"_"$arch".deb \
  kelvoran-dbgsym_"${version}"_"$arch".deb; do
  if [ ! -f "$out/first/$file" ]; then
    fail "the build made no $file"
  elif cmp -s "$out/first/$file" "$out/second/$file"; then
    echo "ok: $file is the same in both builds: $(sha256sum <"$out/first/$file" | cut -d' ' -f1)"
  else
    fail "$file differs between two builds of the same files"
  fi
done
deb=$out/first/kelvoran_${version}_${arch}.deb
echo "built $deb"
dpkg-deb -f "$deb" Depends Recommends Section | sed 's/^/  /'

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  if [[ "$(field "$1")" == $2 ]]; then echo "ok: $1 is $2"; else
    fail "$1 is '$(field "$1")', not $2"
  fi
}
expect_field Package kelvoran
expect_field Version "$version"
expect_field Section education
# The libraries from dpkg-shlibdeps (libqt6gui6 holds the X11 platform plugin too), libpulse,
# which the program opens itself, and every font the windows use.
for dependency in 'libqt6widgets6 (*' 'libqt6gui6 (*' 'libsqlite3-0 (*' 'libc6 (*' libpulse0 fonts-liberation2 \
  fonts-comic-neue fonts-ocr-b fonts-quicksand fonts-cabin; do
  expect_field Depends "*$dependency*"
done
expect_field Recommends '*pulseaudio*'
expect_field Recommends '*qt6-wayland*'
# Every line of the description within 80 columns.
if long=$(field Description | awk 'length > 80'); [ -n "$long" ]; then
  fail "description lines over 80 columns: $long"
fi

root=$(mktemp -d)
# The sound thread reads a cue only when it has a server to play it on: a private one with a null sink.
# shellcheck source=tests/audio/pulse-server.sh
source "$here/../audio/pulse-server.sh"
trap 'pulse_stop; rm -rf "$root"' EXIT
pulse_start "$root/pulse"
dpkg -x "$deb" "$root"
"$here/check-tree.sh" "$root/usr" "$version" "$here/package-layout.txt" || failures=$((failures + 1))
"$here/../e2e/with-display.sh" /usr/bin/python3 "$here/installed.py" "$root/usr" "$shots" || failures=$((failures + 1))

if [ "$(id -u)" -ne 0 ]; then
  echo "autopkgtest not run: its null runner installs the package, which needs root"
else
  installed_before=$(dpkg-query -W -f '${db:Status-Status}' kelvoran 2>/dev/null || true)
  if autopkgtest --no-built-binaries "$out/first/kelvoran_${version}_${arch}.changes" -- null \
    >"$out/autopkgtest.log" 2>&1; then
    echo "ok: autopkgtest passes:"
  else
    fail "autopkgtest fails; see $out/autopkgtest.log:"
  fi
  sed -n '/^autopkgtest .*: @@@@@@@@@@@@@@@@@@@@ summary/,/Binaries: resetting/{/@@@@\|Binaries:/!p}' \
    "$out/autopkgtest.log" | sed 's/^/  /'
  [ "$installed_before" = installed ] || dpkg --purge kelvoran >/dev/null
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
