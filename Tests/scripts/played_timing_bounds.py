#!/usr/bin/env python3
"""The timing bounds of the played checks, on made-up measurements: each
passes the times a run on the game clock gives and fails when one of them
is shifted by a frame of that clock (or the path by a quantisation step).

    played_timing_bounds.py

Cases:
  - the intro clip's tone against its first picture (ostrak_play_main_road):
    leading it by the pipeline's two frames, a little late within half a
    frame, a frame late, a frame early, two frames too short;
  - the hammer's strikes against the craft loop's grid (ostrak_play_meal):
    each strike in the first frame past its point, then one of them a frame
    late, one missing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import CLIP_SECONDS, GAME_FRAME, TONE_LEAD, intro_timing  # noqa: E402
from ostrak_play_meal import LOOP, strike_problems  # noqa: E402


def strikes(shift_at=None, drop_at=None):
    """Strikes at a quarter and three quarters of each 1 s loop, each heard
    at the first frame boundary past its point (the run starts 0.3 s into
    a frame), one of them later by a frame or left out."""
    times = []
    for k in range(12):
        point = 0.25 + k * LOOP / 2
        frames = int((point + 0.3 * GAME_FRAME) / GAME_FRAME) + 1
        heard = frames * GAME_FRAME - 0.3 * GAME_FRAME
        if k == shift_at:
            heard += GAME_FRAME
        if k != drop_at:
            times.append(heard)
    return times


CASES = [
    ("intro on time", lambda: intro_timing(2.0, [(2.0 - TONE_LEAD, CLIP_SECONDS)]), True),
    ("intro within the frame", lambda: intro_timing(2.0, [(2.0 - TONE_LEAD + 0.4 * GAME_FRAME, CLIP_SECONDS)]), True),
    ("intro a frame late", lambda: intro_timing(2.0, [(2.0 - TONE_LEAD + GAME_FRAME, CLIP_SECONDS)]), False),
    ("intro a frame early", lambda: intro_timing(2.0, [(2.0 - TONE_LEAD - GAME_FRAME, CLIP_SECONDS)]), False),
    ("intro a frame short", lambda: intro_timing(2.0, [(2.0 - TONE_LEAD, CLIP_SECONDS - 2 * GAME_FRAME)]), False),
    ("intro silent", lambda: intro_timing(2.0, []), False),
    ("strikes on the grid", lambda: strike_problems(strikes()), True),
    ("a strike a frame late", lambda: strike_problems(strikes(shift_at=5)), False),
    ("a strike missing", lambda: strike_problems(strikes(drop_at=5)), False),
]


def main():
    failed = []
    for name, run, passes in CASES:
        problems = run()
        if (not problems) != passes:
            failed.append("%s: expected %s, got %s" % (name, "a pass" if passes else "a failure", problems or "a pass"))
    for line in failed:
        print("FAIL:", line)
    print("%d of %d cases as expected" % (len(CASES) - len(failed), len(CASES)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
