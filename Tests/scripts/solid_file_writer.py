#!/usr/bin/env python3
"""Independent writer of solid files and of the compact binary form of
reflected objects, built from the format description alone (struct and its
own CRC-32 from the polynomial), so engine writer and reader are checked
against bytes they did not produce themselves.

  solid_file_writer.py DESCRIPTIONS.json
      DESCRIPTIONS is one description or a list of them; prints each solid
      file as hex on a line of its own, and writes it to the description's
      "output" path when it has one.

DESCRIPTION:
  {
    "flags": 16,                 serialisation flags (0x1 leave out transient,
                                 0x2 swap, 0x8 first level only, 0x10 signature+CRC)
    "levels": [                  the object's class levels, most derived first
      {"class": "Leaf",          (the order of class levels in the data is
       "version": 0,              computed here: sorted by name ignoring case)
       "marker": true,           optional: false writes no version header
       "written_version": 2,     optional: version stored in the header
       "props": [
         {"name": "Count", "kind": 11, "flags": 0, "value": 5,
          "absent": false}       absent: in the layout, not in the data
       ]}
    ],
    "size_override": null,       optional: u32 size written instead of n
    "output": "/tmp/x.bin"       optional: file to write
  }
Kinds: 1 group and 2 separator (no data), 3 array (with "element"),
4 embedded object (value: its class levels), 8 records by value (value: a
list of records, each a list of class levels), 9 objects of any class (value:
a list of null or {"class": name, "levels": [...]}: marker byte 0 for null,
else 1, the class name, a zero byte and the object), 10 float, 11 int,
12 unsigned, 13 u16, 14 string, 16 vector, 21 bool, 22 GUID (hex), 23 name,
25 char, 26 byte. In the layout signature a property with "record" (the
class levels of its record or embedded class) hashes as that class's
signature instead of kind XOR flags.
"""
import json
import struct
import sys

POLYNOMIAL = 0x04C11DB7


def make_table():
    table = []
    for i in range(256):
        value = i << 24
        for _ in range(8):
            value = ((value << 1) ^ POLYNOMIAL) if value & 0x80000000 else (value << 1)
            value &= 0xFFFFFFFF
        table.append(value)
    return table


TABLE = make_table()


def crc32(data, crc=0):
    for b in data:
        crc = (TABLE[(crc >> 24) ^ b] ^ (crc << 8)) & 0xFFFFFFFF
    return crc


SWAPPED = {10: 'f', 11: 'i', 12: 'I', 13: 'H'}
PLAIN = {21: 'B', 25: 'b', 26: 'B'}
SKIP_BINARY = 0x4000
TRANSIENT = 0x4


def encode_value(kind, value, element, swap):
    order = '>' if swap else '<'
    if kind in SWAPPED:
        return struct.pack(order + SWAPPED[kind], value)
    if kind in PLAIN:
        return struct.pack('<' + PLAIN[kind], value)
    if kind == 14:
        return value.encode('utf-8') + b'\0'
    if kind == 23:
        return b'\1' + value.encode('utf-8') + b'\0' if value else b'\0'
    if kind == 16:
        return struct.pack('<4f', *value)
    if kind == 22:
        return bytes.fromhex(value)
    if kind == 3:
        out = struct.pack(order + 'I', len(value))
        for v in value:
            out += encode_value(element, v, None, swap)
        return out
    nested = 0x2 if swap else 0
    if kind in (1, 2):
        return b''
    if kind == 4:
        return binary_form(value, nested)
    if kind == 8:
        out = struct.pack(order + 'I', len(value))
        for levels in value:
            out += binary_form(levels, nested)
        return out
    if kind == 9:
        out = struct.pack(order + 'I', len(value))
        for obj in value:
            if obj is None:
                out += b'\0'
            else:
                out += b'\1' + obj['class'].encode('utf-8') + b'\0' + binary_form(obj['levels'], nested)
        return out
    raise SystemExit('kind %d not supported' % kind)


def layout_signature(levels):
    signature = 0
    for level in levels:
        crc = 0
        value = 0
        for p in level['props']:
            crc = crc32(struct.pack('<II', p['kind'], p.get('flags', 0)), crc)
            if p.get('name'):
                crc = crc32(p['name'].encode('utf-8'), crc)
            if p.get('record') is not None:
                value ^= layout_signature(p['record'])
            else:
                value ^= p['kind'] ^ p.get('flags', 0)
        signature ^= crc ^ value ^ len(level['props'])
    return signature


def binary_form(levels, flags):
    swap = bool(flags & 0x2)
    if flags & 0x8:
        levels = levels[:1]
    out = b''
    for level in sorted(levels, key=lambda l: l['class'].lower()):
        version = level.get('version', 0)
        if version and level.get('marker', True):
            out += struct.pack('<II', 0xDEADD00D, level.get('written_version', version))
        for p in level['props']:
            pflags = p.get('flags', 0)
            if pflags & SKIP_BINARY or (flags & 0x1 and pflags & TRANSIENT) or p.get('absent'):
                continue
            out += encode_value(p['kind'], p['value'], p.get('element'), swap)
    return out


def solid_file(description):
    flags = description.get('flags', 0)
    data = binary_form(description['levels'], flags)
    size = description.get('size_override')
    out = struct.pack('<I', len(data) if size is None else size)
    if not data:
        return out
    if flags & 0x10:
        out += struct.pack('<II', layout_signature(description['levels']), crc32(data))
    return out + data


def main():
    with open(sys.argv[1]) as f:
        descriptions = json.load(f)
    if isinstance(descriptions, dict):
        descriptions = [descriptions]
    for description in descriptions:
        out = solid_file(description)
        if description.get('output'):
            with open(description['output'], 'wb') as f:
                f.write(out)
        print(out.hex())


if __name__ == '__main__':
    main()
