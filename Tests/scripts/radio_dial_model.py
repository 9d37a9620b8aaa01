#!/usr/bin/env python3
"""Independent model of the radio receiver's dial, knob, needle and light.

Arguments: the knob's rotation speed, then the stations' bands as four
numbers each (fade-in begin, fade-in end, fade-out begin, fade-out end), in
list order; every station has a broadcast today.

Prints one case a line, its inputs then the expected values:
  step  dial seconds frames up        -> dial
  turn  dial knob angle speed         -> dial knob used alpha
  panel dial angle                    -> dial needle alpha light
"step" holds a step button for `frames` frames of `seconds` each; "turn"
turns the knob by `angle` degrees (positive turns the dial down); "panel"
opens the receiver at the dial (the knob at dial x 720 degrees) and turns the
knob once at the given speed: the needle's x, the knob blink's alpha and the
light (0 off, 1 blinking, 2 on) follow.
"""
import sys

import numpy as np

SCALE = 570.0
EDGE = 1e-4  # panel cases whose dial ends this close to a band edge are left out

args = [float(v) for v in sys.argv[1:]]
if len(args) < 1 or (len(args) - 1) % 4:
    sys.exit("expected the rotation speed and four numbers per station")
speed = args[0]
bands = [args[1 + 4 * i:5 + 4 * i] for i in range((len(args) - 1) // 4)]


def step(dial, seconds, frames, up):
    for _ in range(frames):
        dial = min(dial + seconds / 10.0, 1.0) if up else max(dial - seconds / 10.0, 0.0)
    return dial


def turn(dial, knob, angle, rate):
    change = angle / -360.0 * rate
    target = dial + change
    if target > 1.0:
        factor = 1.0 - (target - 1.0) / change
        angle *= factor
        change *= factor
    elif target < 0.0:
        factor = 1.0 - target / change
        angle *= factor
        change *= factor
    dial = min(max(dial + change, 0.0), 1.0)
    knob -= angle
    return dial, knob, angle, blink(knob)


def blink(knob):
    whole = np.mod(knob / 360.0, 1.0)
    return 1.0 - 2.0 * abs(whole - 0.5)


def signal(x):
    for in_begin, in_end, out_begin, out_end in bands:
        if in_end <= x <= out_begin:
            return 2
        if in_begin <= x <= in_end or out_begin <= x <= out_end:
            return 1
    return 0


def near_edge(x):
    return any(abs(x - edge) < EDGE for band in bands for edge in band)


lines = []
for dial in (0.0, 0.05, 0.5, 0.93, 1.0):
    for seconds in (1.0 / 60.0, 0.1, 0.25):
        for frames in (1, 7, 30, 80):
            for up in (0, 1):
                lines.append("step %.9g %.9g %d %d %.9g" % (dial, seconds, frames, up,
                                                             step(dial, seconds, frames, up)))
for dial in (0.0, 0.1, 0.5, 0.9, 1.0):
    for knob in (0.0, 100.0, 359.0, -200.0):
        for angle in (-400.0, -72.0, -36.0, -5.0, 0.0, 5.0, 36.0, 108.0, 400.0):
            for rate in (0.5, 1.0, 2.0):
                d, k, used, alpha = turn(dial, knob, angle, rate)
                lines.append("turn %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g" %
                             (dial, knob, angle, rate, d, k, used, alpha))
for dial in np.linspace(0.0, 1.0, 21):
    for angle in (-90.0, -25.0, -7.2, -1.8, 1.8, 7.2, 25.0, 90.0):
        d, k, used, alpha = turn(float(dial), float(dial) * 720.0, angle, speed)
        if near_edge(d):
            continue
        lines.append("panel %.9g %.9g %.9g %.9g %.9g %d" % (dial, angle, d, d * SCALE, alpha, signal(d)))
print("\n".join(lines))
