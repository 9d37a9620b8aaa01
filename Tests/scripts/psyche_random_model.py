#!/usr/bin/env python3
"""Independent model of the multiply-with-carry pair of the shared random
state and of a dweller's history schedule.

Usage: psyche_random_model.py <z> <w> <war days> <tiers> <day begins>
prints one line "interval first_countdown z w" (the words after the draw),
then the numbers of the day begins (1-based) on which a history stamp is
written, one per line, and "stop <n>" for the day begin on which the
schedule ends (when it ends within the given day begins).
"""
import sys

MASK = 0xFFFFFFFF


def mwc(z, w):
    z = (36969 * (z & 0xFFFF) + (z >> 16)) & MASK
    w = (18000 * (w & 0xFFFF) + (w >> 16)) & MASK
    return z, w, ((z << 16) + w) & MASK


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    z, w, days, tiers, begins = (int(a) for a in sys.argv[1:])
    interval = days // max(tiers, 1)
    z, w, value = mwc(z, w)
    remaining = 1 + value % max(interval, 1)
    print(interval, remaining, z, w)
    tier = 0
    for begin in range(1, begins + 1):
        before = remaining
        remaining -= 1
        if before > 0 or interval == 0:
            continue
        if tier == tiers - 1:
            print("stop", begin)
            break
        print(begin)
        remaining = interval
        tier += 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
