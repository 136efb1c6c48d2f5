#!/usr/bin/python3
"""Measures a recording: how long sound lasted and its pitch, by zero crossings.

Usage: measure.py REC.wav  ->  prints "seconds=S hertz=H"
"""
import array
import sys
import wave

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
    print("seconds=0 hertz=0")
    sys.exit(0)
start, end = loud[0], loud[-1] + window
crossings = sum(1 for a, b in zip(mono[start:end], mono[start + 1:end]) if (a < 0) != (b < 0))
seconds = (end - start) / rate
print("seconds=%.3f hertz=%.0f" % (seconds, crossings / 2 / seconds))
