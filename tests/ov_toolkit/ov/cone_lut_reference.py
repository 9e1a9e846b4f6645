#!/usr/bin/python3
"""Independent reference for the cone LUT: evaluates every point over the whole 17^3 lattice at once with numpy
in single precision, and writes each case's points and the resulting lattice as text.

usage: cone_lut_reference.py OUTPUT.txt

Output, per case:
    case NAME IGNORE_MASK POINT_COUNT
    point SR SG SB TR TG TB RADIUS FALLOFF SHOW_INFLUENCE DISABLED      (POINT_COUNT lines, 16-bit R G B)
    R G B                                                               (4913 lines, red slowest, blue fastest)
"""
import math
import sys

import numpy as np

f32 = np.float32

# name, ignore_mask, points (source rgb, target rgb, radius, falloff, show_influence, disabled)
CASES = [
    ("three_falloffs", 0, [
        ((32768, 16384, 8192), (40000, 12000, 20000), 21845, 0, 0, 0),
        ((30000, 20000, 10000), (20000, 30000, 5000), 30000, 1, 0, 0),
        ((8192, 8192, 8192), (0, 12000, 30000), 12345, 2, 0, 0),
        ((61440, 4096, 0), (65535, 30000, 9000), 40061, 2, 0, 0),
        ((45000, 45000, 50000), (50000, 40000, 60000), 22930, 0, 0, 0),
        ((1000, 60000, 30000), (9000, 50000, 35000), 18000, 1, 0, 0),
    ]),
    ("radius_zero_and_negative", 0, [
        ((4096, 8192, 12288), (20000, 0, 40000), 0, 0, 0, 0),
        ((16384, 16384, 16384), (0, 65535, 0), -7, 2, 0, 0),
        ((32768, 32768, 32768), (65535, 0, 0), 0, 1, 0, 0),
        ((65535, 65535, 65535), (1000, 2000, 3000), -2147483648, 0, 0, 0),
        ((4097, 8192, 12288), (0, 0, 0), -1, 2, 0, 0),
        ((0, 0, 0), (500, 600, 700), 1, 0, 0, 0),
        ((0, 0, 4096), (500, 600, 700), 2, 2, 0, 0),
    ]),
    ("show_influence", 0, [
        ((32768, 32768, 32768), (40000, 20000, 20000), 21845, 0, 1, 0),
        ((20000, 40000, 10000), (30000, 30000, 30000), 15000, 2, 0, 0),
        ((20000, 40000, 10000), (0, 0, 0), 25000, 1, 1, 0),
        ((60000, 1000, 30000), (60000, 1000, 30000), 30000, 2, 1, 0),
    ]),
    ("show_influence_ignored", 1, [
        ((32768, 32768, 32768), (40000, 20000, 20000), 21845, 0, 1, 0),
        ((20000, 40000, 10000), (30000, 30000, 30000), 15000, 2, 0, 0),
        ((20000, 40000, 10000), (0, 0, 0), 25000, 1, 1, 0),
        ((60000, 1000, 30000), (60000, 1000, 30000), 30000, 2, 1, 0),
    ]),
    ("overlapping_and_clamped_late", 0, [
        ((50000, 50000, 50000), (65535, 65535, 65535), 60000, 1, 0, 0),
        ((50000, 50000, 50000), (65535, 65535, 65535), 60000, 0, 0, 0),
        ((52000, 48000, 50000), (60000, 60000, 60000), 50000, 7, 0, 0),
        ((65535, 65535, 65535), (0, 0, 0), 40000, 2, 0, 0),
        ((10000, 10000, 10000), (0, 0, 0), 30000, 1, 0, 0),
        ((12000, 9000, 10000), (65535, 0, 65535), 100000, 0, 0, 1),
        ((10000, 10000, 10000), (30000, 30000, 0), 200000, 255, 0, 0),
        ((10000, 10000, 10000), (0, 0, 0), 2147483647, 0, 0, 0),
    ]),
]


def node_inputs():
    axis = np.array([min(i * 4096, 65535) for i in range(17)], dtype=np.int64)
    r, g, b = np.meshgrid(axis, axis, axis, indexing="ij")
    return r.ravel(), g.ravel(), b.ravel()


def weights(falloff, d, rad):
    if falloff == 1:
        return np.where(d < (rad >> 1), f32(1), f32(0)).astype(f32)
    a = d.astype(f32) / f32(rad)
    if falloff == 0:
        return (f32(1) - a).astype(f32)
    # math.sin is the C library's, as the program's; numpy's own vector sine may differ in the last bit.
    s = np.array([math.sin(float(x) * math.pi / 2.0) for x in a], dtype=np.float64).astype(f32)
    s4 = ((s * s) * s) * s
    return np.clip(f32(1) - s4, f32(0), f32(1)).astype(f32)


def evaluate(points, ignore_mask):
    R, G, B = node_inputs()
    acc = [R.copy(), G.copy(), B.copy()]
    for source, target, radius, falloff, show, disabled in points:
        if disabled:
            continue
        rad = radius if radius > 0 else 1
        dist2 = (source[0] - R) ** 2 + (source[1] - G) ** 2 + (source[2] - B) ** 2
        dist = np.array([math.isqrt(int(v)) for v in dist2], dtype=np.int64)
        d = np.minimum(dist, rad)
        w = weights(falloff, d, rad)
        if show and not ignore_mask:
            push = f32(65536) * w
            acc[0] = np.trunc(acc[0].astype(f32) + push).astype(np.int64)
            acc[1] = np.trunc(acc[1].astype(f32) - push).astype(np.int64)
            acc[2] = np.trunc(acc[2].astype(f32) + push).astype(np.int64)
        else:
            for c in range(3):
                shift = f32(target[c] - source[c]) * w
                acc[c] = np.trunc(shift + acc[c].astype(f32)).astype(np.int64)
    return [np.clip(a, 0, 65535) for a in acc]


def main():
    with open(sys.argv[1], "w") as out:
        for name, ignore_mask, points in CASES:
            out.write(f"case {name} {ignore_mask} {len(points)}\n")
            for source, target, radius, falloff, show, disabled in points:
                out.write("point %d %d %d %d %d %d %d %d %d %d\n" % (*source, *target, radius, falloff, show, disabled))
            r, g, b = evaluate(points, ignore_mask)
            for i in range(r.size):
                out.write(f"{r[i]} {g[i]} {b[i]}\n")


if __name__ == "__main__":
    main()
