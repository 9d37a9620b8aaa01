#!/usr/bin/env python3
"""Independent writer of the template data files: the template directory
"Templates/TemplateInfo.Bin", binary templates ("BinaryTemplate") and
optimised template packs (".opt"), built from the format description with
struct alone. The layout signature of a template class comes from the class's
property table below (names, kinds and flags in registration order) through
solid_file_writer's own CRC-32.

  template_writer.py DESCRIPTION.json
      writes every file of the description and prints one line per file:
      its path and its size.
  template_writer.py --signature CLASS
      prints the layout signature of a template class in hexadecimal.

DESCRIPTION: {"files": [FILE, ...]}
FILE, one of:
  {"kind": "catalogue", "path": P,
   "stubs": [{"name": "Chair", "guid": HEX32, "type": 1}, ...],  records in this order
   "root": NODE,
   "count": N (optional, written instead of the number of stubs),
   "truncate": BYTES (optional, the file is cut to this length)}
  NODE: {"name": "Templates" or null, "stubs": [HEX32, ...], "dirs": [NODE, ...]}

  {"kind": "template", "path": P, TEMPLATE}
  TEMPLATE: {"guid": HEX32, "type": 1,
             "class": "MeshTemplate" | "EntityTemplate" | "CompoundTemplate",
             "props": {"Lua class": "Chair", "Sort offset": 2.5, ...},
             CompoundTemplate "Elements": [ELEMENT, ...], ELEMENT:
               {"Name": "Crate", "Template name": "Props/Crate",
                "Location matrix": [16 floats, rows, translation last],
                "Shader preset": "", "Animation": "", "Children": [ELEMENT, ...],
                "Hidden": false, "HiddenInGame": false}
             "magic_xor": 0 (optional, spoils the stored layout signature),
             "property_size": S (optional, written instead of the block's size),
             "mesh_block": HEX (optional, MeshTemplate only: the class's own block;
                                by default an empty one: four levels without
                                data or hierarchy and four zero words),
             "tail": HEX (optional bytes after the property block and the class's own block),
             "truncate": BYTES (optional)}

  {"kind": "pack", "path": P, "version": 61,
   "records": [{"mask": 0xFFFFFFFF, "template": TEMPLATE,
                "length": L (optional, written instead of the record's size)}],
   "count": N (optional), "truncate": BYTES (optional)}

GUIDs are 32 hexadecimal digits of the 16 stored bytes, byte 0 first.
"""
import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solid_file_writer import crc32, layout_signature  # noqa: E402

GROUP, FLOAT, UNSIGNED, STRING, BOX, BOOL, COLOR, BYTE = 1, 10, 12, 14, 18, 21, 24, 26
RECORDS, MATRIX, NAME = 8, 20, 23
IDENTITY = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]

# (name, kind, flags, default) in registration order.
ENTITY_TEMPLATE = [
    ("Game logic", GROUP, 0, None),
    ("Lua class", STRING, 0, None),
    ("Initialization pass count", UNSIGNED, 128, 0),
    ("Activates triggers", BOOL, 0, False),
    ("Rendering", GROUP, 0, None),
    ("Face camera mode", UNSIGNED, 128, 0),
    ("Face camera offset", FLOAT, 0, 0.0),
    ("Wireframe color", COLOR, 8, [0, 0, 0, 255, 1.0]),
    ("Static bounding box", BOX, 2, [-1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, 1.0]),
    ("Sort offset", FLOAT, 0, 0.0),
    ("Visibility", GROUP, 0, None),
    ("Minimum quality level", BYTE, 128, 0),
    ("Visible in combat view", BOOL, 0, True),
    ("Visible in tactical view", BOOL, 0, False),
    ("Visible in tactical extended", BYTE, 128, 0),
]
MESH_TEMPLATE = []
DEFAULT_DEFINITION = ('<Component Name="Test" Template="test/test" Position="0 0 0" Rotation="0 0 0" '
                      'Scale="1 1 1"/>\n')
# Records stored by value in lists (kind 8): one class level each; a list's
# fourth field names the record class.
COMPOUND_ELEMENT = [
    ("Name", NAME, 0, ""),
    ("Template name", NAME, 0x1000, ""),
    ("Location matrix", MATRIX, 0x10000, IDENTITY),
    ("Shader preset", NAME, 0, ""),
    ("Animation", NAME, 0, ""),
    ("Children", RECORDS, 0, "CompoundTemplateElement"),
    ("Hidden", BOOL, 0, False),
    ("HiddenInGame", BOOL, 0, False),
]
RECORD_CLASSES = {"CompoundTemplateElement": COMPOUND_ELEMENT}
COMPOUND_TEMPLATE = [
    ("Definition", STRING, 0x10000100, DEFAULT_DEFINITION),
    ("Elements", RECORDS, 0x100000, "CompoundTemplateElement"),
]

CLASSES = {
    "EntityTemplate": [("EntityTemplate", ENTITY_TEMPLATE)],
    "MeshTemplate": [("EntityTemplate", ENTITY_TEMPLATE), ("MeshTemplate", MESH_TEMPLATE)],
    "CompoundTemplate": [("EntityTemplate", ENTITY_TEMPLATE), ("CompoundTemplate", COMPOUND_TEMPLATE)],
}


def encode(kind, value, record=None):
    if kind == GROUP:
        return b""
    if kind == RECORDS:
        out = struct.pack("<I", len(value or []))
        for item in value or []:
            for name, k, _, default in RECORD_CLASSES[record]:
                out += encode(k, item.get(name, [] if k == RECORDS else default), default if k == RECORDS else None)
        return out
    if kind == NAME:
        return b"\1" + value.encode("utf-8") + b"\0" if value else b"\0"
    if kind == MATRIX:
        return struct.pack("<16f", *value)
    if kind == STRING:
        return (value.encode("utf-8") if value else b"") + b"\0"
    if kind == UNSIGNED:
        return struct.pack("<I", value)
    if kind == FLOAT:
        return struct.pack("<f", value)
    if kind in (BOOL, BYTE):
        return struct.pack("<B", int(value))
    if kind == COLOR:
        return struct.pack("<4Bf", *value)
    if kind == BOX:
        return struct.pack("<8f", *value)
    raise SystemExit("kind %d not supported" % kind)


def guid(text):
    data = bytes.fromhex(text)
    assert len(data) == 16, text
    return data


def signature_of_levels(levels, hashing):
    """Layout signature of class levels [(name, props)]: per level the CRC of
    every property's kind, flags and name, XOR each property's hash (kind XOR
    flags; a record list: its record class's signature, or kind XOR flags
    while that class is itself being hashed) and the property count."""
    signature = 0
    for _, props in levels:
        crc = 0
        value = 0
        for n, k, f, extra in props:
            crc = crc32(struct.pack("<II", k, f), crc)
            crc = crc32(n.encode("utf-8"), crc)
            if k == RECORDS and extra not in hashing:
                value ^= signature_of_levels([(extra, RECORD_CLASSES[extra])], hashing | {extra})
            else:
                value ^= k ^ f
        signature ^= crc ^ value ^ len(props)
    return signature


def magic_of(class_name):
    return signature_of_levels(CLASSES[class_name], frozenset())


def property_block(class_name, values):
    known = {n for _, props in CLASSES[class_name] for n, _, _, _ in props}
    unknown = set(values) - known
    if unknown:
        raise SystemExit("unknown properties %s" % sorted(unknown))
    out = b""
    # Class levels in the order of their names ignoring case.
    for _, props in sorted(CLASSES[class_name], key=lambda level: level[0].lower()):
        for name, kind, _, default in props:
            if kind == RECORDS:
                out += encode(kind, values.get(name, []), default)
            else:
                out += encode(kind, values.get(name, default))
    return out


def template_bytes(t):
    block = property_block(t.get("class", "MeshTemplate"), t.get("props", {}))
    magic = magic_of(t.get("class", "MeshTemplate")) ^ t.get("magic_xor", 0)
    out = guid(t["guid"]) + struct.pack("<II", t["type"], magic)
    out += struct.pack("<I", t.get("property_size", len(block))) + block
    if t.get("class", "MeshTemplate") == "MeshTemplate":
        out += bytes.fromhex(t.get("mesh_block", "00" * 8 + "00" * 16))
    out += bytes.fromhex(t.get("tail", ""))
    return cut(out, t)


def stub_record(stub):
    body = stub["name"].encode("utf-8") + b"\0" + guid(stub["guid"]) + struct.pack("<I", stub["type"])
    return struct.pack("<I", len(body)) + body


def node_bytes(node):
    name = node.get("name")
    out = struct.pack("<I", 0) if name is None else struct.pack("<I", len(name) + 1) + name.encode("utf-8") + b"\0"
    out += struct.pack("<I", len(node.get("stubs", [])))
    for g in node.get("stubs", []):
        out += guid(g)
    out += struct.pack("<I", len(node.get("dirs", [])))
    for child in node.get("dirs", []):
        out += node_bytes(child)
    return out


def catalogue_bytes(f):
    out = struct.pack("<I", f.get("count", len(f["stubs"])))
    for stub in f["stubs"]:
        out += stub_record(stub)
    return cut(out + node_bytes(f["root"]), f)


def pack_bytes(f):
    records = f["records"]
    out = struct.pack("<II", f.get("version", 61), f.get("count", len(records)))
    for r in records:
        out += struct.pack("<I", r.get("mask", 0xFFFFFFFF))
    for r in records:
        body = template_bytes(r["template"])
        out += struct.pack("<I", r.get("length", len(body))) + body
    return cut(out, f)


def cut(data, description):
    n = description.get("truncate")
    return data if n is None else data[:n]


def main():
    if sys.argv[1] == "--signature":
        print("%08x" % magic_of(sys.argv[2]))
        return
    with open(sys.argv[1]) as f:
        description = json.load(f)
    writers = {"catalogue": catalogue_bytes, "template": template_bytes, "pack": pack_bytes}
    for item in description["files"]:
        data = writers[item["kind"]](item)
        os.makedirs(os.path.dirname(item["path"]), exist_ok=True)
        with open(item["path"], "wb") as out:
            out.write(data)
        print(item["path"], len(data))


if __name__ == "__main__":
    main()
