#!/usr/bin/env python3
"""Independent writer of the compiled localisation file "L01n.bin".

Layout (all numbers little-endian):
  u32 S   size of the data that follows (0: empty collection, nothing more)
  u32 P   bytes of the paths, then the paths, each zero-terminated
  u32 E   entries, then E x (i32 StringIndex, i32 PathStartOffset), sorted by path (strcmp)
  u32 N   strings, then N strings, one after another:
          Id: byte 1, the name, byte 0 (a single 0 for an empty id)
          Speaker: u32
          14 texts, slot 0 first: UTF-16LE units and a 0 unit (absent: a single 0 unit)
          Situation description, Notes for actors, Notes, Animation: bytes and a 0 byte
          AnimationPivotDrive: u32, AnimationLoop: one byte, AnimationBlendTime: f32

Usage: l01n_writer.py <output directory> <variant>...
writes <output directory>/<variant>.bin for each variant: good, empty,
truncated, lying-size, bad-index, negative-index, bad-offset, unterminated,
unsorted, huge-count, strings-at-bound (65536 strings), strings-past-bound
(65537), and "biolog", the biography and name texts of the psyche
tests (with one path stored twice).
"""
import struct
import sys

SLOTS = 14
ENGLISH, POLISH, SPANISH = 1, 0, 5

# (path, speaker, {slot: text}, situation, actors, notes, animation, pivot, loop, blend)
STRINGS = [
    ("menu/start", 3, {slot: "start %d" % slot for slot in range(SLOTS)}, "", "", "", "", 0, 0, 0.0),
    ("menu/quit", 0, {ENGLISH: "Quit", POLISH: "Wyjd\u017a"}, "", "", "", "", 0, 0, 0.0),
    ("menu/polishonly", 1, {POLISH: "Tylko po polsku"}, "", "", "", "", 0, 0, 0.0),
    ("menu\\legacy", 0, {ENGLISH: "Old separator"}, "", "", "", "", 0, 0, 0.0),
    ("dialog/greet", 26, {ENGLISH: "Hello {mr|sir}{fr|lady} there", SPANISH: "Hola {ms|se\u00f1or}{fs|se\u00f1ora}"},
     "At the door", "Friendly", "Check timing", "Wave", 2, 1, 0.25),
    ("dialog/short", 27, {ENGLISH: "Hello {mr|sir} there"}, "", "", "", "", 0, 0, 0.0),
    ("dialog/bad", 40, {ENGLISH: "{x|a}"}, "", "", "", "", 0, 0, 0.0),
    ("dialog/badgender", 0, {ENGLISH: "{mq|a}"}, "", "", "", "", 0, 0, 0.0),
    ("dialog/empty", 0, {}, "", "", "", "", 1, 0, 1.5),
]

# The psyche tests' texts: biography catalogs with perspective and psyche
# folders, history tiers and character names.
BIO = "Bio/Died/Spectator"
BIOLOG_STRINGS = [(path, 0, {ENGLISH: text}, "", "", "", "", 0, 0, 0.0) for path, text in [
    (BIO + "/s1", "Somebody died"),
    (BIO + "/s1", "Somebody died (again)"),
    (BIO + "/s2", "A death in the shelter"),
    (BIO + "/Calm/c1", "Calm about a death"),
    (BIO + "/KIDPERSPECTIVE/f1", "My protector died"),
    (BIO + "/KIDPERSPECTIVE/Calm/t1", "Calm kid, protector died"),
    (BIO + "/KIDPERSPECTIVE/Calm/Shaken/k1", "Shaken kid 1"),
    (BIO + "/KIDPERSPECTIVE/Calm/Shaken/k2", "Shaken kid 2"),
    (BIO + "/KIDPERSPECTIVE/Calm/Deep/d1", "Deeper still"),
    ("Bio/History/Tier0/h0", "First tier"),
    ("Bio/History/Tier1/h1", "Second tier"),
    ("Bio/History/Epilogue", "The end"),
    ("Names/Pat", "Pat"),
    ("Names/Kim", "Kim"),
    ("Names/PatProtector", "{ms|Papa}{fs|Mama}"),
]]


def cstr(text):
    return text.encode("utf-8") + b"\0"


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def encode_string(entry):
    path, speaker, texts, situation, actors, notes, animation, pivot, loop, blend = entry
    name = path.replace("\\", "/").split("/")[-1]
    out = (b"\x01" + cstr(name)) if name else b"\0"
    out += struct.pack("<I", speaker)
    for slot in range(SLOTS):
        out += utf16z(texts.get(slot, ""))
    for text in (situation, actors, notes, animation):
        out += cstr(text)
    out += struct.pack("<IBf", pivot, loop, blend)
    return out


def many_strings(count):
    """COUNT strings, each the one text "x" of slot 1, every entry at the one
    path "a" (equal paths are in order)."""
    one = encode_string(("a", 0, {1: "x"}, "", "", "", "", 0, 0, 0.0))
    data = (struct.pack("<I", 2) + cstr("a") + struct.pack("<I", count) + struct.pack("<ii", 0, 0) * count +
            struct.pack("<I", count) + one * count)
    return struct.pack("<I", len(data)) + data


def build(variant):
    if variant == "strings-at-bound":
        return many_strings(65536)
    if variant == "strings-past-bound":
        return many_strings(65537)
    source = BIOLOG_STRINGS if variant == "biolog" else STRINGS
    # The strings are stored in reverse order, so entry order and string order differ.
    strings = list(reversed(source))
    paths = b""
    offsets = {}
    for entry in source:
        if entry[0] not in offsets:
            offsets[entry[0]] = len(paths)
            paths += cstr(entry[0])
    entries = sorted(source, key=lambda e: e[0].encode("utf-8"))
    table = [(strings.index(e), offsets[e[0]]) for e in entries]

    if variant == "bad-index":
        table[2] = (len(strings), table[2][1])
    elif variant == "negative-index":
        table[0] = (-1, table[0][1])
    elif variant == "bad-offset":
        table[1] = (table[1][0], len(paths))
    elif variant == "unterminated":
        paths = paths[:-1]
    elif variant == "unsorted":
        table[0], table[1] = table[1], table[0]

    data = struct.pack("<I", len(paths)) + paths
    count = len(table)
    if variant == "huge-count":
        count = 0x10000000
    data += struct.pack("<I", count)
    for index, offset in table:
        data += struct.pack("<ii", index, offset)
    data += struct.pack("<I", len(strings))
    for entry in strings:
        data += encode_string(entry)

    if variant == "empty":
        return struct.pack("<I", 0)
    size = len(data)
    if variant == "lying-size":
        size += 64
    out = struct.pack("<I", size) + data
    if variant == "truncated":
        out = out[:-7]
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
