#!/usr/bin/env python3
"""Plays the sample events file of the application's lifecycle (focus, the
audio session's interruptions, minimise and restore) through the host with
the options its header names, and reads the messages the host posts to the
game thread (--message-log) and its log.

    host_lifecycle_events.py OSTRAK SAMPLE_DIR EVENTS_FILE

- The messages: the start (9, 10, 28, 39), then focus lost (13, 23) and gained
  (24, 14), the interruption's beginning (sound suspend, 23) and end (sound
  resume, 24), the background (15) and the front (16), the close (15, 11);
  the focus gained while the game is in front posts nothing.
- The log: "Badges were reset." once for each focus gained (two); each
  interruption's line before the session's deactivation or activation; the
  minimised window's hidden line before the restored window's shown line.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ostrak, sample, events = sys.argv[1], sys.argv[2], sys.argv[3]

EXPECTED = ["9 1280 720 12 0", "10", "28 en", "39 -1.0000 -1.0000", "13", "23", "24", "14", "23", "24", "15", "16",
            "15", "11"]
WINDOW = "<MyWindow: frame = (0 0; 1280 720)>"
IN_ORDER = ["Audio session interruption begins", "Audio session deactivated", "Audio session interruption ends",
            "Audio session activated", "Window just hidden: " + WINDOW, "Window just shown: " + WINDOW]


def header_options(path):
    """The options of the command line the file's header names."""
    with open(path) as f:
        for line in f:
            match = re.match(r"#\s+Ostrak (.*)$", line)
            if match:
                words = shlex.split(match.group(1))
                at = words.index("--events")
                return words[:at] + ["--events", path] + words[at + 2:]
    sys.exit("no command line in the header of %s" % path)


work = tempfile.mkdtemp(prefix="lifecycle")
failures = []
try:
    log = os.path.join(work, "messages.log")
    command = [ostrak] + header_options(events) + ["--data", os.path.join(sample, "packed"), "--documents",
                                                   os.path.join(work, "docs"), "--message-log", log]
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
    err = done.stderr.decode(errors="replace")
    lines = [l.rstrip() for l in err.splitlines()]
    with open(log) as f:
        messages = f.read().splitlines()
    if done.returncode != 0:
        failures.append("exit %d:\n%s" % (done.returncode, err[-3000:]))
    if messages != EXPECTED:
        failures.append("messages %s, wanted %s" % (messages, EXPECTED))
    resets = sum(l.endswith("Badges were reset.") for l in lines)
    if resets != 2:
        failures.append("%d lines \"Badges were reset.\", wanted one for each of the two focus-gained" % resets)
    at = 0
    for wanted in IN_ORDER:
        found = next((i for i in range(at, len(lines)) if lines[i].endswith(wanted)), None)
        if found is None:
            failures.append("no line %r after line %d" % (wanted, at))
            break
        at = found + 1
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
