#!/usr/bin/env python3
"""Writes texture files (and one patch file) for the texture loading tests.

The layout is written from its description alone, with struct: a 144-byte
little-endian header (width, height or 0xFFFFFFFF for a cube map, format,
level count, mode byte, mip-skip byte, a reserved byte, then sixteen level
entries of u16 width, u16 height, u32 bytes of one face), followed by the
level data from the smallest level to the largest, each level's faces one
after another.

Every face of every level is filled with one four-byte texel (formats 21 and
50/28 take the first one or four bytes), so a reader can tell levels and
faces apart. Usage: texture_file_writer.py OUTDIR. Writes OUTDIR/textures/*
and OUTDIR/manifest.txt with one line per level and face:
  name entry face width height offset size b0 b1 b2 b3
"""
import os
import struct
import sys

FORMAT_BYTES = {21: 4, 50: 1, 28: 1, 513: None}
CUBE = 0xFFFFFFFF


def texel(entry, face):
    # B, G, R, A of format 21; the first byte alone for 8-bit formats.
    return bytes([(entry * 16 + face * 3 + 5) & 0xFF, (0x40 + entry * 7) & 0xFF, (0x80 + face * 21) & 0xFF, 0xFF - entry])


def level_sizes(width, height, count):
    """Entry sizes from the smallest (entry 0) to the largest (entry count - 1)."""
    sizes = []
    for entry in range(count):
        shift = count - 1 - entry
        sizes.append((max(1, width >> shift), max(1, height >> shift)))
    return sizes


def face_bytes(fmt, w, h):
    if fmt == 513:  # 4 bits per pixel blocks, at least 32 bytes
        return max(w * h // 2, 32)
    return w * h * FORMAT_BYTES[fmt]


def build(width, height, fmt, count, mode=0, skip_byte=4, cube=False, count_byte=None):
    faces = 6 if cube else 1
    sizes = level_sizes(width, width if cube else height, count)
    header = struct.pack('<IIIBBBB', width, CUBE if cube else height, fmt,
                         count if count_byte is None else count_byte, mode, skip_byte, 0)
    entries = b''
    for entry in range(16):
        if entry < count:
            w, h = sizes[entry]
            entries += struct.pack('<HHI', w, h, face_bytes(fmt, w, h))
        else:
            entries += struct.pack('<HHI', 0, 0, 0)
    data = bytearray(header + entries)
    assert len(data) == 144
    layout = []
    for entry in range(count):
        w, h = sizes[entry]
        size = face_bytes(fmt, w, h)
        for face in range(faces):
            t = texel(entry, face)
            unit = FORMAT_BYTES[fmt] or 4
            fill = (t[:unit] * (size // unit + 1))[:size]
            layout.append((entry, face, w, h, len(data), size, t))
            data += fill
    return bytes(data), layout


def main():
    out = sys.argv[1]
    textures = os.path.join(out, 'textures')
    os.makedirs(textures, exist_ok=True)
    files = {
        'mips256x128': build(256, 128, 21, 9, mode=2),
        'npot100x64': build(100, 64, 21, 7),
        'cube64': build(64, 0, 21, 7, cube=True),
        'single4x4': build(4, 4, 21, 1),
        'pvrtc8x8': build(8, 8, 513, 1),
        'levels20': build(4, 4, 21, 1, count_byte=20),
        # Mip-skip byte 0 follows the resolution mode; 4 loads every level.
        'bymode256': build(256, 256, 50, 9, skip_byte=0),
        'all256': build(256, 256, 50, 9, skip_byte=4),
        'cubeskip16': build(16, 0, 28, 5, skip_byte=0, cube=True),
        'patched': build(4, 4, 21, 1),
    }
    with open(os.path.join(out, 'manifest.txt'), 'w') as manifest:
        for name, (data, layout) in files.items():
            with open(os.path.join(textures, name + '.texture'), 'wb') as f:
                f.write(data)
            for entry, face, w, h, offset, size, t in layout:
                manifest.write('%s %d %d %d %d %d %d %d %d %d %d\n' % ((name, entry, face, w, h, offset, size) + tuple(t)))
        # The same single level without its last 10 bytes.
        single = files['single4x4'][0]
        with open(os.path.join(textures, 'truncated.texture'), 'wb') as f:
            f.write(single[:-10])
        # A 256 x 256 file whose last entry claims more than the file holds.
        big = bytearray(files['all256'][0])
        struct.pack_into('<I', big, 16 + 8 * 8 + 4, 1 << 20)
        with open(os.path.join(textures, 'oversized.texture'), 'wb') as f:
            f.write(bytes(big))

    # Patch for "patched|03": u32, then {u16 skip, u16 length, bytes}. The
    # first record writes texel 5; the second skips past the end.
    with open(os.path.join(textures, 'patched.texture.03.patch'), 'wb') as f:
        f.write(struct.pack('<I', 0x1234))
        f.write(struct.pack('<HH', 144 + 4 * 5, 4) + bytes([1, 2, 3, 4]))
        f.write(struct.pack('<HH', 1000, 4) + bytes([9, 9, 9, 9]))


if __name__ == '__main__':
    main()
