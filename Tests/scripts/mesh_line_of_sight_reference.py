#!/usr/bin/env python3
"""Independent reference for the segment test on a mesh's collision
triangles: decodes a collision copy as stored and answers random segments
with numpy (Moller-Trumbore in double precision).

Usage: mesh_line_of_sight_reference.py DIR SEED COUNT

Reads DIR/geometry.bin, little-endian:
  u32 vertex type (bit 0x1 three f32, 0x4 four i16 snorm), u32 stride,
  u32 vertex count, the vertex bytes, u32 index count, u16 indices,
  4 f32 position-box offset, 4 f32 scale, u32 draw-call count and per call
  u32 first index and u32 triangle count.
Writes DIR/segments.bin (COUNT x 6 f32: from, to) and DIR/expected.bin
(COUNT x: u32 hit, 3 f32 nearest hit point, u32 hit, 3 f32 point of the
first hit in index order). A triangle is hit from its front only: the side
its normal (V1 - V0) x (V2 - V0) faces. Segments that pass within 1e-3 of
an edge (barycentric) or have a hit within 1e-3 of either end are drawn
again, so that rounding cannot decide them.
"""
import struct
import sys

import numpy as np

EDGE = 1e-3


def read_geometry(path):
    data = open(path, "rb").read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    vtype, stride, vcount = take("3I")
    raw = data[at:at + vcount * stride]
    at += vcount * stride
    (icount,) = take("I")
    indices = np.array(take("%dH" % icount), dtype=np.int64)
    offset = np.array(take("4f"), dtype=np.float64)
    scale = np.array(take("4f"), dtype=np.float64)
    (ncalls,) = take("I")
    calls = [take("2I") for _ in range(ncalls)]
    positions = np.zeros((vcount, 3))
    for v in range(vcount):
        if vtype & 0x1:
            positions[v] = struct.unpack_from("<3f", raw, v * stride)
        else:
            q = struct.unpack_from("<4h", raw, v * stride)
            n = [x / 32768.0 if x < 0 else x / 32767.0 for x in q]
            positions[v] = [offset[c] + scale[c] * np.float32(n[c]) for c in range(3)]
    triangles = []
    for first, count in calls:
        for t in range(count):
            i = indices[first + 3 * t:first + 3 * t + 3]
            triangles.append(positions[i])
    return np.array(triangles)


def intersect(tris, p, q):
    """Per triangle: (front, t, u, v) of the line p + t (q - p)."""
    d = q - p
    v0, v1, v2 = tris[:, 0], tris[:, 1], tris[:, 2]
    e1, e2 = v1 - v0, v2 - v0
    n = np.cross(e1, e2)
    front = n @ d < 0
    h = np.cross(d, e2)
    a = np.einsum("ij,ij->i", e1, h)
    with np.errstate(divide="ignore", invalid="ignore"):
        f = 1.0 / a
        s = p - v0
        u = f * np.einsum("ij,ij->i", s, h)
        qv = np.cross(s, e1)
        v = f * (qv @ d)
        t = f * np.einsum("ij,ij->i", e2, qv)
    return front, t, u, v


def main():
    out_dir, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    tris = read_geometry(out_dir + "/geometry.bin")
    rng = np.random.default_rng(seed)
    lo = tris.reshape(-1, 3).min(axis=0)
    hi = tris.reshape(-1, 3).max(axis=0)
    centre, size = (lo + hi) / 2, (hi - lo)
    segments, expected = [], []
    while len(segments) < count:
        p = centre + rng.uniform(-1.5, 1.5, 3) * size
        if rng.random() < 0.7:
            # Aimed through the mesh, ending inside or beyond it.
            aim = centre + rng.uniform(-0.5, 0.5, 3) * size
            q = p + (aim - p) * rng.uniform(0.3, 2.5)
        else:
            q = centre + rng.uniform(-1.5, 1.5, 3) * size
        p, q = p.astype(np.float32).astype(np.float64), q.astype(np.float32).astype(np.float64)
        front, t, u, v = intersect(tris, p, q)
        finite = np.isfinite(t) & np.isfinite(u) & np.isfinite(v)
        if not finite.all():
            continue
        w = 1 - u - v
        near_edge = np.minimum(np.minimum(u, v), w)
        inside = (u >= 0) & (v >= 0) & (w >= 0)
        # Undecidable cases: grazing an edge near the segment, or a hit at an end.
        close = (t > -EDGE) & (t < 1 + EDGE)
        if np.any(close & (np.abs(near_edge) < EDGE)):
            continue
        if np.any(inside & ((np.abs(t) < EDGE) | (np.abs(t - 1) < EDGE))):
            continue
        hit = front & inside & (t >= 0) & (t <= 1)
        record = []
        if hit.any():
            k = np.argmin(np.where(hit, t, np.inf))
            record += [1] + list(p + t[k] * (q - p))
            k = int(np.argmax(hit))
            record += [1] + list(p + t[k] * (q - p))
        else:
            record += [0, 0, 0, 0, 0, 0, 0, 0]
        segments.append(list(p) + list(q))
        expected.append(record)
    with open(out_dir + "/segments.bin", "wb") as f:
        for s in segments:
            f.write(struct.pack("<6f", *s))
    with open(out_dir + "/expected.bin", "wb") as f:
        for e in expected:
            f.write(struct.pack("<I3fI3f", int(e[0]), *e[1:4], int(e[4]), *e[5:8]))
    print("segments %d hits %d" % (len(segments), sum(int(e[0]) for e in expected)))


if __name__ == "__main__":
    main()
