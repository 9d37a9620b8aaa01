#!/usr/bin/env python3
"""The inventory decorators' count bounds, as a table written from their rules
alone: an item's units lie within MinimalCount and MaximalCount, a negative
bound is switched off, and an item without an element passes only when no
unit is asked for (MinimalCount <= 0).

  inventory_bounds_table.py  -> lines "state min max passes"
  state: absent, empty, 1 or 5 (units of an existing element)
"""
import itertools
import sys

STATES = ["absent", "empty", "1", "5"]
BOUNDS = [-1, 0, 1, 2, 5, 6]


def passes(state, minimal, maximal):
    if state == "absent":
        return minimal <= 0
    units = 0 if state == "empty" else int(state)
    if minimal >= 0 and units < minimal:
        return False
    if maximal >= 0 and units > maximal:
        return False
    return True


def main():
    for state, minimal, maximal in itertools.product(STATES, BOUNDS, BOUNDS):
        print(state, minimal, maximal, int(passes(state, minimal, maximal)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
