#!/usr/bin/env python3
"""Builds the shader definition file "Common/Shaders/Shaders.DefBin" from a
readable JSON manifest of shader families.

    shaderdefc.py MANIFEST -o OUT/Common/Shaders/Shaders.DefBin [--sources DIR] [--stamp HEX]

Manifest: {"families": [family, ...]}; every key but "Name" may be left out.
  family: {"Name", "MobileName", "Deferred", "SolidNonDeferred",
           "Options": [option, ...], "ParameterDefinitions": [parameter, ...]}
  option: {"Name", "DisabledOptionNames", "EnforcedOptionNames",
           "AffectsVertexShader" (default true), "AffectsPixelShader" (default true),
           "System", "Default", "ParameterDefinitions": [parameter, ...]}
  parameter: {"Name", "Type", "Register", "Shader", "Subregister", "SRGB",
              "NoAlpha", "Trilinear", "SecondaryRegister" (default -1),
              "Default", "DefaultFlags", "AssociatedOption", "RequiredOption"}
  The texts of a parameter are those of the engine's XML form ("Type":
  "texture", "Shader": "pixel", "SRGB": "0", "Register": "CastGI" or "12"...).

The engine finds families and options by binary search, so the file keeps
both sorted by name ignoring ASCII case; the manifest may list them in any
order. With --sources, every family must have its two source files, the
lower-case family name with "vsh" and "fsh", in DIR. The 8-byte definition
stamp is taken from the content unless given, so the same definitions always
give the same file.
"""

import argparse
import hashlib
import json
import os
import struct
import sys

MAGIC = 0x23EA5BC0
MAX_OPTIONS = 128
MAX_FAMILY_NAME = 90
MAX_OPTION_NAME = 255

PARAM_TYPES = ["unknown", "option", "texture", "vector", "color", "float", "mask", "group", "enum", "bool"]
MATERIAL_PARAMETERS = [
    "AlphaTest", "AlphaRef", "BlendMode", "CullMode", "DepthBias", "MappingScale", "MappingOffset",
    "MappingDrift", "RefractionPower", "RefractionGranularity", "OutlineIndex", "SunShadow", "ColorWrite",
    "MinRefractionQualityLevel", "RenderToLightmap", "DesaturationPower", "DepthWrite", "DepthRead",
    "LineWidth", "LineSoftness", "UseLocalColor", "SpecularExponent", "LightingType", "CastGI",
    "MapAnimFramesX", "MapAnimFramesY", "MapAnimFrameTime", "MapAnimMode", "DiffuseRandomFlag",
    "DiffuseRandomColor",
]

FLAG_PIXEL_SHADER = 0x1
FLAG_LINEAR = 0x8
FLAG_NO_ALPHA = 0x10
FLAG_TRILINEAR = 0x20


class ManifestError(Exception):
    pass


def sort_key(name):
    """The engine's order: bytes compared after lowering ASCII letters."""
    return name.encode("utf-8").lower()


def text(value, where, limit=None):
    if value is None:
        return ""
    if not isinstance(value, str):
        raise ManifestError("%s: expected a text, got %r" % (where, value))
    if "\0" in value:
        raise ManifestError("%s: a text cannot hold a NUL character" % where)
    if limit is not None and len(value.encode("utf-8")) > limit:
        raise ManifestError("%s: longer than %d bytes" % (where, limit))
    return value


def flag(value, where, default):
    if value is None:
        return default
    if not isinstance(value, bool):
        raise ManifestError("%s: expected true or false, got %r" % (where, value))
    return value


def integer(value, where, default, lo, hi):
    if value is None:
        return default
    if isinstance(value, bool) or not isinstance(value, int) or not lo <= value <= hi:
        raise ManifestError("%s: expected an integer from %d to %d, got %r" % (where, lo, hi, value))
    return value


def check_keys(record, allowed, where):
    if not isinstance(record, dict):
        raise ManifestError("%s: expected an object" % where)
    unknown = sorted(set(record) - set(allowed) - {"comment"})
    if unknown:
        raise ManifestError("%s: unknown keys %s" % (where, ", ".join(unknown)))


def name_string(value):
    """NameString binary form: 0 for the empty name, else 1, the text and a NUL."""
    if not value:
        return b"\x00"
    return b"\x01" + value.encode("utf-8") + b"\x00"


def u32(value):
    return struct.pack("<I", value)


def i32(value):
    return struct.pack("<i", value)


def boolean(value):
    return b"\x01" if value else b"\x00"


PARAMETER_KEYS = ["Name", "Type", "Register", "Shader", "Subregister", "SRGB", "NoAlpha", "Trilinear", "Flags",
                  "SecondaryRegister", "Default", "DefaultFlags", "AssociatedOption", "RequiredOption"]


def parameter_record(param, where):
    check_keys(param, PARAMETER_KEYS, where)
    name = text(param.get("Name"), where + ".Name", MAX_OPTION_NAME)
    type_text = text(param.get("Type", "unknown"), where + ".Type")
    if type_text not in PARAM_TYPES:
        raise ManifestError("%s.Type: %r is not one of %s" % (where, type_text, ", ".join(PARAM_TYPES)))
    flags = integer(param.get("Flags"), where + ".Flags", 0, 0, 0xFFFFFFFF)
    shader = text(param.get("Shader", "vertex"), where + ".Shader")
    if shader not in ("vertex", "pixel"):
        raise ManifestError("%s.Shader: expected vertex or pixel" % where)
    if shader == "pixel":
        flags |= FLAG_PIXEL_SHADER
    subregister = text(param.get("Subregister", "x"), where + ".Subregister")
    if subregister[:1] not in ("x", "y", "z", "w") or not subregister:
        raise ManifestError("%s.Subregister: expected x, y, z or w" % where)
    flags = (flags & ~0x6) | ("xyzw".index(subregister[0]) << 1)
    for key, bit, set_on_one in (("SRGB", FLAG_LINEAR, False), ("NoAlpha", FLAG_NO_ALPHA, True),
                                 ("Trilinear", FLAG_TRILINEAR, True)):
        value = param.get(key)
        if value is None:
            continue
        value = text(value, where + "." + key)
        if value not in ("0", "1"):
            raise ManifestError("%s.%s: expected \"0\" or \"1\"" % (where, key))
        if (value == "1") == set_on_one:
            flags |= bit
        else:
            flags &= ~bit
    register = param.get("Register", "0")
    if isinstance(register, int) and not isinstance(register, bool):
        register = str(register)
    register = text(register, where + ".Register")
    if register not in MATERIAL_PARAMETERS:
        try:
            number = int(register, 10)
        except ValueError:
            raise ManifestError("%s.Register: %r is neither a number nor a material parameter" % (where, register))
        if not -0x80000000 <= number <= 0x7FFFFFFF:
            raise ManifestError("%s.Register: %r is out of range" % (where, register))
        if number < 0 and -number <= len(MATERIAL_PARAMETERS):
            register = MATERIAL_PARAMETERS[-number - 1]
        else:
            register = str(number)
    return b"".join([
        name_string(name),
        u32(PARAM_TYPES.index(type_text)),
        register.encode("utf-8") + b"\x00",
        u32(flags),
        i32(integer(param.get("SecondaryRegister"), where + ".SecondaryRegister", -1, -0x80000000, 0x7FFFFFFF)),
        name_string(text(param.get("Default"), where + ".Default")),
        u32(integer(param.get("DefaultFlags"), where + ".DefaultFlags", 0, 0, 0xFFFFFFFF)),
        name_string(text(param.get("AssociatedOption"), where + ".AssociatedOption")),
        name_string(text(param.get("RequiredOption"), where + ".RequiredOption")),
    ])


def parameter_list(params, where):
    if params is None:
        params = []
    if not isinstance(params, list):
        raise ManifestError("%s: expected a list" % where)
    return u32(len(params)) + b"".join(parameter_record(p, "%s[%d]" % (where, i)) for i, p in enumerate(params))


OPTION_KEYS = ["Name", "DisabledOptionNames", "EnforcedOptionNames", "AffectsVertexShader", "AffectsPixelShader",
               "System", "Default", "ParameterDefinitions"]
FAMILY_KEYS = ["Name", "MobileName", "Deferred", "SolidNonDeferred", "Options", "ParameterDefinitions"]


def option_names(value):
    return [token for token in value.replace("\t", " ").replace(",", " ").split(" ") if token]


def family_record(family, where, warnings):
    check_keys(family, FAMILY_KEYS, where)
    name = text(family.get("Name"), where + ".Name", MAX_FAMILY_NAME)
    if not name:
        raise ManifestError("%s: a family needs a name" % where)
    options = family.get("Options") or []
    if not isinstance(options, list):
        raise ManifestError("%s.Options: expected a list" % where)
    if len(options) >= MAX_OPTIONS:
        raise ManifestError("%s: %d options; a family has fewer than %d" % (where, len(options), MAX_OPTIONS))
    for i, option in enumerate(options):
        check_keys(option, OPTION_KEYS, "%s.Options[%d]" % (where, i))
        if not text(option.get("Name"), "%s.Options[%d].Name" % (where, i), MAX_OPTION_NAME):
            raise ManifestError("%s.Options[%d]: an option needs a name" % (where, i))
    options = sorted(options, key=lambda option: sort_key(option["Name"]))
    known = set()
    for option in options:
        key = sort_key(option["Name"])
        if key in known:
            raise ManifestError("%s: option %s is listed twice" % (name, option["Name"]))
        known.add(key)
    for option in options:
        for key in ("DisabledOptionNames", "EnforcedOptionNames"):
            for listed in option_names(text(option.get(key), "%s.%s.%s" % (name, option["Name"], key))):
                if sort_key(listed) not in known:
                    warnings.append("%s: option %s names the unknown option %s in %s"
                                    % (name, option["Name"], listed, key))

    parts = [
        name_string(name),
        name_string(text(family.get("MobileName"), where + ".MobileName")),
        boolean(flag(family.get("Deferred"), where + ".Deferred", False)),
        boolean(flag(family.get("SolidNonDeferred"), where + ".SolidNonDeferred", False)),
        u32(len(options)),
    ]
    for option in options:
        at = "%s.%s" % (name, option["Name"])
        parts += [
            name_string(option["Name"]),
            name_string(text(option.get("DisabledOptionNames"), at + ".DisabledOptionNames")),
            name_string(text(option.get("EnforcedOptionNames"), at + ".EnforcedOptionNames")),
            boolean(flag(option.get("AffectsVertexShader"), at + ".AffectsVertexShader", True)),
            boolean(flag(option.get("AffectsPixelShader"), at + ".AffectsPixelShader", True)),
            boolean(flag(option.get("System"), at + ".System", False)),
            boolean(flag(option.get("Default"), at + ".Default", False)),
            parameter_list(option.get("ParameterDefinitions"), at + ".ParameterDefinitions"),
        ]
    parts.append(parameter_list(family.get("ParameterDefinitions"), name + ".ParameterDefinitions"))
    return name, b"".join(parts)


def build(manifest, stamp=None, sources=None):
    """The bytes of the definition file and a list of warnings."""
    check_keys(manifest, ["families"], "manifest")
    families = manifest.get("families")
    if not isinstance(families, list):
        raise ManifestError("manifest: \"families\" must be a list")
    warnings = []
    records = [family_record(f, "families[%d]" % i, warnings) for i, f in enumerate(families)]
    records.sort(key=lambda record: sort_key(record[0]))
    for previous, current in zip(records, records[1:]):
        if sort_key(previous[0]) == sort_key(current[0]):
            raise ManifestError("family %s is listed twice" % current[0])
    if sources is not None:
        for name, _ in records:
            for extension in ("vsh", "fsh"):
                path = os.path.join(sources, "%s.%s" % (name.lower(), extension))
                if not os.path.isfile(path):
                    raise ManifestError("family %s has no source file %s" % (name, path))
    body = u32(len(records)) + b"".join(u32(len(data)) + data for _, data in records)
    if stamp is None:
        stamp = hashlib.sha256(body).digest()[:8]
    return u32(MAGIC) + stamp + body, warnings


def main(argv):
    parser = argparse.ArgumentParser(description="Builds Shaders.DefBin from a JSON manifest of shader families.")
    parser.add_argument("manifest")
    parser.add_argument("-o", "--output", required=True, help="the Shaders.DefBin to write")
    parser.add_argument("--sources", help="directory that must hold every family's .vsh and .fsh")
    parser.add_argument("--stamp", help="definition stamp as 16 hexadecimal digits")
    args = parser.parse_args(argv)

    stamp = None
    if args.stamp is not None:
        try:
            stamp = bytes.fromhex(args.stamp)
        except ValueError:
            stamp = b""
        if len(stamp) != 8:
            parser.error("--stamp takes 16 hexadecimal digits")
    try:
        with open(args.manifest, "r", encoding="utf-8") as f:
            manifest = json.load(f)
        data, warnings = build(manifest, stamp, args.sources)
    except (OSError, ValueError, ManifestError) as error:
        print("shaderdefc: %s" % error, file=sys.stderr)
        return 1
    for warning in warnings:
        print("shaderdefc: warning: %s" % warning, file=sys.stderr)
    directory = os.path.dirname(args.output)
    if directory:
        os.makedirs(directory, exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
