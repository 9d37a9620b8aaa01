#!/usr/bin/env python3
"""The C library's own rand() after srand(seed), called through ctypes: an
independent source of the draws the spawn system takes with std::rand.

  glibc_rand.py SEED COUNT   -> COUNT values, one a line
"""
import ctypes
import ctypes.util
import sys


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6")
    libc.srand(ctypes.c_uint(int(sys.argv[1])))
    for _ in range(int(sys.argv[2])):
        print(libc.rand())
    return 0


if __name__ == "__main__":
    sys.exit(main())
