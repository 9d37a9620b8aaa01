#!/usr/bin/env python3
"""Independent PNG reader for the screenshot tests (struct and zlib only).

Usage: png_reader.py FILE [X Y]...
Prints "WIDTH HEIGHT" on the first line, then "R G B A" for each requested
pixel (origin top left). Checks the signature, every chunk's CRC, the header
(8-bit RGBA, no interlace) and undoes all five row filters. Exits with 1 and a
message on anything it does not accept.
"""
import struct
import sys
import zlib


def fail(message):
    print(message)
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("bad signature")
    pos, header, idat, ended = 8, None, b"", False
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            fail("chunk runs past the end")
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail("bad CRC in " + kind.decode("latin-1"))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            ended = True
            break
        pos += 12 + length
    if not header or not ended:
        fail("missing IHDR or IEND")
    width, height, depth, colour, method, filtering, interlace = header
    if (depth, colour, method, filtering, interlace) != (8, 6, 0, 0, 0):
        fail("not 8-bit RGBA without interlace")
    raw = zlib.decompress(idat)
    stride = width * 4
    if len(raw) != (stride + 1) * height:
        fail("image data of %d bytes, expected %d" % (len(raw), (stride + 1) * height))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 0:
            # Unfiltered rows (what the host writes) need no per-byte work.
            rows.append(row)
            previous = row
            continue
        if kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
            rows.append(row)
            previous = row
            continue
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, corner)) & 255
            elif kind != 0:
                fail("unknown filter %d" % kind)
        rows.append(row)
        previous = row
    return width, height, rows


def grey(rows, width, height):
    """The rows read() returns as a height x width array of (R + G + B) // 3,
    in ints wide enough for differences (numpy, for the frame checks)."""
    import numpy
    pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4).astype(numpy.int32)
    return (pixels[:, :, 0] + pixels[:, :, 1] + pixels[:, :, 2]) // 3


def main():
    if len(sys.argv) < 2 or len(sys.argv) % 2 != 0:
        fail(__doc__)
    width, height, rows = read(sys.argv[1])
    print(width, height)
    for i in range(2, len(sys.argv), 2):
        x, y = int(sys.argv[i]), int(sys.argv[i + 1])
        if not (0 <= x < width and 0 <= y < height):
            fail("pixel outside the image")
        print(*rows[y][x * 4:x * 4 + 4])


if __name__ == "__main__":
    main()
