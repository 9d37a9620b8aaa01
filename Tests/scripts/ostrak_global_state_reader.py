#!/usr/bin/env python3
"""Independent reader of a saved global game state (OstrakGlobalState) in its
compact binary form, written from the record tables with struct, not from
the engine's code. Little-endian.

A current block starts with the marker 0xDEADD00D and the class version (3);
its first property is HomeEntities, an OstrakGameStateEntityContainer:
  "Entitites"        u32 count, then per record:
                       GUID (16 bytes), TemplateGUID (16 bytes),
                       StateData (u32 length, bytes),
                       ComponentData (u32 count; per record ClassName as a
                       name - 0, or 1 + text + 0 - and StateData),
                       Flags u32
  "DisabledEntities" the same
  "Empty"            one byte

  ostrak_global_state_reader.py FILE

prints "header MARKER VERSION", then "home EMPTY ENTITIES DISABLED" and one
line per record: "entity GUID TEMPLATE STATE_LENGTH FLAGS COMPONENT_LENGTHS".
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            sys.exit('truncated at %d (wanted %d bytes)' % (self.at, n))
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def u8(self):
        return struct.unpack('<B', self.take(1))[0]

    def name(self):
        if self.u8() == 0:
            return ''
        end = self.data.index(b'\0', self.at)
        text = self.take(end - self.at).decode('utf-8')
        self.take(1)
        return text

    def bytes_(self):
        return self.take(self.u32())


def entity_records(r):
    out = []
    for _ in range(r.u32()):
        guid = r.take(16).hex()
        template = r.take(16).hex()
        state = r.bytes_()
        components = []
        for _ in range(r.u32()):
            class_name = r.name()
            if class_name:
                sys.exit('component class name should stay empty, got %r' % class_name)
            components.append(len(r.bytes_()))
        flags = r.u32()
        out.append((guid, template, len(state), flags, components))
    return out


def main():
    data = open(sys.argv[1], 'rb').read()
    r = Reader(data)
    marker, version = struct.unpack('<II', r.take(8))
    print('header %08x %d' % (marker, version))
    entities = entity_records(r)
    disabled = entity_records(r)
    empty = r.u8()
    print('home %d %d %d' % (empty, len(entities), len(disabled)))
    for guid, template, length, flags, components in entities:
        print('entity %s %s %d %d %s' % (guid, template, length, flags, ','.join(str(c) for c in components)))


if __name__ == '__main__':
    main()
