#!/usr/bin/python3
"""Makes the images the bridge's tests read and write, in FOLDER:

  plain.jpg/.png/.tif            a small gradient without metadata (targets for writing)
  bild ä <o>.jpg, orient<o>.png, orient<o>.tif   for o = 1..8: Orientation o, the ICC profile PROFILE,
                                 IPTC ObjectName "Object <o>", XMP Title "Grüße ☀ <o>" and Creator "Vexora Test"
  crafted.jpg                    XMP properties named like ExifTool's file-system pseudo-tags, pointing into
                                 FOLDER/trap (a link, a rename, a move, a GPS log read, a chmod)
  every.jpg                      XMP properties "All" = "Hacked" and an empty "Exif" (written back, the first
                                 fills every tag, and the two together make exiftool itself fail)

usage: make_exiftool_fixtures.py FOLDER PROFILE.icc
"""
import os
import subprocess
import sys

folder, profile = sys.argv[1], sys.argv[2]
os.makedirs(os.path.join(folder, "trap"), exist_ok=True)


def path(name):
    return os.path.join(folder, name)


width, height = 16, 8
pixels = bytes(v for y in range(height) for x in range(width) for v in (x * 16, y * 32, 128))
with open(path("plain.ppm"), "wb") as f:
    f.write(b"P6 %d %d 255\n" % (width, height) + pixels)
subprocess.run(["convert", path("plain.ppm"), "-write", path("plain.png"), "-write", path("plain.tif"),
                path("plain.jpg")], check=True)

trap = path("trap")
with open(path("crafted.xmp"), "w", encoding="utf-8") as f:
    f.write(f"""<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
 <rdf:Description rdf:about='' xmlns:evil='http://example.com/evil/' xmlns:dc='http://purl.org/dc/elements/1.1/'>
  <evil:HardLink>{trap}/hardlink.jpg</evil:HardLink>
  <evil:symlink>{trap}/symlink.jpg</evil:symlink>
  <evil:TestName>{trap}/testname.jpg</evil:TestName>
  <evil:Geotag>/etc/passwd</evil:Geotag>
  <evil:Geotime>2024:01:01 00:00:00Z</evil:Geotime>
  <evil:FileUserID>0</evil:FileUserID>
  <evil:ZoneIdentifier>Exists</evil:ZoneIdentifier>
  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Crafted</rdf:li></rdf:Alt></dc:title>
 </rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>
""")

with open(path("every.xmp"), "w", encoding="utf-8") as f:
    f.write("""<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
 <rdf:Description rdf:about='' xmlns:evil='http://example.com/evil/' xmlns:dc='http://purl.org/dc/elements/1.1/'>
  <evil:All>Hacked</evil:All>
  <evil:Exif></evil:Exif>
  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Everything</rdf:li></rdf:Alt></dc:title>
 </rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>
""")

lines = []
for o in range(1, 9):
    for extension, name in (("jpg", f"bild ä {o}.jpg"), ("png", f"orient{o}.png"), ("tif", f"orient{o}.tif")):
        lines += [f"-Orientation#={o}", f"-ICC_Profile<={profile}", f"-IPTC:ObjectName=Object {o}",
                  f"-XMP-dc:Title=Grüße ☀ {o}", "-XMP-dc:Creator=Vexora Test", "-o", path(name),
                  path("plain." + extension), "-execute"]
lines += ["-xmp<=" + path("crafted.xmp"), "-o", path("crafted.jpg"), path("plain.jpg"), "-execute"]
lines += ["-xmp<=" + path("every.xmp"), "-Artist=Ann", "-o", path("every.jpg"), path("plain.jpg"), "-execute"]
with open(path("arguments.txt"), "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
subprocess.run(["exiftool", "-q", "-m", "-charset", "filename=utf8", "-@", path("arguments.txt")], check=True)
for name in ("plain.ppm", "crafted.xmp", "every.xmp", "arguments.txt"):
    os.remove(path(name))
