#!/usr/bin/env python3
"""Reference for a sphere swept against a triangle, by distances alone: the
distance from a point moving along a line to a triangle is convex in the
travelled length, so the first length at which it falls to the radius is
found by locating its minimum and bisecting before it. No plane, edge or
corner cases are written out.

  sphere_sweep_model.py SEED COUNT

prints one line per case:
  sweep V0(3) V1(3) V2(3) C(3) M(3) R HIT T NX NY NZ KIND
HIT is 1 when the sphere touches the triangle within |M|, T the length along
M's direction, N the unit vector from the touched point to the centre at
contact, KIND what was aimed at (face, edge, corner, miss). Every case starts
clear of the triangle, in front of it (the side its normal
(V1-V0)x(V2-V0) points to), moving towards its plane, and no case ends or
grazes within 1e-3 of a touch.
"""
import random
import sys

import numpy as np


def closest(p, a, b, c):
    """Closest point of triangle abc to p (Ericson's region tests)."""
    ab, ac, ap = b - a, c - a, p - a
    d1, d2 = ab @ ap, ac @ ap
    if d1 <= 0 and d2 <= 0:
        return a
    bp = p - b
    d3, d4 = ab @ bp, ac @ bp
    if d3 >= 0 and d4 <= d3:
        return b
    vc = d1 * d4 - d3 * d2
    if vc <= 0 and d1 >= 0 and d3 <= 0:
        return a + ab * (d1 / (d1 - d3))
    cp = p - c
    d5, d6 = ab @ cp, ac @ cp
    if d6 >= 0 and d5 <= d6:
        return c
    vb = d5 * d2 - d1 * d6
    if vb <= 0 and d2 >= 0 and d6 <= 0:
        return a + ac * (d2 / (d2 - d6))
    va = d3 * d6 - d5 * d4
    if va <= 0 and (d4 - d3) >= 0 and (d5 - d6) >= 0:
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))
    denom = 1.0 / (va + vb + vc)
    return a + ab * (vb * denom) + ac * (vc * denom)


def f32(v):
    return np.array(v, dtype=np.float32).astype(np.float64)


def main():
    rng = random.Random(int(sys.argv[1]))
    count = int(sys.argv[2])
    made = 0
    kinds = ["face", "edge", "corner", "miss"]
    while made < count:
        tri = [f32([rng.uniform(-2, 2) for _ in range(3)]) for _ in range(3)]
        a, b, c = tri
        n = np.cross(b - a, c - a)
        if np.linalg.norm(n) < 0.3:
            continue
        n /= np.linalg.norm(n)
        r = float(np.float32(rng.uniform(0.05, 0.8)))
        kind = kinds[made % 4]
        u, v = rng.random(), rng.random()
        if u + v > 1:
            u, v = 1 - u, 1 - v
        if kind == "face":
            aim = a + (b - a) * u + (c - a) * v
        elif kind == "edge":
            p, q = rng.sample(tri, 2)
            aim = p + (q - p) * rng.random()
        elif kind == "corner":
            aim = rng.choice(tri)
        else:
            aim = a + (b - a) * (u + 1.5) + (c - a) * v
        # Aim the centre's path within r of the point, so edges and corners
        # are grazed at every depth.
        side = np.array([rng.gauss(0, 1) for _ in range(3)])
        side -= n * (side @ n)
        side /= np.linalg.norm(side) + 1e-12
        aim = aim + side * rng.uniform(-1.2, 1.2) * r + n * r * rng.uniform(-0.5, 0.5)
        d = np.array([rng.gauss(0, 1) for _ in range(3)])
        d /= np.linalg.norm(d)
        if d @ n > -0.05:
            d = d - n * (d @ n) - n * rng.uniform(0.05, 1.0)
            d /= np.linalg.norm(d)
        start = f32(aim - d * rng.uniform(r + 0.2, 2.5))
        motion = f32(d * rng.uniform(0.3, 4.0))
        length = np.linalg.norm(motion)
        dirn = motion / length
        if dirn @ n >= -1e-3 or (start - a) @ n <= 0:
            continue
        dist = lambda t: np.linalg.norm(start + dirn * t - closest(start + dirn * t, a, b, c))
        if dist(0.0) <= r + 1e-3:
            continue
        lo, hi = 0.0, length
        for _ in range(70):
            m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
            if dist(m1) < dist(m2):
                hi = m2
            else:
                lo = m1
        tmin = (lo + hi) / 2
        dmin = dist(tmin)
        if abs(dmin - r) < 1e-3:
            continue
        hit = dmin < r
        t, normal = -1.0, np.zeros(3)
        if hit:
            lo, hi = 0.0, tmin
            for _ in range(70):
                mid = (lo + hi) / 2
                if dist(mid) > r:
                    lo = mid
                else:
                    hi = mid
            t = (lo + hi) / 2
            if length - t < 1e-3:
                continue
            centre = start + dirn * t
            normal = centre - closest(centre, a, b, c)
            normal /= np.linalg.norm(normal)
        vals = [*a, *b, *c, *start, *motion, r, int(hit), t, *normal]
        print("sweep", *(repr(float(x)) for x in vals), kind)
        made += 1


if __name__ == "__main__":
    main()
