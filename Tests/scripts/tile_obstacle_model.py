#!/usr/bin/env python3
"""Plain model of tile-map obstacle marking: a walkable tile is blocked when
its centre, carried into an obstacle's own space and lifted to the height of
the obstacle box's centre, lies inside the box (faces included). Obstacles in
ghost mode block nothing. Every tile of the map is tested, not only those
under the obstacle's world box.

  tile_obstacle_model.py SEED

prints:
  map WIDTH HEIGHT ORIGINX ORIGINZ TILESIZE
  row Z HEX                       the tile bytes of row z (bit 0: walkable)
  obstacle GHOST MINX MINY MINZ MAXX MAXY MAXZ M00 .. M33
      the box in the obstacle's space and its world matrix, rows (x axis,
      y axis, z axis, translation) of the row-vector convention p' = p M
  blocked X Z                     a tile the marking must block
  unsure X Z                      a centre within 1e-3 of a box face: not compared
"""
import math
import random
import sys


def main():
    rng = random.Random(int(sys.argv[1]))
    width, height = rng.randint(8, 40), rng.randint(8, 40)
    size = rng.choice([0.5, 1.0, 2.0, 0.75])
    ox, oz = rng.uniform(-20, 0), rng.uniform(-20, 0)
    tiles = [[1 if rng.random() < 0.8 else 0 for _ in range(width)] for _ in range(height)]
    # The map closes its outermost ring when it loads.
    for z in range(height):
        for x in range(width):
            if x in (0, width - 1) or z in (0, height - 1):
                tiles[z][x] = 0
    print("map", width, height, repr(ox), repr(oz), repr(size))
    for z in range(height):
        print("row", z, bytes(tiles[z]).hex())

    blocked, unsure = set(), set()
    for _ in range(rng.randint(1, 6)):
        ghost = 1 if rng.random() < 0.2 else 0
        lo = [rng.uniform(-4, -0.5), rng.uniform(-1, 0), rng.uniform(-4, -0.5)]
        hi = [rng.uniform(0.5, 4), rng.uniform(0.5, 2), rng.uniform(0.5, 4)]
        yaw = math.radians(rng.uniform(-180, 180))
        sx, sy, sz = rng.uniform(0.5, 2), rng.uniform(0.5, 2), rng.uniform(0.5, 2)
        tx = ox + rng.uniform(-5, width * size + 5)
        tz = oz + rng.uniform(-5, height * size + 5)
        ty = rng.uniform(-3, 3)
        c, s = math.cos(yaw), math.sin(yaw)
        rows = [[sx * c, 0.0, -sx * s, 0.0], [0.0, sy, 0.0, 0.0], [sz * s, 0.0, sz * c, 0.0], [tx, ty, tz, 1.0]]
        print("obstacle", ghost, *(repr(v) for v in lo + hi), *(repr(v) for r in rows for v in r))
        if ghost:
            continue
        cy = (lo[1] + hi[1]) / 2
        for z in range(height):
            for x in range(width):
                if not tiles[z][x] & 1:
                    continue
                px, pz = ox + x * size - tx, oz + z * size - tz
                # Undo the rotation (the transpose) and the scale.
                lx = (px * c - pz * s) / sx
                lz = (px * s + pz * c) / sz
                d = min(lx - lo[0], hi[0] - lx, lz - lo[2], hi[2] - lz)
                if abs(d) < 1e-3:
                    unsure.add((x, z))
                elif d > 0 and lo[1] <= cy <= hi[1]:
                    blocked.add((x, z))
    for x, z in sorted(blocked - unsure):
        print("blocked", x, z)
    for x, z in sorted(unsure):
        print("unsure", x, z)


if __name__ == "__main__":
    main()
