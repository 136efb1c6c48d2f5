#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the cues through a private PulseAudio server with a null sink, records what comes out,
# and checks that sound of each cue's length was heard, and the alert in place of a missing cue.
# Usage: run.sh PLAYER CUE-DIRECTORY
set -euo pipefail
player=$1
cues=$2

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR/pulse"
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
cleanup() {
  [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null || true
  [ -n "${pulse_pid:-}" ] && wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

HOME=$work pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit --disable-shm=yes -n \
  --load="module-null-sink sink_name=nullsink norewinds=1" \
  --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native auth-anonymous=1" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl set-default-sink nullsink

# Records while the player plays the FILES from DIR; prints the measurement, the pitch taken
# from SKIP seconds after the sound begins.
record() {
  local dir=$1 skip=$2 rec=$work/rec-$RANDOM.wav
  shift 2
  parecord --latency-msec=20 -d nullsink.monitor --file-format=wav "$rec" &
  local rec_pid=$!
  sleep 0.3
  # The player ends by itself; one that is still there after this long has hung.
  timeout 20 "$player" "$dir" "$@" || echo "the player did not end by itself" >&2
  sleep 0.2
  kill -INT "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  /usr/bin/python3 "$(dirname "$0")/measure.py" "$rec" "$skip"
}

failures=0
passes=0
# expect NAME MEASUREMENT MIN-SECONDS MAX-SECONDS MIN-HZ MAX-HZ [MAX-BRIGHT]
expect() {
  local name=$1 got=$2
  if awk -v got="$got" -v a="$3" -v b="$4" -v c="$5" -v d="$6" -v e="${7:-1}" '
       BEGIN {
         n = split(got, parts, /[ =]/)
         for (i = 1; i < n; i += 2) v[parts[i]] = parts[i + 1]
         s = v["seconds"] + 0; h = v["hertz"] + 0; x = v["bright"] + 0
         exit !(s >= a && s <= b && h >= c && h <= d && x <= e)
       }'; then
    echo "ok: $name ($got)"
    passes=$((passes + 1))
  else
    echo "FAIL: $name ($got; wanted $3..$4 s, $5..$6 Hz, bright at most ${7:-1})"
    failures=$((failures + 1))
  fi
}

expect "correct.wav is heard for its length" "$(record "$cues" 0 correct.wav)" 0.30 0.55 900 2500
expect "wrong.wav is heard as a low buzz" "$(record "$cues" 0 wrong.wav)" 0.30 0.55 100 400
# wrong.wav started 0.15 s into correct.wav cuts it off: the two together last about 0.15 s plus
# the buzz, and after the cut none of correct.wav's bright tones is left in what is heard.
expect "a new cue cuts off the one still playing" "$(CUE_GAP_MS=150 record "$cues" 0.2 correct.wav wrong.wav)" \
  0.45 0.70 100 400 0.01
mkdir "$work/no-cues"
expect "a missing wrong.wav gives the alert, not silence" "$(record "$work/no-cues" 0 wrong.wav)" 0.20 0.45 700 1000
printf 'not a wav\n' >"$work/no-cues/correct.wav"
expect "a broken correct.wav gives the alert" "$(record "$work/no-cues" 0 correct.wav)" 0.20 0.45 700 1000
# A cue cut off in its data: the alert, and the program still ends.
head -c 20000 "$cues/wrong.wav" >"$work/no-cues/wrong.wav"
started=$(date +%s)
expect "a cut-off wrong.wav gives the alert" "$(record "$work/no-cues" 0 wrong.wav)" 0.20 0.45 700 1000
if [ $(( $(date +%s) - started )) -ge 15 ]; then
  echo "FAIL: the player hung on a cut-off cue"
  failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
