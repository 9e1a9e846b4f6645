#!/usr/bin/python3
"""Draws the editor toolbar's pictures into a folder: make_toolbar_art.py <folder>.

Sizes and frame layouts are fixed by the code that shows them: panels are 9 x 9 nine-part pictures with 3-pixel
edges; button backgrounds hold the released frame above the pressed one; icons hold 2 x 2 frames (columns normal
and hovered, rows off and on); everything but the panels is drawn at two pixels per unit."""
import math
import pathlib
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in pixels[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                     chunk(b"IEND", b""))


class Picture:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [fill] * (width * height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, colour)

    def shape(self, x0, y0, w, h, inside, colour):
        """Sets every pixel of the box whose centre, in box coordinates 0..1, satisfies inside(u, v)."""
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                if inside((x - x0 + 0.5) / w, (y - y0 + 0.5) / h):
                    self.put(x, y, colour)

    def save(self, folder, name):
        write_png(folder / name, self.width, self.height, self.pixels)


def segment_distance(u, v, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy)


def strokes(segments, width):
    return lambda u, v: any(segment_distance(u, v, a, b) <= width for a, b in segments)


def ring(r_out, r_in, gap=None):
    def inside(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        if not r_in <= d <= r_out:
            return False
        if gap is None:
            return True
        angle = math.degrees(math.atan2(u - 0.5, 0.5 - v)) % 360  # 0 at the top, clockwise
        return not (gap[0] <= angle <= gap[1] or gap[0] <= angle + 360 <= gap[1])
    return inside


GLYPHS = {
    "help": lambda u, v: ring(0.46, 0.34)(u, v) or abs(u - 0.5) < 0.08 and 0.28 < v < 0.72,
    "save": lambda u, v: (0.18 < u < 0.82 and 0.18 < v < 0.82 and not (0.3 < u < 0.7 and 0.3 < v < 0.55)),
    "delete": strokes([((0.25, 0.25), (0.75, 0.75)), ((0.75, 0.25), (0.25, 0.75))], 0.08),
    "lut_export": lambda u, v: (any(abs(u - c) < 0.07 for c in (0.2, 0.4, 0.6)) and 0.2 < v < 0.8) or
                               strokes([((0.68, 0.5), (0.9, 0.5)), ((0.82, 0.38), (0.9, 0.5)),
                                        ((0.82, 0.62), (0.9, 0.5))], 0.05)(u, v),
    "close": strokes([((0.28, 0.28), (0.72, 0.72)), ((0.72, 0.28), (0.28, 0.72))], 0.07),
    "reset": lambda u, v: ring(0.38, 0.26, (300, 350))(u, v) or
                          strokes([((0.5, 0.12), (0.5, 0.3)), ((0.5, 0.12), (0.66, 0.14))], 0.05)(u, v),
    "bypass": lambda u, v: ring(0.38, 0.27, (330, 390))(u, v) or abs(u - 0.5) < 0.06 and 0.08 < v < 0.5,
}

NORMAL, HOVERED = (190, 190, 190, 255), (255, 255, 255, 255)
ON_NORMAL, ON_HOVERED = (120, 200, 120, 255), (160, 240, 160, 255)
DISABLED = (90, 90, 90, 255)


def icon(folder, name, glyph, width, height, colours=None):
    """A 2 x 2 icon; a frame is width / 2 by height / 2 pixels (the left column takes the odd pixel)."""
    picture = Picture(width, height)
    left, top = (width + 1) // 2, height // 2
    colours = colours or [NORMAL, HOVERED, ON_NORMAL, ON_HOVERED]
    frames = [(0, 0, left, top), (left, 0, width - left, top), (0, top, left, height - top),
              (left, top, width - left, height - top)]
    for (x, y, w, h), colour in zip(frames, colours):
        picture.shape(x, y, w, h, GLYPHS[glyph], colour)
    picture.save(folder, name)


def panel(folder, name, inner, edge):
    picture = Picture(9, 9, inner)
    for i in range(9):
        for j in (0, 8):
            picture.put(i, j, edge)
            picture.put(j, i, edge)
    picture.save(folder, name)


def button(folder, name, width):
    picture = Picture(width, 44)
    for pressed, fill in ((0, (58, 58, 58, 255)), (1, (32, 32, 32, 255))):
        y0 = pressed * 22
        picture.rect(0, y0, width, y0 + 22, (20, 20, 20, 255))
        picture.rect(1, y0 + 1, width - 1, y0 + 21, fill)
    picture.save(folder, name)


def preset_menu(folder, name, fill):
    picture = Picture(370, 44)
    picture.rect(0, 0, 370, 44, (20, 20, 20, 255))
    picture.rect(2, 2, 368, 42, fill)
    # The opening strip (the rightmost 17 units): a downward triangle.
    picture.shape(338, 12, 24, 20, lambda u, v: v > 0.25 and abs(u - 0.5) < (0.85 - v) * 0.8, (150, 150, 150, 255))
    picture.save(folder, name)


def logo(folder, name):
    picture = Picture(436, 48)
    # A cone in the hues of the wheel, then bars standing for the name.
    for x in range(48):
        for y in range(48):
            u, v = (x + 0.5) / 48, (y + 0.5) / 48
            if abs(u - 0.5) <= v * 0.5 and v < 0.95:
                h = u * 6
                c = [max(0.0, min(1.0, abs((h + k) % 6 - 3) - 1)) for k in (0, 4, 2)]
                picture.put(x, y, tuple(int(60 + 180 * ch) for ch in c) + (255,))
    for i in range(6):
        picture.rect(64 + i * 60, 12, 64 + i * 60 + 44, 36, (210, 210, 210, 255))
    picture.save(folder, name)


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    panel(folder, "panel_top.png", (38, 38, 38, 255), (70, 70, 70, 255))
    panel(folder, "panel_first.png", (48, 48, 48, 255), (70, 70, 70, 255))
    logo(folder, "logo_small.png")
    button(folder, "button.png", 23)
    button(folder, "button_lut.png", 46)
    preset_menu(folder, "preset_menu.png", (230, 230, 230, 255))
    preset_menu(folder, "preset_menu_clicked.png", (205, 205, 205, 255))
    icon(folder, "help.png", "help", 20, 42)
    icon(folder, "save.png", "save", 56, 56)
    icon(folder, "delete.png", "delete", 52, 56)
    icon(folder, "delete_disabled.png", "delete", 52, 56, [DISABLED] * 4)
    icon(folder, "lut_export.png", "lut_export", 127, 40)
    icon(folder, "close.png", "close", 60, 48)
    icon(folder, "reset.png", "reset", 60, 48)
    icon(folder, "bypass.png", "bypass", 64, 48)


if __name__ == "__main__":
    main()
