#!/usr/bin/python3
"""A stand-in for the exiftool program in its -stay_open mode, for the bridge's protocol tests.

It reads the argument stream from standard input, records what it got, and answers each command as the plan
in $FAKE_EXIFTOOL_DIR/plan.json says. Plan keys (all optional):
  "ignore_stop": true   keep running after "-stay_open" "0"
  "ignore_term": true   ignore SIGTERM
  "replies": [ ... ]    one entry per command, in order; later commands get an empty reply. An entry:
      {"chunks": ["-A=1\n", "{ready}\n"], "pause": 0.05, "delay": 0.3, "then": "exit"}
    chunks are written and flushed one by one with `pause` seconds between them; "{ready}" stands for
    "{ready<id>}" of this command and "{id}" for its id alone (for markers split across chunks); `delay` waits before answering (and notes "early <id>" in events.txt when
    the next command has already arrived by then); "silent": true never answers; "then": "exit" ends.
Records: argv.json (the arguments), commands.bin (every byte read), events.txt (one event a line: "start" at
each start, then "command <id>", "early <id>", "stop", "exit", "eof"). A fake started again in the same folder
goes on with the plan's next reply.
"""
import json
import os
import re
import select
import signal
import sys
import time

folder = os.environ["FAKE_EXIFTOOL_DIR"]
plan_path = os.path.join(folder, "plan.json")
plan = json.load(open(plan_path)) if os.path.exists(plan_path) else {}
if plan.get("ignore_term"):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
with open(os.path.join(folder, "argv.json"), "w") as f:
    json.dump(sys.argv[1:], f)

record = open(os.path.join(folder, "commands.bin"), "ab", buffering=0)
events = open(os.path.join(folder, "events.txt"), "a", buffering=1)
pending = b""


def read_line():
    global pending
    while b"\n" not in pending:
        data = os.read(0, 4096)
        if not data:
            return None
        record.write(data)
        pending += data
    line, pending = pending.split(b"\n", 1)
    return line


def has_input():
    return bool(pending) or bool(select.select([0], [], [], 0)[0])


def out(data):
    os.write(1, data)


replies = plan.get("replies", [])
events.write("start\n")
# A fake started again (after an "exit") answers from where the plan left off.
with open(os.path.join(folder, "events.txt")) as seen:
    command = sum(1 for line in seen if line.startswith("command "))
previous = None
while True:
    line = read_line()
    if line is None:
        events.write("eof\n")
        break
    if previous == b"-stay_open" and line == b"0":
        events.write("stop\n")
        if not plan.get("ignore_stop"):
            break
    previous = line
    match = re.fullmatch(rb"-execute(\d*)", line)
    if not match:
        continue
    ident = match.group(1).decode()
    entry = replies[command] if command < len(replies) else {}
    command += 1
    events.write(f"command {ident}\n")
    if entry.get("delay"):
        time.sleep(entry["delay"])
        if has_input():
            events.write(f"early {ident}\n")
    if entry.get("silent"):
        continue
    chunks = entry.get("chunks", ["{ready}\n"])
    for i, chunk in enumerate(chunks):
        if i and entry.get("pause"):
            time.sleep(entry["pause"])
        out(chunk.replace("{ready}", "{ready" + ident + "}").replace("{id}", ident).encode("utf-8"))
    if entry.get("then") == "exit":
        events.write("exit\n")
        break
