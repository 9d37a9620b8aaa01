#!/usr/bin/env python3
"""Draws the sample shelter with the OpenGL ES device and with the Metal device
on its stand-in, and compares the two frames; or compares the frames two
played runs of the main road wrote, one on each device.

    ostrak_metal_frames.py OSTRAK SAMPLE_DIR WORK_DIR
    ostrak_metal_frames.py --runs GLES_RUN METAL_RUN

Each run is `--scene SampleShelter --play WAIT --screenshots DIR --every 60`
with a play file that waits 60 frames: on the game clock both devices draw
the same frame of the same game, and frame 60 is compared. The frames, read
by the independent PNG reader, agree within 2 per colour channel on every
pixel (PIXEL_LIMIT) but where the README says why they differ: the Metal
device runs no outline pass, so the OpenGL ES frame's outlines (light added
to the Metal frame's pixels, and the pixels beside them) are left out where
the OpenGL ES outline pass drew (the screen tiles it drew over, which the
host writes beside the frame as "frame-NNNNNN.outline-tiles"; nowhere when
it drew none), as long as they stay outlines (OUTLINE_SHARE of the frame at
most), and so are a few lone pixels on a shape's edge shaded a few levels
apart (LONE_MOST, LONE_LIMIT). The Metal frame turned upside down does not pass (so a
frame stored bottom row first would fail). The Metal run names the stand-in
on its closing line with no validation error. The speaker's portrait above
the intro's line, a textured UI picture, has pixels whose red and blue
differ (a device that swapped them fails).

With --runs, the work directories of ostrak_play_main_road.py's runs on the
two devices: both played the road through, wrote the same frames
("frames/frame-NNNNNN.png", the same played frames on the game clock), and
each pair agrees as above.

The OpenGL ES frame (Mesa) also shows the terminal's label where it stood when
the scene script hung it on an in-world UI entity of its own, before the
terminal's UI controller carried it: the dark panel's rows and right edge,
the title's letters (pixels green above red) and their colours, as that
frame held them (LABEL_* below, read from it by png_reader.py). The
controller draws its world UI after the full-screen effects, which leaves
the title a few levels darker under the intro's dimming: the colours are
compared within a few levels and the letters' antialiased edge within a few
pixels, their place exactly.
"""
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402

SIZE = (640, 360)
PIXEL_LIMIT = 2
# The outline pass draws over the marked ones of 40 x 24 screen tiles.
TILE_COLUMNS, TILE_ROWS = 40, 24
# The most of a frame the OpenGL ES device's outlines may cover.
OUTLINE_SHARE = 0.01
# Lone pixels on a shape's edge that the two devices' arithmetic shades a
# few levels apart (no pixel beside one differs): at most LONE_MOST a frame,
# each within LONE_LIMIT.
LONE_MOST = 4
LONE_LIMIT = 16

# The terminal's label in the 640 x 360 frame of the scene's own view: right
# of the HUD's weapon button (x < 54), which covers its left end.
LABEL_X = (54, 190)
# The panel's first and last row, and the right end of each of its rows.
LABEL_ROWS = (165, 194)
LABEL_RIGHT = [177] * 6 + [178] * 6 + [179] * 6 + [180] * 6 + [181] * 5 + [182]
# The title's letters (rows 174 to 187, columns 54 to 163): a hex bit mask
# per row, the leftmost column the highest bit.
LABEL_TEXT_AT = (54, 174)
LABEL_TEXT = ["fe7ff1ff03c03c38701807806000", "fc7fe1ffc1e03c38781807c07000", "803000c1c1f07c187c1c06c07000",
              "c03000c0e1f06e187e0c06e03000", "c03800e0e0d86e1c370c0e603000", "c03ff8e1e0cc661c338c0e303000",
              "e01ff87fc0ce660c318e0c383800", "6018007fc0e6670c38ce0c183800", "601c0070e063e70e38660ffc1800",
              "700c00307063e30e18761ffe1800", "300c00303871c306183f1c061800", "300e00381c30c3861c1f18071c00",
              "3807fe180c3003871c0f18039ffc", "3807ff18063001870c0718018ffc"]
LABEL_TEXT_WIDTH = 110
# Mean R, G, B of the letters and of the panel.
LABEL_TEXT_COLOUR = (8.8, 28.6, 11.0)
LABEL_PANEL_COLOUR = (2.1, 2.3, 2.1)


# The frame compared: the 60th, which the play's wait ends on.
COMPARED = 60


def draw(ostrak, sample, work, device):
    frames = os.path.join(work, "frames-" + device)
    os.makedirs(frames)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    play = os.path.join(work, "wait.play")
    with open(play, "w") as f:
        f.write("wait %d\n" % COMPARED)
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents-" + device), "--size", "%dx%d" % SIZE, "--scene", "SampleShelter",
               "--play", play, "--uncapped", "--device", device, "--screenshots", frames, "--every", str(COMPARED)]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = done.stdout + done.stderr
    with open(os.path.join(work, device + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), os.path.join(frames, "frame-%06d.png" % COMPARED)


def outline_tiles(shot):
    """The tiles the OpenGL ES outline pass drew over in the frame at SHOT
    (24 rows of 40, the top row first), or None when it drew none."""
    path = shot[:-len(".png")] + ".outline-tiles"
    if not os.path.exists(path):
        return None
    with open(path) as f:
        rows = [line.rstrip("\n") for line in f]
    if len(rows) != TILE_ROWS or any(len(r) != TILE_COLUMNS or set(r) - set("#.") for r in rows):
        raise ValueError("%s is not %d rows of %d tiles" % (path, TILE_ROWS, TILE_COLUMNS))
    return rows


def tile_pixels(tiles, height, width):
    """The pixels (a boolean height x width array) of the marked tiles."""
    within = numpy.zeros((height, width), dtype=bool)
    for r, row in enumerate(tiles or ()):
        for c, mark in enumerate(row):
            if mark == "#":
                within[r * height // TILE_ROWS:-(-(r + 1) * height // TILE_ROWS),
                       c * width // TILE_COLUMNS:-(-(c + 1) * width // TILE_COLUMNS)] = True
    return within


# The speaker's portrait (frame and picture) in the 640 x 360 frame: columns
# and rows, first and last.
PORTRAIT_X = (288, 351)
PORTRAIT_Y = (24, 103)


def pixels(path):
    """The frame's R, G, B as a height x width x 3 array of ints."""
    width, height, rows = png_reader.read(path)
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4)[:, :, :3].astype(int)


def outlines_and_strays(gles, metal, tiles=None):
    """The pixels (boolean height x width arrays) of the OpenGL ES frame's
    outlines, and those beyond PIXEL_LIMIT elsewhere. An outline lies where
    the outline pass drew (TILES, as outline_tiles reads them; None: it drew
    nowhere) and adds light: a pixel there differing by more than the limit
    where no channel of the OpenGL ES frame is darker (beyond the limit) is
    one, and so are the pixels beside it there (the outline's soft inner
    edge)."""
    difference = gles - metal
    within = tile_pixels(tiles, gles.shape[0], gles.shape[1])
    apart = (numpy.abs(difference) > PIXEL_LIMIT).any(axis=2)
    outline = apart & (difference >= -PIXEL_LIMIT).all(axis=2) & within
    near = outline.copy()
    near[1:, :] |= outline[:-1, :]
    near[:-1, :] |= outline[1:, :]
    near[:, 1:] |= near[:, :-1].copy()
    near[:, :-1] |= near[:, 1:].copy()
    near &= within
    strays = apart & ~near
    # A lone pixel, shaded a little apart, with no differing pixel around it.
    padded = numpy.pad(apart, 1)
    around = sum(padded[1 + dy:padded.shape[0] - 1 + dy, 1 + dx:padded.shape[1] - 1 + dx]
                 for dy in (-1, 0, 1) for dx in (-1, 0, 1) if dy or dx)
    lone = strays & (around == 0) & (numpy.abs(difference).max(axis=2) <= LONE_LIMIT)
    if lone.sum() <= LONE_MOST:
        strays &= ~lone
    return outline, strays


def frame_faults(gles, metal, tiles=None):
    """What differs between the two devices' frames beyond what the README
    names, in a line each (none when they agree). TILES: where the OpenGL ES
    outline pass drew (None: nowhere)."""
    if gles.shape != metal.shape:
        return ["the frames are %s and %s" % (gles.shape, metal.shape)]
    outline, strays = outlines_and_strays(gles, metal, tiles)
    faults = []
    if strays.any():
        ys, xs = numpy.nonzero(strays)
        worst = numpy.abs(gles - metal).max(axis=2)[strays].max()
        faults.append("%d pixels differ by more than %d outside the outlines (up to %d, x %d to %d, y %d to %d; "
                      "first at %d, %d: OpenGL ES %s, Metal %s)" %
                      (len(xs), PIXEL_LIMIT, worst, xs.min(), xs.max(), ys.min(), ys.max(), xs[0], ys[0],
                       gles[ys[0], xs[0]].tolist(), metal[ys[0], xs[0]].tolist()))
    if outline.sum() > OUTLINE_SHARE * outline.size:
        faults.append("%d pixels are lighter on OpenGL ES alone: more than outlines" % outline.sum())
    return faults


def portrait_faults(gles):
    """A portrait whose red and blue are alike everywhere tells nothing of a
    swap."""
    portrait = gles[PORTRAIT_Y[0]:PORTRAIT_Y[1] + 1, PORTRAIT_X[0]:PORTRAIT_X[1] + 1]
    if numpy.abs(portrait[:, :, 0] - portrait[:, :, 2]).max() <= 20:
        return ["the portrait has no pixel whose red and blue differ: it tells nothing"]
    return []


FRAME = re.compile(r"^frame-(\d+)\.png$")


def compare_runs(gles_run, metal_run):
    """The frames of the main road played on each device, pair by pair."""
    faults = []
    frames = []
    for run in (gles_run, metal_run):
        try:
            with open(os.path.join(run, "play.log"), errors="replace") as f:
                log = f.read()
            names = sorted(n for n in os.listdir(os.path.join(run, "frames")) if FRAME.match(n))
        except OSError as error:
            return ["%s holds no played run: %s" % (run, error)]
        if not re.search(r"the script .*MainRoad\.play played through", log):
            faults.append("%s: the road was not played through" % run)
        frames.append(names)
    if faults:
        return faults
    if frames[0] != frames[1]:
        only = sorted(set(frames[0]) ^ set(frames[1]))
        return ["the runs wrote different frames (%d and %d; %s in one only)" %
                (len(frames[0]), len(frames[1]), only[:5])]
    if len(frames[0]) < 100:
        return ["only %d frames written" % len(frames[0])]
    outlined = 0
    for name in frames[0]:
        gles, metal = (pixels(os.path.join(run, "frames", name)) for run in (gles_run, metal_run))
        tiles = outline_tiles(os.path.join(gles_run, "frames", name))
        found = frame_faults(gles, metal, tiles)
        faults += ["%s: %s" % (name, fault) for fault in found]
        outlined += bool(outlines_and_strays(gles, metal, tiles)[0].any())
    print("%d frames compared, %d of them with outlines on OpenGL ES alone" % (len(frames[0]), outlined))
    return faults


def label_faults(rows, log):
    """What differs in the terminal's label from where and how it was drawn."""
    faults = []
    if not any(l.startswith("Sample shelter: terminal labelled") for l in log):
        faults.append("the log has no line of the terminal's label")

    def rgb(x, y):
        return rows[y][4 * x], rows[y][4 * x + 1], rows[y][4 * x + 2]

    def letter(x, y):
        r, g, _ = rgb(x, y)
        return g - r > 8

    def label(x, y):
        return letter(x, y) or max(rgb(x, y)) <= 6

    # (The terminal's scrolling screen begins a few rows below the panel.)
    covered = [y for y in range(LABEL_ROWS[0] - 5, LABEL_ROWS[1] + 4)
               if any(label(x, y) for x in range(*LABEL_X))]
    if not covered or (covered[0], covered[-1]) != LABEL_ROWS:
        faults.append("the label's panel covers rows %s, not %s" % (covered[:1] + covered[-1:], LABEL_ROWS))
        return faults
    right = [max(x for x in range(*LABEL_X) if label(x, y)) for y in range(LABEL_ROWS[0], LABEL_ROWS[1] + 1)]
    off = [(y, r, e) for y, r, e in zip(range(LABEL_ROWS[0], LABEL_ROWS[1] + 1), right, LABEL_RIGHT) if abs(r - e) > 1]
    if off:
        faults.append("the label's panel ends elsewhere (row, right end, expected): %s" % off[:6])
    x0, y0 = LABEL_TEXT_AT
    expected = set()
    for dy, bits in enumerate(LABEL_TEXT):
        value = int(bits, 16)
        width = 4 * len(bits)
        expected.update((x0 + i, y0 + dy) for i in range(LABEL_TEXT_WIDTH) if value >> (width - 1 - i) & 1)
    found = {(x, y) for y in range(LABEL_ROWS[0], LABEL_ROWS[1] + 1) for x in range(*LABEL_X) if letter(x, y)}
    missing, extra = expected - found, found - expected
    if len(missing) > 0.05 * len(expected) or len(extra) > 0.05 * len(expected):
        faults.append("the title's %d letter pixels: %d missing, %d elsewhere (e.g. %s)" %
                      (len(expected), len(missing), len(extra), sorted(missing | extra)[:6]))
    shared = expected & found
    panel = {(x, y) for y in range(LABEL_ROWS[0], LABEL_ROWS[1] + 1) for x in range(*LABEL_X)
             if label(x, y) and not letter(x, y)}
    for name, pixels, colour, limit in (("title", shared, LABEL_TEXT_COLOUR, 4.0),
                                        ("panel", panel, LABEL_PANEL_COLOUR, 2.0)):
        if not pixels:
            continue
        mean = [sum(rgb(x, y)[c] for x, y in pixels) / len(pixels) for c in range(3)]
        if any(abs(m - e) > limit for m, e in zip(mean, colour)):
            faults.append("the label's %s is drawn in %s, not %s" %
                          (name, ["%.1f" % m for m in mean], list(colour)))
    return faults


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--runs":
        faults = compare_runs(sys.argv[2], sys.argv[3])
        for fault in faults[:20]:
            print(fault)
        return 1 if faults else 0
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    frames = {}
    shots = {}
    for device in ("gles", "metal"):
        code, log, shot = draw(ostrak, sample, work, device)
        shots[device] = shot
        if code != 0 or not os.path.exists(shot):
            print("the %s run (exit %d) wrote no frame:\n%s" % (device, code, "\n".join(log[-30:])))
            return 1
        if device == "metal":
            closing = [l for l in log if l.startswith("Ostrak: ") and " frames in " in l]
            if not closing or "on the Metal stand-in (0 validation errors) device" not in closing[-1]:
                print("the Metal run does not close on the stand-in without validation errors: %r" % closing[-1:])
                return 1
        width, height, rows = png_reader.read(shot)
        if (width, height) != SIZE:
            print("the %s frame is %dx%d" % (device, width, height))
            return 1
        frames[device] = pixels(shot)
        if device == "gles":
            faults = label_faults(rows, log)
            if faults:
                print("the terminal's label:\n" + "\n".join(faults))
                return 1
    faults = portrait_faults(frames["gles"])
    if faults:
        print("the speaker's portrait:\n" + "\n".join(faults))
        return 1
    tiles = outline_tiles(shots["gles"])
    faults = frame_faults(frames["gles"], frames["metal"], tiles)
    if faults:
        print("the Metal frame differs from the OpenGL ES frame:\n" + "\n".join(faults))
        return 1
    if not frame_faults(frames["gles"], frames["metal"][::-1], tiles):
        print("the Metal frame turned upside down still passes: the comparison tells nothing")
        return 1
    print("the frames agree within %d per pixel (the outline pass drew over %d tiles)" %
          (PIXEL_LIMIT, sum(row.count("#") for row in tiles or ())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
