# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end scripts share about the screen: screenshots read as pixels, WCAG's contrast
of two colours, and a dark desktop."""
import os
import struct
import subprocess
import zlib

from window import fail


def dark_desktop(work):
    config = os.path.join(work, "config")
    os.makedirs(os.path.join(config, "qt6ct"))
    with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                "custom_palette=true\nstyle=Fusion\n")
    return {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config}


class Picture:
    """The whole screen, as rows of RGB bytes."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def grab():
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                             capture_output=True).stdout
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("the screenshot is not an 8-bit PPM")
        width, height = int(fields[1]), int(fields[2])
        return Picture(width, height, ppm[at + 1:at + 1 + width * height * 3])

    def save_png(self, path):
        stride = self.width * 3
        raw = b"".join(b"\0" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return self.pixels[at:at + 3]

    def colours(self, x, y, w, h):
        """How often each colour occurs in a box, leaving out every row and column that one colour
        fills from end to end: the edge of a line or a frame running through the box, never text."""
        x0, x1, y0, y1 = max(0, x), min(self.width, x + w), max(0, y), min(self.height, y + h)
        rows = [[self.pixels[(r * self.width + c) * 3:(r * self.width + c) * 3 + 3] for c in range(x0, x1)]
                for r in range(y0, y1)]
        if not rows or not rows[0]:
            return {}
        counts = {}
        for row in rows:
            for c in row:
                counts[c] = counts.get(c, 0) + 1
        background = max(counts, key=counts.get)
        solid_rows = {i for i, row in enumerate(rows) if len(set(row)) == 1 and row[0] != background}
        solid_columns = {j for j in range(len(rows[0]))
                         if len({row[j] for row in rows}) == 1 and rows[0][j] != background}
        counts = {}
        for i, row in enumerate(rows):
            if i in solid_rows:
                continue
            for j, c in enumerate(row):
                if j not in solid_columns:
                    counts[c] = counts.get(c, 0) + 1
        return counts


def luminance(c):
    def linear(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
