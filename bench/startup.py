#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the time from launch to the window's first paint, and the resident memory once the
program has settled, of each program given, runs interleaved, medians.

Usage (inside tests/e2e/with-display.sh): startup.py RUNS SETTLE-SECONDS NAME=COMMAND...
The first paint is what the X server reports: every top-level window the program creates gets a
DAMAGE object at once (a window is created well before it is mapped and painted), and the first
DamageNotify is the first paint. Nothing is asked of the server while the program starts: polling
the screen instead (about a thousand round trips a second) slowed the very server the program
draws on.
"""
import shlex
import statistics
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import damage

RUNS, SETTLE = int(sys.argv[1]), float(sys.argv[2])
PROGRAMS = [arg.split("=", 1) for arg in sys.argv[3:]]

server = display.Display()
server.damage_query_version()
server.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
server.sync()


def first_paint_ms(t0, proc):
    """Milliseconds from t0 to the first paint of a window of the program, None if it never paints."""
    while True:
        if not server.pending_events():
            if time.monotonic() - t0 > 20 or proc.poll() is not None:
                return None
            time.sleep(0.0005)
            continue
        event = server.next_event()
        if event.type == X.CreateNotify:
            event.window.damage_create(damage.DamageReportNonEmpty)
            server.flush()
        elif type(event).__name__ == "DamageNotify":  # the extension's event class is made per display
            return (time.monotonic() - t0) * 1000


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run(command):
    while server.pending_events():  # what the last program's windows left
        server.next_event()
    t0 = time.monotonic()
    proc = subprocess.Popen(shlex.split(command), stderr=subprocess.DEVNULL)
    try:
        painted = first_paint_ms(t0, proc)
        if painted is None:
            return None, None
        time.sleep(SETTLE)
        return painted, rss_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        time.sleep(0.3)


def main():
    results = {name: ([], []) for name, _ in PROGRAMS}
    for _ in range(RUNS):
        for name, command in PROGRAMS:
            painted, rss = run(command)
            if painted is not None:
                results[name][0].append(painted)
                results[name][1].append(rss)
    base_paint = base_rss = None
    for name, _ in PROGRAMS:
        paints, rsss = results[name]
        if not paints:
            print("%-26s never painted" % name)
            continue
        paint, rss = statistics.median(paints), statistics.median(rsss) / 1024
        if base_paint is None:
            base_paint, base_rss = paint, rss
        print("%-26s first paint %6.1f ms (%.2fx), settled memory %5.1f MiB (%.2fx), median of %d" %
              (name, paint, paint / base_paint, rss, rss / base_rss, len(paints)))


if __name__ == "__main__":
    main()
