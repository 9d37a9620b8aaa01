#!/usr/bin/env python3
"""Independent reader and writer of the achievement record of the player
profile (OstrakAchievementProfileData, compact binary form, little-endian),
written with struct from the record's table, not from the engine's code.

Version 2 body: u32 0xDEADD00D, u32 2; WinterStarted (bool, 1 byte),
FirstDayOfWinter (u32), RadioUsageCounter (u32); nine name lists
(StoryItems, BrokenCandidates, WoundedCandidates, IllCandidates,
DwellersWarmMeal, InitDwellersNames, DwellersCoffeStimulants,
DwellersCigaretteStimulants, VisitedLocationNames); NewHelvinGraffiti
(bool); UnlockedHelvinGraffiti (name list). A name list is u32 count, then
each name as byte 1, UTF-8, zero byte (a single zero byte when empty). A
version-1 body has no marker and ends after the nine lists.

  ostrak_achievement_record.py read FILE     one "key<TAB>value" line per
      property (lists joined with ","), then "end<TAB><unread bytes>"
  ostrak_achievement_record.py write1 FILE   a version-1 body: winter started
      on day 4, radio used 2 times, story items "Hospital", "School"
"""
import struct
import sys

LISTS = ['StoryItems', 'BrokenCandidates', 'WoundedCandidates', 'IllCandidates', 'DwellersWarmMeal',
         'InitDwellersNames', 'DwellersCoffeStimulants', 'DwellersCigaretteStimulants', 'VisitedLocationNames']


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError('short record at %d' % self.at)
        value = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return value[0] if len(value) == 1 else value

    def name(self):
        if self.take('<B') == 0:
            return ''
        end = self.data.index(b'\0', self.at)
        text = self.data[self.at:end].decode('utf-8')
        self.at = end + 1
        return text

    def names(self):
        return [self.name() for _ in range(self.take('<I'))]


def read(path):
    r = Reader(open(path, 'rb').read())
    version = 1
    if len(r.data) >= 8 and struct.unpack_from('<I', r.data, 0)[0] == 0xDEADD00D:
        r.take('<I')
        version = r.take('<I')
    out = [('version', version), ('WinterStarted', r.take('<B')), ('FirstDayOfWinter', r.take('<I')),
           ('RadioUsageCounter', r.take('<I'))]
    for key in LISTS:
        out.append((key, ','.join(r.names())))
    if version >= 2:
        out.append(('NewHelvinGraffiti', r.take('<B')))
        out.append(('UnlockedHelvinGraffiti', ','.join(r.names())))
    for key, value in out:
        print('%s\t%s' % (key, value))
    print('end\t%d' % (len(r.data) - r.at))


def name(text):
    return b'\0' if not text else b'\1' + text.encode('utf-8') + b'\0'


def names(items):
    return struct.pack('<I', len(items)) + b''.join(name(i) for i in items)


def write1(path):
    body = struct.pack('<BII', 1, 4, 2)
    lists = {'StoryItems': ['Hospital', 'School']}
    for key in LISTS:
        body += names(lists.get(key, []))
    open(path, 'wb').write(body)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'read':
        read(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'write1':
        write1(sys.argv[2])
    else:
        sys.exit(__doc__)
