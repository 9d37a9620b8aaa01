"""Writes patch streams, their destinations and the expected results.

Usage: patch_stream_writer.py DIR

For each case NAME: NAME.dest (the destination before), NAME.patch (u32
header, then runs of u16 skip, u16 count and count bytes, little-endian) and
NAME.expected (the destination after, computed by slicing: a run that passes
the end is cut to what fits, and nothing after it applies). NAME.header holds
the header value as decimal text.
"""
import os
import struct
import sys


def apply(dest, runs):
    out = bytearray(dest)
    pos = 0
    for skip, data in runs:
        if pos >= len(out):
            break
        room = len(out) - pos
        skip = min(skip, room)
        data = data[:room - skip]
        out[pos + skip:pos + skip + len(data)] = data
        pos += skip + len(data)
    return bytes(out)


def write(root, name, header, dest, runs, tail=b'', tail_runs=()):
    stream = struct.pack('<I', header)
    for skip, data in runs:
        stream += struct.pack('<HH', skip, len(data)) + data
    stream += tail
    with open(os.path.join(root, name + '.dest'), 'wb') as f:
        f.write(dest)
    with open(os.path.join(root, name + '.patch'), 'wb') as f:
        f.write(stream)
    with open(os.path.join(root, name + '.expected'), 'wb') as f:
        f.write(apply(dest, list(runs) + list(tail_runs)))
    with open(os.path.join(root, name + '.header'), 'w') as f:
        f.write(str(header))


def main():
    root = sys.argv[1]
    base = bytes(range(64))
    write(root, 'runs', 0x12345678, base, [(3, b'\xaa\xbb'), (10, b'\xcc' * 5), (0, b'\xdd')])
    # The second run passes the end: only what fits is copied.
    write(root, 'overrun', 7, base[:16], [(4, b'\x01\x02'), (6, b'\xee' * 20), (0, b'\xff')])
    write(root, 'headeronly', 0xCAFEF00D, base[:8], [])
    # A run header that announces more bytes than the stream holds: the
    # bytes that are there apply, then the stream is used up.
    write(root, 'short', 3, base[:32], [(2, b'\x55' * 4)], tail=struct.pack('<HH', 0, 9) + b'\x77\x77',
          tail_runs=[(0, b'\x77\x77')])


if __name__ == '__main__':
    main()
