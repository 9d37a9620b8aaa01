#!/usr/bin/env python3
"""Plays Resize.play headless at 1334 x 750: in the shelter's day the window
becomes 1024 x 768 (the host sends the game thread its resolution change)
and the dweller then walks to the upper heater room.

    ostrak_play_resize.py OSTRAK SAMPLE_DIR WORK_DIR

Checked, with the frames read by the independent PNG reader png_reader.py:
  - exit 0; the log says "Changing screen resolution to 1024x768", then the
    walk is ordered, arrives and the script plays through; no resource
    failed to load;
  - the frames written before the change are 1334 x 750, those after it
    1024 x 768 (the frames written next to the change are left out);
  - after the change the shelter is drawn lit: not one colour, and its
    ground floor (a band of rows across the scene, found in the frame) is
    brighter than the grey background left of the shelter;
  - the scene changes between the frames of the walk (the dweller moves);
  - every frame of the new size, the first one after the change too, is
    drawn for it: the 4:3 frame's letterbox bars above and below the 16:9
    picture are black (a frame still laid out for the old size shows the
    picture over them).
"""
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import numpy  # noqa: E402
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

START = (1334, 750)
RESIZED = (1024, 768)
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
CHANGE = "Changing screen resolution to %dx%d" % RESIZED


def run(ostrak, sample, work):
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    shots = os.path.join(work, "frames")
    command = play_command(ostrak, sample, work, "Resize.play",
                           ["--device", "gles", "--screenshots", shots, "--every", "10"])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), shots


def grey(path):
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    return width, height, [[sum(row[x * step:x * step + 3]) // 3 for x in range(width)] for row in rows]


def letterboxed(path):
    """None when a frame of the new size shows its picture between black
    bars, else why not."""
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    picture = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)[:, :, :3]
    bar = (height - width * 9 // 16) // 2
    top, bottom, middle = picture[:bar - 2], picture[height - bar + 2:], picture[bar + 2:height - bar - 2]
    if top.max() > 12 or bottom.max() > 12:
        return "the bars are not black (brightest %d above, %d below)" % (top.max(), bottom.max())
    if middle.mean() < 30:
        return "the picture between the bars is dark (mean %.0f)" % middle.mean()
    return None


def mean(values):
    return sum(values) / float(len(values))


def lit(width, height, picture):
    """None when the frame shows the shelter lit, else why not."""
    everything = [v for row in picture for v in row]
    m = mean(everything)
    spread = mean([(v - m) ** 2 for v in everything]) ** 0.5
    if m < 30 or spread < 15:
        return "one colour (mean %.0f, spread %.0f)" % (m, spread)
    # The background: below left of the shelter, inside the picture.
    background = mean([v for row in picture[int(0.70 * height):int(0.78 * height)]
                       for v in row[int(0.02 * width):int(0.12 * width)]])
    # The ground floor: some row of the scene's middle band is mostly
    # brighter than the background (the slab across the cross-section).
    x0, x1 = int(0.30 * width), int(0.85 * width)
    for y in range(int(0.35 * height), int(0.85 * height)):
        row = picture[y][x0:x1]
        if sum(1 for v in row if v > background + 25) >= 0.3 * len(row):
            return None
    return "no floor brighter than the background (%.0f)" % background


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    code, log, shots = run(ostrak, sample, work)
    wanted = [r"^Dweller \S+ selected", re.escape(CHANGE), r"^Dweller \S+ ordered to walk to ",
              r"^Dweller \S+ arrived at ", r"the script .*Resize\.play played through"]
    at = 0
    for pattern in wanted:
        while at < len(log) and not re.search(pattern, log[at]):
            at += 1
        if at == len(log):
            print("exit %d; missing, in order: %s\n%s" % (code, pattern, "\n".join(log[-30:])))
            return 1
    failures = log_faults(log) + promise_problems("Resize.play", log)
    if code != 0:
        failures.append("exit %d" % code)
    failures += ["a resource failed: %s" % l for l in log if "Resource loading failed" in l][:3]

    change = next(i for i, l in enumerate(log) if l == CHANGE)
    order = next(i for i, l in enumerate(log) if re.match(r"^Dweller \S+ ordered to walk to ", l))
    arrival = next(i for i, l in enumerate(log) if i > order and re.match(r"^Dweller \S+ arrived at ", l))
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in log) if m]
    # A frame written around the change may hold either size: those are left
    # out.
    before = [n for i, n in written if i < change][:-2]
    after = [n for i, n in written if i > change][1:]
    walking = [n for i, n in written if order < i < arrival]
    if not before or len(after) < 3 or len(walking) < 2:
        print("frames: %d before the change, %d after, %d in the walk" % (len(before), len(after), len(walking)))
        return 1

    def path(n):
        return os.path.join(shots, "frame-%06d.png" % n)
    width, height, _ = png_reader.read(path(before[-1]))
    if (width, height) != START:
        failures.append("frame %d before the change is %dx%d" % (before[-1], width, height))
    pictures = {}
    for n in after:
        width, height, picture = grey(path(n))
        if (width, height) != RESIZED:
            failures.append("frame %d after the change is %dx%d" % (n, width, height))
            break
        pictures[n] = picture
    if not failures:
        first = [n for i, n in written if i > change][:1]
        boxed = [(n, letterboxed(path(n))) for n in first + after]
        failures += ["frame %d after the change: %s" % (n, why) for n, why in boxed if why]
    if not failures:
        unlit = [(n, lit(RESIZED[0], RESIZED[1], pictures[n])) for n in after]
        unlit = [(n, why) for n, why in unlit if why]
        if len(unlit) * 2 > len(after):
            failures.append("frames after the change not lit: %s" % unlit[:3])
        # The dweller walks: the scene's middle changes between walk frames.
        moved = 0
        for a, b in zip(walking, walking[1:]):
            pa, pb = pictures.get(a), pictures.get(b)
            if pa is None or pb is None:
                continue
            changed = sum(1 for y in range(int(0.30 * RESIZED[1]), int(0.70 * RESIZED[1]))
                          for x in range(int(0.30 * RESIZED[0]), int(0.85 * RESIZED[0]))
                          if abs(pa[y][x] - pb[y][x]) > 20)
            moved += changed >= 30
        if not moved:
            failures.append("the scene does not change between the frames of the walk %s" % walking)
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("resized to %dx%d: %d lit frames after the change, the walk in %d frames" %
          (RESIZED[0], RESIZED[1], len(after), len(walking)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
