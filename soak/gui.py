#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The window soak: the real program under Xvfb, random clicks and keys for a given time.
"""Plays the real program under two private X servers for SECONDS seconds (default 180).

On the first, random clicks anywhere in any of the program's windows and random keys, with
random waits; whenever the program ends (Exit, Quit, the credits' OK, a closed window) it is
started again. On the second, one long-lived instance plays quiz after quiz with More Quiz,
clicked only where no way out lies, and its resident memory is sampled every 10 seconds.

Every second each instance is sent _NET_WM_PING; no answer within 5 seconds is a hang (the
instance is killed and started again). An end by a signal or with a status other than 0 is a
crash. Prints what it did, the crashes, the hangs and the memory growth; the exit status is 1
when there was a crash or a hang.

Usage: gui.py PROGRAM BANK [SECONDS] [--seed N]
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, error, protocol
from Xlib.ext import xtest

PING_EVERY = 1.0
HANG_AFTER = 5.0
SAMPLE_EVERY = 10.0
TITLE = "Kelvoran 2003"

# Places in the quiz window (in its own pixels) that lead no way out: the four answers, and
# where More Quiz stands on the score card (during the questions the verdict lies there).
SAFE_PLACES = [(112, 168, 33, 25), (112, 208, 33, 25), (112, 256, 33, 25), (112, 296, 33, 25), (272, 352, 81, 33)]
KEYS = ["space", "Tab", "Return", "Escape", "y", "n", "a", "B", "c", "d", "1", ("Alt_L", "x"), ("Alt_L", "F4"), ("Shift_L", "Tab")]


def start_xvfb(work):
    """Starts a private X server; returns the process and its display name."""
    number_file = os.path.join(work, "display-%d" % random.getrandbits(32))
    with open(number_file, "w") as out:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(out.fileno(),), stderr=subprocess.DEVNULL)
    for _ in range(200):
        with open(number_file) as f:
            text = f.read().strip()
        if text:
            return proc, ":" + text
        time.sleep(0.05)
    proc.kill()
    sys.exit("soak-gui: Xvfb did not start")


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Instance:
    """One X server with the program on it, started again whenever it ends."""

    def __init__(self, name, program, bank, work, rng, long_lived):
        self.name, self.program, self.bank, self.work, self.rng = name, program, bank, work, rng
        self.long_lived = long_lived
        self.xvfb, self.display_name = start_xvfb(work)
        self.x = display.Display(self.display_name)
        self.root = self.x.screen().root
        # Answers to _NET_WM_PING come back to the root window.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.atoms = {n: self.x.intern_atom(n) for n in ("_NET_WM_PID", "_NET_WM_PING", "WM_PROTOCOLS", "_NET_WM_NAME")}
        self.proc = None
        self.starts = self.actions = 0
        self.crashes, self.hangs = [], []
        self.samples = []  # (seconds since the instance started, KiB)
        self.others = {}  # title -> actions that met that window over the long-lived quiz
        self.ping_sent = None  # (timestamp, when) of the ping not yet answered
        self.ping_serial = 0
        self.next_ping = self.next_sample = 0.0

    def start(self):
        self.log = open(os.path.join(self.work, "%s-%d.log" % (self.name, self.starts)), "w+")
        env = dict(os.environ, DISPLAY=self.display_name, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen([self.program, self.bank], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.started = time.monotonic()
        self.starts += 1
        self.ping_sent = None
        self.next_ping = self.started + 2.0  # time to open the window
        self.samples = [] if self.long_lived else self.samples
        self.next_sample = self.started + SAMPLE_EVERY

    def tail(self):
        self.log.flush()
        self.log.seek(0)
        lines = self.log.read().splitlines()
        return " | ".join(lines[-3:])

    def windows(self):
        """The program's mapped top-level windows, bottom to top: (window, x, y, width, height, title)."""
        found = []
        try:
            children = self.root.query_tree().children
        except error.XError:
            return found
        for w in children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                pid = w.get_full_property(self.atoms["_NET_WM_PID"], X.AnyPropertyType)
                if pid is None or pid.value[0] != self.proc.pid:
                    continue
                g = w.get_geometry()
                name = w.get_full_property(self.atoms["_NET_WM_NAME"], X.AnyPropertyType)
                title = name.value.decode("utf-8", "replace") if name is not None else ""
                found.append((w, g.x, g.y, g.width, g.height, title))
            except error.XError:
                continue
        return found

    def click(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def key(self, key):
        names = key if isinstance(key, tuple) else (key,)
        codes = [self.x.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
        for c in codes:
            xtest.fake_input(self.x, X.KeyPress, c)
        for c in reversed(codes):
            xtest.fake_input(self.x, X.KeyRelease, c)
        self.x.sync()

    def act(self):
        shown = self.windows()
        if not shown:
            return
        self.actions += 1
        if self.long_lived:
            quiz = [w for w in shown if w[5] == TITLE]
            if len(shown) > len(quiz) or not quiz:
                self.key("Escape")  # a box over the quiz: No, or closed
                for w in shown:
                    if w[5] != TITLE:
                        self.others[w[5]] = self.others.get(w[5], 0) + 1
                return
            _, wx, wy, _, _, _ = quiz[0]
            px, py, pw, ph = self.rng.choice(SAFE_PLACES)
            self.click(wx + px + self.rng.randrange(pw), wy + py + self.rng.randrange(ph))
            return
        if self.rng.random() < 0.7:
            # The topmost window most of the time: a box over the quiz takes the clicks there.
            _, wx, wy, ww, wh, _ = shown[-1] if self.rng.random() < 0.8 else self.rng.choice(shown)
            self.click(wx + self.rng.randrange(max(1, ww)), wy + self.rng.randrange(max(1, wh)))
        else:
            self.key(self.rng.choice(KEYS))

    def ping(self, now):
        shown = self.windows()
        if not shown:
            return
        self.ping_serial += 1
        target = shown[0][0]
        event = protocol.event.ClientMessage(
            window=target, client_type=self.atoms["WM_PROTOCOLS"],
            data=(32, [self.atoms["_NET_WM_PING"], self.ping_serial, target.id, 0, 0]))
        try:
            target.send_event(event, event_mask=0)
            self.x.flush()
            self.ping_sent = (self.ping_serial, now)
        except error.XError:
            pass

    def read_answers(self):
        while self.x.pending_events():
            e = self.x.next_event()
            if (e.type == X.ClientMessage and self.ping_sent is not None
                    and e.data[1][0] == self.atoms["_NET_WM_PING"] and e.data[1][1] == self.ping_sent[0]):
                self.ping_sent = None

    def step(self, now, soak_start):
        """Keeps the instance running, pinged and sampled; returns the wait before its next action."""
        if self.proc is None:
            self.start()
            return 0.5
        code = self.proc.poll()
        if code is not None:
            if code != 0:
                what = "signal %s" % signal.Signals(-code).name if code < 0 else "status %d" % code
                self.crashes.append("%s: start %d ended by %s after %.0f s: %s" %
                                    (self.name, self.starts, what, now - self.started, self.tail()))
            self.start()
            return 0.5
        self.read_answers()
        if self.ping_sent is not None and now - self.ping_sent[1] > HANG_AFTER:
            self.hangs.append("%s: start %d gave no answer to _NET_WM_PING for %.0f s, %.0f s after it started" %
                              (self.name, self.starts, HANG_AFTER, now - self.started))
            self.proc.kill()
            self.proc.wait()
            self.start()
            return 0.5
        if self.ping_sent is None and now >= self.next_ping:
            self.ping(now)
            self.next_ping = now + PING_EVERY
        if self.long_lived and now >= self.next_sample:
            kib = resident_kib(self.proc.pid)
            if kib is not None:
                self.samples.append((now - self.started, kib))
            self.next_sample += SAMPLE_EVERY
        self.act()
        if self.long_lived:
            return self.rng.uniform(0.3, 1.2)  # answers come a second apart
        return self.rng.choice([self.rng.uniform(0.02, 0.3)] * 9 + [self.rng.uniform(1.0, 4.0)])

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.xvfb.kill()
        self.xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description="The window soak under Xvfb.")
    parser.add_argument("program")
    parser.add_argument("bank")
    parser.add_argument("seconds", nargs="?", type=float, default=180)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 31)
    rng = random.Random(seed)
    print("window soak: %.0f s, seed %d" % (args.seconds, seed), flush=True)

    with tempfile.TemporaryDirectory(prefix="kelvoran-soak-gui-") as work:
        monkeys = [Instance("restarting", args.program, args.bank, work, rng, long_lived=False),
                   Instance("long-lived", args.program, args.bank, work, rng, long_lived=True)]
        soak_start = time.monotonic()
        due = [soak_start, soak_start]
        try:
            while True:
                now = time.monotonic()
                if now - soak_start >= args.seconds:
                    break
                i = 0 if due[0] <= due[1] else 1
                if due[i] > now:
                    time.sleep(min(due[i] - now, 0.1))
                    continue
                due[i] = time.monotonic() + monkeys[i].step(now, soak_start)
        finally:
            for m in monkeys:
                m.stop()

    crashes = [c for m in monkeys for c in m.crashes]
    hangs = [h for m in monkeys for h in m.hangs]
    for m in monkeys:
        print("%s: %d actions, %d starts" % (m.name, m.actions, m.starts))
        for title, count in sorted(m.others.items()):
            print("  %d actions met the window \"%s\" and pressed Escape" % (count, title))
    print("crashes: %d" % len(crashes))
    for c in crashes:
        print("  " + c)
    print("hangs: %d" % len(hangs))
    for h in hangs:
        print("  " + h)
    samples = monkeys[1].samples
    if len(samples) >= 2:
        (t0, first), (t1, last) = samples[0], samples[-1]
        th, half = samples[len(samples) // 2]
        print("memory of the long-lived instance, every %.0f s: %s KiB" %
              (SAMPLE_EVERY, " ".join(str(k) for _, k in samples)))
        print("memory growth: %+d KiB from %.0f s to %.0f s; %+d KiB over the second half, from %.0f s "
              "(%+.0f KiB a minute); peak %d KiB" %
              (last - first, t0, t1, last - half, th, (last - half) / max(1.0, t1 - th) * 60,
               max(k for _, k in samples)))
    else:
        print("memory growth: too few samples (the long-lived instance ran under %.0f s)" % (2 * SAMPLE_EVERY))
    return 1 if crashes or hangs else 0


if __name__ == "__main__":
    sys.exit(main())
