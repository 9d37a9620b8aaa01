#!/usr/bin/env python3
"""Independent writer of the custom scenarios configuration, from the format
description alone (struct, little-endian; the element rules are those of
ostrak_visits_writer.py): one class level, no version, properties in order

  MaxDwellers u32, WarDuration (range), VisitsGroupName, LocationPackName
  (names), MinLocationsToDaysRatio f32, LocationGroupDistribution (list of
  {range, list of f32}), AvailableDwellerTemplates (list of names),
  TeperatureSettings {u32, range, range}, WinterSettings {i32, list of
  ranges, list of {range, list of ranges, list of i32}}, DifficultySettings
  (list of levels), the group "Custom Dwellers" (nothing), then the lists of
  dweller templates {name, u32 gender}, portraits {texture, texture, u32
  gender} (texture: name, 4 f32) and patterns {name, name, list of objects}
  range: Min f32, Max f32; groups write nothing

  ostrak_custom_scenarios_writer.py files DIR   DIR/<first|second>/common/
                                                 OstrakCustomScenariosConfig.bin
  ostrak_custom_scenarios_writer.py range MIN MAX   the text form "[%f : %f]"
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_visits_writer import f32, i32, levels, name, names, poly, solid, u32, visit_type  # noqa: E402


def rng(lo, hi):
    return f32(lo) + f32(hi)


def listed(items):
    return u32(len(items)) + b''.join(items)


def texture(texture_name, tile=(0.0, 0.0, 1.0, 1.0)):
    return name(texture_name) + b''.join(f32(v) for v in tile)


def difficulty(description, visit_types, bucket_names):
    out = name(description) + listed(visit_types)
    out += b'\1' + rng(1, 5) + rng(2, 3) + rng(0, 1) + rng(4, 6)  # shelter attacks
    out += u32(3) + u32(2) + rng(10, 20) + rng(1.5, 2) + rng(2, 3)  # price changes
    out += listed([f32(0.5) + b'\1' + names(bucket_names)])
    out += rng(1, 2) + rng(5, 15) + listed([names(['Food', 'Meds']) + rng(10, 30)])  # vanishing
    return out


def config(seed):
    visit_types = [poly('OstrakVisitTypeInfo', visit_type(seed, 0.5, 0.0, 1.0, 7)),
                   b'\0',
                   poly('OstrakVisitTypeDwellerJoinInfo', levels({
                       'OstrakVisitTypeInfo': visit_type(2, 0.0, 0.25, 0.5, 7),
                       'OstrakVisitTypeDwellerJoinInfo': u32(3) + f32(0.75) + f32(0.5) + f32(-1.0)}))]
    bucket = ['Item%02d' % i for i in range(25)]
    out = u32(4 + seed) + rng(20, 60) + name('CustomVisits') + name('CustomPack') + f32(0.5)
    out += listed([rng(0, 30) + listed([f32(1), f32(2)]), rng(31, 90) + listed([f32(3)])])
    out += names(['Chars/Anna', 'Chars/Boris'])
    out += u32(12) + rng(-1, 1) + rng(5, 15)
    out += i32(-5) + listed([rng(20, 40)]) + listed([rng(-20, -10) + listed([rng(5, 10), rng(11, 20)]) +
                                                     listed([i32(3), i32(6)])])
    out += listed([difficulty('Custom/Easy', visit_types, bucket), difficulty('Custom/Hard', [], ['Wood'])])
    out += listed([name('Chars/Anna') + u32(1), name('Chars/Boris') + u32(0), name('Chars/Any') + u32(2)])
    out += listed([texture('Portraits/A', (1, 0, 2, 2)) + texture('Portraits/A_closed') + u32(1),
                   texture('Portraits/B') + texture('Portraits/B_closed') + u32(2)])
    out += listed([name('Fighter') + name('Pattern/Fighter') + u32(0),
                   name('Cook') + name('Pattern/Cook') + u32(0)])
    return out


def main():
    if sys.argv[1] == 'files':
        for folder, seed in (('first', 0), ('second', 1)):
            common = os.path.join(sys.argv[2], folder, 'common')
            os.makedirs(common, exist_ok=True)
            with open(os.path.join(common, 'OstrakCustomScenariosConfig.bin'), 'wb') as f:
                f.write(solid(config(seed)))
    elif sys.argv[1] == 'range':
        sys.stdout.write('[%f : %f]' % (float(sys.argv[2]), float(sys.argv[3])))
    else:
        sys.exit('unknown command ' + sys.argv[1])


if __name__ == '__main__':
    main()
