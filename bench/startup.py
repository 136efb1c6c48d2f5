#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the time from launch to the window's first paint, and the resident memory once the
program has settled, of each program given, runs interleaved, medians.

Usage (inside tests/e2e/with-display.sh): startup.py RUNS SETTLE-SECONDS NAME=COMMAND...
The first paint is seen on the screen itself: the window is centred, and Xvfb shows the root
window's pattern through a mapped window until the program paints it.
"""
import ctypes
import os
import shlex
import statistics
import subprocess
import sys
import time

RUNS, SETTLE = int(sys.argv[1]), float(sys.argv[2])
PROGRAMS = [arg.split("=", 1) for arg in sys.argv[3:]]

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
# A strip across the middle of the screen, inside any centred window of the quiz window's size.
STRIP = (width // 2 - 200, height // 2, 400)


def strip():
    x, y, w = STRIP
    image = x11.XGetImage(display, root, x, y, w, 1, 0xFFFFFFFF, 2)  # ZPixmap
    pixels = tuple(x11.XGetPixel(image, i, 0) for i in range(0, w, 8))
    x11.XFree(ctypes.c_void_p(image))  # the header; the strip's few pixels are left behind
    return pixels


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run(command):
    before = strip()
    t0 = time.monotonic()
    proc = subprocess.Popen(shlex.split(command), stderr=subprocess.DEVNULL)
    try:
        while strip() == before:
            if time.monotonic() - t0 > 20 or proc.poll() is not None:
                return None, None
            time.sleep(0.001)
        painted = (time.monotonic() - t0) * 1000
        time.sleep(SETTLE)
        return painted, rss_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        time.sleep(0.3)  # the server repaints the root window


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
            print("%-24s never painted" % name)
            continue
        paint, rss = statistics.median(paints), statistics.median(rsss) / 1024
        if base_paint is None:
            base_paint, base_rss = paint, rss
        print("%-24s first paint %6.1f ms (%.2fx), settled memory %5.1f MiB (%.2fx), median of %d" %
              (name, paint, paint / base_paint, rss, rss / base_rss, len(paints)))


if __name__ == "__main__":
    main()
