#!/usr/bin/env python3
"""Runs the data compiler over a skinned glTF whose primitives share one set
of vertex attributes, each primitive's indices using only its part of the
vertices (the family's body with its four primitives' attributes joined).
The importer of Debian's assimp hands such primitives bone weights for
vertices their meshes do not have; the converter must refuse them with an
error naming the bone, never write past its tables (an ASan build aborts on
that). A compile that succeeds (an importer that gets it right) passes too.

  data_compiler_shared_skin_attributes.py COMPILER GLTF
"""
import base64
import json
import os
import struct
import shutil
import subprocess
import sys
import tempfile

COMPONENT_BYTES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
TEMPLATE = """<?xml version="1.0" ?>
<Template GUID="5A3E0100-0000-4000-8000-0000000F0101" Type="1" Class="MeshTemplate" Mesh="Shared.gltf" />
"""


def share(gltf):
    """Joins the primitives' vertex attributes into one set that every
    primitive uses, each with its indices moved to its part of the set."""
    data = bytearray(base64.b64decode(gltf["buffers"][0]["uri"].split(",", 1)[1]))

    def raw(index):
        """The accessor's tightly packed elements."""
        accessor = gltf["accessors"][index]
        view = gltf["bufferViews"][accessor["bufferView"]]
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        size = COMPONENT_BYTES[accessor["componentType"]] * COMPONENTS[accessor["type"]]
        stride = view.get("byteStride", size)
        return b"".join(bytes(data[start + i * stride:start + i * stride + size]) for i in range(accessor["count"]))

    def append(content, accessor):
        while len(data) % 4:
            data.append(0)
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(data), "byteLength": len(content)})
        data.extend(content)
        gltf["accessors"].append(dict(accessor, bufferView=len(gltf["bufferViews"]) - 1, byteOffset=0))
        return len(gltf["accessors"]) - 1

    primitives = gltf["meshes"][0]["primitives"]
    joined, base, indices = {}, 0, []
    for semantic in primitives[0]["attributes"]:
        parts = [gltf["accessors"][p["attributes"][semantic]] for p in primitives]
        accessor = {k: v for k, v in parts[0].items() if k not in ("min", "max", "bufferView", "byteOffset")}
        accessor["count"] = sum(part["count"] for part in parts)
        joined[semantic] = append(b"".join(raw(p["attributes"][semantic]) for p in primitives), accessor)
    for primitive in primitives:
        accessor = gltf["accessors"][primitive["indices"]]
        values = struct.unpack_from("<%dH" % accessor["count"], raw(primitive["indices"]))
        moved = struct.pack("<%dH" % len(values), *(v + base for v in values))
        base += gltf["accessors"][primitive["attributes"]["POSITION"]]["count"]
        indices.append(append(moved, {"componentType": 5123, "count": len(values), "type": "SCALAR"}))
    for primitive, index in zip(primitives, indices):
        primitive["attributes"] = dict(joined)
        primitive["indices"] = index
    gltf["buffers"][0]["byteLength"] = len(data)
    gltf["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(bytes(data)).decode()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    compiler, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        gltf = json.load(f)
    share(gltf)
    root = tempfile.mkdtemp(prefix="brenil_shared_skin_")
    try:
        folder = os.path.join(root, "source", "templates")
        os.makedirs(folder)
        with open(os.path.join(folder, "Shared.gltf"), "w") as f:
            json.dump(gltf, f)
        with open(os.path.join(folder, "Shared.template.xml"), "w") as f:
            f.write(TEMPLATE)
        run = subprocess.run([compiler, os.path.join(root, "source"), os.path.join(root, "out")],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = run.stderr.decode("utf-8", "replace")
        if run.returncode == 0:
            print("compiled: the importer gave the primitive its own weights")
            return 0
        lines = [l for l in err.splitlines() if "Shared.template.xml" in l and "weighs a vertex the mesh has not" in l]
        if not lines or "AddressSanitizer" in err:
            print("exit %d, expected the refusal of the bone weights\n%s" % (run.returncode, err[-3000:]))
            return 1
        print("refused: " + lines[0])
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
