#!/usr/bin/env python3
"""Independent writer of the compact binary form of reflected properties,
built from the format rules alone (struct, little-endian; the writer reverses
16- and 32-bit numbers, UTF-16 units and array counts when asked to swap).

  rtti_fixture.py kinds              -> "<case> <hex> <swapped hex>" a line ('-' = no bytes)
  rtti_fixture.py containers [swap]  -> hex of the SampleContainers object of the tests
"""
import struct
import sys


def guid(high, low):
    """GUID bytes 0..15 with byte 15 = high and byte 0 = low."""
    return bytes([low] + [0] * 14 + [high])


def num(fmt, *values):
    """(little-endian, big-endian) packings of swapped numbers."""
    return struct.pack('<' + fmt, *values), struct.pack('>' + fmt, *values)


def raw(data):
    return data, data


def name(text):
    return b'\x00' if not text else b'\x01' + text.encode() + b'\x00'


INF = float('inf')

KINDS = [
    ('float_1_5', num('f', 1.5)),
    ('float_empty', num('f', 0.0)),
    ('float_huge', num('f', INF)),
    ('float_neg', num('f', -0.25)),
    ('int_neg', num('i', -42)),
    ('int_none', num('i', 0)),
    ('int_saturate', num('i', 2147483647)),
    ('unsigned_minus1', num('I', 4294967295)),
    ('unsigned_big', num('I', 4294967295)),
    ('short_trunc', num('H', 70000 & 0xFFFF)),
    ('string_hello', raw(b'hello\x00')),
    ('string_empty', raw(b'\x00')),
    ('unicode_hi', num('HHH', ord('H'), ord('i'), 0)),
    ('vector', raw(struct.pack('<4f', 1, 2, 3, 4))),
    ('vector_partial', raw(struct.pack('<4f', 1, 2, 0, 0))),
    ('vector3', raw(struct.pack('<3f', 1, 2, 3))),
    ('box', raw(struct.pack('<8f', *range(1, 9)))),
    ('quat', raw(struct.pack('<4f', 0, 0, 0.5, 1))),
    ('matrix', raw(struct.pack('<16f', *range(1, 17)))),
    ('bool_5', raw(b'\x01')),
    ('bool_0', raw(b'\x00')),
    ('guid', raw(guid(0x12, 0xEF))),
    ('guid_bad', raw(bytes(16))),
    ('name_ab', raw(name('Ab'))),
    ('name_empty', raw(name(''))),
    ('color_bytes', raw(struct.pack('<4Bf', 255, 128, 0, 255, 2.0))),
    ('color_floats', raw(struct.pack('<4Bf', 255, 127, 63, 255, 2.0))),
    ('color_trunc', raw(struct.pack('<4Bf', 300 & 255, 0, 0, 0, 1.0))),
    ('char_neg', raw(struct.pack('<b', -5))),
    ('char_wrap', raw(struct.pack('<b', 200 - 256))),
    ('uchar_255', raw(struct.pack('<B', 255))),
    ('uchar_256', raw(struct.pack('<B', 0))),
    ('words', raw(struct.pack('<3I', 15, 0, 16))),
    ('bits_1011', raw(struct.pack('<II', 4, 0b1101))),
    ('bits_40', raw(struct.pack('<III', 40, 0xFFFFFFFF, 0xFF))),
    ('block', raw(b'\xab\x01')),
    ('block_short', raw(b'\xab\x01')),
    ('group', raw(b'')),
    ('separator', raw(b'')),
]


def containers(swap):
    e = '>' if swap else '<'

    def count(n):
        return struct.pack(e + 'I', n)

    out = b''
    # Floats: block copy unless swapping; the values either way.
    out += count(2) + struct.pack(e + 'ff', 1.5, -2.0)
    out += count(1) + struct.pack(e + 'H', 0x1234)
    out += count(2) + name('ab') + name('')
    out += count(1) + struct.pack('<4f', 1, 2, 3, 4)
    out += count(1) + struct.pack('<4Bf', 1, 2, 3, 4, 0.5)
    out += count(1) + guid(0x12, 0xEF)
    # Children: SampleChild {Value 7, Label "kid"}, then null.
    out += count(2) + b'\x01' + struct.pack(e + 'i', 7) + name('kid') + b'\x00'
    # Pairs: one GUIDReplacementEntry.
    out += count(1) + guid(1, 2) + guid(3, 4)
    # Poly with prefix "SamplePoly": A, null, B, Base. Class levels of A and B
    # come sorted by name: SamplePolyA / SamplePolyB before SamplePolyBase.
    out += count(4)
    out += b'\x01A\x00' + struct.pack(e + 'f', 0.25) + struct.pack('<B', 5)
    out += b'\x00'
    out += b'\x01B\x00' + name('bee') + struct.pack('<B', 6)
    out += b'\x01Base\x00' + struct.pack('<B', 9)
    # Embedded SampleChild {-3, "in"}.
    out += struct.pack(e + 'i', -3) + name('in')
    # Owned: class name length, name, SampleChild {11, ""}.
    out += bytes([len('SampleChild')]) + b'SampleChild' + struct.pack(e + 'i', 11) + name('')
    return out


def main():
    if sys.argv[1] == 'kinds':
        for case, (plain, swapped) in KINDS:
            print(case, plain.hex() or '-', swapped.hex() or '-')
    elif sys.argv[1] == 'containers':
        print(containers(len(sys.argv) > 2 and sys.argv[2] == 'swap').hex())


if __name__ == '__main__':
    main()
