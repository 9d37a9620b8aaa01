#!/usr/bin/env python3
"""Values of DirectInput key codes and XInput button bits as Debian's
mingw-w64-common headers define them, read independently of the engine.

    input_constants_reference.py NAME...

prints "NAME VALUE" for each name, or "NAME missing" for a name neither
header defines. The headers' own aliases (one #define naming another) are
followed. MinGW's dinput.h names scan code 0x90 DIK_CIRCUMFLEX only, the
Japanese keyboard's key on it; DirectX's header names the same code
DIK_PREVTRACK, so that name is looked up as DIK_CIRCUMFLEX.
"""
import re
import sys

HEADERS = ["/usr/share/mingw-w64/include/dinput.h", "/usr/share/mingw-w64/include/xinput.h"]
SAME_CODE = {"DIK_PREVTRACK": "DIK_CIRCUMFLEX"}

definitions = {}
for path in HEADERS:
    with open(path, encoding="latin-1") as header:
        for match in re.finditer(r"^#define\s+((?:DIK|XINPUT_GAMEPAD)_\w+)\s+(\w+)", header.read(), re.M):
            definitions.setdefault(match.group(1), match.group(2))


def value(name, depth=0):
    text = definitions.get(SAME_CODE.get(name, name))
    if text is None or depth > 4:
        return None
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+|\d+", text):
        return int(text, 0)
    return value(text, depth + 1)


for name in sys.argv[1:]:
    v = value(name)
    print("%s %s" % (name, "missing" if v is None else v))
