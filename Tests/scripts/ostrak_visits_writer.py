#!/usr/bin/env python3
"""Independent writer of the visits configuration, from the format
description alone (struct, little-endian; see ostrak_record_writer.py for the
general rules):

  NameString   byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  bool 1 byte; int, unsigned, float 4 bytes; vector 4 floats
  list         u32 count, then the elements (kind 9: byte 0 for null, or
               byte 1, the class name, a zero byte and the object)
  object       its class levels sorted by class name ignoring case; a level
               whose class has a version other than 0 starts with u32
               0xDEADD00D and u32 version when written at version 2 or later
  solid file   u32 size of the data, then the data

  ostrak_visits_writer.py config DIR    "common/OstrakVisitsConfig.bin" and
                                        "common/OstrakVisitsUnknown.bin" in DIR
  ostrak_visits_writer.py system HEX    walks a saved visits system (the
                                        saved game's VisitSystemBuffer) and
                                        prints one line per list element
  ostrak_visits_writer.py rand S N C    C draws of the C library's rand()
                                        modulo N after srand(S)
"""
import os
import struct
import sys

MARKER = 0xDEADD00D


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def u32(v):
    return struct.pack('<I', v)


def i32(v):
    return struct.pack('<i', v)


def f32(v):
    return struct.pack('<f', v)


def boolean(v):
    return struct.pack('<B', 1 if v else 0)


def names(items):
    return u32(len(items)) + b''.join(name(n) for n in items)


def header(version):
    return u32(MARKER) + u32(version) if version >= 2 else b''


def poly(class_name, body):
    return b'\1' + class_name.encode('utf-8') + b'\0' + body


def levels(parts):
    """parts: {class name: bytes of that level}; joined by name ignoring case."""
    return b''.join(parts[k] for k in sorted(parts, key=str.lower))


def item(item_name, count, index=-1):
    return name(item_name) + i32(index) + u32(count)


def items(entries):
    return u32(len(entries)) + b''.join(item(n, c) for n, c in entries)


def visit_level(v, version=4):
    """The OstrakVisitEntry level of a visit; v holds the fields."""
    out = header(version)
    out += name(v['Name']) + u32(v.get('Type', 3))
    out += name(v.get('VisitTitle', '')) + name(v.get('VisitDescription', ''))
    out += names(v.get('TemplatesToSpawn', [])) + names(v.get('Tags', [])) + names(v.get('SpeechTags', []))
    out += name(v.get('SpeechVariant', '')) + name(v.get('Portrait', ''))
    out += struct.pack('<4f', *v.get('Tile', (0.0, 0.0, 1.0, 1.0)))
    out += u32(v.get('State', 0))
    if version >= 2:
        out += u32(v.get('ChildDependency', 0))
    if version >= 4:
        out += boolean(v.get('isImportant', False)) + boolean(v.get('isRepetable', False))
        out += i32(v.get('FixedSpawnHour', -1)) + i32(v.get('FixedExitHour', -1))
    out += boolean(v.get('CanBePostponed', False))
    if version >= 3:
        out += boolean(v.get('NeverendingPostpone', False)) + i32(v.get('FixedDaysPostpone', -1))
    out += boolean(v.get('Postponed', False))
    out += name(v.get('PostponedDescription', '')) + name(v.get('PostponedTitle', ''))
    out += boolean(v.get('StoryEnabled', False)) + boolean(v.get('InitialVisit', False))
    out += name(v.get('Positive', '')) + name(v.get('Negative', ''))
    return out


def item_pool(pool_name, tags, lo, hi, by_value=False):
    return name(pool_name) + names(tags) + u32(lo) + u32(hi) + boolean(by_value)


def dweller_state():
    # GUID, TemplateGUID, StateData, ComponentData, Flags: nobody held.
    return bytes(16) + bytes(16) + u32(0) + u32(0) + u32(0)


def entries():
    """The eight entry classes, each with distinctive values."""
    out = []
    out.append(poly('OstrakVisitEntry', levels({'OstrakVisitEntry': visit_level({
        'Name': 'Talker', 'Type': 0, 'VisitTitle': 'TALK_T', 'VisitDescription': 'TALK_D',
        'TemplatesToSpawn': ['Characters/Talker'], 'Tags': ['Neighbour'], 'SpeechTags': ['Calm'],
        'SpeechVariant': 'Old', 'Portrait': 'Portraits/Talker', 'Tile': (0.25, 0.5, 0.75, 1.0),
        'ChildDependency': 3, 'isImportant': True, 'isRepetable': True, 'FixedSpawnHour': 14,
        'FixedExitHour': 18, 'CanBePostponed': True, 'NeverendingPostpone': True, 'FixedDaysPostpone': 2,
        'PostponedDescription': 'TALK_PD', 'PostponedTitle': 'TALK_PT', 'StoryEnabled': True,
        'InitialVisit': True, 'Positive': 'Giver', 'Negative': 'Demander'})})))
    out.append(poly('OstrakGiveItemsVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Giver', 'Type': 1}),
        'OstrakGiveItemsVisitEntry': items([('Water', 3), ('NoSuchItem', 1)])})))
    # Version 1 data of the demand level: no "alms mode", no Reward.
    out.append(poly('OstrakDemandItemsVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Demander'}),
        'OstrakDemandItemsVisitEntry': u32(2) + items([('Water', 2)]) + items([('Food', 1)])})))
    out.append(poly('OstrakDemandItemsVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Beggar'}),
        'OstrakDemandItemsVisitEntry': header(2) + u32(1) + items([('Food', 1)]) + boolean(False) +
        items([('Cigarettes', 4)])})))
    pools = u32(1) + item_pool('', ['Food'], 1, 2, True)
    out.append(poly('OstrakDemandCharacterVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Escort'}),
        'OstrakDemandCharacterVisitEntry': i32(2) + i32(0) + pools + dweller_state()})))
    out.append(poly('OstrakWoundsVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Fighter'}),
        'OstrakDemandCharacterVisitEntry': i32(3) + i32(1) + u32(0) + dweller_state(),
        'OstrakWoundsVisitEntry': i32(40) + i32(60) + i32(30)})))
    out.append(poly('OstrakSniperVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Runner'}),
        'OstrakDemandCharacterVisitEntry': i32(1) + i32(0) + u32(0) + dweller_state(),
        'OstrakSniperVisitEntry': f32(0.25)})))
    out.append(poly('OstrakJoiningDwellerVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Newcomer', 'Type': 2}),
        'OstrakJoiningDwellerVisitEntry': header(2) + i32(2)})))
    out.append(poly('OstrakEndWarVisitEntry', levels({
        'OstrakVisitEntry': visit_level({'Name': 'Ceasefire'}), 'OstrakEndWarVisitEntry': b''})))
    return out


def visit_type(type_number, gain, lo, hi, priority):
    return type_number.to_bytes(4, 'little') + f32(gain) + f32(lo) + f32(hi) + u32(priority)


def member(v, version=3):
    out = header(version) + name(v['Name'])
    if version >= 2:
        out += name(v.get('Trigger', ''))
    if version >= 3:
        out += name(v.get('Event', ''))
    if version >= 2:
        out += name(v.get('NPC', '')) + i32(v.get('Fixed', -1))
    return out + i32(v.get('From', -1)) + i32(v.get('To', -1)) + boolean(v.get('Exact', False))


def config(visits, visit_types=None):
    if visit_types is None:
        visit_types = [
            poly('OstrakVisitTypeInfo', visit_type(0, 0.5, 0.0, 1.0, 7)),
            poly('OstrakVisitTypeDwellerJoinInfo', levels({
                'OstrakVisitTypeInfo': visit_type(2, 0.0, 0.25, 0.5, 7),
                'OstrakVisitTypeDwellerJoinInfo': u32(3) + f32(0.75) + f32(0.5) + f32(-1.0)})),
            poly('OstrakVisitTypeInfo', visit_type(3, 0.25, 0.0, 0.5, 2)),
        ]
    out = u32(len(visit_types)) + b''.join(visit_types)
    group = name('Story1') + u32(2)
    group += member({'Name': 'Talker', 'Trigger': 'Door', 'Event': 'Siren', 'NPC': 'Marko', 'Fixed': 2,
                     'From': 3, 'To': 9, 'Exact': True})
    group += member({'Name': 'Giver', 'From': 1, 'To': 4}, version=1)
    out += u32(1) + group
    out += u32(len(visits)) + b''.join(visits)
    out += f32(1.5) + u32(9) + u32(11) + name('VisitorSpawn') + boolean(True) + f32(2.5) + u32(4)
    out += f32(0.5) + f32(0.25) + f32(0.25) + u32(12)
    variant = u32(2) + name('Wounded') + f32(0.0) + name('Sick') + f32(0.4)
    out += u32(1) + i32(-1) + i32(-1) + u32(1) + variant
    return out


def solid(data):
    return u32(len(data)) + data


def write_config(directory):
    common = os.path.join(directory, 'common')
    os.makedirs(common, exist_ok=True)
    with open(os.path.join(common, 'OstrakVisitsConfig.bin'), 'wb') as f:
        f.write(solid(config(entries())))
    unknown = entries()[:2] + [poly('OstrakNoSuchVisitEntry', b'')]
    with open(os.path.join(common, 'OstrakVisitsUnknown.bin'), 'wb') as f:
        f.write(solid(config(unknown)))


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def take(self, n):
        if self.p + n > len(self.d):
            raise SystemExit('short data at %d' % self.p)
        out = self.d[self.p:self.p + n]
        self.p += n
        return out

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def f32(self):
        return struct.unpack('<f', self.take(4))[0]

    def byte(self):
        return self.take(1)[0]

    def name(self):
        if self.byte() == 0:
            return ''
        end = self.d.index(b'\0', self.p)
        text = self.d[self.p:end].decode('utf-8')
        self.p = end + 1
        return text

    def cstring(self):
        end = self.d.index(b'\0', self.p)
        text = self.d[self.p:end].decode('utf-8')
        self.p = end + 1
        return text

    def version(self):
        if self.p + 8 <= len(self.d) and struct.unpack_from('<I', self.d, self.p)[0] == MARKER:
            self.p += 4
            return self.u32()
        return 1

    def names(self):
        return [self.name() for _ in range(self.u32())]

    def items(self):
        return [(self.name(), self.i32(), self.u32()) for _ in range(self.u32())]


def read_visit_level(r, out):
    v = r.version()
    out['Name'] = r.name()
    out['Type'] = r.u32()
    r.name(), r.name()
    r.names(), r.names(), r.names()
    r.name(), r.name()
    r.take(16)
    out['State'] = r.u32()
    if v >= 2:
        r.u32()
    if v >= 4:
        r.byte(), r.byte(), r.i32(), r.i32()
    r.byte()
    if v >= 3:
        r.byte(), r.i32()
    out['Postponed'] = r.byte()
    r.name(), r.name()
    r.byte(), r.byte(), r.name(), r.name()


def read_dweller_state(r, out):
    out['GUID'] = r.take(16).hex()
    r.take(16)
    out['StateBytes'] = len(r.take(r.u32()))
    for _ in range(r.u32()):
        r.name()
        r.take(r.u32())
    r.u32()


def read_character_level(r, out):
    r.i32()
    out['DayCounter'] = r.i32()
    for _ in range(r.u32()):
        r.name(), r.names(), r.u32(), r.u32(), r.byte()
    read_dweller_state(r, out)


LEVELS = {
    'OstrakVisitEntry': read_visit_level,
    'OstrakGiveItemsVisitEntry': lambda r, out: r.items(),
    'OstrakDemandItemsVisitEntry': lambda r, out: (
        (lambda v: ([r.items() for _ in range(r.u32())], v >= 2 and r.byte(), v >= 2 and r.items()))(r.version())),
    'OstrakDemandCharacterVisitEntry': read_character_level,
    'OstrakWoundsVisitEntry': lambda r, out: (r.i32(), r.i32(), r.i32()),
    'OstrakSniperVisitEntry': lambda r, out: r.f32(),
    'OstrakJoiningDwellerVisitEntry': lambda r, out: (r.version() >= 2 and r.i32()),
    'OstrakEndWarVisitEntry': lambda r, out: None,
}
BASES = {
    'OstrakVisitEntry': [], 'OstrakGiveItemsVisitEntry': ['OstrakVisitEntry'],
    'OstrakDemandItemsVisitEntry': ['OstrakVisitEntry'], 'OstrakDemandCharacterVisitEntry': ['OstrakVisitEntry'],
    'OstrakWoundsVisitEntry': ['OstrakDemandCharacterVisitEntry', 'OstrakVisitEntry'],
    'OstrakSniperVisitEntry': ['OstrakDemandCharacterVisitEntry', 'OstrakVisitEntry'],
    'OstrakJoiningDwellerVisitEntry': ['OstrakVisitEntry'], 'OstrakEndWarVisitEntry': ['OstrakVisitEntry'],
}


def read_entry(r, class_name):
    out = {'Class': class_name}
    for level in sorted(BASES[class_name] + [class_name], key=str.lower):
        LEVELS[level](r, out)
    return out


def describe(entry):
    text = '%s %s type=%d state=%d' % (entry['Class'], entry['Name'], entry['Type'], entry['State'])
    if 'DayCounter' in entry:
        text += ' days=%d held=%d guid=%s' % (entry['DayCounter'], entry['StateBytes'], entry['GUID'])
    return text


def read_poly_list(r):
    out = []
    for _ in range(r.u32()):
        if r.byte() == 0:
            out.append(None)
        else:
            out.append(r.cstring())
    return out


def read_single(r):
    n = r.byte()
    if n == 0:
        return None
    class_name = r.take(n).decode('utf-8')
    return read_entry(r, class_name)


def walk_system(data):
    r = Reader(data)
    lines = []
    if r.version() != 2:
        raise SystemExit('not a version 2 visits system')
    for _ in range(r.u32()):
        if r.byte() == 0:
            lines.append('VisitTypes: null')
            continue
        cls = r.cstring()
        if cls == 'OstrakVisitTypeDwellerJoinInfo':
            gains = [r.f32() for _ in range(r.u32())]
        else:
            gains = None
        t = r.u32()
        gain, lo, hi, prio = r.f32(), r.f32(), r.f32(), r.u32()
        lines.append('VisitTypes: %s type=%d gain=%g priority=%d%s' % (
            cls, t, gain, prio, '' if gains is None else ' table=%d' % len(gains)))
    for _ in range(r.u32()):
        v = r.version()
        fields = [r.i32(), r.i32(), r.i32(), r.name()]
        if v >= 3:
            fields.append(r.name())
        fields += [r.name(), r.i32()]
        entry = read_single(r)
        lines.append('Visits: from=%d to=%d exact=%d fixed=%d %s' % (
            fields[0], fields[1], fields[2], fields[-1], describe(entry) if entry else 'null'))
    for label in ('ActiveVisits', 'PendingStoryVisits'):
        for _ in range(r.u32()):
            if r.byte() == 0:
                lines.append('%s: null' % label)
            else:
                lines.append('%s: %s' % (label, describe(read_entry(r, r.cstring()))))
    for _ in range(r.u32()):
        day = r.i32()
        entry = read_single(r)
        lines.append('FixedTimeVisits: day=%d %s' % (day, describe(entry) if entry else 'null'))
    entry = read_single(r)
    lines.append('PostponedVisit: %s' % (describe(entry) if entry else 'none'))
    lines.append('VisitTypesDailyPoints: %s' % ' '.join('%g' % r.f32() for _ in range(r.u32())))
    lines.append('DaysSinceLastVisit: %d' % r.u32())
    lines.append('LastHelperDay: %d' % r.u32())
    lines.append('WasNewVisit: %d' % r.byte())
    if r.p != len(data):
        raise SystemExit('%d bytes left over' % (len(data) - r.p))
    return lines


def main():
    if sys.argv[1] == 'config':
        write_config(sys.argv[2])
    elif sys.argv[1] == 'rand':
        # The C library's generator: srand(seed), then count draws modulo n.
        import ctypes
        libc = ctypes.CDLL(None)
        libc.srand(int(sys.argv[2]))
        print(' '.join(str(libc.rand() % int(sys.argv[3])) for _ in range(int(sys.argv[4]))))
    elif sys.argv[1] == 'system':
        for line in walk_system(bytes.fromhex(sys.argv[2])):
            print(line)
    else:
        raise SystemExit('unknown command')


if __name__ == '__main__':
    main()
