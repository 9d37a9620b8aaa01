#!/usr/bin/env python3
"""Independent reference of the trigger volume tests, in double precision
with numpy. Input: one placement per line,

  index, entity world matrix (16, rows, translation last), entity local box
  (min xyz, max xyz), entity trigger radius, trigger world matrix (16),
  trigger local box (min xyz, max xyz)

Points are row vectors: p' = p @ M. The trigger's local space is reached
through the inverse of its world matrix; its sphere is the unit sphere there.
Output: per placement 8 characters, shapes box then sphere, modes 0 to 3 in
each: '1' inside, '0' outside, '?' within a small tolerance of the boundary.

  mode 0  position inside
  mode 1  the whole entity box inside
  mode 2  the entity box touches the volume (boxes: separating axes)
  mode 3  the position grown by the radius touches the volume
"""
import itertools
import sys

import numpy as np

EPS = 1e-3


def corners(lo, hi):
    return np.array([[x, y, z, 1.0] for x, y, z in itertools.product(*zip(lo, hi))])


def decide(margin):
    """margin >= 0 means inside."""
    if abs(margin) < EPS:
        return '?'
    return '1' if margin > 0 else '0'


def box_margin(p, lo, hi):
    return min(min(p[i] - lo[i], hi[i] - p[i]) for i in range(3))


def sat_separation(a_pts, a_axes, b_pts, b_axes):
    """Largest normalised gap between two boxes over the 15 candidate axes;
    negative when they overlap."""
    axes = list(a_axes) + list(b_axes)
    for u in a_axes:
        for v in b_axes:
            c = np.cross(u, v)
            if np.linalg.norm(c) > 1e-6:
                axes.append(c)
    worst = -np.inf
    for axis in axes:
        axis = axis / np.linalg.norm(axis)
        pa = a_pts @ axis
        pb = b_pts @ axis
        gap = max(pb.min() - pa.max(), pa.min() - pb.max())
        worst = max(worst, gap)
    return worst


def nearest_on_box(p, lo, hi, m):
    """Point of the box [lo, hi] placed by m (orthogonal rows) nearest to p."""
    origin = m[3, :3]
    d = p - origin
    r = origin.copy()
    for i in range(3):
        row = m[i, :3]
        t = np.dot(d, row) / np.dot(row, row)
        r = r + row * min(max(t, lo[i]), hi[i])
    return r


def evaluate(values):
    ew = np.array(values[0:16]).reshape(4, 4)
    elo, ehi = np.array(values[16:19]), np.array(values[19:22])
    radius = values[22]
    tw = np.array(values[23:39]).reshape(4, 4)
    tlo, thi = np.array(values[39:42]), np.array(values[42:45])
    inv = np.linalg.inv(tw)
    to_local = ew @ inv
    pos = ew[3, :3]
    local_pos = (np.append(pos, 1.0) @ inv)[:3]
    local_corners = (corners(elo, ehi) @ to_local)[:, :3]
    out = []
    # Box shape.
    out.append(decide(box_margin(local_pos, tlo, thi)))
    out.append(decide(min(box_margin(c, tlo, thi) for c in local_corners)))
    e_axes = [to_local[i, :3] for i in range(3)]
    t_axes = [np.array([1.0, 0, 0]), np.array([0, 1.0, 0]), np.array([0, 0, 1.0])]
    out.append(decide(-sat_separation(local_corners, e_axes, corners(tlo, thi)[:, :3], t_axes)))
    nearest = nearest_on_box(pos, tlo, thi, tw)
    out.append(decide(radius * radius - np.dot(pos - nearest, pos - nearest)))
    # Sphere shape.
    out.append(decide(1.0 - np.dot(local_pos, local_pos)))
    out.append(decide(min(1.0 - np.dot(c, c) for c in local_corners)))
    q = nearest_on_box(np.zeros(3), elo, ehi, to_local)
    out.append(decide(1.0 - np.dot(q, q)))
    d = pos - tw[3, :3]
    dd = np.dot(d, d)
    if dd <= radius * radius - EPS:
        out.append('1')
    else:
        length = np.sqrt(dd)
        g = d * (length - radius) / length
        gl = np.append(g, 0.0) @ inv
        margin = 1.0 - np.dot(gl[:3], gl[:3])
        if abs(dd - radius * radius) < EPS:
            out.append('?')
        else:
            out.append(decide(margin))
    return ''.join(out)


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            print(evaluate([float(x) for x in parts[1:]]))


if __name__ == '__main__':
    main()
