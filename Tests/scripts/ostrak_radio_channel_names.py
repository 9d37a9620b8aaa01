#!/usr/bin/env python3
"""Reads radio channel name records the way a saved global state holds them
in "AmChannels", from the format description alone (little-endian):

  channel   Events: u32 count, then per event Day (i32) and Log (i32)
  name      the channel's text and its zero byte laid over the events' bytes
            in memory order, 8 bytes per event; bytes after the zero are not
            significant

  ostrak_radio_channel_names.py HEX...   one line "records name" per channel
"""
import struct
import sys


def walk(data):
    count, = struct.unpack_from('<I', data, 0)
    raw = b''.join(struct.pack('<ii', *struct.unpack_from('<ii', data, 4 + 8 * i)) for i in range(count))
    if 4 + 8 * count != len(data):
        raise ValueError('%d bytes left over' % (len(data) - 4 - 8 * count))
    text = raw.split(b'\0', 1)[0].decode('utf-8')
    return count, text


def main():
    for argument in sys.argv[1:]:
        count, text = walk(bytes.fromhex(argument))
        print('%d %s' % (count, text))


if __name__ == '__main__':
    main()
