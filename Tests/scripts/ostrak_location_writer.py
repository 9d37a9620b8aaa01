#!/usr/bin/env python3
"""Independent writer of scavenge-location data and models of the draws the
location code makes, from the format description alone (struct,
little-endian):

  name       byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  bool       one byte; int/unsigned/float: 4 bytes
  colour     four bytes r g b a, then a float multiplier
  list       u32 count, then the elements (records: their properties in order)
  versioned  u32 0xDEADD00D, u32 class version, then the properties of at
             most that version
  solid file u32 size of the data, then the data

  ostrak_location_writer.py files DIR
      DIR/v3/scenes/Harbour.bin   two SceneVersions, one additional, a set
      DIR/v2/scenes/Harbour.bin   class version 2: no additional versions
      DIR/v3/common/OstrakLootGeneratorsConfig.bin  two "Crates" generators
  ostrak_location_writer.py picks Z W N COUNT
      the first COUNT multiply-with-carry draws modulo N
  ostrak_location_writer.py spawns S Z W P:C [P:C ...]
      one line per spawn definition (probability P, C characters): the
      character index picked, or "-" when skipped (LCG fraction > P) or
      when there are no characters
  ostrak_location_writer.py trim Z W SURPLUS C1 [C2 ...]
      units removed one by one from holders with counts C1.. (a pick is the
      next draw modulo the holders left; an emptied holder takes the last
      one's place): the original holder index of each removal
"""
import os
import struct
import sys

MARKER = 0xDEADD00D
MASK = 0xFFFFFFFF


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def u32(v):
    return struct.pack('<I', v)


def f32(v):
    return struct.pack('<f', v)


def boolean(v):
    return b'\1' if v else b'\0'


def names(items):
    return u32(len(items)) + b''.join(name(t) for t in items)


def records(items):
    return u32(len(items)) + b''.join(items)


def colour(r, g, b, a, m):
    return bytes([r, g, b, a]) + f32(m)


def version(vname, loot='', chars='', setup='', big='', title='', desc='', comment='', ambient='', music=(),
            pad=False):
    return (u32(MARKER) + u32(2) + name(vname) + name(loot) + name(chars) + name(setup) + name(big) +
            name(title) + name(desc) + name(comment) + name(ambient) + names(list(music)) + boolean(pad))


def spawn_def(characters, probability, group):
    return names(characters) + f32(probability) + name(group)


def info_def(entity, placed, trader, threat):
    return name(entity) + boolean(placed) + boolean(trader) + u32(threat)


def character_set(sname, spawns, infos):
    return name(sname) + records(spawns) + records(infos)


def location(class_version):
    out = u32(MARKER) + u32(class_version)
    out += name('Harbour') + name('LOC_HARBOUR') + name('LOC_HARBOUR_BIG') + name('LOC_HARBOUR_SHORT')
    out += name('HarbourComment')
    out += colour(10, 20, 30, 255, 0.5) + colour(40, 50, 60, 128, 2.0)
    out += f32(45.0) + name('Characters') + name('HarbourAmbience')
    sets = [character_set('Dockers', [spawn_def(['Docker1', 'Docker2'], 1.0, 'Docks'),
                                      spawn_def([], 1.0, 'Nowhere')],
                          [info_def('Docker1', False, True, 0), info_def('Guard', True, False, 2)])]
    out += records(sets)
    out += records([version('Quiet', loot='Crates', chars='Dockers', setup='QuietSetup', desc='LOC_QUIET',
                            music=['Calm', 'Rain']),
                    version('Busy', loot='Crates', title='Busy harbour')])
    if class_version >= 3:
        out += records([version('Story', big='LOC_STORY_BIG')])
    out += boolean(True)
    return out


def item_pool_entry(iname, tags, lo, hi, by_value):
    return name(iname) + names(tags) + u32(lo) + u32(hi) + boolean(by_value)


def generator(gname, lo, hi, by_value, distortion, fixed, random_pool, multipliers):
    return (name(gname) + u32(lo) + u32(hi) + boolean(by_value) + f32(distortion) + records(fixed) +
            records([name(n) + names(t) for n, t in random_pool]) +
            records([name(n) + f32(m) for n, m in multipliers]))


def loot_generators():
    return records([generator('Crates', 2, 3, False, 0.25, [item_pool_entry('Wood', [], 3, 5, False)],
                              [('Wood', []), ('', ['Food'])], [('Wood', 0.5)]),
                    generator('Crates', 9, 9, True, 0.0, [], [], [])])


def solid(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(u32(len(data)) + data)


def mwc(z, w):
    z = (36969 * (z & 0xFFFF) + (z >> 16)) & MASK
    w = (18000 * (w & 0xFFFF) + (w >> 16)) & MASK
    return z, w, ((z << 16) + w) & MASK


def main():
    command = sys.argv[1]
    if command == 'files':
        root = sys.argv[2]
        solid(os.path.join(root, 'v3', 'scenes', 'Harbour.bin'), location(3))
        solid(os.path.join(root, 'v2', 'scenes', 'Harbour.bin'), location(2))
        solid(os.path.join(root, 'v3', 'common', 'OstrakLootGeneratorsConfig.bin'), loot_generators())
    elif command == 'picks':
        z, w, n, count = (int(v) for v in sys.argv[2:6])
        picks = []
        for _ in range(count):
            z, w, r = mwc(z, w)
            picks.append(r % n)
        print(' '.join(str(p) for p in picks))
    elif command == 'spawns':
        s, z, w = (int(v) for v in sys.argv[2:5])
        for spec in sys.argv[5:]:
            probability, characters = spec.split(':')
            fraction = (s >> 16) / 65536.0
            s = (s * 214013 + 2531011) & MASK
            if fraction > float(probability) or int(characters) == 0:
                print('-')
                continue
            z, w, r = mwc(z, w)
            print(r % int(characters))
    elif command == 'trim':
        z, w, surplus = (int(v) for v in sys.argv[2:5])
        counts = [int(v) for v in sys.argv[5:]]
        holders = [i for i, c in enumerate(counts) if c > 0]
        removed = []
        while surplus > 0 and holders:
            z, w, r = mwc(z, w)
            at = r % len(holders)
            h = holders[at]
            counts[h] -= 1
            removed.append(h)
            if counts[h] == 0:
                holders[at] = holders[-1]
                holders.pop()
            surplus -= 1
        print(' '.join(str(h) for h in removed))


if __name__ == '__main__':
    main()
