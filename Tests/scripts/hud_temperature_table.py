#!/usr/bin/env python3
"""The HUD's shelter temperature, modelled independently: the heat is cut to
an integer the way C casts do (towards zero), capped from above by the main
parameters' ShelterHeatUICap, and in Fahrenheit the capped value times 1.8
plus 32, in double precision, cut the same way. A heat from damaged data
that is no number shows as 0, and values beyond a million degrees either way
stop there (after the cap). Prints one case a line:
"heat cap celsius_text fahrenheit_text", the texts formed as "%s%d" with "+"
before values above zero."""
import math
import struct


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def shown(heat, cap, fahrenheit):
    heat = as_float32(heat)
    value = 0 if math.isnan(heat) else min(heat if math.isinf(heat) else math.trunc(heat), cap)
    value = max(-1000000, min(value, 1000000))
    if fahrenheit:
        value = math.trunc(value * 1.8 + 32.0)
    return ("+" if value > 0 else "") + str(value)


CASES = [
    (23.7, 20), (-3.2, 20), (0.4, 20), (-0.5, 20), (19.99, 20), (20.0, 20), (5.0, 3),
    (-17.9, 24), (-18.0, 24), (-20.0, 24), (-17.0, 24), (100.0, 24), (-40.0, 24),
    (float("inf"), 24), (float("-inf"), 24), (float("nan"), 24), (3.0e38, 2147483647), (-3.0e38, 24),
    (5.0, -2147483648), (-2.5e6, 2147483647),
]

for heat, cap in CASES:
    print("%r %d %s %s" % (heat, cap, shown(heat, cap, False), shown(heat, cap, True)))
