#!/usr/bin/env python3
"""Independent references for the scene-parameter tests.

  cloud YAW PITCH SCALE ROTATION   the cloud projection matrix (16 numbers,
                                   row-major): rotation about Y by -yaw, then
                                   about X by -pitch, then about Z by the
                                   rotation, then a uniform scale by 1/scale,
                                   for row vectors (p' = p M), built with numpy
  bezier T K0 K1 K2 K3             a cubic Bezier colour segment at time T (s)
                                   with keys at 0, 1, 2 and 3 s; each key is
                                   "r,g,b,a,m" (bytes and multiplier); prints
                                   r g b a m of the result, with byte weights in
                                   1/255 steps and saturating byte sums
  drift RATE SECONDS STEPS         drift accumulated in STEPS equal steps, kept
                                   in (-1, 1) by math.fmod
"""
import math
import os
import sys

try:
    import numpy as np
except ImportError:
    # numpy comes with the system's Python; another python3 first on the
    # path may lack it.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise


def rot_x(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0, 0], [0, c, s, 0], [0, -s, c, 0], [0, 0, 0, 1]], dtype=np.float64)


def rot_y(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, -s, 0], [0, 1, 0, 0], [s, 0, c, 0], [0, 0, 0, 1]], dtype=np.float64)


def rot_z(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, s, 0, 0], [-s, c, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], dtype=np.float64)


def scale(k):
    return np.diag([k, k, k, 1.0])


def cloud(yaw, pitch, scl, rotation):
    m = rot_y(-yaw) @ rot_x(-pitch) @ rot_z(rotation) @ scale(1.0 / scl)
    print(" ".join("%.9g" % v for v in m.flatten()))


def sat(v):
    return max(0, min(255, v))


def bezier(t, keys):
    # Key times 0, 1, 2, 3 s are evenly spaced: the time curve is linear.
    u = t / 3.0
    r = 1.0 - u
    weights = [r * r * r, 3 * u * r * r, 3 * u * u * r, u * u * u]
    ks = [int(w * 255.0 + 0.5) for w in weights]
    out = [sat(keys[0][i] * ks[0] // 255) for i in range(4)]
    mult = keys[0][4] * weights[0]
    for key, k, w in zip(keys[1:], ks[1:], weights[1:]):
        out = [sat(out[i] + key[i] * k // 255) for i in range(4)]
        mult += key[4] * w
    print(" ".join(str(v) for v in out), "%.9g" % mult)


def drift(rate, seconds, steps):
    step = seconds / steps
    value = 0.0
    for _ in range(steps):
        value = math.fmod(value + rate * step, 1.0)
    print("%.9g" % value)


def main(argv):
    if argv[1] == "cloud":
        cloud(*[float(a) for a in argv[2:6]])
    elif argv[1] == "bezier":
        keys = [[float(x) if i == 4 else int(x) for i, x in enumerate(k.split(","))] for k in argv[3:7]]
        bezier(float(argv[2]), keys)
    elif argv[1] == "drift":
        drift(float(argv[2]), float(argv[3]), int(argv[4]))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main(sys.argv)
