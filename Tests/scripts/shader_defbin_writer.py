#!/usr/bin/env python3
"""Independent writer of shader definition files for the engine's tests.

    shader_defbin_writer.py OUT_FILE CASE

Writes "Shaders.DefBin" field by field from its documented byte layout
(little-endian, no padding): u32 magic 0x23EA5BC0, 8-byte stamp, u32 family
count, then per family a u32 size and the family's reflection binary form.
It shares no code with the project's shader definition compiler.

Cases:
  families     the test families below, stamp 0x1122334455667788
  restamped    the same families, stamp 0x0102030405060708
  empty        no family
  badmagic     magic 0x23EA5BC1
  short        only the first two bytes of the magic
  lyingcount   a family count far larger than the file
  lyingsize    the last record's size runs past the end of the file
  truncated    the file cut inside the first family record
  overrun      a record whose declared size is larger than its family's data
  zerosize     one record of size 0 (an empty family) between two families
"""

import struct
import sys

MAGIC = 0x23EA5BC0


def name(text):
    # NameString: 0 for the empty name, else 1, the characters and a NUL.
    return b"\x00" if not text else b"\x01" + text.encode("ascii") + b"\x00"


def flag(value):
    return struct.pack("<B", 1 if value else 0)


def parameter(p):
    return (name(p.get("name", "")) +
            struct.pack("<I", p.get("type", 0)) +
            p.get("register", "0").encode("ascii") + b"\x00" +
            struct.pack("<I", p.get("flags", 0)) +
            struct.pack("<i", p.get("secondary", -1)) +
            name(p.get("default", "")) +
            struct.pack("<I", p.get("default_flags", 0)) +
            name(p.get("associated", "")) +
            name(p.get("required", "")))


def parameters(ps):
    return struct.pack("<I", len(ps)) + b"".join(parameter(p) for p in ps)


def option(o):
    return (name(o["name"]) +
            name(o.get("disabled", "")) +
            name(o.get("enforced", "")) +
            flag(o.get("vertex", True)) +
            flag(o.get("pixel", True)) +
            flag(o.get("system", False)) +
            flag(o.get("default", False)) +
            parameters(o.get("params", [])))


def family(f):
    options = f.get("options", [])
    return (name(f["name"]) +
            name(f.get("mobile", "")) +
            flag(f.get("deferred", False)) +
            flag(f.get("solid", False)) +
            struct.pack("<I", len(options)) + b"".join(option(o) for o in options) +
            parameters(f.get("params", [])))


# Families sorted by name ignoring case, options likewise, as the file must hold them.
FAMILIES = [
    {"name": "BlurComposition", "options": [
        {"name": "COLOR_MULTIPLIER", "vertex": False},
        {"name": "SATURATION", "vertex": False}]},
    {"name": "CollisionVis"},
    {"name": "DeferredComposition", "deferred": True},
    {"name": "Font", "options": [{"name": "OUTLINES", "vertex": False}]},
    {"name": "LightmapView", "options": [
        {"name": "SKINNING", "pixel": False},
        {"name": "TERRAIN_LIGHTMAP"}]},
    {"name": "MeshOutlines", "options": [{"name": "SKINNING", "pixel": False}]},
    {"name": "MeshWireframe", "options": [{"name": "SKINNING", "pixel": False}]},
    {"name": "MobileFakeShadow"},
    {"name": "MobileLightmapComposition"},
    {"name": "PostFSEUpscale"},
    {"name": "SimpleShader", "mobile": "SimpleMobile", "solid": True, "options": [
        {"name": "CLAMP_OUTPUT", "vertex": False},
        {"name": "TEXTURE"},
        {"name": "VERTEX_COLOR", "pixel": False}]},
    # C enforces D (pixel only), E disables C and D, A disables B; HARDWARE_DEPTH
    # and FINAL_TARGET_NO_SRGB are device options.
    {"name": "Test", "options": [
        {"name": "A", "disabled": "B", "params": [
            {"name": "AParam", "type": 9, "register": "DepthBias", "flags": 0x11, "secondary": 2}]},
        {"name": "B"},
        {"name": "C", "enforced": "D"},
        {"name": "D", "vertex": False, "system": True},
        {"name": "E", "disabled": "C,\tD UNKNOWN", "default": True},
        {"name": "F", "pixel": False},
        {"name": "FINAL_TARGET_NO_SRGB", "vertex": False},
        {"name": "HARDWARE_DEPTH"}],
     "params": [
        {"name": "DiffuseMap", "type": 2, "register": "CastGI", "flags": 0x8 | 0x1 | 0x4, "secondary": 3,
         "default": "white", "default_flags": 7, "associated": "A", "required": "B"},
        {"name": "Scale", "type": 5, "register": "12"}]},
    {"name": "UI", "options": [
        {"name": "ALPHA_TEST"}, {"name": "BLUR"}, {"name": "CLIP"}, {"name": "GRAYSCALE"}, {"name": "MASK"},
        {"name": "NO_TEXTURE", "vertex": False}]},
    {"name": "Video"},
]


def definition_file(families, stamp, magic=MAGIC, sizes=None):
    records = [family(f) for f in families]
    out = struct.pack("<I", magic) + struct.pack("<Q", stamp) + struct.pack("<I", len(records))
    for i, record in enumerate(records):
        size = len(record) if sizes is None or sizes[i] is None else sizes[i]
        out += struct.pack("<I", size) + record
    return out


def build(case):
    if case == "families":
        return definition_file(FAMILIES, 0x1122334455667788)
    if case == "restamped":
        return definition_file(FAMILIES, 0x0102030405060708)
    if case == "empty":
        return definition_file([], 0x1122334455667788)
    if case == "badmagic":
        return definition_file(FAMILIES, 0x1122334455667788, magic=MAGIC + 1)
    if case == "short":
        return struct.pack("<I", MAGIC)[:2]
    if case == "lyingcount":
        data = definition_file(FAMILIES[:1], 0x1122334455667788)
        return data[:12] + struct.pack("<I", 0x40000000) + data[16:]
    if case == "lyingsize":
        data = definition_file(FAMILIES[:2], 0x1122334455667788, sizes=[None, 0x7FFFFFF0])
        return data
    if case == "truncated":
        data = definition_file(FAMILIES, 0x1122334455667788)
        return data[:16 + 4 + 10]
    if case == "overrun":
        # The first record claims 4 bytes more than its family uses; the
        # family reader must not take the next record's bytes as its own.
        record = family(FAMILIES[0])
        data = definition_file(FAMILIES[:1], 0x1122334455667788, sizes=[len(record) + 4])
        return data + b"\x00\x00\x00\x00"
    if case == "zerosize":
        records = [family(FAMILIES[0]), b"", family(FAMILIES[1])]
        out = struct.pack("<IQI", MAGIC, 0x1122334455667788, len(records))
        return out + b"".join(struct.pack("<I", len(r)) + r for r in records)
    raise SystemExit("unknown case %s" % case)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(build(sys.argv[2]))


if __name__ == "__main__":
    main()
