#!/usr/bin/env python3
"""Plays LineOfSight.play headless on the sample data and checks the line
the shelter's script logs once the day begins: three lines of sight cast
straight down onto the sample terminal (a 0.6 x 1.2 x 0.4 box mesh whose
rough line-of-sight type is "Face" and exact type "Box", written by name in
its template):
  - the rough query meets the terminal's top face, 1.20 above its foot;
  - the exact query meets its collision box (the template's default unit
    box), 1.00 above;
  - a line 1.5 to the side passes.
and the walk of a helper over the shelter scene's walk map (8 x 6 tiles of
2, origin -7, -5, two tiles blocked in the middle row) with the script
character controller: it sets off from -3, -1 and stops at the centre of
the destination's tile, 5, 3 (a scene whose walk map is not kept leaves
the controller without one, and it stops where it started).

  ostrak_line_of_sight.py HOST SAMPLE_DIR
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

EXPECTED = "Line of sight onto Terminal: faces 1.20, box 1.00, beside clear"
WALK = ["Walk map: a walker sets off from -3, -1 for 5, 3", "Walk map: the walker stops at 5.0, 3.0"]


def main():
    host, sample = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="brenil_los_")
    atexit.register(shutil.rmtree, work, True)
    command = play_command(host, sample, work, "LineOfSight.play")
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600,
                         env=dict(os.environ, ALSOFT_DRIVERS="null"))
    log = run.stdout.decode("utf-8", "replace")
    lines = [l for l in log.splitlines() if l.startswith("Line of sight onto Terminal:")]
    if run.returncode != 0:
        print("the host ended with %d\n%s" % (run.returncode, log[-3000:]))
        return 1
    if lines != [EXPECTED]:
        print("expected once: %s\nfound: %r" % (EXPECTED, lines))
        return 1
    faults = log_faults(log.splitlines()) + promise_problems("LineOfSight.play", log.splitlines())
    if faults:
        print("\n".join(faults))
        return 1
    walk = [l for l in log.splitlines() if l.startswith("Walk map:")]
    if walk != WALK:
        print("expected the walk: %r\nfound: %r" % (WALK, walk))
        return 1
    print(EXPECTED)
    print("\n".join(walk))
    return 0


if __name__ == "__main__":
    sys.exit(main())
