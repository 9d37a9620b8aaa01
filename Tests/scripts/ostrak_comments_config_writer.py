#!/usr/bin/env python3
"""Independent writer of the comments configuration ("OstrakCommentsConfig.bin")
from the format description alone, through the psyche writer's class-level
encoder (solid_file_writer.py underneath):

  OstrakSpeakableCommentsConfig  version 2: "Comments" (packages), "Timelines"
                                 (since version 2)
  OstrakCommentTimeline          version 2: "OnPeepActionComments" since 2

  ostrak_comments_config_writer.py DIR [VERSION]   DIR/common/OstrakCommentsConfig.bin
                                                   (VERSION 1: no timelines)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ostrak_psyche_config_writer as writer  # noqa: E402

RECORDS, INT, BOOL, NAME = writer.RECORDS, writer.INT, writer.BOOL, writer.NAME

writer.CLASSES.update({
    'OstrakSpeakableCommentEntryBase': (None, 0, [
        ('Text container', NAME, 0, 0, None), ('EventGroupName', NAME, 0, 0, None),
        ('EventName', NAME, 0, 0, None)]),
    'OstrakTimeDependantSpeakableCommentEntry': (None, 0, [
        ('Valid from', INT, 0, 0, None), ('Valid to', INT, 0, 0, None), ('Text container', NAME, 0, 0, None),
        ('EventGroupName', NAME, 0, 0, None), ('EventName', NAME, 0, 0, None)]),
    'OstrakStateDependantSpeakableCommentEntry': (None, 0, [
        ('State name', NAME, 0, 0, None), ('Text container', NAME, 0, 0, None), ('EventName', NAME, 0, 0, None)]),
    'OstrakSpeakableCommentPackageEntry': (None, 0, [
        ('Time comments', RECORDS, 0, 0, 'OstrakTimeDependantSpeakableCommentEntry'),
        ('State comments', RECORDS, 0, 0, 'OstrakStateDependantSpeakableCommentEntry'),
        ('General comments', RECORDS, 0, 0, 'OstrakSpeakableCommentEntryBase'),
        ('Package Id', INT, 0, 0, None)]),
    'OstrakStoryItemCommentEntry': (None, 0, [('StoryItemName', NAME, 0, 0, None), ('Text', NAME, 0, 0, None)]),
    'OstrakOnItemFindCommentEntry': (None, 0, [
        ('ItemName', NAME, 0, 0, None), ('Event group on item find (Optional)', NAME, 0, 0, None),
        ('Event on item find (Optional)', NAME, 0, 0, None), ('Text on item find', NAME, 0, 0, None),
        ('Active', BOOL, 2, 0, None)]),
    'OstrakOnItemUseCommentEntry': (None, 0, [
        ('ItemName', NAME, 0, 0, None), ('Text on item find', NAME, 0, 0, None), ('Active', BOOL, 2, 0, None)]),
    'OstrakOnEventCommentEntry': (None, 0, [
        ('EventName', NAME, 0, 0, None), ('DwellerName', NAME, 0, 0, None), ('Text', NAME, 0, 0, None)]),
    'OstrakOnTriggerCommentEntry': (None, 0, [
        ('TriggerName', NAME, 0, 0, None), ('DwellerName', NAME, 0, 0, None), ('Text', NAME, 0, 0, None),
        ('Tag on item find (Optional)', NAME, 0, 0, None), ('Active', BOOL, 2, 0, None)]),
    'OstrakCommentTimeline': (None, 2, [
        ('Timeline', NAME, 0, 0, None),
        ('StoryItemComments', RECORDS, 0, 0, 'OstrakStoryItemCommentEntry'),
        ('OnItemFindComments', RECORDS, 0, 0, 'OstrakOnItemFindCommentEntry'),
        ('OnItemUseComments', RECORDS, 0, 0, 'OstrakOnItemUseCommentEntry'),
        ('OnPeepActionComments', RECORDS, 0, 2, 'OstrakOnItemUseCommentEntry'),
        ('OnEventComments', RECORDS, 0, 0, 'OstrakOnEventCommentEntry'),
        ('OnTriggerComments', RECORDS, 0, 0, 'OstrakOnTriggerCommentEntry')]),
    'OstrakSpeakableCommentsConfig': (None, 2, [
        ('Comments', RECORDS, 0, 0, 'OstrakSpeakableCommentPackageEntry'),
        ('Timelines', RECORDS, 0, 2, 'OstrakCommentTimeline')]),
})


def line(text, group='', event='default'):
    return {'Text container': text, 'EventGroupName': group, 'EventName': event}


CONFIG = {
    'Comments': [
        {'Time comments': [dict(line('Comments/Radio/FirstWeek', 'Radio', 'Heard'), **{'Valid from': 1,
                                                                                    'Valid to': 7})],
         'State comments': [{'State name': 'Broken', 'Text container': 'Comments/Radio/Broken',
                             'EventName': 'default'}],
         'General comments': [line('Comments/Radio/Static'), line('Comments/Radio/News')],
         'Package Id': 4},
        {'General comments': [line('Comments/Stove/Warm')], 'Package Id': -7},
    ],
    'Timelines': [
        {'Timeline': 'KV_Story1',
         'StoryItemComments': [{'StoryItemName': 'Letter', 'Text': 'Comments/Letter'}],
         'OnItemFindComments': [{'ItemName': 'Radio', 'Event group on item find (Optional)': 'Radio',
                                 'Event on item find (Optional)': 'Found', 'Text on item find': 'Comments/Found',
                                 'Active': 1}],
         'OnItemUseComments': [{'ItemName': 'Door', 'Text on item find': 'Comments/Door', 'Active': 1}],
         'OnPeepActionComments': [{'ItemName': 'Window', 'Text on item find': 'Comments/Window', 'Active': 1}],
         'OnEventComments': [{'EventName': 'DwellerDied', 'DwellerName': 'Marta', 'Text': 'Comments/Died'}],
         'OnTriggerComments': [{'TriggerName': 'Cellar', 'DwellerName': '', 'Text': 'Comments/Cellar',
                                'Tag on item find (Optional)': 'SawCellar', 'Active': 1}]},
    ],
}


def main():
    root = sys.argv[1]
    version = int(sys.argv[2]) if len(sys.argv) > 2 else None
    os.makedirs(os.path.join(root, 'common'), exist_ok=True)
    with open(os.path.join(root, 'common', 'OstrakCommentsConfig.bin'), 'wb') as out:
        out.write(writer.solid('OstrakSpeakableCommentsConfig', CONFIG, version))


if __name__ == '__main__':
    main()
