#!/usr/bin/env python3
"""The words a C loop of sscanf(text, "%s%c") reads, through glibc itself.

The loop keeps reading while the character after a word is a blank; any
other character there (or the end of the text) ends it after that word.
Prints one word a line, then "end". The text comes as a Python string
literal (so tabs and line breaks can be passed): sscanf_words.py "'a\\tb'"
"""
import ast
import ctypes
import ctypes.util
import sys


def main():
    text = ast.literal_eval(sys.argv[1]).encode()
    libc = ctypes.CDLL(ctypes.util.find_library('c'))
    word = ctypes.create_string_buffer(len(text) + 1)
    after = ctypes.c_char()
    used = ctypes.c_int()
    rest = text
    while True:
        read = libc.sscanf(rest, b'%s%c%n', word, ctypes.byref(after), ctypes.byref(used))
        if read < 1:
            break
        print(word.value.decode())
        if read < 2 or after.value != b' ':
            break
        rest = rest[used.value:]
    print('end')


if __name__ == '__main__':
    main()
