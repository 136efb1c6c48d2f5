#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
<<<<<<< HEAD
# Prints the project's figures: opening and moving in banks of 100 and 1,000,000 rows, a whole
# headless quiz, the real program's first paint and settled memory against a bare Qt window, and
# click to sound of each cue against a reference stream.
=======
# Prints the project's figures: opening and moving in banks of 100 and 1,000,000 rows, SQLite and
# Access (with how the large Access banks compare with the small one), a whole
# headless quiz, and the time to the first shown window of the program against a bare Qt window.
>>>>>>> main
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}

"$build/bench/bench_bank"
"$build/bench/bench_quiz"
"$build/bench/bench_jet"

# The desktop figures run under Xvfb with a private null-sink PulseAudio server, as a desktop has.
work=$(mktemp -d)
cleanup() {
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/audio/pulse-server.sh
source tests/audio/pulse-server.sh
pulse_start "$work"

echo
tests/e2e/with-display.sh /usr/bin/python3 bench/startup.py "${RUNS:-7}" 3 \
  "bare Qt window=$build/bench/bench_bare_window" "Kelvoran=$build/kelvoran $build/Quiz.sqlite" 2>/dev/null
echo
tests/e2e/with-display.sh /usr/bin/python3 bench/latency.py "$build/kelvoran" "$build/Quiz.sqlite" "$build" \
  "$build/assets/alert.wav" "$work/latency" 2>/dev/null
