#!/usr/bin/python3
"""An independent reference for the soft line of the drawing primitives on one-byte pictures, written from
its arithmetic with numpy's float32 steps: the widened quad filled scan line by scan line, each pixel's
coverage from its distance to the segment, the grey blend, and the one-pixel core line of narrow lines.

usage: drawing_reference.py WIDTH HEIGHT X0 Y0 X1 Y1 GREY LINE_WIDTH HARDNESS < pixels > pixels

The segment must lie inside the picture (no clipping here). Pixels are raw grey bytes, rows top first.
"""
import math
import sys

import numpy

f32 = numpy.float32


def round_half_away(value):
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def distance_to_segment(px, py, ax, ay, bx, by):
    if ax == bx and ay == by:
        ex, ey = f32(px - ax), f32(py - ay)
        return f32(numpy.sqrt(f32(ex * ex + ey * ey)))
    dx, dy = bx - ax, by - ay
    length = f32(dx * dx + dy * dy)
    t = f32((px - ax) * dx + (py - ay) * dy) / length
    if t < 0:
        nx, ny = f32(ax), f32(ay)
    elif t > 1:
        nx, ny = f32(bx), f32(by)
    else:
        nx, ny = f32(ax) + t * f32(dx), f32(ay) + t * f32(dy)
    ex, ey = f32(px) - nx, f32(py) - ny
    return f32(numpy.sqrt(f32(ex * ex + ey * ey)))


def spans(points, width, height):
    for y in range(height):
        crossings = []
        for j in range(len(points)):
            (xj, yj), (xp, yp) = points[j], points[j - 1]
            if (yj < y <= yp) or (yp < y <= yj):
                crossings.append(round_half_away(xj + (y - yj) / (yp - yj) * (xp - xj)))
        crossings.sort()
        for left, right in zip(crossings[0::2], crossings[1::2]):
            if left >= width:
                break
            if right <= 0:
                continue
            yield max(left, 0), min(right, width), y


def main():
    if len(sys.argv) != 10:
        sys.exit(__doc__)
    width, height, x0, y0, x1, y1, grey = (int(v) for v in sys.argv[1:8])
    line_width, hardness = f32(float(sys.argv[8])), f32(float(sys.argv[9]))
    image = numpy.frombuffer(sys.stdin.buffer.read(), dtype=numpy.uint8).reshape(height, width).copy()

    if line_width > 1:
        length = f32(math.sqrt(float((x1 - x0) ** 2 + (y1 - y0) ** 2)))
        ux, uy = (f32(1), f32(0)) if length == 0 else (f32(x1 - x0) / length, f32(y1 - y0) / length)
        m = line_width + f32(1)
        a, b = m * ux, m * uy
        quad = [(round_half_away(float(f32(x0) + b - a)), round_half_away(float(f32(y0) - a - b))),
                (round_half_away(float(f32(x1) + b + a)), round_half_away(float(f32(y1) - a + b))),
                (round_half_away(float(f32(x1) - b + a)), round_half_away(float(f32(y1) + a + b))),
                (round_half_away(float(f32(x0) - b - a)), round_half_away(float(f32(y0) + a - b)))]
        for left, right, y in spans(quad, width, height):
            for x in range(left, right):
                d = distance_to_segment(x, y, x0, y0, x1, y1)
                t = f32(min(max(d / line_width, f32(0)), f32(1))) - hardness / f32(2)
                q = t / (f32(1) - hardness) if t > 0 else t
                o = int(q * f32(1024))
                if o >= 1024:
                    continue
                e = 1024 - max(o, 0)
                image[y, x] = ((1024 - e) * int(image[y, x]) + e * grey) // 1024

    if line_width < 4:
        major = max(abs(x1 - x0), abs(y1 - y0))
        minor = min(abs(x1 - x0), abs(y1 - y0))
        y_major = abs(x1 - x0) < abs(y1 - y0)
        sx, sy = (1 if x1 >= x0 else -1), (1 if y1 >= y0 else -1)
        d = 2 * minor - major
        x, y = x0, y0
        for _ in range(major + 1):
            image[y, x] = grey
            if d >= 0:
                x, y, d = x + sx, y + sy, d + 2 * minor - 2 * major
            else:
                if y_major:
                    y += sy
                else:
                    x += sx
                d += 2 * minor
    sys.stdout.buffer.write(image.tobytes())


if __name__ == "__main__":
    main()
