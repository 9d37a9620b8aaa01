#!/usr/bin/env python3
"""An independent model of the grid line of sight: random axis-aligned boxes
in a square grid and random segments, each walked cell by cell in x and z
(Amanatides-Woo) from the start's cell, every box listed in a visited cell
tested once with a slab test.

Usage: grid_line_of_sight.py SEED ENTITIES SEGMENTS
Prints "grid=minX minZ cellSize countX countZ", then one
"box=index cx cy cz hx hy hz" per box and one
"segment=index ax ay az bx by bz|id:distance id:distance ..." per segment,
the candidates in walk order.
"""
import math
import random
import sys

MIN_X, MIN_Z, MAX_X, MAX_Z, CELL = -200.0, -200.0, 200.0, 200.0, 10.0
NX = int((MAX_X - MIN_X) / CELL + 0.5)
NZ = int((MAX_Z - MIN_Z) / CELL + 0.5)


def cell_range(lo, hi, origin, count):
    first = min(max(math.floor((lo - origin) / CELL), 0), count)
    last = min(max(math.floor((hi - origin) / CELL) + 1, 0), count)
    return first, last


def slab(box, a, b):
    """The parameter at which the segment enters the box, or None."""
    c, h = box
    t0, t1 = -math.inf, math.inf
    for i in range(3):
        d = b[i] - a[i]
        if abs(d) < 1e-5:
            if abs(a[i] - c[i]) > h[i]:
                return None
            continue
        s = 1.0 if d > 0 else -1.0
        enter = (c[i] - a[i] - s * h[i]) / d
        leave = (c[i] - a[i] + s * h[i]) / d
        t0, t1 = max(t0, enter), min(t1, leave)
        if t0 > t1:
            return None
    if t0 > 1.0 or t1 < 0.0:
        return None
    return max(t0, 0.0)


def walk(boxes, cells, a, b):
    cx = math.floor((a[0] - MIN_X) / CELL)
    cz = math.floor((a[2] - MIN_Z) / CELL)
    if not (0 <= cx < NX and 0 <= cz < NZ):
        return []
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(x * x for x in d))
    if length == 0.0:
        return []
    tx = math.floor((b[0] - MIN_X) / CELL)
    tz = math.floor((b[2] - MIN_Z) / CELL)
    step_x = 1 if d[0] > 0 else -1
    step_z = 1 if d[2] > 0 else -1
    next_x = next_z = delta_x = delta_z = math.inf
    if d[0] != 0.0:
        next_x = (MIN_X + (cx + (1 if step_x > 0 else 0)) * CELL - a[0]) / d[0]
        delta_x = CELL / abs(d[0])
    if d[2] != 0.0:
        next_z = (MIN_Z + (cz + (1 if step_z > 0 else 0)) * CELL - a[2]) / d[2]
        delta_z = CELL / abs(d[2])
    seen, found = set(), []
    while True:
        for index in cells.get((cx, cz), []):
            if index in seen:
                continue
            seen.add(index)
            t = slab(boxes[index], a, b)
            if t is not None:
                found.append((index, t * length))
        if (cx, cz) == (tx, tz):
            break
        if next_x < next_z:
            if next_x > 1.0:
                break
            cx += step_x
            next_x += delta_x
        else:
            if next_z > 1.0:
                break
            cz += step_z
            next_z += delta_z
        if not (0 <= cx < NX and 0 <= cz < NZ):
            break
    return found


def main():
    seed, entity_count, segment_count = (int(x) for x in sys.argv[1:4])
    rng = random.Random(seed)
    boxes, cells = [], {}
    for index in range(entity_count):
        c = (rng.uniform(-195, 195), rng.uniform(-5, 5), rng.uniform(-195, 195))
        h = (rng.uniform(0.5, 12), rng.uniform(0.5, 6), rng.uniform(0.5, 12))
        boxes.append((c, h))
        x0, x1 = cell_range(c[0] - h[0], c[0] + h[0], MIN_X, NX)
        z0, z1 = cell_range(c[2] - h[2], c[2] + h[2], MIN_Z, NZ)
        for x in range(x0, x1):
            for z in range(z0, z1):
                cells.setdefault((x, z), []).append(index)
    print("grid=%r %r %r %d %d" % (MIN_X, MIN_Z, CELL, NX, NZ))
    for index, (c, h) in enumerate(boxes):
        print("box=%d %r %r %r %r %r %r" % ((index,) + c + h))
    for index in range(segment_count):
        a = (rng.uniform(-199, 199), rng.uniform(-4, 4), rng.uniform(-199, 199))
        if index % 10 == 9:
            b = a  # no length
        else:
            b = (rng.uniform(-260, 260), rng.uniform(-6, 6), rng.uniform(-260, 260))
        found = walk(boxes, cells, a, b)
        print("segment=%d %r %r %r %r %r %r|%s" % ((index,) + a + b + (" ".join("%d:%r" % f for f in found),)))


if __name__ == "__main__":
    main()
