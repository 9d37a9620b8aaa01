#!/usr/bin/env python3
"""Independent reader and writer of the shelter attack system's stored form
(the saved game's ShelterAttackSystemBuffer), from the record tables
(struct, little-endian):

  system   LastAttackDay (u32), Attack Rules (u32 count, the rules)
  rule     class version 2: u32 0xDEADD00D, u32 2, then Valid from (Day)
           (u32), Valid to (Day) (u32), Min interval (i32), Max interval
           (i32), Power rules (u32 count, per power Attack power u32),
           NextAttackOn (u32), NoStealableItems (u32 count, names);
           version 1: no marker and no NoStealableItems
  name     byte 1, the UTF-8 text, a zero byte; one zero byte when empty

  ostrak_shelter_attack_buffer.py read FILE   one fact a line:
      "LastAttackDay N", then per rule
      "rule FROM TO next N interval MIN MAX powers P,P nosteal NAME,NAME"
  ostrak_shelter_attack_buffer.py v1 OUT      LastAttackDay 3 and one rule
      of class version 1 (2..12, every 2 to 4 days, power 5, next day 9)
"""
import struct
import sys

MARKER = 0xDEADD00D


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise ValueError('short buffer at %d' % self.pos)
        value = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return value[0] if len(value) == 1 else value

    def name(self):
        if self.take('<B') == 0:
            return ''
        end = self.data.index(b'\0', self.pos)
        text = self.data[self.pos:end].decode('utf-8')
        self.pos = end + 1
        return text


def read(path):
    r = Reader(open(path, 'rb').read())
    print('LastAttackDay %d' % r.take('<I'))
    for _ in range(r.take('<I')):
        version = 1
        if struct.unpack_from('<I', r.data, r.pos)[0] == MARKER:
            r.take('<I')
            version = r.take('<I')
        start, end, low, high = r.take('<IIii')
        powers = [r.take('<I') for _ in range(r.take('<I'))]
        next_day = r.take('<I')
        names = [r.name() for _ in range(r.take('<I'))] if version >= 2 else []
        print('rule %d %d next %d interval %d %d powers %s nosteal %s' %
              (start, end, next_day, low, high, ','.join(str(p) for p in powers), ','.join(names)))
    if r.pos != len(r.data):
        raise ValueError('%d bytes left over' % (len(r.data) - r.pos))


def v1(path):
    out = struct.pack('<II', 3, 1)
    out += struct.pack('<IIii', 2, 12, 2, 4) + struct.pack('<II', 1, 5) + struct.pack('<I', 9)
    open(path, 'wb').write(out)


if __name__ == '__main__':
    {'read': read, 'v1': v1}[sys.argv[1]](sys.argv[2])
