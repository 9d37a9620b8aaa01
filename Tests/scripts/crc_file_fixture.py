#!/usr/bin/env python3
"""Independent reader and writer of CRC-guarded files, built from the byte
layout alone: "FWSF", u32 length, u32 CRC-32 of the data, data (little-endian).
The CRC is the non-reflected CRC-32 with polynomial 0x04C11DB7, initial value 0
and no final inversion, computed bit by bit here.

  write PATH HEXDATA   writes a guarded file holding the bytes
  check PATH           prints "ok LENGTH CRC HEXDATA" or "bad REASON"
"""
import struct
import sys


def crc32_msb(data: bytes) -> int:
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            if crc & 0x80000000:
                crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF
            else:
                crc = (crc << 1) & 0xFFFFFFFF
    return crc


def write(path, data):
    with open(path, "wb") as f:
        f.write(b"FWSF" + struct.pack("<II", len(data), crc32_msb(data)) + data)


def check(path):
    with open(path, "rb") as f:
        raw = f.read()
    if len(raw) < 12 or raw[:4] != b"FWSF":
        return "bad header"
    length, crc = struct.unpack_from("<II", raw, 4)
    data = raw[12:12 + length]
    if len(data) != length:
        return "bad length"
    if crc32_msb(data) != crc:
        return "bad crc"
    return "ok %u %u %s" % (length, crc, data.hex())


if __name__ == "__main__":
    assert crc32_msb(b"123456789") == 0x89A1897F
    if sys.argv[1] == "write":
        write(sys.argv[2], bytes.fromhex(sys.argv[3]))
    elif sys.argv[1] == "check":
        print(check(sys.argv[2]))
    else:
        raise SystemExit("unknown command " + sys.argv[1])
