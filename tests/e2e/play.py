#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays the real program in a real window, as a person would: looks for the window, reads what
it shows through the accessibility bus, clicks with the mouse, and takes screenshots.

Usage (inside with-display.sh): play.py PROGRAM BANK SHOTDIR [--first-question-only] [--rows-from=SQLITE]

--rows-from names a SQLite bank holding the same rows as BANK, for a BANK this script cannot read
itself (an Access database).
"""
import os
import sqlite3
import subprocess
import sys
import time

import pyatspi

import window
from window import application, button, click, fail, labels, wait_for, window_shown

PROGRAM, BANK, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
FIRST_ONLY = "--first-question-only" in sys.argv[4:]
ROWS_FROM = next((a.split("=", 1)[1] for a in sys.argv[4:] if a.startswith("--rows-from=")), BANK)


def shot(name):
    window.shot(SHOTS, name)


def first_row():
    db = sqlite3.connect("file:" + ROWS_FROM + "?mode=ro", uri=True)
    try:
        return db.execute("SELECT Question, Answer0, Answer1, Answer2, Answer3 FROM QA LIMIT 1").fetchone()
    finally:
        db.close()


def main():
    os.makedirs(SHOTS, exist_ok=True)
    started = time.monotonic()
    proc = subprocess.Popen([PROGRAM, BANK])
    try:
        wait_for("the quiz window", lambda: window_shown("Kelvoran 2003") or proc.poll() is not None)
        if proc.poll() is not None:
            fail("the program ended at start with status %d" % proc.returncode)
        print("window shown after %.2f s" % (time.monotonic() - started), flush=True)
        app = wait_for("the program on the accessibility bus", lambda: application(proc.pid))

        question = first_row()
        shown = wait_for("the first question", lambda: question[0] in labels(app) and labels(app))
        for answer in question[1:]:
            if answer not in shown:
                fail("answer %r not shown; labels: %r" % (answer, shown))
        for text in ("1", "of 10", "Question", "Tarnwick Vevorodivo"):
            if text not in shown:
                fail("%r not shown; labels: %r" % (text, shown))
        for name in ("A", "B", "C", "D", "Exit"):
            if button(app, name) is None:
                fail("no button %r" % name)
        time.sleep(0.3)
        shot("01-first-question")
        if FIRST_ONLY:
            proc.kill()
            proc.wait()
            print("first question shown: %r" % question[0])
            return

        # Ten answers, each followed by the next question a second later.
        for q in range(1, 11):
            wait_for("question %d" % q, lambda: button(app, "A") is not None and
                     button(app, "A").getState().contains(pyatspi.STATE_ENABLED))
            click(app, "ABCD"[q % 4])
            if q == 1:
                # The verdict stays for a second: the first one is looked for and photographed;
                # later ones may pass while a slow machine reads the window, and are only told.
                verdict = wait_for("a verdict", lambda: [t for t in labels(app) if t in ("CORRECT", "WRONG")])
                shot("02-verdict")
            else:
                verdict = [t for t in labels(app) if t in ("CORRECT", "WRONG")] or ["(verdict already gone)"]
            print("question %d: %s" % (q, verdict[0]), flush=True)
            if q < 10:
                wait_for("question %d" % (q + 1), lambda: str(q + 1) in labels(app))
        wait_for("the waiting text",
                 lambda: "You have attempted all questions, Please wait...." in labels(app))
        shot("03-waiting")
        wait_for("the score card", lambda: "SCORE CARD" in labels(app), timeout=6)
        time.sleep(0.3)
        shot("04-score-card")
        card = labels(app)
        for text in ("Questions Attempted :", "Passed", "Failed", "Pass Percentage (%)", "10"):
            if text not in card:
                fail("%r not on the score card; labels: %r" % (text, card))
        print("score card: %r" % card, flush=True)

        # Another quiz opens with the same first question.
        click(app, "More Quiz")
        wait_for("the new quiz", lambda: question[0] in labels(app) and button(app, "Exit") is not None)
        if "1" not in labels(app):
            fail("the new quiz does not start at question 1")

        # Exit asks first; Yes leads to the credits window, whose OK ends the program.
        click(app, "Exit")
        wait_for("the question", lambda: window_shown("Kelvoran"))
        time.sleep(0.3)
        shot("05-exit-question")
        click(app, "Yes")
        wait_for("the credits window", lambda: button(app, "OK"))
        time.sleep(0.3)
        shot("06-credits")
        if window_shown("Kelvoran 2003"):
            fail("the quiz window is still shown beside the credits")
        click(app, "OK")
        try:
            status = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the program did not end after OK")
        if status != 0:
            fail("the program ended with status %d" % status)
        print("ended with status 0")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
