#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole quiz, More Quiz, Exit with No and then Yes, and the credits window's OK, played in the
real window with the keyboard alone (xdotool's keys), read through the accessibility bus and
checked in screenshots:

- the letter keys answer, in either case, and Enter answers on the focused button; a second
  key straight after an answer (the same letter, another, Space, Enter) answers nothing: the
  score card counts ten answers, as many right as were meant;
- after an answer the verdict has the focus; after the score card appears, More Quiz has it;
  Enter presses More Quiz, and the credits window's OK;
- the focused button shows a ring at least 2 pixels wide and at least 3:1 against what lies
  around it, from the first question on: on the answer button, More Quiz and OK.

Usage (inside with-display.sh): keyboard.py PROGRAM SHOTDIR [--dark]
"""
import faulthandler
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

from screen import Picture, contrast, dark_desktop  # noqa: E402
from window import application, fail, labels, showing, texts, wait_for, walk, window_shown  # noqa: E402

PROGRAM, SHOTS = os.path.abspath(sys.argv[1]), sys.argv[2]
DARK = "--dark" in sys.argv[3:]


def question(n):
    return "Which answer belongs to question %d?" % n


def right_index(n):
    return n % 4


def make_bank(path):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE QA (Qno, Question, Answer0, Answer1, Answer2, Answer3, Correct)")
    db.executemany("INSERT INTO QA VALUES (?, ?, ?, ?, ?, ?, ?)",
                   [(n, question(n)) + tuple("Answer %d%s" % (n, x) for x in "ABCD") + (right_index(n),)
                    for n in range(1, 11)])
    db.commit()
    db.close()


def key(*names):
    """Types the keys one after the other, in one go."""
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def focused(app):
    for n in walk(app):
        if n.getState().contains(pyatspi.STATE_FOCUSED) and showing(n):
            return n
    return None


def focused_is(app, role, name):
    n = focused(app)
    return n is not None and n.getRole() == role and n.name == name


def shown_question(app, k):
    """The row shown as question k, once the window shows it with its buttons ready. Read in the
    order the window changes in reverse: once the buttons are enabled again, the number and the
    question they follow stay until the next answer."""
    buttons = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "D"]
    if not buttons or not buttons[0].getState().contains(pyatspi.STATE_ENABLED) or str(k) not in labels(app):
        return None
    for said in texts(app, pyatspi.ROLE_NOTIFICATION):
        m = re.fullmatch(r"Which answer belongs to question (\d+)\?", said)
        if m:
            return int(m.group(1))
    return None


def check_ring(app, name, shot):
    """The focused button `name` in a screenshot: its two outermost rows and columns of pixels,
    corners aside, stand out at least 3:1 from the window around it (the commonest colour of a
    margin of 6 pixels round the button)."""
    b = wait_for("%s focused" % name, lambda: focused_is(app, pyatspi.ROLE_PUSH_BUTTON, name) and focused(app))
    x, y, w, h = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    picture = Picture.grab()
    picture.save_png(os.path.join(SHOTS, shot + ".png"))
    print("screenshot " + os.path.join(SHOTS, shot + ".png"), flush=True)
    margin = {}
    for i in range(x - 6, x + w + 6):
        for j in range(y - 6, y + h + 6):
            if not (x <= i < x + w and y <= j < y + h):
                c = picture.pixel(i, j)
                margin[c] = margin.get(c, 0) + 1
    around = max(margin, key=margin.get)
    worst = 21.0
    for inset in (0, 1):
        ring = [(x + i, y + inset) for i in range(2, w - 2)] + [(x + i, y + h - 1 - inset) for i in range(2, w - 2)]
        ring += [(x + inset, y + j) for j in range(2, h - 2)] + [(x + w - 1 - inset, y + j) for j in range(2, h - 2)]
        for p in ring:
            ratio = contrast(picture.pixel(*p), around)
            worst = min(worst, ratio)
            if ratio < 3:
                fail("the focus ring of %s at %r is %s on a window of %s: %.2f:1" % (
                    name, p, picture.pixel(*p).hex(), around.hex(), ratio))
    print("ok: %s shows a focus ring 2 pixels wide, at least %.1f:1 against the window's %s" % (
        name, worst, around.hex()), flush=True)


def main():
    faulthandler.dump_traceback_later(100, exit=True)
    os.makedirs(SHOTS, exist_ok=True)
    work = tempfile.mkdtemp()
    bank = os.path.join(work, "numbered.sqlite")
    make_bank(bank)
    env = dict(os.environ)
    if DARK:
        env.update(dark_desktop(work))
    # Every object that takes the focus, as (role, name): a verdict has it for a second only, which
    # a look at the window now and then could miss. Its name is read when the event is delivered,
    # which on a slow machine may be after the verdict has been blanked.
    took_focus = []
    proc = None

    def on_focus(event):
        try:
            if proc is not None and event.detail1 and event.source.get_process_id() == proc.pid:
                took_focus.append((event.source.getRole(), event.source.get_name()))
        except Exception:
            pass

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    proc = subprocess.Popen([PROGRAM, bank], cwd=work, env=env)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(proc.pid))
        wait_for("the quiz window", lambda: window_shown("Kelvoran 2003"))
        wait_for("question 1", lambda: shown_question(app, 1))
        check_ring(app, "A", "first-question")

        # How each answer is given: a letter, an upper-case letter, or Tab to the button and Enter.
        right_answers = 0
        for k in range(1, 11):
            row = wait_for("question %d" % k, lambda: shown_question(app, k))
            right = k % 2 == 1
            index = right_index(row) if right else (right_index(row) + 1) % 4
            letter = "ABCD"[index]
            before = len(took_focus)
            way = k % 3
            if way == 0:
                keys = [letter.lower()]
            elif way == 1:
                keys = [letter]
            else:
                start = "ABCD".index(focused(app).name)
                keys = ["Tab"] * (index - start) if index >= start else ["shift+Tab"] * (start - index)
                keys.append("Return")
            # Straight after the answer, while the verdict shows: nothing answers again.
            key(*keys, letter.lower(), "ABCD"[(index + 1) % 4].lower(), "space", "Return")
            verdict = "CORRECT" if right else "WRONG"
            wait_for("the verdict %s focused" % verdict,
                     lambda: [f for f in took_focus[before:] if f[0] == pyatspi.ROLE_LABEL])
            focused_labels = [name for role, name in took_focus[before:] if role == pyatspi.ROLE_LABEL]
            if focused_labels[0].strip() not in (verdict, ""):
                fail("after answer %d (%r) the focus went to %r, not to the verdict %s: %r" % (
                    k, keys, focused_labels[0], verdict, took_focus[before:]))
            right_answers += right
        print("ok: letters in either case and Enter answered, and the verdict took the focus", flush=True)

        wait_for("the score card", lambda: "SCORE CARD" in labels(app), timeout=6)
        check_ring(app, "More Quiz", "score-card")
        shown = labels(app)
        for caption, value in (("Questions Attempted :", 10), ("Passed", right_answers),
                               ("Failed", 10 - right_answers), ("Pass Percentage (%)", 10 * right_answers)):
            at = shown.index(caption) if caption in shown else -2
            if shown[at + 1:at + 2] != [str(value)]:
                fail("the score card does not show %s %d: %r" % (caption, value, shown))
        print("ok: the score card counts ten answers, %d of them right; More Quiz has the focus" % right_answers,
              flush=True)

        key("Return")
        wait_for("question 1 of a new quiz", lambda: shown_question(app, 1))
        print("ok: Enter pressed More Quiz", flush=True)
        # Exit asks; No goes back to the quiz as it was, Yes to the credits window.
        key("alt+x")
        wait_for("the Exit question", lambda: "Do you really want to Exit" in labels(app))
        key("n")
        wait_for("the quiz again", lambda: "Do you really want to Exit" not in labels(app))
        # With no window manager on this display, nothing gives the quiz window the keyboard back
        # once the box has gone, as a desktop does.
        for w in window_shown("Kelvoran 2003"):
            subprocess.run(["xdotool", "windowfocus", "--sync", w], check=True)
        wait_for("the focus back on A", lambda: focused_is(app, pyatspi.ROLE_PUSH_BUTTON, "A"))
        key("alt+x")
        wait_for("the Exit question", lambda: "Do you really want to Exit" in labels(app))
        key("y")
        wait_for("the credits window", lambda: window_shown("Tarnwick Vevorodivo"))
        check_ring(app, "OK", "credits")
        key("Return")
        proc.wait(timeout=10)
        print("ok: Enter pressed OK and the program ended", flush=True)
    finally:
        listener.deregister("object:state-changed:focused")
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
