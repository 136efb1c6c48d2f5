#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the cues through a private PulseAudio server with a null sink, records what comes out,
# and checks that each cue is heard whole at its pitch, the alert in place of a file that cannot
# be played, silence without a hang from a server that never answers, and sound again after the
# server has been stopped and started anew.
# Usage: run.sh PLAYER ALERT.wav CUE-DIRECTORY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
player=$1
alert=$2
cues=$3

work=$(mktemp -d)
cleanup() {
  pulse_stop
  [ -n "${silent_pid:-}" ] && kill "$silent_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/audio/pulse-server.sh
source "$here/pulse-server.sh"
pulse_start "$work"
real_server=$PULSE_SERVER

failures=0
passes=0
ok() { echo "ok: $1"; passes=$((passes + 1)); }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# Runs the player on FILES from DIR, and checks that it ended by itself and that no call into the
# sound output waited (a call that waits for the server takes its whole deadline, 2 s).
play() {
  local dir=$1 out=$work/player.out
  shift
  if ! timeout 20 "$player" "$alert" "$dir" "$@" >"$out"; then
    fail "the player did not end by itself, playing $*"
    return
  fi
  local longest
  longest=$(sed -n 's/^longest call \([0-9]*\) ms$/\1/p' "$out")
  if [ -z "$longest" ] || [ "$longest" -ge 250 ]; then
    fail "a call into the sound output waited ${longest:-?} ms, playing $*"
  fi
}

rec_start() {
  rec=$work/rec-$RANDOM.wav
  parecord --latency-msec=20 -d nullsink.monitor --file-format=wav "$rec" &
  rec_pid=$!
  sleep 0.3
}
# Stops the recording and prints its measurement, the pitch taken from SKIP seconds after the
# sound begins.
rec_stop() {
  sleep 0.2
  kill -INT "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  /usr/bin/python3 "$here/measure.py" "$rec" "$1"
}

# Records while the player plays FILES from DIR; prints the measurement.
record() {
  local dir=$1 skip=$2
  shift 2
  rec_start
  play "$dir" "$@"
  rec_stop "$skip"
}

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
    ok "$name ($got)"
  else
    fail "$name ($got; wanted $3..$4 s, $5..$6 Hz, bright at most ${7:-1})"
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
head -c 20000 "$cues/wrong.wav" >"$work/no-cues/wrong.wav"
expect "a cut-off wrong.wav gives the alert" "$(record "$work/no-cues" 0 wrong.wav)" 0.20 0.45 700 1000

# Idle after a cue: no stream left open, and no thread of the player woken while nothing plays.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
CUE_GAP_MS=100 "$player" "$alert" "$cues" correct.wav >/dev/null &
idle_pid=$!
sleep 1.4   # the cue is asked for at 0.3 s and lasts 0.65 s; the player ends at 1.8 s
streams=$(pactl list short sink-inputs | wc -l)
first=$(switches "$idle_pid")
sleep 0.3
second=$(switches "$idle_pid")
wait "$idle_pid" || true
if [ "$streams" -eq 0 ]; then ok "no stream is left open after a cue"
else fail "$streams streams are open after the cue has been played"; fi
if [ "$first" -gt 0 ] && [ "$first" -eq "$second" ]; then ok "nothing wakes between cues"
else fail "the player's threads woke $((second - first)) times in 0.3 s of silence"; fi

# A server that takes the connection and never answers: silence, no call waits, the player ends.
silent=$work/silent.sock
/usr/bin/python3 "$here/silent-server.py" "$silent" &
silent_pid=$!
for _ in $(seq 100); do [ -S "$silent" ] && break; sleep 0.02; done
started=$(date +%s%N)
rec_start
PULSE_SERVER=unix:$silent CUE_GAP_MS=500 play "$cues" correct.wav wrong.wav correct.wav
took=$(( ($(date +%s%N) - started) / 1000000 ))
expect "a server that never answers gives silence" "$(rec_stop 0)" 0 0 0 0
# The player's own time is 0.3 s + two gaps + 1.5 s; waiting on the server would add 2 s a cue.
if [ "$took" -lt 5000 ]; then ok "the player ended at once beside a server that never answers ($took ms)"
else fail "the player took $took ms to end beside a server that never answers"; fi
kill "$silent_pid"; wait "$silent_pid" 2>/dev/null || true; silent_pid=

# The server stopped between two cues and started again on the same socket before a third: the
# cue asked for while it is away is not heard, and the next one after it is back is.
CUE_GAP_MS=2500 "$player" "$alert" "$cues" correct.wav wrong.wav correct.wav >"$work/restart.out" &
player_pid=$!
sleep 1.2
pulse_stop
sleep 2.2   # wrong.wav is asked for at 2.8 s, while no server runs
pulse_start "$work"
[ "$PULSE_SERVER" = "$real_server" ] || fail "the server came back elsewhere"
rec_start   # until 5.3 s, when correct.wav is asked for
if timeout 20 tail --pid="$player_pid" -f /dev/null; then
  wait "$player_pid" || fail "the player failed across the server's restart"
else
  fail "the player did not end across the server's restart"
  kill "$player_pid" 2>/dev/null || true
fi
expect "after the server restarts the next cue is heard" "$(rec_stop 0)" 0.30 0.55 900 2500

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
