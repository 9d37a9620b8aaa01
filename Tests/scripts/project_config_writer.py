#!/usr/bin/env python3
"""Independent writer of the project settings file "Project.ConfigBin".

Built from the project settings' key table alone: a solid file without layout
signature (u32 size n, then the n bytes of the one class level "ProjectConfig",
which has no version), each key in registration order in its kind's binary
form. Groups take no bytes.

Usage: project_config_writer.py <output directory> <variant>...
writes <output directory>/<variant>.bin for each variant:
  good        distinctive values for the keys the tests check
  defaults    every key at its default
  empty       the size 0 alone
  truncated   the good file without its last bytes
  lying-size  the good file with a size larger than its data
  huge-count  "Font replacement" claiming far more records than there are
"""
import struct
import sys

GROUP, FLOAT, UNSIGNED, STRING, BOOL, GUID, NAMESTRING, VECTOR = "group", "f", "u", "s", "b", "guid", "name", "vec"
NAMES, RECORDS, EMBEDDED = "names", "records", "embedded"

FONT_REPLACEMENT = [
    ("Language", STRING), ("Original", NAMESTRING), ("Replacement", NAMESTRING), ("Scale", FLOAT),
    ("ScaleX", FLOAT), ("ScaleY", FLOAT), ("OffsetX", FLOAT), ("OffsetY", FLOAT), ("Granularity", UNSIGNED),
    ("MaxSize", UNSIGNED), ("LineSpacingScale", FLOAT),
]
FONT_DEFAULTS = {"Language": "Polish", "Original": "", "Replacement": "", "Scale": 1.0, "ScaleX": 1.0,
                 "ScaleY": 1.0, "OffsetX": 0.0, "OffsetY": 0.0, "Granularity": 1, "MaxSize": 0,
                 "LineSpacingScale": 1.0}
DEVICE_ENTRY = [("Device", NAMESTRING), ("RunningAtResolution", UNSIGNED), ("Quality", UNSIGNED),
                ("ScreenScale", FLOAT)]
TEXTURE_ENTRY = [("ResMode", UNSIGNED), ("ReqMaxSide", UNSIGNED), ("ReqMemory", UNSIGNED)]
OUTLINE = [("Color hostile", "color"), ("Color friendly", "color"), ("Color neutral", "color"),
           ("Color hero", "color"), ("Dilatation kernel size", FLOAT), ("Softness", FLOAT)]
OUTLINE_DEFAULTS = {"Color hostile": (255, 0, 0, 255, 1.0), "Color friendly": (0, 255, 0, 255, 1.0),
                    "Color neutral": (0, 0, 255, 255, 1.0), "Color hero": (255, 255, 255, 255, 1.0),
                    "Dilatation kernel size": 1.0, "Softness": 0.5}

# (key, kind, default) in registration order; record arrays and embedded
# records name their layout.
PROJECT_CONFIG = [
    ("Default scene", STRING, ""),
    ("Default asset import scale", FLOAT, 1.0),
    ("Executable file name", STRING, "Default"),
    ("Language mask", UNSIGNED, 0xFFFFFFFF & ~((1 << 0) | (1 << 1) | (1 << 3))),
    ("Default language", UNSIGNED, 15),
    ("Font replacement", (RECORDS, FONT_REPLACEMENT, FONT_DEFAULTS), []),
    ("Default delegate tag", STRING, ""),
    ("Visualization mode", UNSIGNED, 0),
    ("Distribution tag", STRING, ""),
    ("Distribution Server Starting Adress", NAMESTRING, ""),
    ("Distribution Server Subnet Mask", NAMESTRING, ""),
    ("Scene variations", NAMES, []),
    ("EngineConfigCustomization", GROUP, None),
    ("Text language", UNSIGNED, 15),
    ("Voice language", UNSIGNED, 1),
    ("Subtitle mode", UNSIGNED, 0),
    ("Input", GROUP, None),
    ("Enable controller", BOOL, 0),
    ("Enable controller vibrations", BOOL, 1),
    ("XBox controller dead zone", FLOAT, 0.25),
    ("Editor", GROUP, None),
    ("Editor FOV", FLOAT, 60.0),
    ("Editor near plane", FLOAT, 0.01),
    ("Editor far plane", FLOAT, 1000.0),
    ("Editor helper scale", FLOAT, 1.0),
    ("Editor zoom speed scale", FLOAT, 1.0),
    ("Editor camera speed scale", FLOAT, 1.0),
    ("First ID of project specific templates", UNSIGNED, 0),
    ("Last ID of project specific templates", UNSIGNED, 0),
    ("Shadows", GROUP, None),
    ("Filter kernel size", FLOAT, 3.0),
    ("Depth bias", FLOAT, 0.01),
    ("Slope depth bias", FLOAT, 0.02),
    ("Use cascaded shadow maps", BOOL, 0),
    ("Cascaded shadow maps alpha (0-1)", FLOAT, 0.8),
    ("Outline", (EMBEDDED, OUTLINE, OUTLINE_DEFAULTS), {}),
    ("UI outline", (EMBEDDED, OUTLINE, OUTLINE_DEFAULTS), {}),
    ("Various effects", GROUP, None),
    ("Effect softness distance", FLOAT, 2.5),
    ("Rendering features", GROUP, None),
    ("Fake shadows", BOOL, 0),
    ("Outlines", BOOL, 0),
    ("Post upscale depth/stencil", BOOL, 0),
    ("Lightmap texel density", FLOAT, 1.0),
    ("Postprocess shader", NAMESTRING, "Postprocess"),
    ("Glow source shader", NAMESTRING, "GlowSource"),
    ("Glow source shader options", NAMESTRING, ""),
    ("Postprocess param 1", VECTOR, (0.0, 0.0, 0.0, 0.0)),
    ("Postprocess param 2", VECTOR, (0.0, 0.0, 0.0, 0.0)),
    ("Postprocess param 3", VECTOR, (0.0, 0.0, 0.0, 0.0)),
    ("Postprocess param 4", VECTOR, (0.0, 0.0, 0.0, 0.0)),
    ("Mobile Outline shader", NAMESTRING, "OutlineComposition"),
    ("Mobile Outline margin offset", FLOAT, 0.0),
    ("Glow clamping", BOOL, 1),
    ("Default volumes", GROUP, None),
    ("Default sound volume", FLOAT, 1.0),
    ("Default music volume", FLOAT, 1.0),
    ("Default speech volume", FLOAT, 1.0),
    ("Scale sounds position by screen aspect ratio", BOOL, 0),
    ("UI", GROUP, None),
    ("Use Phone UI", BOOL, 0),
    ("Old UI Behaviour", BOOL, 0),
    ("UI screen width", FLOAT, 1280.0),
    ("UI screen height", FLOAT, 720.0),
    ("UI screen Z Near Mult", FLOAT, 1.0),
    ("UI screen Z Far Mult", FLOAT, 3.0),
    ("UI scene param template", GUID, bytes(16)),
    ("UI prefab path prefix", STRING, ""),
    ("UI property names", NAMES, []),
    ("Mobile memory", GROUP, None),
    ("Mobile texture default scale factor", UNSIGNED, 0),
    ("Mesh optimziation vertex limit", UNSIGNED, 200),
    ("Sound pool MB", UNSIGNED, 14),
    ("Sound decoders", UNSIGNED, 32),
    ("Animation buffer KB", UNSIGNED, 512),
    ("World range", FLOAT, 2400.0),
    ("World cell", FLOAT, 40.0),
    ("Max particles", UNSIGNED, 32768),
    ("Max rendered particles", UNSIGNED, 32768),
    ("Particles per system", UNSIGNED, 4096),
    ("Particle spawn rate multiplier", FLOAT, 1.0),
    ("Particle pausing", BOOL, 1),
    ("Collision vertices", BOOL, 1),
    ("PC uses mobile settings", BOOL, 0),
    ("Android", GROUP, None),
    ("Android device config", (RECORDS, DEVICE_ENTRY, {"Device": "", "RunningAtResolution": 0, "Quality": 2,
                                                       "ScreenScale": 1.0}), []),
    ("Mobile texture config", (RECORDS, TEXTURE_ENTRY, {"ResMode": 0, "ReqMaxSide": 0, "ReqMemory": 0}), []),
    ("Physics", GROUP, None),
    ("PhysX enabled", BOOL, 0),
    ("PhysX simulation speed multiplier", FLOAT, 1.0),
    ("PhysX earthquake force", FLOAT, 18000.0),
]

GOOD = {
    "Default scene": "scenes/Shelter",
    "Executable file name": "Ostrak",
    "Language mask": 0xFFFFFFFF,
    "Default language": 5,
    "Font replacement": [
        {"Language": "russian", "Original": "Arial_Bold", "Replacement": "cyrillic", "Scale": 2.0, "ScaleX": 1.5,
         "ScaleY": 0.5, "OffsetX": 3.0, "OffsetY": -2.0, "Granularity": 4, "MaxSize": 64,
         "LineSpacingScale": 1.25},
        {"Language": "Russian", "Original": "arial_bold", "Replacement": "second"},
        {"Language": "Klingon", "Original": "arial_bold", "Replacement": "never"},
        {"Language": "Japanese", "Original": "body", "Replacement": "kana"},
    ],
    "Distribution tag": "store",
    "Scene variations": ["Summer", "Winter"],
    "Text language": 3,
    "Voice language": 0,
    "Subtitle mode": 0x201,
    "Enable controller": 1,
    "Editor helper scale": 2.0,
    "Use cascaded shadow maps": 1,
    "Outline": {"Color hostile": (10, 20, 30, 40, 2.0), "Softness": 0.125},
    "Fake shadows": 1,
    "Postprocess shader": "MyPost",
    "Glow source shader": "",
    "Postprocess param 2": (1.0, 2.0, 3.0, 4.0),
    "Default music volume": 0.5,
    "UI screen width": 2048.0,
    "UI scene param template": bytes(range(16)),
    "UI property names": ["Health", "Hunger"],
    "Sound pool MB": 20,
    "Animation buffer KB": 1024,
    "World range": 1200.0,
    "Android device config": [
        {"Device": "iPhone10,3", "RunningAtResolution": 0, "Quality": 4, "ScreenScale": 2.0},
        {"Device": "Apple A11 GPU", "RunningAtResolution": 1920, "Quality": 1, "ScreenScale": 1.5},
    ],
    "Mobile texture config": [
        {"ResMode": 3, "ReqMaxSide": 1024, "ReqMemory": 512},
    ],
    "PhysX earthquake force": 1.0,
}


def cstr(text):
    return text.encode("utf-8") + b"\0"


def name(text):
    return (b"\x01" + cstr(text)) if text else b"\0"


def encode(kind, value):
    if kind == FLOAT:
        return struct.pack("<f", value)
    if kind == UNSIGNED:
        return struct.pack("<I", value)
    if kind == BOOL:
        return struct.pack("<B", value)
    if kind == STRING:
        return cstr(value)
    if kind == NAMESTRING:
        return name(value)
    if kind == GUID:
        return bytes(value)
    if kind == VECTOR:
        return struct.pack("<4f", *value)
    if kind == "color":
        return struct.pack("<4Bf", *value)
    if kind == NAMES:
        return struct.pack("<I", len(value)) + b"".join(name(v) for v in value)
    raise ValueError(kind)


def encode_record(layout, defaults, values):
    return b"".join(encode(kind, values.get(key, defaults[key])) for key, kind in layout)


def build_data(values, huge_count=False):
    out = b""
    for key, kind, default in PROJECT_CONFIG:
        if kind == GROUP:
            continue
        value = values.get(key, default)
        if isinstance(kind, tuple):
            shape, layout, defaults = kind
            if shape == EMBEDDED:
                out += encode_record(layout, defaults, value)
            else:
                count = 0x7FFFFFF0 if (huge_count and key == "Font replacement") else len(value)
                out += struct.pack("<I", count) + b"".join(encode_record(layout, defaults, v) for v in value)
        else:
            out += encode(kind, value)
    return out


def build(variant):
    if variant == "empty":
        return struct.pack("<I", 0)
    if variant == "defaults":
        data = build_data({})
    else:
        data = build_data(GOOD, huge_count=(variant == "huge-count"))
    size = len(data) + (64 if variant == "lying-size" else 0)
    out = struct.pack("<I", size) + data
    if variant == "truncated":
        out = out[:-9]
    return out


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    for variant in sys.argv[2:]:
        with open("%s/%s.bin" % (sys.argv[1], variant), "wb") as f:
            f.write(build(variant))
    return 0


if __name__ == "__main__":
    sys.exit(main())
