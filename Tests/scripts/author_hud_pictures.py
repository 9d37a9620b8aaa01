#!/usr/bin/env python3
"""Draws the sample's HUD pictures.

    author_hud_pictures.py SAMPLE_DATA_DIR

Writes, with nothing but the standard library:

textures/UI/WeaponIcons.png, the icons of the HUD's weapon buttons:
256 x 256 RGBA, 4 x 4 tiles of 64 x 64
in the flat style of UI/ActionIcons (the same plate under each icon). A
weapon button shows tile
`WeaponImageIndex` of its item, plus the melee weapon's index when a gun is
shown with the melee weapon carried beside it; the bare hands ("Fists")
have no item and show tile 0:

   0 fists               1 knife              2 crowbar            3 pistol
   4 pistol and knife    5 pistol and crowbar

The other tiles are left clear.

textures/UI/ClockDisc.png, the phone HUD's clock: 512 x 64, eight tiles of
64 x 64 in white (the recipe's colours tint them): 0 a whole disc (the
dial), 1 its left half, 2 its right half, 3 a ring (the rim), 4 the left
half and a pixel past the middle (the mask), the others clear. The
clock's first half disc turns the left half over the dial under the mask
in the dial's colour (wider than the half it hides, so that no seam of it
shows at the middle), the second turns the right half above that, so that
the day's part gone fills the dial.

textures/UI/DayBanner.png, the day card's banner when the day has no
picture of its own: 256 x 64, a night sky over the town's roofs.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from author_action_icons import DARK, STEEL, Sheet, plate, write  # noqa: E402

SKIN, SKIN_DARK = (226, 172, 130), (168, 116, 80)
GRIP, RED = (70, 48, 32), (196, 40, 36)


def fist(s):
    """A clenched fist seen from the front: four knuckles over the palm and
    the thumb folded across them."""
    s.rect(16, 26, 48, 52, SKIN)
    for x in (16, 24, 32, 40):
        s.disc(x + 4, 24, 5, SKIN)
        s.line(x + 8, 20, x + 8, 32, 1, SKIN_DARK)
    s.rect(14, 34, 40, 42, SKIN_DARK)
    s.rect(15, 35, 39, 41, SKIN)
    s.rect(20, 52, 44, 58, SKIN_DARK)


def knife(s, scale=1.0, dx=0, dy=0):
    def p(x, y):
        return dx + x * scale, dy + y * scale
    s.polygon([p(10, 50), p(44, 16), p(50, 12), p(46, 20), p(18, 54)], STEEL)
    s.line(*p(14, 46), *p(22, 54), max(1, 2 * scale), DARK)
    s.line(*p(16, 52), *p(6, 60), max(2, 6 * scale), GRIP)


def crowbar(s, scale=1.0, dx=0, dy=0):
    def p(x, y):
        return dx + x * scale, dy + y * scale
    s.line(*p(14, 56), *p(42, 12), max(2, 5 * scale), RED)
    s.line(*p(42, 12), *p(52, 10), max(2, 5 * scale), RED)
    s.line(*p(14, 56), *p(8, 52), max(2, 5 * scale), RED)


def pistol(s):
    s.rect(10, 18, 52, 28, DARK)
    s.rect(44, 14, 50, 18, DARK)
    s.polygon([(18, 28), (30, 28), (26, 52), (12, 52)], GRIP)
    s.rect(28, 28, 34, 36, DARK)


def clock(s):
    """The clock's discs, antialiased at their edge."""
    for i, (x0, x1) in enumerate(((0, 64), (0, 32), (32, 64), (0, 64), (0, 33))):
        for y in range(64):
            for x in range(x0, x1):
                d = ((x + 0.5 - 32) ** 2 + (y + 0.5 - 32) ** 2) ** 0.5
                a = max(0.0, min(1.0, 31.0 - d))
                if i == 3:
                    a = min(a, max(0.0, min(1.0, d - 26.0)))
                if a > 0:
                    s.pixels[y][64 * i + x] = (255, 255, 255, int(round(255 * a)))


def banner(s):
    """Night falling: the sky from deep blue to a pale blue at the horizon,
    the roofs black against it (cool, so that nothing of it reads as the
    shelter's warm paint)."""
    top, bottom = (22, 28, 62), (96, 118, 158)
    for y in range(64):
        t = y / 63.0
        c = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
        for x in range(256):
            s.pixels[y][x] = c + (255,)
    roofs = [(0, 40), (18, 34), (30, 46), (52, 30), (60, 22), (66, 30), (84, 38), (110, 28), (124, 36),
             (150, 24), (156, 14), (162, 24), (178, 34), (200, 26), (222, 40), (240, 32), (256, 38)]
    for (xa, ya), (xb, yb) in zip(roofs, roofs[1:]):
        for x in range(xa, xb):
            h = ya if x < (xa + xb) // 2 else yb
            for y in range(h, 64):
                s.pixels[y][x] = (18, 16, 22, 255)


def draw(s):
    for i in range(6):
        s.tile(i)
        plate(s)
    s.tile(0)
    fist(s)
    s.tile(1)
    knife(s)
    s.tile(2)
    crowbar(s)
    s.tile(3)
    pistol(s)
    s.tile(4)
    pistol(s)
    knife(s, 0.5, 28, 28)
    s.tile(5)
    pistol(s)
    crowbar(s, 0.5, 28, 28)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for name, width, height, paint in (("WeaponIcons", 256, 256, draw), ("ClockDisc", 512, 64, clock),
                                       ("DayBanner", 256, 64, banner)):
        sheet = Sheet()
        sheet.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]
        paint(sheet)
        write(sheet, argv[1], name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
