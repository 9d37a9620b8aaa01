#!/usr/bin/env python3
"""Independent reference of the multiplayer encodings, bit streams and the
command/event payload layouts, written with Python's struct and integers
rather than the engine's code.

    multiplayer_reference.py enc
        key=value lines of quantised encodings (positions, scales, animation
        bytes, angles, ranges).
    multiplayer_reference.py bits SEED COUNT
        COUNT random (value, width) pairs packed lowest bit first from bit 0:
        "pairs=v:w,v:w,..." "bitnum=N" "stream=HEX".
    multiplayer_reference.py layouts
        key=HEX lines of command and event payloads built with struct.
"""
import math
import random
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def q16(f):
    return int(math.trunc(f)) & 0xFFFF


def enc_axis(v, lo, hi):
    return q16(f32(f32(f32(f32(v - lo) * 65535.0) / f32(hi - lo)) + 0.5))


def enc_scale(c):
    c = min(max(c, 0.0), 200.0)
    return q16(f32(f32(f32(c * 65535.0) / 200.0) + 0.5))


def unit_byte(v):
    return int(math.trunc(f32(f32(v * 255.0) + 0.5))) & 0xFF


def wrap(a):
    return math.fmod(math.fmod(a, 360.0) + 360.0, 360.0)


def bits_for(n):
    return 1 if n < 2 else min(n.bit_length(), 24)


class BitWriter:
    def __init__(self):
        self.bits = []

    def write(self, value, width):
        for i in range(width):
            self.bits.append((value >> i) & 1)

    def data(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, b in enumerate(self.bits):
            out[i // 8] |= b << (i % 8)
        return bytes(out)


def enc():
    lines = {}
    for x in (-100.0, 100.0, 0.0):
        lines["posx(%g)" % x] = enc_axis(x, -100.0, 100.0)
    lines["scale"] = "%d,%d,%d" % tuple(enc_scale(c) for c in (300.0, 1.0, -5.0))
    lines["scale328"] = "%.5f" % (328 * 200 / 65535)
    ident = 0x80 | 3
    lines["anim"] = "%d,%d" % (ident, unit_byte(0.5))
    lines["anim3"] = "%d,%d,%d" % (ident, unit_byte(0.5), unit_byte(0.25))
    code = int(math.trunc(wrap(-90.0) * 1023 / 360 + 0.5))
    lines["angley(-90)"] = "%d,%.2f" % (code, code * 360 / 1023)
    n = 3 - 0 + 1
    b = bits_for(n)
    lines["intrange(0,3)"] = "%d,%d" % (b, (1 << b) - 1)
    n = int(math.floor(1.0 / 0.01)) + 1
    b = bits_for(n)
    lines["floatrange(0,1,0.01)"] = "%d,%d,%.9f" % (n, b, 1.0 / ((1 << b) - 1))
    w = BitWriter()
    w.write(0xABC, 12)
    w.write(1, 1)
    lines["abc+1"] = w.data().hex()
    for k, v in lines.items():
        print("%s=%s" % (k, v))


def bits(seed, count):
    rng = random.Random(seed)
    w = BitWriter()
    pairs = []
    for _ in range(count):
        width = rng.randint(1, 32)
        value = rng.getrandbits(width)
        pairs.append((value, width))
        w.write(value, width)
    print("pairs=" + ",".join("%d:%d" % p for p in pairs))
    print("bitnum=%d" % len(w.bits))
    print("stream=" + w.data().hex())


def layouts():
    out = {}
    out["host"] = struct.pack("<I", 7777)
    name = ("h" * 200).encode()[:128]
    out["join"] = struct.pack("<II", 7777, 5) + name + b"\0"
    out["joinanswer"] = struct.pack("<IB", 1, 0)
    out["automatch"] = struct.pack("<7IQB3x", 1, 2, 3, 4, 5, 6, 7, (9 << 32) | 8, 1)
    out["methodcall"] = struct.pack("<I", 1) + bytes(range(256)) + bytes(72) + struct.pack("<B", 1)
    text = "hi!"
    out["chat"] = struct.pack("<I", len(text)) + text.encode("utf-16-le") + struct.pack("<B", 1)
    out["netparams"] = struct.pack("<6f", 1.0, 2.0, 3.0, -1.0, -1.0, -1.0)
    out["frametime"] = struct.pack("<q", -5)
    out["skill"] = struct.pack("<2f", 1.5, 2.5)
    name_u16 = "Bob".encode("utf-16-le") + b"\0\0"
    text_u16 = "Hey".encode("utf-16-le") + b"\0\0"
    out["event20"] = struct.pack("<III", 1, len(name_u16), len(text_u16)) + name_u16 + text_u16 + b"\x00"
    out["event26"] = struct.pack("<IIBB", 7, 0xFFFFFFFE, 1, 0)
    out["event23"] = struct.pack("<qq", 100, 200)
    for k, v in out.items():
        print("%s=%s" % (k, v.hex()))
    print("automatch_size=%d" % len(out["automatch"]))
    print("methodcall_size=%d" % len(out["methodcall"]))


if sys.argv[1] == "enc":
    enc()
elif sys.argv[1] == "bits":
    bits(int(sys.argv[2]), int(sys.argv[3]))
elif sys.argv[1] == "layouts":
    layouts()
