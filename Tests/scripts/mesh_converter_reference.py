#!/usr/bin/env python3
"""Checks the mesh converter's output against its sources, both read here
without the engine or assimp: glTF files by json/base64/struct, OBJ and MTL
files as text, the converted animation and template files by struct.

Animations: for every named animation the converted file must hold one curve
per animated node of the glTF channels; each rotation key, dequantised from
the file's boxes, must match the glTF quaternion (sign-normalised to w >= 0),
its time the glTF key time as a fraction of the animation's length. The
engine places a node by its rest transform, then by the animation's, so the
keys are relative to the node's rest pose: rotations are the rest rotation's
inverse times the glTF's, each translation key is the glTF translation less
the rest translation (turned back by the rest rotation), and a node the glTF
only turns keeps its rest place (every position key zero).

Materials (--materials): for every template source given, the compiled
template's draw calls must carry, in the order of the mesh file's meshes and
primitives (OBJ: its runs of faces under one material), the material's base
colour (glTF "baseColorFactor"; OBJ "Kd" with "d" as alpha; white without a
material) and texture (the template's Texture attribute, else the file name
of the material's colour map without folders and extension, else the white
standard texture "System/White_4x4$cxy.dds": the mesh shaders multiply by
texture 0, so a draw call without one would sample what an earlier draw
call left bound, or black); the draw calls
of each further preset of the template's Presets attribute ("Name r g b a")
carry the colours times the preset's tint.

Usage: mesh_converter_reference.py <compiled data dir> <gltf file> <animation>...
       mesh_converter_reference.py <compiled data dir> --materials <template xml>...
Exit status 0 when everything matches.
"""
import base64
import json
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

ANIMATION_FILE_MAGIC = 0xA3B9550F
COMPONENTS = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}


def read_accessor(gltf, buffers, index):
    accessor = gltf["accessors"][index]
    if accessor["componentType"] != 5126:  # float
        raise ValueError("accessor %d is not float" % index)
    view = gltf["bufferViews"][accessor["bufferView"]]
    width = COMPONENTS[accessor["type"]]
    stride = view.get("byteStride", 4 * width)
    data = buffers[view["buffer"]]
    start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
    return [struct.unpack_from("<%df" % width, data, start + i * stride) for i in range(accessor["count"])]


def load_gltf(path):
    with open(path) as f:
        gltf = json.load(f)
    buffers = []
    for buffer in gltf["buffers"]:
        uri = buffer["uri"]
        if uri.startswith("data:"):
            buffers.append(base64.b64decode(uri.split(",", 1)[1]))
        else:
            with open(os.path.join(os.path.dirname(path), uri), "rb") as f:
                buffers.append(f.read())
    return gltf, buffers


def quaternion_product(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    x, y, z, _ = quaternion_product(quaternion_product(q, (v[0], v[1], v[2], 0.0)), (-q[0], -q[1], -q[2], q[3]))
    return (x, y, z)


def expected_keys(gltf, buffers, name):
    """({node: [(time fraction, (x, y, z))]} of the rotation channels, the same
    of the translation channels), relative to each node's rest pose."""
    animation = next(a for a in gltf["animations"] if a.get("name") == name)
    curves = {"rotation": {}, "translation": {}}
    length = 0.0
    for channel in animation["channels"]:
        sampler = animation["samplers"][channel["sampler"]]
        times = [t[0] for t in read_accessor(gltf, buffers, sampler["input"])]
        length = max(length, max(times))
        path = channel["target"]["path"]
        if path not in curves:
            continue
        node = gltf["nodes"][channel["target"]["node"]]
        rest = node.get("rotation", (0.0, 0.0, 0.0, 1.0))
        back = (-rest[0], -rest[1], -rest[2], rest[3])
        values = read_accessor(gltf, buffers, sampler["output"])
        keys = []
        for t, value in zip(times, values):
            if path == "rotation":
                x, y, z, w = quaternion_product(back, value)
                if w < 0:
                    x, y, z = -x, -y, -z
            else:
                at = node.get("translation", (0.0, 0.0, 0.0))
                x, y, z = rotate(back, [value[i] - at[i] for i in range(3)])
            keys.append((t, (x, y, z)))
        curves[path][node["name"]] = keys
    return tuple({node: [(t / length, v) for t, v in keys] for node, keys in c.items()}
                 for c in (curves["rotation"], curves["translation"]))


def read_animation_file(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, data, at)
        at += struct.calcsize("<" + fmt)
        return values

    magic, version, _, _, channel_count = take("5I")
    if magic != ANIMATION_FILE_MAGIC or version != 4:
        raise ValueError("%s: not an animation file (magic %08x, version %d)" % (path, magic, version))
    channels = []
    for _ in range(channel_count):
        (length,) = take("I")
        name = data[at:at + length].decode()
        at += length
        channels.append((name,) + take("3H"))
    (key_count,) = take("I")
    keys = [take("4h") for _ in range(key_count)]
    boxes = [(take("4f"), take("4f")) for _ in range(3)]
    if at + 8 != len(data):
        raise ValueError("%s: %d bytes left over" % (path, len(data) - at - 8))

    def dequantise(q, lo, hi):
        d = q / 32767.0 if q >= 0 else q / 32768.0
        return lo + (d + 1.0) * 0.5 * (hi - lo)

    curves, places = {}, {}
    index = 0
    for name, rotations, positions, scales in channels:
        rotation, position = [], []
        for kind, count in enumerate((rotations, positions, scales)):
            lo, hi = boxes[kind]
            for key in keys[index:index + count]:
                value = tuple(dequantise(key[i], lo[i], hi[i]) for i in range(3))
                if kind < 2:
                    (rotation, position)[kind].append((dequantise(key[3], lo[3], hi[3]), value))
            index += count
        curves[name] = rotation
        places[name] = position
    return curves, places


# The texture of a draw call whose material has no colour map.
WHITE = "System/White_4x4$cxy.dds"


def texture_stem(uri):
    """The texture resource a colour map's file stands for."""
    name = uri.replace("\\", "/").rsplit("/", 1)[-1]
    return name.rsplit(".", 1)[0] if "." in name[1:] else name


def gltf_materials(path):
    """[(rgba, texture name)] of the glTF's triangle primitives, in order."""
    gltf, _ = load_gltf(path)
    looks = []
    for mesh in gltf["meshes"]:
        for primitive in mesh["primitives"]:
            if primitive.get("mode", 4) != 4:
                continue
            color, texture = (1.0, 1.0, 1.0, 1.0), ""
            if "material" in primitive:
                pbr = gltf["materials"][primitive["material"]].get("pbrMetallicRoughness", {})
                color = tuple(pbr.get("baseColorFactor", color))
                if "baseColorTexture" in pbr:
                    image = gltf["images"][gltf["textures"][pbr["baseColorTexture"]["index"]]["source"]]
                    texture = texture_stem(image.get("uri", ""))
            looks.append((color, texture))
    return looks


def obj_materials(path):
    """[(rgba, texture name)] of the OBJ's runs of faces under one material."""
    materials = {}
    runs = []
    current, faces = None, 0
    with open(path) as f:
        lines = [line.split() for line in f]
    for words in lines:
        if not words:
            continue
        if words[0] == "mtllib":
            name = None
            with open(os.path.join(os.path.dirname(path), words[1])) as m:
                for entry in (line.split() for line in m):
                    if not entry:
                        continue
                    if entry[0] == "newmtl":
                        name = entry[1]
                        materials[name] = {"Kd": (1.0, 1.0, 1.0), "d": 1.0, "map_Kd": ""}
                    elif entry[0] == "Kd":
                        materials[name]["Kd"] = tuple(float(v) for v in entry[1:4])
                    elif entry[0] == "d":
                        materials[name]["d"] = float(entry[1])
                    elif entry[0] == "map_Kd":
                        materials[name]["map_Kd"] = texture_stem(entry[-1])
        elif words[0] in ("usemtl", "o"):
            if faces:
                runs.append(current)
            current, faces = (words[1] if words[0] == "usemtl" else None), 0
        elif words[0] == "f":
            faces += 1
    if faces:
        runs.append(current)
    looks = []
    for name in runs:
        if name is None:
            looks.append(((1.0, 1.0, 1.0, 1.0), ""))
        else:
            material = materials[name]
            looks.append((material["Kd"] + (material["d"],), material["map_Kd"]))
    return looks


def read_draw_calls(path):
    """[(rgba, [texture names])] of the compiled template's draw-call records,
    in file order: each opens with its 176-byte pixel block and its 48-byte
    vertex block (distortion, mapping transform, diffuse colour), each after
    its u32 size, then the u32 count of its textures and their names."""
    with open(path, "rb") as f:
        data = f.read()
    calls = []
    at = data.find(struct.pack("<I", 176))
    while 0 <= at and at + 236 <= len(data):
        if data[at + 180:at + 184] == struct.pack("<I", 48):
            color = struct.unpack_from("<4f", data, at + 216)
            (count,) = struct.unpack_from("<I", data, at + 232)
            textures, cursor = [], at + 236
            for _ in range(min(count, 8)):
                (length,) = struct.unpack_from("<I", data, cursor)
                textures.append(data[cursor + 4:cursor + 4 + length].decode())
                cursor += 4 + length + 2 + 1 + 4
            calls.append((color, textures))
            at += 236
        at = data.find(struct.pack("<I", 176), at + 1)
    return calls


def check_materials(data_dir, template_path):
    root = ElementTree.parse(template_path).getroot()
    source = os.path.join(os.path.dirname(template_path), root.get("Mesh"))
    looks = gltf_materials(source) if source.endswith(".gltf") else obj_materials(source)
    if root.get("Texture"):
        looks = [(color, root.get("Texture")) for color, _ in looks]
    tints = [(1.0, 1.0, 1.0, 1.0)]
    for entry in filter(None, (e.strip() for e in (root.get("Presets") or "").split(";"))):
        tints.append(tuple(float(v) for v in entry.split()[1:5]))
    relative = template_path.replace("\\", "/").split("/templates/", 1)[1]
    compiled = os.path.join(data_dir, "templates", re.sub(r"\.template\.xml$", "", relative) + ".BinaryTemplate")
    calls = read_draw_calls(compiled)
    name = os.path.basename(template_path)
    if len(calls) != len(looks) * len(tints):
        return ["%s: %d draw calls, the source has %d material run(s) in %d preset(s)" %
                (name, len(calls), len(looks), len(tints))]
    failures = []
    for p, tint in enumerate(tints):
        for i, (color, texture) in enumerate(looks):
            got_color, got_textures = calls[p * len(looks) + i]
            want = tuple(c * t for c, t in zip(color, tint))
            if any(abs(a - b) > 1e-5 for a, b in zip(want, got_color)):
                failures.append("%s: preset %d draw call %d: colour %s, the source %s" % (name, p, i, got_color, want))
            if got_textures != [texture or WHITE]:
                failures.append("%s: preset %d draw call %d: textures %s, the source %r" %
                                (name, p, i, got_textures, texture))
    return failures


def main():
    if len(sys.argv) >= 4 and sys.argv[2] == "--materials":
        failures = []
        for template in sys.argv[3:]:
            failures += check_materials(sys.argv[1], template)
        print("\n".join(failures) if failures else "%d template(s) match" % (len(sys.argv) - 3))
        return 1 if failures else 0
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data_dir, gltf_path = sys.argv[1], sys.argv[2]
    gltf, buffers = load_gltf(gltf_path)
    failures = []
    for name in sys.argv[3:]:
        expected, moves = expected_keys(gltf, buffers, name)
        converted, places = read_animation_file(os.path.join(data_dir, "animations", name + ".bin"))
        for kind, want, have in (("rotation", expected, converted), ("position", moves, places)):
            for node, keys in want.items():
                got = have.get(node)
                if got is None or len(got) != len(keys):
                    failures.append("%s: node %s has %s %s keys, the glTF %d" %
                                    (name, node, "no" if got is None else len(got), kind, len(keys)))
                    continue
                for (t0, v0), (t1, v1) in zip(keys, got):
                    # One quantisation step of a 16-bit box is well under 1e-3.
                    if abs(t0 - t1) > 1e-3 or any(abs(a - b) > 1e-3 for a, b in zip(v0, v1)):
                        failures.append("%s: node %s %s key at %.3f: glTF %s, converted %.3f %s" %
                                        (name, node, kind, t0, v0, t1, v1))
        for node, keys in places.items():
            if node not in moves and any(abs(c) > 1e-3 for _, v in keys for c in v):
                failures.append("%s: node %s is only turned but leaves its rest place: %s" % (name, node, keys))
        if not expected or not any(any(math.fabs(c) > 1e-3 for _, v in k for c in v) for k in expected.values()):
            failures.append("%s: the glTF animation turns nothing" % name)
    print("\n".join(failures) if failures else "%d animation(s) match" % (len(sys.argv) - 3))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
