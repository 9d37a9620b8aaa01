#!/usr/bin/env python3
"""Independent model of a path flag's curved connection.

A connection runs from the start S through control points C0..Cn-1 to the
destination D as a chain of uniform Catmull-Rom segments; A (before S) and B
(after D) shape the two ends. The model measures the curve (255 chords per
segment), then answers the position and heading at given distances, re-reading
each segment's parameter on its arc-length table, all in double precision.

Usage: flag_path_model.py "S" "D" "A" "B" "C0;C1;..." "d0;d1;..." [loop]
(points as x,y,z). Prints "length=", "distance<i>=" per control point, and
"pos<k>=x,y,z" and "dir<k>=x,y,z" (unit heading) per asked distance.
"""
import math
import sys

STEPS = 255


def parse_point(text):
    return tuple(float(v) for v in text.split(","))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, s):
    return tuple(x * s for x in a)


def norm(a):
    return math.sqrt(sum(x * x for x in a))


def catmull_rom(p0, p1, p2, p3, t):
    t2, t3 = t * t, t * t * t
    return tuple(
        0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3)
        for a, b, c, d in zip(p0, p1, p2, p3))


def catmull_rom_tangent(p0, p1, p2, p3, t):
    t2 = t * t
    return tuple(
        0.5 * ((c - a) + 2 * (2 * a - 5 * b + 4 * c - d) * t + 3 * (3 * b - a - 3 * c + d) * t2)
        for a, b, c, d in zip(p0, p1, p2, p3))


def segment_table(pts):
    table = [0.0]
    previous = pts[1]
    for j in range(1, STEPS + 1):
        point = catmull_rom(*pts, j / STEPS)
        table.append(table[-1] + norm(sub(point, previous)))
        previous = point
    return table


def measure(s, d, controls):
    """Length and the control points' distances (ends repeated outside)."""
    chain = [s] + controls + [d]
    n = len(controls)
    length = 0.0
    distances = []
    for seg in range(n + 1):
        pts = (chain[max(seg - 1, 0)], chain[seg], chain[seg + 1], chain[min(seg + 2, n + 1)])
        length += segment_table(pts)[-1]
        if seg < n:
            distances.append(length)
    return length, distances


def frame_at(a, s, d, b, controls, distances, length, x, loop):
    if loop:
        dist = math.fmod(max(x, 0.0), length)
    else:
        dist = min(x, length)
        if dist <= 0:
            dist = 0.0
    n = len(controls)
    if n == 0:
        direction = sub(d, s)
        return add(s, mul(direction, dist / length)), direction
    k = sum(1 for v in distances if v <= dist)
    # The segment that holds the distance, with its outer neighbours.
    if k == 0:
        pts = (a, s, controls[0], controls[1] if n > 1 else d)
        local, span = dist, distances[0]
    elif k < n:
        pts = (controls[k - 2] if k >= 2 else s, controls[k - 1], controls[k], controls[k + 1] if k + 1 < n else d)
        local, span = dist - distances[k - 1], distances[k] - distances[k - 1]
    else:
        pts = (controls[n - 2] if n >= 2 else s, controls[n - 1], d, b)
        local, span = dist - distances[n - 1], length - distances[n - 1]
    t = min(max(local / span, 0.0), 1.0) if span > 0 else 0.0
    table = segment_table(pts)
    total = table[-1]
    table = [v / total for v in table]
    j = 1
    while j < STEPS and table[j] < t:
        j += 1
    t = ((j - 1) + (t - table[j - 1]) / (table[j] - table[j - 1])) / STEPS
    return catmull_rom(*pts, t), catmull_rom_tangent(*pts, t)


def main():
    s, d, a, b = (parse_point(v) for v in sys.argv[1:5])
    controls = [parse_point(v) for v in sys.argv[5].split(";") if v]
    asked = [float(v) for v in sys.argv[6].split(";") if v]
    loop = len(sys.argv) > 7 and sys.argv[7] == "loop"
    length, distances = measure(s, d, controls)
    print("length=%.9g" % length)
    for i, v in enumerate(distances):
        print("distance%d=%.9g" % (i, v))
    for k, x in enumerate(asked):
        pos, direction = frame_at(a, s, d, b, controls, distances, length, x, loop)
        unit = mul(direction, 1.0 / norm(direction))
        print("pos%d=%.9g,%.9g,%.9g" % ((k,) + pos))
        print("dir%d=%.9g,%.9g,%.9g" % ((k,) + unit))


if __name__ == "__main__":
    main()
