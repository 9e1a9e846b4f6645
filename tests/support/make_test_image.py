"""Writes the asymmetric test picture as a binary PPM: make_test_image.py <out.ppm> <width> <height> <8|16>.

Red grows to the right, green downwards and blue along the anti-diagonal, so any flip or transposition
changes the corners. In 16 bits each sample also carries a low byte that differs from its neighbours'.
"""
import sys

import numpy as np


def picture(width, height, depth):
    x = np.arange(width, dtype=np.float64)[np.newaxis, :].repeat(height, 0)
    y = np.arange(height, dtype=np.float64)[:, np.newaxis].repeat(width, 1)
    red = 20 + 215 * x / max(width - 1, 1)
    green = 30 + 200 * y / max(height - 1, 1)
    blue = 40 + 180 * (x + (height - 1 - y)) / max(width + height - 2, 1)
    rgb = np.stack([red, green, blue], axis=-1).round().astype(np.uint16)
    if depth == 16:
        low = ((x * 7 + y * 13).astype(np.uint16) % 256)[..., np.newaxis] + np.array([0, 85, 170], np.uint16)
        rgb = rgb * 256 + (low % 256)
    return rgb


def main():
    out, width, height, depth = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    rgb = picture(width, height, depth)
    header = b"P6\n%d %d\n%d\n" % (width, height, 255 if depth == 8 else 65535)
    data = rgb.astype(np.uint8).tobytes() if depth == 8 else rgb.astype(">u2").tobytes()
    with open(out, "wb") as f:
        f.write(header + data)


if __name__ == "__main__":
    main()
