#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a whole quiz, More Quiz and Exit included, in the real program with a home of its own that
# starts empty, beside a private PulseAudio server found as a desktop session finds it (in
# $XDG_RUNTIME_DIR), and checks that the cues were heard and that the home is still empty: the
# program writes nothing there, and neither does the audio library it loads.
# Usage: fresh-home.sh PROGRAM BANK SHOTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
bank=$2
shots=$3

work=$(mktemp -d)
cleanup() {
  [ -n "${rec_pid:-}" ] && kill "$rec_pid" 2>/dev/null || true
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
# The test's own tools (pactl, parecord) have a home of their own too, so that nothing they write
# is taken for the program's.
export HOME=$work/tools-home
mkdir -p "$HOME"
# shellcheck source=tests/audio/pulse-server.sh
source "$here/pulse-server.sh"
pulse_start "$work"
# Found through $XDG_RUNTIME_DIR/pulse/native, as on a desktop.
unset PULSE_SERVER

home=$work/home
mkdir -m 0700 "$home"
# The program as a user with that home starts it; exec keeps its process, which play.py looks for.
cat >"$work/kelvoran" <<SCRIPT
#!/bin/sh
exec env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" "$program" "\$@"
SCRIPT
chmod +x "$work/kelvoran"

parecord --latency-msec=20 -d nullsink.monitor --file-format=wav "$work/rec.wav" &
rec_pid=$!
sleep 0.3
"$here/../e2e/with-display.sh" /usr/bin/python3 "$here/../e2e/play.py" "$work/kelvoran" "$bank" "$shots"
kill -INT "$rec_pid"
wait "$rec_pid" 2>/dev/null || true
rec_pid=

heard=$(/usr/bin/python3 "$here/measure.py" "$work/rec.wav" 0)
echo "the quiz's cues: $heard"
case $heard in
  seconds=0\ *) echo "FAIL: no cue was heard, so the audio library may never have connected" >&2; exit 1 ;;
esac
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then
  echo "FAIL: the program left in its fresh home:" >&2
  echo "$left" >&2
  exit 1
fi
echo "ok: the home is empty after a whole quiz with sound"
