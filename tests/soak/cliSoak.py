#!/usr/bin/env python3
"""Soak run of vardelo-export: many generated depth maps of random sizes in
BMP and PNG, all three formats each, every output checked independently of
the exporter's code (counts, sizes, line endings, heights), and nothing
left behind but the expected files.

usage: cliSoak.py VARDELO_EXPORT [COUNT] [SEED]"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib


def write_bmp(path, w, h, heights):
    row_bytes = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            g = heights[y * w + x]
            row += bytes((g // 2, 255 - g, g))  # blue, green, red: red is the depth
        data += row + b"\0" * (row_bytes - len(row))
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        f.write(data)


def write_png(path, w, h, heights):
    raw = b"".join(b"\0" + bytes(heights[y * w:(y + 1) * w]) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def check_obj(path, w, h, heights):
    with open(path, "rb") as f:
        data = f.read()
    assert data.endswith(b"\r\n"), "no CR LF at the end"
    lines = data[:-2].split(b"\r\n")
    assert b"\n" not in data.replace(b"\r\n", b""), "bare line feed"
    verts = [l for l in lines if l.startswith(b"v ")]
    faces = [l for l in lines if l.startswith(b"f ")]
    assert len(verts) + len(faces) == len(lines), "unexpected lines"
    assert len(verts) == w * h, f"{len(verts)} vertices, expected {w * h}"
    assert len(faces) == 2 * (w - 1) * (h - 1), f"{len(faces)} faces"
    for i in (0, len(verts) // 2, len(verts) - 1):
        c, r, z = (int(t) for t in verts[i].split()[1:])
        assert (c, r, z) == (i % w, i // w, heights[i]), f"vertex {i + 1} reads {verts[i]}"
    for face in faces[:3] + faces[-3:]:
        for n in face.split()[1:]:
            assert 1 <= int(n) <= w * h, f"face index {n} out of range"


def check_stl_ascii(path, w, h):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    assert lines[-1] == b"", "no CR LF at the end"
    assert lines[0] == b"solid " + path.encode() and lines[-2] == b"endsolid " + path.encode()
    facets = sum(1 for l in lines if l.startswith(b"facet normal "))
    assert facets == 2 * (w - 1) * (h - 1), f"{facets} facets"
    assert len(lines) - 1 == 4 + 7 * facets, f"{len(lines) - 1} lines"


def check_stl_binary(path, w, h):
    n = 2 * (w - 1) * (h - 1)
    size = os.path.getsize(path)
    assert size == 84 + 50 * n, f"{size} bytes, expected {84 + 50 * n}"
    with open(path, "rb") as f:
        head = f.read(84)
    assert head[:80] == b"a" * 80 and struct.unpack("<I", head[80:])[0] == n


def main():
    exe = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2026)
    checked = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        expected = set()
        inputs = []
        for i in range(count):
            kind = rng.choice(("line", "column", "small", "wide", "large"))
            w, h = {"line": (rng.randint(1, 400), 1), "column": (1, rng.randint(1, 400)),
                    "small": (rng.randint(2, 8), rng.randint(2, 8)),
                    "wide": (rng.randint(100, 300), rng.randint(2, 20)),
                    "large": (rng.randint(50, 200), rng.randint(50, 200))}[kind]
            heights = [rng.randrange(256) for _ in range(w * h)]
            ext = rng.choice((".bmp", ".png"))
            stem = os.path.join(folder, f"map {i:03d}")
            (write_bmp if ext == ".bmp" else write_png)(stem + ext, w, h, heights)
            inputs.append((stem + ext, stem, w, h, heights))
            expected |= {stem + ext, stem + ".obj", stem + ".stl", stem + "_bin.stl"}
        # Several inputs per run, as a user exporting a folder would.
        for start in range(0, len(inputs), 25):
            batch = inputs[start:start + 25]
            result = subprocess.run([exe, "--format", "obj", "--format", "stl", "--format", "stl-binary"]
                                    + [b[0] for b in batch], capture_output=True, text=True)
            if result.returncode != 0:
                print(result.stderr, file=sys.stderr)
                failed += len(batch)
                continue
            done = result.stdout.splitlines()
            assert len(done) == 3 * len(batch), f"{len(done)} lines on stdout"
            for src, stem, w, h, heights in batch:
                for checker, out in ((lambda p: check_obj(p, w, h, heights), stem + ".obj"),
                                     (lambda p: check_stl_ascii(p, w, h), stem + ".stl"),
                                     (lambda p: check_stl_binary(p, w, h), stem + "_bin.stl")):
                    try:
                        checker(out)
                        checked += 1
                    except (AssertionError, OSError) as error:
                        failed += 1
                        print(f"{out}: {error}", file=sys.stderr)
        left = set(os.path.join(folder, n) for n in os.listdir(folder))
        stray = left - expected
        if stray:
            failed += len(stray)
            print(f"files left behind: {sorted(stray)[:5]}", file=sys.stderr)
    print(f"soak: {count} maps, {checked} files checked")
    print(f"{checked} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
