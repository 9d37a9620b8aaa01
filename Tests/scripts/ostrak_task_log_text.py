#!/usr/bin/env python3
"""Independent model of the game tasks' log lines: Python's %-formatting of
the same values, 32-bit floats given by their bits.

  ostrak_task_log_text.py remember ENTITY NAME XBITS YBITS ZBITS
      -> the line logged when an enemy is first remembered
"""
import struct
import sys


def float32(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits, 16)))[0]


def main():
    if sys.argv[1] == "remember":
        entity, name = sys.argv[2], sys.argv[3]
        x, y, z = (float32(b) for b in sys.argv[4:7])
        print("Remembering enemy with name: %s as: %s at: %f %f %f" % (entity, name, x, y, z))


if __name__ == "__main__":
    main()
