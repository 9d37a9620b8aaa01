#!/usr/bin/env python3
"""Independent writer of "common/OstrakSoundConfig.bin" (the sound
configuration, compact binary form, little-endian) from its tables:

  solid file  u32 size of the data, then the data
  data        Entries, Music, then four name lists (scavenge default, shelter
              default, shelter winter, shelter cheerful)
  Entries     u32 count; each: Name, Tag (names), Range, Duration (float),
              Visible, VisibleFromEnemy, VisibleFromEverybody (bool),
              "SFX repeat time" (float), SoundTableEntryName (name)
  Music       u32 count; each: Name (name), Loop (bool), Volume (float),
              FileName (name), "Occurrence limit in last played",
              "Last played" (int)
  name        byte 1, UTF-8, zero byte; a single zero byte when empty

  ostrak_sound_config_writer.py DIR   writes DIR/common/OstrakSoundConfig.bin
"""
import os
import struct
import sys


def name(text):
    return b'\0' if not text else b'\1' + text.encode('utf-8') + b'\0'


def names(items):
    return struct.pack('<I', len(items)) + b''.join(name(i) for i in items)


def entry(key, tag, rng, duration, visible, enemy, everybody, repeat, sound):
    return (name(key) + name(tag) + struct.pack('<ff', rng, duration) +
            struct.pack('<BBB', visible, enemy, everybody) + struct.pack('<f', repeat) + name(sound))


def music(key, loop, volume, file_name, limit, last):
    return name(key) + struct.pack('<Bf', loop, volume) + name(file_name) + struct.pack('<ii', limit, last)


def main():
    entries = [entry('Footsteps', 'Noise', 6.0, 0.0, 1, 0, 0, 2.0, 'sfx_step'),
               entry('Footsteps', 'Other', 1.0, 1.0, 0, 0, 0, 0.0, ''),
               entry('Crash', 'Noise', 12.5, -1.0, 0, 1, 1, 0.0, 'sfx_crash')]
    tracks = [music('Calm', 1, 0.8, 'music/calm.ogg', 1, 3),
              music('Tense', 0, 1.0, 'music/tense.ogg', 0, 0),
              music('CalmAgain', 1, 0.5, 'music/calm.ogg', 2, 4)]
    data = struct.pack('<I', len(entries)) + b''.join(entries)
    data += struct.pack('<I', len(tracks)) + b''.join(tracks)
    data += names(['Tense']) + names(['Calm', 'CalmAgain']) + names([]) + names(['Calm'])
    common = os.path.join(sys.argv[1], 'common')
    os.makedirs(common, exist_ok=True)
    with open(os.path.join(common, 'OstrakSoundConfig.bin'), 'wb') as f:
        f.write(struct.pack('<I', len(data)) + data)


if __name__ == '__main__':
    main()
