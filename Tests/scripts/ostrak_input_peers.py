#!/usr/bin/env python3
"""The shelter's touch input driven by real peers: the host's SDL window on
an X server (Xvfb) with mouse events from xdotool, and the same gestures
headless through an --events script.

    ostrak_input_peers.py OSTRAK SAMPLE_DIR EVENTS_FILE

In the sample shelter (640 x 360) a tap on the first dweller's portrait
selects her; a drag across the floor is a camera drag, never a tap; a click
on the floor gives exactly one walk order and a right click one run order.
The game's log (standard error) must show each: "Dweller ... selected",
"Camera dragged from ...", "Dweller ... ordered to walk/run to ...". The
shipped sample events file (EVENTS_FILE) must select a dweller and order her
to walk. The window part skips (with a note) when Xvfb or xdotool is absent.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import XvfbSession  # noqa: E402

ostrak, sample, events_file = sys.argv[1], sys.argv[2], sys.argv[3]
work = tempfile.mkdtemp(prefix="inputpeers")
failures = []
PORTRAIT = (220, 45)
FLOOR = (450, 200)


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_for(condition, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def host(log, env, *arguments):
    command = [ostrak, "--size", "640x360", "--documents", os.path.join(work, "docs"), "--data",
               os.path.join(sample, "packed"), "--language", "en", "--scene", "SampleShelter"] + list(arguments)
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=open(log, "w"))


def game_lines(log):
    return [line for line in read(log).splitlines()
            if line.startswith("Dweller ") or line.startswith("Camera dragged")]


def check_gestures(lines, what):
    """After the selection: a drag (no order), one walk order, one run order."""
    selected = [i for i, line in enumerate(lines) if line.endswith(" selected")]
    if not selected:
        failures.append("%s: nobody selected: %s" % (what, lines))
        return
    rest = lines[selected[0] + 1:]
    orders = [line for line in rest if " ordered to " in line]
    drags = [line for line in rest if line.startswith("Camera dragged")]
    if len(drags) != 1 or not rest or not rest[0].startswith("Camera dragged"):
        failures.append("%s: the drag before any order, once: %s" % (what, rest))
    if [o.split(" ordered to ")[1].split()[0] for o in orders] != ["walk", "run"]:
        failures.append("%s: wanted one walk order then one run order: %s" % (what, rest))


# ---------------------------------------------------------------------------
# Headless: the shipped sample file, then the gestures through --events.

log = os.path.join(work, "sample.log")
run = host(log, os.environ, "--headless", "--device", "gles", "--events", events_file, "--seconds", "18")
run.wait(timeout=600)
lines = game_lines(log)
if run.returncode != 0 or not any(line.endswith(" selected") for line in lines) or \
        not any(" ordered to walk to " in line for line in lines):
    failures.append("sample events file: exit %s, %s\n%s" % (run.returncode, lines, read(log)[-2000:]))

# The opening (the night, then the morning) takes the first taps: the
# portrait is tapped until the day has come, then the gestures follow.
script = os.path.join(work, "gestures.events")
with open(script, "w") as f:
    for t in (8, 10, 12, 14):
        f.write("%d click %d %d\n" % (t, PORTRAIT[0], PORTRAIT[1]))
    f.write("16.0 press 200 200\n16.1 drag 260 190\n16.2 drag 320 180\n16.3 release 320 180\n")
    f.write("17.5 click %d %d\n19.0 click %d %d right\n" % (FLOOR + FLOOR))
log = os.path.join(work, "headless.log")
run = host(log, os.environ, "--headless", "--device", "gles", "--events", script, "--seconds", "22")
run.wait(timeout=600)
if run.returncode != 0:
    failures.append("headless gestures: exit %s\n%s" % (run.returncode, read(log)[-2000:]))
check_gestures(game_lines(log), "headless --events")

# ---------------------------------------------------------------------------
# The window under Xvfb, with xdotool's mouse.

if not XvfbSession.available("xdotool"):
    print("window part skipped: Xvfb or xdotool missing")
else:
    xvfb = XvfbSession()
    env = xvfb.env
    x = xvfb.x

    log = os.path.join(work, "window.log")
    process = host(log, env, "--seconds", "600")
    try:
        # A sanitizer build beside the rest of the suite is slow to open its window.
        window = 0
        if wait_for(lambda: x("search", "--class", "^Ostrak$") != "", 300):
            window = int(x("search", "--class", "^Ostrak$").split()[0])
        if not window:
            failures.append("no window\n" + read(log)[-2000:])
            raise RuntimeError
        x("windowfocus", "--sync", window)

        def click(point, button=1):
            x("mousemove", "--window", window, point[0], point[1], "click", button)

        def count(kind):
            return len([line for line in game_lines(log) if kind in line])

        # The portrait, again until the day takes taps.
        if not wait_for(lambda: (click(PORTRAIT) or True) and
                        wait_for(lambda: count(" selected") > 0, 1.5), 300):
            failures.append("window: the portrait never selected: %s" % game_lines(log))
            raise RuntimeError

        def expect(action, kind, what):
            before = count(kind)
            action()
            if not wait_for(lambda: count(kind) > before, 120):
                failures.append("window %s: no '%s' line: %s" % (what, kind, game_lines(log)))

        def drag():
            x("mousemove", "--window", window, 200, 200, "mousedown", 1)
            for step in range(1, 6):
                x("mousemove", "--window", window, 200 + 24 * step, 200 - 4 * step)
                time.sleep(0.05)
            x("mouseup", 1)

        expect(drag, "Camera dragged", "drag")
        expect(lambda: click(FLOOR), "ordered to walk", "click")
        expect(lambda: click(FLOOR, 3), "ordered to run", "right click")
        time.sleep(1.0)  # no late orders
        check_gestures(game_lines(log), "window")
    except RuntimeError:
        pass
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                process.kill()
        xvfb.stop()

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
