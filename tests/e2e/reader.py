#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader finds in the real window, read through the accessibility bus as a reader
reads it: the windows are frames named by their titles; each answer button is named by its
letter and described by its answer's text, for every question; each question, the note that the
quiz is over and the score card are notifications shown as they appear (described by the
question's number, and by the card's counts and remark), and each verdict takes
the focus; the labels that hold a row's number and its right answer are nowhere to be found.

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

from window import application, button, click, fail, labels, texts, walk  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
WAITING = "You have attempted all questions, Please wait...."


def row(n):
    return ("Which answer belongs to question %d?" % n, ) + tuple("Answer %d%s" % (n, x) for x in "ABCD")


# The rows' numbers and their right answer, which the window holds in hidden labels and which no
# reader may find: numbers that no text of the window holds.
def qno(n):
    return 40 + n


RIGHT = 0


def make_bank(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct)")
    db.executemany("INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, ?)",
                   [(qno(n),) + row(n) + (RIGHT,) for n in range(1, 11)])
    db.commit()
    db.close()


# What a reader is told, in order: the name of each notification that shows, and of each object
# that takes the focus; and every name the program sends at all.
told = []
names = []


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

    def on_event(event):
        try:
            if proc is None or event.source.get_process_id() != proc.pid:
                return
            name = event.source.get_name()
            names.append(name)
            if event.type.startswith("object:state-changed:showing"):
                if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                    told.append(name)
            elif event.type.startswith("object:state-changed:focused"):
                if event.detail1:
                    told.append(name)
        except Exception:
            pass

    # Listening before the program starts, as a reader that is already running does.
    events = ["object:property-change:accessible-name", "object:state-changed:showing",
              "object:state-changed:focused"]
    listener = Atspi.EventListener.new(on_event)
    for e in events:
        listener.register(e)
    proc = subprocess.Popen([PROGRAM, bank], cwd=work)
    try:
        app = pump_until("the program on the accessibility bus", lambda: application(proc.pid))
        check_frame(app, "Kelvoran 2003")
        for q in range(1, 11):
            # Question q shown, and each button described by its own answer of that question.
            def consistent():
                shown = labels(app)
                said = texts(app, pyatspi.ROLE_NOTIFICATION)
                rows = [n for n in range(1, 11) if row(n)[0] in said]
                if str(q) not in shown or len(rows) != 1 or row(rows[0])[0] not in told:
                    return None
                described = [n.description for n in walk(app) if n.name == row(rows[0])[0]]
                if described != ["Question %d of 10" % q]:
                    return None
                expected = [(x, row(rows[0])[1 + i]) for i, x in enumerate("ABCD")]
                b = button(app, "A")
                ready = b is not None and b.getState().contains(pyatspi.STATE_ENABLED)
                return ready and descriptions(app) == expected
            pump_until("question %d with its buttons described by its answers (%r)" % (q, descriptions(app)),
                       consistent)
            if q == 1:
                print("the answer buttons as a reader finds them: %r" % descriptions(app), flush=True)
                hidden = [n for n in walk(app) if n.name in (str(qno(1)), str(RIGHT))]
                if hidden:
                    fail("a hidden label is found: %r" % [(n.getRoleName(), n.name) for n in hidden])
            before = len(told)
            click(app, "A")
            pump_until("the verdict focused", lambda: "CORRECT" in told[before:])
        print("ok: every question's buttons are described by its answers, every question is a notification "
              "described by its number, and every verdict takes the focus", flush=True)
        pump_until("the waiting note shown", lambda: WAITING in told)
        card = "Questions Attempted : 10 Passed 10 Failed 0 Pass Percentage (%) 100"
        pump_until("the score card shown", lambda: "SCORE CARD" in told, timeout=6)
        described = [n.description for n in walk(app) if n.name == "SCORE CARD"]
        if len(described) != 1 or not described[0].startswith(card):
            fail("the score card is described as %r" % described)
        pump_until("More Quiz focused", lambda: told[-1] == "More Quiz")
        print("ok: the waiting note and the score card are shown as notifications, and More Quiz has the focus",
              flush=True)
        leaked = [n for n in names if any(str(qno(k)) in (n or "") for k in range(1, 11))]
        if leaked:
            fail("a hidden label's text was sent to readers: %r" % leaked)
        click(app, "Quit")
        pump_until("the credits window", lambda: button(app, "OK"))
        check_frame(app, "Tarnwick Vevorodivo")
        click(app, "OK")
        proc.wait(timeout=10)
    finally:
        for e in events:
            listener.deregister(e)
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
