#!/usr/bin/env python3
"""Independent writer of the item entity's own class level in the compact
binary form (struct, little-endian), at class version 2 or 3.

  item_entity_level_writer.py <version> <file>

The level: the marker 0xDEADD00D and the version, then the properties in
registration order; version 2 data lacks the six properties added in
version 3 ("Story image" to "UseCount"). The entity written holds one
parameter "Hungry" (value 2.5, level 1, previous 0, change id 3, day 7), the
story string "Letter", fuel 0.25 of 1, two reservations, and the raw story
text "Hi!" as three 16-bit units without a terminator.
"""
import struct
import sys


def name(text):
    return b'\0' if not text else b'\1' + text.encode('ascii') + b'\0'


def level(version):
    out = struct.pack('<II', 0xDEADD00D, version)
    out += struct.pack('<I', 0)                                  # Equipment
    out += struct.pack('<IIIi', 0, 0, 0xFFFFFFFF, -1)            # EquipmentContainer
    out += struct.pack('<I', 1) + name('Hungry') + struct.pack('<fiiiiB', 2.5, 1, 0, 3, 7, 0)  # Parameters
    out += struct.pack('<I', 0)                                  # ParametersOnDayBegin
    out += name('Letter')                                        # Story string
    if version >= 3:
        out += name('') + struct.pack('<B', 0) + struct.pack('<i', -1) + name('') + name('') + struct.pack('<i', 0)
    out += struct.pack('<I', 0)                                  # Story Treasure Entities
    out += struct.pack('<I', 0)                                  # ConsumptionMarkers
    out += struct.pack('<ffi', 0.25, 1.0, 2)                     # Fuel, MaxFuel, MaxReservations
    out += struct.pack('<IIII', 0, 0, 0, 0)                      # Activated Items .. ParameterModifiers
    out += struct.pack('<BBB', 0, 0, 0)                          # TurnedOn, ShelterSpecialDoor, NearestActionIconMode
    out += struct.pack('<III', 0, 0, 0)                          # EquippedItems, EquippedTools, ActionsProgressArray
    raw = 'Hi!'.encode('utf-16-le')
    out += struct.pack('<I', len(raw) // 2) + raw                # Story string Raw
    return out


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    open(sys.argv[2], 'wb').write(level(int(sys.argv[1])))
