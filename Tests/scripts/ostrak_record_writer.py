#!/usr/bin/env python3
"""Independent writer of the game's stored records, from the format
description alone (struct, little-endian):

  NameString   byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  bool         one byte; unsigned/int/float: 4 bytes; vector: 4 floats
  GUID         16 raw bytes
  list (kind 3 of a value kind, kind 8 of records)
               u32 count, then the elements
  list kind 9  u32 count, then per element byte 0 (null) or byte 1, the class
               name and a zero byte, then the object's class levels
  class levels sorted by class name ignoring case; a versioned level starts
               with u32 0xDEADD00D and u32 version
  solid file   u32 size of the data, then the data

  ostrak_record_writer.py personal 1|2     personal record, hex on stdout
  ostrak_record_writer.py configs DIR      configuration probe files in DIR
  ostrak_record_writer.py emotional C M    an emotional component of class
                                           version C whose two memory records
                                           have class version M, hex on stdout
"""
import os
import struct
import sys

MARKER = 0xDEADD00D


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def u32(v):
    return struct.pack('<I', v)


def f32(v):
    return struct.pack('<f', v)


def boolean(v):
    return struct.pack('<B', 1 if v else 0)


def guid(byte0, byte15):
    g = bytearray(16)
    g[0] = byte0
    g[15] = byte15
    return bytes(g)


def u16_list(text):
    units = text.encode('utf-16-le')
    return u32(len(units) // 2) + units


def personal(version):
    out = b''
    if version >= 2:
        out += u32(MARKER) + u32(version)
    out += name('Marta')
    out += u16_list('Zo\u00eb')
    out += name('DWELLER_MARTA')
    if version >= 2:
        out += name('PROTECTOR_MARTA')
    out += name('SKILLS_MARTA')
    out += name('')
    out += name('BIO_MARTA')
    out += name('LOG_MARTA')
    out += name('Portraits/Marta')
    out += name('Portraits/MartaClosed')
    out += struct.pack('<4f', 0.25, 0.5, 0.125, 0.75)
    out += boolean(False)
    out += u32(3)
    out += guid(0xA1, 0xB2)
    out += u32(2) + name('Family') + name('Adults')
    if version >= 2:
        out += u32(1) + guid(0x11, 0x22)
        out += guid(0x33, 0x44)
        out += boolean(True)
    return out


def loot_config(lua_class, max_value, pool):
    # Class levels: OstrakComponentConfig, OstrakLootComponentConfig.
    out = name(lua_class)
    out += f32(max_value) + u32(len(pool))
    for entry_name, tag, weight in pool:
        out += name(entry_name) + boolean(tag) + u32(weight)
    return out


def poly(class_name, body):
    return b'\1' + class_name.encode('utf-8') + b'\0' + body


def probe(scale, names, components):
    # The probe configuration class of the tests: Scale (float), Names (list
    # of names), Components (kind 9 list of component configurations).
    out = f32(scale) + u32(len(names))
    for n in names:
        out += name(n)
    out += u32(len(components))
    for c in components:
        out += c if c else b'\0'
    return out


def solid(data, size=None):
    return u32(len(data) if size is None else size) + data


def configs(directory):
    common = os.path.join(directory, 'common')
    os.makedirs(common, exist_ok=True)
    loot = poly('OstrakLootComponentConfig',
                loot_config('', 12.5, [('Cans', False, 4000000000), ('Food', True, 3)]))
    good = probe(2.5, ['alpha', 'beta'], [loot, None])
    files = {
        'ProbeGood': solid(good),
        # The size says more than the file holds.
        'ProbeShortFile': solid(good)[:-5],
        # The size fits the file, but the data ends inside the last list.
        'ProbeShortBody': solid(good[:-3]),
        # The data holds more than the object reads.
        'ProbeLongBody': solid(good + b'\0\0'),
        'ProbeUnknownClass': solid(probe(9.0, ['gamma'], [poly('NoSuchComponentConfig', name(''))])),
        'ProbeEmpty': solid(b''),
    }
    for base, data in files.items():
        with open(os.path.join(common, base + '.bin'), 'wb') as f:
            f.write(data)
    print(good.hex())


def memory_record(version, byte0, modifier, text_id, used, force):
    out = u32(MARKER) + u32(version) if version >= 2 else b''
    out += guid(byte0, 0x5A) + f32(modifier) + boolean(True) + struct.pack('<i', text_id) + name(used)
    if version >= 2:
        out += boolean(force) + boolean(force)
    return out


def emotional(component_version, memory_version):
    # Class levels by name: OstrakComponent (no properties), then the component.
    out = u32(MARKER) + u32(component_version) if component_version >= 2 else b''
    out += f32(42.5) + boolean(True)
    out += u32(2)
    out += memory_record(memory_version, 0x01, 12.0, 3, 'Bio/Died/Spectator/s2', True)
    out += memory_record(memory_version, 0x02, -4.0, -1, '', True)
    out += boolean(True) + struct.pack('<iii', 4, 10, 1) + u32(7)
    if component_version >= 2:
        out += struct.pack('<i', 3)
    return out


def main():
    if sys.argv[1] == 'personal':
        print(personal(int(sys.argv[2])).hex())
    elif sys.argv[1] == 'emotional':
        print(emotional(int(sys.argv[2]), int(sys.argv[3])).hex())
    elif sys.argv[1] == 'configs':
        configs(sys.argv[2])
    else:
        raise SystemExit('unknown command')


if __name__ == '__main__':
    main()
