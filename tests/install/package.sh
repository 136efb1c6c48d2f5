#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as `make deb` does, checks its control fields, unpacks it into a
# throwaway root, checks the tree there as an install, and starts the unpacked program without
# arguments under Xvfb: it shows the first question of the bundled bank and sounds its own cues.
# Usage: package.sh SOURCE-DIR OUTDIR VERSION SHOTDIR
set -euo pipefail
source=$1
out=$2
version=$3
shots=$4
here=$(cd "$(dirname "$0")" && pwd)

KELVORAN_JOBS=${KELVORAN_JOBS:-4} bash "$source/scripts/deb.sh" "$out" >/dev/null
deb=$(ls "$out"/kelvoran_"$version"_*.deb)
echo "built $deb"

failures=0
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  if [[ "$(field "$1")" == $2 ]]; then echo "ok: $1: $(field "$1")"; else
    echo "FAIL: $1 is '$(field "$1")', not $2"
    failures=$((failures + 1))
  fi
}
expect_field Package kelvoran
expect_field Version "$version"
expect_field Section games
# The libraries from dpkg-shlibdeps, the window system plugins and every font the windows use.
for dependency in 'libqt6widgets6 (*' 'libsqlite3-0 (*' 'libc6 (*' qt6-qpa-plugins libpulse0 fonts-liberation2 \
  fonts-comic-neue fonts-ocr-b fonts-quicksand fonts-cabin fonts-wine; do
  expect_field Depends "*$dependency*"
done
expect_field Recommends '*pulseaudio*'

root=$(mktemp -d)
# The sound thread reads a cue only when it has a server to play it on: a private one with a null sink.
# shellcheck source=tests/audio/pulse-server.sh
source "$here/../audio/pulse-server.sh"
trap 'pulse_stop; rm -rf "$root"' EXIT
pulse_start "$root/pulse"
dpkg -x "$deb" "$root"
"$here/check-tree.sh" "$root/usr" "$version" || failures=$((failures + 1))
"$here/../e2e/with-display.sh" /usr/bin/python3 "$here/installed.py" "$root/usr" "$shots" || failures=$((failures + 1))
[ "$failures" -eq 0 ]
