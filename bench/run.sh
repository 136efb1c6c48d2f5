#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the project's figures: opening and moving in banks of 100 and 1,000,000 rows, SQLite and
# Access (with how the large Access banks compare with the small one), a whole headless quiz,
# fitting texts of 10 to 1,000,000 characters to the question box (window and bank tool), the
# bank formats and kelvoran-bank at 10,000 and 1,000,000 questions, GIFT of mixed types at 10,000
# and 40,000, workbooks of 10,000, 40,000 and 1,000,000 questions, HTML-rich Moodle XML of 1,000
# to 40,000 questions (and ISO-8859-1 files of 1 to 64 MB, with their memory), documents (.docx,
# .odt) of 5,000 and 20,000 questions, typed lists of 5,000 to 100,000, the memory over 1,000
# rounds of More Quiz, the real program's first paint
# and settled memory against a bare Qt window, and click to sound of each cue against a reference
# stream.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}

"$build/bench/bench_bank"
"$build/bench/bench_quiz"
"$build/bench/bench_jet"
"$build/bench/bench_fit"
"$build/bench/bench_formats" 10000 1000000
"$build/bench/bench_sheets" 10000 40000 200000
"$build/bench/bench_moodle_xml" 1000 10000 40000
"$build/bench/bench_documents" 5000 20000
"$build/bench/bench_lists" 5000 20000 100000

# kelvoran-bank itself, start to end (with Qt started offscreen to measure the first 100 rows).
banks=$(mktemp -d)
for n in 10000 1000000; do
  "$build/bench/bench_formats" --text "$n" "$banks/q$n.txt"
  for step in "import $banks/q$n.txt -o $banks/q$n.sqlite" "check $banks/q$n.txt" "check $banks/q$n.sqlite"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "kelvoran-bank ${step%% *} ($n questions, ${step##*.}): %e s, peak memory %M KB" \
      "$build/banktool/kelvoran-bank" $step >/dev/null 2>"$banks/err" || true
    tail -n 1 "$banks/err"
  done
done
# GIFT of mixed types, in the library and through kelvoran-bank (which names every question it skips).
"$build/bench/bench_gift" 10000 40000
for n in 10000 40000; do
  "$build/bench/bench_gift" --gift "$n" "$banks/g$n.gift"
  /usr/bin/time -f "kelvoran-bank import ($n GIFT questions of mixed types): %e s, peak memory %M KB" \
    "$build/banktool/kelvoran-bank" import "$banks/g$n.gift" -o "$banks/g$n.sqlite" >/dev/null 2>"$banks/err" || true
  tail -n 1 "$banks/err"
done
rm -rf "$banks"

# Resident memory over 1,000 rounds of More Quiz in the real windows, offscreen and under Xvfb:
# within 1 MiB of what it is after round 10, or the command fails.
"$build/bench/bench_more_quiz_memory" 1000 2>/dev/null
tests/e2e/with-display.sh "$build/bench/bench_more_quiz_memory" 1000 2>/dev/null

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

# Start-up: launch to first paint, and resident memory once settled, against a bare Qt window, and
# against the same window drawing with the five fonts the quiz window needs for its first paint.
echo
tests/e2e/with-display.sh /usr/bin/python3 bench/startup.py "${RUNS:-15}" 3 \
  "bare Qt window=$build/bench/bench_bare_window" \
  "bare, the quiz's fonts=$build/bench/bench_bare_window --quiz-fonts" \
  "Kelvoran=$build/kelvoran $build/Quiz.sqlite" 2>/dev/null
# Click to sound of each cue, against a reference stream in the same recording.
echo
tests/e2e/with-display.sh /usr/bin/python3 bench/latency.py "$build/kelvoran" "$build/Quiz.sqlite" "$build" \
  "$build/assets/alert.wav" "$work/latency" 2>/dev/null
