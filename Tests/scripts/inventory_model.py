#!/usr/bin/env python3
"""Independent model of the inventory's stored form and unit sort.

  inventory_model.py read <file>    -> a summary of a container's compact
                                        binary form (struct, little-endian)
  inventory_model.py write <file>   -> writes a container holding a known
                                        item and one missing from the table
  inventory_model.py sort <hp:mark>...  -> the units after the stack's
                                        quicksort by HP, as "hp:mark" words

The container's form: Elements (u32 count, then per element its Name and
Entries), EquippedIdx (u32 count, i32 each), AcceptedItemSlotsMask (u32),
SlotCount (i32). A name is the byte 1, the text and a 0 byte, or a single 0
byte when empty; an entry is its HP (f32) and its stored Equipped byte.
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize('<' + fmt)
        if self.at + size > len(self.data):
            raise ValueError('truncated at %d' % self.at)
        values = struct.unpack_from('<' + fmt, self.data, self.at)
        self.at += size
        return values

    def name(self):
        (flag,) = self.take('B')
        if flag == 0:
            return ''
        end = self.data.index(b'\0', self.at)
        text = self.data[self.at:end].decode('ascii')
        self.at = end + 1
        return text


def read(path):
    r = Reader(open(path, 'rb').read())
    (count,) = r.take('I')
    print('elements %d' % count)
    for _ in range(count):
        name = r.name()
        (units,) = r.take('I')
        words = []
        for _ in range(units):
            hp, equipped = r.take('fB')
            words.append('%g:%d' % (hp, equipped))
        print(' '.join([name, str(units)] + words))
    (idx_count,) = r.take('I')
    idx = r.take('%di' % idx_count) if idx_count else ()
    print('equippedidx %s' % ' '.join(str(i) for i in idx))
    print('mask %d' % r.take('I')[0])
    print('slots %d' % r.take('i')[0])
    print('consumed %d of %d' % (r.at, len(r.data)))


def name_bytes(text):
    return b'\0' if not text else b'\1' + text.encode('ascii') + b'\0'


def write(path):
    out = struct.pack('<I', 2)
    out += name_bytes('Knife') + struct.pack('<I', 2) + struct.pack('<fB', 7.5, 1) + struct.pack('<fB', 10.0, 0)
    out += name_bytes('Lost') + struct.pack('<I', 3) + struct.pack('<fB', 1.0, 0) * 3
    out += struct.pack('<I', 1) + struct.pack('<i', 4)
    out += struct.pack('<I', 0xFFFFFFFF) + struct.pack('<i', 3)
    open(path, 'wb').write(out)


def sort(units):
    """The stack's quicksort: the middle unit is the pivot, the last unit
    takes its place, units not above the pivot go to the front, then the
    pivot lands between the two halves, which are sorted the same way."""
    def quick(first, last):
        if last - first < 1:
            return
        p = (first + last) // 2
        pivot = units[p]
        units[p] = units[last]
        j = first
        for k in range(first, last):
            if units[k][0] <= pivot[0]:
                units[k], units[j] = units[j], units[k]
                j += 1
        units[last] = units[j]
        units[j] = pivot
        quick(first, j - 1)
        quick(j + 1, last)

    quick(0, len(units) - 1)
    return units


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == 'read':
        read(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == 'write':
        write(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'sort':
        units = [(float(w.split(':')[0]), int(w.split(':')[1])) for w in sys.argv[2:]]
        print(' '.join('%g:%d' % u for u in sort(units)))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
