#!/usr/bin/env python3
"""Independent writer and model for the traders: written from the format and
formula descriptions alone (struct, little-endian; numpy float32).

  config DIR          writes DIR/common/OstrakTradingConfig.bin: a solid
                      file (u32 size, then the data) of the trading
                      configuration; names are byte 1, UTF-8, a zero byte (one
                      zero byte when empty); bool one byte; int, unsigned and
                      float 4 bytes; a list is a u32 count and its elements.
                      The editor's "Bar color" and the group markers have no
                      bytes.
  stock LCG Z W N     fresh stock of the offer table OFFERS below from the
                      random words (congruential word LCG, carry words Z W),
                      scattered over N crates (0: the trader's own store);
                      prints "name count crate" per stocked item, then
                      "state LCG Z W".
  prices SEED COUNT   COUNT random price records: "rec PC BUY SELL BASE"
                      (float32 bit patterns in hex) and the expected line
                      "\\t| I<i>, buy=[%f], sell=[%f], base=[%f]".
  worth CASE...       a unit's worth to a trader, one "%.2f" line per case
                      "PC,MULT,BASE,HP,MAXHP": the price PC * MULT * BASE in
                      hundredths, times 0.2 + 0.8 * HP / MAXHP (a negative
                      HP: a whole unit), all in float32.
"""
import os
import random
import struct
import sys

try:
    import numpy as np
except ImportError:
    # A python3 of its own ahead of the system's on PATH may lack numpy.
    if sys.executable != '/usr/bin/python3' and os.path.exists('/usr/bin/python3'):
        os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    raise

MASK = 0xFFFFFFFF


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def names(items):
    return struct.pack('<I', len(items)) + b''.join(name(n) for n in items)


def records(items, write):
    return struct.pack('<I', len(items)) + b''.join(write(*i) for i in items)


def offer(item, multiplier, probability, least, most):
    return name(item) + struct.pack('<ffII', multiplier, probability, least, most)


def demand(item, multiplier, important):
    return name(item) + struct.pack('<fB', multiplier, 1 if important else 0)


def grade(value, treshold, speech):
    return struct.pack('<ii', value, treshold) + name(speech)


def trader(t):
    data = name(t['Name']) + name(t['StringName']) + struct.pack('<B', t['AcceptsAll'])
    data += struct.pack('<ff', *t['Sell'])
    data += b''.join(name(s) for s in t['Speeches'])
    data += struct.pack('<fff', *t['Side'])
    data += records(t['Offered'], offer) + records(t['Accepted'], demand) + names(t['Excluded'])
    for key in ('OfferGrades', 'OfferedItemGrades', 'AcceptedItemGrades'):
        data += records(t[key], grade)
    return data


TRADERS = [
    {'Name': 'Scrapper', 'StringName': 'Traders/Scrapper', 'AcceptsAll': 0, 'Sell': (0.9, 1.25),
     'Speeches': ['Trade/Hello', 'Trade/Empty', 'Trade/Gift', 'Trade/NoPay'], 'Side': (12.5, 2.0, 0.25),
     'Offered': [('Water', 1.5, 1.0, 2, 5), ('Ghost', 1.0, 0.5, 1, 1)],
     'Accepted': [('Wood', 0.75, False), ('Missing', 1.0, True), ('Meds', 2.0, True)],
     'Excluded': ['Meds', 'Wood'],
     'OfferGrades': [(-1, -10, 'Grade/Bad'), (0, 0, 'Grade/Even'), (1, 1000, 'Grade/Good')],
     'OfferedItemGrades': [(0, 5, 'Item/Cheap')], 'AcceptedItemGrades': []},
    {'Name': 'Quiet', 'StringName': '', 'AcceptsAll': 1, 'Sell': (1.0, 1.0), 'Speeches': ['', '', '', ''],
     'Side': (0.0, 2.0, 0.0), 'Offered': [], 'Accepted': [], 'Excluded': [], 'OfferGrades': [],
     'OfferedItemGrades': [], 'AcceptedItemGrades': []},
]

# (item, probability, least, most); "Nowhere" is missing from the item table.
OFFERS = [('Water', 1.0, 1, 4), ('Food', 0.5, 2, 5), ('Nowhere', 1.0, 1, 1), ('Wood', 0.25, 3, 3),
          ('Meds', 0.0, 1, 1), ('Rope', 1.0, 4, 2), ('Cloth', 0.75, 0, 0)]


def lcg_float(state):
    return (state >> 16) / 65536.0, (state * 214013 + 2531011) & MASK


def mwc(z, w):
    z = (36969 * (z & 0xFFFF) + (z >> 16)) & MASK
    w = (18000 * (w & 0xFFFF) + (w >> 16)) & MASK
    return ((z << 16) + w) & MASK, z, w


def stock(state, z, w, crates):
    stocked = []
    for item, probability, least, most in OFFERS:
        u, state = lcg_float(state)
        if u > probability or item == 'Nowhere':
            continue
        count = least
        if most > least:
            r, z, w = mwc(z, w)
            count += r % (most - least)
        if count:
            stocked.append([item, count, -1])
    for entry in reversed(stocked):
        if crates:
            r, z, w = mwc(z, w)
            entry[2] = r % crates
    for item, count, crate in stocked:
        print('%s %d %d' % (item, count, crate))
    print('state %d %d %d' % (state, z, w))


def hundredths(x):
    return np.floor((x + np.float32(0.005)) / np.float32(0.01)) * np.float32(0.01)


def prices(seed, count):
    rng = random.Random(seed)
    for i in range(count):
        pc, buy, sell = (np.float32(rng.uniform(0.5, 2.0)) for _ in range(3))
        base = np.float32(rng.uniform(0.0, 200.0))
        print('rec ' + ' '.join('%08x' % struct.unpack('<I', struct.pack('<f', v))[0]
                                for v in (pc, buy, sell, base)))
        buy_price = hundredths(np.float32(np.float32(pc * buy) * base))
        sell_price = hundredths(np.float32(np.float32(pc * sell) * base))
        print('\t| I%d, buy=[%f], sell=[%f], base=[%f]' % (i, buy_price, sell_price, base))


def worth(case):
    pc, mult, base, hp, most = (np.float32(v) for v in case.split(','))
    price = hundredths(np.float32(np.float32(pc * mult) * base))
    condition = np.float32(hp / most) if hp >= 0 else np.float32(1.0)
    value = np.float32(price * np.float32(np.float32(0.2) + np.float32(np.float32(0.8) * condition)))
    print('%.2f' % float(value))


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == 'worth':
        for case in args[1:]:
            worth(case)
        return 0
    if len(args) == 2 and args[0] == 'config':
        common = os.path.join(args[1], 'common')
        os.makedirs(common, exist_ok=True)
        data = struct.pack('<I', len(TRADERS)) + b''.join(trader(t) for t in TRADERS)
        with open(os.path.join(common, 'OstrakTradingConfig.bin'), 'wb') as f:
            f.write(struct.pack('<I', len(data)) + data)
        return 0
    if len(args) == 5 and args[0] == 'stock':
        stock(*(int(a) for a in args[1:]))
        return 0
    if len(args) == 3 and args[0] == 'prices':
        prices(int(args[1]), int(args[2]))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
