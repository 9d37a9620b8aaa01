#!/usr/bin/env python3
"""Checks the mesh converter's output against the glTF source, both read
here without the engine or assimp: the glTF file's JSON and base64 buffers
by json/base64/struct, the converted animation file by struct.

For every named animation the converted file must hold one curve per
animated node of the glTF channels; each rotation key, dequantised from the
file's boxes, must match the glTF quaternion (sign-normalised to w >= 0),
its time the glTF key time as a fraction of the animation's length.

Usage: mesh_converter_reference.py <compiled data dir> <gltf file> <animation>...
Exit status 0 when every animation matches.
"""
import base64
import json
import math
import os
import struct
import sys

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


def expected_rotations(gltf, buffers, name):
    """{node name: [(time fraction, (x, y, z))]} of the animation's rotation channels."""
    animation = next(a for a in gltf["animations"] if a.get("name") == name)
    curves = {}
    length = 0.0
    for channel in animation["channels"]:
        sampler = animation["samplers"][channel["sampler"]]
        times = [t[0] for t in read_accessor(gltf, buffers, sampler["input"])]
        length = max(length, max(times))
        if channel["target"]["path"] != "rotation":
            continue
        values = read_accessor(gltf, buffers, sampler["output"])
        keys = []
        for t, (x, y, z, w) in zip(times, values):
            if w < 0:
                x, y, z = -x, -y, -z
            keys.append((t, (x, y, z)))
        curves[gltf["nodes"][channel["target"]["node"]]["name"]] = keys
    return {node: [(t / length, v) for t, v in keys] for node, keys in curves.items()}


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

    curves = {}
    index = 0
    for name, rotations, positions, scales in channels:
        rotation = []
        for kind, count in enumerate((rotations, positions, scales)):
            lo, hi = boxes[kind]
            for key in keys[index:index + count]:
                value = tuple(dequantise(key[i], lo[i], hi[i]) for i in range(3))
                if kind == 0:
                    rotation.append((dequantise(key[3], lo[3], hi[3]), value))
            index += count
        curves[name] = rotation
    return curves


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data_dir, gltf_path = sys.argv[1], sys.argv[2]
    gltf, buffers = load_gltf(gltf_path)
    failures = []
    for name in sys.argv[3:]:
        expected = expected_rotations(gltf, buffers, name)
        converted = read_animation_file(os.path.join(data_dir, "animations", name + ".bin"))
        for node, keys in expected.items():
            got = converted.get(node)
            if got is None or len(got) != len(keys):
                failures.append("%s: node %s has %s rotation keys, the glTF %d" %
                                (name, node, "no" if got is None else len(got), len(keys)))
                continue
            for (t0, v0), (t1, v1) in zip(keys, got):
                # One quantisation step of a 16-bit box is well under 1e-3.
                if abs(t0 - t1) > 1e-3 or any(abs(a - b) > 1e-3 for a, b in zip(v0, v1)):
                    failures.append("%s: node %s key at %.3f: glTF %s, converted %.3f %s" %
                                    (name, node, t0, v0, t1, v1))
        if not expected or not any(any(math.fabs(c) > 1e-3 for _, v in k for c in v) for k in expected.values()):
            failures.append("%s: the glTF animation turns nothing" % name)
    print("\n".join(failures) if failures else "%d animation(s) match" % (len(sys.argv) - 3))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
