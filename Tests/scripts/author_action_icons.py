#!/usr/bin/env python3
"""Draws the sample's item-action icon sheet.

    author_action_icons.py SAMPLE_DATA_DIR

Writes textures/UI/ActionIcons.png: 256 x 256 RGBA, 4 x 4 tiles of 64 x 64,
each an icon in the flat style of UI/ItemIcons on a light plate with a
darker rim (the action button's face), with nothing but the standard library
(struct, zlib). Tile i is column i mod 4, row i div 4:

   0 bed (sleep)        1 pot (cook)         2 flame (warm up)   3 door
   4 padlock            5 coins (trade)      6 bowl (eat)        7 axe (chop)
   8 magnifier (search) 9 note (guitar)     10 radio            11 hammer (build)
  12 arrow out (leave) 13 eye (inspect)      14 speech bubble    15 box (take)

Each tile keeps a 4-pixel clear margin, so that the halved mipmap levels of
one tile do not bleed into the next.
"""
import math
import os
import struct
import sys
import zlib

TILE = 64
SIZE = 4 * TILE


class Sheet:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
        self.ox = self.oy = 0

    def tile(self, index):
        self.ox, self.oy = (index % 4) * TILE, (index // 4) * TILE

    def put(self, x, y, colour):
        if 4 <= x < TILE - 4 and 4 <= y < TILE - 4:
            self.pixels[self.oy + y][self.ox + x] = colour + (255,)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def disc(self, cx, cy, r, colour, inner=0.0):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if inner <= d <= r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        length = max(1.0, math.hypot(x1 - x0, y1 - y0))
        for y in range(int(min(y0, y1) - width), int(max(y0, y1) + width + 1)):
            for x in range(int(min(x0, x1) - width), int(max(x0, x1) + width + 1)):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (length * length)))
                if math.hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0))) <= width / 2.0:
                    self.put(x, y, colour)

    def polygon(self, points, colour):
        for y in range(TILE):
            for x in range(TILE):
                px, py, inside = x + 0.5, y + 0.5, False
                for i in range(len(points)):
                    (ax, ay), (bx, by) = points[i], points[i - 1]
                    if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                        inside = not inside
                if inside:
                    self.put(x, y, colour)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.pixels)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(self.pixels[0]), len(self.pixels), 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


WOOD, DARK_WOOD = (150, 98, 58), (96, 62, 36)
STEEL, DARK = (128, 134, 142), (58, 58, 64)
RED, ORANGE, YELLOW = (206, 48, 44), (236, 124, 36), (250, 206, 64)
CREAM, BLUE, GREEN = (232, 222, 196), (70, 140, 220), (86, 128, 70)
GOLD, WHITE = (222, 178, 52), (246, 246, 240)
PLATE = (238, 232, 214)


def plate(s):
    """The button's face under the icon: a light plate with a darker rim,
    so that the button reads as one over any scene."""
    s.rect(4, 4, 60, 60, (150, 140, 118))
    s.rect(6, 6, 58, 58, PLATE)


def draw(s):
    for i in range(16):
        s.tile(i)
        plate(s)

    s.tile(0)  # bed: frame, mattress, pillow, blanket
    s.rect(8, 22, 13, 50, DARK_WOOD)
    s.rect(8, 40, 56, 46, WOOD)
    s.rect(51, 30, 56, 50, DARK_WOOD)
    s.rect(13, 32, 51, 40, CREAM)
    s.rect(14, 27, 24, 33, WHITE)
    s.rect(24, 30, 51, 40, BLUE)

    s.tile(1)  # cooking pot with steam
    s.rect(12, 32, 52, 52, DARK)
    s.rect(8, 30, 56, 34, STEEL)
    s.rect(28, 26, 36, 30, STEEL)
    for x in (20, 32, 44):
        s.line(x, 22, x + 3, 10, 3, (200, 200, 210))

    s.tile(2)  # flame
    s.polygon([(32, 6), (48, 30), (50, 44), (42, 56), (22, 56), (14, 44), (18, 28), (26, 36)], ORANGE)
    s.polygon([(32, 26), (40, 42), (38, 54), (26, 54), (24, 44)], YELLOW)

    s.tile(3)  # door, ajar, with a handle
    s.rect(14, 6, 50, 58, DARK_WOOD)
    s.rect(18, 10, 46, 58, WOOD)
    s.rect(22, 14, 42, 30, DARK_WOOD)
    s.rect(22, 36, 42, 52, DARK_WOOD)
    s.disc(40, 33, 3, GOLD)

    s.tile(4)  # padlock
    s.disc(32, 26, 14, STEEL, inner=9)
    s.rect(14, 28, 50, 56, GOLD)
    s.disc(32, 38, 4, DARK)
    s.rect(30, 40, 34, 49, DARK)

    s.tile(5)  # stacked coins
    for i, (cx, cy) in enumerate(((22, 44), (42, 44), (32, 30))):
        s.disc(cx, cy, 12, (176, 136, 34))
        s.disc(cx, cy, 9, GOLD)
        s.rect(cx - 1, cy - 5, cx + 2, cy + 5, (176, 136, 34))

    s.tile(6)  # bowl with a spoon
    s.line(40, 8, 30, 34, 4, STEEL)
    s.disc(41, 10, 5, STEEL)
    s.polygon([(8, 32), (56, 32), (50, 46), (40, 54), (24, 54), (14, 46)], RED)
    s.rect(8, 30, 56, 34, CREAM)

    s.tile(7)  # axe
    s.line(18, 56, 44, 10, 5, WOOD)
    s.polygon([(34, 8), (56, 14), (54, 32), (44, 26), (40, 16)], STEEL)

    s.tile(8)  # magnifier
    s.line(36, 36, 54, 54, 7, DARK)
    s.disc(26, 26, 17, STEEL, inner=12)
    s.disc(26, 26, 12, (176, 214, 240))

    s.tile(9)  # music note
    s.disc(22, 46, 9, DARK)
    s.disc(44, 40, 9, DARK)
    s.rect(27, 12, 31, 46, DARK)
    s.rect(49, 8, 53, 40, DARK)
    s.polygon([(27, 12), (53, 6), (53, 14), (27, 20)], DARK)

    s.tile(10)  # radio with an aerial
    s.line(40, 24, 52, 6, 3, STEEL)
    s.rect(8, 24, 56, 54, GREEN)
    s.disc(22, 39, 9, DARK)
    s.rect(36, 30, 50, 36, CREAM)
    s.disc(43, 46, 4, CREAM)

    s.tile(11)  # hammer
    s.line(20, 56, 38, 22, 5, WOOD)
    s.polygon([(24, 16), (50, 30), (46, 38), (20, 24)], STEEL)

    s.tile(12)  # leave: a doorway and an arrow out of it
    s.rect(8, 8, 30, 56, DARK)
    s.rect(12, 12, 26, 56, CREAM)
    s.rect(20, 29, 44, 35, GREEN)
    s.polygon([(42, 20), (58, 32), (42, 44)], GREEN)

    s.tile(13)  # eye (inspect)
    s.polygon([(6, 32), (18, 18), (32, 14), (46, 18), (58, 32), (46, 46), (32, 50), (18, 46)], DARK)
    s.polygon([(10, 32), (20, 21), (32, 18), (44, 21), (54, 32), (44, 43), (32, 46), (20, 43)], WHITE)
    s.disc(32, 32, 12, BLUE)
    s.disc(32, 32, 6, DARK)

    s.tile(14)  # speech bubble
    s.disc(32, 28, 22, BLUE)
    s.polygon([(18, 40), (26, 46), (12, 58)], BLUE)
    for x in (22, 32, 42):
        s.disc(x, 28, 3, WHITE)

    s.tile(15)  # a box with an arrow into it (take)
    s.rect(12, 32, 52, 56, WOOD)
    s.rect(12, 32, 52, 36, DARK_WOOD)
    s.rect(29, 6, 35, 22, BLUE)
    s.polygon([(22, 20), (42, 20), (32, 30)], BLUE)


def write(sheet, sample, name):
    """Writes the sheet as the sample's textures/UI/<name>.png and names it."""
    path = os.path.join(sample, "textures", "UI", name + ".png")
    with open(path, "wb") as f:
        f.write(sheet.png())
    print(path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    sheet = Sheet()
    draw(sheet)
    write(sheet, argv[1], "ActionIcons")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
