#!/usr/bin/env python3
"""Independent writer and reader of the saved-games profile record, written
with struct and zlib from the record tables, not from the engine's code.
Little-endian throughout.

Compact binary forms:
  name            byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  texture data    TextureName (name), TextureTileData (4 floats)
  custom dweller  ID (i32), PatternName (name), DwellerName (u32 count, count
                  UTF-16 units), PortraitTextureData, PortraitEyesClosedTextureData
  profile record  CustomDwellers: u32 count, the dwellers; then the Save wrapper:
                  u32 0xDEADD00D, u32 2, Saves, LastTimelineName (name)
                  (version 1: no marker and no LastTimelineName)
  Saves           u32 count, per entry byte 0 (empty) or byte 1 and a saved game
  saved game      u32 0xDEADD00D, u32 version, eight buffers (u32 length, bytes)
                  in the order GlobalState, Diary, SpawnInShelterSystem,
                  CurrentDateTime, ShelterAttackSystem, ScavengeReturnSystem,
                  TraumaSystem, VisitSystem; Victory, Escaped (version 2+),
                  KV1_AlternateVictory (version 3+), FinishedGame (bytes);
                  GUID (16 bytes)

Profile file: u32 id, u32 version, u32 stamp, u32 raw size, zlib stream, u32
CRC-32 (polynomial 0x104C11DB7, initial 0, not reflected, no final xor) of
the bytes from the raw size to the end of the stream. crcmod computes it
when installed; a bitwise loop otherwise.

  ostrak_saved_games_fixture.py records OUT      a profile record (see below)
  ostrak_saved_games_fixture.py savedgame VERSION OUT
                                                 one saved game of class version 2 or 3,
                                                 every flag set, buffers "G","D","","C","A","R","T","V"
  ostrak_saved_games_fixture.py wrapper1 OUT     a profile record with a version-1 wrapper
  ostrak_saved_games_fixture.py read FILE        the summary of a profile file, one fact a line;
                                                 a saved game's "hash" is zlib's CRC-32 of its
                                                 bytes from the first buffer's length to the
                                                 last flag (version 3)
"""
import struct
import sys
import zlib

MARKER = 0xDEADD00D
DWELLER_NAME = '\u0396\u03c9\u03ae \u738b\u5c0f\u660e \U0001F600'


def crc32(data):
    try:
        import crcmod
        return crcmod.mkCrcFun(0x104C11DB7, initCrc=0, rev=False, xorOut=0)(data)
    except ImportError:
        crc = 0
        for b in data:
            crc ^= b << 24
            for _ in range(8):
                crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
        return crc


def u32(v):
    return struct.pack('<I', v)


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def texture(tex, tile):
    return name(tex) + struct.pack('<4f', *tile)


def dweller():
    units = DWELLER_NAME.encode('utf-16-le')
    out = struct.pack('<i', -7) + name('Pattern_Medic') + u32(len(units) // 2) + units
    out += texture('Portraits/Custom', (1, 0, 2, 2))
    return out + texture('Portraits/CustomClosed', (1, 1, 2, 2))


def saved_game(version):
    buffers = [b'G', b'D', b'', b'C', b'A', b'R', b'T', b'V']
    out = u32(MARKER) + u32(version)
    for data in buffers:
        out += u32(len(data)) + data
    out += b'\1'                    # Victory
    if version >= 2:
        out += b'\1'                # Escaped
    if version >= 3:
        out += b'\1'                # KV1_AlternateVictory
    out += b'\1'                    # FinishedGame
    return out + bytes(range(0xA0, 0xB0))


def records():
    out = u32(1) + dweller()
    out += u32(MARKER) + u32(2)
    out += u32(2) + b'\0' + b'\1' + saved_game(3)
    return out + name('SampleTimeline')


def wrapper1():
    return u32(0) + u32(1) + b'\1' + saved_game(3)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError('short data')
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def name(self):
        if self.take(1) == b'\0':
            return ''
        end = self.data.index(b'\0', self.at)
        text = self.data[self.at:end].decode('utf-8')
        self.at = end + 1
        return text


def read(path):
    with open(path, 'rb') as f:
        raw = f.read()
    record_id, version, stamp, raw_size = struct.unpack_from('<IIII', raw)
    guarded = raw[12:-4]
    (stored_crc,) = struct.unpack('<I', raw[-4:])
    inflater = zlib.decompressobj()
    payload = inflater.decompress(guarded[4:]) + inflater.flush()
    print('id %08X' % record_id)
    print('version %08X' % version)
    print('stamp %d' % stamp)
    print('rawsize %d payload %d' % (raw_size, len(payload)))
    print('streamend %d' % int(inflater.eof and not inflater.unused_data))
    print('crc %d' % int(crc32(guarded) == stored_crc))
    r = Reader(payload)
    dwellers = r.u32()
    print('dwellers %d' % dwellers)
    for _ in range(dwellers):
        r.take(4)
        r.name()
        r.take(2 * r.u32())
        for _ in range(2):
            r.name()
            r.take(16)
    print('wrapper %s' % r.take(8).hex())
    saves = r.u32()
    print('saves %d' % saves)
    for _ in range(saves):
        present = r.take(1)[0]
        print('present %d' % present)
        if not present:
            continue
        head = r.take(8)
        print('savedgame %s' % head.hex())
        game = r.at
        lengths = []
        for _ in range(8):
            n = r.u32()
            r.take(n)
            lengths.append(n)
        print('buffers %s' % ' '.join(str(n) for n in lengths))
        print('flags %s' % r.take(4).hex())
        # The game's hash: zlib's CRC-32 of the buffers (with their lengths)
        # and the flags, as stored.
        print('hash %08x' % zlib.crc32(payload[game:r.at]))
        print('guid %s' % r.take(16).hex())
    print('timeline %s' % (r.name() or '-'))
    print('consumed %d' % int(r.at == len(payload)))


def main():
    command = sys.argv[1]
    if command == 'read':
        read(sys.argv[2])
        return
    if command == 'records':
        data, out = records(), sys.argv[2]
    elif command == 'savedgame':
        data, out = saved_game(int(sys.argv[2])), sys.argv[3]
    elif command == 'wrapper1':
        data, out = wrapper1(), sys.argv[2]
    else:
        raise SystemExit('unknown command ' + command)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
