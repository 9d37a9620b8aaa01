#!/usr/bin/env python3
"""Independent reader of a crafting device's saved state (the crafting
component's compact binary form), written from the record tables with
struct, not from the engine's code. Little-endian, no version headers.

The class levels come in the order of their names: the component base (no
properties), the crafting base, then the crafting component.
  crafting base: State u32, CraftedItemIndex u32, Progress f32,
                 UserCraftElapsedTime f32, UserCraftTotalTime f32,
                 DeviceProgress f32, DeviceCraftElapsedTime f32,
                 DeviceCraftTotalTime f32, ContinueOperatorClass name,
                 BlockedItems container, ProgressUndetermined u8
  crafting:      ItemsToCraft u32, TotalItemsToCraft u32,
                 RemoteConstructionSiteCount u32, CraftedItems container
A name is the byte 0 (empty) or the byte 1, the text and a 0 byte. A
container: Elements (u32 count; per element its name, u32 units and per
unit HP f32 and an Equipped byte), EquippedIdx (u32 count, i32 each),
AcceptedItemSlotsMask u32, SlotCount i32.

  crafting_state_reader.py FILE

prints one "name value" line per field, a container as "NAME:UNITS" words,
then "consumed N of M".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import inventory_model  # noqa: E402


class Reader(inventory_model.Reader):
    """The container reader's struct and name steps, with single values."""

    def value(self, fmt):
        try:
            return self.take(fmt)[0]
        except ValueError as error:
            sys.exit(str(error))

    def container(self):
        words = []
        for _ in range(self.value('I')):
            name = self.name()
            units = self.value('I')
            for _ in range(units):
                self.take('fB')
            words.append('%s:%d' % (name, units))
        for _ in range(self.value('I')):
            self.value('i')
        self.value('I')
        self.value('i')
        return ' '.join(words) if words else '-'


def main():
    r = Reader(open(sys.argv[1], 'rb').read())
    for field in ('State', 'CraftedItemIndex'):
        print('%s %d' % (field, r.value('I')))
    for field in ('Progress', 'UserCraftElapsedTime', 'UserCraftTotalTime', 'DeviceProgress',
                  'DeviceCraftElapsedTime', 'DeviceCraftTotalTime'):
        print('%s %g' % (field, r.value('f')))
    print('ContinueOperatorClass %s' % (r.name() or '-'))
    print('BlockedItems %s' % r.container())
    print('ProgressUndetermined %d' % r.value('B'))
    for field in ('ItemsToCraft', 'TotalItemsToCraft', 'RemoteConstructionSiteCount'):
        print('%s %d' % (field, r.value('I')))
    print('CraftedItems %s' % r.container())
    print('consumed %d of %d' % (r.at, len(r.data)))


if __name__ == '__main__':
    main()
