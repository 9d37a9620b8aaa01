#!/usr/bin/env python3
"""Model of the shelter's morning illness and freezing roll, written from its
rules, independent of the game's code.

The shared generator is a 32-bit linear congruential one:
    draw = (state >> 16) / 65536, then state = state * 214013 + 2531011.
Sickness: the dwellers ordered by their "Sick" level, highest first (ties in
list order), are tried from the lowest; the first whose draw r has
pIll >= r gains a level, and one more when a second draw r2 has pIll >= r2.
Freezing: each dweller in list order takes a draw that steps the generator
twice and reads the second value; r <= pFreeze kills an adult.

Hourly samples at heat h:
    freeze  = Fc * (Ft - h) ** Fk when h < Ft, else 0
    illness = Sc * (Ot - h) ** Sk, limited to [Min, Max]; not a number -> Min

Usage:
  ostrak_climate_model.py roll SEED PILL PFREEZE LEVEL:KID [LEVEL:KID ...]
      prints "sick INDEX GAINED" (or "sick -1 0"), "frozen I J ..." and
      "state STATE"
  ostrak_climate_model.py sample HEAT [HEAT ...]
      prints "sample ILLNESS FREEZE" per heat, with the default constants
"""
import math
import struct
import sys

MASK = 0xFFFFFFFF


def f32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


class Lcg:
    def __init__(self, state):
        self.state = state & MASK

    def draw(self):
        value = (self.state >> 16) / 65536.0
        self.state = (self.state * 214013 + 2531011) & MASK
        return value


def roll(seed, p_ill, p_freeze, dwellers):
    rng = Lcg(seed)
    p_ill = f32(p_ill)
    p_freeze = f32(p_freeze)
    levels = [level for level, _ in dwellers]
    remaining = list(range(len(dwellers)))
    order = []
    while remaining:
        best = remaining[0]
        for k in remaining:
            if levels[k] > levels[best]:
                best = k
        remaining.remove(best)
        order.append(best)
    sick, gained = -1, 0
    for k in reversed(order):
        if p_ill >= rng.draw():
            sick, gained = k, 1
            if p_ill >= rng.draw():
                gained = 2
            break
    frozen = []
    for k, (_, kid) in enumerate(dwellers):
        rng.draw()
        r = rng.draw()
        if r <= p_freeze and not kid:
            frozen.append(k)
    return sick, gained, frozen, rng.state


def sample(heat, sc=0.006, sk=1.4, ot=24.0, fc=0.01, fk=2.0, ft=-2.0, lo=0.01, hi=1.0):
    freeze = fc * (ft - heat) ** fk if heat < ft else 0.0
    base = ot - heat
    if base < 0 and sk != int(sk):
        illness = float('nan')
    else:
        illness = sc * base ** sk
    if illness > hi:
        illness = hi
    if illness < lo or math.isnan(illness):
        illness = lo
    return illness, freeze


def main():
    if sys.argv[1] == 'roll':
        seed = int(sys.argv[2])
        p_ill = float(sys.argv[3])
        p_freeze = float(sys.argv[4])
        dwellers = []
        for arg in sys.argv[5:]:
            level, kid = arg.split(':')
            dwellers.append((int(level), kid == '1'))
        sick, gained, frozen, state = roll(seed, p_ill, p_freeze, dwellers)
        print('sick %d %d' % (sick, gained))
        print('frozen' + ''.join(' %d' % k for k in frozen))
        print('state %d' % state)
    elif sys.argv[1] == 'sample':
        for arg in sys.argv[2:]:
            illness, freeze = sample(float(arg))
            print('sample %.6f %.6f' % (illness, freeze))


if __name__ == '__main__':
    main()
