#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole quiz as Orca speaks it: Debian's screen reader runs beside the real program, with
speech-dispatcher's dummy output, and what it would say is read from its debug log (the lines
"SPEECH OUTPUT"). The quiz is played from the keyboard alone: letter keys answer, Enter presses
More Quiz and the credits window's OK.

Each question must be spoken with its number when it appears, then the focused button's letter
and answer; each answer's verdict; after the tenth, the note to wait; then the score card's
counts, percentage and remark, and More Quiz, which has the focus.

Usage (inside with-display.sh): orca.py PROGRAM
"""
import faulthandler
import os
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from window import fail

PROGRAM = os.path.abspath(sys.argv[1])
WAITING = "You have attempted all questions, Please wait...."

# Orca's own start-up, without the check for other Orcas on the machine (/usr/bin/orca refuses to
# start while any process named orca runs, another user's included) and with a log of its own.
ORCA = """
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[2], "w", buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(sys.argv[1], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
"""


def question(n):
    return "Which answer belongs to question %d?" % n


def answer(n, letter):
    return "Answer %d%s" % (n, letter)


def right_index(n):
    return n % 4


def make_bank(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct)")
    db.executemany("INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, ?)",
                   [(n, question(n)) + tuple(answer(n, x) for x in "ABCD") + (right_index(n),)
                    for n in range(1, 11)])
    db.commit()
    db.close()


class Speech:
    """What Orca has said so far, read from its debug log as it grows."""
    LINE = re.compile(r"SPEECH OUTPUT: '(.*)'\s*\{[^{}]*\}\s*$")

    def __init__(self, log):
        self.log = log
        self.said = []
        self.read = 0  # how far the log has been read, in bytes
        self.seen = 0  # how much of what was said the test has looked at

    def update(self):
        try:
            with open(self.log, "rb") as f:
                f.seek(self.read)
                chunk = f.read()
        except FileNotFoundError:
            return
        end = chunk.rfind(b"\n") + 1  # a line still being written is read next time
        self.read += end
        for line in chunk[:end].decode("utf-8", "replace").splitlines():
            m = self.LINE.search(line)
            if m:
                self.said.append(m.group(1))

    def expect(self, what, match, timeout=10.0):
        """Waits until Orca says something that `match` accepts, after what was looked at before;
        returns the match's result and moves on past it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.update()
            for i in range(self.seen, len(self.said)):
                found = match(self.said[i])
                if found:
                    self.seen = i + 1
                    return found
            time.sleep(0.05)
        fail("Orca never said %s; after what was checked it said: %r" % (what, self.said[self.seen:]))

    def says(self, text, timeout=10.0):
        self.expect(repr(text), lambda said: said == text, timeout)
        print("ok: Orca said %r" % text, flush=True)


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def main():
    # A hang shows where it waits, before the test's own timeout ends it.
    faulthandler.dump_traceback_later(110, exit=True)
    work = tempfile.mkdtemp()
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    bank = os.path.join(work, "numbered.sqlite")
    make_bank(bank)
    log = os.path.join(work, "orca.log")
    speech = Speech(log)
    started = []

    def start(args, **kwargs):
        p = subprocess.Popen(args, env=env, cwd=work, start_new_session=True, **kwargs)
        started.append(p)
        return p

    try:
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        start(["/usr/bin/python3", "-c", ORCA, os.path.join(work, "orca-prefs"), log],
              stdout=open(os.path.join(work, "orca.out"), "w"), stderr=subprocess.STDOUT)
        speech.says("Screen reader on.", timeout=30)
        program = start([PROGRAM, bank])

        speech.says("Kelvoran 2003 frame.")
        passed = 0
        for k in range(1, 11):
            # The question with its number, as it appears; then the button that has the focus.
            n = speech.expect("question %d" % k, lambda said: re.fullmatch(
                r"notification Which answer belongs to question (\d+)\?", said))
            row = int(n.group(1))
            print("ok: Orca said question %d: %r" % (k, n.group(0)), flush=True)
            speech.says("Question %d of 10." % k)
            speech.says("A push button.")
            speech.says(answer(row, "A") + ".")
            # Right on odd questions, wrong on even ones; by letter keys in both cases.
            right = k % 2 == 1
            index = right_index(row) if right else (right_index(row) + 1) % 4
            letter = "ABCD"[index]
            key(letter if k % 4 == 1 else letter.lower())
            speech.says(("CORRECT" if right else "WRONG") + " label.")
            passed += right
        speech.says("notification " + WAITING)
        score = 10 * passed
        speech.says("notification SCORE CARD.", timeout=6)
        speech.says("Questions Attempted : 10 Passed %d Failed %d Pass Percentage (%%) %d Better than Mr. BONKIN!"
                    % (passed, 10 - passed, score))
        speech.says("More Quiz push button.")

        # Enter presses More Quiz; a new quiz speaks its first question again.
        key("Return")
        speech.says("notification " + question(1))
        speech.says("Question 1 of 10.")
        speech.says("A push button.")
        # Exit asks; Yes shows the credits window, whose OK has the focus and ends the program.
        key("alt+x")
        speech.expect("the Exit question", lambda said: "Do you really want to Exit" in said)
        key("y")
        speech.says("OK push button.")
        key("Return")
        program.wait(timeout=10)
        print("ok: Enter on OK ended the program", flush=True)
    finally:
        for p in reversed(started):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()


if __name__ == "__main__":
    main()
