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
Levels are box-filtered halvings down to 1 x 1. The PNG must be 8-bit grey,
grey and alpha, RGB or RGBA without interlacing.
"""
import os
import struct
import sys
import zlib

FORMAT_ARGB8 = 21
MAX_LEVELS = 16


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("%s: truncated chunk" % path)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("%s: no header" % path)
    width, height, depth, color, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace != 0 or not (0 < width <= 4096 and 0 < height <= 4096):
        raise ValueError("%s: unsupported PNG (8-bit grey, RGB or RGBA, not interlaced)" % path)
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) < (stride + 1) * height:
        raise ValueError("%s: short image data" % path)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 0xFF
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if channels == 1:
                row.append((px[0], px[0], px[0], 255))
            elif channels == 2:
                row.append((px[0], px[0], px[0], px[1]))
            elif channels == 3:
                row.append((px[0], px[1], px[2], 255))
            else:
                row.append(tuple(px))
        pixels.append(row)
    return width, height, pixels


def halve(pixels):
    height, width = len(pixels), len(pixels[0])
    nw, nh = max(1, width // 2), max(1, height // 2)
    out = []
    for y in range(nh):
        row = []
        for x in range(nw):
            samples = [pixels[min(2 * y + dy, height - 1)][min(2 * x + dx, width - 1)] for dy in (0, 1) for dx in (0, 1)]
            row.append(tuple((sum(s[c] for s in samples) + 2) // 4 for c in range(4)))
        out.append(row)
    return out


def compile_texture(source, target):
    width, height, pixels = read_png(source)
    levels = [pixels]
    while (len(levels[-1]) > 1 or len(levels[-1][0]) > 1) and len(levels) < MAX_LEVELS:
        levels.append(halve(levels[-1]))
    levels.reverse()  # the smallest first
    entries, body = [], b""
    for level in levels:
        data = bytes(b for row in level for (r, g, b_, a) in row for b in (b_, g, r, a))
        entries.append((len(level[0]), len(level), len(data)))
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
