#!/usr/bin/python3
"""Pulls the table of tag names that are never written back out of the reference text and writes it one
name a line, so the table lives in the repo as data and can be checked and regenerated.

usage: extract_exiftool_tag_names.py REFERENCE.md OUTPUT.txt
"""
import re
import sys

INTRO = "The table `exiftool_tag_names` holds the following"
NAME = re.compile(r"^[A-Za-z0-9_-]+$")


def extract(lines):
    start = next((i for i, line in enumerate(lines) if line.startswith(INTRO)), None)
    if start is None:
        sys.exit("no tag-name table found")
    names = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        names.extend(line.split())
    bad = [n for n in names if not NAME.match(n)]
    if bad:
        sys.exit(f"unexpected characters in {bad[:5]}")
    if any(a.encode() >= b.encode() for a, b in zip(names, names[1:])):
        sys.exit("names are not strictly ascending")
    return names


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        names = extract(source.read().splitlines())
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as target:
        target.write("".join(name + "\n" for name in names))
    print(f"{len(names)} names written to {sys.argv[2]}")


if __name__ == "__main__":
    main()
