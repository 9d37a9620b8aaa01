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
      prints the layout signature of a template or record class in hexadecimal.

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
             "class": "MeshTemplate" | "EntityTemplate" | "CompoundTemplate"
                      | "SceneParametersTemplate" (curves written without keys)
                      | "ParticleTemplate" ("Particle system definition": {its props}),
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
NAMES, EMBEDDED, POINTERS, INT, VECTOR, GUID = 3, 4, 9, 11, 16, 22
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
# A record embedded by value (kind 4) and a record list (kind 8) name their
# record class in the fourth field; their defaults are the record's.
MESH_TEMPLATE = [
    ("Imported from file", STRING, 0x1, None),
    ("Optimizable mesh", BOOL, 0, True),
    ("Physics", GROUP, 0, None),
    ("Player collision type", UNSIGNED, 0x80, 0),
    ("Dynamic player collision", BOOL, 0, False),
    ("Collision bounding box", BOX, 2, [-1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, 1.0]),
    ("Collision bounding box non source", BOX, 2, [-1.0, -1.0, -1.0, 1.0, 1.0, 1.0, 1.0, 1.0]),
    ("Rough LOS collision type", UNSIGNED, 0x80, 0),
    ("Exact LOS collision type", UNSIGNED, 0x80, 0),
    ("LOS mask", UNSIGNED, 0x200, 0),
    ("Expands walkable area", BOOL, 0, False),
    ("PhysX scene loading behavior", UNSIGNED, 0x80, 0),
    ("PhysX density (kg/m3)", FLOAT, 0, 7000.0),
    ("PhysX restitution", FLOAT, 0, 0.2),
    ("PhysX angular damping", FLOAT, 0, 0.05),
    ("PhysX linear damping", FLOAT, 0, 0.0),
    ("PhysX static friction", FLOAT, 0, 0.9),
    ("PhysX dynamic friction", FLOAT, 0, 0.9),
    ("Animation", GROUP, 0, None),
    ("Animation tree definition", STRING, 0x100, None),
    ("Animation driving bone", NAME, 0, ""),
    ("Animation source template", NAME, 0, ""),
    ("Preset tree", EMBEDDED, 0, "MeshTemplateAnimationPresetTree"),
    ("Animations", RECORDS, 0, "MeshTemplateAnimationDefinition"),
    ("OverlaysList", POINTERS, 0, None),
    ("XSI animation scale", FLOAT, 2, 1.0),
    ("XSI Animation Hierarchy Translation Scale", FLOAT, 2, 1.0),
    ("FakeShadow", EMBEDDED, 0, "MeshFakeShadowDefinition"),
    ("HeadA bone", NAME, 0x8080, ""),
    ("HeadB bone", NAME, 0x8080, ""),
    ("Base animations tags", NAMES, 0, None),
    ("Animations Items", POINTERS, 2, None),
]
ANIMATION_FRAME = [
    ("Name", NAME, 0, ""),
    ("SoundEvent", NAME, 0, ""),
    ("Item name", NAME, 0, ""),
    ("Item action", UNSIGNED, 0x80, 0),
    ("TimeStamp", FLOAT, 0, 0.0),
]
ANIMATION_PRESET = [
    ("Name", NAME, 0, ""),
    ("File name", NAME, 0x800, ""),
    ("Time", FLOAT, 0, 1.0),
    ("Movement speed", FLOAT, 0, 0.0),
    ("Cooldown", FLOAT, 0, 0.0),
    ("RemovedFrames", UNSIGNED, 2, 0),
    ("Frames", RECORDS, 2, "MeshTemplateAnimationFrameData"),
    ("UserData", UNSIGNED, 0x80, 0),
]
ANIMATION_DEFINITION = [
    ("Default preset", EMBEDDED, 0, "MeshTemplateAnimationPreset"),
    ("Presets", RECORDS, 0, "MeshTemplateAnimationPreset"),
]
PRESET_NODE = [("Name", NAME, 0, ""), ("Parent", NAME, 0, "")]
PRESET_TREE = [("Preset nodes", RECORDS, 0, "MeshTemplateAnimationPresetNode")]
FAKE_SHADOW = [
    ("Enabled", BOOL, 0, False),
    ("Body mapping", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Body scale offset", VECTOR, 0, [1.0, 1.0, 0.0, 0.0]),
    ("Body pivot Y", FLOAT, 0, 2.0),
    ("Body max shadow offset", FLOAT, 0, 10.0),
    ("HeadA mapping", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("HeadA scale offset", VECTOR, 0, [1.0, 1.0, 0.0, 0.0]),
    ("HeadA max shadow offset", FLOAT, 0, 10.0),
    ("HeadB mapping", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("HeadB scale offset", VECTOR, 0, [1.0, 1.0, 0.0, 0.0]),
    ("HeadB max shadow offset", FLOAT, 0, 10.0),
]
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
# Keyed curves: the envelope's own level and the value level. Their key
# arrays are written empty here.
ENVELOPE_LOOP = [("Start", UNSIGNED, 0, 0), ("End", UNSIGNED, 0, 0), ("Name", NAME, 0, "")]
ENVELOPE = [
    ("KeyTimes", NAMES, 0, None),
    ("KeyFlags", NAMES, 0, None),
    ("Loops", RECORDS, 0, "EnvelopeLoop"),
    ("Interpolation type", UNSIGNED, 128, 1),
    ("Envelope enabled", BOOL, 0, True),
]
ENVELOPE_VECTOR = [("Constant value", VECTOR, 0, [1.0, 1.0, 1.0, 1.0]), ("Keys", NAMES, 0, None)]
ENVELOPE_COLOR = [("Constant value", COLOR, 0, [255, 255, 255, 255, 1.0]), ("Keys", NAMES, 0, None)]
RECORD_CLASSES = {
    "EnvelopeLoop": ENVELOPE_LOOP,
    "CompoundTemplateElement": COMPOUND_ELEMENT,
    "MeshTemplateAnimationFrameData": ANIMATION_FRAME,
    "MeshTemplateAnimationPreset": ANIMATION_PRESET,
    "MeshTemplateAnimationDefinition": ANIMATION_DEFINITION,
    "MeshTemplateAnimationPresetNode": PRESET_NODE,
    "MeshTemplateAnimationPresetTree": PRESET_TREE,
    "MeshFakeShadowDefinition": FAKE_SHADOW,
}
# Embedded objects of more than one class level: their levels.
EMBEDDED_LEVELS = {
    "TEnvelopeVector": [("Envelope", ENVELOPE), ("TEnvelopeVector", ENVELOPE_VECTOR)],
    "TEnvelopeHDRColor": [("Envelope", ENVELOPE), ("TEnvelopeHDRColor", ENVELOPE_COLOR)],
}
WHITE = [255, 255, 255, 255, 1.0]
SEPARATOR = 2
SCENE_PARAMETERS_TEMPLATE = [
    ("Attack time", FLOAT, 0, 1.0),
    ("SUN", GROUP, 0, None),
    ("Affects sun", BOOL, 0, False),
    ("Light yaw", FLOAT, 0, 0.0),
    ("Light pitch", FLOAT, 0, 45.0),
    ("Color", COLOR, 8, WHITE),
    ("Two sided mode", UNSIGNED, 128, 0),
    ("Wrap around factor", FLOAT, 0, 0.0),
    ("Secondary color", COLOR, 8, [63, 63, 63, 0, 1.0]),
    ("Side color", COLOR, 0, [0, 0, 0, 0, 1.0]),
    ("Shadow strength", FLOAT, 0, 0.5),
    ("Fake shadow strength", FLOAT, 0, 0.8),
    ("Specular", SEPARATOR, 0, None),
    ("Separate specular params", BOOL, 0, False),
    ("Specular yaw", FLOAT, 0, 0.0),
    ("Specular pitch", FLOAT, 0, 45.0),
    ("Specular color", COLOR, 8, WHITE),
    ("Specular multiplier", FLOAT, 0, 1.0),
    ("Cloud look", GROUP, 0, None),
    ("Affects texture and color", BOOL, 0, False),
    ("Cloud texture file name", NAME, 0x800, ""),
    ("Cloud color", COLOR, 0, WHITE),
    ("Cloud projection", GROUP, 0, None),
    ("Affects projection", BOOL, 0, False),
    ("Cloud projection yaw", FLOAT, 0, 0.0),
    ("Cloud projection pitch", FLOAT, 0, 60.0),
    ("Cloud projection scale", FLOAT, 0, 10.0),
    ("Cloud projection rotation", FLOAT, 0, 0.0),
    ("Cloud drift", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Layer clouds", GROUP, 0, None),
    ("Affects layer texture", BOOL, 0, False),
    ("Texture file name", NAME, 0x800, ""),
    ("Layer cloud color", COLOR, 0, WHITE),
    ("Affects layer projection", BOOL, 0, False),
    ("Layer cloud heigh", FLOAT, 0, 50.0),
    ("Layer projection scale", FLOAT, 0, 10.0),
    ("Layer projection rotation", FLOAT, 0, 0.0),
    ("Layer cloud drift", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Environment map", GROUP, 0, None),
    ("Affects environment map", BOOL, 0, False),
    ("Env map file name", NAME, 0x800, ""),
    ("Fog", GROUP, 0, None),
    ("Fog color", COLOR, 0, WHITE),
    ("Fog start", FLOAT, 0, 700.0),
    ("Fog end", FLOAT, 0, 1500.0),
    ("Glow", GROUP, 0, None),
    ("Glow threshold", FLOAT, 0, 0.8),
    ("Glow threshold auxilary", FLOAT, 0, 1.0),
    ("Auxilary glow multiplier", FLOAT, 0, 1.0),
    ("Glow softness", FLOAT, 0, 2.0),
    ("Glow color", COLOR, 0, WHITE),
    ("Non glow color", COLOR, 0, WHITE),
    ("Tone mapping", GROUP, 0, None),
    ("Tone mapping curve", EMBEDDED, 0, "TEnvelopeVector"),
    ("Exposition", FLOAT, 0, 1.0),
    ("SRGB", BOOL, 0, True),
    ("Low spec mode color correction", COLOR, 0, WHITE),
    ("Color lookup", GROUP, 0, None),
    ("Color lookup curve", EMBEDDED, 0, "TEnvelopeHDRColor"),
    ("Exclude color 0", COLOR, 0, [0, 0, 0, 0, 1.0]),
    ("Exclude color 1", COLOR, 0, [0, 0, 0, 0, 1.0]),
    ("Exclude color 0 falloff start", FLOAT, 0, 0.0),
    ("Exclude color 0 falloff end", FLOAT, 0, 0.0),
    ("Exclude color 1 falloff start", FLOAT, 0, 0.0),
    ("Exclude color 1 falloff end", FLOAT, 0, 0.0),
    ("Screen color", GROUP, 0, None),
    ("Top color", COLOR, 0, [0, 0, 0, 0, 1.0]),
    ("Bottom color", COLOR, 0, [0, 0, 0, 0, 1.0]),
    ("Vignette", GROUP, 0, None),
    ("Vignette start", FLOAT, 0, 0.0),
    ("Vignette end", FLOAT, 0, 0.1),
    ("Vignette aspect", FLOAT, 0, 0.8),
    ("Vignette noise mode", UNSIGNED, 128, 0),
    ("Vignette noise frequency", FLOAT, 0, 1.0),
    ("Vignette noise range", FLOAT, 0, 0.3),
    ("Contrast and saturation", GROUP, 0, None),
    ("Image local contrast", FLOAT, 0, 1.0),
    ("Image local contrast variation", FLOAT, 0, 0.9),
    ("Image contrast", FLOAT, 0, 1.0),
    ("Image saturation", FLOAT, 0, 1.0),
    ("Low spec contrast multiplier", FLOAT, 0, 1.0),
    ("Low spec saturation multiplier", FLOAT, 0, 1.0),
    ("Zoom blur", GROUP, 0, None),
    ("Zoom blur strength", FLOAT, 0, 0.0),
    ("Zoom blur source ratio", FLOAT, 0, 0.0),
    ("Zoom blur blurred ratio", FLOAT, 0, 1.0),
    ("Mac zoom blur source ratio multiplier", FLOAT, 0, 1.5),
    ("Mac zoom blur blurred ratio multiplier", FLOAT, 0, 0.8),
    ("No blur color correction", COLOR, 0, WHITE),
    ("Sharpen", GROUP, 0, None),
    ("Sharpen strength", FLOAT, 0, 0.0),
    ("Screen curve effect", GROUP, 0, None),
    ("Screen curve amplitude", FLOAT, 0, 1.0),
    ("Screen curve curvature", FLOAT, 0, 1.0),
    ("Screen curve coverage", FLOAT, 0, 0.0),
    ("RGB shift", GROUP, 0, None),
    ("RGB shift scale curve", EMBEDDED, 0, "TEnvelopeVector"),
    ("RGB shift scale curve length (max=5)", FLOAT, 0, 1.0),
    ("FXAA", GROUP, 0, None),
    ("FXAA enabled", BOOL, 0, False),
    ("Subpix aliasing (0.5 - sharper, 1.0 - softer)", FLOAT, 0, 0.75),
    ("Edge treshold", FLOAT, 0, 0.125),
    ("Edge treshold min", FLOAT, 0, 0.0625),
    ("Console subpix aliasing (0.33 - sharper, 0.5 - default)", FLOAT, 0, 0.5),
    ("Console edge treshold", FLOAT, 0, 0.125),
    ("Console edge treshold min", FLOAT, 0, 0.05),
    ("SSAO", GROUP, 0, None),
    ("SSAO intensity", FLOAT, 0, 0.0),
    ("SSAO radius", FLOAT, 0, 15.0),
    ("SSAO use normal maps", BOOL, 0, True),
    ("SSAO decrease with lighting", FLOAT, 0, 0.0),
    ("SSAO color", COLOR, 8, [0, 0, 0, 255, 1.0]),
    ("Shader effect", GROUP, 0, None),
    ("Battle mode desaturation", FLOAT, 0, 0.0),
    ("Diffuse color multiplier", COLOR, 0, WHITE),
    ("SFX color multiplier", COLOR, 0, WHITE),
    ("Android specific", GROUP, 0, None),
    ("iPad2 square contrast factor", FLOAT, 0, 0.0),
    ("iPad2 brightness", FLOAT, 0, 1.0),
    ("Fake diffuse normal scale", FLOAT, 0, 0.5),
    ("Mobile FOV Room Dark Color", COLOR, 0, [0, 0, 0, 191, 1.0]),
    ("iOS specific", GROUP, 0, None),
    ("iOS square contrast factor", FLOAT, 0, 0.0),
    ("iOS brightness", FLOAT, 0, 1.0),
    ("iOS Fake diffuse normal scale", FLOAT, 0, 0.5),
    ("iOS FOV Room Dark Color", COLOR, 0, [0, 0, 0, 191, 1.0]),
    ("iOS specific values initialized", BOOL, 2, False),
    ("Lightmaps", GROUP, 0, None),
    ("Light proble multiplier", COLOR, 0, WHITE),
    ("Custom params", GROUP, 0, None),
    ("Param 1", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Param 2", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Param 3", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
    ("Param 4", VECTOR, 0, [0.0, 0.0, 0.0, 0.0]),
]
# The particle-system definition embedded in a particle template.
PARTICLE_SYSTEM = [
    ("Basic parameters", GROUP, 0, None),
    ("Local space", BOOL, 0, False),
    ("Life time", FLOAT, 0, 1.0),
    ("Life time variable", FLOAT, 0, 0.0),
    ("Spawn rate", FLOAT, 0, 10.0),
    ("No spawn rate reduction", BOOL, 0, False),
    ("Emitter size", VECTOR, 64, [0.0, 0.0, 0.0, 0.0]),
    ("Initial velocity", VECTOR, 64, [0.0, 1.0, 0.0, 0.0]),
    ("Initial velocity var", VECTOR, 64, [0.1, 0.1, 0.1, 0.0]),
    ("Global gravity", VECTOR, 64, [0.0, 0.0, 0.0, 0.0]),
    ("Local gravity", VECTOR, 64, [0.0, 0.0, 0.0, 0.0]),
    ("Velocity damping", FLOAT, 0, 1.0),
    ("Circle velocity", GROUP, 0, None),
    ("Circle velocity enabled", BOOL, 0, False),
    ("Circle velocity yaw range", FLOAT, 0, 180.0),
    ("Circle velocity pitch range", FLOAT, 0, 90.0),
    ("Circle velocity const", FLOAT, 0, 1.0),
    ("Circle velocity var", FLOAT, 0, 0.2),
    ("Shape parameters", GROUP, 0, None),
    ("Face camera mode", UNSIGNED, 128, 3),
    ("Anchor", VECTOR, 0, [0.5, 0.5, 0.0, 0.0]),
    ("Shape", VECTOR, 0, [1.0, 1.0, 0.0, 0.0]),
    ("Rotation parameters", GROUP, 0, None),
    ("Random rotation at start", BOOL, 0, False),
    ("Rotation speed", FLOAT, 0, 0.0),
    ("Rotation speed var", FLOAT, 0, 0.0),
    ("Secondary rotation speed", FLOAT, 0, 0.0),
    ("Secondary rotation speed var", FLOAT, 0, 0.0),
    ("Texture parameters", GROUP, 0, None),
    ("Texture file name", NAME, 2048, "SFX/glow.dds"),
    ("Texture frames X", UNSIGNED, 0, 1),
    ("Texture frames Y", UNSIGNED, 0, 1),
    ("Animation mode", UNSIGNED, 128, 2),
    ("Desaturation factor", FLOAT, 0, 0.0),
    ("Mesh parameters", GROUP, 0, None),
    ("Mesh template", GUID, 4096, "00" * 16),
    ("Shader preset", NAME, 0, ""),
    ("Color and size", GROUP, 0, None),
    ("Blending mode", UNSIGNED, 128, 3),
    ("Alpha test mode", UNSIGNED, 128, 1),
    ("Sort mode", UNSIGNED, 128, 0),
    ("Alpha reference value", FLOAT, 0, 0.01),
    ("Z buffer read", BOOL, 0, True),
    ("Z buffer write", BOOL, 0, False),
    ("Softness", BOOL, 0, False),
    ("Fog", BOOL, 0, True),
    ("Node 0", SEPARATOR, 0, None),
    ("Node 0 size", FLOAT, 0, 0.0),
    ("Node 0 color", COLOR, 0, [255, 255, 255, 0, 1.0]),
    ("Node 1", SEPARATOR, 0, None),
    ("Node 1 time", FLOAT, 0, 0.1),
    ("Node 1 size", FLOAT, 0, 0.1),
    ("Node 1 color", COLOR, 0, WHITE),
    ("Node 2", SEPARATOR, 0, None),
    ("Node 2 time", FLOAT, 0, 0.9),
    ("Node 2 size", FLOAT, 0, 0.1),
    ("Node 2 color", COLOR, 0, WHITE),
    ("Node 3", SEPARATOR, 0, None),
    ("Node 3 size", FLOAT, 0, 0.1),
    ("Node 3 color", COLOR, 0, [255, 255, 255, 0, 1.0]),
    ("Physics", GROUP, 0, None),
    ("Bounce strength", FLOAT, 0, 0.8),
    ("Fake terrain collision", BOOL, 0, False),
    ("iPhone specific", GROUP, 0, None),
    ("High precision mode", BOOL, 0, False),
]
RECORD_CLASSES["ParticleSystem"] = PARTICLE_SYSTEM
PARTICLE_TEMPLATE = [
    ("Offscreen processing", BOOL, 0, False),
    ("Particle system definition", EMBEDDED, 0, "ParticleSystem"),
]
COMPOUND_TEMPLATE = [
    ("Definition", STRING, 0x10000100, DEFAULT_DEFINITION),
    ("Elements", RECORDS, 0x100000, "CompoundTemplateElement"),
]

CLASSES = {
    "EntityTemplate": [("EntityTemplate", ENTITY_TEMPLATE)],
    "MeshTemplate": [("EntityTemplate", ENTITY_TEMPLATE), ("MeshTemplate", MESH_TEMPLATE)],
    "CompoundTemplate": [("EntityTemplate", ENTITY_TEMPLATE), ("CompoundTemplate", COMPOUND_TEMPLATE)],
    "SceneParametersTemplate": [("EntityTemplate", ENTITY_TEMPLATE),
                                ("SceneParametersTemplate", SCENE_PARAMETERS_TEMPLATE)],
    "ParticleTemplate": [("EntityTemplate", ENTITY_TEMPLATE), ("ParticleTemplate", PARTICLE_TEMPLATE)],
}


def levels_of(record):
    return EMBEDDED_LEVELS.get(record) or [(record, RECORD_CLASSES[record])]


def encode_record(record, item):
    out = b""
    # Class levels in the order of their names ignoring case.
    for _, props in sorted(levels_of(record), key=lambda level: level[0].lower()):
        for name, k, _, default in props:
            if k == RECORDS:
                out += encode(k, item.get(name, []), default)
            elif k == EMBEDDED:
                out += encode(k, item.get(name, {}), default)
            else:
                out += encode(k, item.get(name, default))
    return out


def encode(kind, value, record=None):
    if kind in (GROUP, SEPARATOR):
        return b""
    if kind == RECORDS:
        out = struct.pack("<I", len(value or []))
        for item in value or []:
            out += encode_record(record, item)
        return out
    if kind == EMBEDDED:
        return encode_record(record, value or {})
    if kind in (NAMES, POINTERS):
        # Name lists and object lists are written empty here.
        assert not value, "only empty lists are supported"
        return struct.pack("<I", 0)
    if kind == VECTOR:
        return struct.pack("<4f", *value)
    if kind == NAME:
        return b"\1" + value.encode("utf-8") + b"\0" if value else b"\0"
    if kind == MATRIX:
        return struct.pack("<16f", *value)
    if kind == GUID:
        return guid(value)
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
            if k in (RECORDS, EMBEDDED) and extra not in hashing:
                value ^= signature_of_levels(levels_of(extra), hashing | {extra})
            else:
                value ^= k ^ f
        signature ^= crc ^ value ^ len(props)
    return signature


def magic_of(class_name):
    if class_name in CLASSES:
        return signature_of_levels(CLASSES[class_name], frozenset())
    # A record class on its own: its lists of itself hash as kind XOR flags.
    return signature_of_levels(levels_of(class_name), frozenset({class_name}))


def property_block(class_name, values):
    known = {n for _, props in CLASSES[class_name] for n, _, _, _ in props}
    unknown = set(values) - known
    if unknown:
        raise SystemExit("unknown properties %s" % sorted(unknown))
    out = b""
    # Class levels in the order of their names ignoring case.
    for _, props in sorted(CLASSES[class_name], key=lambda level: level[0].lower()):
        for name, kind, _, default in props:
            if kind in (RECORDS, EMBEDDED):
                out += encode(kind, values.get(name, [] if kind == RECORDS else {}), default)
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
