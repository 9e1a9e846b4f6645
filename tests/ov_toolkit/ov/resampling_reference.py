#!/usr/bin/python3
"""An independent reference for the toolkit's resampling paths that no outside tool reproduces, written from
their arithmetic with numpy's float32 and integer steps.

usage: resampling_reference.py MODE CHANNELS SOURCE_WIDTH SOURCE_HEIGHT WIDTH HEIGHT < pixels > pixels
       resampling_reference.py rotate CHANNELS WIDTH HEIGHT DEGREES BILINEAR < pixels > pixels

Pixels are raw bytes, CHANNELS a pixel, rows top first, on standard input (the source) and standard output
(the result). MODE:
  enlarge        bilinear enlargement: 1 channel in 10-bit fixed point with the -480 offset, 4 channels with
                 float positions and 8-bit weights
  average        area averaging in integer budget units, rows first, then columns
  nearest_1536   nearest pixel of FreeImage images: 1 channel with +0.5, 4 channels in 1024ths with +1536
  rotate         turned about (width / 2, height / 2), edge pixels repeated; BILINEAR 1 or 0 (nearest, positions
                 rounded half to even); bilinear values round halves up for 1 channel, take the staged rounding
                 for 3 and round half to even for 4 (the SSE2 kernel's rules)
"""
import math
import sys

import numpy

f32 = numpy.float32


def enlarge(src, c, ws, hs, wr, hr):
    out = numpy.zeros((hr, wr, c), dtype=numpy.uint8)
    if c == 1:
        step_x = f32(ws * 1024.0 / wr)
        step_y = f32(hs * 1024.0 / hr)
        off_x, off_y = wr // ws, hr // hs

        def tap(t, step, off, count):
            s = max(int(f32(t) * step) + off - 480, 0)
            i = min(s >> 10, count - 1)
            return i, min(i + 1, count - 1), (s & 1023) >> 2

        for y in range(hr):
            iy, by, fy = tap(y, step_y, off_y, hs)
            for x in range(wr):
                ix, bx, fx = tap(x, step_x, off_x, ws)
                left = (int(src[iy, ix, 0]) * (256 - fy) + int(src[by, ix, 0]) * fy) >> 8
                right = (int(src[iy, bx, 0]) * (256 - fy) + int(src[by, bx, 0]) * fy) >> 8
                out[y, x, 0] = (left * (256 - fx) + right * fx) >> 8
    else:
        rx, ry = f32(ws) / f32(wr), f32(hs) / f32(hr)
        for y in range(hr):
            py = ry * f32(y)
            iy = min(int(py), hs - 1)
            fy = int((py - f32(iy)) * f32(256))
            by = min(iy + 1, hs - 1)
            for x in range(wr):
                px = rx * f32(x)
                ix = min(int(px), ws - 1)
                fx = int((px - f32(ix)) * f32(256))
                bx = min(ix + 1, ws - 1)
                for k in range(c):
                    left = (int(src[iy, ix, k]) * (256 - fy) + int(src[by, ix, k]) * fy) // 256
                    right = (int(src[iy, bx, k]) * (256 - fy) + int(src[by, bx, k]) * fy) // 256
                    out[y, x, k] = (left * (256 - fx) + right * fx) >> 8
    return out


def average_line(line, m):
    n = len(line)
    out = numpy.zeros(m, dtype=numpy.uint8)
    budget, total, j = n, f32(0), 0
    value = lambda i: f32(line[min(i, n - 1)])
    for k in range(m):
        while budget >= m:
            total = f32(total + value(j))
            budget -= m
            j += 1
        if budget > 0:
            total = f32(total + value(j) * (f32(budget) / f32(m)))
            budget -= m
        scaled = float(f32(total * (f32(m) / f32(n))))
        out[k] = min(max(int(math.floor(abs(scaled) + 0.5)) * (1 if scaled >= 0 else -1), 0), 255)
        total = f32(0)
        if budget != 0:
            total = value(j) * (f32(-budget) / f32(m))
            j += 1
        budget += n
    return out


def average(src, c, ws, hs, wr, hr):
    middle = numpy.zeros((hs, wr, c), dtype=numpy.uint8)
    for y in range(hs):
        for k in range(c):
            middle[y, :, k] = average_line(src[y, :, k], wr)
    out = numpy.zeros((hr, wr, c), dtype=numpy.uint8)
    for x in range(wr):
        for k in range(c):
            out[:, x, k] = average_line(middle[:, x, k], hr)
    return out


def nearest_1536(src, c, ws, hs, wr, hr):
    out = numpy.zeros((hr, wr, c), dtype=numpy.uint8)
    if c == 1:
        rx, ry = f32(ws) / f32(wr), f32(hs) / f32(hr)
        index = lambda t, r, count: min(max(int(float(f32(t) * r) + 0.5), 0), count - 1)
    else:
        rx, ry = ws * 1024 // wr, hs * 1024 // hr

        def index(t, r, count):
            f = int(t * r + 1536.0)
            return 0 if f < -1023 else min(f // 1024, count - 1)

    for y in range(hr):
        for x in range(wr):
            out[y, x] = src[index(y, ry, hs), index(x, rx, ws)]
    return out


def rotate(src, c, w, h, degrees, bilinear):
    radians = f32(float(f32(degrees) / f32(180)) * math.pi)
    cos_a, sin_a = f32(math.cos(float(radians))), f32(math.sin(float(radians)))
    cx, cy = f32(w) * f32(0.5), f32(h) * f32(0.5)
    clamp = lambda i, count: min(max(i, 0), count - 1)
    staged = lambda t: int(math.floor(float(t) + 0.5))
    out = numpy.zeros((h, w, c), dtype=numpy.uint8)
    for y in range(h):
        dy = f32(y) - cy
        ys, yc = dy * sin_a, dy * cos_a
        for x in range(w):
            dx = f32(x) - cx
            sx = (dx * cos_a + ys) + cx
            sy = (dx * -sin_a + yc) + cy
            if not bilinear:
                out[y, x] = src[clamp(int(numpy.rint(sy)), h), clamp(int(numpy.rint(sx)), w)]
                continue
            x0, y0 = math.floor(sx), math.floor(sy)
            fx, fy = sx - f32(x0), sy - f32(y0)
            left, right = clamp(x0, w), clamp(x0 + 1, w)
            top, bottom = clamp(y0, h), clamp(y0 + 1, h)
            for k in range(c):
                p00, p10 = f32(src[top, left, k]), f32(src[top, right, k])
                p01, p11 = f32(src[bottom, left, k]), f32(src[bottom, right, k])
                if c == 3:
                    l_ = min(255, staged(p00 * (f32(1) - fy)) + staged(p01 * fy))
                    r_ = min(255, staged(p10 * (f32(1) - fy)) + staged(p11 * fy))
                    out[y, x, k] = min(255, staged(f32(l_) * (f32(1) - fx)) + staged(f32(r_) * fx))
                    continue
                v = (f32(1) - fx) * ((f32(1) - fy) * p00 + fy * p01) + fx * ((f32(1) - fy) * p10 + fy * p11)
                rounded = int(v + f32(0.5)) if c == 1 else int(numpy.rint(v))
                out[y, x, k] = min(max(rounded, 0), 255)
    return out


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "rotate":
        c, w, h = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
        src = numpy.frombuffer(sys.stdin.buffer.read(), dtype=numpy.uint8).reshape(h, w, c)
        out = rotate(src, c, w, h, float(sys.argv[5]), sys.argv[6] == "1")
        sys.stdout.buffer.write(out.tobytes())
        return
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    mode = sys.argv[1]
    c, ws, hs, wr, hr = (int(v) for v in sys.argv[2:])
    src = numpy.frombuffer(sys.stdin.buffer.read(), dtype=numpy.uint8).reshape(hs, ws, c)
    out = {"enlarge": enlarge, "average": average, "nearest_1536": nearest_1536}[mode](src, c, ws, hs, wr, hr)
    sys.stdout.buffer.write(out.tobytes())


if __name__ == "__main__":
    main()
