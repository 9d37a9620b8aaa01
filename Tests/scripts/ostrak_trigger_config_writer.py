#!/usr/bin/env python3
"""Independent writer of the trigger configuration ("TriggerConfig.bin") from
the format description alone, through the psyche writer's class-level
encoder (solid_file_writer.py underneath):

  OstrakTriggerConfig     "Timelines" (records)
  OstrakTriggerTimeline   "Timeline", "VideoTriggers" (records)
  VideoTrigger            "TriggerName", "DwellerName", "Videos" (records),
                          "Tag on item find (Optional)", "Skipable",
                          "Active" (flags 2)
  OstrakIntroSequenceEntry "Type" (0 Video, 1 UIText, 2 Cooldown, ...),
                          "Data", "Enable only on platform"

  ostrak_trigger_config_writer.py DIR     DIR/common/TriggerConfig.bin
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ostrak_psyche_config_writer as writer  # noqa: E402

RECORDS, UNSIGNED, BOOL, NAME, NAMED = writer.RECORDS, writer.UNSIGNED, writer.BOOL, writer.NAME, writer.NAMED

writer.CLASSES.update({
    'OstrakIntroSequenceEntry': (None, 0, [
        ('Type', UNSIGNED, NAMED, 0, None), ('Data', NAME, 0, 0, None),
        ('Enable only on platform', NAME, 0, 0, None)]),
    'VideoTrigger': (None, 0, [
        ('TriggerName', NAME, 0, 0, None), ('DwellerName', NAME, 0, 0, None),
        ('Videos', RECORDS, 0, 0, 'OstrakIntroSequenceEntry'),
        ('Tag on item find (Optional)', NAME, 0, 0, None), ('Skipable', BOOL, 0, 0, None),
        ('Active', BOOL, 2, 0, None)]),
    'OstrakTriggerTimeline': (None, 0, [
        ('Timeline', NAME, 0, 0, None), ('VideoTriggers', RECORDS, 0, 0, 'VideoTrigger')]),
    'OstrakTriggerConfig': (None, 0, [('Timelines', RECORDS, 0, 0, 'OstrakTriggerTimeline')]),
})

VIDEO, TEXT, COOLDOWN = 0, 1, 2


def trigger(name, dweller, videos, tag='', skipable=0, active=1):
    return {'TriggerName': name, 'DwellerName': dweller,
            'Videos': [{'Type': t, 'Data': d} for t, d in videos],
            'Tag on item find (Optional)': tag, 'Skipable': skipable, 'Active': active}


CONFIG = {
    'Timelines': [
        {'Timeline': 'Other', 'VideoTriggers': [trigger('Door', '', [(VIDEO, 'OtherDoor.ogv')])]},
        {'Timeline': 'Sample', 'VideoTriggers': [
            trigger('Door', '', [(VIDEO, 'DoorA.ogv'), (TEXT, 'Story/Door')], tag='SawDoor', skipable=1),
            trigger('Door', '', [(COOLDOWN, '2')]),
            trigger('Door', 'Marta', [(VIDEO, 'MartaDoor.ogv')]),
            trigger('Empty', '', []),
            trigger('Spent', '', [(VIDEO, 'Spent.ogv')], active=0),
        ]},
        {'Timeline': 'Sample', 'VideoTriggers': [trigger('Door', '', [(VIDEO, 'Shadowed.ogv')])]},
    ],
}


def main():
    root = sys.argv[1]
    os.makedirs(os.path.join(root, 'common'), exist_ok=True)
    with open(os.path.join(root, 'common', 'TriggerConfig.bin'), 'wb') as out:
        out.write(writer.solid('OstrakTriggerConfig', CONFIG))


if __name__ == '__main__':
    main()
