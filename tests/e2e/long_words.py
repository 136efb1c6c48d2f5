#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real window with texts of one long word: it appears, and keeps answering _NET_WM_PING while
it shows question after question of them.

Makes a bank whose first question is a word of 10,000 letters and whose other rows hold words of
200,000 letters (questions and answers), starts the program on it under the display it is given,
answers A again and again, and pings the window every 50 ms throughout. Prints how long the window
took to appear and the slowest answer to a ping; fails when the window does not appear within
10 s or a ping goes unanswered for 2 s (a frozen window), and leaves a screenshot.

Usage: long_words.py PROGRAM BANK-TOOL WORK-FOLDER SHOTS-FOLDER
"""
import os
import subprocess
import sys
import time

from Xlib import X, display, protocol

import window
from window import fail, wait_for, window_shown

PROGRAM, TOOL, WORK, SHOTS = sys.argv[1:5]
TITLE = "Kelvoran 2003"
UNANSWERED = 2.0
ANSWER_A = (128, 180)  # the middle of button A, in the window's pixels


def bank():
    rows = []
    for i in range(12):
        word = ("q%d" % i) + "w" * (10_000 if i == 0 else 200_000)
        answer = "a%d" % i + "x" * (200_000 if i else 10)
        rows.append("%s\n* %s\n- b%d\n- c%d\n- d%d\n" % (word, answer, i, i, i))
    text = os.path.join(WORK, "long.txt")
    with open(text, "w") as f:
        f.write("\n".join(rows))
    path = os.path.join(WORK, "long.sqlite")
    subprocess.run([TOOL, "import", "--force", text, "-o", path], check=True, capture_output=True)
    return path


class Pinger:
    def __init__(self, window_id):
        self.x = display.Display()
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.window = self.x.create_resource_object("window", window_id)
        self.ping_atom = self.x.intern_atom("_NET_WM_PING")
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.serial = 0
        self.slowest = 0.0

    def ping(self):
        """Sends one ping and waits for its answer; returns the seconds it took, or fails."""
        self.serial += 1
        event = protocol.event.ClientMessage(window=self.window, client_type=self.protocols,
                                             data=(32, [self.ping_atom, self.serial, self.window.id, 0, 0]))
        self.window.send_event(event, event_mask=0)
        self.x.flush()
        sent = time.monotonic()
        while time.monotonic() - sent < UNANSWERED:
            while self.x.pending_events():
                e = self.x.next_event()
                if e.type == X.ClientMessage and e.data[1][0] == self.ping_atom and e.data[1][1] == self.serial:
                    took = time.monotonic() - sent
                    self.slowest = max(self.slowest, took)
                    return took
            time.sleep(0.002)
        fail("the window gave no answer to _NET_WM_PING for %.0f s" % UNANSWERED)

    def keep_pinging(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.ping()
            time.sleep(0.05)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    os.makedirs(WORK, exist_ok=True)
    path = bank()
    started = time.monotonic()
    proc = subprocess.Popen([PROGRAM, path])
    try:
        ids = wait_for("the quiz window", lambda: window_shown(TITLE) or proc.poll() is not None)
        if proc.poll() is not None:
            fail("the program ended at start with status %d" % proc.returncode)
        print("window shown after %.2f s" % (time.monotonic() - started), flush=True)
        pinger = Pinger(int(ids[0]))
        pinger.keep_pinging(1.0)
        for _ in range(4):
            subprocess.run(["xdotool", "mousemove", "--window", ids[0], str(ANSWER_A[0]), str(ANSWER_A[1]),
                            "click", "1"], check=True)
            pinger.keep_pinging(3.0)
            if proc.poll() is not None:
                fail("the program ended during the quiz with status %d" % proc.returncode)
        window.shot(SHOTS, "long-words")
        print("%d pings, the slowest answered after %.0f ms" % (pinger.serial, pinger.slowest * 1000), flush=True)
    finally:
        proc.kill()
        proc.wait()


if __name__ == "__main__":
    main()
