#!/usr/bin/env python3
"""The Metal device as a player's uncapped run drives it: the machine's clock
(--clock wall) and no cap (--uncapped), so no present waits for the Metal
stand-in's GPU thread and the render thread runs as far ahead of it as the
layer's drawables allow. (On the game clock every present waits for the GPU
thread, and the device's dynamic buffers can never run out there.)

    ostrak_metal_uncapped.py OSTRAK SAMPLE_DIR WORK_DIR

Plays SampleData/play/MetalUncapped.play with the options its header names,
headless. Checked: exit 0, the script played through, the closing line names
the Metal stand-in with no validation error, a clean log (ostrak_log_checks)
and no warning or error line (the video's resync notice aside, as on every
run on the machine's clock: ostrak_intro_device_mixer.wall_clock_faults),
"Out of metal buffers!" among them: the device
hands out a dynamic buffer only once the GPU has finished with it, and its
pool must hold the frames the drawables let the render thread keep in flight.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_intro_device_mixer import header_options, wall_clock_faults  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_run import stop_context  # noqa: E402

PLAY = "MetalUncapped.play"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    play = os.path.join(sample, "play", PLAY)
    options = header_options(play)
    wanted = ["--device", "metal", "--clock", "wall", "--uncapped"]
    if not options or any(w not in options for w in wanted):
        print("%s's header does not name %s: %s" % (PLAY, " ".join(wanted), options))
        return 1
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents"), "--size", "640x360"] + options + ["--play", play]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = [l.strip() for l in (done.stdout + done.stderr).splitlines()]
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write("\n".join(log) + "\n")
    problems = log_faults(log)
    faults = wall_clock_faults(log)
    if faults:
        problems.append("the run logs %d warning or error lines, the first %s" % (len(faults), faults[:3]))
    if done.returncode != 0 or not any(re.search(r"the script .*%s played through" % PLAY, l) for l in log):
        problems.append("exit %d, not played through: %s" % (done.returncode, stop_context(log)))
    closing = [l for l in log if l.startswith("Ostrak: ") and " frames in " in l]
    if not closing or "on the Metal stand-in (0 validation errors) device" not in closing[-1]:
        problems.append("the run does not close on the Metal stand-in without validation errors: %r" % closing[-1:])
    else:
        print(closing[-1])
    for problem in problems:
        print(problem)
    if problems:
        print("log kept in %s" % os.path.join(work, "play.log"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
