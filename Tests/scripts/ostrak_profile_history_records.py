#!/usr/bin/env python3
"""Independent reader and writer of two records of the player profile,
written with struct from the records' tables, not from the engine's code
(compact binary form, little-endian). A name is byte 1, UTF-8, zero byte (a
single zero byte when empty); a list is u32 count, then its elements.

Game history (OstrakGameHistoryProfileData), version 2: u32 0xDEADD00D,
u32 2; RelevantGamesCount (i32); GameInfoHistory (list of four names:
TimelineName, LocationPackName, InitialShelterSetupName,
InitialDwellerSetName); iRateFlag (u32); AnniversaryInfo (bool). Version 1
has no AnniversaryInfo.

Game log (OstrakGameLogProfileData): Playthroughs (list of ScenarioName,
LocationPackName, DaysSurvived u32, SurvivedTheWar bool, Finished bool,
AdditionalData list of Key and Value names).

  ostrak_profile_history_records.py history FILE   "key<TAB>value" lines,
      one "game<TAB>t,p,s,d" line per record, then "end<TAB><unread bytes>"
  ostrak_profile_history_records.py log FILE       one "play<TAB>..." line per
      record, then "end<TAB><unread bytes>"
  ostrak_profile_history_records.py history1 FILE  writes a version-1 history:
      count 3, games (TL,PK,SS,DS) and (,PK2,,), rate flag 1
"""
import struct
import sys

from ostrak_achievement_record import Reader


def name(text):
    return b'\0' if not text else b'\1' + text.encode('utf-8') + b'\0'


def read_history(path):
    r = Reader(open(path, 'rb').read())
    version = 1
    if len(r.data) >= 8 and struct.unpack_from('<I', r.data, 0)[0] == 0xDEADD00D:
        r.take('<I')
        version = r.take('<I')
    print('version\t%d' % version)
    print('RelevantGamesCount\t%d' % r.take('<i'))
    count = r.take('<I')
    print('count\t%d' % count)
    for _ in range(count):
        print('game\t' + ','.join(r.name() for _ in range(4)))
    print('iRateFlag\t%d' % r.take('<I'))
    if version >= 2:
        print('AnniversaryInfo\t%d' % r.take('<B'))
    print('end\t%d' % (len(r.data) - r.at))


def read_log(path):
    r = Reader(open(path, 'rb').read())
    for _ in range(r.take('<I')):
        scenario, pack = r.name(), r.name()
        days, survived, finished = r.take('<I'), r.take('<B'), r.take('<B')
        extra = ['%s=%s' % (r.name(), r.name()) for _ in range(r.take('<I'))]
        print('play\t%s,%s,%d,%d,%d,%s' % (scenario, pack, days, survived, finished, ';'.join(extra)))
    print('end\t%d' % (len(r.data) - r.at))


def write_history1(path):
    body = struct.pack('<II', 0xDEADD00D, 1) + struct.pack('<i', 3) + struct.pack('<I', 2)
    body += name('TL') + name('PK') + name('SS') + name('DS')
    body += name('') + name('PK2') + name('') + name('')
    body += struct.pack('<I', 1)
    open(path, 'wb').write(body)


def main():
    command, path = sys.argv[1], sys.argv[2]
    {'history': read_history, 'log': read_log, 'history1': write_history1}[command](path)


if __name__ == '__main__':
    main()
