#!/usr/bin/env python3
"""Independent reference for the math script package, computed with numpy.

Row-vector convention: a point p (1x4) is transformed by p @ M; the fourth row
of a placement holds the translation. Inputs are float32 values; results are
computed in float64 from them. Every number is printed in Python's hexadecimal
float form so that the test reads back exactly what was generated.

Usage: math_binding_reference.py SEED COUNT
Lines:
  mul   a(16) b(16) u(4) -> u@b@a(4)   (m:Mul(a, b), then u:Transform(m))
  inplace m(16) b(16) -> b@m(16)       (m:Mul(b))
  inverse a(16) -> inv(a)(16) det(a)(1) transpose(a)(16)
  complex t(3) angles(3) s(3) -> M(16) angles in [0, 360)(3)
  slerp a(4) b(4) -> midpoint(4)
"""
import os
import struct
import sys

try:
    import numpy as np
except ImportError:
    # A python3 of its own ahead of the system's on PATH may lack the
    # system's numpy: use the system interpreter instead.
    if sys.executable != '/usr/bin/python3' and os.path.exists('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise


def f32(x):
    return struct.unpack('<f', struct.pack('<f', float(x)))[0]


def hx(values):
    return ' '.join(float(v).hex() for v in np.ravel(values))


def rand(rng, shape, lo, hi):
    return np.vectorize(f32)(rng.uniform(lo, hi, shape))


def rot(axis, degrees):
    r = np.radians(degrees)
    c, s = np.cos(r), np.sin(r)
    if axis == 'x':
        return np.array([[1, 0, 0, 0], [0, c, s, 0], [0, -s, c, 0], [0, 0, 0, 1]])
    if axis == 'y':
        return np.array([[c, 0, -s, 0], [0, 1, 0, 0], [s, 0, c, 0], [0, 0, 0, 1]])
    return np.array([[c, s, 0, 0], [-s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = np.random.default_rng(seed)
    for _ in range(count):
        a = rand(rng, (4, 4), -2, 2)
        b = rand(rng, (4, 4), -2, 2)
        u = rand(rng, (4,), -3, 3)
        print('mul', hx(a), hx(b), hx(u), hx(u @ b @ a))
        print('inplace', hx(a), hx(b), hx(b @ a))
        w = a + 4 * np.eye(4)
        w = np.vectorize(f32)(w)
        print('inverse', hx(w), hx(np.linalg.inv(w)), hx([np.linalg.det(w)]), hx(w.T))
        t = rand(rng, (3,), -10, 10)
        angles = np.array([f32(rng.uniform(-170, 170)), f32(rng.uniform(-80, 80)), f32(rng.uniform(-170, 170))])
        s = rand(rng, (3,), 0.5, 3)
        m = np.diag([s[0], s[1], s[2], 1.0]) @ rot('x', angles[0]) @ rot('y', angles[1]) @ rot('z', angles[2])
        m[3, :3] = t
        m[3, 3] = 1.0
        print('complex', hx(t), hx(angles), hx(s), hx(m), hx(np.mod(angles, 360.0)))
        qa = rand(rng, (4,), -1, 1)
        qb = rand(rng, (4,), -1, 1)
        qa = np.vectorize(f32)(qa / np.linalg.norm(qa))
        qb = np.vectorize(f32)(qb / np.linalg.norm(qb))
        if np.dot(qa, qb) < 0:
            target = -qb
        else:
            target = qb
        mid = (qa + target) / np.linalg.norm(qa + target)
        print('slerp', hx(qa), hx(qb), hx(mid))


main()
