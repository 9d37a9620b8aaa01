#!/usr/bin/env python3
"""The HUD's shelter temperature, modelled independently: the heat is cut to
an integer the way C casts do (towards zero), capped from above by the main
parameters' ShelterHeatUICap, and in Fahrenheit the capped value times 1.8
plus 32, in double precision, cut the same way. Prints one case a line:
"heat cap celsius_text fahrenheit_text", the texts formed as "%s%d" with "+"
before values above zero."""
import math
import struct


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def shown(heat, cap, fahrenheit):
    value = min(math.trunc(as_float32(heat)), cap)
    if fahrenheit:
        value = math.trunc(value * 1.8 + 32.0)
    return ("+" if value > 0 else "") + str(value)


CASES = [
    (23.7, 20), (-3.2, 20), (0.4, 20), (-0.5, 20), (19.99, 20), (20.0, 20), (5.0, 3),
    (-17.9, 24), (-18.0, 24), (-20.0, 24), (-17.0, 24), (100.0, 24), (-40.0, 24),
]

for heat, cap in CASES:
    print("%r %d %s %s" % (heat, cap, shown(heat, cap, False), shown(heat, cap, True)))
