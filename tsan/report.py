#!/usr/bin/python3
"""Sums up the ThreadSanitizer reports of a run: one entry per distinct report, with how often and in how many
processes it came, whether our code is in it, and the first report in full.

usage: report.py SOURCE_DIR BUILD_DIR REPORT_DIR
Reads every file in REPORT_DIR (the sanitizer's log_path files, one per process that reported). Exit status 1
when any report is left (the suppressed ones never reach the files), else 0.
"""
import collections
import glob
import os
import re
import sys

FRAME = re.compile(r"^\s+#\d+ (?P<function>.*?) (?P<file>\S+?)(?::(?P<line>\d+))?(?::\d+)? \((?P<module>[^)+]*)\+0x[0-9a-f]+\)$")
HEADER = re.compile(r"^WARNING: ThreadSanitizer: (?P<kind>.*?) \(pid=(?P<pid>\d+)\)")
# Stacks of what raced (accesses, or the mutexes a cycle takes); the rest says where things came from.
ACCESS = re.compile(r"^  (Read|Write|Atomic|Previous|Mutex \S+ acquired|Thread \S+ .*? acquired|Call|\S.* at:$)")
ORIGIN = re.compile(r"^  (Location|Mutex \S+ .*created at|Thread \S+ .*created by|Thread \S+ .*finished)")


def parse(path):
    """The reports of one file, each a dict: kind, pid, lines, stacks (a list of (title, frames))."""
    reports = []
    current = None
    with open(path, errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            header = HEADER.match(line)
            if header:
                current = {"kind": header["kind"], "pid": header["pid"], "lines": [line], "stacks": [], "file": path}
                reports.append(current)
                continue
            if current is None:
                continue
            current["lines"].append(line)
            if line.startswith("SUMMARY:"):
                current = None
                continue
            if line.startswith("  ") and not line.startswith("    "):
                current["stacks"].append((line.strip(), []))
                continue
            frame = FRAME.match(line)
            if frame:
                if not current["stacks"]:
                    current["stacks"].append(("", []))
                current["stacks"][-1][1].append(frame.groupdict())
    return reports


class classifier:
    def __init__(self, source_dir, build_dir):
        self.source = os.path.realpath(source_dir)
        self.build = os.path.realpath(build_dir)
        self.known = {}

    def ours(self, frame):
        """A frame of a file of this tree (sources or what the build generates), not of a system header."""
        name = frame["file"]
        if name in self.known:
            return self.known[name]
        path = name if os.path.isabs(name) else os.path.join(self.build, name)
        path = os.path.realpath(path)
        result = os.path.isfile(path) and (path.startswith(self.source + os.sep))
        self.known[name] = result
        return result


def runtime(frame):
    return "libtsan" in frame["module"] or "libclang_rt.tsan" in frame["module"]


def place(frame):
    name = frame["file"]
    if frame["line"]:
        path = os.path.normpath(name)
        while path.startswith("../"):  # the build tree's way up to the sources
            path = path[3:]
        name = "%s:%s" % (path, frame["line"])
    elif frame["module"]:
        name = os.path.basename(frame["module"])
    function = re.sub(r"\(.*", "", frame["function"]) or "?"
    return "%s %s" % (function, name)


def signature(report, classify):
    """What tells one race from another: the kind and, for each stack of what raced, its top frame (ours when
    one of ours is in the stack, so that a race reached through a library call is named by our caller)."""
    parts = []
    for title, frames in report["stacks"]:
        if ORIGIN.match("  " + title) or not frames:
            continue
        if title.startswith("Location"):
            continue
        own = [f for f in frames if classify.ours(f)]
        # The sanitizer's own interceptors (malloc, memcpy, pthread_*) say less than the code that called them.
        top = next((f for f in frames if not runtime(f)), frames[0])
        named = place(top)
        if own and own[0] is not top:
            named += " from " + place(own[0])
        parts.append(named)
    return report["kind"], tuple(sorted(set(parts)))


def involves_us(report, classify):
    for title, frames in report["stacks"]:
        if ORIGIN.match("  " + title) or title.startswith("Location"):
            continue
        if any(classify.ours(f) for f in frames):
            return True
    return False


def test_of(report, classify):
    """The first test body or program entry of ours that any stack of the report passes through."""
    for _, frames in report["stacks"]:
        for f in frames:
            if classify.ours(f) and (f["file"].endswith("_test.cpp") or f["function"] in ("main",)):
                return place(f)
    return "?"


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    classify = classifier(argv[1], argv[2])
    groups = collections.OrderedDict()
    for path in sorted(glob.glob(os.path.join(argv[3], "*"))):
        for report in parse(path):
            key = signature(report, classify)
            group = groups.setdefault(key, {"count": 0, "pids": set(), "first": report, "tests": set(),
                                            "ours": False})
            group["count"] += 1
            group["pids"].add((path, report["pid"]))
            group["tests"].add(test_of(report, classify))
            group["ours"] |= involves_us(report, classify)
    total = sum(g["count"] for g in groups.values())
    if not groups:
        print("ThreadSanitizer: no report (suppressed ones aside).")
        return 0
    ours = sum(1 for g in groups.values() if g["ours"])
    print("ThreadSanitizer: %d reports, %d distinct (%d with our code in what raced, %d only in libraries):"
          % (total, len(groups), ours, len(groups) - ours))
    ordered = sorted(groups.items(), key=lambda item: (not item[1]["ours"], -item[1]["count"]))
    for n, ((kind, parts), group) in enumerate(ordered, 1):
        print()
        print("%d. [%s] %s, %d times in %d processes" % (n, "ours" if group["ours"] else "library", kind,
                                                        group["count"], len(group["pids"])))
        for p in parts:
            print("     " + p)
        tests = sorted(t for t in group["tests"] if t != "?")
        if tests:
            print("   seen in: " + ", ".join(tests[:6]) + (" ..." if len(tests) > 6 else ""))
        print("   first report: %s" % group["first"]["file"])
    print()
    print("Full reports, one per distinct race:")
    for n, (_, group) in enumerate(ordered, 1):
        print()
        print("--- %d." % n)
        print("\n".join(group["first"]["lines"]))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
