#!/usr/bin/env python3
"""Independent reference for the engine's colour conversions.

Prints one case per line: a tag, the inputs and the expected outputs, floats in
Python's hexadecimal form. Hue, saturation and lightness come from colorsys;
the byte packings follow the documented single-precision steps (each product
rounded to float32, then truncated), so expected bytes are exact.

Usage: color_reference.py SEED COUNT
"""
import colorsys
import math
import random
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def hx(x):
    return float(x).hex()


def trunc_byte(x):
    if math.isnan(x) or x <= 0.0:
        return 0
    if x >= 255.0:
        return 255
    return int(x)


def rgb_to_hsl(r, g, b):
    # Near-grey colours (range below 0.001) have no hue or saturation.
    if max(r, g, b) - min(r, g, b) < 0.001:
        return 0.0, 0.0, (max(r, g, b) + min(r, g, b)) / 2.0
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    return h, s, l


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    rnd = random.Random(seed)
    out = []

    for i in range(count):
        # RGB -> HSL, away from the grey threshold where float and double may disagree.
        while True:
            c = [f32(rnd.random()) for _ in range(4)]
            if i % 10 == 0:
                c[1] = c[0]  # ties between channels
            rng = max(c[:3]) - min(c[:3])
            if not (0.0008 < rng < 0.0012):
                break
        h, s, l = rgb_to_hsl(*c[:3])
        out.append('hsl ' + ' '.join(hx(v) for v in c + [h, s, l, c[3]]))

        # HSL -> RGB.
        hsl = [f32(rnd.random()) for _ in range(4)]
        if i % 10 == 0:
            hsl[1] = 0.0
        r, g, b = colorsys.hls_to_rgb(hsl[0], hsl[2], hsl[1])
        out.append('rgb ' + ' '.join(hx(v) for v in hsl + [r, g, b, hsl[3]]))

        # Packed 0xAARRGGBB: channels clamped to 0..1, times 255, truncated.
        c = [f32(rnd.uniform(-0.5, 1.5)) for _ in range(4)]
        bytes_ = [trunc_byte(f32(min(max(v, 0.0), 1.0) * 255.0)) for v in c]
        packed = (bytes_[3] << 24) | (bytes_[0] << 16) | (bytes_[1] << 8) | bytes_[2]
        out.append('pack ' + ' '.join(hx(v) for v in c) + ' %d' % packed)

        # HDR packing: multiplier = max(r, g, b, 1); bytes (c / m) * 255, alpha * 255.
        c = [f32(rnd.uniform(-0.5, 4.0)) for _ in range(3)] + [f32(rnd.uniform(-0.2, 1.2))]
        m = max(c[0], c[1], c[2], 1.0)
        hb = [trunc_byte(f32(f32(v / m) * 255.0)) for v in c[:3]] + [trunc_byte(f32(c[3] * 255.0))]
        out.append('hdr ' + ' '.join(hx(v) for v in c) + ' ' + ' '.join(str(v) for v in hb) + ' ' + hx(m))

        # Unpacking: channel / 255 times the multiplier; the linear form raises r, g, b to 2.2.
        hb = [rnd.randrange(256) for _ in range(4)]
        m = f32(rnd.uniform(0.0, 8.0))
        vec = [v / 255.0 * m for v in hb[:3]] + [hb[3] / 255.0]
        lin = [v ** 2.2 for v in vec[:3]] + [vec[3]]
        out.append('unpack ' + ' '.join(str(v) for v in hb) + ' ' + hx(m) + ' ' +
                   ' '.join(hx(v) for v in vec + lin))

        # Byte arithmetic with a weight k = trunc(t * 255 + 0.5).
        a = [rnd.randrange(256) for _ in range(4)]
        b = [rnd.randrange(256) for _ in range(4)]
        t = f32(rnd.random())
        k = int(f32(f32(t * 255.0) + 0.5))
        lerp = [x + int(k * (y - x) / 255) for x, y in zip(a, b)]  # truncation towards zero
        scaled = [min(x * k // 255, 255) for x in a]
        muladd = [min(x + y * k // 255, 255) for x, y in zip(a, b)]
        mul = [x * y // 255 for x, y in zip(a, b)]
        add = [min(x + y, 255) for x, y in zip(a, b)]
        out.append('bytes ' + ' '.join(str(v) for v in a + b) + ' ' + hx(t) + ' ' +
                   ' '.join(str(v) for v in lerp + scaled + muladd + mul + add))

    print('\n'.join(out))


if __name__ == '__main__':
    main()
