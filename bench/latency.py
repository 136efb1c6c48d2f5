#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Click to sound: plays the real program under Xvfb into a private null-sink PulseAudio server,
presses answers as a mouse would (XTest), and finds each cue's first sample in one recording of
the whole run, next to a reference stream (paplay) started at a known time in the same recording.

Usage (inside tests/e2e/with-display.sh, with PULSE_SERVER set): latency.py PROGRAM BANK CUES ALERT WORK
CUES holds correct.wav and wrong.wav, ALERT is the program's built-in alert as a file.
"""
import array
import ctypes
import math
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time
import wave

import pyatspi

# The end-to-end tests' way through the accessibility tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from window import application, showing, walk  # noqa: E402

PROGRAM, BANK, CUES, ALERT, WORK = sys.argv[1:6]
RATE = 44100


def read_mono(path):
    with wave.open(path, "rb") as w:
        channels, width = w.getnchannels(), w.getsampwidth()
        if width != 2:
            sys.exit(path + ": expected 16-bit samples")
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return samples[::channels]


def write_mono(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array.array("h", samples).tobytes())


def tone(hz, seconds, peak):
    # Starts off the zero crossing, so that its first sample already sounds.
    return [int(peak * 32767 * math.sin(2 * math.pi * hz * (i + 1) / RATE)) for i in range(int(seconds * RATE))]


class Template:
    """The first sounding samples of a file, to be found in the recording."""

    def __init__(self, samples, length=64):
        # From the first clearly sounding sample: a fade-in's first samples look like silence.
        self.lead = next(i for i, s in enumerate(samples) if abs(s) >= 64)
        self.samples = samples[self.lead:self.lead + length]

    def find(self, rec, start, end):
        """The recording's sample at which the file's first sample lies, or None. The server
        passes the samples through unchanged; a player that scales them may move each by one."""
        for tolerance in (0, 2):
            first, rest = self.samples[0], self.samples[1:]
            for i in range(max(start, 0), min(end, len(rec) - len(self.samples))):
                if abs(rec[i] - first) > tolerance:
                    continue
                if all(abs(rec[i + 1 + k] - s) <= tolerance for k, s in enumerate(rest)):
                    return i - self.lead
        return None


# XTest through Xlib: a click whose moment is known to the millisecond.
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)


def click_at(x, y):
    """Clicks; returns the moment the release, which answers, was delivered to the X server."""
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    x11.XSync(display, 0)
    time.sleep(0.03)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    return time.monotonic()


def wait_for(what, test, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.02)
    sys.exit("timed out waiting for " + what)


def shown_nodes(node, role):
    return [n for n in walk(node) if n.getRole() == role and showing(n)]


def buttons(app):
    return {n.name: n for n in shown_nodes(app, pyatspi.ROLE_PUSH_BUTTON)}


def answers():
    db = sqlite3.connect("file:" + BANK + "?mode=ro", uri=True)
    try:
        return {q: int(c) for q, c in db.execute("SELECT Question, Correct FROM QA")}
    finally:
        db.close()


def reference(moments):
    """Plays the reference stream, alone, and notes when it was started."""
    moments.append(("reference", time.monotonic()))
    subprocess.run(["paplay", os.path.join(WORK, "reference.wav")], check=True)
    time.sleep(0.3)


def play_quiz(name, cue_files, plan):
    """Runs the program from a folder holding `cue_files`, answers right ("R") or wrong ("W") as
    the plan says, a reference stream before each answer; returns the moments and the recording."""
    folder = os.path.join(WORK, name)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(PROGRAM, os.path.join(folder, "kelvoran"))
    for file, source in cue_files.items():
        if isinstance(source, bytes):
            with open(os.path.join(folder, file), "wb") as out:
                out.write(source)
        else:
            shutil.copy(source, os.path.join(folder, file))
    rec_path = os.path.join(WORK, name + ".wav")
    recorder = subprocess.Popen(["parecord", "--latency-msec=20", "-d", "nullsink.monitor", "--file-format=wav",
                                 rec_path])
    t0 = time.monotonic()
    program = subprocess.Popen([os.path.join(folder, "kelvoran"), BANK], stderr=subprocess.DEVNULL)
    right = answers()
    moments = []  # (what, monotonic time)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(program.pid))
        time.sleep(1.5)  # the sound output connects after the first paint
        for what, reference_before, reference_after in plan:
            shown = wait_for("a question", lambda: buttons(app).get("A") is not None and
                             buttons(app)["A"].getState().contains(pyatspi.STATE_ENABLED) and
                             [t.name for t in shown_nodes(app, pyatspi.ROLE_LABEL) if t.name in right])
            correct = right[shown[0]]
            time.sleep(0.3)
            if reference_before:
                reference(moments)
            letter = "ABCD"[correct if what[0] == "R" else (correct + 1) % 4]
            x, y, w, h = buttons(app)[letter].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            clicked = click_at(x + w // 2, y + h // 2)
            moments.append((what[1:], clicked))
            # The next question comes a second after the verdict.
            wait_for("the verdict", lambda: "A" not in buttons(app) or
                     not buttons(app)["A"].getState().contains(pyatspi.STATE_ENABLED))
            if reference_after:
                time.sleep(max(0.0, clicked + 0.8 - time.monotonic()))  # the cue is over
                reference(moments)
        time.sleep(1.0)
    finally:
        program.kill()
        program.wait()
        recorder.send_signal(2)
        recorder.wait()
    return t0, moments, read_mono(rec_path)


def main():
    os.makedirs(WORK, exist_ok=True)
    write_mono(os.path.join(WORK, "reference.wav"), tone(2500, 0.05, 0.3))
    long_path = os.path.join(WORK, "long.wav")
    write_mono(long_path, tone(330, 4.0, 0.3))
    correct, wrong = os.path.join(CUES, "correct.wav"), os.path.join(CUES, "wrong.wav")
    templates = {
        "reference": Template(read_mono(os.path.join(WORK, "reference.wav"))),
        "correct": Template(read_mono(correct)),
        "wrong": Template(read_mono(wrong)),
        "cut-off": Template(read_mono(wrong)),
        "alert": Template(read_mono(ALERT)),
    }
    runs = [
        ("cues", {"correct.wav": correct, "wrong.wav": wrong},
         [("Rcorrect", True, False), ("Wwrong", True, False)] * 5),
        # A right answer starts four seconds of tone; the wrong one a second later cuts it off. No
        # reference sounds while the tone does: it is played once the cut-off cue is over.
        ("cut-off", {"correct.wav": long_path, "wrong.wav": wrong}, [("R", False, False), ("Wcut-off", False, True)] * 5),
        ("alert", {"correct.wav": correct, "wrong.wav": b"not a sound\n"},
         [("R", False, False), ("Walert", True, False)] * 5),
    ]
    figures, against = {}, {}
    only = os.environ.get("LATENCY_RUNS", "").split()
    for name, files, plan in runs:
        if only and name not in only:
            continue
        t0, moments, rec = play_quiz(name, files, plan)
        heard = []  # (what, moment, seconds from the moment to its first sample in the recording)
        for what, at in moments:
            if what not in templates:
                continue
            expected = int((at - t0) * RATE)
            onset = templates[what].find(rec, expected - RATE // 10, expected + RATE)
            if onset is None:
                print("%s: %s not heard within a second" % (name, what), file=sys.stderr)
            else:
                heard.append((what, at, onset / RATE - (at - t0)))
        references = [(at, raw) for what, at, raw in heard if what == "reference"]
        for what, at, raw in heard:
            figures.setdefault(what, []).append(raw * 1000)
            if what == "reference" or not references:
                continue
            # Against the reference nearest in time: the recorder's own offset, and any time it
            # lost under load, cancel out.
            _, ref_raw = min(references, key=lambda r: abs(r[0] - at))
            against.setdefault(what, []).append((raw - ref_raw) * 1000)

    print("Click to sound against a reference stream (paplay) started at a known moment in the same")
    print("recording, ms, medians; the reference's own figure still holds the recorder's start offset:")
    for what, label in (("reference", "reference stream (paplay)"), ("correct", "correct cue"),
                        ("wrong", "wrong cue"), ("cut-off", "cue cutting one off"), ("alert", "alert")):
        if what == "reference":
            values = figures.get(what, [])
            if values:
                print("  %-26s %+7.1f  of %d" % (label, statistics.median(values), len(values)))
            continue
        values = against.get(what, [])
        if not values:
            print("  %-26s not heard" % label)
            continue
        print("  %-26s %+7.1f  of %d, against the reference (less than 0: sooner)" % (label, statistics.median(values), len(values)))

if __name__ == "__main__":
    main()
