#!/usr/bin/env python3
"""Renders the exported models of a lettered map from above with f3d, a real
client, and checks that each reads as the picture rather than its mirror.

  northUpRender.py VARDELO_EXPORT [F3D]

The map is an "F" raised on flat ground. Seen from above in f3d's headlight
the flat tops are equally bright and the letter's steep sides dark, so the
rendered darkness follows the picture's edges: it must match the edges of
the picture clearly better than those of the picture flipped top to bottom.
A GLB shows its vertex colours, so there the brightness follows the greys.
Needs an X display (run under xvfb-run). Exit 0 when every file reads right.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 40, 56
GLYPH = ["#####", "#....", "#....", "####.", "#....", "#....", "#...."]


def letter_map():
    grey = [[30] * WIDTH for _ in range(HEIGHT)]
    for r in range(49):
        for c in range(35):
            if GLYPH[r // 7][c // 7] == "#":
                grey[r + 3][c + 2] = 220
    return grey


def read_png(path):
    """The rows of an 8-bit, non-interlaced RGB or RGBA PNG as lists of greys."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG kind"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for r in range(height):
        line = raw[r * (stride + 1):(r + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([sum(row[c * channels:c * channels + 3]) / 3 for c in range(width)])
        previous = row
    return rows


def edges(grey):
    """Each pixel's largest height step to a neighbour."""
    out = []
    for r in range(HEIGHT):
        for c in range(WIDTH):
            steps = [abs(grey[r][c] - grey[rr][cc])
                     for rr, cc in ((r - 1, c), (r + 1, c), (r, c - 1), (r, c + 1))
                     if 0 <= rr < HEIGHT and 0 <= cc < WIDTH]
            out.append(max(steps))
    return out


def correlation(a, b):
    ma, mb = sum(a) / len(a), sum(b) / len(b)
    ab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    aa = sum((x - ma) ** 2 for x in a)
    bb = sum((y - mb) ** 2 for y in b)
    return ab / (aa * bb) ** 0.5


def main():
    exporter = sys.argv[1]
    f3d = sys.argv[2] if len(sys.argv) > 2 else "f3d"
    grey = letter_map()
    picture, mirror = edges(grey), edges(grey[::-1])
    size = 40.0  # mm along x; the pitch is size / (WIDTH - 1)
    pitch = size / (WIDTH - 1)
    depth = pitch * (HEIGHT - 1)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "f.pgm"), "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (WIDTH, HEIGHT) + bytes(v for row in grey for v in row))
        # f3d 1.3 reads no 3MF; the suite's top views cover it.
        formats = ["obj", "stl", "stl-binary", "ply", "glb"]
        files = ["f.obj", "f.stl", "f_bin.stl", "f.ply", "f.glb"]
        command = [exporter, "--solid", "--size", str(size), "--height", "8"]
        for fmt in formats:
            command += ["--format", fmt]
        subprocess.run(command + ["f.pgm"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
        for name in files:
            # glTF is y-up with rows along +Z: the same top view looks down -Y,
            # -Z up the screen.
            gltf = name.endswith(".glb")
            centre = (size / 2, depth / 2)
            position = f"{centre[0]},300,{centre[1]}" if gltf else f"{centre[0]},{centre[1]},300"
            focal = f"{centre[0]},0,{centre[1]}" if gltf else f"{centre[0]},{centre[1]},0"
            scale = 0.001 if gltf else 1  # a sized GLB is in metres
            if gltf:
                position = ",".join(str(float(v) * scale) for v in position.split(","))
                focal = ",".join(str(float(v) * scale) for v in focal.split(","))
            png = os.path.join(folder, name + ".png")
            subprocess.run([f3d, "--up=+Y" if gltf else "--up=+Z", "--camera-position=" + position,
                            "--camera-focal-point=" + focal,
                            "--camera-view-up=" + ("0,0,-1" if gltf else "0,1,0"),
                            "--camera-view-angle=15", "--resolution=200,280", "--output=" + png,
                            os.path.join(folder, name)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            rows = read_png(png)
            # 300 mm away at 15 degrees the focal plane shows 2 * 300 * tan(7.5 deg) mm
            # over the image's height: each pixel's centre sampled there.
            shown = 2 * 300 * 0.13165249758739583
            per_mm = len(rows) / shown
            darkness = []
            for r in range(HEIGHT):
                for c in range(WIDTH):
                    x = (c - (WIDTH - 1) / 2) * pitch * per_mm + len(rows[0]) / 2
                    y = (r - (HEIGHT - 1) / 2) * pitch * per_mm + len(rows) / 2
                    darkness.append(255 - rows[int(y)][int(x)])
            if gltf:
                # f3d shows a GLB's vertex colours: brightness follows the greys.
                seen = [255 - d for d in darkness]
                straight = correlation(seen, [v for row in grey for v in row])
                flipped = correlation(seen, [v for row in grey[::-1] for v in row])
            else:
                straight, flipped = correlation(darkness, picture), correlation(darkness, mirror)
            good = straight > flipped + 0.2
            failed |= not good
            print(f"{name:10} picture {straight:+.3f}  mirror {flipped:+.3f}  {'ok' if good else 'MIRRORED'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
