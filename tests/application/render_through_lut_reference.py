#!/usr/bin/python3
"""Independent reference for the render kernel: every destination pixel of a case at once with numpy.

usage: render_through_lut_reference.py INPUT OUTPUT

INPUT (little-endian binary), a case after another until the end:
    int32 dest_width, dest_height, source_width, source_height
    int32 x0, y0, x1, y1; float32 offset_x, offset_y, scale
    int32 final, show_original, hatching, pick_mode, has_display
    uint16 lattice[4913][4] (B, G, R, A; red slowest, blue fastest)
    uint8 source[source_height][source_width][4] (B, G, R, A)
    uint32 display[2**24] when has_display
OUTPUT: per case uint32 pixels[dest_height][dest_width] (0xAARRGGBB)
"""
import sys

import numpy as np

f32 = np.float32


def expand(v):
    """Node 0..15 and fraction 0..65536 of an 8-bit channel on the 16-bit scale where 255 is 65536."""
    big = v.astype(np.int64) * 257 + (v >= 248)
    node, frac = big >> 12, (big & 4095) << 4
    top = node == 16
    return np.where(top, 15, node), np.where(top, 65536, frac)


def lerp(a, b, t):
    """a + round(t · (b − a)), the product in single precision, ties to even."""
    return a + np.rint((b - a).astype(f32) * t[..., None]).astype(np.int64)


def render(case):
    (dw, dh, sw, sh, x0, y0, x1, y1, ox, oy, scale, final, original, hatching, pick, lattice, source,
     display) = case
    y, x = np.mgrid[0:dh, 0:dw]
    fx = x.astype(f32) * f32(scale) + f32(ox)
    fy = y.astype(f32) * f32(scale) + f32(oy)
    sx = np.floor(fx)
    sy = np.floor(fy)
    inside = (sx >= x0) & (sx <= x1) & (sy >= y0) & (sy <= y1)
    sxi = np.where(inside, sx, 0).astype(np.int64)
    syi = np.where(inside, sy, 0).astype(np.int64)
    px = source[syi, sxi].astype(np.int64)
    b8, g8, r8, alpha = px[..., 0], px[..., 1], px[..., 2], px[..., 3]

    if original:
        out16 = np.stack([b8 * 257, g8 * 257, r8 * 257], axis=-1)
    else:
        (ri, rt), (gi, gt), (bi, bt) = expand(r8), expand(g8), expand(b8)
        lat = lattice.astype(np.int64)[:, :3]

        def corner(dr, dg, db):
            return lat[(ri + dr) * 289 + (gi + dg) * 17 + (bi + db)]

        tb, tr, tg = (t.astype(f32) / f32(65536) for t in (bt, rt, gt))
        edge = {(dr, dg): lerp(corner(dr, dg, 0), corner(dr, dg, 1), tb) for dr in (0, 1) for dg in (0, 1)}
        face = {dg: lerp(edge[(0, dg)], edge[(1, dg)], tr) for dg in (0, 1)}
        out16 = lerp(face[0], face[1], tg)
    b16, g16, r16 = out16[..., 0], out16[..., 1], out16[..., 2]
    r, g, b = r16 // 257, g16 // 257, b16 // 257

    if hatching and not final:
        q = (x + y) // 3
        white = (r16 >= 65278) & (g16 >= 65278) & (b16 >= 65278)
        black = ~white & (r16 <= 513) & (g16 <= 513) & (b16 <= 513)
        clipped = ~white & ~black & ((r == 0) | (r == 255) | (g == 0) | (g == 255) | (b == 0) | (b == 255))
        odd = q % 2 == 1
        r = np.where(white, 255, np.where(black, np.where(odd, 0, 128), np.where(clipped, np.where(q % 3 == 0, 255, 0), r)))
        g = np.where(white, np.where(odd, 255, 128), np.where(black, 0, np.where(clipped, np.where(q % 3 == 1, 255, 0), g)))
        b = np.where(white, np.where(odd, 255, 128), np.where(black, 0, np.where(clipped, np.where(q % 3 == 2, 255, 0), b)))

    rgb = (r << 16) | (g << 8) | b
    if display is not None and not final and pick == 0:
        rgb = display[rgb].astype(np.int64) & 0xFFFFFF
    word = (alpha << 24) | rgb
    return np.where(inside, word, 0).astype("<u4")


def main():
    data = open(sys.argv[1], "rb").read()
    pos = 0

    def take(dtype, count):
        nonlocal pos
        a = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
        pos += a.nbytes
        return a

    results = []
    while pos < len(data):
        dw, dh, sw, sh, x0, y0, x1, y1 = (int(v) for v in take("<i4", 8))
        ox, oy, scale = (f32(v) for v in take("<f4", 3))
        final, original, hatching, pick, has_display = (int(v) for v in take("<i4", 5))
        lattice = take("<u2", 4913 * 4).reshape(4913, 4)
        source = take("u1", sh * sw * 4).reshape(sh, sw, 4)
        display = take("<u4", 1 << 24) if has_display else None
        results.append(render((dw, dh, sw, sh, x0, y0, x1, y1, ox, oy, scale, final, original, hatching, pick,
                               lattice, source, display)).tobytes())
    with open(sys.argv[2], "wb") as out:
        out.write(b"".join(results))


if __name__ == "__main__":
    main()
