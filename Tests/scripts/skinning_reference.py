#!/usr/bin/env python3
"""Independent CPU-skinning reference: writes random skinned vertices, a bone
palette and the positions numpy computes for them.

Usage: skinning_reference.py OUT_DIR SEED COUNT

Writes, little-endian:
  float.bin     COUNT vertices of 20 bytes: f32 x, y, z, 4 bone bytes, 4 weight bytes
  snorm.bin     COUNT vertices of 16 bytes: i16 x, y, z, w, 4 bone bytes, 4 weight bytes
  palette.bin   u32 bone count, then 3x4 f32 matrices row by row
  box.bin       position box offset and scale, 4 f32 each
  float_out.bin / snorm_out.bin   COUNT x 3 f32 skinned positions
The sum runs over the weights up to the first zero weight after the first;
a bone index at or above the bone count weighs the unskinned position.
"""
import struct
import sys

import numpy as np


def skin(p, bones, weights, palette):
    count = p.shape[0]
    bone_count = palette.shape[0]
    # Identity rows for bones the palette lacks.
    ident = np.zeros((1, 3, 4))
    ident[0, :, :3] = np.eye(3)
    table = np.concatenate([palette, ident])
    out = np.zeros((count, 3))
    alive = np.ones(count, dtype=bool)
    for i in range(4):
        if i > 0:
            alive &= weights[:, i] != 0
        index = np.where(bones[:, i] < bone_count, bones[:, i], bone_count)
        m = table[index]  # count x 3 x 4
        contrib = np.einsum("nrc,nc->nr", m, p) * (weights[:, i] / 255.0)[:, None]
        out += np.where(alive[:, None], contrib, 0.0)
    return out


def main():
    out_dir, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = np.random.default_rng(seed)
    bone_count = 6
    palette = rng.uniform(-1.5, 1.5, size=(bone_count, 3, 4)).astype(np.float32)
    # Bones 0..7: indices 6 and 7 are past the palette.
    bones = rng.integers(0, 8, size=(count, 4)).astype(np.uint8)
    weights = rng.integers(0, 256, size=(count, 4)).astype(np.uint8)
    weights[rng.random(count) < 0.3, 1] = 0  # many vertices end early
    weights[0] = (255, 0, 128, 0)  # the first bone only
    bones[0] = (1, 2, 3, 4)

    xyz = rng.uniform(-3, 3, size=(count, 3)).astype(np.float32)
    p = np.concatenate([xyz.astype(np.float64), np.ones((count, 1))], axis=1)
    with open(f"{out_dir}/float.bin", "wb") as f:
        for v in range(count):
            f.write(struct.pack("<3f4B4B", *xyz[v], *bones[v], *weights[v]))
    np.asarray(skin(p, bones, weights, palette.astype(np.float64)), dtype="<f4").tofile(f"{out_dir}/float_out.bin")

    offset = np.array([0.5, -1.0, 2.0, 1.0], dtype=np.float32)
    scale = np.array([2.0, 3.0, 1.5, 0.0], dtype=np.float32)
    q = rng.integers(-32768, 32768, size=(count, 4)).astype(np.int16)
    decoded = np.where(q < 0, q.astype(np.float64) / 32768.0, q.astype(np.float64) * float(np.float32(3.0518509e-05)))
    sp = offset.astype(np.float64) + scale.astype(np.float64) * decoded
    with open(f"{out_dir}/snorm.bin", "wb") as f:
        for v in range(count):
            f.write(struct.pack("<4h4B4B", *q[v], *bones[v], *weights[v]))
    np.asarray(skin(sp, bones, weights, palette.astype(np.float64)), dtype="<f4").tofile(f"{out_dir}/snorm_out.bin")

    with open(f"{out_dir}/palette.bin", "wb") as f:
        f.write(struct.pack("<I", bone_count))
        f.write(np.asarray(palette, dtype="<f4").tobytes())
    with open(f"{out_dir}/box.bin", "wb") as f:
        f.write(np.concatenate([offset, scale]).astype("<f4").tobytes())


if __name__ == "__main__":
    main()
