#!/usr/bin/env python3
"""Plays Build.play headless in the sample scenario and checks its log and
frames.

    ostrak_play_build.py OSTRAK SAMPLE_DIR WORK_DIR

1. Exit 0.
2. The crafting panel: with the knife chosen and its count raised, the
   frame shows "2" in the selected count (the region changes from the
   frame before the raise) and the scrap cell's count text.
3. The barricade ordered at the workbench takes its scrap, its
   construction is started at the fortification spot ("BarricadeSpot"),
   the dweller builds it there and the construction finishes.
4. The shelf: the placement mode opens with its ghost, the ghost dragged to
   the bay is placed with OK: the log shows the shelf's site placed in the
   bay, the dweller building it and the construction finishing. The frames
   show the ghost in the bay before the OK in its valid look (green, not
   the furniture's colour), then the built shelf there; the placement
   panel stands clear above the ghost with OK and Cancel inside it.
5. The builder walks to each site: after the construction starts she
   arrives beside the site (within the action's reach), away from the
   workbench she ordered it at, and builds there.
6. The shelter's stock: the inventory's "Use" button has the dweller use
   (eat) one food from the stock; the frames show the button row under the
   panel with dark letters: "Use" in the buttons' sand colour, "Drop one"
   (not offered in the store) greyed.
7. The move-item mode from the workbench's move button: it counts the
   movable items, the built shelf dragged to the bay under the stairs is
   moved there (the log gives both places and where the new one is on the
   screen): the mode's frames show nothing there before the drag and the
   shelf there after the move, in the movable items' ghost look.
8. Both placement modes hide the dwellers, and what the HUD shows over
   them goes with them: no frame of either mode shows a speech bubble or
   the selected dweller's floor marker.
"""
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_panels import find, frames_between, image, region  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402
from ostrak_frame_checks import bubble_tail  # noqa: E402

SIZE = (640, 360)
TAP = re.compile(r"^Inject Tap Begin ")
# The crafting panel in the frame: the selected count's digits and the
# first ingredient cell's count text ("have/need").
SELECTED_COUNT = (338, 228, 362, 250)
INGREDIENT_COUNT = (336, 172, 360, 188)
# The part of the bay the shelf is placed in (on the ground floor right of
# the wall) that the stove's and the door's action buttons leave in view, and
# the lit colour of the shelter's painted furniture.
BAY = (424, 229, 438, 240)
# The bay and the width of a shelf to its right: the ghost follows the finger
# and may stand up to a shelf's width off the bay it snaps to on OK.
GHOST_BAY = (404, 232, 440, 250)
FURNITURE = numpy.array([210, 162, 60])
# Above the ghost in the bay: the placement panel (dark) with its OK
# (green) and Cancel (red) buttons inside it.
PANEL = (370, 186, 490, 226)
# The boxes above are drawn for the view in which the shelf's site (x 1.7 on
# the ground floor) shows at this point of the screen; where the camera
# stands depends on where the morning's walks left the dwellers, so they
# are moved by as much as the site shows elsewhere.
SITE_ON_SCREEN = (428.6, 257.0)
# Where the workbench stands (x) and how far a builder may stand from a site
# she builds (the action's reach and a step).
WORKBENCH_X = -2.6
REACH = 1.0
# The inventory's buttons under the panel: "Use" and "Drop one" (sand
# coloured, shown over the dimmed scene).
USE_BUTTON = (154, 294, 246, 318)
DROP_BUTTON = (274, 294, 366, 318)


def light(shot, box):
    """Pixels of light text in the box."""
    return int((region(shot, box).max(axis=2) > 150).sum())


def changed(first, second, box):
    return int((abs(region(first, box) - region(second, box)).max(axis=2) > 60).sum())


def furniture(shot, box=BAY):
    """The share of the box's pixels in the furniture's colour."""
    return float((abs(region(shot, box) - FURNITURE).max(axis=2) < 40).mean())


def ghost_green(shot, box=GHOST_BAY):
    """The share of the box in the valid ghost's green look."""
    pixels = region(shot, box)
    return float(((pixels[..., 1] - pixels[..., 0] > 30) & (pixels[..., 1] - pixels[..., 2] > 30)).mean())


def placement_panel(shot, box=PANEL):
    """Where the placement panel's dark ground and its buttons' colours lie
    in the box above the bay: the bounding columns and rows of each, or
    None."""
    pixels = region(shot, box)
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    kinds = {"panel": pixels.max(axis=2) < 30, "ok": (g - r > 20) & (g - b > 20) & (g < 120),
             "cancel": (r - g > 30) & (r < 120)}
    boxes = {}
    for name, mask in kinds.items():
        rows, cols = numpy.nonzero(mask)
        boxes[name] = (int(cols.min()), int(rows.min()), int(cols.max()), int(rows.max())) if len(rows) > 20 else None
    return boxes


def taps_between(lines, start, end):
    return [i for i in range(start, end) if TAP.match(lines[i])]


def check_panel(lines, shot):
    """The knife's count raised in the panel: the frames after the raise
    (the second tap after the panel opened) against those after the knife
    was chosen (the first)."""
    opened, _ = find(lines, r"^Workbench opens the crafting panel for \S+$")
    ordered, _ = find(lines, r"^Crafting panel: \S+ orders 1 x Barricade$", opened)
    if opened < 0 or ordered < 0:
        return ["the panel did not open or the barricade was not ordered"]
    taps = taps_between(lines, opened, ordered)
    if len(taps) < 3:
        return ["%d taps in the panel, not the four of the play" % len(taps)]
    # The taps' frames lag a little: the last frames before the next tap.
    one = frames_between(lines, taps[0], taps[1])[-1:]
    two = frames_between(lines, taps[1], taps[2])[-2:]
    if not one or not two:
        return ["no frames between the panel's taps"]
    count = max(changed(shot(one[0]), shot(n), SELECTED_COUNT) for n in two)
    cells = min(light(shot(n), INGREDIENT_COUNT) for n in two)
    cell_change = max(changed(shot(one[0]), shot(n), INGREDIENT_COUNT) for n in two)
    print("panel: count digits changed in %d pixels, ingredient count %d light pixels (%d changed)" %
          (count, cells, cell_change))
    problems = []
    if count < 5 or min(light(shot(n), SELECTED_COUNT) for n in two) < 5:
        problems.append("the selected count does not show the raised count")
    if cells < 8 or cell_change < 5:
        problems.append("the ingredient cell does not show its counts for the order")
    return problems


def check_barricade(lines):
    ordered, _ = find(lines, r"^Crafting panel: (\S+) orders 1 x Barricade$")
    started, _ = find(lines, r"^Workbench starts the construction of Barricade at BarricadeSpot$", ordered)
    built, _ = find(lines, r"^Build script: \S+ builds at BarricadeSpot$", started)
    done, _ = find(lines, r"^The construction of Barricade at BarricadeSpot is finished$", built)
    if min(ordered, started, built, done) < 0:
        return ["the barricade was not ordered, started, built and finished in turn (%d %d %d %d)" %
                (ordered, started, built, done)]
    return []


def moved_by(box, shift):
    dx, dy = shift
    return (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


def site_shift(lines, placed, site_x):
    """How many pixels (x, y) the site shows away from SITE_ON_SCREEN: from
    the two places the game logs on the screen after the placing in the same
    still view, the builder's arrival beside the site and the shelf's place
    after the move; None without them."""
    arrived, arrival = find(lines, r"^Dweller \S+ arrived at \(([-\d.]+), [-\d.]+\), on screen at "
                            r"\(([-\d.]+), ([-\d.]+)\)$", placed)
    moved, move = find(lines, r"^Shelf\S* is moved from \([-\d.]+, [-\d.]+, [-\d.]+\) to "
                       r"\(([-\d.]+), [-\d.]+, [-\d.]+\), on screen at \(([-\d.]+), ([-\d.]+)\)$", placed)
    if arrived < 0 or moved < 0:
        return None
    x0, u0, v0 = (float(arrival.group(k)) for k in (1, 2, 3))
    x1, u1 = float(move.group(1)), float(move.group(2))
    if abs(x1 - x0) < 1.0:
        return None
    scale = (u1 - u0) * SIZE[0] / (x1 - x0)
    x = u0 * SIZE[0] + (site_x - x0) * scale
    return (int(round(x - SITE_ON_SCREEN[0])), int(round(v0 * SIZE[1] - SITE_ON_SCREEN[1])))


def check_shelf(lines, shot):
    ordered, _ = find(lines, r"^Crafting panel: \S+ orders 1 x Shelf$")
    placed, site = find(lines, r"^(\S+) is placed for Shelf at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)$", ordered)
    if ordered < 0 or placed < 0:
        return ["the shelf was not ordered and placed"]
    name = re.escape(site.group(1))
    x, z = float(site.group(2)), float(site.group(4))
    problems = []
    # The bay "ShelfBay" of the sample shelter: x 1.7 on the ground floor.
    if abs(x - 1.7) > 0.05 or abs(z + 39.9) > 0.05:
        problems.append("the shelf's site is placed at x %.2f, z %.2f, not in the bay" % (x, z))
    started, _ = find(lines, r"^Workbench starts the construction of Shelf at %s$" % name, placed)
    built, _ = find(lines, r"^Build script: \S+ builds at %s$" % name, started)
    done, _ = find(lines, r"^The construction of Shelf at %s is finished$" % name, built)
    if min(started, built, done) < 0:
        return problems + ["the shelf's site was not started, built and finished in turn (%d %d %d)" %
                           (started, built, done)]
    shift = site_shift(lines, placed, x)
    if shift is None:
        return problems + ["the log shows no place on the screen of the builder's arrival and the moved shelf"]
    bay, ghost_bay, panel_box = (moved_by(box, shift) for box in (BAY, GHOST_BAY, PANEL))
    print("the site shows %+d, %+d pixels off the view the boxes were drawn for" % shift)
    # The ghost: elsewhere until the drag (the first tap after the order),
    # in the bay from the drag's end to the OK (the tap before the placing).
    taps = taps_between(lines, ordered, placed)
    if len(taps) < 2:
        return problems + ["%d taps while placing, not the drag and the OK" % len(taps)]
    before = [furniture(shot(n), ghost_bay) for n in frames_between(lines, ordered, taps[0])[-3:]]
    # Written frames may lag the game: those up to the site's placing still
    # show the ghost the OK placed.
    ghost_frames = frames_between(lines, taps[0], placed)[-4:]
    ghost = [ghost_green(shot(n), ghost_bay) for n in ghost_frames]
    panels = [placement_panel(shot(n), panel_box) for n in ghost_frames]
    # The site alone, before the builder, who walks to it first, stands in
    # front of it: frames that lag the game still show the ghost just after
    # the placing, so one of them showing the bare site is enough.
    arrived, _ = find(lines, r"^Dweller \S+ arrived at ", placed)
    site_only = [furniture(shot(n), bay) for n in frames_between(lines, placed, arrived if arrived > 0 else built)[1:8]]
    after = [furniture(shot(n), bay) for n in frames_between(lines, done, len(lines))[2:8]]
    print("bay: furniture %s before the drag, %s with the ghost, %s at the site, %s once built" %
          (before, ghost, site_only, after))
    if not before or not ghost or not site_only or not after:
        return problems + ["too few frames around the placing"]
    if min(before) > 0.3 or max(ghost) < 0.45:
        problems.append("the ghost was not dragged into the bay in its valid look")
    # The panel above the ghost, its buttons within its dark ground and
    # nothing of it over the ghost (whose top is the bay box's top).
    print("placement panel (panel, ok, cancel boxes above the bay): %s" % panels[-1:])
    inside = lambda inner, outer: (inner and outer and inner[0] >= outer[0] and inner[1] >= outer[1]  # noqa: E731
                                   and inner[2] <= outer[2] and inner[3] <= outer[3])
    if not any(inside(p["ok"], p["panel"]) and inside(p["cancel"], p["panel"]) and
               p["panel"][3] + panel_box[1] < ghost_bay[1] for p in panels):
        problems.append("the placement panel does not hold OK and Cancel clear above the ghost")
    if min(site_only) > 0.3 or max(after) < 0.5:
        problems.append("the built shelf does not stand in the bay")
    return problems


def check_walks(lines):
    """Each construction: the builder arrives beside the site, away from
    the workbench, and builds there."""
    problems = []
    starts = [i for i, line in enumerate(lines)
              if re.match(r"^Workbench starts the construction of \S+ at \S+$", line)]
    if len(starts) < 2:
        return ["%d constructions started, not the barricade's and the shelf's" % len(starts)]
    for start in starts:
        site = lines[start].rsplit(" ", 1)[1]
        stands, at = find(lines, r"^Build script: (\S+) stands at \(([-\d.]+), ([-\d.]+)\) to build at %s "
                          r"\(([-\d.]+), ([-\d.]+)\)$" % re.escape(site), start)
        if stands < 0:
            problems.append("nobody builds at %s" % site)
            continue
        builder = re.escape(at.group(1))
        arrived, _ = find(lines, r"^Dweller %s arrived at " % builder, start)
        x, site_x = float(at.group(2)), float(at.group(4))
        print("%s: %s arrives at x %.2f (log line %d) and builds at line %d, the site at x %.2f" %
              (site, at.group(1), x, arrived, stands, site_x))
        if arrived < 0 or arrived > stands:
            problems.append("%s did not walk to %s before building" % (at.group(1), site))
        if abs(x - site_x) > REACH or abs(x - WORKBENCH_X) < 1.0:
            problems.append("%s builds %s from x %.2f, not beside the site" % (at.group(1), site, x))
    return problems


def button_share(shot, box):
    """The share of the box in the buttons' sand colour (warm: red over
    green over blue, well above the grey scene), its dark (letter) pixels
    and its share in the greyed buttons' mid grey (lighter than the scene's
    background)."""
    pixels = region(shot, box)
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    sand = (r > 110) & (r >= g) & (g >= b) & (r - b > 40)
    grey = (abs(r - g) < 8) & (abs(g - b) < 8) & (r > 80) & (r < 140)
    return (round(float(sand.mean()), 2), int((pixels.max(axis=2) < 60).sum()), round(float(grey.mean()), 2))


def check_use(lines, shot):
    used, use = find(lines, r"^Inventory: (\S+) uses 1 Food$")
    if used < 0:
        return ["the dweller used no food from the stock's panel"]
    taps = [i for i in range(used) if TAP.match(lines[i])]
    frames = frames_between(lines, taps[-2], used)[-3:] if len(taps) >= 2 else []
    shares = [(button_share(shot(n), USE_BUTTON), button_share(shot(n), DROP_BUTTON)) for n in frames]
    print("use: %s uses a food; Use and Drop one (sand share, dark pixels, grey share) %s" % (use.group(1), shares))
    if not shares:
        return ["no frames with the stock's panel"]
    # In the shelter's store "Use" is offered and "Drop one" shows greyed.
    if not any(u[0] > 0.6 and u[1] >= 20 and d[0] < 0.1 and d[1] >= 20 and d[2] > 0.6 for u, d in shares):
        return ["the panel's Use button (offered) and Drop one (greyed) do not show with their labels"]
    return []


def check_move(lines, shot):
    entered, mode = find(lines, r"^Move item mode: (\d+) movable item\(s\)$")
    moved, move = find(lines, r"^(Shelf\S*) is moved from \(([-\d.]+), [-\d.]+, ([-\d.]+)\) to "
                       r"\(([-\d.]+), [-\d.]+, ([-\d.]+)\), on screen at \(([-\d.]+), ([-\d.]+)\)$",
                       max(entered, 0))
    if entered < 0 or moved < 0:
        return ["the move-item mode was not entered (%d) or the shelf not moved (%d)" % (entered, moved)]
    problems = []
    if int(mode.group(1)) < 1:
        problems.append("the move-item mode found nothing movable")
    if abs(float(move.group(2)) - 1.7) > 0.05 or abs(float(move.group(4)) - 4.4) > 0.05:
        problems.append("the shelf moved from x %s to x %s, not from the bay to the one under the stairs" %
                        (move.group(2), move.group(4)))
    # Where the shelf stands now, in the mode's view (the HUD hidden, the
    # camera still): the body from just above its foot up to about its
    # middle. Empty before the drag (the first tap in the mode), the shelf
    # there after the move, until "Done" (the next tap).
    x, y = float(move.group(6)) * SIZE[0], float(move.group(7)) * SIZE[1]
    box = (int(x) - 6, int(y) - 24, int(x) + 6, int(y) - 6)
    taps = [i for i in range(entered, len(lines)) if TAP.match(lines[i])]
    before = frames_between(lines, entered, taps[0])[1:] if taps else []
    done = [i for i in taps if i > moved]
    after = frames_between(lines, moved, done[0])[1:] if done else []
    # The mode shows every movable item in the ghost's green look.
    empty = [max(furniture(shot(n), box), ghost_green(shot(n), box)) for n in before]
    there = [ghost_green(shot(n), box) for n in after]
    print("move: %s movable, %s from x %s to x %s (screen %d, %d); there %s before, %s after" %
          (mode.group(1), move.group(1), move.group(2), move.group(4), x, y, empty, there))
    if not after or not before:
        return problems + ["too few frames around the move"]
    if max(empty) > 0.3 or max(there) < 0.6:
        problems.append("the frames do not show the shelf moved under the stairs")
    return problems


# The selected dweller's floor marker as the frames draw it.
MARKER_GREEN = numpy.array([49, 184, 49])


def check_dwellers_hidden(lines, shot):
    """The frames of the placement mode (from the shelf's order to its
    placing) and of the move-item mode (from its entry to the "Done" tap
    after the move), the first of each left out (it may lag the mode): no
    speech bubble, no pixel of the floor marker's green."""
    ordered, _ = find(lines, r"^Crafting panel: \S+ orders 1 x Shelf$")
    placed, _ = find(lines, r"^\S+ is placed for Shelf at ", ordered)
    entered, _ = find(lines, r"^Move item mode: \d+ movable item\(s\)$")
    moved, _ = find(lines, r"^Shelf\S* is moved from ", max(entered, 0))
    done = next((i for i in range(max(moved, 0), len(lines)) if TAP.match(lines[i])), -1)
    if min(ordered, placed, entered, moved, done) < 0:
        return ["the placement and move-item modes were not both played (%d %d %d %d %d)" %
                (ordered, placed, entered, moved, done)]
    frames = frames_between(lines, ordered, placed)[1:] + frames_between(lines, entered, done)[1:]
    shown = []
    for n in frames:
        pixels = image(shot(n)).astype(int)
        bubble = bubble_tail(pixels) is not None
        marker = int((abs(pixels - MARKER_GREEN).max(axis=2) <= 12).sum())
        if bubble or marker > 6:
            shown.append((n, bubble, marker))
    print("placement modes: %d frames, showing a bubble or the marker's pixels: %s" % (len(frames), shown))
    if not frames:
        return ["no frames of the placement modes"]
    if shown:
        return ["the placement modes hide the dwellers but not their bubble or floor marker (frame, bubble, "
                "marker pixels): %s" % shown[:6]]
    return []


def main():
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = play_command(ostrak, sample, work, "Build.play", ["--screenshots", shots, "--every", "5"])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    lines = [line.strip() for line in log.splitlines()]
    shot = lambda n: os.path.join(shots, "frame-%06d.png" % n)  # noqa: E731
    problems = log_faults(lines) + promise_problems("Build.play", lines)
    if done.returncode != 0:
        problems.append("exit status %d" % done.returncode)
    problems += check_panel(lines, shot)
    problems += check_barricade(lines)
    problems += check_shelf(lines, shot)
    problems += check_walks(lines)
    problems += check_use(lines, shot)
    problems += check_move(lines, shot)
    problems += check_dwellers_hidden(lines, shot)
    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
