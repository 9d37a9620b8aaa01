#!/usr/bin/env python3
"""Independent CRC-32 reference: polynomial 0x04C11DB7, most significant bit
first, initial value 0, no final inversion. Built from the polynomial alone.

  crc_reference.py table            -> 256 table entries, one hex word a line
  crc_reference.py random N SEED    -> N lines "<hex bytes> <crc>" over random buffers
"""
import random
import sys

POLYNOMIAL = 0x04C11DB7


def make_table(poly):
    table = []
    for i in range(256):
        value = i << 24
        for _ in range(8):
            if value & 0x80000000:
                value = ((value << 1) ^ poly) & 0xFFFFFFFF
            else:
                value = (value << 1) & 0xFFFFFFFF
        table.append(value)
    return table


TABLE = make_table(POLYNOMIAL)


def crc32(data, crc=0):
    for b in data:
        crc = (TABLE[(crc >> 24) ^ b] ^ (crc << 8)) & 0xFFFFFFFF
    return crc


def bitwise_crc32(data):
    # Second derivation without the table, to vouch for the table itself.
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ POLYNOMIAL if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def main():
    for text, expected in ((b"123456789", 0x89A1897F), (b"abc", 0x2C17398C), (b"", 0)):
        assert crc32(text) == expected == bitwise_crc32(text), text
    if sys.argv[1] == "table":
        for value in TABLE:
            print("%08X" % value)
    elif sys.argv[1] == "random":
        count, seed = int(sys.argv[2]), int(sys.argv[3])
        rng = random.Random(seed)
        for i in range(count):
            length = rng.choice((0, 1, 2, 3, 7, 8, 255, 256, 1000, rng.randrange(0, 4096)))
            data = bytes(rng.randrange(256) for _ in range(length))
            if i % 8 == 0:
                assert crc32(data) == bitwise_crc32(data)
            print("%s %08X" % (data.hex() or "-", crc32(data)))


if __name__ == "__main__":
    main()
