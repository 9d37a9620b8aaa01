#!/usr/bin/env python3
"""Expected choices of the smart-item search, from a generator written here
on its own: a 32-bit linear congruential state (next = state * 214013 +
2531011), each draw the state's upper 16 bits over 65536 taken before the
step. The search draws once against the probability; when it passes, once
more for the weighted pick: the first item whose running sum of weights
reaches total * r. Prints one C++ table row per seed:
{seed, probability, chosen index or -1, state after}."""

WEIGHTS = [1.0, 2.0, 5.0]
SEEDS = [0, 1, 12345, 0x80000000, 0xDEADBEEF, 987654321, 31337, 0x7FFF0000]
PROBABILITIES = [1.0, 0.6, 0.25]


def draw(state):
    value = (state >> 16) / 65536.0
    return value, (state * 214013 + 2531011) & 0xFFFFFFFF


def choose(seed, probability):
    r, state = draw(seed)
    if r > probability:
        return -1, state
    r, state = draw(state)
    total = sum(WEIGHTS)
    running = 0.0
    for index, weight in enumerate(WEIGHTS):
        running += weight
        if running >= total * r:
            return index, state
    return len(WEIGHTS) - 1, state


if __name__ == "__main__":
    for probability in PROBABILITIES:
        for seed in SEEDS:
            index, state = choose(seed, probability)
            print("{0x%08Xu, %.2ff, %d, 0x%08Xu}," % (seed, probability, index, state))
