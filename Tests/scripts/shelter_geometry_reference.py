#!/usr/bin/env python3
"""Reference values of the shelter's plane unprojection and closest point on
a segment, computed with numpy in double precision.

  shelter_geometry_reference.py <seed> <count>

Per case two lines:
  unproject <16 inverse view-projection values, row-major> <camera x y z>
            <screen x y> <plane height> <result x y z w>
  segment <point xyzw> <start xyzw> <end xyzw> <clamp> <t> <result xyzw>
Matrices act on row vectors (p' = p @ M), as in the engine.
"""
import sys

import numpy as np


def look_at(eye, target, up):
    z = target - eye
    z /= np.linalg.norm(z)
    x = np.cross(up, z)
    x /= np.linalg.norm(x)
    y = np.cross(z, x)
    view = np.identity(4)
    view[0:3, 0] = x
    view[0:3, 1] = y
    view[0:3, 2] = z
    view[3, 0:3] = [-np.dot(x, eye), -np.dot(y, eye), -np.dot(z, eye)]
    return view


def perspective(fov, aspect, near, far):
    h = 1.0 / np.tan(fov / 2)
    proj = np.zeros((4, 4))
    proj[0, 0] = h / aspect
    proj[1, 1] = h
    proj[2, 2] = far / (far - near)
    proj[2, 3] = 1.0
    proj[3, 2] = -near * far / (far - near)
    return proj


def words(values):
    return ' '.join('%.9g' % v for v in values)


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = np.random.default_rng(seed)
    for _ in range(count):
        eye = np.array([rng.uniform(-10, 10), rng.uniform(4, 20), rng.uniform(-20, -5)])
        target = np.array([rng.uniform(-3, 3), rng.uniform(-1, 1), rng.uniform(-3, 3)])
        vp = look_at(eye, target, np.array([0.0, 1.0, 0.0])) @ perspective(rng.uniform(0.6, 1.2), 16 / 9, 0.5, 200)
        # The engine reads single-precision inputs: the reference starts
        # from the same rounded values.
        f32 = lambda v: np.asarray(v, dtype=np.float32).astype(np.float64)
        inv = f32(np.linalg.inv(vp))
        eye = f32(eye)
        screen = f32(rng.uniform(0.05, 0.95, 2))
        height = float(f32(rng.uniform(-1, 1)))
        ndc = np.array([2 * screen[0] - 1, 2 * screen[1] - 1, 0, 1])
        q = ndc @ inv
        q = q / q[3]
        direction = q[0:3] - eye
        direction /= np.linalg.norm(direction)
        distance = abs((eye[1] - height) / direction[1])
        result = np.append(eye + distance * direction, 1.0)
        print('unproject', words(inv.flatten()), words(eye), words(screen), '%.9g' % height, words(result))

        p, a, b = (f32(rng.uniform(-5, 5, 4)) for _ in range(3))
        clamp = int(rng.integers(0, 2))
        ab = b[0:3] - a[0:3]
        t = np.dot(p[0:3] - a[0:3], ab) / np.dot(ab, ab)
        tc = min(max(t, 0.0), 1.0) if clamp else t
        print('segment', words(p), words(a), words(b), clamp, '%.9g' % t, words(a + tc * (b - a)))


if __name__ == '__main__':
    main()
