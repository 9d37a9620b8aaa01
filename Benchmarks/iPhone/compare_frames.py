#!/usr/bin/env python3
"""Compares two directories of frames written by the host (--screenshots DIR
--every N): every frame-NNNNNN.png present in both, pixel by pixel.

    compare_frames.py BEFORE_DIR AFTER_DIR [--tolerance T] [--stable BEFORE2_DIR]

A pixel differs when any of its four channels differs by more than T
(default 2). Prints one line per frame (the largest channel difference and
how many pixels differ) and a closing verdict; exits 1 when a frame differs,
when the directories share no frame, or when the sizes disagree.

A played run is not the same frame by frame twice: the game's clock is the
wall clock, so a dweller stands a few pixels elsewhere and a fade is further
on in frame N of another run. With --stable, BEFORE2_DIR is a second run of
the same old build, and only the pixels on which the two old runs agree
exactly are compared (their count is printed): what the old build draws the
same every time, the new build must draw within T.

The PNGs are read with struct and zlib (numpy only to compare), independently
of the engine's writer; rows filtered other than "none" go through
Tests/scripts/png_reader.py.
"""
import os
import struct
import sys
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Tests", "scripts"))


def read_png(path):
    """(height, width, 4) uint8 array of an 8-bit RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, header, idat = 8, None, []
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("%s: chunk runs past the end" % path)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if not header or header[2:] != (8, 6, 0, 0, 0):
        raise ValueError("%s: not 8-bit RGBA without interlace" % path)
    width, height = header[0], header[1]
    raw = np.frombuffer(zlib.decompress(b"".join(idat)), dtype=np.uint8)
    if raw.size != (width * 4 + 1) * height:
        raise ValueError("%s: image data of the wrong size" % path)
    rows = raw.reshape(height, width * 4 + 1)
    if np.any(rows[:, 0] != 0):
        import png_reader  # the slow, general reader for filtered rows
        _, _, pixels = png_reader.read(path)
        return np.array([list(r) for r in pixels], dtype=np.uint8).reshape(height, width, 4)
    return rows[:, 1:].reshape(height, width, 4)


def main():
    args = sys.argv[1:]
    tolerance, stable = 2, None
    if "--tolerance" in args:
        i = args.index("--tolerance")
        tolerance = int(args[i + 1])
        del args[i:i + 2]
    if "--stable" in args:
        i = args.index("--stable")
        stable = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    before, after = args
    names = set(n for n in os.listdir(before) if n.endswith(".png"))
    names &= set(n for n in os.listdir(after) if n.endswith(".png"))
    if stable:
        names &= set(n for n in os.listdir(stable) if n.endswith(".png"))
    names = sorted(names)
    if not names:
        print("no frame in both directories")
        return 1
    failed, compared = 0, 0
    for name in names:
        a = read_png(os.path.join(before, name)).astype(np.int16)
        b = read_png(os.path.join(after, name)).astype(np.int16)
        mask = np.ones(a.shape[:2], dtype=bool)
        if stable:
            c = read_png(os.path.join(stable, name)).astype(np.int16)
            if c.shape == a.shape:
                mask = (a == c).all(axis=2)
        if a.shape != b.shape:
            print("%s: sizes differ (%s, %s)" % (name, a.shape, b.shape))
            failed += 1
            continue
        difference = np.abs(a - b).max(axis=2)[mask]
        worst = int(difference.max()) if difference.size else 0
        count = int((difference > tolerance).sum())
        compared += int(mask.sum())
        print("%s: %d pixels compared, largest difference %d, %d above %d"
              % (name, int(mask.sum()), worst, count, tolerance))
        failed += count > 0
    print("%d of %d frames agree within %d (%d pixels compared)"
          % (len(names) - failed, len(names), tolerance, compared))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
