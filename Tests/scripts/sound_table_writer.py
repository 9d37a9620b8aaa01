#!/usr/bin/env python3
"""Independent writer of a sound entry table ("SoundTable.bin") from the
format description alone: a solid file (u32 size, then the compact form) of
the entry container: u32 entry count, per entry a presence byte and the
entry's properties in registration order; an entry's lists are a u32 count
and each list's properties.

  sound_table_writer.py OUTPUT ENTRIES.json

ENTRIES.json: a list of entries, each
  {"name": "Door", "lists": [{"group": "", "tags": ["night"], "sounds": ["a.wav"],
   "remember": 0}], "volume": 1.0, "range_min": 100.0, "range_max": 100.0,
   "pitch": 1.0, "delay": 5.0, "delay_var": 5.0, "2d": false, "loop": false,
   "important": false, "true3d": false, "streaming": false,
   "limit": 0, "emitter_limit": 0}
(missing keys take these values; null in the list writes an absent entry).
"""
import json
import struct
import sys


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def names(values):
    return struct.pack('<I', len(values)) + b''.join(name(v) for v in values)


def sound_list(lst):
    return (name(lst.get('group', '')) + names(lst.get('tags', [])) + names(lst.get('sounds', [])) +
            struct.pack('<I', lst.get('remember', 0)))


def entry(e):
    out = name(e['name'])
    lists = e.get('lists', [])
    out += struct.pack('<I', len(lists)) + b''.join(sound_list(l) for l in lists)
    out += struct.pack('<6f', e.get('volume', 1.0), e.get('range_min', 100.0), e.get('range_max', 100.0),
                       e.get('pitch', 1.0), e.get('delay', 5.0), e.get('delay_var', 5.0))
    out += struct.pack('<4B', e.get('2d', False), e.get('loop', False), e.get('important', False),
                       e.get('true3d', False))
    # The "Optimization" heading stores nothing.
    out += struct.pack('<B', e.get('streaming', False))
    out += struct.pack('<2I', e.get('limit', 0), e.get('emitter_limit', 0))
    return out


def main():
    output, source = sys.argv[1], sys.argv[2]
    with open(source) as f:
        entries = json.load(f)
    data = struct.pack('<I', len(entries))
    for e in entries:
        data += b'\0' if e is None else b'\1' + entry(e)
    with open(output, 'wb') as f:
        f.write(struct.pack('<I', len(data)) + data)


if __name__ == '__main__':
    main()
