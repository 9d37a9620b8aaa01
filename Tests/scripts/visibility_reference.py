#!/usr/bin/env python3
"""Independent reference for the field of vision's visibility polygon: the
region that 20 000 rays from the eye see (NumPy), each ray stopped by the
nearest of the layout's lines or by the square of half-size 3 x range
around the eye, is compared (Shapely) with the region the game's boundary
encloses (the triangles from the eye to each boundary segment), and with the
union of the game's drawn fan triangles, which reach 0.1 past each segment's
ends: the fan must cover the seen region, and reaches past it only by those
slivers.

File format (one record per line, numbers separated by spaces):
  layout <id> <eye x> <eye z> <range>
  line <x1> <z1> <x2> <z2>          a wall's middle line
  seg <x1> <z1> <x2> <z2>           a segment of the game's boundary
  tri <ax> <az> <bx> <bz> <cx> <cz> a fan triangle of the game
Output: "mismatch <id> boundary <relative error>" for every layout whose
boundary region differs from the ray region by more than 1 % of its area,
then "checked <layouts> <largest boundary error> <largest part of the seen
region the fan misses> <largest fan area outside the seen region>", all
relative to the seen region's area.
"""
import sys

import numpy as np
from shapely.geometry import Polygon
from shapely.ops import unary_union

RAYS = 20000
LIMIT = 0.01


def ray_region(eye, reach, lines):
    ex, ez = eye
    a = 3.0 * reach
    square = [((ex - a, ez - a), (ex + a, ez - a)), ((ex + a, ez - a), (ex + a, ez + a)),
              ((ex + a, ez + a), (ex - a, ez + a)), ((ex - a, ez + a), (ex - a, ez - a))]
    segments = np.array([(p[0], p[1], q[0], q[1]) for p, q in square + lines], dtype=np.float64)
    angles = np.linspace(0.0, 2.0 * np.pi, RAYS, endpoint=False)
    dx, dz = np.cos(angles)[:, None], np.sin(angles)[:, None]
    px, pz = segments[:, 0][None, :], segments[:, 1][None, :]
    sx, sz = (segments[:, 2] - segments[:, 0])[None, :], (segments[:, 3] - segments[:, 1])[None, :]
    denominator = dx * sz - dz * sx
    with np.errstate(divide="ignore", invalid="ignore"):
        # eye + t d = p + u s
        t = ((px - ex) * sz - (pz - ez) * sx) / denominator
        u = ((px - ex) * dz - (pz - ez) * dx) / denominator
    hit = (np.abs(denominator) > 1e-12) & (t > 0.0) & (u >= 0.0) & (u <= 1.0)
    t = np.where(hit, t, np.inf)
    distance = t.min(axis=1)
    points = np.stack([ex + dx[:, 0] * distance, ez + dz[:, 0] * distance], axis=1)
    return Polygon(points).buffer(0)


def union(triangles):
    return unary_union([Polygon(t).buffer(0) for t in triangles if Polygon(t).area > 0.0])


def main(path):
    layouts = []
    for words in (line.split() for line in open(path)):
        if not words:
            continue
        if words[0] == "layout":
            layouts.append({"id": words[1], "eye": (float(words[2]), float(words[3])), "range": float(words[4]),
                            "lines": [], "segs": [], "tris": []})
        elif words[0] == "line":
            x1, z1, x2, z2 = map(float, words[1:5])
            layouts[-1]["lines"].append(((x1, z1), (x2, z2)))
        elif words[0] == "seg":
            x1, z1, x2, z2 = map(float, words[1:5])
            layouts[-1]["segs"].append(((x1, z1), (x2, z2)))
        elif words[0] == "tri":
            c = list(map(float, words[1:7]))
            layouts[-1]["tris"].append(((c[0], c[1]), (c[2], c[3]), (c[4], c[5])))
    worst = [0.0, 0.0, 0.0]
    for layout in layouts:
        rays = ray_region(layout["eye"], layout["range"], layout["lines"])
        eye = layout["eye"]
        boundary = union([(eye, p, q) for p, q in layout["segs"]])
        fan = union(layout["tris"])
        errors = (rays.symmetric_difference(boundary).area / rays.area, rays.difference(fan).area / rays.area,
                  fan.difference(rays).area / rays.area)
        worst = [max(w, e) for w, e in zip(worst, errors)]
        if errors[0] > LIMIT:
            print("mismatch %s boundary %.6f" % (layout["id"], errors[0]))
    print("checked %d %.6f %.6f %.6f" % (len(layouts), worst[0], worst[1], worst[2]))


if __name__ == "__main__":
    main(sys.argv[1])
