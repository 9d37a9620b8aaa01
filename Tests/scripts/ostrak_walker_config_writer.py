#!/usr/bin/env python3
"""Independent writer of the binary form of the walker configuration
(OstrakWalkerConfig) from the format description alone (struct,
little-endian):

  base level    the component configuration's "LuaClassName": byte 1, the
                UTF-8 text, a zero byte (one zero byte when empty)
  walker level  u32 0xDEADD00D, u32 class version, then in registration
                order "Walk speed", "Slow walk speed", "Run speed",
                "Special movement multiplier", "Stairs movement speed
                multiplier (WALK)", "Stairs movement speed multiplier
                (RUN)" (floats) and, since version 2,
                "MinMoraleLevelToDisableRun" (signed 32-bit)

  ostrak_walker_config_writer.py VERSION WALK SLOW RUN SPECIAL STAIRSWALK STAIRSRUN [MORALE]
prints the bytes as hexadecimal.
"""
import struct
import sys

MARKER = 0xDEADD00D


def walker(version, floats, morale=None):
    data = b'\0'  # no Lua class name
    data += struct.pack('<II', MARKER, version)
    data += struct.pack('<6f', *floats)
    if version >= 2:
        data += struct.pack('<i', morale)
    return data


def main(argv):
    version = int(argv[1])
    floats = [float(v) for v in argv[2:8]]
    morale = int(argv[8]) if len(argv) > 8 else None
    sys.stdout.write(walker(version, floats, morale).hex())


if __name__ == '__main__':
    main(sys.argv)
