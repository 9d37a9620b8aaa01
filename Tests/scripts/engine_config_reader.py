#!/usr/bin/env python3
"""Independent reader of the platform settings file "iPhoneConfig".

Built from the settings' key tables alone: a solid file with layout signature
and CRC-32 (u32 size n, u32 signature, u32 CRC of the n data bytes, data).
The data holds the class levels sorted by class name: "CoreConfig", then
"EngineConfig" (class version 2, so it opens with 0xDEADD00D and 2).

Usage: engine_config_reader.py <file>
Prints one "key=value" line per setting, then the layout signature computed
from the key tables ("signature" with record arrays hashed by kind and flags,
"signature_record_arrays" with them hashed by their record's signature) and
the one the file carries ("stored_signature"); exits
with status 1 when the CRC does not match or the data does not end exactly at
the declared size.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crc_reference import crc32  # noqa: E402

GROUP, DYNARRAY, EMBEDDED, ARRAY_OF_RECORDS = 1, 3, 4, 8
FLOAT, UNSIGNED, STRING, BOOL, GUID, NAMESTRING = 10, 12, 14, 21, 22, 23
UNSIGNED_CHAR, STATICBITVECTOR = 26, 28

# (key, kind, flags[, class of an embedded object or records]) in registration order.
CORE_CONFIG = [
    ("Connect to external console", BOOL, 0),
    ("Break on assert", BOOL, 0),
    ("Log frame info", UNSIGNED_CHAR, 128),
]

RENDERER_CONFIG = [
    ("GFX quality level", UNSIGNED, 128),
    ("Semi resolution screen scale", FLOAT, 0),
    ("Brightness", FLOAT, 0),
    ("Rendering options", GROUP, 0),
    ("GPU Sync", BOOL, 0),
    ("VSync", BOOL, 0),
    ("Enable shadow map", BOOL, 0),
    ("Enable shadow map filtering", BOOL, 0),
    ("Shadow map size", UNSIGNED, 0),
    ("Enable full screen effects", BOOL, 0),
    ("Enable refraction", BOOL, 0),
    ("Enable outlines", BOOL, 0),
    ("Rendering debug options", GROUP, 0),
    ("Display shadow debug info", BOOL, 0),
    ("Display shadow cascades debug", BOOL, 0),
    ("Display entity names", BOOL, 0),
]

CONTROL_ENTRY = [("Primary", UNSIGNED, 0), ("Secondary", UNSIGNED, 0)]
KEY_BIND_DEF = [("Key code", UNSIGNED, 0), ("Command string", STRING, 0)]
STRING_HISTORY = [("History", DYNARRAY, 0, NAMESTRING), ("Maximum size", UNSIGNED, 0)]

ENGINE_CONFIG = [
    ("Repository path", STRING, 34),
    ("Input", GROUP, 0),
    ("Mouse sensitivity", FLOAT, 0),
    ("Invert mouse", BOOL, 0),
    ("Input mode", UNSIGNED, 0),
    ("XController vibrations", BOOL, 0),
    ("Steam controller in editor", BOOL, 0),
    ("Renderer", GROUP, 0),
    ("Full screen mode", BOOL, 0),
    ("Renderer config", EMBEDDED, 0, RENDERER_CONFIG),
    ("Sound", GROUP, 0),
    ("Music volume", FLOAT, 0),
    ("SFX volume", FLOAT, 0),
    ("Voice volume", FLOAT, 0),
    ("Network", GROUP, 0),
    ("Port", UNSIGNED, 0),
    ("EnableCloud", BOOL, 0),
    ("Language", GROUP, 0),
    ("Text language", UNSIGNED, 128),
    ("Voice language", UNSIGNED, 128),
    ("Subtitle mode", UNSIGNED_CHAR, 2),
    ("Debug", GROUP, 0),
    ("Render triggers", BOOL, 0),
    ("Render pathfinder debug", BOOL, 0),
    ("Active configuration profiles", STRING, 0),
    ("Try to load templates and textures from Mobile subdir", BOOL, 0),
    ("UserGUID", GUID, 0),
    ("UserGUID established", BOOL, 0),
    ("PhysX debugger IP", STRING, 0),
    ("Rich BT debug output", BOOL, 0),
    ("Controls", GROUP, 0),
    ("GamePad Control", ARRAY_OF_RECORDS, 0, CONTROL_ENTRY),
    ("Mouse Control", ARRAY_OF_RECORDS, 0, CONTROL_ENTRY),
    ("Keyboard Control", ARRAY_OF_RECORDS, 0, CONTROL_ENTRY),
    ("DIPad Control", ARRAY_OF_RECORDS, 0, CONTROL_ENTRY),
    ("Control established", UNSIGNED, 0),
    ("Misc", GROUP, 0),
    ("Console show commands", BOOL, 0),
    ("Key binds", ARRAY_OF_RECORDS, 0, KEY_BIND_DEF),
    ("Console history", EMBEDDED, 0, STRING_HISTORY),
    ("In game profilers", STATICBITVECTOR, 0),
    ("Editor profilers", STATICBITVECTOR, 0),
    ("Custom", GROUP, 0),
    ("CustomParam0", UNSIGNED, 2),
    ("CustomParam1", UNSIGNED, 2),
    ("CustomParam2", UNSIGNED, 2),
    ("CustomParam3", UNSIGNED, 2),
    ("iPhone", GROUP, 0),
    ("Push notifications", UNSIGNED, 0),
]

VERSION_MARKER = 0xDEADD00D
ENGINE_CONFIG_VERSION = 2


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("data ends at %d, %d more bytes wanted" % (len(self.data), n))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def cstr(self):
        end = self.data.find(b"\0", self.pos)
        if end < 0:
            raise ValueError("unterminated text at %d" % self.pos)
        text = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return text

    def name(self):
        if self.take(1) == b"\0":
            return ""
        return self.cstr()


def fmt_float(value):
    return "%.6g" % value


def read_value(r, kind, extra):
    if kind == BOOL or kind == UNSIGNED_CHAR:
        return str(r.take(1)[0])
    if kind == UNSIGNED:
        return str(r.u32())
    if kind == FLOAT:
        return fmt_float(struct.unpack("<f", r.take(4))[0])
    if kind == STRING:
        return r.cstr()
    if kind == GUID:
        return r.take(16).hex()
    if kind == STATICBITVECTOR:
        return ",".join("%08x" % w for w in struct.unpack("<3I", r.take(12)))
    raise ValueError("kind %d has no plain value" % kind)


def read_level(r, table, prefix, out):
    for row in table:
        key, kind = row[0], row[1]
        extra = row[3] if len(row) > 3 else None
        full = prefix + key
        if kind == GROUP:
            continue
        if kind == EMBEDDED:
            read_level(r, extra, full + ".", out)
        elif kind == ARRAY_OF_RECORDS:
            count = r.u32()
            out.append((full + ".count", str(count)))
            for i in range(count):
                read_level(r, extra, "%s[%d]." % (full, i), out)
        elif kind == DYNARRAY:
            count = r.u32()
            out.append((full + ".count", str(count)))
            for i in range(count):
                out.append(("%s[%d]" % (full, i), r.name()))
        else:
            out.append((full, read_value(r, kind, extra)))


def layout_crc(table):
    crc = 0
    for row in table:
        crc = crc32(struct.pack("<II", row[1], row[2]), crc)
        crc = crc32(row[0].encode("utf-8"), crc)
    return crc


def signature(levels, record_arrays_by_record):
    """Layout signature of a class given its levels, the class itself first.

    A property adds kind XOR flags, an embedded object its class's signature.
    Whether arrays of records by value also count as embedded objects (adding
    their record's signature) is asked for by the flag."""
    result = 0
    for table in levels:
        value = layout_crc(table)
        for row in table:
            if row[1] == EMBEDDED or (record_arrays_by_record and row[1] == ARRAY_OF_RECORDS):
                value ^= signature([row[3]], record_arrays_by_record)
            else:
                value ^= row[1] ^ row[2]
        result ^= value ^ len(table)
    return result


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    blob = open(sys.argv[1], "rb").read()
    head = Reader(blob)
    size = head.u32()
    stored_signature = head.u32()
    stored_crc = head.u32()
    data = head.take(size)
    if head.pos != len(blob):
        print("error=%d bytes after the declared data" % (len(blob) - head.pos))
        return 1
    if crc32(data) != stored_crc:
        print("error=CRC mismatch")
        return 1
    r = Reader(data)
    out = []
    read_level(r, CORE_CONFIG, "", out)
    marker, version = r.u32(), r.u32()
    if marker != VERSION_MARKER or version != ENGINE_CONFIG_VERSION:
        print("error=EngineConfig level has no version header (%08x %d)" % (marker, version))
        return 1
    read_level(r, ENGINE_CONFIG, "", out)
    if r.pos != size:
        print("error=data ends at %d of %d" % (r.pos, size))
        return 1
    for key, value in out:
        print("%s=%s" % (key, value))
    print("signature=%08x" % signature([ENGINE_CONFIG, CORE_CONFIG], False))
    print("signature_record_arrays=%08x" % signature([ENGINE_CONFIG, CORE_CONFIG], True))
    print("stored_signature=%08x" % stored_signature)
    return 0


if __name__ == "__main__":
    sys.exit(main())
