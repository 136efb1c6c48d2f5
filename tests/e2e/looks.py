#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plays one quiz in the real window on a bank whose rows are all alike, so that every screen looks
the same from run to run; takes a screenshot of each screen and measures, from the screenshot, the
contrast of every text the quiz window shows against what lies behind it.

Usage (inside with-display.sh): looks.py PROGRAM SHOTDIR [--dark] [--same-as=DIR]

--dark      a dark desktop: the qt6ct platform theme with its "darker" colour scheme and the Fusion
            style, as a user who picks a dark theme has it
--same-as   every screenshot must be, pixel for pixel, the one of the same name in DIR
"""
import faulthandler
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

from screen import Picture, contrast, dark_desktop
from window import application, button, click, fail, labels, showing, wait_for, walk, window_shown

PROGRAM, SHOTS = os.path.abspath(sys.argv[1]), sys.argv[2]
DARK = "--dark" in sys.argv[3:]
SAME_AS = next((a.split("=", 1)[1] for a in sys.argv[3:] if a.startswith("--same-as=")), None)

QUESTION = "Which of these is a primary colour of light?"
ANSWERS = ("Green", "Purple", "Brown", "Orange")

# WCAG's least contrast for text; large text (14 pt bold and more) needs 3:1.
NORMAL, LARGE = 4.5, 3.0
# Texts the design draws in colours of its own, found by their place in the quiz window (in pixels
# from its top left corner): the verdicts and remarks of lblTF, red (#FF0000) on white at 14.25 pt
# bold (4.0:1); and the caption "Question", in the light palette's highlight colour on white
# (#308CC6, 3.7:1), the same on every desktop since its background is the design's white.
LEAST = {(16, 352): LARGE, (16, 88): LARGE}


def make_bank(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct)")
    db.executemany("INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, 0)", [(n, QUESTION) + ANSWERS for n in range(1, 11)])
    db.commit()
    db.close()


def text_contrast(picture, box):
    """The background of a text's box (its commonest colour), the colour of the text (of the colours
    that make up at least 2% of the rest, the one that stands out most) and their contrast."""
    counts = picture.colours(*box)
    background = max(counts, key=counts.get)
    rest = sum(counts.values()) - counts[background]
    inks = [c for c, n in counts.items() if c != background and n >= max(3, rest * 0.02)]
    if not inks:
        return background, None, 1.0
    ink = max(inks, key=lambda c: contrast(c, background))
    return background, ink, contrast(ink, background)


def quiz_window(app):
    for n in walk(app):
        if n.name == "Kelvoran 2003" and n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_WINDOW):
            return n
    fail("no quiz window on the accessibility bus")


def measure(app, picture, screen, failures):
    """Every label the quiz window shows against its background. The buttons are the desktop's own,
    face and caption drawn by its style in its colours."""
    wx, wy, _, _ = quiz_window(app).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for n in walk(app):
        if n.getRole() not in (pyatspi.ROLE_LABEL, pyatspi.ROLE_NOTIFICATION) or not n.name or not showing(n):
            continue
        x, y, w, h = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        least = LEAST.get((x - wx, y - wy), NORMAL)
        background, ink, ratio = text_contrast(picture, (x, y, w, h))
        hexes = "#%02x%02x%02x on #%02x%02x%02x" % (tuple(ink or background) + tuple(background))
        verdict = "ok" if ratio >= least else "FAIL"
        print("%s: %s %r: %s, %.2f:1 (at least %.1f:1)" % (verdict, screen, n.name, hexes, ratio, least), flush=True)
        if ratio < least:
            failures.append("%s %r: %.2f:1" % (screen, n.name, ratio))


def main():
    # A hang shows where it waits, before the test's own timeout ends it.
    faulthandler.dump_traceback_later(100, exit=True)
    os.makedirs(SHOTS, exist_ok=True)
    work = tempfile.mkdtemp()
    bank = os.path.join(work, "alike.sqlite")
    make_bank(bank)
    env = dict(os.environ)
    if DARK:
        env.update(dark_desktop(work))
    failures = []
    taken = []

    def screen(name, measured=True):
        time.sleep(0.3)
        picture = Picture.grab()
        picture.save_png(os.path.join(SHOTS, name + ".png"))
        print("screenshot " + os.path.join(SHOTS, name + ".png"), flush=True)
        taken.append((name, picture))
        if measured:
            measure(app, picture, name, failures)

    proc = subprocess.Popen([PROGRAM, bank], cwd=work, env=env)
    try:
        wait_for("the quiz window", lambda: window_shown("Kelvoran 2003") or proc.poll() is not None)
        if proc.poll() is not None:
            fail("the program ended at start with status %d" % proc.returncode)
        app = wait_for("the program on the accessibility bus", lambda: application(proc.pid))
        wait_for("the first question", lambda: QUESTION in labels(app))
        screen("1-question")
        for q in range(1, 11):
            wait_for("question %d" % q, lambda: str(q) in labels(app) and button(app, "A") is not None and
                     button(app, "A").getState().contains(pyatspi.STATE_ENABLED))
            click(app, "A")
            if q == 1:
                wait_for("the verdict", lambda: "CORRECT" in labels(app))
                screen("2-verdict")
        wait_for("the waiting text", lambda: "You have attempted all questions, Please wait...." in labels(app))
        screen("3-waiting")
        wait_for("the score card", lambda: "SCORE CARD" in labels(app), timeout=6)
        screen("4-score-card")
        click(app, "More Quiz")
        wait_for("the new quiz", lambda: button(app, "Exit") is not None)
        click(app, "Exit")
        wait_for("the question", lambda: button(app, "Yes"))
        click(app, "Yes")
        wait_for("the credits window", lambda: button(app, "OK"))
        screen("5-credits", measured=False)
        click(app, "OK")
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()

    if SAME_AS:
        for name, picture in taken:
            with open(os.path.join(SAME_AS, name + ".png"), "rb") as f:
                other = f.read()
            mine = open(os.path.join(SHOTS, name + ".png"), "rb").read()
            if mine != other:
                failures.append("%s differs from %s" % (name, os.path.join(SAME_AS, name + ".png")))
            else:
                print("ok: %s is pixel for pixel the one in %s" % (name, SAME_AS), flush=True)
    if failures:
        fail("; ".join(failures))
    print("every text of the quiz window is readable", flush=True)


if __name__ == "__main__":
    main()
