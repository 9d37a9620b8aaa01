#!/usr/bin/env python3
"""Random ringed walk maps, written as tile-map blocks with struct, and their
shortest paths by networkx over the 8-connected free tiles (straight steps
cost the tile size, diagonal ones float32(1.41421) times it).

  pathfinder_model.py SEED COUNT

prints one line per case:
  case KIND BLOCKHEX SX SY SZ DX DY DZ COST NEARX NEARZ
KIND is "reach" (the destination's tile is free and connected to the source
tile: COST is the shortest route, NEARX NEARZ its tile) or "apart" (the
destination's tile is free but in another region: COST is -1 and NEARX NEARZ
is the source region's tile whose centre is nearest the destination point,
by numpy argmin). The source point is a free tile's centre; the destination
point lies within 0.4 tiles of its tile's centre.
"""
import random
import struct
import sys

import networkx as nx
import numpy as np

MAGIC, VERSION = 0xD8340F9C, 1
DIAGONAL = float(np.float32(1.41421))


def block(width, height, origin, size, tiles):
    head = struct.pack("<IIII4ff", MAGIC, VERSION, width, height, *origin, size)
    return head + bytes(tiles.astype(np.uint8).flatten())


def main():
    rng = random.Random(int(sys.argv[1]))
    count = int(sys.argv[2])
    made = 0
    while made < count:
        width, height = rng.randint(4, 40), rng.randint(4, 40)
        size = float(np.float32(rng.choice([0.5, 1.0, 2.0, 0.75])))
        origin = tuple(float(np.float32(v)) for v in (rng.uniform(-20, 5), rng.uniform(-2, 2), rng.uniform(-20, 5), 1.0))
        density = rng.uniform(0.55, 0.9)
        tiles = np.zeros((height, width), dtype=np.int64)
        for z in range(1, height - 1):
            for x in range(1, width - 1):
                tiles[z, x] = 1 if rng.random() < density else 0
        graph = nx.Graph()
        free = [(x, z) for z in range(height) for x in range(width) if tiles[z, x] == 1]
        if len(free) < 2:
            continue
        graph.add_nodes_from(free)
        step = np.float32(size)
        for (x, z) in free:
            for dx, dz in ((1, 0), (0, 1), (1, 1), (1, -1)):
                n = (x + dx, z + dz)
                if 0 <= n[0] < width and 0 <= n[1] < height and tiles[n[1], n[0]] == 1:
                    diagonal = dx != 0 and dz != 0
                    graph.add_edge((x, z), n, weight=float(np.float32(DIAGONAL) * step) if diagonal else float(step))
        source = rng.choice(free)
        target = rng.choice(free)
        centre = lambda t: (origin[0] + t[0] * size, origin[1], origin[2] + t[1] * size)
        sp = centre(source)
        tc = centre(target)
        dp = (tc[0] + rng.uniform(-0.4, 0.4) * size, origin[1] + rng.uniform(-1, 1), tc[2] + rng.uniform(-0.4, 0.4) * size)
        dp = tuple(float(np.float32(v)) for v in dp)
        region = nx.node_connected_component(graph, source)
        if target in region:
            kind = "reach"
            cost = nx.dijkstra_path_length(graph, source, target)
            near = target
        else:
            kind = "apart"
            cost = -1.0
            cells = sorted(region, key=lambda t: (t[1], t[0]))
            d = np.array([(centre(t)[0] - dp[0]) ** 2 + (centre(t)[1] - dp[1]) ** 2 + (centre(t)[2] - dp[2]) ** 2
                          for t in cells])
            # Ties would leave the order of expansion to decide: skip them.
            order = np.sort(d)
            if len(order) > 1 and order[1] - order[0] < 1e-3 * size * size:
                continue
            near = cells[int(np.argmin(d))]
        data = block(width, height, origin, size, tiles)
        print("case", kind, data.hex(), *(repr(v) for v in sp), *(repr(v) for v in dp), repr(cost), near[0], near[1])
        made += 1


if __name__ == "__main__":
    main()
