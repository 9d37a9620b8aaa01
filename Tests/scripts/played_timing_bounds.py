#!/usr/bin/env python3
"""The timing bounds of the played checks, on made-up measurements: each
passes the times a run on the game clock gives and fails when one of them
is shifted by a frame of that clock (or the path by a quantisation step).

    played_timing_bounds.py

Cases:
  - the intro clip's tone against its first picture (ostrak_play_main_road):
    starting with it, a little late within half a frame, a frame late, a
    frame early, two frames too short;
  - the hammer's strikes against the craft loop's grid (ostrak_play_meal):
    each strike in the first frame past its point, then one of them a frame
    late, one missing;
  - the multiplayer courier's path (ostrak_play_multiplayer): the proxy on
    the chords between the server's positions a network step apart, each
    within half a quantisation step, round a corner; one of them a step
    further off; a chord across two network steps, which cuts the corner;
  - the window's drag (ostrak_input_peers): the press, the moves and the
    release frames apart give one camera drag, then a walk and a run order;
    the release in the press's frame makes it a tap (a walk order), and a
    drag that leaves the camera where it was fails too;
  - the two devices' frames of one played frame (ostrak_metal_frames): a
    walking figure drawn alike, with an outline on OpenGL ES alone where its
    outline pass drew (the figure's tiles), the same outline where the pass
    drew nowhere, a lit patch missing on Metal outside the outline's tiles,
    the Metal frame a frame later (the figure a pixel on), a level of 3
    brighter, upside down, an outline too large to be one.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import CLIP_SECONDS, GAME_FRAME, TONE_LEAD, intro_timing  # noqa: E402
from ostrak_play_meal import LOOP, strike_problems  # noqa: E402
from ostrak_metal_frames import TILE_COLUMNS, TILE_ROWS, frame_faults  # noqa: E402
from ostrak_input_peers import check_gestures  # noqa: E402
from ostrak_play_multiplayer import path_problems  # noqa: E402
import numpy  # noqa: E402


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


def frame(at, outline=0, brighter=0):
    """A 320 x 180 frame of a walking figure (an orange block whose left edge is
    at column `at`) on a grey wall with a lit band above, the figure outlined
    `outline` pixels wide in green (light added, as OpenGL ES's outline pass
    adds it), every pixel `brighter` levels up."""
    picture = numpy.full((180, 320, 3), 77, dtype=int)
    picture[10:30, :, :] = (120, 30, 20)
    picture[80:140, at:at + 20, :] = (200, 104, 42)
    if outline:
        ring = numpy.zeros((180, 320), dtype=bool)
        ring[80 - outline:140 + outline, at - outline:at + 20 + outline] = True
        ring[80:140, at:at + 20] = False
        picture[ring, 1] += 128
    return numpy.clip(picture + brighter, 0, 255)


def figure_tiles(at, outline):
    """The outline pass's tiles over the 320 x 180 frame's figure and its
    outline, as the host writes them (the top row first)."""
    rows = []
    for r in range(TILE_ROWS):
        top, bottom = r * 180 / TILE_ROWS, (r + 1) * 180 / TILE_ROWS
        row = ""
        for c in range(TILE_COLUMNS):
            left, right = c * 320 / TILE_COLUMNS, (c + 1) * 320 / TILE_COLUMNS
            covered = bottom > 80 - outline and top < 140 + outline and right > at - outline and \
                left < at + 20 + outline
            row += "#" if covered else "."
        rows.append(row)
    return rows


def patch(picture):
    """The frame with a lit patch (a lamp's glow) away from the figure."""
    picture = picture.copy()
    picture[40:52, 200:230, :] = numpy.minimum(picture[40:52, 200:230, :] + 60, 255)
    return picture


def gestures(drag):
    """The window's log lines of the gestures: the portrait's selection, the
    drag as it arrived, the floor's click and right click."""
    return ["Dweller Cook*105 selected"] + drag + ["Dweller Cook*105 ordered to walk to (3.10, 2.80)",
                                                   "Dweller Cook*105 ordered to run to (3.10, 2.80)"]


DRAGGED = ["Camera dragged from (0.00, 0.00) to (-2.41, 0.62)"]
# The release in the press's frame: a tap on the floor, a walk order.
TAPPED = ["Dweller Cook*105 ordered to walk to (1.20, 2.90)"]
# A drag that left the camera where it was.
UNMOVED = ["Camera dragged from (0.00, 0.00) to (0.00, 0.00)"]


# The courier's path: the server walks 0.0629 m a frame along x, turns a
# corner and goes back diagonally; a network step samples it every 3 or 4
# frames (0.1 s of 35 frames a second); the encoding's step is that of the
# sample's world box.
COURIER_STEP = 225.0 / 65535.0


def courier(apart=(3, 4), off_at=None):
    """The server's path (a position a frame) and what the proxy shows: four
    points along each chord between the samples `apart` frames apart in
    turn, each moved half an encoding step (its rounding), the one at
    `off_at` a step further, sideways."""
    server = [(4.5 + 0.0629 * k, 0.0, -36.0) for k in range(18)]
    corner = server[-1]
    server += [(corner[0] - 0.0503 * k, 0.0, -36.0 - 0.0673 * k) for k in range(1, 18)]
    samples, k, turn = [0], 0, 0
    while k + apart[turn % len(apart)] < len(server):
        k += apart[turn % len(apart)]
        turn += 1
        samples.append(k)
    shown = []
    for a, b in zip(samples, samples[1:]):
        for t in (0.0, 0.25, 0.5, 0.75):
            p = [server[a][i] + t * (server[b][i] - server[a][i]) for i in range(3)]
            p[1] += COURIER_STEP / 2
            if len(shown) == off_at:
                p[1] += COURIER_STEP
            shown.append(tuple(p))
    return server, shown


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
    ("the courier on its chords", lambda: path_problems(*courier(), COURIER_STEP), True),
    ("the courier a step further off", lambda: path_problems(*courier(off_at=30), COURIER_STEP), False),
    ("a chord across two network steps", lambda: path_problems(*courier(apart=(8,)), COURIER_STEP), False),
    ("a drag frames apart", lambda: check_gestures(gestures(DRAGGED), "window"), True),
    ("the release in the press's frame", lambda: check_gestures(gestures(TAPPED), "window"), False),
    ("a drag that moves no camera", lambda: check_gestures(gestures(UNMOVED), "window"), False),
    ("frames alike", lambda: frame_faults(frame(20), frame(20)), True),
    ("an outline on OpenGL ES alone", lambda: frame_faults(frame(20, outline=1), frame(20), figure_tiles(20, 1)),
     True),
    ("an outline where the outline pass drew nowhere", lambda: frame_faults(frame(20, outline=1), frame(20)), False),
    ("a lit patch missing on Metal beside an outline",
     lambda: frame_faults(patch(frame(20, outline=1)), frame(20), figure_tiles(20, 1)), False),
    ("the Metal frame a frame later", lambda: frame_faults(frame(20), frame(21)), False),
    ("the Metal frame 3 levels brighter", lambda: frame_faults(frame(20), frame(20, brighter=3)), False),
    ("the Metal frame upside down", lambda: frame_faults(frame(20), frame(20)[::-1]), False),
    ("more than an outline", lambda: frame_faults(frame(20, outline=8), frame(20), figure_tiles(20, 8)), False),
    ("a lone pixel 9 levels apart", lambda: frame_faults(frame(20), lone(frame(20), [(40, 50)], 9)), True),
    ("a lone pixel 20 levels apart", lambda: frame_faults(frame(20), lone(frame(20), [(40, 50)], 20)), False),
    ("five lone pixels", lambda: frame_faults(frame(20), lone(frame(20), [(10, 10 * i) for i in range(1, 6)], 9)),
     False),
]


def lone(picture, places, levels):
    """The frame with each pixel at places (y, x) brighter by levels."""
    picture = picture.copy()
    for y, x in places:
        picture[y, x] = numpy.minimum(picture[y, x] + levels, 255)
    return picture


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
