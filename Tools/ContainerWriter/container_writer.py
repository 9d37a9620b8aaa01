#!/usr/bin/env python3
"""Packs a folder into a container: NAME.dat (the entries back to back) and
NAME.idx (11-byte header, then 17-byte entries sorted by the MurmurHash2 of each
lower-cased path).

Every file under FOLDER becomes one entry keyed by its path relative to FOLDER
with "/" separators, which is the path a game reads behind the mount name: the
file "scripts/Main.lua" of a folder mounted as "common" is read as
"common/scripts/Main.lua". Files are stored deflated in a gzip wrapper unless
that does not make them smaller, or their extension is listed with --store.

  container_writer.py FOLDER OUTPUT.dat [--seed N] [--store ogg,mp4] [--level 9]

Without --seed a seed is drawn that gives every path a distinct hash. An extra
file that overrides a base container is written the same way, named with its
slot: main_001.dat beside main.dat.
"""
import argparse
import gzip
import os
import random
import struct
import sys

MULTIPLIER = 0x5BD1E995
MAX_KEY_LENGTH = 2047


def murmur_hash2(data, seed):
    mask = 0xFFFFFFFF
    h = (seed ^ len(data)) & mask
    blocks = len(data) // 4
    for (k,) in struct.iter_unpack("<I", data[: blocks * 4]):
        k = (k * MULTIPLIER) & mask
        k ^= k >> 24
        k = (k * MULTIPLIER) & mask
        h = ((h * MULTIPLIER) & mask) ^ k
    rest = data[blocks * 4:]
    if rest:
        for i in reversed(range(len(rest))):
            h ^= rest[i] << (8 * i)
        h = (h * MULTIPLIER) & mask
    h ^= h >> 13
    h = (h * MULTIPLIER) & mask
    h ^= h >> 15
    return h


def collect(folder):
    files = []
    for directory, _, names in os.walk(folder):
        for name in names:
            full = os.path.join(directory, name)
            key = os.path.relpath(full, folder).replace(os.sep, "/")
            files.append((key, full))
    files.sort()
    keys = [key.lower() for key, _ in files]
    if len(set(keys)) != len(keys):
        raise SystemExit("two files differ only in case; a container cannot hold both")
    for key in keys:
        if len(key.encode("utf-8")) > MAX_KEY_LENGTH:
            raise SystemExit("path too long for a container: " + key)
    return files


def choose_seed(keys, seed):
    def distinct(s):
        hashes = [murmur_hash2(k.lower().encode("utf-8"), s) for k in keys]
        return len(set(hashes)) == len(hashes)

    if seed is not None:
        if not distinct(seed):
            raise SystemExit("seed %u gives two paths the same hash" % seed)
        return seed
    rng = random.SystemRandom()
    for _ in range(64):
        s = rng.randrange(1 << 32)
        if distinct(s):
            return s
    raise SystemExit("no seed found that keeps the paths apart")


def write(folder, output, seed, store, level):
    if not output.endswith(".dat"):
        raise SystemExit("the output must end in .dat")
    files = collect(folder)
    seed = choose_seed([key for key, _ in files], seed)
    entries = []
    offset = 0
    with open(output, "wb") as data:
        for key, full in files:
            with open(full, "rb") as f:
                content = f.read()
            stored, compressed = content, 0
            if os.path.splitext(key)[1].lstrip(".").lower() not in store and content:
                packed = gzip.compress(content, compresslevel=level, mtime=0)
                if len(packed) < len(content):
                    stored, compressed = packed, 1
            if offset + len(stored) > 0xFFFFFFFF or len(content) > 0xFFFFFFFF:
                raise SystemExit("container larger than 4 GiB")
            data.write(stored)
            entries.append((murmur_hash2(key.lower().encode("utf-8"), seed), len(stored), len(content), offset,
                            compressed))
            offset += len(stored)
    entries.sort(key=lambda e: e[0])
    with open(output[:-3] + "idx", "wb") as index:
        index.write(struct.pack("<BBBII", 0, 0, 1, len(entries), seed))
        for entry in entries:
            index.write(struct.pack("<IIIIB", *entry))
    return len(entries), seed


def main(argv):
    parser = argparse.ArgumentParser(description="Packs a folder into a container (.dat and .idx).")
    parser.add_argument("folder")
    parser.add_argument("output")
    parser.add_argument("--seed", type=lambda s: int(s, 0))
    parser.add_argument("--store", default="", help="comma-separated extensions stored uncompressed")
    parser.add_argument("--level", type=int, default=9)
    args = parser.parse_args(argv)
    store = {e.strip().lstrip(".").lower() for e in args.store.split(",") if e.strip()}
    count, seed = write(args.folder, args.output, args.seed, store, args.level)
    print("%s: %d entries, seed %u" % (args.output, count, seed))


if __name__ == "__main__":
    main(sys.argv[1:])
