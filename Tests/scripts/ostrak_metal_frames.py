#!/usr/bin/env python3
"""Draws the sample shelter with the OpenGL ES device and with the Metal device
on its stand-in, and compares the two frames.

    ostrak_metal_frames.py OSTRAK SAMPLE_DIR WORK_DIR

Each run is `--scene SampleShelter --play WAIT --screenshot` with a play file
that waits 60 frames: on the game clock both devices draw the same frame of
the same game. The frames, read by the independent PNG reader, differ by
less than 3/255 on average over the colour channels; the Metal frame turned
upside down does not (so a frame stored bottom row first would fail). The
pixels on which they differ by more than 2 are counted and placed, and told
apart when red and blue are swapped over and nothing else; the bound of 2
takes over once the two devices draw the same frame within 2 per pixel
(PIXEL_LIMIT). The Metal run names the stand-in on its closing line with no
validation error. The speaker's portrait above the intro's line, a textured
UI picture, agrees pixel for pixel within 2 per channel, and its red and
blue differ (a device that swapped them fails).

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
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402

SIZE = (640, 360)
LIMIT = 3.0 / 255.0
PIXEL_LIMIT = 2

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


def draw(ostrak, sample, work, device):
    shot = os.path.join(work, device + ".png")
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    play = os.path.join(work, "wait.play")
    with open(play, "w") as f:
        f.write("wait 60\n")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents-" + device), "--size", "%dx%d" % SIZE, "--scene", "SampleShelter",
               "--play", play, "--uncapped", "--device", device, "--screenshot", shot]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = done.stdout + done.stderr
    with open(os.path.join(work, device + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), shot


# The speaker's portrait (frame and picture) in the 640 x 360 frame: columns
# and rows, first and last.
PORTRAIT_X = (288, 351)
PORTRAIT_Y = (24, 103)
PORTRAIT_LIMIT = 2


def portrait_faults(gles, metal):
    """Where the portrait of the Metal frame differs from the OpenGL ES one."""
    worst, where, swap = 0, None, 0
    for y in range(PORTRAIT_Y[0], PORTRAIT_Y[1] + 1):
        for x in range(PORTRAIT_X[0], PORTRAIT_X[1] + 1):
            a, b = gles[y][4 * x:4 * x + 3], metal[y][4 * x:4 * x + 3]
            d = max(abs(p - q) for p, q in zip(a, b))
            if d > worst:
                worst, where = d, (x, y, tuple(a), tuple(b))
            swap = max(swap, abs(a[0] - a[2]))
    faults = []
    if swap <= 20:
        faults.append("the portrait has no pixel whose red and blue differ: it tells nothing")
    if worst > PORTRAIT_LIMIT:
        faults.append("the portrait differs by %d at %s (x, y, OpenGL ES, Metal)" % (worst, where))
    return faults


def mean_difference(a, b):
    total = 0
    count = 0
    for row_a, row_b in zip(a, b):
        for i in range(0, len(row_a), 4):
            total += abs(row_a[i] - row_b[i]) + abs(row_a[i + 1] - row_b[i + 1]) + abs(row_a[i + 2] - row_b[i + 2])
            count += 3
    return total / (255.0 * count)


def differences(a, b):
    """The pixels (x, y, the largest difference over R, G and B) on which two
    frames differ by more than PIXEL_LIMIT."""
    found = []
    for y, (row_a, row_b) in enumerate(zip(a, b)):
        for i in range(0, len(row_a), 4):
            d = max(abs(row_a[i + c] - row_b[i + c]) for c in range(3))
            if d > PIXEL_LIMIT:
                found.append((i // 4, y, d))
    return found


def swapped_only(a, b, found):
    """True when every differing pixel is red and blue swapped over (within
    the limit), the Metal device's known fault on textured UI pictures."""
    for x, y, _ in found:
        pa, pb = a[y][4 * x:4 * x + 3], b[y][4 * x:4 * x + 3]
        if abs(pa[0] - pb[2]) > PIXEL_LIMIT or abs(pa[2] - pb[0]) > PIXEL_LIMIT or abs(pa[1] - pb[1]) > PIXEL_LIMIT:
            return False
    return True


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
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    frames = {}
    for device in ("gles", "metal"):
        code, log, shot = draw(ostrak, sample, work, device)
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
        frames[device] = rows
        if device == "gles":
            faults = label_faults(rows, log)
            if faults:
                print("the terminal's label:\n" + "\n".join(faults))
                return 1
    pixels = differences(frames["gles"], frames["metal"])
    if pixels:
        xs, ys = [p[0] for p in pixels], [p[1] for p in pixels]
        print("%d pixels differ by more than %d (up to %d, x %d to %d, y %d to %d)%s" %
              (len(pixels), PIXEL_LIMIT, max(p[2] for p in pixels), min(xs), max(xs), min(ys), max(ys),
               ": red and blue swapped over, nothing else" if swapped_only(frames["gles"], frames["metal"], pixels)
               else ""))
    faults = portrait_faults(frames["gles"], frames["metal"])
    if faults:
        print("the speaker's portrait:\n" + "\n".join(faults))
        return 1
    same = mean_difference(frames["gles"], frames["metal"])
    turned = mean_difference(frames["gles"], list(reversed(frames["metal"])))
    print("mean difference %.4f, upside down %.4f (limit %.4f)" % (same, turned, LIMIT))
    if same >= LIMIT:
        print("the Metal frame differs from the OpenGL ES frame")
        return 1
    if turned < LIMIT:
        print("the frame turned upside down still passes: the comparison tells nothing")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
