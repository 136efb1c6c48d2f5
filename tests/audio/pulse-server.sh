# SPDX-License-Identifier: GPL-3.0-or-later
# A private PulseAudio server with a null sink, for the audio tests and the latency benchmark.
# Source this file, then: pulse_start DIR (sets XDG_RUNTIME_DIR and PULSE_SERVER for what follows,
# and pulse_pid), pulse_stop, and pulse_start DIR again to bring the server back on the same socket.
# Recording nullsink.monitor gives what was played.

pulse_start() {
  local dir=$1
  export XDG_RUNTIME_DIR=$dir/runtime
  mkdir -m 0700 -p "$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  # norewinds and the recorder's short latency keep the recording's time true.
  HOME=$dir pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit --disable-shm=yes -n \
    --load="module-null-sink sink_name=nullsink norewinds=1" \
    --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native auth-anonymous=1" \
    >>"$dir/pulse.log" 2>&1 &
  pulse_pid=$!
  local _
  for _ in $(seq 200); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.025
  done
  pactl set-default-sink nullsink
}

pulse_stop() {
  [ -n "${pulse_pid:-}" ] || return 0
  kill "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
  pulse_pid=
}
