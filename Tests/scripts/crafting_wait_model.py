#!/usr/bin/env python3
"""Model of a random crafting wait, written from its rule, not from the
game's code.

One multiply-with-carry draw from the words z and w (z = 36969 * (z & 0xFFFF)
+ (z >> 16), w = 18000 * (w & 0xFFFF) + (w >> 16), r = (z << 16) + w, all
unsigned 32-bit) picks the day: days = r mod trunc(WAIT) + 1 (1 when the
truncated wait is 0). The wait ends an hour before the day begins on that
day: hours = days * 24 - (HOUR - DAYBEGIN + 1) - MINUTE / 60.

  crafting_wait_model.py Z W WAIT HOUR MINUTE DAYBEGIN

prints "r R days D hours H".
"""
import sys

MASK = 0xFFFFFFFF


def main():
    z, w = int(sys.argv[1]), int(sys.argv[2])
    wait = float(sys.argv[3])
    hour, minute, day_begin = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    z = (36969 * (z & 0xFFFF) + (z >> 16)) & MASK
    w = (18000 * (w & 0xFFFF) + (w >> 16)) & MASK
    r = ((z << 16) + w) & MASK
    span = int(wait)
    days = (r % span if span > 0 else 0) + 1
    hours = days * 24 - (hour - day_begin + 1) - minute / 60.0
    print('r %d days %d hours %.6f' % (r, days, hours))


if __name__ == '__main__':
    main()
