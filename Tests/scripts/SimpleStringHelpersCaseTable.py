#!/usr/bin/env python3
"""Independent reference for the upper-case table of SimpleStringHelpers.

Prints one line "LLLL UUUU" (hexadecimal lower and upper unit) per pair,
sorted by the lower unit, then "count N".

The table covers fixed ranges of lower-case units and follows an early edition
of the Unicode character database. Python's unicodedata is a modern edition,
so the reference takes the modern mappings and applies the known differences
of that early edition listed below.

str.upper() gives the full mapping; where that is one character it equals the
simple mapping. In the ranges below a multi-character full mapping means the
character has no simple upper-case mapping, except for the Greek letters with
ypogegrammeni, which are handled as an edition difference.
"""
import sys
import unicodedata

RANGES = [
    (0x61, 0x7A), (0xE0, 0x137), (0x13A, 0x148), (0x14B, 0x177), (0x17A, 0x17E),
    (0x183, 0x185), (0x188, 0x188), (0x18C, 0x18C), (0x192, 0x192), (0x199, 0x199),
    (0x1A1, 0x1A5), (0x1A8, 0x1A8), (0x1AD, 0x1AD), (0x1B0, 0x1B0), (0x1B4, 0x1B6),
    (0x1B9, 0x1B9), (0x1BD, 0x1BD), (0x1C6, 0x1C6), (0x1C9, 0x1C9), (0x1CC, 0x1DC),
    (0x1DF, 0x1EF), (0x1F3, 0x1F5), (0x1FB, 0x217), (0x253, 0x254), (0x257, 0x25B),
    (0x260, 0x260), (0x263, 0x263), (0x268, 0x269), (0x26F, 0x26F), (0x272, 0x272),
    (0x275, 0x275), (0x283, 0x283), (0x288, 0x28B), (0x292, 0x292), (0x3AC, 0x3CE),
    (0x3E3, 0x3EF), (0x430, 0x481), (0x491, 0x4BF), (0x4C2, 0x4C4), (0x4C8, 0x4C8),
    (0x4CC, 0x4CC), (0x4D1, 0x4EB), (0x4EF, 0x4F5), (0x4F9, 0x4F9), (0x561, 0x586),
    (0x10D0, 0x10F5), (0x1E01, 0x1E95), (0x1EA1, 0x1EF9), (0x1F00, 0x1F07),
    (0x1F10, 0x1F15), (0x1F20, 0x1F27), (0x1F30, 0x1F37), (0x1F40, 0x1F45),
    (0x1F51, 0x1F57), (0x1F60, 0x1F67), (0x1F80, 0x1F87), (0x1F90, 0x1F97),
    (0x1FA0, 0x1FA7), (0x1FB0, 0x1FB1), (0x1FD0, 0x1FD1), (0x1FE0, 0x1FE1),
    (0x24D0, 0x24E9), (0xFF41, 0xFF5A),
]

# Differences of the early edition from the modern database.
NO_ENTRY = {0x0289, 0x03C2, 0x0450, 0x045D}
OVERRIDES = {0x0258: 0x018E}
OVERRIDES.update({c: c - 0x10D0 + 0x10A0 for c in range(0x10D0, 0x10F6)})  # Georgian
for base in (0x1F80, 0x1F90, 0x1FA0):  # title-case forms, 8 units above
    OVERRIDES.update({c: c + 8 for c in range(base, base + 8)})


def simple_upper(code):
    upper = chr(code).upper()
    if len(upper) != 1 or upper == chr(code):
        return None
    return ord(upper)


def main():
    pairs = {}
    for first, last in RANGES:
        for code in range(first, last + 1):
            if code in NO_ENTRY:
                continue
            upper = OVERRIDES.get(code, simple_upper(code))
            if upper is not None:
                pairs[code] = upper
    out = sys.stdout
    for lower in sorted(pairs):
        out.write("%04X %04X\n" % (lower, pairs[lower]))
    out.write("count %d\n" % len(pairs))
    out.write("unicode %s\n" % unicodedata.unidata_version)


if __name__ == "__main__":
    main()
