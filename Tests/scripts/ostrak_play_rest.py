#!/usr/bin/env python3
"""Plays Rest.play headless: the first day in the shelter, nobody ordered.

    ostrak_play_rest.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log:
  - exit 0; both stools were given their rest action;
  - a stool never holds two dwellers at once: each rest on it ("<dweller>
    rests on <stool>") ends before the next begins there, and every rest
    that began also ended;
  - at one moment two dwellers rest on the two stools at the same time,
    each on a stool the other had not reserved (whichever dwellers the
    morning's walks bring there, and in whichever order);
  - no dweller rests twice;
  - the run holds a game controller ("--gamepad"): the left stick's orders
    ("Gamepad: <dweller> goes to (x, z)") walk the selected dweller along
    the ground floor, then to the upper floor over a ladder or stairs
    (the path logged for that order), where it arrives;
  - the first frame written after that arrival (a frame every 30, read by
    the independent PNG reader into numpy) shows a figure's dark red bar
    just above the point where the game logged the arrival on screen.
"""
import os
import re
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
import png_reader  # noqa: E402

REST = re.compile(r"Main script: (\S+) rests on (\S+)$")
ENDED = re.compile(r"Main script: the rest on (\S+) ends$")
STICK = re.compile(r"Gamepad: (\S+) goes to \((\S+), (\S+)\), speed mode \d$")
PATH = re.compile(r"Dweller (\S+) walks the path (.*)$")
ARRIVED = re.compile(r"Dweller (\S+) arrived at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)")
FRAME = re.compile(r"Ostrak: frame (\d+) written$")
# A figure's HP bar over its head (dark red), about 87 pixels of it at
# 640 x 360.
BAR_PIXELS = 87
# The walking levels of the sample shelter's two floors.
GROUND_Z, UPPER_Z = -40.0, -36.0


def stick_walks(lines, frames):
    """None when the stick walked a dweller along the ground floor and then
    up a ladder or stairs to the upper floor, where it arrived; else what is
    missing."""
    orders = [(i, m) for i, m in ((i, STICK.search(l)) for i, l in enumerate(lines)) if m]
    floor = [i for i, m in orders if abs(float(m.group(3)) - GROUND_Z) < 0.1]
    up = [(i, m.group(1)) for i, m in orders if abs(float(m.group(3)) - UPPER_Z) < 0.1 and floor and i > floor[0]]
    if not floor or not up:
        return "no stick order along the ground floor and then up: %s" % [m.group(0) for _, m in orders]
    at, dweller = up[0]
    # The path logged for the order up, just before its line.
    path = next((PATH.search(l) for l in reversed(lines[:at]) if PATH.search(l)), None)
    if not path or path.group(1) != dweller or not re.search(r"(Ladder|Stairs) \(\S+, -36\.0\)", path.group(2)):
        return "the stick's order up did not climb: %s" % (path.group(0) if path else None)
    arrived = [(i, m) for i, m in ((i, ARRIVED.search(l)) for i, l in enumerate(lines)) if m and i > at and
               m.group(1) == dweller]
    if not arrived or abs(float(arrived[0][1].group(3)) - UPPER_Z) > 0.1:
        return "%s did not arrive on the upper floor: %s" % (dweller, arrived[0][1].group(0) if arrived else None)
    return bar_at_arrival(lines, *arrived[0], frames)


def bar_at_arrival(lines, at, arrival, frames):
    """None when the first frame written after the arrival shows a bar's
    worth of dark red in the figure's column (where the game logged it on
    screen; the camera may have glided up or down since), a floor's height
    above the lowest bar of the frame (the dwellers left below)."""
    frame = next((m.group(1) for m in (FRAME.search(l) for l in lines[at:]) if m), None)
    if frame is None:
        return "no frame written after the arrival"
    width, height, rows = png_reader.read(os.path.join(frames, "frame-%06d.png" % int(frame)))
    pixels = numpy.frombuffer(b"".join(bytes(r) for r in rows), dtype=numpy.uint8).reshape(height, width, -1)
    r, g, b = (pixels[:, :, k].astype(int) for k in range(3))
    bar = (r >= 80) & (r <= 130) & (g < 40) & (b < 40)
    x = int(float(arrival.group(4)) * width)
    column = bar[:, max(0, x - 60):x + 60].sum(axis=1)
    lit = numpy.nonzero(bar.sum(axis=1))[0]
    top = numpy.nonzero(column)[0]
    if not len(top):
        return "frame %s shows no bar in the column of the arrival (x %d)" % (frame, x)
    upper = int(column[top[0]:top[0] + 8].sum())
    if upper < 0.7 * BAR_PIXELS or lit[-1] - top[0] < 50:
        return "frame %s: the highest bar at x %d (row %d, %d pixels) is not a floor above the lowest (row %d)" % (
            frame, x, top[0], upper, lit[-1])
    return None


def main():
    ostrak, sample, work = sys.argv[1:4]
    frames = os.path.join(work, "frames")
    returncode, lines = play(ostrak, sample, work, "Rest.play", options=["--screenshots", frames, "--every", "30"])
    problems = log_faults(lines) + promise_problems("Rest.play", lines)
    if returncode != 0:
        problems.append("exit status %d" % returncode)
    for stool in ("Stool01", "Stool02"):
        if "Main script: %s offers a rest" % stool not in lines:
            problems.append("%s was not given its rest action" % stool)
    rests = []
    seated = {}
    together = []  # the stools' sitters whenever both were taken
    for line in lines:
        begun, ended = REST.search(line), ENDED.search(line)
        if begun:
            dweller, stool = begun.groups()
            rests.append((dweller, stool))
            if stool in seated:
                problems.append("%s sits on %s beside %s" % (dweller, stool, seated[stool]))
            seated[stool] = dweller
            if len(seated) == 2 and len(set(seated.values())) == 2:
                together.append(dict(seated))
        elif ended:
            if seated.pop(ended.group(1), None) is None:
                problems.append("a rest on %s ends that never began" % ended.group(1))
    if not together:
        problems.append("never two dwellers on the two stools at the same time: %r" % rests)
    if len(set(d for d, _ in rests)) != len(rests):
        problems.append("a dweller rested twice: %r" % rests)
    if seated:
        problems.append("rests never ended: %r" % seated)
    if "Host: a game controller is held (gamepad and touch input)" not in lines:
        problems.append("the game was not told of the held controller")
    walked = stick_walks(lines, frames)
    if walked:
        problems.append(walked)
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "play.log"))
        return 1
    print("rests: %s; both stools taken at once by %s" % (", ".join("%s on %s" % r for r in rests),
                                                          " and ".join(sorted(together[0].values()))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
