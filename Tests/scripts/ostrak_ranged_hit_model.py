#!/usr/bin/env python3
"""Model of the classic ranged hit chance, written from its rules.

Reads one case per argument group and prints the clamped chance:
  BASE MOVE BACK NOTINCOMBAT DIST A B C MAX MULT MIN MAXP
where MOVE, BACK and NOTINCOMBAT are the additions that apply (0 when not),
DIST the plane distance, A B C MAX the weapon's curve, MULT the shooter's
"ShotProbabilityMult" and MIN MAXP the clamp.

Usage: ostrak_ranged_hit_model.py V1 ... V12 [V1 ... V12 ...]
"""
import math
import sys


def chance(base, move, back, not_in_combat, dist, a, b, c, top, mult, low, high):
    p = base + move + back + not_in_combat
    p *= min(c * max(math.cos(min(dist * a + b, 1.5708)), 0.0), top)
    p *= mult
    return min(max(p, low), high)


def main():
    values = [float(v) for v in sys.argv[1:]]
    for i in range(0, len(values), 12):
        print('%.9f' % chance(*values[i:i + 12]))


if __name__ == '__main__':
    main()
