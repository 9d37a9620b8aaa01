#!/usr/bin/env python3
"""Independent writer of the global game state (OstrakGlobalState) in its
compact binary form as a version-1 block (no 0xDEADD00D marker), written with
struct from the record tables, not from the engine's code. Little-endian.

Version-1 property order: HomeEntities, GlobalInventory, ShelterLocationState,
UnlockedScavengeLocations, WinterLocationsData, CurrentDay, TownName,
ScavengeLocationStates, ScavengeTime, Victory, ConstantGlobalItemModifiers,
LocationStates, "Ilness Probability Table", "Freeze Probability Table",
IsWinter, IsWinterEffects, GameSetup, FmChannels, AmChannels, LogCounter,
LastUnlockedLocationGroup, LastDayOverallState, AverageDepression, Finished.
(Escaped, KV1_AlternateVictory and everything after Finished are later.)

The inventory and the game setup belong to other records; their bytes are
given on the command line as hex.

  ostrak_global_state_writer.py write1 FILE INVENTORY_HEX SETUP_HEX
"""
import struct
import sys


def name(text):
    return b'\0' if not text else b'\1' + text.encode('utf-8') + b'\0'


def count(n):
    return struct.pack('<I', n)


def guid(first, last):
    return bytes([first] + [0] * 14 + [last])


def bits(n, pattern):
    """n bits, bit i set when pattern(i); u32 bit count then ceil(n/32) words."""
    words = [0] * ((n + 31) // 32)
    for i in range(n):
        if pattern(i):
            words[i // 32] |= 1 << (i % 32)
    return count(n) + b''.join(struct.pack('<I', w) for w in words)


def entity_container(states, empty):
    out = count(len(states)) + b''.join(states)
    out += count(0)  # DisabledEntities
    return out + struct.pack('<B', 1 if empty else 0)


def entity_state(first, template_last, state, components, flags):
    out = guid(first, 0x10) + guid(0x20, template_last)
    out += count(len(state)) + state
    out += count(len(components))
    for data in components:
        out += name('') + count(len(data)) + data
    return out + struct.pack('<I', flags)


def write1(path, inventory, setup):
    out = b''
    # HomeEntities: one dweller away scavenging, with two component records.
    out += entity_container([entity_state(1, 2, b'\xAA\xBB\xCC', [b'\x01', b'\x02\x03'], 1)], False)
    out += inventory
    # ShelterLocationState: 40 rooms, every third revealed.
    out += bits(40, lambda i: i % 3 == 0)
    out += count(1) + name('Harbour') + struct.pack('<I', 2)   # UnlockedScavengeLocations
    out += count(1) + name('Harbour') + struct.pack('<I', 1)   # WinterLocationsData
    out += struct.pack('<I', 7)                                 # CurrentDay
    out += name('Central Europe')                               # TownName
    # ScavengeLocationStates: one visited location.
    loc = name('Harbour') + bits(40, lambda i: i in (0, 31, 32, 39))
    loc += struct.pack('<fIII', 0.75, 12, 6, 2)   # ScavengeProgress, OriginalItemCount, VisitedOnDay, VisitCount
    loc += entity_container([], True)
    loc += count(1) + name('Mood') + name('Angry')   # PreservedAIValues
    loc += count(1) + guid(9, 9)                     # RemovedEntities
    out += count(1) + loc
    out += struct.pack('<f', 90.5)                   # ScavengeTime
    out += struct.pack('<B', 1)                      # Victory
    out += count(1) + name('Radio')                  # ConstantGlobalItemModifiers
    out += count(0)                                  # LocationStates
    out += count(2) + struct.pack('<ff', 0.25, 0.5)  # Ilness Probability Table
    out += count(0)                                  # Freeze Probability Table
    out += struct.pack('<BB', 1, 0)                  # IsWinter, IsWinterEffects
    out += setup
    out += count(1) + count(2) + struct.pack('<iiii', 3, 1, 0, 0)  # FmChannels
    am = b'Radio1\0\0'                               # AmChannels: the name as text
    out += count(1) + count(1) + am
    out += struct.pack('<ii', 1, 2)                  # LogCounter, LastUnlockedLocationGroup
    out += struct.pack('<ff', 0.5, 0.0)              # LastDayOverallState, AverageDepression
    out += struct.pack('<B', 0)                      # Finished
    open(path, 'wb').write(out)


def main():
    if sys.argv[1] == 'write1':
        write1(sys.argv[2], bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4]))
    else:
        sys.exit('unknown command')


if __name__ == '__main__':
    main()
