#!/usr/bin/env python3
"""Checks the rings of the scavenger's noticed footsteps in a headless run
of SampleData/play/NoiseRings.play that wrote every second frame at
960 x 540 once at the location: the field-of-vision check's run with the
overlay as shipped (ostrak_location_field_of_vision.py), which leaves its
log as "on.log" and its frames in "on-frames" of its WORK_DIR.

    ostrak_noise_rings.py RUN_DIR

From the log:
  - no ring is made in the shelter's day, at least one at the night's
    location, each an effect entity ("Noise ring N: effect entity E, ...");
  - every ring's entity deletes itself after its effect ended ("Effect
    entity E deletes itself ...") before the run ends and before that id
    makes another ring.
From the frames (read by the independent PNG reader png_reader.py): the
screen column of a ring's centre comes from the two arrivals the game logs
at the location (world x and screen point on the ground floor, as the
field-of-vision check does); in the rows of the floor line around that column the ring's
magenta pixels spread wider from one written frame to the next while it
grows, from the first frame written after the ring's line and over at least
four written frames (the run is on the game clock: a ring lives the same
frames in every run), and the frame written before the ring was made shows
none there: every ring made where the frames cover it.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402

SIZE = (960, 540)
RING = re.compile(r"^Noise ring (\d+): effect entity (\d+), (\S+) at \((\S+), (\S+), (\S+)\), range (\S+)$")
DELETED = re.compile(r"^Effect entity (\d+) deletes itself after its effect ended \((\d+) so far\)$")
ARRIVAL = re.compile(r"^Dweller \S+ arrived at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)")
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
NIGHT = "Main script: switching to scene SampleLocation"


def ring_like(pixel):
    """The ring's magenta over the scene: red and blue well above green
    (no wall, floor, skin, cloth or crate of the sample is so)."""
    r, g, b = pixel
    return r > 140 and b > 110 and g < min(r, b) - 60


def half_width(rows, centre_x, floor_y):
    """How far from the centre column ring pixels reach in the rows of the
    ring's centre (the noise is made at floor height)."""
    reach = 0
    for y in range(max(0, floor_y - 4), min(floor_y + 5, SIZE[1])):
        row = rows[y]
        for x in range(max(0, centre_x - 200), min(SIZE[0], centre_x + 201)):
            if ring_like(tuple(row[x * 4:x * 4 + 3])):
                reach = max(reach, abs(x - centre_x))
    return reach


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run = sys.argv[1]
    frames = os.path.join(run, "on-frames")
    if not os.path.exists(os.path.join(run, "on.log")):
        print("FAIL: no run's log in %s" % run)
        return 1
    log = open(os.path.join(run, "on.log"), errors="replace").read().splitlines()
    failures = log_faults(log)
    if not any(re.search(r"the script .* played through", line) for line in log):
        failures.append("the play file did not play through")
    night = next((i for i, line in enumerate(log) if line.startswith(NIGHT)), None)
    rings = [(i, m) for i, m in ((i, RING.match(line)) for i, line in enumerate(log)) if m]
    if night is None:
        failures.append("the night's scene never loaded")
    elif any(i < night for i, _ in rings):
        failures.append("a ring was made in the day: %s" % next(m.group(0) for i, m in rings if i < night))
    if not rings:
        failures.append("no ring was made at night")
    if any(m.group(3) != "Effects/NoiseRing" for _, m in rings):
        failures.append("a dweller's ring of another template: %s" % [m.group(3) for _, m in rings])

    # Each ring's entity deletes itself, before its id makes the next ring.
    deletions = [(i, m.group(1)) for i, m in ((i, DELETED.match(line)) for i, line in enumerate(log)) if m]
    for at, ring in rings:
        entity = ring.group(2)
        again = next((i for i, r in rings if i > at and r.group(2) == entity), len(log))
        if not any(at < i < again and e == entity for i, e in deletions):
            failures.append("ring %s's entity %s did not delete itself" % (ring.group(1), entity))

    # The screen: world x to a pixel column on the ground floor.
    # (In the shelter before it, idle dwellers may walk to a stool.)
    arrivals = [tuple(float(v) for v in m.groups())
                for m in (ARRIVAL.match(line) for line in log[night or 0:]) if m]
    grown = []
    if len(arrivals) < 2:
        failures.append("the two walks did not arrive: %s" % arrivals)
    else:
        (x1, _z1, u1, v1), (x2, _z2, u2, _v2) = arrivals[:2]
        scale = (u1 - u2) * SIZE[0] / (x1 - x2)
        floor_y = int(round(v1 * SIZE[1]))
        written = [(i, int(m.group(1))) for i, m in ((i, FRAME.match(line)) for i, line in enumerate(log)) if m]
        for at, ring in rings:
            centre = int(round(u1 * SIZE[0] + (float(ring.group(4)) - x1) * scale))
            before = [n for i, n in written if i < at]
            after = [n for i, n in written if i > at][:6]
            if not before or len(after) < 4:
                continue

            def reach(n):
                rows = png_reader.read(os.path.join(frames, "frame-%06d.png" % n))[2]
                return half_width(rows, centre, floor_y)
            widths = [reach(n) for n in after]
            print("ring %s at column %d: %d before, then %s" % (ring.group(1), centre, reach(before[-1]), widths))
            # Wider from each written frame to the next while it shows.
            shown = widths[:next((k for k, w in enumerate(widths) if w == 0), len(widths))]
            if reach(before[-1]) == 0 and len(shown) >= 4 and all(a < b for a, b in zip(shown, shown[1:])):
                grown.append(ring.group(1))
            else:
                failures.append("ring %s is not seen growing in the frames after it was made: %d before, then %s" %
                                (ring.group(1), reach(before[-1]), widths))
        if not grown:
            failures.append("no ring was seen growing in the frames after it was made")
    print("%d ring(s), %d deleted, seen growing: %s" % (len(rings), len(deletions), grown))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
