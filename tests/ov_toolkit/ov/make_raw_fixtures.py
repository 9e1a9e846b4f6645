#!/usr/bin/python3
"""Writes small camera RAW files (DNG, TIFF written byte by byte) that LibRaw opens, with the sensor data the
camera RAW loader's tests compare against.

usage: make_raw_fixtures.py FOLDER [WIDTH HEIGHT]

  cfa.dng          WIDTH x HEIGHT (64 x 48) RGGB colour-filter data, 16-bit samples of 12-bit range, with the
                   DNG colour tags (a colour matrix for D65, the white balance as shot, black and white levels)
  cfa_preview.dng  the same, with an 8-bit RGB preview of a quarter the size in IFD0 and the raw data in a SubIFD
  cfa_jpeg.dng     the same, with a JPEG preview (made by ImageMagick) in IFD0
  cfa_turned.dng   cfa.dng with the camera's Orientation 6 (turned 90 degrees clockwise for viewing)
  linear.dng       WIDTH x HEIGHT demosaiced 3-sample LinearRaw data (no colour filter)
  cfa.raw16        the colour-filter samples as little-endian 16-bit words, rows top first
  preview.rgb      the 8-bit preview's R, G, B bytes, rows top first
"""
import struct
import subprocess
import sys

import numpy

BYTE, ASCII, SHORT, LONG, RATIONAL, SRATIONAL = 1, 2, 3, 4, 5, 10
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, SRATIONAL: 8}


def pack_values(kind, values):
    if kind == ASCII:
        return values.encode("ascii") + b"\0"
    if kind == BYTE:
        return bytes(values)
    if kind == SHORT:
        return struct.pack("<%dH" % len(values), *values)
    if kind == LONG:
        return struct.pack("<%dI" % len(values), *values)
    if kind in (RATIONAL, SRATIONAL):
        code = "<2I" if kind == RATIONAL else "<2i"
        return b"".join(struct.pack(code, round(v * 10000), 10000) for v in values)
    raise ValueError(kind)


class Tiff:
    """Builds a little-endian TIFF: blobs first, then directories, each placed where the file ends."""

    def __init__(self):
        self.data = bytearray(b"II*\0\0\0\0\0")

    def append(self, blob):
        if len(self.data) % 2:
            self.data += b"\0"
        offset = len(self.data)
        self.data += blob
        return offset

    def directory(self, entries):
        """entries: {tag: (type, values)}; returns the directory's offset."""
        if len(self.data) % 2:
            self.data += b"\0"
        start = len(self.data)
        count = len(entries)
        overflow_at = start + 2 + 12 * count + 4
        table = bytearray(struct.pack("<H", count))
        overflow = bytearray()
        for tag in sorted(entries):
            kind, values = entries[tag]
            packed = pack_values(kind, values)
            number = len(packed) // SIZES[kind]
            if len(packed) <= 4:
                field = packed.ljust(4, b"\0")
            else:
                if len(overflow) % 2:
                    overflow += b"\0"
                field = struct.pack("<I", overflow_at + len(overflow))
                overflow += packed
            table += struct.pack("<HHI", tag, kind, number) + field
        table += struct.pack("<I", 0)
        self.data += table + overflow
        return start

    def finish(self, first_directory):
        self.data[4:8] = struct.pack("<I", first_directory)
        return bytes(self.data)


def scene(width, height):
    """A smooth picture with some texture: R, G, B in 0..1, rows top first."""
    y, x = numpy.mgrid[0:height, 0:width].astype(numpy.float64)
    u, v = x / max(width - 1, 1), y / max(height - 1, 1)
    rng = numpy.random.RandomState(7)
    texture = rng.uniform(-0.03, 0.03, (height, width))
    red = 0.15 + 0.7 * u + texture
    green = 0.2 + 0.6 * v + 0.1 * numpy.sin(6 * u) + texture
    blue = 0.6 - 0.4 * u * v + texture
    return numpy.clip(numpy.stack([red, green, blue], axis=-1), 0, 1)


BLACK, WHITE = 64, 4095


def camera_tags(model, orientation=1):
    return {
        271: (ASCII, "Vexora"),
        272: (ASCII, model),
        274: (SHORT, [orientation]),
        50706: (BYTE, [1, 4, 0, 0]),
        50707: (BYTE, [1, 1, 0, 0]),
        50708: (ASCII, "Vexora " + model),
        # XYZ to camera under D65, and the camera's neutral as shot.
        50721: (SRATIONAL, [0.9, -0.25, -0.1, -0.35, 1.2, 0.15, -0.05, 0.2, 0.75]),
        50778: (SHORT, [21]),
        50728: (RATIONAL, [0.55, 1.0, 0.7]),
    }


def raw_tags(width, height, samples, offset, photometric):
    tags = {
        254: (LONG, [0]),
        256: (LONG, [width]),
        257: (LONG, [height]),
        258: (SHORT, [16] * samples),
        259: (SHORT, [1]),
        262: (SHORT, [photometric]),
        273: (LONG, [offset]),
        277: (SHORT, [samples]),
        278: (LONG, [height]),
        279: (LONG, [width * height * samples * 2]),
        284: (SHORT, [1]),
        50714: (SHORT, [BLACK] * samples),
        50717: (SHORT, [WHITE] * samples),
    }
    if photometric == 32803:
        tags[33421] = (SHORT, [2, 2])
        tags[33422] = (BYTE, [0, 1, 1, 2])
        tags[50710] = (BYTE, [0, 1, 2])
        tags[50711] = (SHORT, [1])
    return tags


def preview_tags(width, height, offset, length, jpeg):
    return {
        254: (LONG, [1]),
        256: (LONG, [width]),
        257: (LONG, [height]),
        258: (SHORT, [8, 8, 8]),
        259: (SHORT, [7 if jpeg else 1]),
        262: (SHORT, [6 if jpeg else 2]),
        273: (LONG, [offset]),
        277: (SHORT, [3]),
        278: (LONG, [height]),
        279: (LONG, [length]),
        284: (SHORT, [1]),
    }


def to_samples(values):
    return numpy.round(BLACK + values * (WHITE - BLACK)).astype("<u2")


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    folder = sys.argv[1]
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (64, 48)
    picture = scene(width, height)

    # RGGB: red at even rows and columns, blue at odd ones, green elsewhere.
    cfa = numpy.empty((height, width), dtype="<u2")
    samples = to_samples(picture)
    cfa[0::2, 0::2] = samples[0::2, 0::2, 0]
    cfa[0::2, 1::2] = samples[0::2, 1::2, 1]
    cfa[1::2, 0::2] = samples[1::2, 0::2, 1]
    cfa[1::2, 1::2] = samples[1::2, 1::2, 2]
    cfa_bytes = cfa.tobytes()
    with open(folder + "/cfa.raw16", "wb") as f:
        f.write(cfa_bytes)

    for name, orientation in (("cfa.dng", 1), ("cfa_turned.dng", 6)):
        tiff = Tiff()
        offset = tiff.append(cfa_bytes)
        tags = raw_tags(width, height, 1, offset, 32803)
        tags.update(camera_tags("Test CFA", orientation))
        with open(folder + "/" + name, "wb") as f:
            f.write(tiff.finish(tiff.directory(tags)))

    small_w, small_h = max(width // 4, 1), max(height // 4, 1)
    preview = numpy.round(picture[::4, ::4][:small_h, :small_w] * 255).astype(numpy.uint8)
    preview_bytes = preview.tobytes()
    with open(folder + "/preview.rgb", "wb") as f:
        f.write(preview_bytes)
    ppm = b"P6 %d %d 255\n" % (small_w, small_h) + preview_bytes
    jpeg = subprocess.run(["/usr/bin/convert", "ppm:-", "-quality", "90", "jpg:-"], input=ppm,
                          stdout=subprocess.PIPE, check=True).stdout

    for name, blob, is_jpeg in (("cfa_preview.dng", preview_bytes, False), ("cfa_jpeg.dng", jpeg, True)):
        tiff = Tiff()
        raw_offset = tiff.append(cfa_bytes)
        preview_offset = tiff.append(blob)
        raw_directory = tiff.directory(raw_tags(width, height, 1, raw_offset, 32803))
        tags = preview_tags(small_w, small_h, preview_offset, len(blob), is_jpeg)
        tags.update(camera_tags("Test CFA"))
        tags[330] = (LONG, [raw_directory])
        with open(folder + "/" + name, "wb") as f:
            f.write(tiff.finish(tiff.directory(tags)))

    tiff = Tiff()
    offset = tiff.append(samples.tobytes())
    tags = raw_tags(width, height, 3, offset, 34892)
    tags.update(camera_tags("Test Linear"))
    with open(folder + "/linear.dng", "wb") as f:
        f.write(tiff.finish(tiff.directory(tags)))


if __name__ == "__main__":
    main()
