#!/usr/bin/env python3
"""Independent reference of the device's automatically filled shader uniforms.

Arguments: the view matrix M0, camera-to-world M1, projection M3,
view-projection M5 and object matrix W (16 floats each, row by row; points
are row vectors, p' = p . M), then InvSceneWidth, InvSceneHeight,
HalfTexelOffsetX, HalfTexelOffsetY, RenderTargetYSign and 1 or 0 for a
symmetric clip depth. Prints "kind v0 v1 ..." per automatic uniform kind.
"""
import sys

import numpy as np

values = [float(v) for v in sys.argv[1:]]
if len(values) != 5 * 16 + 6:
    sys.exit("expected 86 numbers")


def matrix(index):
    return np.array(values[16 * index:16 * index + 16], dtype=np.float64).reshape(4, 4)


M0, M1, M3, M5, W = (matrix(i) for i in range(5))
inv_w, inv_h, half_x, half_y, y_sign, symmetric = values[80:86]
M4 = np.linalg.inv(M3)
eye = M1[3]

third, fourth = M4[2][3], M4[3][3]
if symmetric:
    third, fourth = third * 2.0, fourth - third

results = {
    1: W @ M5,                        # world, then view-projection
    2: W @ M0,                        # world, then view
    3: W,
    4: np.linalg.inv(M0),
    5: np.linalg.inv(W).T,
    6: np.linalg.inv(W @ M0).T,
    7: eye @ np.linalg.inv(W),        # the camera in object space
    8: eye,
    11: np.array([inv_w, inv_h, 2.0 * inv_w * M4[0][0], -2.0 * inv_h * y_sign * M4[1][1]]),
    12: np.array([half_x, half_y, (half_x - 1.0) * M4[0][0], (half_y + y_sign) * M4[1][1]]),
    13: np.array([M4[0][0], M4[1][1], third, fourth]),
}
for kind in sorted(results):
    print(kind, " ".join("%.9g" % v for v in np.asarray(results[kind]).reshape(-1)))
