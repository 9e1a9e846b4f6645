#!/usr/bin/python3
"""Independent reference for the look's LUT stages (skin-tone boost, hue and protect, then chroma, luminance and
contrast), computed over whole lattices at once with numpy, with its own HCL conversions both ways.

usage: calc_lut_reference.py INPUT OUTPUT

INPUT (little-endian binary):
    int32 set_count, then per set: float32 a[4913], float32 b[4913], uint16 red[4913][4], uint16 yellow[4913][4]
    int32 case_count, then per case: int32 settings[9] (protect, boost, hue, chroma, luminance, contrast,
        chroma_x8, luminance_x8, contrast_x8), int32 set, uint16 working[4913][4]
OUTPUT: per case uint16 result[4913][4]
Lattices are in node order (red slowest, blue fastest), channels B, G, R, A.
"""
import sys

import numpy as np

N = 17 ** 3
f32 = np.float32
f64 = np.float64


def tdiv(num, den):
    """Integer division truncating toward zero, element-wise on int64."""
    q = np.abs(num) // den
    return np.where(num < 0, -q, q)


def rgb_to_hcl(r, g, b):
    r, g, b = (np.asarray(x, dtype=np.int64) for x in (r, g, b))
    hi = np.maximum(np.maximum(r, g), b)
    lo = np.minimum(np.minimum(r, g), b)
    d = hi - lo
    dd = np.where(d == 0, 1, d)
    # The sector follows the comparisons in this order; the remaining case is red largest with blue ≥ green.
    hue = np.select(
        [(r < b) & (b < g), r < b, r < g, b < g],
        [120000 + tdiv((b - r) * 60000, dd), 240000 + tdiv((r - g) * 60000, dd),
         120000 + tdiv((b - r) * 60000, dd), tdiv((g - b) * 60000, dd)],
        360000 + tdiv((g - b) * 60000, dd))
    hue = np.where(d == 0, 0, hue)
    hue = np.where(hue > 359999, 0, hue)
    return hue, d * 100000 // 65535, (hi + lo) * 100000 // 131070


def hcl_to_rgb(hue, chroma, lum):
    hue, chroma, lum = (np.asarray(x, dtype=np.int64) for x in (hue, chroma, lum))
    chroma = np.clip(chroma, 0, 100000)
    lum = np.clip(lum, 0, 100000)
    limit = 100000 - 2 * np.abs(lum - 50000)
    chroma = np.minimum(chroma, limit)
    half = chroma // 2
    h = np.mod(hue, 360000)
    hi, lo = lum + half, lum - half
    sector, offset = h // 60000, h % 60000
    mid = np.where(sector % 2 == 1, (offset * lo + (60000 - offset) * hi) // 60000,
                   ((60000 - offset) * lo + offset * hi) // 60000)

    def scale(v):
        return np.where(v == 100000, 65535, v * 65536 // 100000)

    hi, mid, lo = scale(hi), scale(mid), scale(lo)
    bounds = [h <= 60000, h <= 120000, h <= 180000, h <= 240000, h <= 300000]
    r = np.select(bounds, [hi, mid, lo, lo, mid], hi)
    g = np.select(bounds, [mid, hi, hi, mid, lo], lo)
    b = np.select(bounds, [lo, lo, mid, hi, hi], mid)
    return r, g, b


def identity():
    n = np.arange(17)
    node = np.where(n == 16, 65535, n * 4096)
    r, g, b = np.meshgrid(node, node, node, indexing="ij")
    out = np.empty((N, 4), dtype=np.int64)
    out[:, 0], out[:, 1], out[:, 2], out[:, 3] = b.ravel(), g.ravel(), r.ravel(), 65535
    return out


ID = identity()


def add_delta(first, other, factor):
    out = first.copy()
    v = (other[:, :3] - ID[:, :3]).astype(f32) * f32(factor) + first[:, :3].astype(f32)
    out[:, :3] = np.trunc(np.clip(v, f32(0), f32(65535))).astype(np.int64)
    out[:, 3] = 65535
    return out


def mix(x, y, w):
    """x·w (double) + y·(1 − w) (single), truncated; w per node."""
    first = x.astype(f64) * w.astype(f64)[:, None]
    second = y.astype(f32) * (f32(1) - w)[:, None]
    return np.trunc(first + second.astype(f64)).astype(np.int64)


def stages(settings, tables, working):
    protect, boost, hue_amount, chroma, lum, contrast, chroma_x8, lum_x8, contrast_x8 = settings
    a, b, red, yellow = tables
    p, g, f = f32(protect) / f32(100), f32(boost) / f32(100), f32(hue_amount) / f32(100)

    if p < 0.0001:
        w = np.zeros(N, dtype=f32)
    elif p <= 0.5:
        t = f32(2) * p
        w = a * t + (f32(1) - t)
    else:
        m = (p - f32(0.5)) * f32(2)
        w = a * (f32(1) - m) + b * m

    s = ID.copy()
    if abs(g) >= 0.0001:
        if g < 0:
            g = f32(0.4 * f64(g))
        amount = int(np.trunc(g * f32(40)))
        strength = (f32(1) - b) * f32(amount) * f32(1000)
        hu, ch, lu = rgb_to_hcl(ID[:, 2], ID[:, 1], ID[:, 0])
        ramp = np.where(ch <= 1000, f32(0),
                        np.where(ch > 7000, f32(1), (ch - 1000).astype(f32) / f32(6000))).astype(f32)
        ch = np.clip(ch + np.trunc(ramp * strength).astype(np.int64), 0, 100000)
        t = ID.copy()
        t[:, 2], t[:, 1], t[:, 0] = hcl_to_rgb(hu, ch, lu)
        s = add_delta(s, t, f32(1))
    if abs(f) >= 0.0001:
        h = red if f < 0 else yellow
        s = add_delta(s, mix(ID, h, b), abs(f))
    out = add_delta(working, s, f32(1))
    if p >= 0.0001:
        out = mix(out, s, w)

    ca = chroma * 8 if chroma > 0 and chroma_x8 else chroma
    la = lum * 8 if lum_x8 else lum
    k = f32(contrast) * (f32(255) if contrast_x8 else f32(31))
    if ca != 0 or la != 0 or k != 0:
        hu, ch, lu = rgb_to_hcl(out[:, 2], out[:, 1], out[:, 0])
        lu = lu + la
        ch = ch + tdiv(ch * ca, 1000)
        r, g2, b2 = hcl_to_rgb(hu, ch, lu)
        factor = (k + f32(255000)) * f32(259000) / ((f32(259000) - k) * f32(255000))
        for col, v in ((2, r), (1, g2), (0, b2)):
            x = (v - 32767).astype(f32) * factor + f32(32767)
            out[:, col] = np.trunc(np.clip(x, f32(0), f32(65535))).astype(np.int64)
    return out


def main():
    data = open(sys.argv[1], "rb").read()
    pos = 0

    def take(dtype, count):
        nonlocal pos
        a = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
        pos += a.nbytes
        return a

    sets = []
    for _ in range(int(take("<i4", 1)[0])):
        a = take("<f4", N).astype(f32)
        b = take("<f4", N).astype(f32)
        red = take("<u2", N * 4).reshape(N, 4).astype(np.int64)
        yellow = take("<u2", N * 4).reshape(N, 4).astype(np.int64)
        sets.append((a, b, red, yellow))
    results = []
    for _ in range(int(take("<i4", 1)[0])):
        settings = [int(x) for x in take("<i4", 9)]
        table_set = int(take("<i4", 1)[0])
        working = take("<u2", N * 4).reshape(N, 4).astype(np.int64)
        results.append(stages(settings, sets[table_set], working).astype("<u2").tobytes())
    with open(sys.argv[2], "wb") as out:
        out.write(b"".join(results))


if __name__ == "__main__":
    main()
