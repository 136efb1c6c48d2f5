#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts an installed program as the menu does, without arguments, and checks that it plays the
bank installed beside it and sounds the cues installed beside it: the first question of that bank
is shown, the window's class is the desktop entry's StartupWMClass, and a right answer opens the
program's own correct.wav (seen by tracing the program's file calls).
With --window-only it checks the window alone, without a sound server or a tracer: the installed
package's own test, which may run where one process cannot trace another.

Usage (inside with-display.sh): installed.py [--window-only] PREFIX SHOTDIR
"""
import configparser
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from window import application, click, fail, labels, shot, wait_for, window_shown  # noqa: E402

WINDOW_ONLY = "--window-only" in sys.argv[1:]
PREFIX, SHOTS = [os.path.abspath(a) for a in sys.argv[1:] if a != "--window-only"]
PROGRAM = os.path.join(PREFIX, "bin", "kelvoran")
BANK = os.path.join(PREFIX, "share", "kelvoran", "Quiz.sqlite")
CUES = os.path.join(PREFIX, "lib", "kelvoran")
ENTRY = os.path.join(PREFIX, "share", "applications", "io.github.kelvoran.Kelvoran.desktop")


def first_row():
    db = sqlite3.connect("file:" + BANK + "?mode=ro", uri=True)
    try:
        return db.execute("SELECT Question, Answer0, Answer1, Answer2, Answer3, Correct FROM QA LIMIT 1").fetchone()
    finally:
        db.close()


def startup_wm_class():
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(ENTRY)
    return entry["Desktop Entry"]["StartupWMClass"]


def main():
    os.makedirs(SHOTS, exist_ok=True)
    work = tempfile.mkdtemp()
    trace = os.path.join(work, "trace")
    # Started from a folder that holds nothing of the program's, as a menu starts it.
    proc = subprocess.Popen([PROGRAM], cwd=work)
    tracer = None
    try:
        wait_for("the quiz window", lambda: window_shown("Kelvoran 2003") or proc.poll() is not None)
        if proc.poll() is not None:
            fail("the installed program ended at start with status %d" % proc.returncode)
        app = wait_for("the program on the accessibility bus", lambda: application(proc.pid))
        question = first_row()
        shown = wait_for("the first question of the installed bank", lambda: question[0] in labels(app) and labels(app))
        for answer in question[1:5]:
            if answer not in shown:
                fail("answer %r not shown; labels: %r" % (answer, shown))

        window = window_shown("Kelvoran 2003")[0]
        wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], capture_output=True, text=True).stdout
        expected = startup_wm_class()
        if not wm_class.rstrip().endswith('"%s"' % expected):
            fail("the window's class %r is not the desktop entry's StartupWMClass %r" % (wm_class.strip(), expected))
        print("window class matches the desktop entry: %s" % wm_class.strip(), flush=True)
        if WINDOW_ONLY:
            shot(SHOTS, "installed-first-question")
            return

        tracer = subprocess.Popen(["strace", "-f", "-qq", "-p", str(proc.pid), "-e", "trace=openat", "-o", trace])
        time.sleep(0.5)
        click(app, "ABCD"[int(question[5])])
        wait_for("the verdict", lambda: "CORRECT" in labels(app))
        shot(SHOTS, "installed-correct")
        time.sleep(0.3)
        tracer.terminate()
        tracer.wait()
        tracer = None
        cue = os.path.join(CUES, "correct.wav")
        with open(trace) as f:
            opened = [line for line in f if '"%s"' % cue in line and "= -1" not in line]
        if not opened:
            fail("the right answer did not open %s" % cue)
        print("the right answer sounded %s" % cue, flush=True)
    finally:
        if tracer is not None:
            tracer.terminate()
            tracer.wait()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
