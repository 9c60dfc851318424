#!/usr/bin/env python3
"""Writes samples/relief.bmp, the sample depth map: a generated relief of
hills, a crater and a terrace, 24-bit greyscale, 256 x 192 pixels."""
import math
import struct
import sys
from pathlib import Path

W, H = 256, 192


def height(x, y):
    u, v = x / W, y / H
    h = 0.0
    for cx, cy, r, a in ((0.3, 0.4, 0.18, 0.8), (0.7, 0.6, 0.22, 0.6), (0.55, 0.25, 0.1, 0.5)):
        h += a * math.exp(-((u - cx) ** 2 + (v - cy) ** 2) / (2 * r * r))
    d = math.hypot(u - 0.78, v - 0.28)
    h += 0.35 * math.exp(-(d - 0.08) ** 2 / 0.0008)       # crater rim
    h -= 0.4 * math.exp(-d * d / 0.002)                  # crater floor
    if u < 0.2 and v > 0.7:
        h += 0.25                                        # a terrace with sharp edges
    h += 0.04 * math.sin(u * 40) * math.sin(v * 30)
    return max(0, min(255, round(h * 200 + 20)))


def bmp(pixels):
    row_bytes = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):  # bitmaps store the bottom row first
        row = bytearray()
        for x in range(W):
            g = pixels[y][x]
            row += bytes((g, g, g))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "samples" / "relief.bmp"
    out.write_bytes(bmp([[height(x, y) for x in range(W)] for y in range(H)]))
    print(out)


if __name__ == "__main__":
    main()
