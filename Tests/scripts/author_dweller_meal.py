#!/usr/bin/env python3
"""Authors the sample family's meal and workbench motions and the hammer.

    author_dweller_meal.py SAMPLE_DATA_DIR

Writes, with nothing but the standard library (json, struct, base64):
  - into templates/Chars/Dweller.gltf: a "hand.R" node at the end of the
    right arm (what the workbench's hammer is held by) and the animations
    "dweller-stand-to-kneel", "dweller-kneel-to-eat", "dweller-eat",
    "dweller-eat-to-stand" and "dweller-craft" (replacing earlier ones of
    those names, so the script may run again);
  - templates/Shelter/Hammer.obj and Hammer.mtl: a wooden handle and a
    red-painted head, the handle's end at the origin, the head 0.3 down
    its length (-z), so that it hangs from the hand as the arm hangs.

The figure is authored in the shelter's axes: z up, facing +x, y its left.
A kneel lowers the hips from 0.9 to 0.45 and folds both legs 60 degrees
backwards about y (the feet end on the floor behind the figure); eating
raises the right arm forwards and up to the mouth (-120 degrees about y);
the craft loop swings the right arm from straight up down to the work
(forwards and up, over the bench) twice a loop, the back bowing a little
with each blow, striking at 0.25 and 0.75 of it.
"""
import base64
import json
import math
import os
import struct
import sys

HIPS_STANDING = 0.9
HIPS_KNEELING = 0.45
LEGS_KNEELING = 60.0
ARM_AT_MOUTH = -120.0
NEW_ANIMATIONS = ("dweller-stand-to-kneel", "dweller-kneel-to-eat", "dweller-eat", "dweller-eat-to-stand",
                  "dweller-craft")


def about_y(degrees):
    half = math.radians(degrees) / 2.0
    return [0.0, math.sin(half), 0.0, math.cos(half)]


class Writer:
    """Appends accessors to the glTF's one embedded buffer."""

    def __init__(self, gltf):
        self.gltf = gltf
        uri = gltf["buffers"][0]["uri"]
        self.prefix, encoded = uri.split(",", 1)
        self.data = bytearray(base64.b64decode(encoded))

    def accessor(self, values, kind):
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
        flat = [float(v) for row in values for v in (row if isinstance(row, (list, tuple)) else [row])]
        assert len(flat) == width * len(values)
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": 4 * len(flat)}
        self.data += struct.pack("<%df" % len(flat), *flat)
        self.gltf["bufferViews"].append(view)
        accessor = {"bufferView": len(self.gltf["bufferViews"]) - 1, "componentType": 5126, "count": len(values),
                    "type": kind}
        if kind == "SCALAR":
            accessor["min"] = [min(flat)]
            accessor["max"] = [max(flat)]
        self.gltf["accessors"].append(accessor)
        return len(self.gltf["accessors"]) - 1

    def finish(self):
        self.gltf["buffers"][0]["byteLength"] = len(self.data)
        self.gltf["buffers"][0]["uri"] = self.prefix + "," + base64.b64encode(bytes(self.data)).decode("ascii")


def animation(writer, name, times, tracks):
    """tracks: (node index, path, one value per time)."""
    channels, samplers = [], []
    inputs = writer.accessor(times, "SCALAR")
    for node, path, values in tracks:
        assert len(values) == len(times)
        output = writer.accessor(values, "VEC4" if path == "rotation" else "VEC3")
        samplers.append({"input": inputs, "output": output})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
    return {"name": name, "channels": channels, "samplers": samplers}


def node_index(gltf, name):
    for i, node in enumerate(gltf["nodes"]):
        if node.get("name") == name:
            return i
    raise SystemExit("no node %s in the figure" % name)


def add_hand(gltf):
    arm = node_index(gltf, "arm.R")
    for i, node in enumerate(gltf["nodes"]):
        if node.get("name") == "hand.R":
            return i
    gltf["nodes"].append({"name": "hand.R", "translation": [0.0, 0.0, -0.54]})
    hand = len(gltf["nodes"]) - 1
    gltf["nodes"][arm].setdefault("children", []).append(hand)
    return hand


def author_figure(path):
    with open(path) as f:
        gltf = json.load(f)
    add_hand(gltf)
    hips, arm, spine = node_index(gltf, "hips"), node_index(gltf, "arm.R"), node_index(gltf, "spine")
    legs = (node_index(gltf, "leg.L"), node_index(gltf, "leg.R"))
    gltf["animations"] = [a for a in gltf["animations"] if a["name"] not in NEW_ANIMATIONS]
    writer = Writer(gltf)

    def hips_at(*heights):
        return (hips, "translation", [[0.0, 0.0, h] for h in heights])

    def legs_at(*angles):
        return [(leg, "rotation", [about_y(a) for a in angles]) for leg in legs]

    def arm_at(*angles):
        return (arm, "rotation", [about_y(a) for a in angles])

    stand, kneel = HIPS_STANDING, HIPS_KNEELING
    made = [
        animation(writer, "dweller-stand-to-kneel", [0.0, 0.25, 0.5],
                  [hips_at(stand, 0.7, kneel), arm_at(0.0, -10.0, -20.0)] + legs_at(0.0, 35.0, LEGS_KNEELING)),
        animation(writer, "dweller-kneel-to-eat", [0.0, 0.4],
                  [hips_at(kneel, kneel), arm_at(-20.0, ARM_AT_MOUTH)] + legs_at(LEGS_KNEELING, LEGS_KNEELING)),
        animation(writer, "dweller-eat", [0.0, 0.5, 1.0],
                  [hips_at(kneel, kneel, kneel), arm_at(ARM_AT_MOUTH, -95.0, ARM_AT_MOUTH)] +
                  legs_at(LEGS_KNEELING, LEGS_KNEELING, LEGS_KNEELING)),
        animation(writer, "dweller-eat-to-stand", [0.0, 0.25, 0.5],
                  [hips_at(kneel, 0.7, stand), arm_at(ARM_AT_MOUTH, -40.0, 0.0)] +
                  legs_at(LEGS_KNEELING, 35.0, 0.0)),
        # Raised straight up at the loop's start, middle and end; down on
        # the work, forwards and up over the bench, at a quarter and three
        # quarters.
        animation(writer, "dweller-craft", [0.0, 0.2, 0.25, 0.5, 0.7, 0.75, 1.0],
                  [arm_at(-180.0, -145.0, -135.0, -180.0, -145.0, -135.0, -180.0),
                   (spine, "rotation", [about_y(a) for a in (0.0, 4.0, 6.0, 0.0, 4.0, 6.0, 0.0)])]),
    ]
    gltf["animations"] += made
    writer.finish()
    with open(path, "w") as f:
        json.dump(gltf, f, separators=(",", ":"))
        f.write("\n")


def box(x0, y0, z0, x1, y1, z1):
    corners = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    # Faces as corner quads wound anticlockwise seen from outside (1-based
    # within the box), each with its outward normal.
    quads = [((1, 3, 4, 2), (0, 0, -1)), ((5, 6, 8, 7), (0, 0, 1)), ((1, 2, 6, 5), (0, -1, 0)),
             ((3, 7, 8, 4), (0, 1, 0)), ((1, 5, 7, 3), (-1, 0, 0)), ((2, 4, 8, 6), (1, 0, 0))]
    return corners, quads


def author_hammer(folder):
    parts = [("Handle", box(-0.015, -0.015, -0.3, 0.015, 0.015, 0.0)),
             ("Head", box(-0.07, -0.03, -0.36, 0.07, 0.03, -0.28))]
    lines = ["# The workbench's hammer: a wooden handle and a red-painted head, the",
             "# handle's end (held in the hand) at the origin, hanging down -z.", "mtllib Hammer.mtl", "o Hammer",
             "vt 0.0 0.0", "vt 1.0 0.0", "vt 1.0 1.0", "vt 0.0 1.0"]
    normals = [normal for _, normal in parts[0][1][1]]
    lines += ["vn %d %d %d" % normal for normal in normals]
    base = 0
    for material, (corners, quads) in parts:
        lines += ["v %.3f %.3f %.3f" % c for c in corners]
        lines.append("usemtl %s" % material)
        for quad, normal in quads:
            n = normals.index(normal) + 1
            a, b, c, d = (base + i for i in quad)
            lines.append("f %d/1/%d %d/2/%d %d/3/%d" % (a, n, b, n, c, n))
            lines.append("f %d/1/%d %d/3/%d %d/4/%d" % (a, n, c, n, d, n))
        base += len(corners)
    with open(os.path.join(folder, "Hammer.obj"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "Hammer.mtl"), "w") as f:
        f.write("newmtl Handle\nKd 0.55 0.38 0.2\n\nnewmtl Head\nKd 0.85 0.08 0.06\n")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    sample = sys.argv[1]
    author_figure(os.path.join(sample, "templates", "Chars", "Dweller.gltf"))
    author_hammer(os.path.join(sample, "templates", "Shelter"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
