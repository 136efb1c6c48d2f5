#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the project's figures: opening and moving in banks of 100 and 1,000,000 rows, SQLite and
# Access (with how the large Access banks compare with the small one), a whole headless quiz, the
# memory over 1,000 rounds of More Quiz, and the time to the first shown window of the program
# against a bare Qt window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}

"$build/bench/bench_bank"
"$build/bench/bench_quiz"
"$build/bench/bench_jet"

# Resident memory over 1,000 rounds of More Quiz in the real windows, offscreen and under Xvfb:
# within 1 MiB of what it is after round 10, or the command fails.
"$build/bench/bench_more_quiz_memory" 1000 2>/dev/null
tests/e2e/with-display.sh "$build/bench/bench_more_quiz_memory" 1000 2>/dev/null

# Start-up: from launch until the window is mapped, under Xvfb, median of several runs.
runs=${RUNS:-7}
tests/e2e/with-display.sh bash -c '
  measure() {
    local title=$1; shift
    local times=()
    for _ in $(seq '"$runs"'); do
      local t0 t1
      t0=$(date +%s%N)
      "$@" 2>/dev/null & local pid=$!
      # xdotool --sync polls only twice a second: poll here instead.
      until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do sleep 0.002; done
      t1=$(date +%s%N)
      kill "$pid"; wait "$pid" 2>/dev/null || true
      times+=($(( (t1 - t0) / 1000000 )))
    done
    printf "%s\n" "${times[@]}" | sort -n | awk -v name="$title" "{ a[NR] = \$1 } END { printf \"%-16s first window shown after %d ms (median of %d)\\n\", name, a[int((NR + 1) / 2)], NR }"
  }
  measure "Bare 2003" '"$build"'/bench/bench_bare_window
  measure "Kelvoran 2003" '"$build"'/kelvoran '"$build"'/Quiz.sqlite
'
