#!/usr/bin/env python3
"""Runs a new game headless on the sample data until its first day has run
for 300 frames and reads the sample "Main" script's log: after the shelter
has loaded (its terminal labelled by the terminal's UI controller once the
terminal is set up) the script must have read the main parameters, walked the scene's
dwellers (the scenario's), added an item action by its class name and logged
a diary entry, and the run must end without a single script error.

Usage: ostrak_main_road.py <Ostrak> <work dir>
Exit status 0 when every line is there, in order, and no script failed.
"""
import os
import re
import subprocess
import sys

EXPECTED = [
    r"Main script: switching to scene SampleShelter",
    r"Sample shelter: terminal labelled, the label's top [0-9.]+ above its world UI",
    r"Main script: cells [0-9.]+ x [0-9.]+, a day of [0-9.]+ s",
    r"Main script: dweller 0 \S+ \(\w+\)",
    r"Main script: the stove offers SampleWarmUpAction",
    r"Main script: diary entry logged, days since 0, heard by [1-9][0-9]* dweller\(s\)",
    r"Main script: closing after [0-9]+ ticks",
    r"Main script: 0 script errors",
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    play = os.path.join(work, "first-day.play")
    with open(play, "w") as f:
        f.write("wait-for state ShelterDay 3000\nwait-for element BUTTON_OK 600\ntap @BUTTON_OK\nwait 300\n")
    run = subprocess.run([game, "--new-game", "SampleScenario", "--play", play, "--uncapped", "--device", "null", "--documents",
                          os.path.join(work, "documents")],
                         capture_output=True, text=True, env=env, timeout=900)
    log = (run.stdout + run.stderr).splitlines()
    if run.returncode != 0:
        print("\n".join(log[-60:]))
        return 1
    at = 0
    for pattern in EXPECTED:
        while at < len(log) and not re.search(pattern, log[at]):
            at += 1
        if at == len(log):
            print("missing, in order: %s\n%s" % (pattern, "\n".join(l for l in log if "Main script" in l)))
            return 1
    failures = [l for l in log if "LUA_ERROR" in l or "LUA: error" in l]
    if failures:
        print("script failures:\n" + "\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
