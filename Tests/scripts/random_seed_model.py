#!/usr/bin/env python3
"""Model of the engine's random generators, written from their formulas.

For each seed given as five decimal words prints:
  lcg V1 ... Vn STATE   the first n linear congruential draws (state >> 16
                        before each step, state = state * 214013 + 2531011)
                        and the state after them
  mwc R1 ... Rn Z W     the first n multiply-with-carry results and the words

Usage: random_seed_model.py COUNT W0 W1 W2 W3 W4 [W0 W1 ...]
"""
import sys

MASK = 0xFFFFFFFF


def main():
    count = int(sys.argv[1])
    words = [int(v) for v in sys.argv[2:]]
    for i in range(0, len(words), 5):
        state, z, w = words[i], words[i + 1], words[i + 2]
        draws = []
        for _ in range(count):
            draws.append(state >> 16)
            state = (state * 214013 + 2531011) & MASK
        print('lcg ' + ' '.join(str(v) for v in draws) + ' %d' % state)
        draws = []
        for _ in range(count):
            z = (36969 * (z & 0xFFFF) + (z >> 16)) & MASK
            w = (18000 * (w & 0xFFFF) + (w >> 16)) & MASK
            draws.append(((z << 16) + w) & MASK)
        print('mwc ' + ' '.join(str(v) for v in draws) + ' %d %d' % (z, w))


if __name__ == '__main__':
    main()
