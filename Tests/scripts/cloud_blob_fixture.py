#!/usr/bin/env python3
"""Independent writer of compressed cloud blobs (little-endian):
u32 tag 0xF4E21EBB, u32 raw length, zlib stream (level 9) of the raw bytes.

  cloud_blob_fixture.py DATAFILE OUTFILE
"""
import struct
import sys
import zlib

TAG = 0xF4E21EBB


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(struct.pack("<II", TAG, len(data)) + zlib.compress(data, 9))


if __name__ == "__main__":
    main()
