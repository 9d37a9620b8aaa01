#!/usr/bin/env python3
"""The texture compiler takes the PNG kinds an image tool writes beside
8-bit RGBA: a palette image with a transparent entry, 16-bit grey and an
interlaced RGB image (written here by Pillow, the interlaced one by hand
with zlib and struct). Each texture's largest level (after the 144-byte
header and the smaller levels) must hold the image's texels as B, G, R, A.

  texture_compiler_png_kinds.py
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

COMPILER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "TextureCompiler",
                        "texture_compiler.py")


def largest_level(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height, _, count = struct.unpack("<IIIB", data[:13])
    entries = [struct.unpack("<HHI", data[16 + 8 * i:24 + 8 * i]) for i in range(count)]
    start = 144 + sum(e[2] for e in entries[:-1])
    level = data[start:start + entries[-1][2]]
    return width, height, [tuple(level[i + 2::-1][:3]) + (level[i + 3],) for i in range(0, len(level), 4)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_interlaced_rgb(path, texels, width, height):
    """Adam7 passes, each row unfiltered."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = b"".join(bytes(texels[y * width + x][:3]) for x in range(x0, width, dx))
            if row:
                raw += b"\0" + row
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 1)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    work = tempfile.mkdtemp(prefix="brenil_png_kinds_")
    failures = []
    try:
        palette = Image.new("P", (2, 2))
        palette.putpalette([255, 0, 0, 0, 0, 255])
        palette.putdata([0, 1, 1, 0])
        palette.info["transparency"] = 1
        palette.save(os.path.join(work, "palette.png"), transparency=1)
        grey = Image.new("I;16", (2, 1))
        grey.putdata([0x8080, 0xFFFF])
        grey.save(os.path.join(work, "grey16.png"))
        rgb = [(x * 60, y * 80, 200, 255) for y in range(3) for x in range(3)]
        write_interlaced_rgb(os.path.join(work, "interlaced.png"), rgb, 3, 3)
        cases = [("palette.png", 2, 2, [(255, 0, 0, 255), (0, 0, 255, 0), (0, 0, 255, 0), (255, 0, 0, 255)]),
                 ("grey16.png", 2, 1, [(128, 128, 128, 255), (255, 255, 255, 255)]),
                 ("interlaced.png", 3, 3, rgb)]
        for name, width, height, texels in cases:
            source, target = os.path.join(work, name), os.path.join(work, name + ".texture")
            done = subprocess.run([sys.executable, COMPILER, source, target], capture_output=True, text=True)
            got = largest_level(target) if done.returncode == 0 else None
            print("%s: exit %d %s" % (name, done.returncode, done.stderr.strip()))
            if got != (width, height, texels):
                failures.append("%s: %s, wanted %s" % (name, got, (width, height, texels)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
