#!/usr/bin/env python3
"""Ends ThreeDays.play on the game clock at frames where a speech bubble's
fade has just ended: the bubble's delete action marks it on the render
thread, and it crosses back to the game thread one frame later, one element
a frame. A run that ends within those frames still has the bubble (and the
font of its text) when the engine closes.

    ostrak_close_after_speech.py OSTRAK SAMPLE_DIR WORK_DIR

Each cut run:
- releases the waiting bubbles before the resources close ("BrenilRenderer:
  N deleted UI elements released at the close"; without that line the cut
  no longer falls on a bubble's end, and the frames below need moving);
- closes the resource manager ("ResourceManager closed") with nothing left
  referenced, and logs no fault of ostrak_log_checks.py (an assertion
  among them);
- ends as a run whose limit came before the play was through (exit 1 with
  the host's line saying so), not with a crash.
Exit status 0 when every check holds.
"""
import concurrent.futures
import os
import subprocess
import sys

from ostrak_log_checks import log_faults

# The game's frame a run ends at, and the bubbles waiting then: one bubble's
# fade ended a frame before 620; two bubbles ended together two frames before
# 1038. The launch's views (its splash and intro videos, 89 on the game clock)
# count toward --frames before them.
LAUNCH_VIEWS = 89
CUTS = [(LAUNCH_VIEWS + 620, 1), (LAUNCH_VIEWS + 1038, 2)]
SCENARIO = "SampleThreeDays"


def run_cut(ostrak, sample, work, frames, waiting):
    """The faults of one cut run, empty when it holds."""
    documents = os.path.join(work, "documents-%d" % frames)
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents", documents,
               "--size", "640x360", "--new-game", SCENARIO, "--play",
               os.path.join(sample, "play", "ThreeDays.play"), "--uncapped", "--frames", str(frames)]
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    lines = (done.stdout + done.stderr).splitlines()
    problems = []
    if done.returncode != 1 or not any("was not through when the run's limit came" in l for l in lines):
        problems.append("exit %d, not the cut run's 1 with its limit line" % done.returncode)
    released = "BrenilRenderer: %d deleted UI elements released at the close" % waiting
    if released not in lines:
        said = [l for l in lines if "deleted UI elements released" in l]
        problems.append("no \"%s\" (%s): either the close leaves them waiting, or the cut no longer falls "
                        "where they wait" % (released, said[0] if said else "none released"))
    if "ResourceManager closed" not in lines or any("ResourceManager not closed" in l for l in lines):
        problems.append("the resource manager did not close: %s"
                        % [l for l in lines if "ResourceManager" in l][-3:])
    problems += log_faults(lines)
    return ["frame %d: %s" % (frames, p) for p in problems]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(len(CUTS)) as pool:
        results = list(pool.map(lambda cut: run_cut(ostrak, sample, work, *cut), CUTS))
    problems = [p for result in results for p in result]
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        sys.exit(1)
    print("Both cut runs released the waiting bubbles and closed their resources")


if __name__ == "__main__":
    main()
