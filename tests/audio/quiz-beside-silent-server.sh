#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the whole quiz in the real program while its audio server takes the connection and never
# answers: the window must answer every click, and the program end at once after OK.
# Usage: quiz-beside-silent-server.sh PROGRAM BANK SHOTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  [ -n "${silent_pid:-}" ] && kill "$silent_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$here/silent-server.py" "$work/native" &
silent_pid=$!
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.02; done
export PULSE_SERVER=unix:$work/native
"$here/../e2e/with-display.sh" /usr/bin/python3 "$here/../e2e/play.py" "$@"
