#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's command line: help and version without a display, unknown options and a
# second bank refused with the usage, "--" before a bank named like an option, a bank given on the
# command line played rather than the bundled one, a question file told how to become a bank, and
# no display a message, not an abort.
# Usage: options.sh PROGRAM VERSION BANK
set -u
program=$(realpath "$1")
version=$2
bank=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# run ENV... -- ARGS...: runs the program with a clean display environment and the given
# variables, $limit seconds at most (then status is 124); sets status, out and err.
limit=10
run() {
  local vars=()
  while [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${vars[@]}" timeout "$limit" "$program" "$@" \
    >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

usage="usage: kelvoran [OPTION]... [--] [QUESTION-BANK]"

# Help and version: standard output, status 0, and no display needed.
for option in --help -h; do
  run -- "$option"
  if [ "$status" -ne 0 ]; then fail "$option gave status $status: $err"
  elif [ "${out%%$'\n'*}" != "$usage" ]; then fail "$option does not start with the usage: $out"
  elif [[ "$out" != *"--version"* ]]; then fail "$option does not name --version: $out"
  elif [ -n "$err" ]; then fail "$option wrote to standard error: $err"
  else ok "$option prints the help on standard output without a display"; fi
done
run -- --version
if [ "$status" -ne 0 ] || [ "$out" != "kelvoran $version" ] || [ -n "$err" ]; then
  fail "--version gave status $status, out '$out', err '$err'"
else ok "--version prints 'kelvoran $version' without a display"; fi

# Unknown options, Qt's among them, and a second bank: the usage on standard error, status 2.
check_refused() {
  local what=$1 expect=$2
  shift 2
  run -- "$@"
  if [ "$status" -ne 2 ]; then fail "$what gave status $status: $err"
  elif [ -n "$out" ]; then fail "$what wrote to standard output: $out"
  elif [[ "$err" != *"$expect"* ]] || [[ "$err" != *"$usage"* ]]; then fail "$what: no '$expect' and usage in: $err"
  else ok "$what is refused with the usage and status 2"; fi
}
check_refused "Qt's -reverse" "unknown option '-reverse'" -reverse
check_refused "Qt's -platform" "unknown option '-platform'" -platform offscreen
check_refused "an unknown long option" "unknown option '--frobnicate'" --frobnicate
check_refused "two banks" "more than one question bank" first.sqlite second.sqlite

# No display: a plain message and status 1, not Qt's abort (134); the program's message is the
# first line, with none of Qt's before it.
run QT_QPA_PLATFORM=xcb -- 
if [ "$status" -ne 1 ] || [[ "$err" != "kelvoran: cannot open a window: no display is set"* ]]; then
  fail "with no display: status $status, err: $err"
else ok "with no display the program says so and exits with status 1"; fi
run QT_QPA_PLATFORM=xcb DISPLAY=:9999 --
if [ "$status" -ne 1 ] || [[ "$err" != "kelvoran: cannot open a window"*"DISPLAY=:9999"* ]]; then
  fail "with an unreachable display: status $status, err: $err"
else ok "with an unreachable display the program names it and exits with status 1"; fi

# The remaining cases open the window, offscreen, where the error box waits for ever: the program
# still running after a few seconds (status 124) is playing, or showing its error, and what it
# said on standard error tells which.
limit=4
offscreen=(QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled:)
# No bank given: the program in the build folder plays the bank the build left beside it, from
# whatever folder it is started in.
run "${offscreen[@]}" --
if [ "$status" -ne 124 ] || [[ "$err" == *"kelvoran:"* ]]; then fail "no bank given: status $status: $err"
else ok "with no bank given the program plays the one beside it"; fi
# After "--", a name that looks like an option is a bank: one that exists is played without a word
# of the program's own (Qt's warnings of a machine without sound are no matter).
cp "$bank" ./-reverse
run "${offscreen[@]}" -- -- -reverse
if [ "$status" -ne 124 ] || [[ "$err" == *"kelvoran:"* ]]; then fail "'-- -reverse' gave status $status: $err"
else ok "'kelvoran -- -reverse' plays the bank named -reverse"; fi
run "${offscreen[@]}" -- -- -x
if [ "$status" -ne 124 ] || [[ "$err" != *'"-x": the file does not exist'* ]]; then
  fail "'-- -x' gave status $status: $err"
else ok "'kelvoran -- -x' opens the bank named -x, and says on standard error that there is none"; fi
# A bank given always wins over the bundled one, even a missing one.
run "${offscreen[@]}" -- "$work/missing.sqlite"
if [ "$status" -ne 124 ] || [[ "$err" != *"$work/missing.sqlite"* ]] || [[ "$err" == *Quiz.sqlite* ]]; then
  fail "a missing bank given gave status $status: $err"
else ok "a bank given is the one opened, and its failure is said on standard error"; fi
run "${offscreen[@]}" -- ""
if [ "$status" -ne 124 ] || [[ "$err" != *'Cannot open the question bank ""'* ]]; then
  fail "an empty bank name gave status $status: $err"
else ok "an empty bank name is not taken for no bank"; fi

# A question file given as a bank: standard error says what it is and the command that makes a
# bank of it, as the window's box does.
printf 'Question,A,B,C,D,Correct\nWhat is 2+2?,3,4,5,22,B\n' >quiz.csv
run "${offscreen[@]}" -- quiz.csv
if [ "$status" -ne 124 ] ||
  [[ "$err" != *'"quiz.csv": the file is text, not a question bank; if it holds questions, the command kelvoran-bank import quiz.csv -o quiz.sqlite makes a bank of them.'* ]]; then
  fail "a question file given as a bank gave status $status: $err"
else ok "a question file given as a bank names the kelvoran-bank command that makes a bank of it"; fi

echo "$failures failed"
[ "$failures" -eq 0 ]
