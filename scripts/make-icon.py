#!/usr/bin/env python3
"""Writes Vardelo's icon: a relief drawn as a shaded, height-coloured grid
mesh seen from above at an angle, on a rounded square.

    scripts/make-icon.py [OUTDIR]     (default packaging/)

Gives vardelo.svg and vardelo-256.png. Both are drawn from the same
polygons; the PNG is rasterised here (4 x 4 samples per pixel) so that no
SVG renderer is needed to build the project."""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256          # the icon's side in pixels (and in SVG user units)
CELLS = 14          # grid cells along each side of the mesh
SUPERSAMPLE = 4
BACKGROUND = (0x1d, 0x2b, 0x3f)
LINE = (0x0e, 0x16, 0x22)
RAMP = ((0.00, (0x2f, 0x5d, 0x9e)),   # low: blue
        (0.35, (0x2e, 0x9e, 0x8f)),   # teal
        (0.65, (0x8c, 0xc8, 0x4b)),   # green
        (0.85, (0xf2, 0xc1, 0x4e)),   # yellow
        (1.00, (0xfb, 0xf3, 0xe4)))   # top: near white


def height(u, v):
    """The relief, 0 to 1 over the unit square: two hills and a ridge."""
    h = 0.95 * math.exp(-((u - 0.38) ** 2 + (v - 0.42) ** 2) / 0.035)
    h += 0.55 * math.exp(-((u - 0.72) ** 2 + (v - 0.70) ** 2) / 0.02)
    h += 0.12 * math.sin(u * 9.0) * math.sin(v * 7.0) + 0.12
    return max(0.0, min(1.0, h))


def ramp(t):
    for (t0, c0), (t1, c1) in zip(RAMP, RAMP[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return RAMP[-1][1]


def project(i, j, h):
    """Grid point (i, j) with height h to icon coordinates: an isometric view."""
    scale = SIZE * 0.84 / CELLS / math.cos(math.radians(30)) / 2
    x = SIZE / 2 + (i - j) * math.cos(math.radians(30)) * scale
    y = SIZE * 0.53 + (i + j - CELLS) * 0.5 * scale - h * SIZE * 0.24
    return x, y


def mesh():
    """The cells as (quad corners, fill colour), farthest first."""
    heights = [[height(i / CELLS, j / CELLS) for j in range(CELLS + 1)] for i in range(CELLS + 1)]
    light = (-0.45, -0.55, 0.70)
    cells = []
    for i in range(CELLS):
        for j in range(CELLS):
            h00, h10 = heights[i][j], heights[i + 1][j]
            h01, h11 = heights[i][j + 1], heights[i + 1][j + 1]
            # Lambert shading from the cell's slope, so the relief reads.
            dx = (h10 + h11 - h00 - h01) / 2 * CELLS * 0.3
            dy = (h01 + h11 - h00 - h10) / 2 * CELLS * 0.3
            n = (-dx, -dy, 1.0)
            length = math.sqrt(sum(c * c for c in n))
            lit = max(0.0, sum(a * b for a, b in zip(n, light)) / length)
            shade = 0.55 + 0.45 * lit
            colour = tuple(min(255, round(c * shade)) for c in ramp((h00 + h10 + h01 + h11) / 4))
            quad = [project(i, j, h00), project(i + 1, j, h10),
                    project(i + 1, j + 1, h11), project(i, j + 1, h01)]
            cells.append((i + j, quad, colour))
    cells.sort(key=lambda cell: cell[0])
    return [(quad, colour) for _, quad, colour in cells]


def rounded_square(x, y, radius=SIZE * 0.18):
    cx = min(max(x, radius), SIZE - radius)
    cy = min(max(y, radius), SIZE - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def svg(cells, stroke):
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
           f'viewBox="0 0 {SIZE} {SIZE}">',
           f'  <rect width="{SIZE}" height="{SIZE}" rx="{SIZE * 0.18:g}" '
           f'fill="#{"%02x%02x%02x" % BACKGROUND}"/>',
           f'  <g stroke="#{"%02x%02x%02x" % LINE}" stroke-width="{stroke:g}" '
           f'stroke-linejoin="round">']
    for quad, colour in cells:
        points = " ".join(f"{x:.2f},{y:.2f}" for x, y in quad)
        out.append(f'    <polygon points="{points}" fill="#{"%02x%02x%02x" % colour}"/>')
    out += ['  </g>', '</svg>', '']
    return "\n".join(out)


def fill_convex(buffer, side, polygon, colour):
    """Paints the samples inside a convex polygon (any winding)."""
    xs = [x for x, _ in polygon]
    ys = [y for _, y in polygon]
    x0, x1 = max(0, int(min(xs))), min(side - 1, int(max(xs)) + 1)
    y0, y1 = max(0, int(min(ys))), min(side - 1, int(max(ys)) + 1)
    edges = list(zip(polygon, polygon[1:] + polygon[:1]))
    area = sum(ax * by - bx * ay for (ax, ay), (bx, by) in edges)
    sign = 1 if area > 0 else -1
    for y in range(y0, y1 + 1):
        py = y + 0.5
        row = y * side
        for x in range(x0, x1 + 1):
            px = x + 0.5
            for (ax, ay), (bx, by) in edges:
                if sign * ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) < 0:
                    break
            else:
                buffer[row + x] = colour


def segment(a, b, width):
    """A line from a to b of the given width, as a quad."""
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay) or 1.0
    nx, ny = -(by - ay) / length * width / 2, (bx - ax) / length * width / 2
    return [(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]


def png(cells, stroke):
    side = SIZE * SUPERSAMPLE
    k = SUPERSAMPLE
    buffer = [BACKGROUND] * (side * side)
    for quad, colour in cells:
        scaled = [(x * k, y * k) for x, y in quad]
        # As two triangles: a steep cell's projected quad need not be convex.
        fill_convex(buffer, side, scaled[:3], colour)
        fill_convex(buffer, side, [scaled[0], scaled[2], scaled[3]], colour)
        for a, b in zip(scaled, scaled[1:] + scaled[:1]):
            fill_convex(buffer, side, segment(a, b, stroke * k), LINE)
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter type: none
        for x in range(SIZE):
            total = [0, 0, 0, 0]
            for sy in range(k):
                for sx in range(k):
                    px, py = x * k + sx, y * k + sy
                    if rounded_square((px + 0.5) / k, (py + 0.5) / k):
                        r, g, b = buffer[py * side + px]
                        total[0] += r
                        total[1] += g
                        total[2] += b
                        total[3] += 1
            n = total[3]
            if n:
                rows += bytes((round(total[0] / n), round(total[1] / n), round(total[2] / n),
                               round(255 * n / (k * k))))
            else:
                rows += b"\0\0\0\0"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    outdir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "packaging"
    outdir.mkdir(parents=True, exist_ok=True)
    cells = mesh()
    stroke = 1.1
    (outdir / "vardelo.svg").write_text(svg(cells, stroke), encoding="ascii")
    (outdir / "vardelo-256.png").write_bytes(png(cells, stroke))


if __name__ == "__main__":
    main()
