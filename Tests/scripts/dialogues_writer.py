#!/usr/bin/env python3
"""Independent writer of "Dialogues.bin" from the layout rules alone (struct,
little-endian): u32 size, then the dialogues with serialisation flags 0
(no signature, no CRC). A name is 0, or 1 with the text and a zero byte.

  dialogues_writer.py example OUT   the "Dialogues" group A holding V1 {X_1, Y_1},
                                    V2 {X_2} and the string Z
  dialogues_writer.py roles OUT     one dialogue "Talk" with roles A, A, B, A
"""
import struct
import sys


def name(text):
    return b'\x00' if not text else b'\x01' + text.encode() + b'\x00'


def u32(value):
    return struct.pack('<I', value)


def variant(lines, variant_name):
    """lines: (path, role) pairs in order; the role list collapses equal runs."""
    roles = []
    for _, role in lines:
        if not roles or roles[-1] != role:
            roles.append(role)
    out = u32(len(lines))
    for path, role in lines:
        out += name(path) + name(role)
    out += u32(len(roles)) + b''.join(name(r) for r in roles)
    return out + name(variant_name)


def dialogue(dialogue_name, variants):
    return u32(len(variants)) + b''.join(variants) + name(dialogue_name)


def system(dialogues):
    data = u32(len(dialogues)) + b''.join(dialogues)
    return u32(len(data)) + data


def example():
    v1 = [('Dialogues/A/V1/X_1', 'X'), ('Dialogues/A/V1/Y_1', 'Y')]
    v2 = [('Dialogues/A/V2/X_2', 'X')]
    return system([
        dialogue('A/V1', [variant(v1, '')]),
        dialogue('A/V2', [variant(v2, '')]),
        dialogue('A', [variant(v1, 'V1'), variant(v2, 'V2'), variant([('Dialogues/A/Z', 'Z')], '')]),
    ])


def roles():
    lines = [('Dialogues/Talk/A_1', 'A'), ('Dialogues/Talk/A_2', 'A'), ('Dialogues/Talk/B_1', 'B'),
             ('Dialogues/Talk/A_3', 'A')]
    return system([dialogue('Talk', [variant(lines, '')])])


def main():
    builders = {'example': example, 'roles': roles}
    if len(sys.argv) != 3 or sys.argv[1] not in builders:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[2], 'wb') as f:
        f.write(builders[sys.argv[1]]())
    return 0


if __name__ == '__main__':
    sys.exit(main())
