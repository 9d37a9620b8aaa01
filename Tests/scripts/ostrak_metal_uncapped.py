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
run on the machine's clock: ostrak_wall_clock_run.wall_clock_faults),
"Out of metal buffers!" among them: the device hands out a dynamic buffer
only once the GPU has finished with it, and its pool must hold the frames
the drawables let the render thread keep in flight.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_wall_clock_run import play_header_run, report  # noqa: E402

PLAY = "MetalUncapped.play"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    _, log, problems = play_header_run(ostrak, sample, work, PLAY, [], env,
                                       ["--device", "metal", "--clock", "wall", "--uncapped"])
    problems = log_faults(log) + problems
    closing = [l for l in log if l.startswith("Ostrak: ") and " frames in " in l]
    if not closing or "on the Metal stand-in (0 validation errors) device" not in closing[-1]:
        problems.append("the run does not close on the Metal stand-in without validation errors: %r" % closing[-1:])
    else:
        print(closing[-1])
    return report(problems, work)


if __name__ == "__main__":
    sys.exit(main())
