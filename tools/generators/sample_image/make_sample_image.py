#!/usr/bin/python3
"""Makes the sample picture the program opens first (resources/samples/sample.jpg): flat patches on a 16-pixel
grid (so that JPEG blocks inside a patch stay flat), a row of greys from 0 to 255, skin tones from light to
dark, primaries and secondaries with channels at 0 and 255, and smooth hue and lightness ramps.

usage: make_sample_image.py OUTPUT.jpg     writes the picture (needs ImageMagick's convert for the JPEG encoding)
       make_sample_image.py --patches       lists the centre and colour of every patch: "x y r g b" a line
"""
import colorsys
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 1344, 800
PATCH, GAP, MARGIN = 112, 16, 32
BACKGROUND = (48, 48, 48)

GREYS = [(v, v, v) for v in (0, 16, 32, 64, 96, 128, 160, 192, 224, 255)]
SKIN = [(255, 224, 196), (241, 194, 167), (224, 172, 138), (198, 134, 106), (176, 116, 84), (141, 85, 60),
        (110, 66, 46), (84, 50, 36), (232, 190, 172), (200, 150, 120)]
PURE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255), (255, 255, 0), (255, 128, 0),
        (128, 0, 255), (0, 128, 255), (255, 255, 255)]
MIXED = [(180, 60, 50), (60, 140, 70), (50, 70, 160), (200, 180, 60), (90, 160, 200), (160, 90, 150),
         (120, 110, 90), (40, 40, 60), (230, 230, 210), (10, 20, 5)]


def patches():
    """(x0, y0, colour) of every patch."""
    out = []
    for row, colours in enumerate((GREYS, SKIN, PURE, MIXED)):
        for i, c in enumerate(colours):
            out.append((MARGIN + i * (PATCH + GAP), MARGIN + row * (PATCH + GAP), c))
    return out


def picture():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    for x0, y0, c in patches():
        for y in range(y0, y0 + PATCH):
            line = pixels[y]
            for x in range(x0, x0 + PATCH):
                line[x] = c

    # Two ramps under the patches: hue at full saturation, then lightness from black to white.
    top = MARGIN + 4 * (PATCH + GAP)
    ramp_width = WIDTH - 2 * MARGIN
    for y in range(top, top + 96):
        for x in range(MARGIN, MARGIN + ramp_width):
            r, g, b = colorsys.hls_to_rgb((x - MARGIN) / ramp_width, 0.5, 1.0)
            pixels[y][x] = (round(r * 255), round(g * 255), round(b * 255))
    for y in range(top + 112, top + 112 + 96):
        for x in range(MARGIN, MARGIN + ramp_width):
            v = round((x - MARGIN) * 255 / (ramp_width - 1))
            pixels[y][x] = (v, v, v)
    return pixels


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--patches":
        for x0, y0, (r, g, b) in patches():
            print(x0 + PATCH // 2, y0 + PATCH // 2, r, g, b)
        return
    pixels = picture()
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "sample.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            f.write(bytes(v for line in pixels for p in line for v in p))
        # 4:4:4 and a high quality: the patches decode to their own colours within a step or two.
        subprocess.run(["convert", ppm, "-sampling-factor", "1x1", "-quality", "95", "-strip", sys.argv[1]],
                       check=True)


if __name__ == "__main__":
    main()
