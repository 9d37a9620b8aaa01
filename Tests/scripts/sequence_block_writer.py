#!/usr/bin/env python3
"""Independent writer of the data of a scene's sequence block (the sequence
system's compact binary form, without the u32 size the scene writer puts
before it), built from the format rules with struct alone.

  sequence_block_writer.py DESCRIPTION.json   -> the block's bytes as hex

DESCRIPTION: {"sequences": [SEQUENCE or null, ...]}
  SEQUENCE: {"name": "", "skippable": false, "editor_path": "", "disabled": false,
             "after_skip": "", "repeating": false, "tracks": [TRACK or null, ...]}
  TRACK: {"name": "", "group": "", "in_group": false, "group_label": false,
          "actions": [ACTION or null, ...]}
  ACTION: {"class": "SequenceActionRaiseGlobalSemaphore", "time": 0.0, "start": 0.0,
           "helper": 0.0, "comment": "", "flags": 0, <own properties by name>}

Rules: little-endian; a name is 0 when empty, else 1, its bytes and a 0; a
bool one byte; float, int and unsigned four bytes. An array of owned records
is a u32 count and per element a 1 and the record (0 for none); an array of
polymorphic objects the same with the class name and a 0 after the 1. An
object is written class level by class level in the order of the class
names compared without case, each level's properties in registration order.
"""
import json
import struct
import sys


def name(text):
    return b'\x00' if not text else b'\x01' + text.encode() + b'\x00'


def boolean(value):
    return b'\x01' if value else b'\x00'


def f32(value):
    return struct.pack('<f', value)


def i32(value):
    return struct.pack('<i', value)


def u32(value):
    return struct.pack('<I', value)


# Own properties of each action class level: (key, kind, default).
LEVELS = {
    'SequenceAction': [('time', 'f', 0.0), ('start', 'f', 0.0), ('helper', 'f', 0.0),
                       ('comment', 'n', ''), ('flags', 'u', 0)],
    'SequenceActionStartSequence': [('Sequence', 'n', ''), ('GameplayTime', 'b', False)],
    'SequenceActionStopSequence': [('Sequence', 'n', '')],
    'SequenceActionConditionalSequence': [('IfYes', 'n', ''), ('IfNo', 'n', ''), ('GameplayTime', 'b', False)],
    'SequenceActionCheckGlobalSemaphore': [('Semaphore', 'n', '')],
    'SequenceActionSemaphore': [('Semaphore', 'n', '')],
    'SequenceActionRaiseSemaphore': [],
    'SequenceActionClearSemaphore': [],
    'SequenceActionWaitForSemaphore': [('Skippable', 'b', False)],
    'SequenceActionRaiseGlobalSemaphore': [],
    'SequenceActionClearGlobalSemaphore': [],
    'SequenceActionWaitForGlobalSemaphore': [('Skippable', 'b', False)],
    'SequenceActionIncreaseGlobalCountingSemaphore': [('Value', 'i', 1)],
    'SequenceActionWaitForGlobalCountingSemaphoreToReach': [('Value', 'i', 1), ('Skippable', 'b', False)],
}
BASE = {
    'SequenceAction': None,
    'SequenceActionStartSequence': 'SequenceAction',
    'SequenceActionStopSequence': 'SequenceAction',
    'SequenceActionConditionalSequence': 'SequenceAction',
    'SequenceActionCheckGlobalSemaphore': 'SequenceActionConditionalSequence',
    'SequenceActionSemaphore': 'SequenceAction',
}
for cls in LEVELS:
    BASE.setdefault(cls, 'SequenceActionSemaphore')

PACK = {'f': f32, 'i': i32, 'u': u32, 'b': boolean, 'n': name}


def action(a):
    cls = a['class']
    levels = []
    level = cls
    while level:
        levels.append(level)
        level = BASE[level]
    out = b''
    for level in sorted(levels, key=str.lower):
        for key, kind, default in LEVELS[level]:
            out += PACK[kind](a.get(key, default))
    return out


def track(t):
    out = name(t.get('name', '')) + name(t.get('group', ''))
    out += boolean(t.get('in_group', False)) + boolean(t.get('group_label', False))
    actions = t.get('actions', [])
    out += u32(len(actions))
    for a in actions:
        out += b'\x00' if a is None else b'\x01' + a['class'].encode() + b'\x00' + action(a)
    return out


def sequence(s):
    out = name(s.get('name', ''))
    tracks = s.get('tracks', [])
    out += u32(len(tracks))
    for t in tracks:
        out += b'\x00' if t is None else b'\x01' + track(t)
    out += boolean(s.get('skippable', False)) + name(s.get('editor_path', ''))
    out += boolean(s.get('disabled', False)) + name(s.get('after_skip', ''))
    out += boolean(s.get('repeating', False))
    return out


def block(description):
    sequences = description.get('sequences', [])
    out = u32(len(sequences))
    for s in sequences:
        out += b'\x00' if s is None else b'\x01' + sequence(s)
    return out


if __name__ == '__main__':
    with open(sys.argv[1]) as f:
        print(block(json.load(f)).hex())
