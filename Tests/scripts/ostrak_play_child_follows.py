#!/usr/bin/env python3
"""Plays ChildFollows.play headless on the sample data (the scenario with a
child) and checks its log and frames.

    ostrak_play_child_follows.py OSTRAK SAMPLE_DIR WORK_DIR

1. Exit 0 and the script played through, without script errors.
2. The morning's dweller is ordered up to the upper floor and arrives there.
3. The child (the scene script's "kid ... at x, z" lines) stands on the
   ground floor when the order is given and later on the upper floor, near
   where the adult arrived, after the adult got there.
4. Frames (the independent PNG reader): every figure carries one red bar;
   the upper floor's band shows one bar's worth (the adult) once the adult
   has arrived, and later two (the child beside him), while the ground
   floor's band loses one.
5. The first morning's story intro names the whole family, the child too
   (a frame of it read by Tesseract).
6. The HUD's strip of the four dwellers keeps the HUD's left margin: in the
   frames after the intro, its dark boxes start right of it.
7. The child is drawn, not only his bar: in every frame written after he
   reached the upper floor, a figure stands under each HP bar
   (ostrak_frame_checks.figure_under).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command, stop_context  # noqa: E402
from ostrak_screenshot_text import read_text  # noqa: E402
import ostrak_frame_checks  # noqa: E402

SIZE = (640, 360)
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
ORDER = re.compile(r"^Dweller (\S+) ordered to walk to \((\S+), (\S+)\)")
KID = re.compile(r"^Scene script: kid (\S+) at (\S+), (\S+)$")
# The floors of the sample shelter (z of their walking level) and the bands
# of a 640 x 360 frame that show them; a figure's red bar over its head.
GROUND_Z, UPPER_Z = -40.0, -36.0
UPPER_BAND = (150, 100, 500, 185)
GROUND_BAND = (150, 186, 500, 270)
BAR_PIXELS = 87
# The family of the scenario, as the intro names them.
FAMILY = ("Ewa", "Tomasz", "Zofia", "Jasiek")


def run(ostrak, sample, work):
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    command = play_command(ostrak, sample, work, "ChildFollows.play", ["--screenshots", shots, "--every", "25"])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "child_follows.log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), shots


def bars(shots, frame, box):
    path = os.path.join(shots, "frame-%06d.png" % frame)
    if not os.path.exists(path):
        return None
    width, _, rows = png_reader.read(path)
    step = len(rows[0]) // width
    x0, y0, x1, y1 = box
    count = 0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            r, g, b = row[x * step:x * step + 3]
            if 80 <= r <= 130 and g < 40 and b < 40:
                count += 1
    return round(count / BAR_PIXELS)


def check_intro(log, shots):
    """None when a frame of the first morning's intro names the whole
    family, else why not."""
    opened = next((i for i, l in enumerate(log) if l.startswith("[DAY LOG] opened on day 1 (intro)")), -1)
    closed = next((i for i, l in enumerate(log) if i > opened and l == "[DAY LOG] closed"), -1)
    frames = [int(m.group(1)) for m in (FRAME.match(l) for l in log[opened:closed]) if m]
    if opened < 0 or closed < 0 or not frames:
        return "no frame of the first morning's intro (opened %d, closed %d)" % (opened, closed)
    read = ""
    for n in frames[1:] or frames:
        read = read_text(os.path.join(shots, "frame-%06d.png" % n), os.path.join(shots, "intro-big.png"), FAMILY)
        if all(name in read for name in FAMILY):
            return None
    return "the intro does not name %s (frames %s); Tesseract read: %r" % (
        [name for name in FAMILY if name not in read], frames, read)


def strip_left(path):
    """The first column of the HUD's dweller strip in a frame (its dark
    boxes on the rows it spans, in the left third of the 1280 x 720 design
    space), in design units; None when no box shows."""
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    scale = width / 1280.0
    first = None
    for y in range(int(150 * scale), int(250 * scale), 4):
        row = rows[y]
        for x in range(int(400 * scale)):
            if max(row[x * step:x * step + 3]) < 40:
                first = x if first is None else min(first, x)
                break
    return None if first is None else first / scale


def check_strip(log, shots):
    """None when the strip keeps the HUD's margin (24 design units) in every
    frame after the intro, else why not."""
    closed = next((i for i, l in enumerate(log) if l == "[DAY LOG] closed"), -1)
    frames = [int(m.group(1)) for m in (FRAME.match(l) for l in log[closed:]) if m] if closed >= 0 else []
    lefts = [(n, strip_left(os.path.join(shots, "frame-%06d.png" % n))) for n in frames[2:12]]
    if not lefts or any(left is None for _, left in lefts):
        return "frames after the intro without the HUD's strip: %s" % lefts
    if any(left < 24 - 1 for _, left in lefts):
        return "the HUD's strip of four reaches into the left margin (frame, first design column): %s" % lefts
    return None


def check_child_drawn(log, shots):
    """None when every frame written after the child reached the upper floor
    shows a figure under each HP bar (the share of the rows under its middle
    that show one at least 0.45), else the bars without."""
    up = next((i for i, m in ((i, KID.match(l)) for i, l in enumerate(log)) if m and
               abs(float(m.group(3)) - UPPER_Z) < 0.5), -1)
    frames = [int(m.group(1)) for m in (FRAME.match(l) for l in log[up:]) if m] if up >= 0 else []
    bare = []
    for n in frames:
        path = os.path.join(shots, "frame-%06d.png" % n)
        if not os.path.exists(path):
            continue
        pixels = ostrak_frame_checks.colour_frame(path)
        shares = [(bar, ostrak_frame_checks.figure_under(pixels, bar)) for bar in
                  ostrak_frame_checks.health_bars(pixels)]
        bare += [(n, bar, round(share, 2)) for bar, share in shares if share < 0.45]
    if not frames:
        return "no frame written after the child reached the upper floor"
    if bare:
        return "HP bars with no figure under them (frame, (left, top, bottom), share): %s" % bare[:6]
    return None


def check(log, shots):
    orders = [(i, m) for i, m in ((i, ORDER.match(l)) for i, l in enumerate(log)) if m]
    if not orders:
        return "no walk order"
    at, order = orders[0]
    name, tz = order.group(1), float(order.group(3))
    if abs(tz - UPPER_Z) > 0.5:
        return "%s was not ordered to the upper floor: %s" % (name, log[at])
    arrived = [i for i in range(at, len(log)) if re.match(r"^Dweller %s arrived at \(\S+, (\S+)\)" % re.escape(name),
                                                          log[i])]
    arrival = next((i for i in arrived if abs(float(re.search(r"arrived at \(\S+, (\S+)\)", log[i]).group(1)) - UPPER_Z)
                    < 0.5), -1)
    if arrival < 0:
        return "%s did not arrive on the upper floor" % name
    kid = [(i, float(m.group(2)), float(m.group(3))) for i, m in ((i, KID.match(l)) for i, l in enumerate(log)) if m]
    before = [k for k in kid if k[0] < at]
    if not before or abs(before[-1][2] - GROUND_Z) > 0.5:
        return "the child was not on the ground floor at the order: %s" % (before[-1:] or "no position line")
    up = [k for k in kid if k[0] > arrival and abs(k[2] - UPPER_Z) < 0.5]
    if not up:
        return "the child never reached the upper floor after %s: %s" % (name, kid[-3:])
    frames = [(i, int(m.group(1))) for i, m in ((i, FRAME.match(l)) for i, l in enumerate(log)) if m]
    # From the order on: the adult arrives upstairs alone first, then the
    # child joins him.
    after = [f for i, f in frames if i > at]
    counts = [(f, bars(shots, f, UPPER_BAND), bars(shots, f, GROUND_BAND)) for f in after]
    counts = [c for c in counts if c[1] is not None]
    first_one = next((k for k, c in enumerate(counts) if c[1] == 1), -1)
    later_two = next((k for k, c in enumerate(counts) if k > first_one and c[1] == 2), -1) if first_one >= 0 else -1
    if first_one < 0 or later_two < 0:
        return "frames do not show the child joining the adult upstairs: %s" % counts
    if counts[later_two][2] != counts[first_one][2] - 1:
        return "the ground floor does not lose the child: %s" % counts
    if counts[-1][1] < 2:
        return "the last frame shows %d figure(s) upstairs" % counts[-1][1]
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    code, log, shots = run(ostrak, sample, work)
    problems = log_faults(log) + promise_problems("ChildFollows.play", log)
    if code != 0 or not any("ChildFollows.play played through" in l for l in log):
        problems.append("exit %d, the script did not play through: %s" % (code, stop_context(log)))
    else:
        for why in (check(log, shots), check_intro(log, shots), check_strip(log, shots),
                    check_child_drawn(log, shots)):
            if why:
                problems.append(why)
        # The child's tree says so through its debug message.
        if not any("Kid follows his protector" in l for l in log):
            problems.append("the child's tree never logged \"Kid follows his protector\"")
        if any("Script error" in l for l in log):
            problems.append("script errors: %s" % [l for l in log if "Script error" in l][:5])
    if problems:
        print("\n".join(problems))
        print("log: %s" % os.path.join(work, "child_follows.log"))
        return 1
    print("the child followed the adult up the stairs, saying so")
    return 0


if __name__ == "__main__":
    sys.exit(main())
