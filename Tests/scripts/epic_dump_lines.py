#!/usr/bin/env python3
"""The lines of the blackboard dump for the given values, formatted by Python's
own printf-style operator; coordinates are first rounded to single precision,
as the game keeps them.

  epic_dump_lines.py RECORD...
  RECORD is one argument, its fields separated by ';':
    target;NAME;X;Y;Z   notarget   dest;X;Y;Z;ITEM;ACTION
    enemy;NAME;MEMORY;X;Y;Z   value;NAME;TEXT   tag;NAME
"""
import struct
import sys


def single(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def line(fields):
    kind = fields[0]
    if kind == "target":
        return "EPICDUMP: AttackTarget with name: %s at %f %f %f" % (fields[1], *map(single, fields[2:5]))
    if kind == "notarget":
        return "EPICDUMP: No attack target set"
    if kind == "dest":
        return "EPICDUMP: GoToDestination : %f %f %f, to item : %s with action: %s" % (
            *map(single, fields[1:4]), fields[4], fields[5])
    if kind == "enemy":
        return "EPICDUMP: Remember enemy with name: %s as: %s at: %f %f %f" % (
            fields[1], fields[2], *map(single, fields[3:6]))
    if kind == "value":
        return "EPICDUMP: Value of %s is %s" % (fields[1], fields[2])
    if kind == "tag":
        return "EPICDUMP: Tag: %s" % fields[1]
    raise SystemExit("unknown record " + kind)


def main():
    for record in sys.argv[1:]:
        print(line(record.split(";")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
