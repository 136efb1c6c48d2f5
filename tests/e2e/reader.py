#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real window, read through the accessibility bus as a reader
reads it: the windows are frames named by their titles; each answer button is named by its
letter and described by its answer's text, for every question; and the reader is told when a
verdict, the note that the quiz is over and the score card appear.

Usage (inside with-display.sh): reader.py PROGRAM
"""
import faulthandler
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

from window import application, button, click, fail, labels, walk  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
WAITING = "You have attempted all questions, Please wait...."


def row(n):
    return ("Which answer belongs to question %d?" % n, ) + tuple("Answer %d%s" % (n, x) for x in "ABCD")


def make_bank(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct)")
    db.executemany("INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, 0)", [(n,) + row(n) for n in range(1, 11)])
    db.commit()
    db.close()


# The names announced: every accessible-name change the program sends, in order.
announced = []


def pump_until(what, test, timeout=10.0):
    """Waits for test() while delivering the bus's events."""
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        value = test()
        if value:
            return value
        time.sleep(0.02)
    fail("timed out waiting for " + what)


def frame(app, title):
    for n in walk(app):
        if n.name == title and n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_WINDOW):
            return n
    return None


def check_frame(app, title):
    node = pump_until("the window " + title, lambda: frame(app, title))
    if node.getRole() != pyatspi.ROLE_FRAME:
        fail("the window %r is a %s, not a frame" % (title, node.getRoleName()))
    print("ok: the window %r is a frame" % title, flush=True)


def descriptions(app):
    return [(b.name, b.description) for b in (button(app, x) for x in "ABCD") if b is not None]


def main():
    # A hang shows where it waits, before the test's own timeout ends it.
    faulthandler.dump_traceback_later(100, exit=True)
    work = tempfile.mkdtemp()
    bank = os.path.join(work, "numbered.sqlite")
    make_bank(bank)
    proc = None

    def on_name(event):
        try:
            if proc is not None and event.source.get_process_id() == proc.pid:
                announced.append(event.source.get_name())
        except Exception:
            pass

    # Listening before the program starts, as a reader that is already running does.
    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")
    proc = subprocess.Popen([PROGRAM, bank], cwd=work)
    try:
        app = pump_until("the program on the accessibility bus", lambda: application(proc.pid))
        check_frame(app, "Kelvoran 2003")
        for q in range(1, 11):
            # Question q shown, and each button described by its own answer of that question.
            def consistent():
                shown = labels(app)
                rows = [n for n in range(1, 11) if row(n)[0] in shown]
                if str(q) not in shown or len(rows) != 1:
                    return None
                expected = [(x, row(rows[0])[1 + i]) for i, x in enumerate("ABCD")]
                b = button(app, "A")
                ready = b is not None and b.getState().contains(pyatspi.STATE_ENABLED)
                return ready and descriptions(app) == expected
            pump_until("question %d with its buttons described by its answers (%r)" % (q, descriptions(app)),
                       consistent)
            if q == 1:
                print("the answer buttons as a reader finds them: %r" % descriptions(app), flush=True)
            before = len(announced)
            click(app, "A")
            pump_until("the verdict announced", lambda: "CORRECT" in announced[before:])
        print("ok: every question's buttons are described by its answers, and every verdict is announced",
              flush=True)
        pump_until("the waiting note announced", lambda: WAITING in announced)
        pump_until("the score card announced", lambda: "SCORE CARD" in announced, timeout=6)
        print("ok: the waiting note and the score card are announced", flush=True)
        click(app, "Quit")
        pump_until("the credits window", lambda: button(app, "OK"))
        check_frame(app, "Tarnwick Vevorodivo")
        click(app, "OK")
        proc.wait(timeout=10)
    finally:
        listener.deregister("object:property-change:accessible-name")
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
