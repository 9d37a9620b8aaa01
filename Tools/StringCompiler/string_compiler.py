#!/usr/bin/env python3
"""Compiles the readable string table of a data set into "L01n.bin".

Input (JSON): {"Strings": [{"Id": "hud/day", "Speaker": 0,
                            "Texts": {"English": "Day ^DAY^", "Polish": "..."}}]}
Ids are '/'-separated paths; texts are keyed by language name ("Polish",
"English", "German", "French", "Italian", "Spanish", "Japanese", "Chinese",
"Russian", "Portuguese", "Korean", "Ancient", "Brazilian", "Turkish").

Output layout (little-endian): u32 size of what follows; u32 bytes of the
paths, then the paths (each zero-terminated); u32 entry count, then
(i32 string index, i32 path offset) per entry, sorted by path (byte order);
u32 string count, then per string: byte 1 and the last path part
zero-terminated, u32 speaker, 14 texts (UTF-16LE, zero unit), four empty
notes (zero byte each), u32 pivot drive 0, byte loop 0, f32 blend time 0.

Usage: string_compiler.py SOURCE.json OUTPUT_DIR [--remove-source]
"""
import json
import os
import struct
import sys

LANGUAGES = ["Polish", "English", "German", "French", "Italian", "Spanish", "Japanese", "Chinese", "Russian",
             "Portuguese", "Korean", "Ancient", "Brazilian", "Turkish"]


def compile_strings(strings):
    for s in strings:
        unknown = set(s.get("Texts", {})) - set(LANGUAGES)
        if unknown:
            raise ValueError("%s: unknown languages %s" % (s["Id"], sorted(unknown)))
    paths = b""
    offsets = []
    for s in strings:
        offsets.append(len(paths))
        paths += s["Id"].encode("utf-8") + b"\0"
    order = sorted(range(len(strings)), key=lambda i: strings[i]["Id"].encode("utf-8"))
    data = struct.pack("<I", len(paths)) + paths + struct.pack("<I", len(strings))
    for i in order:
        data += struct.pack("<ii", i, offsets[i])
    data += struct.pack("<I", len(strings))
    for s in strings:
        name = s["Id"].split("/")[-1]
        data += (b"\x01" + name.encode("utf-8") + b"\0") if name else b"\0"
        data += struct.pack("<I", int(s.get("Speaker", 0)))
        for language in LANGUAGES:
            data += s.get("Texts", {}).get(language, "").encode("utf-16-le") + b"\0\0"
        data += b"\0" * 4 + struct.pack("<IBf", 0, 0, 0.0)
    return struct.pack("<I", len(data)) + data


def main():
    args = [a for a in sys.argv[1:] if a != "--remove-source"]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(args[0], encoding="utf-8") as f:
        source = json.load(f)
    out = compile_strings(source.get("Strings", []))
    with open(os.path.join(args[1], "L01n.bin"), "wb") as f:
        f.write(out)
    if "--remove-source" in sys.argv:
        os.remove(args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
