#!/usr/bin/env python3
"""Independent writer of stored special-effect templates ("SFXTemplate"
BinaryTemplate files and the effect definition's binary block alone), built
from the format description with struct. The template's own properties are
followed, inside the same property block, by the definition's block: its
element list (per element a marker byte 1, the class name and a zero byte,
then the element's class levels in the order of their names ignoring case),
the delete timeout and the scale.

  sfx_template_writer.py DESCRIPTION.json
      writes every file and prints one line per file: its path and size.

DESCRIPTION: {"files": [FILE, ...]}
FILE: {"kind": "definition", "path": P, "definition": DEF}
    | {"kind": "template", "path": P, "guid": HEX32, "type": 7,
       "props": {template properties}, "definition": DEF}
    | any file kind of template_writer.py (catalogues)
DEF: {"elements": [ELEMENT or null, ...], "Delete timeout": 1.0,
      "Scale for all elements": [1, 1, 1, 1]}
ELEMENT: {"class": "SFXQuadElementDefinition", NAME: VALUE, ...}
    envelope values: {"constant": [...], "keys": [[seconds, [...]], ...],
                      "loops": [[start s, end s, "Name"]], "interpolation": 1,
                      "enabled": true}
"""
import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import template_writer as tw  # noqa: E402

FLOAT, UNSIGNED, STRING, BOOL, BYTE, VECTOR, NAME, GUID = 10, 12, 14, 21, 26, 16, 23, 22
ENV_VECTOR, ENV_COLOR, GROUP = "vector envelope", "colour envelope", 1

# (name, kind, default) in declaration order; the legacy "Pivot" is never in
# the binary form and is left out.
ELEMENT = [
    ("Position", ENV_VECTOR, ([0, 0, 0, 1], 2)),
    ("Rotation", ENV_VECTOR, ([0, 0, 0, 0], 2)),
    ("Scale", ENV_VECTOR, ([1, 1, 1, 0], 1)),
    ("Pivot ", ENV_VECTOR, ([0, 0, 0, 0], 2)),
    ("Color", ENV_COLOR, ([255, 255, 255, 255, 1.0], 1)),
    ("Face camera mode", UNSIGNED, 0),
    ("Face camera offset", FLOAT, 0.0),
    ("Description", STRING, None),
    ("Scale with parent", BOOL, True),
    ("Visible in combat view", BOOL, True),
    ("Visible in tactical view", BOOL, True),
    ("Visible in tactical extended", BYTE, 2),
    ("Enabled", BOOL, True),
    ("Expands bounding box", BOOL, True),
    ("Use FSE SFX color mult", BOOL, True),
]
ONE_X = ([1, 0, 0, 0], 1)
LIGHT = [("Range", ENV_VECTOR, ([0.5, 1, 0, 0], 1)), ("Mask texture", NAME, ""),
         ("Draw light wireframe", BOOL, False)]
KINDS = {
    "SFXElementDefinition": [],
    "SFXQuadElementDefinition": [
        ("Texture file name", NAME, "SFX/glow.dds"),
        ("Texture frames X", UNSIGNED, 1),
        ("Texture frames Y", UNSIGNED, 1),
        ("Random frame timeout", FLOAT, 0.0),
        ("Frame animation curve", ENV_VECTOR, ([0, 0, 0, 0], 0)),
        ("Blending mode", UNSIGNED, 3),
        ("Alpha test mode", UNSIGNED, 1),
        ("Alpha reference value", FLOAT, 0.01),
        ("Refraction power", FLOAT, 0.0),
        ("Refraction granularity", FLOAT, 1.0),
        ("Refraction level", UNSIGNED, 2),
        ("UV center", VECTOR, [0.5, 0.5, 0, 0]),
        ("Softness", BOOL, False),
        ("2-sided", BOOL, True),
        ("Depth read", BOOL, True),
        ("Render as lens flare", BOOL, False),
        ("Flare distance", FLOAT, 0.0),
    ],
    "SFXParticleElementDefinition": [("Particle template", GUID, "00" * 16),
                                     ("Spawn rate multiplier", ENV_VECTOR, ONE_X)],
    "SFXMeshElementDefinition": [
        ("Mesh template", GUID, "00" * 16), ("Shader preset", NAME, ""), ("Skinning preset", NAME, ""),
        ("Animation", NAME, ""), ("Preset", NAME, ""), ("AnimationProgress", ENV_VECTOR, ([0, 0, 0, 0], 1))],
    "SFXPointLightElementDefinition": LIGHT,
    "SFXSpotLightElementDefinition": [LIGHT[0], ("Spot width", FLOAT, 30.0), ("Spot softness", FLOAT, 1.0)]
    + LIGHT[1:],
    "SFXSoundElementDefinition": [("Sound entry name", NAME, ""), ("Sound channel", UNSIGNED, 0),
                                  ("Sound start envelope", ENV_VECTOR, ([1, 0, 0, 0], 0)),
                                  ("Volume", ENV_VECTOR, ONE_X)],
    "SFXPhysicalEffectElementDefinition": [("Physical effect template", GUID, "00" * 16),
                                           ("Shader preset", NAME, ""),
                                           ("Spawn rate multiplier", ENV_VECTOR, ONE_X)],
    "SFXEmbeddedSfxElementDefinition": [("SFX template", GUID, "00" * 16), ("Start delay", FLOAT, 0.0),
                                        ("Restart after", FLOAT, 0.0)],
}
SFX_TEMPLATE = [
    ("Activity timer", BYTE, 128, 0),
    ("Offscreen processing", BOOL, 0, False),
    ("Activation at start delay", FLOAT, 0, 0.0),
    ("Constant BoundingBox Update Enabled", BOOL, 0, False),
    ("Use FSE SFX Color Multiplier", BOOL, 0, True),
]
tw.CLASSES["SFXTemplate"] = [("EntityTemplate", tw.ENTITY_TEMPLATE), ("SFXTemplate", SFX_TEMPLATE)]


def key_units(seconds):
    return int(seconds * 1024)


def envelope(kind, value, default):
    constant, interpolation = default
    value = value or {}
    keys = value.get("keys", [])
    loops = value.get("loops", [])
    out = struct.pack("<I", len(keys)) + b"".join(struct.pack("<I", key_units(t)) for t, _ in keys)
    out += struct.pack("<I", len(keys)) + b"\0" * len(keys)
    out += struct.pack("<I", len(loops))
    for start, end, name in loops:
        out += struct.pack("<II", key_units(start), key_units(end)) + tw.encode(NAME, name)
    out += struct.pack("<IB", value.get("interpolation", interpolation), int(value.get("enabled", True)))
    if kind == ENV_VECTOR:
        out += struct.pack("<4f", *value.get("constant", constant))
        out += struct.pack("<I", len(keys)) + b"".join(struct.pack("<4f", *v) for _, v in keys)
    else:
        out += struct.pack("<4Bf", *value.get("constant", constant))
        out += struct.pack("<I", len(keys)) + b"".join(struct.pack("<4Bf", *v) for _, v in keys)
    return out


def level(props, values):
    out = b""
    for name, kind, default in props:
        if kind in (ENV_VECTOR, ENV_COLOR):
            out += envelope(kind, values.get(name), default)
        else:
            out += tw.encode(kind, values.get(name, default))
    return out


def element_bytes(e):
    if e is None:
        return b"\0"
    cls = e["class"]
    values = {k: v for k, v in e.items() if k != "class"}
    known = {n for n, _, _ in ELEMENT} | {n for n, _, _ in KINDS.get(cls, [])}
    unknown = set(values) - known
    if unknown:
        raise SystemExit("unknown properties %s" % sorted(unknown))
    levels = [("SFXElementDefinition", ELEMENT)]
    if cls != "SFXElementDefinition":
        levels.append((cls, KINDS.get(cls, [])))
    body = b"".join(level(props, values) for _, props in sorted(levels, key=lambda lv: lv[0].lower()))
    return b"\1" + cls.encode("utf-8") + b"\0" + body


def definition_bytes(d):
    elements = d.get("elements", [])
    out = struct.pack("<I", len(elements)) + b"".join(element_bytes(e) for e in elements)
    out += struct.pack("<f", d.get("Delete timeout", 1.0))
    out += struct.pack("<4f", *d.get("Scale for all elements", [1, 1, 1, 1]))
    return out


def template_bytes(t):
    block = tw.property_block("SFXTemplate", t.get("props", {})) + definition_bytes(t.get("definition", {}))
    out = tw.guid(t["guid"]) + struct.pack("<II", t.get("type", 7), tw.magic_of("SFXTemplate"))
    return out + struct.pack("<I", len(block)) + block


def main():
    with open(sys.argv[1]) as f:
        description = json.load(f)
    for item in description["files"]:
        if item["kind"] == "definition":
            data = definition_bytes(item["definition"])
        elif item["kind"] == "template":
            data = template_bytes(item)
        else:
            data = {"catalogue": tw.catalogue_bytes, "pack": tw.pack_bytes}[item["kind"]](item)
        os.makedirs(os.path.dirname(item["path"]), exist_ok=True)
        with open(item["path"], "wb") as out:
            out.write(data)
        print(item["path"], len(data))


if __name__ == "__main__":
    main()
