#!/usr/bin/env python3
"""Independent writer of the game's small configuration files (winter,
sickness and heat, scavenge return, graphics) and of the layout signatures
of their classes, from the format description alone (struct, little-endian):

  name       byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  bool       one byte; int/unsigned/float: 4 bytes; vector: 4 floats
  list       u32 count, then the elements (records: their properties in order)
  group      nothing in the binary form
  versioned  u32 0xDEADD00D, u32 class version, then the properties of at
             most that version
  solid file u32 size of the data, then the data

Layout signature of a class: for each class level, the CRC (polynomial
0x04C11DB7, MSB first, start 0) over (u32 kind, u32 flags, name) of every
property, XOR each property's hash (kind XOR flags; a list of records: its
record's signature), XOR the number of properties; the levels XORed. The
reflected base level has no properties and adds 0.

  ostrak_small_config_writer.py files DIR    files in DIR/<case>/common
  ostrak_small_config_writer.py signatures   "Class<TAB>signature" lines
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solid_file_writer import crc32  # noqa: E402

MARKER = 0xDEADD00D
GROUP, STRING_LIST, RECORDS, FLOAT, INT, UNSIGNED, VECTOR, BOOL, NAME = 1, 3, 8, 10, 11, 12, 16, 21, 23


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


# (property name, kind, flags, record table or None)
TEMPERATURE = [('Day', UNSIGNED, 0, None), ('Temperature', FLOAT, 0, None)]
WINTER_ENTRY = [('Name', NAME, 0, None), ('TemperatureSet', RECORDS, 0x500000, TEMPERATURE)]
WINTER = [
    ('Entries', RECORDS, 0x100000, WINTER_ENTRY), ('Misc', GROUP, 0, None),
    ('Winter starts at', INT, 0, None), ('Winter effects starts at', INT, 0, None),
    ('Fuel Tag', NAME, 0, None), ('DebugWinter', BOOL, 0, None),
    ('Remove items matching tag after winter', NAME, 0, None), ('Vanishing Fuel', GROUP, 0, None),
    ('VanishFuelMin', UNSIGNED, 0, None), ('VanishFuelMax', UNSIGNED, 0, None),
    ('VanishChoppingMin', UNSIGNED, 0, None), ('VanishChoppingMax', UNSIGNED, 0, None),
    ('Steam', GROUP, 0, None), ('Steam frequency (s)', FLOAT, 0, None), ('Steam rand (s)', FLOAT, 0, None),
    ('Steam frequency locomotion mult', FLOAT, 0, None), ('Steam template', NAME, 0, None),
    ('Steam template locomotion', NAME, 0, None),
]
TRADING_WINTER = [('Name', NAME, 0, None), ('Value multiplier', FLOAT, 0, None),
                  ('Count multiplier', FLOAT, 0, None)]
SICK_AND_HEAT = [(n, FLOAT, 0, None) for n in (
    'Heat Coefficient', 'Heat Curvature', 'Sick Coefficient', 'Sick Curvature', 'Optimum Temp.',
    'Freezing Coefficient', 'Freezing Curvature', 'Freezing Temp.', 'Min Sick Probability',
    'Max Sick Probability')]
# (name, kind, since)
SCAVENGE_RETURN = [
    ('ValuableGoodsTag', NAME, 1), ('ValuableGoodsMinValue', FLOAT, 1), ('InvaluableGoodsTag', NAME, 1),
    ('InvaluableGoodsMaxValue', FLOAT, 1), ('LotsOfGoodsTag', NAME, 1), ('LotsOfGoodsMinValue', FLOAT, 1),
    ('LotsOfGoodsMinSlots', UNSIGNED, 1), ('LotsOfGoodsMinInventoryPercentage', FLOAT, 1),
    ('FewGoodsTag', NAME, 1), ('FewGoodsMaxSlots', UNSIGNED, 1), ('IBroughtMedsTag', NAME, 1),
    ('IBroughtFoodTag', NAME, 1), ('IBroughtBandagesTag', NAME, 1), ('IBroughtBrokenToy', NAME, 2),
    ('CameBackSlightlyWoundedTag', NAME, 1), ('CameBackSeriouslyWoundedTag', NAME, 1),
    ('CameBackLowerMoraleTag', NAME, 1), ('CameBackHigherMoraleTag', NAME, 1),
]
GRAPHICS = [(n, NAME, 1) for n in (
    'PhotoEffectEndLogEnvelope', 'PhotoEffectCharacterPortraitEnvelope', 'DroppedItemTemplate',
    'DefaultChoppingDebrisTemplateName', 'SelectedCharacterOutlineEnvelopeTemplateName',
    'NeutralCharacterOutlineEnvelopeTemplateName', 'HiddenCharacterOutlineEnvelopeTemplateName',
    'SoundVisualizationTemplateName', 'EnemySoundVisualizationTemplateName',
    'HitVisualizationTemplateName')] + [('DefaultDwellerDeathTextureName', NAME, 2),
                                        ('DefaultDwellerDeathTextureTileData', VECTOR, 2)]
QUANTITY = [('Quantity', INT, 0, None), ('QuantityTag', NAME, 0, None)]
CATEGORY = [('CategoryTag', NAME, 0, None), ('CategoryLocalizedName', NAME, 0, None),
            ('QuantityTresholds', RECORDS, 0x100000, QUANTITY)]
KEY_VALUE = [('Key', NAME, 0, None), ('Value', NAME, 0, None)]
DESCRIPTION = [('TraderPresentLocalizedText', NAME, 0, None),
               ('CharacterThreatLocalizedNames', STRING_LIST, 0x100000, None),
               ('QuantityTags', RECORDS, 0x100000, KEY_VALUE), ('Categories', RECORDS, 0x100000, CATEGORY)]
WALK_LINK = [('LinkFrom', VECTOR, 0, None), ('LinkTo', VECTOR, 0, None), ('Mask', UNSIGNED, 0x20000, None),
             ('Type', UNSIGNED, 0x80, None), ('ForwardEvaluationScript', NAME, 0, None),
             ('BackwardEvaluationScript', NAME, 0, None), ('Mandatory', BOOL, 0, None)]


def signature(table):
    crc = 0
    value = 0
    for pname, kind, flags, record in table:
        crc = crc32(struct.pack('<II', kind, flags), crc)
        crc = crc32(pname.encode('utf-8'), crc)
        value ^= signature(record) if record is not None else kind ^ flags
    return crc ^ value ^ len(table)


def flat(rows):
    return [(n, k, 0, None) for n, k, _since in rows]


def solid(data):
    return struct.pack('<I', len(data)) + data


def winter_file():
    def entry(entry_name, points):
        out = name(entry_name) + struct.pack('<I', len(points))
        for day, temperature in points:
            out += struct.pack('<If', day, temperature)
        return out
    entries = [entry('Cold', [(0, 10.0), (5, -3.5), (12, -8.0)]), entry('Cold', [(1, 1.0)]),
               entry('Mild', [])]
    data = struct.pack('<I', len(entries)) + b''.join(entries)
    data += struct.pack('<ii', -1, -6)                      # thresholds
    data += name('Fuel') + struct.pack('<B', 1) + name('WinterOnly')
    data += struct.pack('<IIII', 2, 5, 1, 3)                 # vanish counts
    data += struct.pack('<fff', 7.5, 1.5, 2.0)
    data += name('fx/steam') + name('fx/steam_move')
    return data


def sick_and_heat_file():
    return struct.pack('<10f', 4.0, 0.75, 0.007, 1.5, 22.0, 0.02, 2.5, -3.0, 0.05, 0.9)


SCAVENGE_VALUES = {
    NAME: lambda i, n: 'Tag_%s' % n, FLOAT: lambda i, n: i + 0.5, UNSIGNED: lambda i, n: i * 2,
}


def versioned(rows, version, values):
    data = struct.pack('<II', MARKER, version) if version > 1 else b''
    for (pname, kind, since), value in zip(rows, values):
        if since > version:
            continue
        if kind == NAME:
            data += name(value)
        elif kind == FLOAT:
            data += struct.pack('<f', value)
        elif kind == UNSIGNED:
            data += struct.pack('<I', value)
        elif kind == VECTOR:
            data += struct.pack('<4f', *value)
    return data


def scavenge_values():
    return [SCAVENGE_VALUES[kind](i, pname) for i, (pname, kind, _s) in enumerate(SCAVENGE_RETURN)]


def graphics_values():
    return ['gfx/%s' % pname if kind == NAME else (0.25, 0.5, 0.75, 1.0) for pname, kind, _s in GRAPHICS]


def write(directory, case, file_name, data):
    common = os.path.join(directory, case, 'common')
    os.makedirs(common, exist_ok=True)
    with open(os.path.join(common, file_name + '.bin'), 'wb') as f:
        f.write(solid(data))


def main():
    if len(sys.argv) == 2 and sys.argv[1] == 'signatures':
        for cls, table in (('OstrakWinterConfig', WINTER), ('OstrakWinterConfigEntry', WINTER_ENTRY),
                           ('OstrakTemperatureSettings', TEMPERATURE),
                           ('OstrakTradingItemWinterEntry', TRADING_WINTER),
                           ('OstrakSickAndHeatConfig', SICK_AND_HEAT),
                           ('OstrakScavengeReturnConfig', flat(SCAVENGE_RETURN)),
                           ('OstrakGraphicsConfig', flat(GRAPHICS)),
                           ('OstrakLocationDescriptionConfig', DESCRIPTION),
                           ('OstrakRoomWalkLink', WALK_LINK)):
            print('%s\t%u' % (cls, signature(table)))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == 'files':
        d = sys.argv[2]
        write(d, 'v2', 'OstrakWinterConfig', winter_file())
        write(d, 'v2', 'OstrakSickAndHeatConfig', sick_and_heat_file())
        write(d, 'v2', 'OstrakScavengeReturnConfig', versioned(SCAVENGE_RETURN, 2, scavenge_values()))
        write(d, 'v1', 'OstrakScavengeReturnConfig', versioned(SCAVENGE_RETURN, 1, scavenge_values()))
        write(d, 'v2', 'OstrakGraphicsConfig', versioned(GRAPHICS, 2, graphics_values()))
        write(d, 'v1', 'OstrakGraphicsConfig', versioned(GRAPHICS, 1, graphics_values()))
        for (pname, kind, _s), value in zip(SCAVENGE_RETURN, scavenge_values()):
            print('OstrakScavengeReturnConfig\t%s\t%s' % (pname, value))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
