#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# kelvoran-bank's progress line: an import that runs past a second on a terminal shows what it is
# doing on standard error, takes the line away before each message, and shows nothing at all when
# standard error is no terminal. The import is made long by standard input that arrives late.
import os
import pty
import subprocess
import sys
import tempfile
import time

tool = sys.argv[1]
QUESTIONS = b"One?\n* a\n- b\n- c\n- d\n\nTwo?\n* e\n- f\n- g\n- h\n"
failed = 0


def fail(what):
    global failed
    failed += 1
    print("FAIL: " + what)


def slow_import(folder, stderr):
    """Runs an import whose input comes after 1.5 s; gives its status and standard output."""
    out = os.path.join(folder, "bank.sqlite")
    if os.path.exists(out):
        os.remove(out)
    child = subprocess.Popen([tool, "import", "-", "-o", out], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=stderr, env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="",
                                                     QT_QPA_PLATFORM="offscreen"))
    time.sleep(1.5)
    child.stdin.write(QUESTIONS)
    child.stdin.close()
    stdout = child.stdout.read()
    return child.wait(timeout=30), stdout


def read_all(fd):
    data = b""
    while True:
        try:
            piece = os.read(fd, 4096)
        except OSError:  # the terminal's other end is closed
            break
        if not piece:
            break
        data += piece
    return data


with tempfile.TemporaryDirectory() as folder:
    # On a terminal: the progress line, then the messages on lines of their own.
    master, slave = pty.openpty()
    status, stdout = slow_import(folder, slave)
    os.close(slave)
    terminal = read_all(master).decode()
    os.close(master)
    if status != 0 or b"wrote 2 questions" not in stdout:
        fail(f"the import on a terminal failed ({status}): {stdout!r} {terminal!r}")
    if "kelvoran-bank: reading standard input... 1 s" not in terminal:
        fail("no progress line on the terminal: " + repr(terminal))
    # What the terminal shows in the end: each \r goes back to the line's start, and the
    # blanks that took the line away leave nothing.
    shown = []
    for line in terminal.replace("\r\n", "\n").split("\n"):
        shown.append(line.split("\r")[-1].rstrip())
    shown = [line for line in shown if line]
    expected = ["kelvoran-bank: reading standard input as text (it has answers marked \"*\" and \"-\")",
                "standard input: warning: the bank holds 2 questions; the quiz draws its questions from 99 rows "
                "after the first, so with fewer than 100 rows the same questions come more often"]
    if shown != expected:
        fail("the terminal shows " + repr(shown) + " from " + repr(terminal))
    else:
        print("ok: a slow import shows its progress, and the messages stand whole on their lines")

    # Not a terminal: the messages only.
    with open(os.path.join(folder, "err"), "w+b") as err:
        status, stdout = slow_import(folder, err)
        err.seek(0)
        logged = err.read().decode()
    if status != 0 or "..." in logged or "\r" in logged or logged.count("\n") != 2:
        fail("standard error that is no terminal holds " + repr(logged))
    else:
        print("ok: no progress when standard error is no terminal")

sys.exit(1 if failed else 0)
