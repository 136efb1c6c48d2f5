#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz program of build-fuzz/ (or those named) for FUZZ_SECONDS each, on a working
# copy of its committed corpus; what it finds is left in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for program in build-fuzz/fuzz/fuzz_*; do
    if [ -f "$program" ] && [ -x "$program" ]; then targets+=("${program##*/fuzz_}"); fi
  done
fi

status=0
for target in "${targets[@]}"; do
  program="build-fuzz/fuzz/fuzz_$target"
  work="build-fuzz/corpus/$target"
  findings="build-fuzz/findings/$target"
  mkdir -p "$work" "$findings"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  extra=()
  # The Jet and .xls readers' work outside their child: libmdb's and FreeXL's own faults are
  # expected there, and kept as findings for jet_bank's and sheet_xls's corpora rather than ending
  # the run.
  if [ "$target" = jet_reader ] || [ "$target" = xls_reader ]; then
    extra=(-fork="${FUZZ_JOBS:-4}" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -close_fd_mask=3)
  fi
  echo "== $target: $seconds s"
  if ! "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      "${extra[@]}" -artifact_prefix="$findings/" "$work" 2>"build-fuzz/$target.log"; then
    echo "   found a fault: see build-fuzz/$target.log and $findings/"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^stat::new_units_added' "build-fuzz/$target.log" |
    sed 's/^/   /' || true
  grep -E 'Done [0-9]+ runs' "build-fuzz/$target.log" | tail -1 | sed 's/^/   /' || true
done
exit "$status"
