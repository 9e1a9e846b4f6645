#!/usr/bin/python3
"""Makes the pictures the EXIF-aware loading tests read, in FOLDER, from the asymmetric test picture
(tests/support/make_test_image.py) of WIDTH x HEIGHT:

  plain.png, plain.jpg, plain8.tif, plain16.tif   the picture without metadata (16-bit samples in plain16.tif)
  o<o>.png, o<o>.jpg, o<o>_8.tif, o<o>_16.tif      for o = 1..8: the same files with Orientation o set by exiftool

usage: make_orientation_fixtures.py FOLDER WIDTH HEIGHT
"""
import os
import subprocess
import sys

folder, width, height = sys.argv[1], sys.argv[2], sys.argv[3]
here = os.path.dirname(os.path.abspath(__file__))
maker = os.path.join(here, "..", "..", "support", "make_test_image.py")


def path(name):
    return os.path.join(folder, name)


for depth in ("8", "16"):
    subprocess.run([sys.executable, maker, path(f"picture{depth}.ppm"), width, height, depth], check=True)
convert = "/usr/bin/convert"
subprocess.run([convert, path("picture8.ppm"), "PNG24:" + path("plain.png")], check=True)
subprocess.run([convert, path("picture8.ppm"), "-quality", "95", path("plain.jpg")], check=True)
subprocess.run([convert, path("picture8.ppm"), "-compress", "none", path("plain8.tif")], check=True)
subprocess.run([convert, path("picture16.ppm"), "-depth", "16", "-compress", "none", path("plain16.tif")], check=True)

lines = []
for o in range(1, 9):
    for source, target in (("plain.png", f"o{o}.png"), ("plain.jpg", f"o{o}.jpg"), ("plain8.tif", f"o{o}_8.tif"),
                           ("plain16.tif", f"o{o}_16.tif")):
        lines += [f"-Orientation#={o}", "-o", path(target), path(source), "-execute"]
with open(path("arguments.txt"), "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
subprocess.run(["exiftool", "-q", "-q", "-m", "-@", path("arguments.txt")], check=True, stdout=subprocess.DEVNULL)
