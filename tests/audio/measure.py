#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures a recording: how long sound lasted, its pitch by zero crossings, and how much of its
power lies in the three tones of correct.wav (C6, E6, G6).

Usage: measure.py REC.wav [SKIP]  ->  prints "seconds=S hertz=H bright=B"
With SKIP, pitch and tones are measured from SKIP seconds after the sound begins.
"""
import array
import math
import sys
import wave

BRIGHT_TONES = (1046.5, 1318.5, 1568.0)


def tone_share(samples, rate, tones):
    """The share of the samples' power at the given frequencies (Goertzel, Hann window)."""
    n = len(samples)
    if n == 0:
        return 0.0
    windowed = [s * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i, s in enumerate(samples)]
    total = sum(v * v for v in windowed) * n / 2
    share = 0.0
    for f in tones:
        k = 2 * math.cos(2 * math.pi * f / rate)
        s1 = s2 = 0.0
        for v in windowed:
            s1, s2 = v + k * s1 - s2, s1
        share += (s1 * s1 + s2 * s2 - k * s1 * s2) / total if total else 0.0
    return share

with wave.open(sys.argv[1], "rb") as w:
    channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
    raw = w.readframes(w.getnframes())
if width != 2:
    sys.exit("expected 16-bit samples")
samples = array.array("h", raw)
if sys.byteorder == "big":
    samples.byteswap()
mono = samples[::channels]

threshold = 1000  # about -30 dBFS: well above the null sink's silence
window = rate // 100
loud = [i for i in range(0, len(mono) - window, window)
        if max(abs(s) for s in mono[i:i + window]) > threshold]
if not loud:
    print("seconds=0 hertz=0 bright=0")
    sys.exit(0)
start, end = loud[0], loud[-1] + window
seconds = (end - start) / rate
skip = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
pitch_from = start + int(skip * rate)
if pitch_from >= end:
    sys.exit("nothing left to measure after %.3f s" % skip)
crossings = sum(1 for a, b in zip(mono[pitch_from:end], mono[pitch_from + 1:end]) if (a < 0) != (b < 0))
bright = tone_share(mono[pitch_from:min(end, pitch_from + rate // 8)], rate, BRIGHT_TONES)
print("seconds=%.3f hertz=%.0f bright=%.3f" % (seconds, crossings / 2 / ((end - pitch_from) / rate), bright))
