#!/usr/bin/env python3
"""Independent writer of "BinaryScene" files and "ResList" preload lists,
built from the format description with struct alone (template catalogues and
binary templates are delegated to template_writer).

  binary_scene_writer.py DESCRIPTION.json
      writes every file of the description and prints one line per file:
      its path and its size.

DESCRIPTION: {"files": [FILE, ...]}
FILE, one of the kinds of template_writer ("catalogue", "template", "pack") or:
  {"kind": "scene", "path": P,
   "layers": [LAYER, ...], "active_layer": 1,
   "root": {"active_scene_param_box": HEX32, "min_y": -25.0, "max_y": 200.0,
            "scene_tag": "", "special_tag": "", "visualization_mode": 2},
   "entities": [ENTITY, ...],
   "sets": [{"name": "Guards", "guid": HEX32, "color": [r, g, b, a, m],
             "members": [HEX32, ...]} or {"raw": HEX}, ...],
   "tilemap": null or TILEMAP,
   "sequence": HEX (written as u32 size and the bytes; "" for none),
   "entity_count": N (optional, written instead of the number of records),
   "layer_size": N, "root_size": N (optional, written instead of the block lengths),
   "trailing": HEX (optional, bytes appended after the scene),
   "truncate": BYTES (optional)}
  LAYER: {"name": "Default", "guid": HEX32, "id": 1, "visible_in_game": true}
  ENTITY: {"template": HEX32, "mask": 0xFFFFFFFF, "guid": HEX32, "name": "Crate",
           "parent": HEX32 or null, "flags": 0, "layer": 1,
           "position": [x, y, z], "scale": 1.0, "random_id": 7,
           "size": S (optional, written instead of the data size),
           "empty": true (optional, a record without data),
           "compound": COMPOUND (optional: the entity is a compound)}
  COMPOUND: {"color": [r, g, b, a, m], "box": [8 floats],
             "lightmaps": [[u_mul, v_mul, u_add, v_add, lightmap_id], ...],
             "presets": [["Mesh name", "Shader preset"], ...]}
  TILEMAP: {"magic": 0xD8340F9C, "version": 1, "width": W, "height": H,
            "origin": [x, y, z, w], "tile_size": 1.0,
            "tiles": HEX (optional; default: walkable inside a blocked ring),
            "tile_bytes": N (optional, how many tile bytes are written)}

  {"kind": "zeros", "path": P, "size": N}: N zero bytes (0: an empty file).

  {"kind": "reslist", "path": P,
   "arrays": {"Textures": [ENTRY, ...], ...}  (the nine arrays in file order:
   Textures, Shaders, Templates, Fonts, Sounds, StreamableSounds, Animations,
   Voices, Videos; missing ones are empty),
   "size": S (optional, written instead of the byte count),
   "truncate": BYTES (optional)}
  ENTRY: {"name": "textures/wall", "parameter": 0, "flags": 0}

GUIDs are 32 hexadecimal digits of the 16 stored bytes, byte 0 first.
"""
import json
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import template_writer  # noqa: E402

ZERO_GUID = "00" * 16


def guid(text):
    data = bytes.fromhex(text or ZERO_GUID)
    assert len(data) == 16, text
    return data


def string(text):
    """Kind 14: the characters and a zero byte; one zero byte when empty."""
    return (text.encode("utf-8") if text else b"") + b"\0"


def name(text):
    """Kind 23: byte 1, the characters and a zero byte; one zero byte when empty."""
    return b"\1" + text.encode("utf-8") + b"\0" if text else b"\0"


def color(rgba_m):
    return struct.pack("<4Bf", *rgba_m)


def matrix(rows):
    return b"".join(struct.pack("<4f", *row) for row in rows)


def placement(position, scale):
    x, y, z = position
    return [[scale, 0, 0, 0], [0, scale, 0, 0], [0, 0, scale, 0], [x, y, z, 1]]


IDENTITY = placement((0, 0, 0), 1.0)


# Each class level's properties in registration order; groups and the views
# flagged "never binary" write nothing and are left out here.
def entity_level(e):
    """The "Entity" level of an entity: its only level for plain entities."""
    out = struct.pack("<I", e.get("flags", 0))
    out += name(e.get("name", ""))
    out += guid(e.get("guid"))                         # "GUID"
    out += guid(e.get("parent"))                       # "Parent entity"
    out += struct.pack("<B", e.get("rendering_pass", 0))
    out += struct.pack("<f", e.get("sort_offset", 0.0))
    out += struct.pack("<B", 1)                        # "Sort offset from Template"
    out += struct.pack("<f", 1.0)                      # "Camera distance sort offset multiplier"
    out += matrix(placement(e.get("position", (0, 0, 0)), e.get("scale", 1.0)))
    out += struct.pack("<I", e.get("random_id", 0))
    out += struct.pack("<I", 0)                        # "Enforced rendering flags"
    out += struct.pack("<B", e.get("layer", 1))
    out += name(e.get("mount_bone", ""))
    out += matrix(IDENTITY)                            # "Mount to bone location"
    out += struct.pack("<BB", e.get("combat_view", 0), e.get("tactical_view", 0))
    return out


def compound_level(c):
    """The "CompoundEntity" level, stored before "Entity" (levels in the order
    of their names ignoring case)."""
    out = color(c.get("color", [255, 255, 255, 255, 1.0]))
    out += struct.pack("<8f", *c.get("box", [-1, -1, -1, 1, 1, 1, 1, 1]))
    lightmaps = c.get("lightmaps", [])
    out += struct.pack("<I", len(lightmaps))
    for u, v, a, b, lightmap_id in lightmaps:
        out += struct.pack("<4fI", u, v, a, b, lightmap_id)
    presets = c.get("presets", [])
    out += struct.pack("<I", len(presets))
    for mesh, preset in presets:
        out += name(mesh) + name(preset)
    return out


def scene_root_level(r):
    """The "SceneEntity" level only (the root block is read with flag 8)."""
    out = guid(r.get("active_scene_param_box"))
    out += struct.pack("<BB", 1, 1)                    # common resources, mesh optimisation
    out += struct.pack("<ff", r.get("min_y", -25.0), r.get("max_y", 200.0))
    out += struct.pack("<B", 1)                        # ground plane enabled
    out += struct.pack("<f", 0.0)                      # ground plane level
    out += name(r.get("scene_tag", ""))
    out += struct.pack("<I", r.get("visualization_mode", 2))
    for _ in range(3):                                 # terrain lightmap vectors
        out += struct.pack("<4f", 0, 0, 1, 1)
    out += name(r.get("special_tag", ""))
    return out


def layer(l):
    out = string(l.get("name"))
    out += guid(l.get("guid"))
    out += struct.pack("<6B", 1, 0, 1 if l.get("visible_in_game", True) else 0, 1, 0, 1)
    out += color([0, 0, 0, 255, 1.0])
    out += struct.pack("<B", l.get("id", 0))
    out += struct.pack("<f", 100.0)                    # "Optimization sector size"
    out += struct.pack("<II", 0, l.get("variation_mask", 0xFFFFFFFF))
    out += struct.pack("<I", 0)                        # "Required distro tag": empty
    return out


def layer_system(layers, active):
    # "Root": the group "LAYERS" with its layers, no child groups.
    group = string("LAYERS") + color([0, 0, 0, 255, 1.0]) + struct.pack("<BB", 0, 1)
    group += struct.pack("<I", 0)
    group += struct.pack("<I", len(layers))
    for l in layers:
        group += b"\1" + layer(l)
    return group + struct.pack("<B", active)


def entity_set(s):
    if "raw" in s:
        return bytes.fromhex(s["raw"])
    out = string(s.get("name")) + color(s.get("color", [0, 0, 0, 0, 0.0])) + guid(s.get("guid"))
    members = s.get("members", [])
    return out + struct.pack("<I", len(members)) + b"".join(guid(m) for m in members)


def tile_map(t):
    w, h = t["width"], t["height"]
    out = struct.pack("<IIII", t.get("magic", 0xD8340F9C), t.get("version", 1), w, h)
    out += struct.pack("<4f", *t.get("origin", (0, 0, 0, 1)))
    out += struct.pack("<f", t.get("tile_size", 1.0))
    if "tiles" in t:
        tiles = bytes.fromhex(t["tiles"])
    else:
        tiles = bytes(1 if 0 < x < w - 1 and 0 < z < h - 1 else 0 for z in range(h) for x in range(w))
    return out + tiles[:t.get("tile_bytes", len(tiles))]


def scene_bytes(f):
    layers = layer_system(f.get("layers", []), f.get("active_layer", 1))
    root = scene_root_level(f.get("root", {}))
    # The two u32 fields the reader skips hold the lengths of the blocks after them.
    out = struct.pack("<I", f.get("layer_size", len(layers))) + layers
    out += struct.pack("<I", f.get("root_size", len(root))) + root
    entities = f.get("entities", [])
    out += struct.pack("<I", f.get("entity_count", len(entities)))
    for e in entities:
        data = b"" if e.get("empty") else entity_level(e)
        if "compound" in e and not e.get("empty"):
            data = compound_level(e["compound"]) + data
        out += guid(e["template"]) + struct.pack("<II", e.get("mask", 0xFFFFFFFF), e.get("size", len(data))) + data
    sets = f.get("sets", [])
    out += struct.pack("<I", len(sets))
    for s in sets:
        data = entity_set(s)
        out += struct.pack("<I", len(data)) + data
    t = f.get("tilemap")
    out += struct.pack("<B", 1 if t else 0)
    if t:
        out += tile_map(t)
    sequence = bytes.fromhex(f.get("sequence", ""))
    out += struct.pack("<I", len(sequence)) + sequence
    out += bytes.fromhex(f.get("trailing", ""))
    return template_writer.cut(out, f)


RESLIST_ARRAYS = ["Textures", "Shaders", "Templates", "Fonts", "Sounds", "StreamableSounds", "Animations",
                  "Voices", "Videos"]


def reslist_bytes(f):
    body = b""
    arrays = f.get("arrays", {})
    for array in RESLIST_ARRAYS:
        entries = arrays.get(array, [])
        body += struct.pack("<I", len(entries))
        for e in entries:
            body += name(e.get("name", "")) + struct.pack("<II", e.get("parameter", 0), e.get("flags", 0))
    out = struct.pack("<I", f.get("size", len(body))) + body
    return template_writer.cut(out, f)


def main():
    with open(sys.argv[1]) as f:
        description = json.load(f)
    writers = {"catalogue": template_writer.catalogue_bytes, "template": template_writer.template_bytes,
               "pack": template_writer.pack_bytes, "scene": scene_bytes, "reslist": reslist_bytes,
               "zeros": lambda f: bytes(f["size"])}
    for item in description["files"]:
        data = writers[item["kind"]](item)
        os.makedirs(os.path.dirname(item["path"]), exist_ok=True)
        with open(item["path"], "wb") as out:
            out.write(data)
        print(item["path"], len(data))


if __name__ == "__main__":
    main()
