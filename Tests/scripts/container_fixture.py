#!/usr/bin/env python3
"""Independent writer of packed container fixtures, built from the byte layout
of the index file alone (struct, gzip), plus a reference MurmurHash2.

  pack DATAFILE SEED KIND KEY=SOURCE:FLAG ...
      Writes DATAFILE and its index (the data file's name with "idx" for its last
      three characters). FLAG is "z" (gzip-compressed, compressed flag 1) or "p"
      (stored plain). KIND is the header's compression kind. The data file gets a
      few filler bytes between entries so that offsets matter.
  murmur RNGSEED COUNT
      Prints COUNT lines "seed hexkey hash" ("-" for the empty key) for random keys of every length
      remainder, each hashed with a random seed.
"""
import gzip
import random
import struct
import sys

M = 0x5BD1E995


def murmur2(key: bytes, seed: int, m: int = M) -> int:
    mask = 0xFFFFFFFF
    length = len(key)
    h = (seed ^ length) & mask
    whole = length - (length % 4)
    for i in range(0, whole, 4):
        (k,) = struct.unpack_from("<I", key, i)
        k = (k * m) & mask
        k ^= k >> 24
        k = (k * m) & mask
        h = ((h * m) & mask) ^ k
    tail = key[whole:]
    if len(tail) >= 3:
        h ^= tail[2] << 16
    if len(tail) >= 2:
        h ^= tail[1] << 8
    if len(tail) >= 1:
        h ^= tail[0]
        h = (h * m) & mask
    h ^= h >> 13
    h = (h * m) & mask
    h ^= h >> 15
    return h


def pack(data_path, seed, kind, specs):
    entries = []
    data = bytearray()
    for spec in specs:
        key, rest = spec.split("=", 1)
        source, flag = rest.rsplit(":", 1)
        flag, _, raw = flag.partition("=")
        with open(source, "rb") as f:
            content = f.read()
        stored = gzip.compress(content, compresslevel=6) if flag == "z" else content
        data += b"\xa5" * 7  # filler, never read
        offset = len(data)
        data += stored
        key_bytes = key.lower().encode("utf-8")
        raw_size = int(raw) if raw else len(content)
        entries.append((murmur2(key_bytes, seed), len(stored), raw_size, offset, 1 if flag == "z" else 0))
    entries.sort(key=lambda e: e[0])
    index = struct.pack("<BBBII", 0, 0x5A, kind, len(entries), seed)
    for e in entries:
        index += struct.pack("<IIIIB", *e)
    assert len(index) == 11 + 17 * len(entries)
    with open(data_path, "wb") as f:
        f.write(data)
    with open(data_path[:-3] + "idx", "wb") as f:
        f.write(index)


def murmur_table(rng_seed, count):
    rng = random.Random(rng_seed)
    for i in range(count):
        length = i % 41
        key = bytes(rng.randrange(256) for _ in range(length))
        seed = rng.randrange(1 << 32)
        print("%u %s %u" % (seed, key.hex() or "-", murmur2(key, seed)))


def main(argv):
    if argv[1] == "pack":
        pack(argv[2], int(argv[3]), int(argv[4]), argv[5:])
    elif argv[1] == "murmur":
        murmur_table(int(argv[2]), int(argv[3]))
    else:
        raise SystemExit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
