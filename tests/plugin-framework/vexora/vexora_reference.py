#!/usr/bin/python3
"""Independent reference for the cone effect's LUT at a render begin (collect the points, the cone build, the
skin-tone pass, the global pass) and for the pixel lookup, written element-wise over all nodes with numpy in
float32, float64 and int64, step by step in the effect's order (sums over points one point at a time, never a
pairwise reduction). The Steep curve takes its single-precision sine from the C library (sinf through ctypes),
as the effect does.

usage: vexora_reference.py INPUT OUTPUT

INPUT (little-endian):
    int32 table_count, then per table set:
        float32 protect_weights[4913], float32 tone_weights[4913],
        float32 hue_negative[4913][4], float32 hue_positive[4913][4]        (A, R, G, B)
    int32 case_count, then per case:
        int32 table set
        per point (6): int32 enabled, int32 mask, float32 source[4], float32 target[4], float32 radius,
                       int32 fall_off
        int32 bypass, float32 protect, float32 boost, float32 contrast, int32 contrast_x8, float32 chroma,
        int32 chroma_x8, float32 luminance, int32 luminance_x8, float32 hue
    int32 pixel_count, float32 pixels[pixel_count][4]
OUTPUT: per case float32 lut[4913][4]; then per case float32 mapped[pixel_count][4]
Lattices: red slowest, blue fastest; entries A, R, G, B.
"""
import ctypes
import struct
import sys

import numpy as np

f32, f64, i64 = np.float32, np.float64, np.int64
N = 17 ** 3

libm = ctypes.CDLL("libm.so.6")
libm.sinf.restype = ctypes.c_float
libm.sinf.argtypes = [ctypes.c_float]


class reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, dtype, count):
        out = np.frombuffer(self.data, dtype=dtype, count=count, offset=self.at)
        self.at += out.nbytes
        return out.copy()

    def i32(self):
        return int(self.take("<i4", 1)[0])

    def f32(self):
        return self.take("<f4", 1)[0]


def falloff_curves():
    x = np.arange(65536).astype(f32) / f32(65535)
    s = np.array([libm.sinf(float(v)) for v in x * f32(1.5707964)], dtype=f32)
    smooth = f32(1) - x
    steep = f32(1) - s * s * s * s
    strong = np.where(x < f32(0.5), f32(1), f32(0)).astype(f32)
    return [smooth, steep, strong]


CURVES = falloff_curves()

# Node coordinates on the 0..65535 scale: i · 65535/16, exact in float32.
AXIS = np.arange(17).astype(f32) * f32(4095.9375)
INDEX = np.arange(N)
R_AT, G_AT, B_AT = AXIS[INDEX // 289], AXIS[INDEX // 17 % 17], AXIS[INDEX % 17]
K = f32(1) / f32(65535)


def to_unit(v):
    return np.where(v < 0, f32(0), np.where(v > f32(65535), f32(65535), v)).astype(f32) * K


def identity():
    out = np.empty((N, 4), dtype=f32)
    out[:, 0] = f32(1)
    out[:, 1], out[:, 2], out[:, 3] = to_unit(R_AT), to_unit(G_AT), to_unit(B_AT)
    return out


ID = identity()


def cone(points):
    ar, ag, ab = R_AT.copy(), G_AT.copy(), B_AT.copy()
    for source, target, radius, fall_off in points:
        r = radius if radius >= f32(1) else f32(1)
        r = f32(256) if r > f32(256) else r
        reach = (r - f32(1)) / f32(255) * f32(510) + f32(2)
        q = reach * reach
        scale = f32(65535) / q
        curve = CURVES[min(max(fall_off, 1), 3) - 1]
        d = np.sqrt((R_AT - source[1]) * (R_AT - source[1]) + (G_AT - source[2]) * (G_AT - source[2])
                    + (B_AT - source[3]) * (B_AT - source[3]))
        x = np.minimum(d, q) * scale
        w = curve[np.where(x < f32(65535), x, f32(65535)).astype(i64)]
        ar = ar + (target[1] - source[1]) * w
        ag = ag + (target[2] - source[2]) * w
        ab = ab + (target[3] - source[3]) * w
    out = np.empty((N, 4), dtype=f32)
    out[:, 0] = f32(1)
    out[:, 1], out[:, 2], out[:, 3] = to_unit(ar), to_unit(ag), to_unit(ab)
    return out


def tdiv(a, b):
    """int64 division toward zero."""
    q = np.abs(a) // np.abs(b)
    return np.where((a < 0) != (b < 0), -q, q)


def hcl_of(r, g, b):
    """float64 channels 0..255 -> (hue radians, chroma %, lightness %)."""
    blue_over_red = b > r
    cases = [blue_over_red & (g > b), blue_over_red, g > r, g > b]
    hi = np.select(cases, [g, b, g, r], r)
    lo = np.select(cases, [r, np.where(g > r, r, g), b, b], g)
    d = hi - lo
    with np.errstate(divide="ignore", invalid="ignore"):
        hue = np.select(cases, [(b - r) * 60000.0 / (g - r) + 120000.0, (r - g) * 60000.0 / d + 240000.0,
                                (b - r) * 60000.0 / (g - b) + 120000.0, (g - b) * 60000.0 / (r - b)],
                        (g - b) * 60000.0 / (r - g) + 360000.0)
    hue = np.where(d == 0, 0.0, hue)
    return hue * 1.7453292519943296e-05, d * 0.39215686274509803, (hi + lo) * 0.19607843137254902


def rgb_of(h, c, l):
    """-> float64 channels 0..255, through int64 thousandths scaled by 256000/100000."""
    hue = np.trunc(h * 180000.0 / 3.141592653589793).astype(i64)
    cq = np.clip(np.trunc(c * 1000.0).astype(i64), 0, 100000)
    lq = np.clip(np.trunc(l * 1000.0).astype(i64), 0, 100000)
    bound = 100000 - 2 * np.abs(lq - 50000)
    cq = np.where(cq > bound, bound, cq)
    half = tdiv(cq, 2)
    hue = np.mod(hue, 360000)
    hi, lo = lq + half, lq - half
    sector = tdiv(hue, 60000)
    f = hue - 60000 * sector
    mid = tdiv(np.where(sector % 2 == 0, f * hi + (60000 - f) * lo, f * lo + (60000 - f) * hi), 60000)
    hi, lo, mid = tdiv(hi * 256000, 100000), tdiv(lo * 256000, 100000), tdiv(mid * 256000, 100000)
    sectors = [hue <= 60000, hue <= 120000, hue <= 180000, hue <= 240000, hue <= 300000]
    r = np.select(sectors, [hi, mid, lo, lo, mid], hi)
    g = np.select(sectors, [mid, hi, hi, mid, lo], lo)
    b = np.select(sectors, [lo, lo, mid, hi, hi], mid)
    return [np.minimum(255.0, v.astype(f64) * 0.001) for v in (r, g, b)]


def add_displacement(dest, src, weight, clamp):
    out = dest + (src - ID) * weight
    return np.where(out < 0, f32(0), np.where(out > 1, f32(1), out)).astype(f32) if clamp else out


def boost_skin(lut, amount, weights):
    d = f32(amount) * (f32(1) - weights)
    h, t, l = hcl_of(*[(lut[:, ch] * f32(255)).astype(f64) for ch in (1, 2, 3)])
    ramp = np.where(t > 7.0, f32(1),
                    np.where(t > 1.0, (t.astype(f32) - f32(1)) / f32(6), f32(0))).astype(f32)
    c = t + (ramp * d).astype(f64)
    c = np.where(c <= 0.0, 0.0, np.where(c > 100.0, 100.0, c))
    rgb = rgb_of(h, c, l)
    out = np.empty_like(lut)
    out[:, 0] = lut[:, 0] * f32(255) / f32(255)
    for ch in range(3):
        out[:, ch + 1] = (rgb[ch] / 255.0).astype(f32)
    return out


def skin_pass(lut, protect, boost, hue, tables):
    protect_w, tone_w, negative, positive = tables
    least = f32(0.001)
    skin = ID.copy()
    if abs(boost) >= least:
        amount = int(np.trunc(boost * f32(40)))
        skin = add_displacement(skin, boost_skin(ID.copy(), amount, tone_w), f32(1), True)
    if abs(hue) >= least:
        table = negative if hue < 0 else positive
        moved = ID + (table - ID) * (f32(1) - tone_w)[:, None]
        skin = add_displacement(skin, moved, f32(abs(hue)), True)
    lut = add_displacement(lut, skin, f32(1), True)
    if protect >= least:
        if protect <= f32(0.5):
            x = f32(2) * protect
            w = x * protect_w + (f32(1) - x) * np.ones(N, dtype=f32)
        else:
            x = f32(2) * (protect - f32(0.5))
            w = x * tone_w + (f32(1) - x) * protect_w
        lut = lut + (skin - lut) * (f32(1) - w)[:, None]
    return lut


def global_pass(lut, contrast, contrast_x8, chroma, chroma_x8, luminance, luminance_x8):
    k = contrast / f32(100) * (f32(255) if contrast_x8 else f32(31.875))
    c = chroma / f32(100)
    if chroma_x8 and c > 0:
        c = c * f32(8)
    y = luminance * f32(0.125)
    if luminance_x8:
        y = y * f32(8)
    factor = (k + f32(255)) * f32(259) / ((f32(259) - k) * f32(255))
    h, ce, l = hcl_of(*[lut[:, ch].astype(f64) * 255.0 for ch in (1, 2, 3)])
    rgb = rgb_of(h, ce + f64(c) * ce, l + f64(y))
    out = lut.copy()
    for ch in range(3):
        v = (rgb[ch] - 127.5) * f64(factor) + 127.5
        v = np.where(v <= 0.0, 0.0, np.where(v > 255.0, 255.0, v))
        out[:, ch + 1] = v.astype(f32) / f32(255)
    return out


def declared(v, lo, hi, default):
    if np.isnan(v):
        return f32(default)
    return f32(min(max(v, f32(lo)), f32(hi)))


def render_begin(case, tables):
    points = []
    if not case["bypass"]:
        for p in case["points"]:
            source, target = p["source"], p["target"]
            if not p["enabled"] or (np.all(source == target) and not p["mask"]):
                continue
            s = source * f32(65535)
            t = target * f32(65535)
            if p["mask"]:
                t = np.array([target[0] * f32(65535), 65535, 0, 65535], dtype=f32)
            points.append((s, t, declared(p["radius"], 1, 256, 73), min(max(p["fall_off"], 1), 3)))
    lut = cone(points)
    if case["bypass"]:
        return lut
    lut = skin_pass(lut, declared(case["protect"], 0, 100, 0) / f32(100), declared(case["boost"], -100, 100, 0)
                    / f32(100), declared(case["hue"], -100, 100, 0) / f32(100), tables)
    return global_pass(lut, declared(case["contrast"], -100, 100, 0), case["contrast_x8"],
                       declared(case["chroma"], -100, 100, 0), case["chroma_x8"],
                       declared(case["luminance"], -100, 100, 0), case["luminance_x8"])


def lookup(lut, pixels):
    def axis(c):
        c = np.where(c >= 0, np.where(c <= 1, c, f32(1)), f32(0)).astype(f32)
        p = c * f32(16)
        i = p.astype(i64)
        return i, np.minimum(i + 1, 16), p - i.astype(f32)

    (r0, r1, fr), (g0, g1, fg), (b0, b1, fb) = (axis(pixels[:, ch]) for ch in (1, 2, 3))

    def at(r, g, b):
        return lut[(r * 17 + g) * 17 + b]

    def lerp(lo, hi, f):
        return (hi - lo) * f[:, None] + lo

    c00 = lerp(at(r0, g0, b0), at(r1, g0, b0), fr)
    c01 = lerp(at(r0, g0, b1), at(r1, g0, b1), fr)
    c10 = lerp(at(r0, g1, b0), at(r1, g1, b0), fr)
    c11 = lerp(at(r0, g1, b1), at(r1, g1, b1), fr)
    out = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb)
    out[:, 0] = pixels[:, 0]
    return out


def main():
    with open(sys.argv[1], "rb") as f:
        src = reader(f.read())
    tables = []
    for _ in range(src.i32()):
        protect_w, tone_w = src.take("<f4", N), src.take("<f4", N)
        negative, positive = src.take("<f4", 4 * N).reshape(N, 4), src.take("<f4", 4 * N).reshape(N, 4)
        tables.append((protect_w, tone_w, negative, positive))
    cases = []
    for _ in range(src.i32()):
        case = {"set": src.i32(), "points": []}
        for _ in range(6):
            case["points"].append({"enabled": src.i32(), "mask": src.i32(), "source": src.take("<f4", 4),
                                   "target": src.take("<f4", 4), "radius": src.f32(), "fall_off": src.i32()})
        case["bypass"] = src.i32()
        case["protect"], case["boost"], case["contrast"] = src.f32(), src.f32(), src.f32()
        case["contrast_x8"], case["chroma"], case["chroma_x8"] = src.i32(), src.f32(), src.i32()
        case["luminance"], case["luminance_x8"], case["hue"] = src.f32(), src.i32(), src.f32()
        cases.append(case)
    pixels = src.take("<f4", 4 * src.i32()).reshape(-1, 4)
    luts = [render_begin(c, tables[c["set"]]) for c in cases]
    with open(sys.argv[2], "wb") as out:
        for lut in luts:
            out.write(lut.astype("<f4").tobytes())
        for lut in luts:
            out.write(lookup(lut, pixels).astype("<f4").tobytes())


if __name__ == "__main__":
    main()
