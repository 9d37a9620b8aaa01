#!/usr/bin/env python3
"""Plays GamepadOrder.play headless with the game controller alone
("--gamepad only"): the first day in the shelter.

    ostrak_play_gamepad_order.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log (with the faults every played check reads, ostrak_log_checks.py):
  - exit 0; the game was told the controller is its only input;
  - the stick's walk ("Gamepad: <dweller> goes to ...") frees the gamepad
    camera ("camera unlocked by <dweller>'s tree") and, once she has
    arrived, locks it again;
  - the A button on the highlighted item button (the storage's meal) is a
    walk the player ordered: her tree holds the pad's buttons ("input
    blocked by ...") from the start of the walk until she has arrived
    ("input let through by ..."), and the stick pushed meanwhile orders no
    walk; the meal then begins.
Checked in the frames (one every 5, read by the independent PNG reader):
  - once she stands after the stick's walk, the item button the pad has
    highlighted wears its yellow frame (a hollow square the size of a
    button and its frame) until the A button takes it, and the frame moves
    from button to button with the presses of the pad's left;
  - while the buttons are held the gamepad camera stands still (the
    shelter's floor keeps its place on screen although she walks through
    the door), and once they are let through it follows her again (the
    floor moves).
"""
import os
import re
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play, stop_context  # noqa: E402
import png_reader  # noqa: E402
from ostrak_frame_checks import colour_frame, common_colour, figure_under, health_bars  # noqa: E402

FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
STICK = re.compile(r"^Gamepad: (\S+) goes to \(")
SWITCH = re.compile(r"^Gamepad: (camera unlocked|camera locked|input blocked|input let through) by (\S+)'s tree$")
ARRIVED = re.compile(r"^Dweller (\S+) arrived at ")


def floor_span(path):
    """The leftmost and rightmost column of the ground floor's orange edge
    (rows 250 to 265 of a 640 x 360 frame)."""
    width, height, rows = png_reader.read(path)
    pixels = numpy.frombuffer(b"".join(bytes(r) for r in rows), dtype=numpy.uint8).reshape(height, width, -1)
    r, g, b = (pixels[:, :, k].astype(int) for k in range(3))
    orange = (r > 200) & (g > 120) & (g < 190) & (b < 120)
    columns = numpy.nonzero(orange[250:265].any(axis=0))[0]
    return (int(columns.min()), int(columns.max())) if len(columns) else None


def pixels(path):
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    return numpy.frombuffer(b"".join(bytes(r) for r in rows), dtype=numpy.uint8).reshape(height, width, step)[
        :, :, :3].astype(int)


def pad_frames(path):
    """The boxes (left, top, right, bottom) of the pad's highlight frames in a
    frame: connected runs of the frame's bright yellow whose box is a square
    about the size of an item button with its frame (58 of the 1280 wide
    layout), hollow (its middle is not yellow) and nearly filled along its
    edges."""
    picture = pixels(path)
    height, width = picture.shape[:2]
    r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
    mask = (r > 230) & (g > 170) & (g < 240) & (b < 90)
    seen = numpy.zeros(mask.shape, bool)
    found = []
    side = 58.0 * width / 1280
    for y, x in zip(*numpy.nonzero(mask)):
        if seen[y, x]:
            continue
        seen[y, x] = True
        stack, points = [(y, x)], []
        while stack:
            cy, cx = stack.pop()
            points.append((cy, cx))
            for ny, nx in ((cy + 1, cx), (cy - 1, cx), (cy, cx + 1), (cy, cx - 1)):
                if 0 <= ny < height and 0 <= nx < width and mask[ny, nx] and not seen[ny, nx]:
                    seen[ny, nx] = True
                    stack.append((ny, nx))
        ys, xs = numpy.array(points).T
        x0, y0, x1, y1 = int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())
        w, h = x1 - x0 + 1, y1 - y0 + 1
        if not (0.8 * side <= w <= 1.2 * side and 0.8 * side <= h <= 1.2 * side):
            continue
        if mask[(y0 + y1) // 2, (x0 + x1) // 2] or len(points) < 2.5 * (w + h):
            continue
        found.append((x0, y0, x1, y1))
    return found


def standing_frames(lines, locked, blocked):
    """The frames written from a second after she stood still after the
    stick's walk to the A button."""
    written = [(i, int(m.group(1))) for i, m in ((i, FRAME.search(l)) for i, l in enumerate(lines)) if m]
    numbers = [n for i, n in written if locked < i < blocked]
    return [n for n in numbers if n >= numbers[0] + 35] if numbers else []


def beige(pixels):
    """The item buttons' beige (216, 204, 153) as the scene's light dims it:
    green 0.82 to 0.98 of red, blue 0.38 to 0.75 of it, red at least 100."""
    r, g, b = (pixels[:, :, k].astype(float) for k in range(3))
    return (r >= 100) & (g >= 0.82 * r) & (g <= 0.98 * r) & (b >= 0.38 * r) & (b <= 0.75 * r)


def covered_figures(path):
    """What of the frame's dwellers an item button hides: none of its HP
    bars found (a button drawn across it), or a bar under whose middle a
    button's beige fills a fifth of the strip or no figure shows once the
    beige is taken for background. Empty when every bar has its figure."""
    picture = colour_frame(path)
    bars = health_bars(picture)
    if not bars:
        return ["no HP bar"]
    height, width, _ = picture.shape
    scale = width / 1280.0
    background = common_colour(picture)
    cleared = picture.copy()
    cleared[beige(picture)] = background
    faults = []
    for left, top, bottom in bars:
        middle, half = int(left + 30 * scale), max(1, int(3 * scale))
        strip = picture[bottom + 1 + max(1, int(2 * scale)):min(height, bottom + 1 + int(height / 20.0)),
                        max(0, middle - half):middle + half + 1]
        share = float(beige(strip).mean()) if strip.size else 1.0
        shown = figure_under(cleared, (left, top, bottom), background)
        if share > 0.2 or shown < 0.5:
            faults.append("bar at (%d, %d): %.0f%% beige under it, figure in %.0f%% of its rows" % (
                left, top, 100 * share, 100 * shown))
    return faults


def check_figures_clear(lines, frames, locked, blocked, problems):
    """While she stands at the items, no item button covers a dweller."""
    covered = {}
    for n in standing_frames(lines, locked, blocked):
        path = os.path.join(frames, "frame-%06d.png" % n)
        faults = covered_figures(path) if os.path.exists(path) else ["missing"]
        if faults:
            covered[n] = faults
    if covered:
        problems.append("item buttons cover a dweller in frames %s: %s" % (
            sorted(covered)[:12], covered[min(covered)]))


def check_pad_highlight(lines, frames, locked, blocked, problems):
    """From a second after she stood still after the stick's walk to the A
    button, the highlighted button's frame shows in nearly every frame, one
    at a time, and the pad's left moves it along the buttons."""
    numbers = standing_frames(lines, locked, blocked)
    boxes = {}
    for n in numbers:
        path = os.path.join(frames, "frame-%06d.png" % n)
        boxes[n] = pad_frames(path) if os.path.exists(path) else None
    shown = [n for n in numbers if boxes[n] and len(boxes[n]) == 1]
    if not numbers or len(shown) < 0.9 * len(numbers):
        missing = [n for n in numbers if not boxes[n] or len(boxes[n]) != 1]
        problems.append("the highlighted item button's frame is not shown alone in frames %s (of %d frames %s-%s)"
                        % (missing[:12], len(numbers), numbers[:1], numbers[-1:]))
        return
    places = sorted({boxes[n][0] for n in shown})
    if len(places) < 4:
        problems.append("the pad's presses did not move the highlight frame along the buttons: %s" % places)


def frame_at(lines, at, after):
    """The frame written last before line AT (or, with AFTER, first after it)."""
    found = [(i, int(m.group(1))) for i, m in ((i, FRAME.search(l)) for i, l in enumerate(lines)) if m]
    if after:
        return next((f for i, f in found if i > at), None)
    return next((f for i, f in reversed(found) if i < at), None)


def main():
    ostrak, sample, work = sys.argv[1:4]
    frames = os.path.join(work, "frames")
    returncode, lines = play(ostrak, sample, work, "GamepadOrder.play",
                             options=["--screenshots", frames, "--every", "5"])
    problems = log_faults(lines) + promise_problems("GamepadOrder.play", lines)
    if returncode != 0:
        problems.append("exit status %d: %s" % (returncode, stop_context(lines)))
    if "Host: a game controller is held (gamepad input only)" not in lines:
        problems.append("the game was not told the controller is its only input")
    switches = [(i, m.group(1), m.group(2)) for i, m in ((i, SWITCH.search(l)) for i, l in enumerate(lines)) if m]
    sticks = [i for i, l in enumerate(lines) if STICK.search(l)]
    arrivals = [i for i, l in enumerate(lines) if ARRIVED.search(l)]
    kinds = [k for _, k, _ in switches]
    # The stick's walk: unlocked, arrived, locked.
    unlocked = next((i for i, k, _ in switches if k == "camera unlocked"), None)
    if unlocked is None or not sticks or sticks[0] > unlocked:
        problems.append("the stick's walk did not free the camera: %s" % kinds)
    else:
        locked = next((i for i, k, _ in switches if k == "camera locked" and i > unlocked), None)
        if locked is None or not any(unlocked < a < locked for a in arrivals):
            problems.append("the camera was not locked again after the stick's walk: %s" % kinds)
        else:
            blocked = next((i for i, k, _ in switches if k == "input blocked" and i > locked), None)
            if blocked is not None:
                check_pad_highlight(lines, frames, locked, blocked, problems)
                check_figures_clear(lines, frames, locked, blocked, problems)
    # The ordered walk: blocked, arrived, let through; no stick order between.
    blocked = next((i for i, k, _ in switches if k == "input blocked"), None)
    through = next((i for i, k, _ in switches if k == "input let through" and blocked is not None and i > blocked),
                   None)
    if blocked is None or through is None:
        problems.append("no ordered walk held the pad's buttons and let them through: %s" % kinds)
    else:
        if not any(blocked < a < through for a in arrivals):
            problems.append("the buttons were let through before she arrived")
        ordered = [lines[i] for i in sticks if blocked < i < through]
        if ordered:
            problems.append("the stick ordered a walk while the buttons were held: %s" % ordered)
        if not any("sits down to eat at the Storage" in l for l in lines[blocked:through + 1]):
            problems.append("the ordered walk did not end at the storage's meal")
        # The camera: still while held, following once let through.
        first, last = frame_at(lines, blocked, False), frame_at(lines, through, False)
        later = frame_at(lines, through, True)
        later = later + 30 if later is not None else None
        spans = {}
        for frame in (first, last, later):
            path = os.path.join(frames, "frame-%06d.png" % frame) if frame is not None else ""
            spans[frame] = floor_span(path) if os.path.exists(path) else None
        if None in spans.values() or len(spans) < 3:
            problems.append("frames around the ordered walk are missing: %s" % spans)
        elif spans[first] != spans[last]:
            problems.append("the camera moved while the buttons were held: frame %d %s, frame %d %s" % (
                first, spans[first], last, spans[last]))
        elif abs(spans[later][0] - spans[last][0]) < 10:
            problems.append("the camera did not follow her once the buttons were let through: frame %d %s, "
                            "frame %d %s" % (last, spans[last], later, spans[later]))
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "play.log"))
        return 1
    print("switches: %s" % ", ".join(kinds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
