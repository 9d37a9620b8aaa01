#!/usr/bin/env python3
"""Plays Rest.play headless: the first day in the shelter, nobody ordered.

    ostrak_play_rest.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log:
  - exit 0; both stools were given their rest action;
  - the first two rests ("<dweller> rests on <stool>") are two different
    dwellers on the two stools: each found a stool the other had not
    reserved (the sample's third dweller waits until a stool is free);
  - a stool never holds two dwellers: each rest on it ends before the next
    begins there, and every rest that began also ended;
  - the run holds a game controller ("--gamepad"): the left stick's orders
    ("Gamepad: <dweller> goes to (x, z)") walk the selected dweller along
    the ground floor, then to the upper floor over a ladder or stairs
    (the path logged for that order), where it arrives.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play  # noqa: E402

REST = re.compile(r"Main script: (\S+) rests on (\S+)$")
ENDED = re.compile(r"Main script: the rest on (\S+) ends$")
STICK = re.compile(r"Gamepad: (\S+) goes to \((\S+), (\S+)\), speed mode \d$")
PATH = re.compile(r"Dweller (\S+) walks the path (.*)$")
ARRIVED = re.compile(r"Dweller (\S+) arrived at \((\S+), (\S+)\)")
# The walking levels of the sample shelter's two floors.
GROUND_Z, UPPER_Z = -40.0, -36.0


def stick_walks(lines):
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
    arrived = [m for m in (ARRIVED.search(l) for l in lines[at:]) if m and m.group(1) == dweller]
    if not arrived or abs(float(arrived[0].group(3)) - UPPER_Z) > 0.1:
        return "%s did not arrive on the upper floor: %s" % (dweller, arrived[0].group(0) if arrived else None)
    return None


def main():
    ostrak, sample, work = sys.argv[1:4]
    returncode, lines = play(ostrak, sample, work, "SampleScenario", "Rest.play", options=["--gamepad"])
    problems = []
    if returncode != 0:
        problems.append("exit status %d" % returncode)
    for stool in ("Stool01", "Stool02"):
        if "Main script: %s offers a rest" % stool not in lines:
            problems.append("%s was not given its rest action" % stool)
    rests = []
    seated = {}
    for line in lines:
        begun, ended = REST.search(line), ENDED.search(line)
        if begun:
            dweller, stool = begun.groups()
            rests.append((dweller, stool))
            if stool in seated:
                problems.append("%s sits on %s beside %s" % (dweller, stool, seated[stool]))
            seated[stool] = dweller
        elif ended:
            if seated.pop(ended.group(1), None) is None:
                problems.append("a rest on %s ends that never began" % ended.group(1))
    first = rests[:2]
    if len(first) != 2 or len(set(d for d, _ in first)) != 2 or set(s for _, s in first) != {"Stool01", "Stool02"}:
        problems.append("expected two dwellers on the two stools first, saw %r" % rests)
    if seated:
        problems.append("rests never ended: %r" % seated)
    if "Host: a game controller is held (gamepad and touch input)" not in lines:
        problems.append("the game was not told of the held controller")
    walked = stick_walks(lines)
    if walked:
        problems.append(walked)
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "play.log"))
        return 1
    print("rests: %s" % ", ".join("%s on %s" % r for r in rests))
    return 0


if __name__ == "__main__":
    sys.exit(main())
