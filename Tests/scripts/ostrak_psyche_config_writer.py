#!/usr/bin/env python3
"""Independent writer of the psyche configuration files (emotion influence,
stimulants, speeches), of the layout signatures of their classes and of the
trauma chance curve, from the format description alone. The bytes come from
solid_file_writer.py (kinds 4, 8 and 9 included):

  class levels  sorted by class name ignoring case; a versioned level starts
                with u32 0xDEADD00D and u32 version (no header: version 1)
                and holds only the properties of at most that version
  records (8)   u32 count, each record's class levels
  objects (9)   u32 count, per element 0 (null) or 1, the class name, a zero
                byte, the object's class levels
  embedded (4)  the object's class levels
  solid file    u32 size of the data, then the data

  ostrak_psyche_config_writer.py files DIR     files in DIR/<case>/common
  ostrak_psyche_config_writer.py signatures    "Class<TAB>signature" lines
  ostrak_psyche_config_writer.py curve LSF PF M MIN MAX D...
                                               LSF*(powf((100-D)*MIN,PF)+
                                               powf(MAX*(D-M),PF)) through
                                               the C library's powf
"""
import ctypes
import ctypes.util
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solid_file_writer import binary_form, layout_signature  # noqa: E402

GROUP, FLOATS, EMBEDDED, RECORDS, OBJECTS = 1, 3, 4, 8, 9
FLOAT, INT, UNSIGNED, BOOL, NAME = 10, 11, 12, 21, 23
NAMED = 0x80  # an enumeration shown through its value names

# class: (parent, version, [(property, kind, flags, since, record class or array element kind)])
CLASSES = {
    'OstrakPsycheValue': (None, 0, [
        ('Psyche tag', NAME, 0, 0, None), ('Psyche tag modifier', NAME, 0, 0, None),
        ('Depression modifier', FLOAT, 0, 0, None)]),
    'OstrakEventTextData': (None, 0, [('Morale', UNSIGNED, NAMED, 0, None), ('Texts path', NAME, 0, 0, None)]),
    'OstrakEmotionalEventData': (None, 2, [
        ('Bar color', UNSIGNED, 0, 0, None), ('GroupID', NAME, 0, 0, None), ('EventID', NAME, 0, 0, None),
        ('Default owner depression modifier', FLOAT, 0, 0, None),
        ('Default others depression modifier', FLOAT, 0, 0, None),
        ('Owner depression modifier', RECORDS, 0x100000, 0, 'OstrakPsycheValue'),
        ('Others depression modifier', RECORDS, 0x100000, 0, 'OstrakPsycheValue'),
        ('OwnerTextsFilter', UNSIGNED, NAMED, 2, None),
        ('Owner texts', RECORDS, 0x100000, 0, 'OstrakEventTextData'),
        ('OthersTextsFilter', UNSIGNED, NAMED, 2, None),
        ('Others texts', RECORDS, 0x100000, 0, 'OstrakEventTextData')]),
    'OstrakEmotionalEventShelterAttackData': ('OstrakEmotionalEventData', 0, [
        ('Loss from (inclusive)', FLOAT, 0, 0, None), ('Loss to (inclusive)', FLOAT, 0, 0, None)]),
    'OstrakTraumaEffectPsycheData': (None, 0, [
        ('Psyche tag', NAME, 0, 0, None), ('Psyche tag modifier', NAME, 0, 0, None),
        ('MinDepressionToHappen', UNSIGNED, 0, 0, None), ('MinDepressionProbability', FLOAT, 0, 0, None),
        ('MaxDepressionProbability', FLOAT, 0, 0, None)]),
    'OstrakMoraleTraumaProbability': (None, 0, [('Morale', UNSIGNED, NAMED, 0, None),
                                                ('Probability', FLOAT, 0, 0, None)]),
    'OstrakTraumaEffectData': (None, 0, [
        ('EffectId', UNSIGNED, NAMED, 0, None), ('EventGroupId', NAME, 0, 0, None),
        ('ProcessingPass', UNSIGNED, 0, 0, None),
        ('EffectPsycheProbabilites', RECORDS, 0x100000, 0, 'OstrakTraumaEffectPsycheData'),
        ('EffectMoraleProbabilities', RECORDS, 0x100000, 0, 'OstrakMoraleTraumaProbability')]),
    'OstrakTraumaEffectChattingData': ('OstrakTraumaEffectData', 0, [('MaxTiredValue', FLOAT, 0, 0, None)]),
    'OstrakTraumaEffectChildHelpDataParamEntry': (None, 0, [
        ('ParameterName', NAME, 0, 0, None), ('MinParameterLevel', INT, 0, 0, None),
        ('ItemsToConsume', FLOATS, 0, 0, NAME)]),
    'OstrakTraumaEffectChildHelpData': ('OstrakTraumaEffectData', 0, [
        ('Params', RECORDS, 0x100000, 0, 'OstrakTraumaEffectChildHelpDataParamEntry')]),
    'OstrakTraumaEffectChildLeftDataParamEntry': (None, 0, [
        ('ParameterName', NAME, 0, 0, None), ('FromParameterLevel', INT, 0, 0, None),
        ('ToParameterLevel', INT, 0, 0, None)]),
    'OstrakTraumaEffectChildLeftData': ('OstrakTraumaEffectData', 0, [
        ('Params', RECORDS, 0x100000, 0, 'OstrakTraumaEffectChildLeftDataParamEntry')]),
    'OstrakBioLogRequiredEventsEntry': (None, 0, [
        ('EventID', NAME, 0, 0, None), ('EventSubID', NAME, 0, 0, None), ('EventHero', BOOL, 0, 0, None),
        ('InvertCondition', BOOL, 0, 0, None), ('TraumaLimit', INT, 0, 0, None)]),
    'OstrakBioLogDwellerHistoryEntry': (None, 0, [
        ('Text', NAME, 0, 0, None), ('RequiredEvents', RECORDS, 0x100000, 0, 'OstrakBioLogRequiredEventsEntry')]),
    'OstrakBioLogDwellerHistory': (None, 0, [
        ('DwellerHistoryEntries', RECORDS, 0x100000, 0, 'OstrakBioLogDwellerHistoryEntry')]),
    'OstrakBioLogSettingsEntry': (None, 2, [
        ('DwellerID', NAME, 0, 0, None), ('EndLogDeathLocalizedText', NAME, 0, 0, None),
        ('EndLogSuicideLocalizedText', NAME, 0, 0, None), ('EndLogLeftLocalizedText', NAME, 0, 0, None),
        ('EndLogChildLeftLocalizedText', NAME, 0, 2, None),
        ('DwellerHistory', RECORDS, 0x100000, 0, 'OstrakBioLogDwellerHistory')]),
    'OstrakHelpDwellerConfig': (None, 0, [
        ('ItemName', NAME, 0, 0, None), ('SpeakPath', NAME, 0, 0, None),
        ('ActionAnimationName', NAME, 0, 0, None), ('VictimAnimationName', NAME, 0, 0, None)]),
    'OstrakGuitarTrackConfig': (None, 0, [('SoundTableEntryName', NAME, 0, 0, None),
                                          ('GuitarTags', FLOATS, 0, 0, NAME)]),
    'OstrakPsycheLeaveProbability': (None, 0, [('Angry points', UNSIGNED, 0, 0, None),
                                               ('Probability', FLOAT, 0, 0, None)]),
    'OstrakShelterLeaveProbability': (None, 0, [
        ('Psyche', NAME, 0, 0, None), ('Probabilities', RECORDS, 0x100000, 0, 'OstrakPsycheLeaveProbability')]),
    'OstrakCheerAnimationSet': (None, 2, [
        ('CheerDwellerActionAnimationName', NAME, 0, 0, None), ('CheerDwellerVictimAnimationName', NAME, 0, 0, None),
        ('CheerDwellerActionAnimationNamePhaseTwo', NAME, 0, 0, None),
        ('CheerDwellerVictimAnimationNamePhaseTwo', NAME, 0, 0, None),
        ('KidRelation', BOOL, 0, 2, None), ('AnimationDistance', FLOAT, 0, 2, None)]),
    'OstrakCheerDepressionChange': (None, 0, [('PsycheTag', NAME, 0, 0, None),
                                              ('DepressionChangeOnCheer', FLOAT, 0, 0, None)]),
    'OstrakRobberyData': (None, 0, [('MaxLoad', INT, 0, 0, None), ('MaxValue', FLOAT, 0, 0, None),
                                    ('ExcludedItems', FLOATS, 0, 0, NAME)]),
    'OstrakChildInteractionData': (None, 0, [('InteractionName', NAME, 0, 0, None),
                                             ('InteractionPoints', FLOAT, 0, 0, None)]),
    'OstrakParameterChangeData': (None, 0, [('ParameterName', NAME, 0, 0, None),
                                            ('ChangeValue', FLOAT, 0, 0, None)]),
    'OstrakParametersChangeSchemeData': (None, 0, [
        ('SchemeName', NAME, 0, 0, None), ('Parameters', RECORDS, 0x100000, 0, 'OstrakParameterChangeData')]),
    'OstrakEmotionalInfluenceConfig': (None, 2, [
        ('Trauma', GROUP, 0, 0, None), ('LinearScaleFactor', FLOAT, 0, 0, None),
        ('ParabolicFactor', FLOAT, 0, 0, None), ('Trauma Effects', OBJECTS, 0x500000, 0, None),
        ('Events Emotional Influence', GROUP, 0, 0, None),
        ('ChildSpectatorProtectorHeroEmoInfluenceMultiplier', FLOAT, 0, 2, None),
        ('ImpactLevelMaxDepressionValues', FLOATS, 0, 0, FLOAT),
        ('Events data', OBJECTS, 0x500000, 0, None),
        ('Bio Log', GROUP, 0, 0, None),
        ('BioLog Settings', RECORDS, 0x100000, 0, 'OstrakBioLogSettingsEntry'),
        ('BioLogAbsDepressionValue', FLOAT, 0, 0, None), ('BioLogAbstinentText', NAME, 0, 0, None),
        ('BioLogSmokerText', NAME, 0, 0, None), ('BioLogCoffeeDrinkerText', NAME, 0, 0, None),
        ('Anger', GROUP, 0, 0, None), ('Fade angry point after', UNSIGNED, 0, 0, None),
        ('Angry point limit', UNSIGNED, 0, 0, None), ('Food tag', NAME, 0, 0, None),
        ('Medicine tag', NAME, 0, 0, None), ('Bandages tag', NAME, 0, 0, None),
        ('ShelterLeaveProbabilities', RECORDS, 0x100000, 0, 'OstrakShelterLeaveProbability'),
        ('Other', GROUP, 0, 0, None),
        ('Help Dweller Settings', RECORDS, 0x100000, 0, 'OstrakHelpDwellerConfig'),
        ('CheerDwellerConversationID', NAME, 0, 0, None), ('CheerKidConversationID', NAME, 0, 2, None),
        ('CheerDwellerGiverRole', NAME, 0, 0, None), ('CheerDwellerTakerRole', NAME, 0, 0, None),
        ('CheerDwellerAnimationSets', RECORDS, 0x100000, 0, 'OstrakCheerAnimationSet'),
        ('DepressionChangeOnCheer', RECORDS, 0x100000, 0, 'OstrakCheerDepressionChange'),
        ('Guitar Tracks', RECORDS, 0x100000, 0, 'OstrakGuitarTrackConfig'),
        ('AvgDepressionChangeForCheerfulMusic', FLOAT, 0, 0, None), ('FadeOutAmbient', FLOAT, 0, 0, None),
        ('CheerDwellerCardText', NAME, 0, 0, None), ('CheerKidByProtectorMultiplier', FLOAT, 0, 2, None),
        ('ParameterChangeSchemes', GROUP, 0, 0, None),
        ('Schemes', RECORDS, 0x100000, 2, 'OstrakParametersChangeSchemeData'),
        ('Robbery settings', GROUP, 0, 0, None),
        ('LeftAndRobbedTraumaData', EMBEDDED, 0x500000, 0, 'OstrakRobberyData'),
        ('AngryRobberyData', EMBEDDED, 0x500000, 0, 'OstrakRobberyData'),
        ('Children', GROUP, 0, 0, None),
        ('Interactions', RECORDS, 0x100000, 2, 'OstrakChildInteractionData'),
        ('DaysToNewProtector', INT, 0, 2, None)]),
    'OstrakStimulantsConfig': (None, 0, [
        ('Coffee', GROUP, 0, 0, None), ('Comfort multiplier( didnt drink coffee )', FLOAT, 0, 0, None),
        ('Cigarettes', GROUP, 0, 0, None), ('Comfort multiplier( didnt smoke )', FLOAT, 0, 0, None),
        ('Remove from', UNSIGNED, 0, 0, None), ('Remove to', UNSIGNED, 0, 0, None),
        ('Min cigarettes to trigger trauma', UNSIGNED, 0, 0, None),
        ('Log event ( not smoking for x days )', UNSIGNED, 0, 0, None),
        ('Booze', GROUP, 0, 0, None), ('Min booze to trigger trauma', UNSIGNED, 0, 0, None),
        ('Depression modifier ( after consumption )', FLOAT, 0, 0, None),
        ('Depression modifier limit', FLOAT, 0, 0, None), ('Texts', GROUP, 0, 0, None),
        ('NeedCigaretteText', NAME, 0, 0, None), ('NeedCoffeeText', NAME, 0, 0, None),
        ('NeedCigaretteAndCoffeeText', NAME, 0, 0, None)]),
    'OstrakSpeechClassConfig': (None, 0, [('ClassName', NAME, 0, 0, None),
                                          ('MinimalTimeInterval', FLOAT, 0, 0, None)]),
    'OstrakSpeechAnimationPresetConfig': (None, 0, [('Name', NAME, 16, 0, None),
                                                    ('Animations', FLOATS, 0, 0, NAME)]),
    'OstrakSpeechAnimationsPresetsConfig': (None, 0, [
        ('DefaultListenerPreset', NAME, 0, 0, None), ('DefaultSpeakerPreset', NAME, 0, 0, None),
        ('Pressets', RECORDS, 0x100000, 0, 'OstrakSpeechAnimationPresetConfig')]),
    'OstrakSpeechesConfig': (None, 2, [
        ('Classes', RECORDS, 0x100000, 0, 'OstrakSpeechClassConfig'),
        ('AnimationPresets', EMBEDDED, 0x500000, 2, 'OstrakSpeechAnimationsPresetsConfig')]),
}

DEFAULTS = {FLOAT: 0.0, INT: 0, UNSIGNED: 0, BOOL: 0, NAME: ''}


def chain(cls):
    while cls:
        yield cls
        cls = CLASSES[cls][0]


def layout(cls):
    """Class levels without values, for the layout signature."""
    levels = []
    for level in chain(cls):
        props = []
        for pname, kind, flags, _since, sub in CLASSES[level][2]:
            prop = {'name': pname, 'kind': kind, 'flags': flags}
            if kind in (RECORDS, EMBEDDED):
                prop['record'] = layout(sub)
            props.append(prop)
        levels.append({'class': level, 'props': props})
    return levels


def levels(cls, values, version=None):
    """The class levels of an object of cls with the given property values;
    `version` is the version written for every versioned level (1: no header)."""
    out = []
    for level in chain(cls):
        _parent, class_version, table = CLASSES[level]
        written = class_version if version is None else version
        props = []
        for pname, kind, flags, since, sub in table:
            value = values.get(pname)
            prop = {'name': pname, 'kind': kind, 'flags': flags,
                    'absent': bool(class_version) and since > written}
            if kind == GROUP:
                prop['value'] = None
            elif kind == RECORDS:
                prop['value'] = [levels(sub, v) for v in (value or [])]
            elif kind == EMBEDDED:
                prop['value'] = levels(sub, value or {})
            elif kind == OBJECTS:
                # (class, values) or (class written, values, class of the body)
                prop['value'] = [None if v is None else {'class': v[0], 'levels': levels(v[-1] if len(v) > 2 else v[0], v[1])}
                                 for v in (value or [])]
            elif kind == FLOATS:
                prop['value'] = value or []
                prop['element'] = sub
            else:
                prop['value'] = DEFAULTS[kind] if value is None else value
            props.append(prop)
        out.append({'class': level, 'version': class_version, 'written_version': written,
                    'marker': written > 1, 'props': props})
    return out


def solid(cls, values, version=None):
    data = binary_form(levels(cls, values, version), 0)
    return struct.pack('<I', len(data)) + data


def text(morale, path):
    return {'Morale': morale, 'Texts path': path}


def psyche(tag, modifier, value):
    return {'Psyche tag': tag, 'Psyche tag modifier': modifier, 'Depression modifier': value}


# Texts are written in their sorted order (Broken first) so that a load and
# a write give the same bytes.
EVENT_DATA = ('OstrakEmotionalEventData', {
    'Bar color': 64, 'GroupID': 'DwellerDied', 'EventID': 'Friend', 'Default owner depression modifier': 2.5,
    'Default others depression modifier': 1.5,
    'Owner depression modifier': [psyche('Stoic', '', -1.0), psyche('Stoic', 'Broken', 4.0)],
    'Others depression modifier': [psyche('Fragile', '', 2.6)],
    'OwnerTextsFilter': 1, 'Owner texts': [text(4, 'Events/Died/Broken'), text(2, 'Events/Died/Sad')],
    'OthersTextsFilter': 2, 'Others texts': [text(3, 'Events/Died/KidDepressed'), text(0, 'Events/Died/KidContent')],
})
ATTACK_LOW = ('OstrakEmotionalEventShelterAttackData', {
    'GroupID': 'ShelterAttacked', 'Default owner depression modifier': 1.0, 'Loss from (inclusive)': 0.0,
    'Loss to (inclusive)': 10.0})
ATTACK_HIGH = ('OstrakEmotionalEventShelterAttackData', {
    'GroupID': 'ShelterAttacked', 'Default owner depression modifier': 3.0, 'Loss from (inclusive)': 10.0,
    'Loss to (inclusive)': 20.0, 'Others texts': [text(2, 'Events/Attack/Sad')]})
TRAUMA = ('OstrakTraumaEffectData', {
    'EffectId': 3, 'EventGroupId': 'Trauma', 'ProcessingPass': 0,
    'EffectPsycheProbabilites': [{'Psyche tag': 'Stoic', 'Psyche tag modifier': '', 'MinDepressionToHappen': 50,
                                  'MinDepressionProbability': 0.5, 'MaxDepressionProbability': 1.0}],
    'EffectMoraleProbabilities': [{'Morale': 4, 'Probability': 12.5}]})
CHATTING = ('OstrakTraumaEffectChattingData', {'EffectId': 6, 'EventGroupId': 'TraumaChat', 'ProcessingPass': 2,
                                               'MaxTiredValue': 70.0})
CHILD_HELP = ('OstrakTraumaEffectChildHelpData', {
    'EffectId': 11, 'EventGroupId': 'Trauma', 'ProcessingPass': 1,
    'Params': [{'ParameterName': 'Hungry', 'MinParameterLevel': 4, 'ItemsToConsume': ['Canned', 'Vegetables']}]})
CHILD_LEFT = ('OstrakTraumaEffectChildLeftData', {
    'EffectId': 12, 'EventGroupId': 'Trauma', 'ProcessingPass': 1,
    'Params': [{'ParameterName': 'Sad', 'FromParameterLevel': 2, 'ToParameterLevel': 5}]})


def emotion_values():
    return {
        'LinearScaleFactor': 0.25, 'ParabolicFactor': 1.5,
        'Trauma Effects': [TRAUMA, CHATTING, CHILD_HELP, CHILD_LEFT],
        'ChildSpectatorProtectorHeroEmoInfluenceMultiplier': 1.75,
        'ImpactLevelMaxDepressionValues': [10.0, 30.0, 60.0],
        'Events data': [EVENT_DATA, None, ATTACK_LOW, ATTACK_HIGH],
        'BioLog Settings': [{
            'DwellerID': 'Marta', 'EndLogDeathLocalizedText': 'End/Marta/Died',
            'EndLogChildLeftLocalizedText': 'End/Marta/ChildLeft',
            'DwellerHistory': [{'DwellerHistoryEntries': [{
                'Text': 'Bio/Marta/Tier1',
                'RequiredEvents': [{'EventID': 'DwellerDied', 'EventHero': 1, 'TraumaLimit': 5}]}]}]}],
        'BioLogAbsDepressionValue': 4.0, 'BioLogAbstinentText': 'Bio/Abstinent', 'BioLogSmokerText': 'Bio/Smoker',
        'BioLogCoffeeDrinkerText': 'Bio/Coffee', 'Fade angry point after': 3, 'Angry point limit': 7,
        'Food tag': 'Food', 'Medicine tag': 'Medicine', 'Bandages tag': 'Bandages',
        'ShelterLeaveProbabilities': [{'Psyche': 'Stoic', 'Probabilities': [
            {'Angry points': 0, 'Probability': 0.1}, {'Angry points': 5, 'Probability': 0.3},
            {'Angry points': 10, 'Probability': 0.6}]}],
        'Help Dweller Settings': [{'ItemName': 'Bandage', 'SpeakPath': 'Help/Bandage',
                                   'ActionAnimationName': 'HelpAction', 'VictimAnimationName': 'HelpVictim'}],
        'CheerDwellerConversationID': 'Cheer', 'CheerKidConversationID': 'CheerKid',
        'CheerDwellerGiverRole': 'Giver', 'CheerDwellerTakerRole': 'Taker',
        'CheerDwellerAnimationSets': [
            {'CheerDwellerActionAnimationName': 'Hug', 'CheerDwellerVictimAnimationName': 'Hugged',
             'CheerDwellerActionAnimationNamePhaseTwo': 'HugEnd',
             'CheerDwellerVictimAnimationNamePhaseTwo': 'HuggedEnd', 'KidRelation': 0, 'AnimationDistance': 0.75},
            {'CheerDwellerActionAnimationName': 'PatHead', 'KidRelation': 1, 'AnimationDistance': 0.5}],
        'DepressionChangeOnCheer': [{'PsycheTag': 'Stoic', 'DepressionChangeOnCheer': -3.75}],
        'Guitar Tracks': [{'SoundTableEntryName': 'Guitar/Slow', 'GuitarTags': ['Calm', 'Evening']}],
        'AvgDepressionChangeForCheerfulMusic': -15.0, 'FadeOutAmbient': 0.5, 'CheerDwellerCardText': 'Card/Cheer',
        'CheerKidByProtectorMultiplier': 2.5,
        'Schemes': [{'SchemeName': 'Feast', 'Parameters': [{'ParameterName': 'Hungry', 'ChangeValue': -2.0}]}],
        'LeftAndRobbedTraumaData': {'MaxLoad': 4, 'MaxValue': 30.0, 'ExcludedItems': ['Radio']},
        'AngryRobberyData': {'MaxLoad': 2, 'MaxValue': -1.0},
        'Interactions': [{'InteractionName': 'Play', 'InteractionPoints': 1.5}],
        'DaysToNewProtector': 3,
    }


def stimulants_values():
    return {'Comfort multiplier( didnt drink coffee )': 0.5, 'Comfort multiplier( didnt smoke )': 0.75,
            'Remove from': 1, 'Remove to': 3, 'Min cigarettes to trigger trauma': 2,
            'Log event ( not smoking for x days )': 4, 'Min booze to trigger trauma': 1,
            'Depression modifier ( after consumption )': -5.0, 'Depression modifier limit': 20.0,
            'NeedCigaretteText': 'Need/Cigarette', 'NeedCoffeeText': 'Need/Coffee',
            'NeedCigaretteAndCoffeeText': 'Need/Both'}


def speeches_values():
    return {'Classes': [{'ClassName': 'Idle', 'MinimalTimeInterval': 30.0},
                        {'ClassName': 'Pain', 'MinimalTimeInterval': 0.0},
                        {'ClassName': 'Idle', 'MinimalTimeInterval': 5.0}],
            'AnimationPresets': {'DefaultListenerPreset': 'Listen', 'DefaultSpeakerPreset': 'Talk', 'Pressets': [
                {'Name': 'Talk', 'Animations': ['TalkA', 'TalkB', 'TalkC']},
                {'Name': 'Listen', 'Animations': ['Nod']},
                {'Name': 'Talk', 'Animations': ['Other']},
                {'Name': 'Silent', 'Animations': []}]}}


def write(directory, case, name, data):
    common = os.path.join(directory, case, 'common')
    os.makedirs(common, exist_ok=True)
    with open(os.path.join(common, name + '.bin'), 'wb') as f:
        f.write(data)


def files(directory):
    write(directory, 'v2', 'OstrakEmotionalInfluenceConfig', solid('OstrakEmotionalInfluenceConfig',
                                                                   emotion_values()))
    write(directory, 'v1', 'OstrakEmotionalInfluenceConfig', solid('OstrakEmotionalInfluenceConfig',
                                                                   emotion_values(), 1))
    unknown = emotion_values()
    unknown['Events data'] = [EVENT_DATA, ('OstrakEmotionalEventNoSuchData', {}, 'OstrakEmotionalEventData')]
    write(directory, 'unknown', 'OstrakEmotionalInfluenceConfig', solid('OstrakEmotionalInfluenceConfig', unknown))
    write(directory, 'v2', 'OstrakStimulantsConfig', solid('OstrakStimulantsConfig', stimulants_values()))
    write(directory, 'v2', 'OstrakSpeechesConfig', solid('OstrakSpeechesConfig', speeches_values()))
    write(directory, 'v1', 'OstrakSpeechesConfig', solid('OstrakSpeechesConfig', speeches_values(), 1))


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def curve(args):
    libm = ctypes.CDLL(ctypes.util.find_library('m'))
    libm.powf.restype = ctypes.c_float
    libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
    lsf, pf, m, lo, hi = (f32(float(v)) for v in args[:5])
    for d in (f32(float(v)) for v in args[5:]):
        if m > d:
            print('0')
            continue
        total = f32(libm.powf(f32((100.0 - d) * lo), pf) + libm.powf(f32(hi * f32(d - m)), pf))
        print(repr(f32(lsf * total)))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'files':
        files(sys.argv[2])
        return 0
    if len(sys.argv) == 2 and sys.argv[1] == 'signatures':
        for cls in ('OstrakEmotionalInfluenceConfig', 'OstrakEmotionalEventData',
                    'OstrakEmotionalEventShelterAttackData', 'OstrakTraumaEffectData',
                    'OstrakTraumaEffectChattingData', 'OstrakTraumaEffectChildHelpData',
                    'OstrakTraumaEffectChildLeftData', 'OstrakStimulantsConfig', 'OstrakSpeechesConfig'):
            print('%s\t%u' % (cls, layout_signature(layout(cls))))
        return 0
    if len(sys.argv) >= 8 and sys.argv[1] == 'curve':
        curve(sys.argv[2:])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
