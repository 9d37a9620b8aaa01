#!/usr/bin/env python3
"""A model of the visits system's day-begin planning, written from the rules
alone, in single precision (numpy float32), over the shared random words:

  unit draw   (w0 >> 16) * float32(1/65535); w0 = w0 * 214013 + 2531011
  daily draw  float32(w0 >> 16) / 65535, the same step
  coin        (w0 >> 16) * 2^-16 < 0.5, the same step
  index draw  z = 36969*(z & 0xFFFF) + (z >> 16) on w1, w = 18000*(w & 0xFFFF)
              + (w >> 16) on w2, ((z << 16) + w) mod 2^32 mod n

Prints the log lines of six days of the scenario the C++ test builds (a
visit started in the morning is missed and ends that evening).

  ostrak_visits_planning_model.py
"""
import numpy as np

f32 = np.float32
M32 = 0xFFFFFFFF


class Seed:
    def __init__(self, words):
        self.w = list(words)

    def step16(self):
        v = self.w[0] >> 16
        self.w[0] = (self.w[0] * 214013 + 2531011) & M32
        return v

    def unit(self):
        return f32(self.step16()) * f32(1.0 / 65535.0)

    def daily(self):
        return f32(self.step16()) / f32(65535.0)

    def coin(self):
        return f32(self.step16()) * f32(2.0 ** -16) < f32(0.5)

    def index(self, n):
        z, w = self.w[1], self.w[2]
        z = (36969 * (z & 0xFFFF) + (z >> 16)) & M32
        w = (18000 * (w & 0xFFFF) + (w >> 16)) & M32
        self.w[1], self.w[2] = z, w
        return (((z << 16) + w) & M32) % n


TYPE_NAMES = ['Helper', 'Trader', 'Dweller', 'Quest']
# type: (gain, rand min, rand max, priority); Trader and Dweller share one.
TYPES = {0: (f32(0.5), f32(0.0), f32(0.75), 0), 1: (f32(0.25), f32(0.0), f32(0.5), 1),
         2: (f32(0.5), f32(0.25), f32(0.5), 1), 3: (f32(0.25), f32(0.125), f32(0.375), 3)}
MIN_OVERALL = f32(3.0)
MIN_DAYS_HELPERS = 3
THRESHOLD = f32(1.0)
SPAWN_MIN, SPAWN_MAX = 8, 10
# name, type, ExactDay, ValidFromDay, ValidToDay
VISITS = [
    ['Trader1', 1, 0, -1, -1],
    ['Trader2', 1, 1, 2, -1],
    ['Trader3', 1, 1, 1, -1],
    ['Helper1', 0, 0, -1, -1],
    ['Helper2', 0, 0, -1, -1],
    ['Joiner1', 2, 0, -1, 3],
    ['Quest1', 3, 0, -1, -1],
    ['Quest2', 3, 1, 4, -1],
]
OVERALL = {1: 2.0, 2: 2.0}  # other days 5.0
SEED = [0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0, 0]


def valid(v, today):
    if v[3] >= 0 and today < v[3]:
        return False
    if v[4] >= 0 and today > v[4]:
        return False
    return True


def scan(seed, visits, today, type_number):
    best = None
    best_from = 100000
    candidates = []
    for i, v in enumerate(visits):
        if v[1] != type_number or not valid(v, today):
            continue
        candidates.append(i)
        if best is None or seed.coin():
            if v[2] != 0 and v[3] < best_from:
                best, best_from = i, v[3]
        if best is None or seed.coin():
            pass  # no trigger or event conditions in this scenario
    if best is not None:
        return best
    if not candidates:
        return None
    return candidates[seed.index(len(candidates))]


def main():
    seed = Seed(SEED)
    visits = [list(v) for v in VISITS]
    buckets = [f32(0.0)] * 4
    last_helper = 2147483647
    lines = []
    for today in range(1, 7):
        overall = f32(OVERALL.get(today, 5.0))
        lines.append('=' * 36)
        lines.append('OstrakVisitsSystem::OnDayBegin(): %d' % today)
        lines.append('=' * 36)
        u = seed.unit()
        _spawn = f32(SPAWN_MIN) + u * f32(SPAWN_MAX - SPAWN_MIN)
        lines.append('::: VISIT SYSTEM BUCKETS: :::')
        chosen, best = None, None
        for t in range(4):
            if t == 0 and ((today - last_helper) & M32) < MIN_DAYS_HELPERS:
                continue
            gain, lo, hi, priority = TYPES[t]
            if t == 0 and overall < MIN_OVERALL:
                points = f32(0.0)
            else:
                r = seed.daily()
                points = gain + lo + r * (hi - lo)
            buckets[t] = f32(buckets[t] + points)
            lines.append('\tVISIT SYSTEM::VisitType=[%s], bucket val =[%f]' % (TYPE_NAMES[t], buckets[t]))
            if buckets[t] >= THRESHOLD and (chosen is None or priority < best):
                chosen, best = t, priority
        started = None
        if chosen is not None:
            index = scan(seed, visits, today, chosen)
            if index is None:
                buckets[chosen] = f32(0.0)
            else:
                started = visits.pop(index)
                if chosen == 0:
                    last_helper = today
        if started:
            lines.append('ActiveVisits: %s' % started[0])
            buckets[started[1]] = f32(0.0)  # missed and finished that evening
    for line in lines:
        print(line)


if __name__ == '__main__':
    main()
