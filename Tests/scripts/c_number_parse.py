#!/usr/bin/env python3
"""Reads each argument with the C library's own atoi and strtod (through
ctypes) and prints one line per argument:

  ATOI STRTOD CONSUMED

STRTOD is printed with repr, so it round-trips as a double.

  c_number_parse.py TEXT [TEXT ...]
"""
import ctypes
import ctypes.util
import sys


def main():
    libc = ctypes.CDLL(ctypes.util.find_library('c'))
    libc.atoi.argtypes = [ctypes.c_char_p]
    libc.atoi.restype = ctypes.c_int
    libc.strtod.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]
    libc.strtod.restype = ctypes.c_double
    for text in sys.argv[1:]:
        raw = text.encode()
        buffer = ctypes.create_string_buffer(raw)
        end = ctypes.c_char_p()
        value = libc.strtod(buffer, ctypes.byref(end))
        consumed = ctypes.cast(end, ctypes.c_void_p).value - ctypes.addressof(buffer)
        print('%d %r %d' % (libc.atoi(raw), value, consumed))


if __name__ == '__main__':
    main()
