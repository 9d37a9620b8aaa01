#!/usr/bin/env python3
"""Writes light-probe map files ("lpd") with struct, and a trilinear reference.

  write PATH [--version V] [--truncate N] [--bad-index]
      a 4 x 4 map over (0, 0)-(20, 20): in layer k, cell (cx, cz) names probe
      (cx + 4 cz) % count_k, with counts 16, 8, 16, 4; probe p of layer k has
      colour j = (b(k,p,j,0), b(k,p,j,1), b(k,p,j,2)) with
      b = (37 k + 11 p + 23 j + 5 c) % 256 except that layer 0 probe 0 is all 255
      --truncate N drops the last N bytes, --bad-index makes a cell of layer 2
      name a probe beyond the layer's count
  sample X Y Z
      the six colours at the point by the grid rules (cells of 5 units, layers
      of 10, trilinear over the eight corners), one colour a line: r g b
"""
import struct
import sys

W, H = 4, 4
BOUNDS = (0.0, 0.0, 20.0, 20.0)
COUNTS = (16, 8, 16, 4)


def probe_byte(k, p, j, c):
    if k == 0 and p == 0:
        return 255
    return (37 * k + 11 * p + 23 * j + 5 * c) % 256


def cell_probe(k, cx, cz):
    return (cx + W * cz) % COUNTS[k]


def write(path, version=4, truncate=0, bad_index=False):
    data = struct.pack("<IHHHH", 0x4C504400, version, 4, W, H)
    data += struct.pack("<4I", *COUNTS)
    data += struct.pack("<4f", *BOUNDS)
    for k in range(4):
        indices = [cell_probe(k, i % W, i // W) for i in range(W * H)]
        if bad_index and k == 2:
            indices[5] = COUNTS[k]
        data += struct.pack("<%dI" % (W * H), *indices)
        for p in range(COUNTS[k]):
            data += bytes(probe_byte(k, p, j, c) for j in range(6) for c in range(3))
    if truncate:
        data = data[:-truncate]
    with open(path, "wb") as f:
        f.write(data)


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def sample(x, y, z):
    x = clamp(x, BOUNDS[0], BOUNDS[2]) - BOUNDS[0]
    z = clamp(z, BOUNDS[1], BOUNDS[3]) - BOUNDS[1]
    cx = min(int(x / 5.0), W - 1)
    cz = min(int(z / 5.0), H - 1)
    fx = clamp((x - 5.0 * cx) / 5.0, 0.0, 1.0)
    fz = clamp((z - 5.0 * cz) / 5.0, 0.0, 1.0)
    h = clamp(y, 0.0, 30.0)
    layer = min(int(h / 10.0), 3)
    fl = clamp((h - 10.0 * layer) / 10.0, 0.0, 1.0)
    out = [[0.0, 0.0, 0.0] for _ in range(6)]
    for dl in (0, 1):
        for dz in (0, 1):
            for dx in (0, 1):
                w = (fx if dx else 1 - fx) * (fz if dz else 1 - fz) * (fl if dl else 1 - fl)
                k = min(layer + dl, 3)
                p = cell_probe(k, min(cx + dx, W - 1), min(cz + dz, H - 1))
                for j in range(6):
                    for c in range(3):
                        out[j][c] += w * probe_byte(k, p, j, c) / 127.5
    for color in out:
        print(" ".join("%.9g" % v for v in color))


def main(argv):
    if argv[1] == "write":
        version, truncate, bad = 4, 0, False
        args = argv[3:]
        while args:
            a = args.pop(0)
            if a == "--version":
                version = int(args.pop(0))
            elif a == "--truncate":
                truncate = int(args.pop(0))
            elif a == "--bad-index":
                bad = True
        write(argv[2], version, truncate, bad)
    elif argv[1] == "sample":
        sample(float(argv[2]), float(argv[3]), float(argv[4]))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main(sys.argv)
