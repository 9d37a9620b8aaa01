#!/usr/bin/env python3
"""Compiles PNG images into the engine's texture files.

  texture_compiler.py IN.png OUT.texture
  texture_compiler.py --dir SOURCE_DIR OUTPUT_DIR [--remove-sources]
                                   every *.png under SOURCE_DIR, into the same
                                   subfolder of OUTPUT_DIR (then deleted)

A texture file is a 144-byte little-endian header followed by the mipmap
levels from the smallest to the largest:
  u32 width, u32 height, u32 format (21: four bytes B, G, R, A per texel),
  u8 level count, u8 mode (0), u8 resolution override (0: the device's
  resolution mode decides how many large levels are skipped), u8 padding,
  16 level entries {u16 width, u16 height, u32 bytes}, entry 0 the smallest.
Levels are box-filtered halvings down to 1 x 1. Any PNG Pillow reads
(grey, palette, RGB, with or without alpha, 8 or 16 bits, interlaced) is
taken, as RGBA, up to 4096 texels a side.
"""
import os
import struct
import sys

import numpy
from PIL import Image

FORMAT_ARGB8 = 21
MAX_LEVELS = 16
MAX_SIDE = 4096


def read_png(path):
    """The image's RGBA texels, rows top first, as a height x width x 4 array."""
    try:
        with Image.open(path) as image:
            if image.format != "PNG":
                raise ValueError("%s: not a PNG file" % path)
            width, height = image.size
            if not (0 < width <= MAX_SIDE and 0 < height <= MAX_SIDE):
                raise ValueError("%s: %dx%d, more than %d texels a side" % (path, width, height, MAX_SIDE))
            if image.mode.startswith("I"):
                # 16-bit grey: Pillow's RGBA conversion would clip it, not scale it.
                grey = numpy.asarray(image, dtype=numpy.uint32) >> 8
                return numpy.dstack([grey, grey, grey, numpy.full_like(grey, 255)])
            return numpy.asarray(image.convert("RGBA"), dtype=numpy.uint32)
    except (OSError, SyntaxError) as error:
        raise ValueError("%s: %s" % (path, error))


def halve(pixels):
    """Each texel of the next level: the rounded mean of a 2 x 2 box, the
    last row and column standing in for the ones an odd side lacks."""
    height, width = pixels.shape[:2]
    nw, nh = max(1, width // 2), max(1, height // 2)
    rows = [numpy.minimum(2 * numpy.arange(nh) + dy, height - 1) for dy in (0, 1)]
    columns = [numpy.minimum(2 * numpy.arange(nw) + dx, width - 1) for dx in (0, 1)]
    total = sum(pixels[r][:, c] for r in rows for c in columns)
    return (total + 2) // 4


def compile_texture(source, target):
    pixels = read_png(source)
    height, width = pixels.shape[:2]
    levels = [pixels]
    while (levels[-1].shape[0] > 1 or levels[-1].shape[1] > 1) and len(levels) < MAX_LEVELS:
        levels.append(halve(levels[-1]))
    levels.reverse()  # the smallest first
    entries, body = [], b""
    for level in levels:
        data = level[:, :, [2, 1, 0, 3]].astype(numpy.uint8).tobytes()  # B, G, R, A
        entries.append((level.shape[1], level.shape[0], len(data)))
        body += data
    header = struct.pack("<IIIBBBB", width, height, FORMAT_ARGB8, len(levels), 0, 0, 0)
    for i in range(MAX_LEVELS):
        header += struct.pack("<HHI", *(entries[i] if i < len(entries) else (0, 0, 0)))
    assert len(header) == 144
    with open(target, "wb") as f:
        f.write(header + body)


def main(argv):
    remove = "--remove-sources" in argv
    argv = [a for a in argv if a != "--remove-sources"]
    if len(argv) == 4 and argv[1] == "--dir":
        for folder, subfolders, names in os.walk(argv[2]):
            subfolders.sort()
            output = os.path.join(argv[3], os.path.relpath(folder, argv[2]))
            os.makedirs(output, exist_ok=True)
            for name in sorted(names):
                if name.lower().endswith(".png"):
                    compile_texture(os.path.join(folder, name), os.path.join(output, name[:-4] + ".texture"))
                    if remove:
                        os.remove(os.path.join(folder, name))
    elif len(argv) == 3:
        compile_texture(argv[1], argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except ValueError as error:
        sys.exit("texture_compiler: %s" % error)
