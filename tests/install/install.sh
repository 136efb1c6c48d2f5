#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a throwaway prefix and checks the tree; then moves the whole tree
# elsewhere and starts the program there as the menu would: it still finds its bank and cues.
# Usage: install.sh BUILD-DIR VERSION SHOTDIR
set -euo pipefail
build=$1
version=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# The sound thread reads a cue only when it has a server to play it on: a private one with a null sink.
# shellcheck source=tests/audio/pulse-server.sh
source "$here/../audio/pulse-server.sh"
trap 'pulse_stop; rm -rf "$work"' EXIT
pulse_start "$work"

cmake --install "$build" --prefix "$work/first/usr" >"$work/install.log" || {
  cat "$work/install.log"
  exit 1
}
"$here/check-tree.sh" "$work/first/usr" "$version"

mkdir -p "$work/moved/somewhere"
mv "$work/first/usr" "$work/moved/somewhere/else"
echo "moved the installed tree to $work/moved/somewhere/else"
"$here/../e2e/with-display.sh" /usr/bin/python3 "$here/installed.py" "$work/moved/somewhere/else" "$shots"
