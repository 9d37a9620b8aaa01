#!/usr/bin/env python3
"""Independent reference for the field of vision's segment and sight-line
tests: reads the wall sets a test exported with the game's answers and
checks every answer against Shapely (GEOS) in the x-z plane.

File format (one record per line, numbers separated by spaces):
  set <id>
  wall <x1> <z1> <x2> <z2> <kind>      a wall's middle line; kind S wall,
                                       D door, P see-through door, X door
                                       switched off
  seg <ux> <uz> <vx> <vz> <px> <pz> <qx> <qz> <answer> <hx> <hz>
                                       IntersectSegments(u, v, p, q)
  line <fx> <fz> <tx> <tz> <plain> <reported> <peep> <hitclear> <hx> <hz>
                                       TestSightLine without a report, with
                                       a see-through report (and its flag),
                                       and with the nearest hit
The game's segment test lets ends overshoot by 0.001 of a segment's length;
a case that comes that close to the other answer is counted as near and not
judged.
Output: "mismatch ..." lines, then "checked <segs> <lines> <near>" and
"outcomes <segments meeting> <lines blocked> <lines through see-through doors>".
"""
import sys

from shapely.geometry import LineString, Point

SLACK = 0.002
POINT_TOLERANCE = 1e-3


def near(a, b):
    """The two segments are closer than the game's end slack without
    touching, or touch only within it."""
    tol = SLACK * max(a.length, b.length) + 1e-6
    d = a.distance(b)
    if d > tol:
        return False
    if d > 0.0:
        return True
    # Touching: near when moving either segment's ends in by the slack
    # would part them.
    return not shrink(a, tol).intersects(shrink(b, tol))


def shrink(s, by):
    (x1, z1), (x2, z2) = s.coords
    length = s.length
    if length <= 2 * by:
        return Point((x1 + x2) / 2, (z1 + z2) / 2)
    f = by / length
    return LineString([(x1 + (x2 - x1) * f, z1 + (z2 - z1) * f), (x2 - (x2 - x1) * f, z2 - (z2 - z1) * f)])


def hit_distance(origin, line, wall):
    """Distance from origin to the nearest point the line shares with the wall."""
    shared = line.intersection(wall)
    return origin.distance(shared) if not shared.is_empty else None


def check_set(walls, segs, lines, out, counts):
    for (u, v, p, q, answer, hx, hz) in segs:
        a, b = LineString([u, v]), LineString([p, q])
        if near(a, b):
            counts[2] += 1
            continue
        counts[0] += 1
        expected = a.intersects(b)
        counts[3] += expected
        if expected != (answer != 0):
            out.append("mismatch seg %s %s %s %s: game %d, reference %s" % (u, v, p, q, answer, expected))
            continue
        if answer == 1:
            shared = a.intersection(b)
            if shared.geom_type == "Point" and Point(hx, hz).distance(shared) > POINT_TOLERANCE:
                out.append("mismatch seg point %s %s %s %s: game %r, reference %s" % (u, v, p, q, (hx, hz), shared.wkt))
    for (f, t, plain, reported, peep, hitclear, hx, hz) in lines:
        line = LineString([f, t])
        origin = Point(f)
        if any(near(line, w) for (w, kind) in walls if kind != "X"):
            counts[2] += 1
            continue
        counts[1] += 1
        crossed = {kind: [] for kind in "SDPX"}
        for (w, kind) in walls:
            if line.intersects(w):
                crossed[kind].append(w)
        blocks_plain = bool(crossed["S"] or crossed["D"] or crossed["P"])
        blocks_reported = bool(crossed["S"] or crossed["D"])
        counts[4] += blocks_plain
        counts[5] += not blocks_reported and bool(crossed["P"])
        if plain != (not blocks_plain):
            out.append("mismatch line %s %s: plain clear %d, reference blocked %s" % (f, t, plain, blocks_plain))
        if reported != (not blocks_reported):
            out.append("mismatch line %s %s: reported clear %d, reference blocked %s" % (f, t, reported, blocks_reported))
        if not blocks_reported and peep != bool(crossed["P"]):
            out.append("mismatch line %s %s: see-through flag %d, reference %s" % (f, t, peep, bool(crossed["P"])))
        if hitclear != (not blocks_plain):
            out.append("mismatch line %s %s: hit test clear %d" % (f, t, hitclear))
        elif blocks_plain:
            first = crossed["S"] if crossed["S"] else crossed["D"] + crossed["P"]
            expected = min(hit_distance(origin, line, w) for w in first)
            got = origin.distance(Point(hx, hz))
            if abs(got - expected) > POINT_TOLERANCE:
                out.append("mismatch line %s %s: nearest hit at %.5f, reference %.5f" % (f, t, got, expected))


def main(path):
    out = []
    counts = [0, 0, 0, 0, 0, 0]
    walls, segs, lines = [], [], []
    started = False
    with open(path) as fh:
        for raw in fh:
            parts = raw.split()
            if not parts:
                continue
            tag = parts[0]
            if tag == "set":
                if started:
                    check_set(walls, segs, lines, out, counts)
                walls, segs, lines = [], [], []
                started = True
            elif tag == "wall":
                x1, z1, x2, z2 = map(float, parts[1:5])
                walls.append((LineString([(x1, z1), (x2, z2)]), parts[5]))
            elif tag == "seg":
                n = list(map(float, parts[1:9]))
                segs.append(((n[0], n[1]), (n[2], n[3]), (n[4], n[5]), (n[6], n[7]), int(parts[9]),
                             float(parts[10]), float(parts[11])))
            elif tag == "line":
                n = list(map(float, parts[1:5]))
                flags = list(map(int, parts[5:9]))
                lines.append(((n[0], n[1]), (n[2], n[3]), flags[0], flags[1], flags[2], flags[3],
                              float(parts[9]), float(parts[10])))
    if started:
        check_set(walls, segs, lines, out, counts)
    for line in out[:50]:
        print(line)
    print("checked %d %d %d" % tuple(counts[:3]))
    print("outcomes %d %d %d" % tuple(counts[3:]))


if __name__ == "__main__":
    main(sys.argv[1])
