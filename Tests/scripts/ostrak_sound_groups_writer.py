#!/usr/bin/env python3
"""Independent writer of "common/OstrakSoundGroupsConfig.bin" (the sound
groups configuration, compact binary form, little-endian):

  solid file   u32 size of the data, then the data
  data         Groups: u32 count, then per group byte 0 (null) or byte 1, the
               class name "OstrakSoundGroupsParamsEntry", a zero byte, and
               the group
  group        Name (name), Priority (u32: Low 0, Medium 1, High 2),
               "Accept secondary ambients" (bool), "Fade curves" (envelope)
  envelope     its class levels sorted by name ignoring case: "Envelope"
               (KeyTimes: u32 count, u32 each in 1/1024 s; KeyFlags: u32
               count, a byte each; Loops: u32 count, each Start, End (u32),
               Name; "Interpolation type" u32; "Envelope enabled" bool), then
               "TEnvelopeVector" ("Constant value" 4 floats; Keys: u32 count,
               4 floats each)
  name         byte 1, UTF-8, zero byte; a single zero byte when empty

  ostrak_sound_groups_writer.py DIR         writes the test groups
  ostrak_sound_groups_writer.py DIR empty   writes a file without groups
"""
import os
import struct
import sys


def name(text):
    return b'\0' if not text else b'\1' + text.encode('utf-8') + b'\0'


def envelope(keys, interpolation=1, enabled=True, constant=(0, 0, 0, 0)):
    """keys: list of (seconds, (x, y, z, w))."""
    units = [int(t * 1024) for t, _ in keys]
    level = struct.pack('<I', len(units)) + b''.join(struct.pack('<I', u) for u in units)
    level += struct.pack('<I', len(units)) + bytes(len(units))
    level += struct.pack('<I', 0)  # no loops
    level += struct.pack('<IB', interpolation, 1 if enabled else 0)
    values = struct.pack('<4f', *constant) + struct.pack('<I', len(keys))
    values += b''.join(struct.pack('<4f', *v) for _, v in keys)
    return level + values  # "Envelope" sorts before "TEnvelopeVector"


def group(group_name, priority, accept, curves):
    body = name(group_name) + struct.pack('<IB', priority, 1 if accept else 0) + curves
    return b'\1' + b'OstrakSoundGroupsParamsEntry\0' + body


def main():
    groups = []
    if len(sys.argv) < 3 or sys.argv[2] != 'empty':
        groups = [
            group('Shelter', 0, True, envelope([(0.0, (0, 1, 0, 0)), (2.0, (1, 0, 0, 0))])),
            group('Night', 2, False, envelope([(0.0, (0, 1, 0, 0)), (0.5, (1, 0, 0, 0))])),
            group('RADIO', 1, True, envelope([(0.0, (0, 1, 0, 0)), (4.0, (1, 0, 0, 0))])),
            group('Shelter', 2, False, envelope([])),
            group('Silent', 0, True, envelope([], enabled=False)),
        ]
    data = struct.pack('<I', len(groups)) + b''.join(groups)
    common = os.path.join(sys.argv[1], 'common')
    os.makedirs(common, exist_ok=True)
    with open(os.path.join(common, 'OstrakSoundGroupsConfig.bin'), 'wb') as f:
        f.write(struct.pack('<I', len(data)) + data)


if __name__ == '__main__':
    main()
