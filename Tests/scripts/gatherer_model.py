#!/usr/bin/env python3
"""Brute-force model of the near-entity gatherer's forms.

Every entity has the unit box (-1..1 on each axis) placed by its world
matrix: a turn of yaw degrees about y (rows (c, 0, -s), (0, 1, 0), (s, 0, c),
points as rows times the matrix), then its position. Distances include the
bound.

Usage:
  gatherer_model.py '<x,y,z,yaw,group;...>' <form> <numbers...>
forms and their numbers:
  obb2d mask px py pz range     oriented box nearest point within range in x, z
  obb3d mask px py pz range     the same in x, y, z
  all3d px py pz range          obb3d with no group test
  range mask px py pz range     position within range in x, z
  box mask minx miny minz maxx maxy maxz
  boxat mask px py pz minx miny minz maxx maxy maxz
  obb mask cx cy cz e0x e0y e0z e1x e1y e1z e2x e2y e2z   position in the oriented box
Prints the indices of the entities taken, ascending, separated by spaces.
"""
import math
import sys


def axes(yaw):
    a = math.radians(yaw)
    c, s = math.cos(a), math.sin(a)
    return [(c, 0.0, -s), (0.0, 1.0, 0.0), (s, 0.0, c)]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def nearest_on_box(position, yaw, point):
    d = sub(point, position)
    out = list(position)
    for axis in axes(yaw):
        t = max(-1.0, min(1.0, dot(d, axis)))
        for k in range(3):
            out[k] += t * axis[k]
    return out


def main():
    entities = []
    for item in sys.argv[1].split(';'):
        if item:
            x, y, z, yaw, group = item.split(',')
            entities.append(((float(x), float(y), float(z)), float(yaw), int(group)))
    form = sys.argv[2]
    n = [float(v) for v in sys.argv[3:]]
    taken = []
    for index, (position, yaw, group) in enumerate(entities):
        if form == 'all3d':
            point, r = tuple(n[0:3]), n[3]
            q = nearest_on_box(position, yaw, point)
            d = sub(q, point)
            ok = dot(d, d) <= r * r
        else:
            mask = int(n[0])
            if group & mask == 0:
                continue
            if form in ('obb2d', 'obb3d'):
                point, r = tuple(n[1:4]), n[4]
                q = nearest_on_box(position, yaw, point)
                d = sub(q, point)
                if form == 'obb2d':
                    d = (d[0], 0.0, d[2])
                ok = dot(d, d) <= r * r
            elif form == 'range':
                point, r = tuple(n[1:4]), n[4]
                d = sub(position, point)
                ok = d[0] * d[0] + d[2] * d[2] <= r * r
            elif form in ('box', 'boxat'):
                offset = tuple(n[1:4]) if form == 'boxat' else (0.0, 0.0, 0.0)
                b = n[4:10] if form == 'boxat' else n[1:7]
                ok = all(b[k] + offset[k] <= position[k] <= b[k + 3] + offset[k] for k in range(3))
            elif form == 'obb':
                centre = tuple(n[1:4])
                extents = [tuple(n[4:7]), tuple(n[7:10]), tuple(n[10:13])]
                d = sub(position, centre)
                ok = all(abs(dot(d, e)) <= dot(e, e) for e in extents)
            else:
                raise SystemExit('unknown form ' + form)
        if ok:
            taken.append(index)
    print(' '.join(str(i) for i in taken))


if __name__ == '__main__':
    main()
