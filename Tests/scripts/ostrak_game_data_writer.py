#!/usr/bin/env python3
"""Independent writer of the game's data records (items, scenarios with
timelines and steal tables), from the format description alone (struct,
little-endian):

  name      byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  bool / u8 one byte; u32 / i32 / f32: 4 bytes; vector: 4 floats
  list      u32 count, then the elements (names, numbers or records)
  record    a versioned class starts with u32 0xDEADD00D and u32 version;
            data written before the class had a version (version 1) has no
            header; properties newer than the stored version are absent
  solid     u32 size of the data, then the data

  ostrak_game_data_writer.py items DIR              common/OstrakItemConfig.bin
  ostrak_game_data_writer.py scenarios DIR VERSION  common/OstrakScenariosConfig.bin
  ostrak_game_data_writer.py timeline VERSION       one timeline record, hex
  ostrak_game_data_writer.py radioevent VERSION     one radio event record, hex
  ostrak_game_data_writer.py decode16 FILE          UTF-16-LE text of FILE, escaped
  ostrak_game_data_writer.py picks Z W              random picks of a fixed table, one
                                                    line per step, then the words z w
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


def u8(v):
    return struct.pack('<B', v)


def boolean(v):
    return u8(1 if v else 0)


def vec(x, y, z, w):
    return struct.pack('<4f', x, y, z, w)


def names(items):
    return u32(len(items)) + b''.join(name(t) for t in items)


def records(items):
    return u32(len(items)) + b''.join(items)


def header(version):
    return u32(MARKER) + u32(version) if version >= 2 else b''


def fields(version, table):
    """table: (since, bytes) pairs in property order."""
    return b''.join(data for since, data in table if since <= version)


def solid(path, body):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(u32(len(body)) + body)


# Items -------------------------------------------------------------------

def ingredient(item, count):
    return name(item) + boolean(False) + f32(count) + boolean(True)


def recipe(version, device, ingredients):
    return header(version) + fields(version, [
        (1, name(device)), (1, name('')),            # CrafterDevice, CrafterOperator
        (1, f32(2.0)), (1, f32(0.5)),                # CraftTimeInHours, CraftWaitInHours
        (1, boolean(False)), (1, u32(3)),            # CraftTimeRandom, CraftingAtOnceLimit
        (1, i32(2)), (1, boolean(False)),            # CraftingResultItemsCount, CrafterAcceptNoIngredients
        (1, u32(1)),                                 # Resipe Validity Season
        (2, boolean(True)), (2, boolean(True)),      # OnlyWhenChildInShelter, OnlyForChildren
        (1, records(ingredients)),
        (2, name('TeachRope')),                      # TeachingDialogueTag
    ])


def item(version, item_name, cls, value, cooldown, tags, shelter='', recipes=(), disable_trade=False):
    table = [
        (1, name(item_name)), (1, name(cls)), (1, f32(value)), (1, name('Icons')), (1, u32(7)),
        (1, name('Items/' + item_name)), (1, name('')), (1, boolean(False)), (1, f32(-1.0)), (1, name('')),
        (1, boolean(False)), (1, name('')), (1, names(tags)), (1, boolean(False)), (1, i32(-1)),
        (1, name('UI_ButtonTake')), (1, u8(2)),
        (1, u32(6)), (1, f32(1.0)), (1, name('Food')), (1, name('')),
        (1, boolean(False)), (1, name('')), (1, name('')), (1, name('')), (1, vec(0, 0, 0, 0)),
        (1, vec(0, 0, 0, 0)), (1, name('')), (1, name('')), (1, u32(0)),
        (1, records([name('Speed') + f32(1.5)])), (1, records([])), (1, records([])),
        (1, u32(0)), (1, f32(0.3)), (1, f32(0)), (1, f32(0)), (1, f32(0)), (1, f32(0)),
        (1, f32(cooldown)), (1, f32(0)), (1, f32(1.0)), (1, f32(-1.0)), (1, f32(0)), (1, f32(0)),
        (1, u32(0)), (1, u32(0)), (1, u32(0)), (1, u32(0)), (1, u32(0)), (1, u32(0)),
        (1, f32(2.0)), (1, i32(0)), (1, boolean(disable_trade)), (1, name('')), (1, f32(-1.0)),
        (1, records([])), (1, records([])), (1, names([])),
        (1, name('')), (1, u32(0)), (1, name('')), (1, name('')), (1, i32(-1)), (1, name('')),
        (1, records(list(recipes))), (1, name('')), (1, i32(-1)),
        (2, name('Craft')), (2, boolean(True)), (2, f32(3.0)), (2, f32(4.0)),
        (1, name(shelter)), (1, name('')), (1, records([])), (1, name('')), (1, names([])),
        (1, name('')), (1, i32(0)), (1, f32(-1.0)), (1, boolean(False)), (1, boolean(False)),
        (1, name('')), (1, i32(0)), (1, name('')), (1, i32(0)),
        (3, name('OldStove')),
        (1, f32(0)), (1, i32(-1)),
    ]
    return header(version) + fields(version, table)


def items(root):
    entries = [
        item(1, 'Rope', 'Tool', 2.0, 0.05, ['Craft'], recipes=[recipe(1, 'Workbench', [ingredient('Scrap', 2.0)])]),
        item(2, 'Knife', 'Weapon', 3.0, 1.75, ['Weapon', 'Craft'],
             recipes=[recipe(2, 'Workbench', [ingredient('Scrap', 1.0)])], disable_trade=False),
        item(3, 'Stove', 'Furniture', 10.0, 0.0, [], shelter='Shelter/Stove'),
    ]
    body = header(2)
    body += records(entries)
    body += records([name('Tool') + boolean(True)])    # Classes
    body += f32(9.0)                                   # MaxCooldownTime (derived again)
    body += names(['Food', 'Tools'])
    body += names(['Raw'])
    body += i32(5)                                     # MinPowerLevelToRunForCrafting
    solid(os.path.join(root, 'common', 'OstrakItemConfig.bin'), body)


# Scenarios ----------------------------------------------------------------

def scenario(version, scenario_name, home, pack):
    return header(version) + fields(version, [
        (1, name(scenario_name)), (1, i32(0)), (1, name('Family')),
        (2, name(home)), (2, name(pack)),
        (1, name('Basic')), (1, names(['War'])), (1, name('Pictures/' + scenario_name)), (1, vec(1, 0, 4, 2)),
    ])


def timeline(version):
    return header(version) + fields(version, [
        (1, u32(30)), (1, name('War')), (1, name('ColdWinter')), (1, name('Visits')), (1, name('Raids')),
        (1, records([u32(5) + u32(0), u32(12) + u32(1)])),              # MajorEventConfig
        (1, records([name('Trader') + i32(7) + i32(0)])),               # DebugVisits
        (2, records([header(2) + name('Show') + name('Hide') + name('G') + name('E') + name('') + name('')
                     + name('') + name('') + f32(-1.0) + i32(3) + i32(5) + i32(-1)])),
        (2, records([header(2) + name('Scheme') + name('Adult') + name('Start') + name('default')])),
        (2, records([])), (2, records([])), (2, records([])), (2, records([])),
        (2, records([i32(4) + records([]) + boolean(True) + boolean(False) + boolean(False) + boolean(False)])),
        (1, records([names(['Food']) + i32(10) + i32(2) + i32(6)])),     # VanishItems
        (1, records([names(['Knife']) + f32(1.5) + i32(3) + i32(3)])),   # ItemPriceDefs
        (1, records([i32(3) + i32(5)])),                                 # BlockedLocations
    ])


def steal_table(entries):
    return records([name(n) + i32(p) for n, p in entries])


def scenarios(root, version):
    body = header(version)
    if version >= 3:
        body += i32(2)                                                   # ClassicScenariosCount
    record_version = 2 if version >= 2 else 1
    body += records([scenario(record_version, 'First', 'HomeA', 'PackA'),
                     scenario(record_version, 'Second', 'HomeB', 'PackB'),
                     scenario(record_version, 'First', 'HomeC', 'PackC')])
    body += name('SetupLayers')
    body += names(['SpawnA', 'SpawnB'])
    if version >= 2:
        body += names(['KidSpawn'])
    body += records([name('Basic') + name('Loot') + name('Setup1') + records([name('Hunger') + i32(2)])])
    body += records([name('Family') + name('Intro/Family') + names(['AI/SampleCharacter'])])
    body += records([timeline(2)])
    body += records([u32(0) + name('Titles/Winter') + name('') + name('Pictures/Winter') + vec(0, 0, 1, 1),
                     u32(1) + name('Titles/Thaw') + name('') + name('') + vec(0, 0, 1, 1)])
    rule = header(2) + u32(2) + u32(9) + i32(1) + i32(3) + records([u32(4), u32(8)]) + u32(0) + names(['Knife'])
    body += boolean(True) + records([name('Raids') + records([rule]), name('Raids') + records([])])
    body += records([i32(-1) + records([f32(5.0) + records([])])])  # one loss row, one outcome without wounds
    if version >= 3:
        winter = [('a', 1), ('b', 3), ('c', 2)]
        summer = [('a', 4), ('b', 4), ('c', 4)]
    else:
        winter = [('only', 7)]
        summer = [('a', 0), ('b', 0), ('c', 0), ('d', 0)]
    body += steal_table(winter) + steal_table(summer)
    solid(os.path.join(root, 'common', 'OstrakScenariosConfig.bin'), body)


def radio_event(version):
    return (header(version) + fields(version, [
        (1, i32(4)), (1, i32(9)),
        (2, name('Door')), (2, i32(1)), (2, name('Quest')), (2, i32(2)), (2, name('Mall')), (2, name('Block')),
        (2, name('BlockT')), (2, name('Radio')), (2, name('Heard')), (2, name('Speech')), (2, i32(6)),
        (1, name('Radio/News1')), (1, name('Texts/News1')),
    ])).hex()


# Random picks ---------------------------------------------------------------

# name, class, value, tags: the table the item test builds.
TABLE = [('A', 'X', 2.0, ['T']), ('B', 'Y', 3.0, ['T']), ('C', 'X', 5.0, ['T', 'U']), ('D', 'X', 0.0, ['Z'])]


class Mwc:
    def __init__(self, z, w):
        self.z, self.w = z, w

    def draw(self):
        self.z = (36969 * (self.z & 0xFFFF) + (self.z >> 16)) & 0xFFFFFFFF
        self.w = (18000 * (self.w & 0xFFFF) + (self.w >> 16)) & 0xFFFFFFFF
        return ((self.z << 16) + self.w) & 0xFFFFFFFF


def pool(rng, item_name, tags, low, high, by_value):
    out = []

    def add(n, count):
        for entry in out:
            if entry[0] == n:
                entry[1] += count
                return
        out.append([n, count])

    r = rng.draw()
    q = low + r % (high - low + 1) if high >= low else low
    if q == 0:
        return out
    if tags:
        cands = [i for i, e in enumerate(TABLE) if all(t in e[3] for t in tags)]
    else:
        cands = [i for i, e in enumerate(TABLE) if e[0] == item_name][:1]
    if not cands:
        return out
    if by_value:
        cands = [i for i in cands if TABLE[i][2] > 0]
        budget = float(q)
        while budget > 0 and cands:
            affordable = [i for i in cands if TABLE[i][2] <= budget]
            cheapest = min([1000.0] + [TABLE[i][2] for i in cands])
            if not affordable:
                affordable = [i for i in cands if TABLE[i][2] == cheapest]
            if not affordable:
                break
            pick = affordable[rng.draw() % len(affordable)]
            add(TABLE[pick][0], 1)
            budget -= TABLE[pick][2]
        return out
    if len(cands) == 1:
        add(TABLE[cands[0]][0], q)
        return out
    for _ in range(q):
        add(TABLE[cands[rng.draw() % len(cands)]][0], 1)
    return out


def picks(z, w):
    rng = Mwc(z, w)
    show = lambda out: ' '.join('%s:%d' % (n, c) for n, c in out)
    print('none ' + str(rng.z) + ' ' + str(rng.w))
    members = [e[0] for e in TABLE if e[1] == 'X']
    print('class ' + members[rng.draw() % len(members)])
    print('count ' + show(pool(rng, '', ['T'], 2, 4, False)))
    print('value ' + show(pool(rng, '', ['T'], 5, 5, True)))
    print('named ' + show(pool(rng, 'B', [], 1, 9, False)))
    print('reversed ' + show(pool(rng, 'B', [], 3, 1, False)))
    print('worthless ' + show(pool(rng, '', ['Z'], 4, 4, True)))
    print('%d %d' % (rng.z, rng.w))


def main():
    command = sys.argv[1]
    if command == 'items':
        items(sys.argv[2])
    elif command == 'scenarios':
        scenarios(sys.argv[2], int(sys.argv[3]))
    elif command == 'timeline':
        print(timeline(int(sys.argv[2])).hex())
    elif command == 'radioevent':
        print(radio_event(int(sys.argv[2])))
    elif command == 'picks':
        picks(int(sys.argv[2]), int(sys.argv[3]))
    elif command == 'decode16':
        with open(sys.argv[2], 'rb') as f:
            text = f.read().decode('utf-16-le')
        print(text.encode('unicode_escape').decode('ascii'))
    else:
        sys.exit(2)


if __name__ == '__main__':
    main()
