#!/usr/bin/env python3
"""Independent reference for the shelter pathfinder: reads the walking graphs
a test exported (nodes, directed edges with cost, mask and link class, the
class move costs) together with the pathfinder's answers, recomputes every
answer with networkx's Dijkstra and prints one line per disagreement.

File format (one record per line, numbers separated by spaces):
  shelter <id>
  movecost <c0> ... <c8>
  node <index> <x> <y> <z> <disabled>
  edge <from> <to> <cost> <mask> <class>
  cost <start> <goal> <ignoreMask> <answer>          GetPathCost
  path <start> <goal> <ignoreMask> <found> <n0,n1,...|->   FindPath nodes
Output: "mismatch ..." lines, then "checked <costs> <paths> <unreachable>".
"""
import math
import sys

import networkx as nx

FLT_MAX = 3.4028234663852886e38


def graph_for(nodes, edges, movecost, goal, ignore_mask):
    """The graph a search toward `goal` may use: masked links removed,
    disabled nodes entered only as the goal."""
    g = nx.DiGraph()
    g.add_nodes_from(nodes)
    for (a, b, cost, mask, cls) in edges:
        if mask & ignore_mask:
            continue
        if nodes[b] and b != goal:
            continue
        w = cost * movecost[cls]
        if g.has_edge(a, b):
            w = min(w, g[a][b]["weight"])
        g.add_edge(a, b, weight=w)
    return g


def close(a, b):
    return abs(a - b) <= 1e-4 * max(1.0, abs(b))


def check_shelter(name, movecost, nodes, edges, costs, paths, out, counts):
    cache = {}

    def lengths_to(goal, mask):
        key = (goal, mask)
        if key not in cache:
            g = graph_for(nodes, edges, movecost, goal, mask)
            cache[key] = (g, nx.single_source_dijkstra_path_length(g.reverse(copy=False), goal, weight="weight"))
        return cache[key]

    for (s, t, mask, answer) in costs:
        counts[0] += 1
        _, dist = lengths_to(t, mask)
        if s == t:
            expected = 0.0
        elif s in dist:
            expected = dist[s]
        else:
            expected = None
        if expected is None:
            counts[2] += 1
            if not (answer >= 3.4e38):
                out.append("mismatch %s cost %d->%d mask %d: got %r, unreachable" % (name, s, t, mask, answer))
        elif not close(answer, expected):
            out.append("mismatch %s cost %d->%d mask %d: got %r, networkx %r" % (name, s, t, mask, answer, expected))

    for (s, t, mask, found, seq) in paths:
        counts[1] += 1
        g, dist = lengths_to(t, mask)
        if s not in dist:
            if found:
                out.append("mismatch %s path %d->%d: found a path, networkx none" % (name, s, t))
            continue
        if not found:
            out.append("mismatch %s path %d->%d: none, networkx %r" % (name, s, t, dist[s]))
            continue
        # The path starts beside the start node; its own first point may be
        # dropped, and the goal point repeats the goal node.
        nodes_seq = [s]
        for n in seq:
            if n != nodes_seq[-1]:
                nodes_seq.append(n)
        if nodes_seq[-1] != t:
            out.append("mismatch %s path %d->%d: ends at %d" % (name, s, t, nodes_seq[-1]))
            continue
        total = 0.0
        ok = True
        for a, b in zip(nodes_seq, nodes_seq[1:]):
            if not g.has_edge(a, b):
                out.append("mismatch %s path %d->%d: step %d->%d is no usable link" % (name, s, t, a, b))
                ok = False
                break
            total += g[a][b]["weight"]
        if ok and not close(total, dist[s]):
            out.append("mismatch %s path %d->%d: length %r, networkx shortest %r (%s)"
                       % (name, s, t, total, dist[s], nx.dijkstra_path(g, s, t, weight="weight")))


def main():
    counts = [0, 0, 0]
    out = []
    name = None
    movecost = nodes = edges = costs = paths = None

    def flush():
        if name is not None:
            check_shelter(name, movecost, nodes, edges, costs, paths, out, counts)

    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            kind = parts[0]
            if kind == "shelter":
                flush()
                name = parts[1]
                movecost, nodes, edges, costs, paths = [], {}, [], [], []
            elif kind == "movecost":
                movecost = [float(v) for v in parts[1:]]
            elif kind == "node":
                nodes[int(parts[1])] = int(parts[5]) != 0
            elif kind == "edge":
                edges.append((int(parts[1]), int(parts[2]), float(parts[3]), int(parts[4]), int(parts[5])))
            elif kind == "cost":
                costs.append((int(parts[1]), int(parts[2]), int(parts[3]), float(parts[4])))
            elif kind == "path":
                seq = [] if parts[5] == "-" else [int(v) for v in parts[5].split(",")]
                paths.append((int(parts[1]), int(parts[2]), int(parts[3]), int(parts[4]) != 0, seq))
    flush()
    for line in out:
        print(line)
    print("checked %d %d %d" % tuple(counts))


if __name__ == "__main__":
    main()
