#!/usr/bin/env python3
"""Independent evaluation of a cubic Bezier vector envelope, in doubles.

Keys come in segments of three sharing their ends (3n + 1 keys). The segment's
four key times are the control values of a cubic in time; the parameter that
reaches the asked time is found by Newton steps from the linear guess (at most
four, stopping within 0.01 s or on a slope within 0.01), and the result is the
cubic Bezier of the four key vectors at that parameter. Before the first key
the first key is the value; at or after the last, the last key.

  envelope_bezier_reference.py    prints the key count, then "units x y z w"
                                  per key, then "time x y z w" per sample
"""

# Key times in whole 1/1024 s, as the envelope stores them.
UNITS = [0, 102, 205, 3072, 3584, 5120, 6144]
TIMES = [u / 1024.0 for u in UNITS]
KEYS = [(0, 0, 0, 1), (1, 3, 0, 1), (2, -3, 0, 1), (3, 0, 0, 1), (4, 1, -2, 1), (5, 1, 0, 1), (6, 0, 0, 1)]


def parameter(t0, t1, t2, t3, x):
    a = 3 * t1 - 3 * t2 + t3 - t0
    b = 3 * t0 + 3 * t2 - 6 * t1
    c = 3 * t1 - 3 * t0
    s = (x - t0) / (t3 - t0)
    for _ in range(4):
        h = t0 + c * s + b * s * s + a * s ** 3
        if abs(h - x) <= 0.01:
            break
        slope = c + 2 * b * s + 3 * a * s * s
        if abs(slope) <= 0.01:
            break
        s -= (h - x) / slope
    return s


def value(x):
    if x <= TIMES[0]:
        return KEYS[0]
    if x >= TIMES[-1]:
        return KEYS[-1]
    i = max(k for k in range(len(TIMES)) if TIMES[k] < x)
    f = i // 3 * 3
    u = parameter(*TIMES[f:f + 4], x)
    r = 1 - u
    weights = (r ** 3, 3 * u * r * r, 3 * u * u * r, u ** 3)
    return tuple(sum(w * KEYS[f + j][c] for j, w in enumerate(weights)) for c in range(4))


def main():
    print(len(UNITS))
    for u, k in zip(UNITS, KEYS):
        print('%d %s' % (u, ' '.join('%g' % v for v in k)))
    for step in range(-2, 66):
        x = step / 10.0
        print('%.4f %s' % (x, ' '.join('%.9f' % v for v in value(x))))


if __name__ == '__main__':
    main()
