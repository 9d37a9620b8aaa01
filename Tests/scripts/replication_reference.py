#!/usr/bin/env python3
"""Independent writer of the replication records, built with Python's struct
rather than the engine's code.

    replication_reference.py methodcall
        "call=HEX": an MPMethodCall of method 9 with the arguments nil, true,
        1.5, entity 7, vector (1, 2, 3, 4) and the string "hi".
    replication_reference.py record MID FLAGS PARENT OWNER DIRTY MINX MAXX MINY MAXY MINZ MAXZ GUIDHEX
        "record=HEX": an EntityUpdateRecord whose properties are the three
        common ones of an entity at the origin with no turn, in the world
        box given.
"""
import math
import struct
import sys

CALL = "<B256sB2xI" + "B3xI" * 8
RECORD = "<H6xB7xqH16sHB3xi4xQQ656sQ"


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def enc_axis(v, lo, hi):
    return int(math.trunc(f32(f32(f32(f32(v - lo) * 65535.0) / f32(hi - lo)) + 0.5))) & 0xFFFF


def methodcall():
    data = bytearray(256)
    args = []
    offset = 0

    def add(kind, payload):
        nonlocal offset
        args.append((kind, offset))
        data[offset:offset + len(payload)] = payload
        offset += len(payload)

    add(0, b"")
    add(1, b"\x01")
    add(2, struct.pack("<f", 1.5))
    add(3, struct.pack("<H", 7))
    add(4, struct.pack("<4f", 1, 2, 3, 4))
    add(5, bytes([2]) + b"hi")
    flat = []
    for i in range(8):
        kind, off = args[i] if i < len(args) else (0, 0)
        flat += [kind, off]
    raw = struct.pack(CALL, 9, bytes(data), len(args), offset, *flat)
    assert len(raw) == 328
    print("call=" + raw.hex())


def record(mid, flags, parent, owner, dirty, minx, maxx, miny, maxy, minz, maxz, guid):
    x = enc_axis(0.0, minx, maxx)
    z = enc_axis(0.0, minz, maxz)
    y = enc_axis(0.0, miny, maxy)
    chunks = struct.pack("<HH", x, z) + struct.pack("<H", y) + struct.pack("<H", 0)
    data = chunks + bytes(256 - len(chunks))
    bitnums = [32, 16, 10] + [0] * 61
    ids = [4095] * 3 + [0] * 61
    prop = data + struct.pack("<64i", *bitnums) + struct.pack("<64H", *ids) + struct.pack("<iii", 58, 8, 3)
    prop += bytes(4)  # the record aligns the mask after it to 8 bytes
    assert len(prop) == 656
    raw = struct.pack(RECORD, mid, flags, 0, 0, bytes.fromhex(guid), parent, 0, owner, dirty, 0, prop,
                      0xFFFFFFFFFFFFFFFF)
    assert len(raw) == 736
    print("record=" + raw.hex())


if sys.argv[1] == "methodcall":
    methodcall()
elif sys.argv[1] == "record":
    a = sys.argv[2:]
    record(int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), *[float(v) for v in a[5:11]], a[11])


def encanim(ident, looped, time, progress):
    def unit_byte(v):
        return int(math.trunc(f32(f32(v * 255.0) + 0.5))) & 0xFF
    first = (0x80 if looped else 0) | (ident & 0x7F)
    print("encanim=%d" % (first + unit_byte(f32(time)) * 256 + unit_byte(f32(progress)) * 65536))


if len(sys.argv) > 1 and sys.argv[1] == "encanim":
    encanim(int(sys.argv[2]), sys.argv[3] == "1", float(sys.argv[4]), float(sys.argv[5]))
