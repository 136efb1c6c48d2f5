#!/usr/bin/env bash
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

# Records while the player plays FILE from DIR; prints the measurement.
record() {
  local dir=$1 file=$2 rec=$work/rec-$RANDOM.wav
  parecord --latency-msec=20 -d nullsink.monitor --file-format=wav "$rec" &
  local rec_pid=$!
  sleep 0.3
  "$player" "$dir" "$file"
  sleep 0.2
  kill -INT "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  /usr/bin/python3 "$(dirname "$0")/measure.py" "$rec"
}

failures=0
passes=0
# expect NAME MEASUREMENT MIN-SECONDS MAX-SECONDS MIN-HZ MAX-HZ
expect() {
  local name=$1 got=$2
  local seconds=${got#seconds=}; seconds=${seconds%% *}
  local hertz=${got##*hertz=}
  if awk -v s="$seconds" -v h="$hertz" -v a="$3" -v b="$4" -v c="$5" -v d="$6" \
       'BEGIN { exit !(s >= a && s <= b && h >= c && h <= d) }'; then
    echo "ok: $name ($got)"
    passes=$((passes + 1))
  else
    echo "FAIL: $name ($got; wanted $3..$4 s and $5..$6 Hz)"
    failures=$((failures + 1))
  fi
}

expect "correct.wav is heard for its length" "$(record "$cues" correct.wav)" 0.30 0.55 900 2500
expect "wrong.wav is heard as a low buzz" "$(record "$cues" wrong.wav)" 0.30 0.55 100 400
mkdir "$work/no-cues"
expect "a missing wrong.wav gives the alert, not silence" "$(record "$work/no-cues" wrong.wav)" 0.20 0.45 700 1000
printf 'not a wav\n' >"$work/no-cues/correct.wav"
expect "a broken correct.wav gives the alert" "$(record "$work/no-cues" correct.wav)" 0.20 0.45 700 1000

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
