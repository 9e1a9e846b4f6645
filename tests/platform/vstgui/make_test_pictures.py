#!/usr/bin/python3
"""Writes the small PNG pictures the kit's tests embed as resources: make_test_pictures.py <folder>."""
import pathlib
import struct
import sys
import zlib


def png(path, width, height, pixels, alpha=True):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    rows = b""
    for row in pixels:
        rows += b"\0" + b"".join(bytes(p if alpha else p[:3]) for p in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                     chunk(b"IEND", b""))


RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)
YELLOW, CYAN, MAGENTA, BLACK = (255, 255, 0, 255), (0, 255, 255, 255), (255, 0, 255, 255), (0, 0, 0, 255)

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
# Three 4 x 4 frames stacked: red, green, blue.
png(out / "Frames.png", 4, 12, [[RED] * 4] * 4 + [[GREEN] * 4] * 4 + [[BLUE] * 4] * 4)
# A 9 x 9 nine-part panel with 3-pixel edges: corners red, green, blue, yellow; edges cyan; centre white.
panel = []
for y in range(9):
    row = []
    for x in range(9):
        cx, cy = x // 3, y // 3
        row.append({(0, 0): RED, (2, 0): GREEN, (0, 2): BLUE, (2, 2): YELLOW, (1, 1): WHITE}.get((cx, cy), CYAN))
    panel.append(row)
png(out / "panel9.png", 9, 9, panel)
# An 8 x 8 icon of 2 x 2 frames of 4 x 4 pixels: red, green above blue, magenta.
icon = [[RED] * 4 + [GREEN] * 4] * 4 + [[BLUE] * 4 + [MAGENTA] * 4] * 4
png(out / "icon2x.png", 8, 8, icon)
# A picture without alpha.
png(out / "opaque.png", 2, 2, [[BLACK, WHITE], [WHITE, BLACK]], alpha=False)
# Not a picture at all.
(out / "broken.png").write_bytes(b"\x89PNG\r\n\x1a\nnot really")
# A button background of two 23 x 22 frames: dark grey released above orange pressed.
png(out / "button23.png", 23, 44, [[(60, 60, 60, 255)] * 23] * 22 + [[(200, 120, 0, 255)] * 23] * 22)
# A 56 x 56 icon of 2 x 2 frames of 28 x 28 pixels: red, green above blue, magenta.
png(out / "icon56.png", 56, 56, [[RED] * 28 + [GREEN] * 28] * 28 + [[BLUE] * 28 + [MAGENTA] * 28] * 28)
