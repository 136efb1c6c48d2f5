#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program takes at most one argument, the bank; more is a usage error, exit status 2.
set -u
program=$1
out=$(QT_QPA_PLATFORM=offscreen "$program" first.sqlite second.sqlite 2>&1)
status=$?
if [ "$status" -ne 2 ]; then echo "FAIL: two banks gave status $status"; exit 1; fi
case "$out" in
  *"usage: kelvoran [QUESTION-BANK.sqlite]"*) echo "ok: two banks are refused with the usage line" ;;
  *) echo "FAIL: no usage line in: $out"; exit 1 ;;
esac
