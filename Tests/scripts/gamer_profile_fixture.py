#!/usr/bin/env python3
"""Independent writer and reader of the player profile files.

Profile record (little-endian): u32 id, u32 version, u32 stamp, u32 raw size,
zlib stream of the data (default level), u32 CRC-32 of the bytes from the raw
size to the end of the stream. CRC-32: polynomial 0x04C11DB7, most significant
bit first, initial value 0, no final inversion (computed bit by bit here).

Profile list "iPhoneProfiles": u32 count n, n names (u32 length, bytes), then
u32 last logged-in index only when n > 0.

  gamer_profile_fixture.py records ID VERSION STAMP,RAWSIZE,DATAFILE,OUTFILE...
      (RAWSIZE "-": the true size; any other value is written instead, CRC still valid)
  gamer_profile_fixture.py read RECORDFILE        -> "id version stamp rawsize crcok <data hex>"
  gamer_profile_fixture.py spoil SOURCE STAMP KIND OUTFILE
      a record of SOURCE's id and version with the stamp, checksum and zlib
      stream right but data its reader cannot take: KIND "zeros" (as many
      zero bytes as SOURCE holds) or "trailing" (SOURCE's data and 8 more bytes)
  gamer_profile_fixture.py list OUTFILE LASTINDEX NAME...
  gamer_profile_fixture.py readlist LISTFILE      -> one name a line, then "last <index>" or "empty"
"""
import struct
import sys
import zlib

POLYNOMIAL = 0x04C11DB7


def crc32(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ POLYNOMIAL if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def record(record_id, version, stamp, data, raw_size=None):
    guarded = struct.pack("<I", len(data) if raw_size is None else raw_size) + zlib.compress(data)
    return struct.pack("<III", record_id, version, stamp) + guarded + struct.pack("<I", crc32(guarded))


def main():
    command = sys.argv[1]
    if command == "records":
        record_id, version = (int(v, 0) for v in sys.argv[2:4])
        for spec in sys.argv[4:]:
            stamp, raw_size, data_file, out_file = spec.split(",")
            with open(data_file, "rb") as f:
                data = f.read()
            with open(out_file, "wb") as f:
                f.write(record(record_id, version, int(stamp, 0), data, None if raw_size == "-" else int(raw_size, 0)))
    elif command == "read":
        with open(sys.argv[2], "rb") as f:
            raw = f.read()
        record_id, version, stamp, raw_size = struct.unpack_from("<IIII", raw)
        guarded = raw[12:-4]
        (stored_crc,) = struct.unpack("<I", raw[-4:])
        data = zlib.decompress(guarded[4:])
        assert len(data) == raw_size
        print(record_id, version, stamp, raw_size, int(crc32(guarded) == stored_crc), data.hex() or "-")
    elif command == "spoil":
        with open(sys.argv[2], "rb") as f:
            raw = f.read()
        record_id, version = struct.unpack_from("<II", raw)
        data = zlib.decompress(raw[16:-4])
        kind = sys.argv[4]
        if kind == "zeros":
            spoiled = bytes(len(data))
        elif kind == "trailing":
            spoiled = data + bytes(range(1, 9))
        else:
            raise SystemExit("unknown kind " + kind)
        with open(sys.argv[5], "wb") as f:
            f.write(record(record_id, version, int(sys.argv[3], 0), spoiled))
    elif command == "list":
        names = [n.encode("utf-8") for n in sys.argv[4:]]
        out = struct.pack("<I", len(names))
        for n in names:
            out += struct.pack("<I", len(n)) + n
        if names:
            out += struct.pack("<I", int(sys.argv[3]))
        with open(sys.argv[2], "wb") as f:
            f.write(out)
    elif command == "readlist":
        with open(sys.argv[2], "rb") as f:
            raw = f.read()
        (count,) = struct.unpack_from("<I", raw)
        at = 4
        for _ in range(count):
            (length,) = struct.unpack_from("<I", raw, at)
            print(raw[at + 4:at + 4 + length].decode("utf-8"))
            at += 4 + length
        if count:
            (last,) = struct.unpack_from("<I", raw, at)
            at += 4
            print("last", last)
        else:
            print("empty")
        assert at == len(raw), "trailing bytes"
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
