#!/usr/bin/env python3
"""Independent writer of "BinFont" files, and reader of the font compiler's.

BinFont layout (little-endian, no padding):
  u32 magic 0x23F20AE3, u32 version 6, u8 two-bytes-per-texel, u32 page count P,
  P x u32 page heights, P page blocks (1024 x height x (2 or 1) bytes),
  u32 glyph count G, G x 16-byte glyphs (u32 code, u8 page, i8 x offset,
  i8 y offset, u8 advance, u16 left, u16 right, u16 top, u16 bottom),
  sorted by code, then u32 line height.

Usage:
  binfont_fixture.py write <dir>   writes <dir>/<variant>.BinFont for the
      variants good, two-byte, empty, version5, version7, truncated,
      page-out-of-range, unsorted, duplicate, outside-page, huge-pages,
      huge-glyphs
  binfont_fixture.py render <size> <text> <x> <baseline> <width> <y0> <y1>
      prints the coverage (0-255) of rows y0 to y1 - 1, columns 0 to width - 1,
      of the text drawn by FreeType (DejaVu Sans) with the pen starting at x
      on the baseline: each glyph's bitmap at pen + bitmap_left, its top row
      bitmap_top above the baseline, the pen moving by the advance; images
      that overlap are composited as alpha over alpha.
  binfont_fixture.py check <BinFont> <size> <text>   reads a compiled font,
      checks every glyph against FreeType's rendering of DejaVu Sans at that
      pixel size and prints "width0 width1 lineheight" of the text: the
      measure without and with the last advance kept.
"""
import struct
import sys

MAGIC, VERSION, PAGE_WIDTH = 0x23F20AE3, 6, 1024


def glyph(code, page, ox, oy, adv, left, right, top, bottom):
    return struct.pack("<IBbbBHHHH", code, page, ox, oy, adv, left, right, top, bottom)


def binfont(pages, glyphs, line_height, two_bytes=False, version=VERSION, page_count=None):
    out = struct.pack("<IIBI", MAGIC, version, 1 if two_bytes else 0,
                      len(pages) if page_count is None else page_count)
    for height, _ in pages:
        out += struct.pack("<I", height)
    for height, fill in pages:
        out += bytes([fill]) * (PAGE_WIDTH * height * (2 if two_bytes else 1))
    out += struct.pack("<I", len(glyphs)) + b"".join(glyphs) + struct.pack("<I", line_height)
    return out


# Glyphs of the good font: 'A' (65) and 'B' (66) on page 0, 'C' on page 1.
GOOD_GLYPHS = [
    glyph(65, 0, 1, 10, 9, 2, 9, 2, 14),
    glyph(66, 0, -2, 9, 8, 11, 17, 2, 13),
    glyph(67, 1, 0, 8, 7, 2, 8, 2, 10),
]


def variants():
    good_pages = [(16, 0x11), (12, 0x22)]
    v = {
        "good": binfont(good_pages, GOOD_GLYPHS, 15),
        "two-byte": binfont(good_pages, GOOD_GLYPHS, 15, two_bytes=True),
        "empty": binfont([], [], 0),
        "version5": binfont(good_pages, GOOD_GLYPHS, 15, version=5),
        "version7": binfont(good_pages, GOOD_GLYPHS, 15, version=7),
        "page-out-of-range": binfont(good_pages, GOOD_GLYPHS[:2] + [glyph(67, 2, 0, 8, 7, 2, 8, 2, 10)], 15),
        "unsorted": binfont(good_pages, [GOOD_GLYPHS[1], GOOD_GLYPHS[0], GOOD_GLYPHS[2]], 15),
        "duplicate": binfont(good_pages, [GOOD_GLYPHS[0], GOOD_GLYPHS[0], GOOD_GLYPHS[2]], 15),
        "outside-page": binfont(good_pages, GOOD_GLYPHS[:2] + [glyph(67, 1, 0, 8, 7, 2, 8, 2, 13)], 15),
        "outside-width": binfont(good_pages, GOOD_GLYPHS[:2] + [glyph(67, 1, 0, 8, 7, 1020, 1025, 2, 10)], 15),
        # Counts far beyond the bytes that follow.
        "huge-pages": struct.pack("<IIBI", MAGIC, VERSION, 0, 0x40000000) + b"\0" * 64,
        "huge-glyphs": binfont([(4, 0)], [], 15)[:-8] + struct.pack("<I", 0x10000000) + b"\0" * 20,
    }
    good = v["good"]
    v["truncated"] = good[:len(good) - 20]
    v["truncated-page"] = good[:25 + PAGE_WIDTH * 10]
    return v


def write(directory):
    for name, data in variants().items():
        with open("%s/%s.BinFont" % (directory, name), "wb") as f:
            f.write(data)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, two, count = struct.unpack_from("<IIBI", data, 0)
    assert magic == MAGIC and version == VERSION and two in (0, 1), (hex(magic), version, two)
    at = 13
    heights = list(struct.unpack_from("<%dI" % count, data, at))
    at += 4 * count
    pages = []
    for h in heights:
        size = PAGE_WIDTH * h * (2 if two else 1)
        pages.append(data[at:at + size])
        at += size
    (glyph_count,) = struct.unpack_from("<I", data, at)
    at += 4
    glyphs = [struct.unpack_from("<IBbbBHHHH", data, at + 16 * i) for i in range(glyph_count)]
    at += 16 * glyph_count
    (line_height,) = struct.unpack_from("<I", data, at)
    assert at + 4 == len(data), "trailing bytes"
    return two, heights, pages, glyphs, line_height


def check(path, size, text):
    freetype = import_freetype()
    two, heights, pages, glyphs, line_height = read(path)
    codes = [g[0] for g in glyphs]
    assert codes == sorted(set(codes)), "codes not strictly ascending"
    face = freetype.Face(find_dejavu())
    face.set_pixel_sizes(0, size)
    by_code = {}
    for code, page, ox, oy, adv, left, right, top, bottom in glyphs:
        assert page < len(heights) and right <= PAGE_WIDTH and bottom <= heights[page]
        face.load_char(chr(code), freetype.FT_LOAD_RENDER)
        g = face.glyph
        assert adv == (g.advance.x + 32) >> 6, (code, adv, g.advance.x)
        if not two:
            assert (right - left, bottom - top) == (g.bitmap.width, g.bitmap.rows), (code, right - left, g.bitmap.width)
            assert (ox, oy) == (g.bitmap_left, g.bitmap_top), (code, ox, g.bitmap_left)
            # The image is FreeType's bitmap, with two empty texels around it.
            page_bytes = pages[page]
            buf = g.bitmap.buffer
            for row in range(g.bitmap.rows):
                line = page_bytes[(top + row) * PAGE_WIDTH + left:(top + row) * PAGE_WIDTH + right]
                want = bytes(buf[row * g.bitmap.pitch:row * g.bitmap.pitch + g.bitmap.width])
                assert line == want, (code, row)
            if left >= 2 and top >= 2:
                ring = page_bytes[(top - 2) * PAGE_WIDTH + left - 2:(top - 2) * PAGE_WIDTH + right + 2]
                assert ring == bytes(len(ring)), (code, "ring")
        by_code[code] = (adv, right - left)
    # MeasureTextW of the text: the sum of advances, the last counted by its
    # image width (flags 0) or by its advance (flags 1).
    units = [by_code[ord(c)] for c in text if ord(c) in by_code]
    full = sum(a for a, _ in units)
    width0 = full - units[-1][0] + units[-1][1] if units else 0
    print(width0, full, line_height)


def render(size, text, x, baseline, width, y0, y1):
    freetype = import_freetype()
    face = freetype.Face(find_dejavu())
    face.set_pixel_sizes(0, size)
    rows = [[0.0] * width for _ in range(y1 - y0)]
    pen = x
    for ch in text:
        face.load_char(ch, freetype.FT_LOAD_RENDER)
        g = face.glyph
        b = g.bitmap
        for r in range(b.rows):
            y = baseline - g.bitmap_top + r
            if not y0 <= y < y1:
                continue
            for c in range(b.width):
                px = pen + g.bitmap_left + c
                if 0 <= px < width:
                    a = b.buffer[r * b.pitch + c] / 255.0
                    old = rows[y - y0][px]
                    rows[y - y0][px] = a + old * (1.0 - a)
        pen += (g.advance.x + 32) >> 6
    for row in rows:
        print(" ".join(str(int(v * 255.0 + 0.5)) for v in row))


def import_freetype():
    try:
        import freetype
    except ImportError:
        # Debian's binding lives with the system interpreter's packages.
        sys.path.append("/usr/lib/python3/dist-packages")
        import freetype
    return freetype


def find_dejavu():
    import subprocess
    path = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], capture_output=True, text=True).stdout
    return path.strip()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    elif len(sys.argv) == 9 and sys.argv[1] == "render":
        render(int(sys.argv[2]), sys.argv[3], *[int(v) for v in sys.argv[4:9]])
    elif len(sys.argv) == 5 and sys.argv[1] == "check":
        check(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit(__doc__)
