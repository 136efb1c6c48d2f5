#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program on Wayland: a private headless weston, Qt's Wayland platform, no X server.
# The window must come up with the title and the application ID that X11 and the desktop entry
# know ("Kelvoran 2003", io.github.kelvoran.Kelvoran), of a fixed size (its smallest and largest
# sizes are the same, so the compositor offers no maximising). Leaves a screenshot of the
# compositor's screen in SHOTDIR.
# Usage: wayland.sh PROGRAM BANK SHOTDIR
set -uo pipefail
program=$1
bank=$2
shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
chmod 700 "$work"
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

export XDG_RUNTIME_DIR=$work
unset DISPLAY
# --debug lets weston-screenshooter take the screen; pixman draws it.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --socket=kelvoran-wayland \
  --idle-time=0 --debug >"$work/weston.log" 2>&1 </dev/null &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$work/kelvoran-wayland" ] && break
  sleep 0.05
done
if [ ! -S "$work/kelvoran-wayland" ]; then
  echo "weston did not start:"
  cat "$work/weston.log"
  exit 1
fi
export WAYLAND_DISPLAY=kelvoran-wayland

# The client's side of the protocol, as the program speaks it, to standard error.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$program" "$bank" 2>"$work/client.log" &
app_pid=$!
for _ in $(seq 200); do
  grep -q 'xdg_toplevel@[0-9]*\.set_app_id' "$work/client.log" && grep -q 'wl_surface@[0-9]*\.commit' "$work/client.log" && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
sleep 1
if ! kill -0 "$app_pid" 2>/dev/null; then
  grep -v '^\[' "$work/client.log"
  fail "the program ended at start on Wayland"
  exit 1
fi
echo "the program runs on the Wayland platform: $(grep -c 'xdg_wm_base' "$work/client.log") xdg_wm_base messages"

request() { sed -n "s/.*xdg_toplevel@[0-9]*\\.$1(\\(.*\\))\$/\\1/p" "$work/client.log" | tail -n1; }
title=$(request set_title)
app_id=$(request set_app_id)
[ "$title" = '"Kelvoran 2003"' ] && echo "ok: title $title" || fail "the title is $title, not \"Kelvoran 2003\""
[ "$app_id" = '"io.github.kelvoran.Kelvoran"' ] && echo "ok: app id $app_id" ||
  fail "the app id is $app_id, not \"io.github.kelvoran.Kelvoran\""
smallest=$(request set_min_size)
largest=$(request set_max_size)
if [ -n "$smallest" ] && [ "$smallest" = "$largest" ] && [ "$smallest" != "0, 0" ]; then
  echo "ok: a fixed size, $smallest at least and at most"
else
  fail "the window is not of a fixed size: at least ($smallest), at most ($largest)"
fi

(cd "$shots" && rm -f wayland-screenshot-*.png && timeout 10 weston-screenshooter >/dev/null 2>&1 &&
  mv wayland-screenshot-*.png quiz-window.png && echo "screenshot $shots/quiz-window.png") ||
  echo "(no screenshot: weston-screenshooter failed)"

echo "$failures failed"
[ "$failures" -eq 0 ]
