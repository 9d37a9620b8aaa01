#!/usr/bin/env python3
"""Plays HeaterSmoke.play headless on the sample data and on a copy whose
project settings allow no particles ("Max particles" 0), and checks the
frames taken while the dweller stands by the upper heater, read by the
independent PNG reader of png_reader.py:
  - in both runs the heater's box is where the shelter's fixed camera shows
    it (the frames look at the same place);
  - with particles the region above the heater holds light grey pixels (the
    smoke, lighter than the wall) on every frame, and they change between
    consecutive frames (the puffs rise); the log says the smoke rose;
  - without particles the same region holds no such pixels and does not
    change.

  ostrak_heater_smoke.py HOST DATA_COMPILER SAMPLE_SOURCE SAMPLE_DIR
"""
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
SIZE = (640, 360)
# The heater's box on the upper floor and the region above it, in the frames
# of the shelter's camera at 640 x 360. The camera settles where the selected
# dweller stood when she was chosen, which depends on how far the shelter's
# morning had got by then: the heater is found along its row, and the region
# moves with it.
HEATER_ROW = 170
HEATER_LEFT = 462  # the box's left edge on that row in the reference framing
HEATER_COLOUR = (210, 162, 60)
REGION = (456, 100, 482, 159)  # x0, y0, x1, y1 (exclusive), reference framing
FRAMES = 8
ROSE = "Scene script: the heater's smoke rises"


def run_host(host, data, work, label):
    shots = os.path.join(work, "shots-" + label)
    os.makedirs(shots)
    command = play_command(host, os.path.join(data, ".."), work, "HeaterSmoke.play",
                           ["--screenshots", shots, "--every", "5"], data=data,
                           documents=os.path.join(work, "documents-" + label))
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600,
                         env=dict(os.environ, ALSOFT_DRIVERS="null"))
    frames = sorted(glob.glob(os.path.join(shots, "frame-*.png")))
    return run.returncode, run.stdout.decode("utf-8", "replace"), frames[-FRAMES:]


def pixel(image, x, y):
    width, _, rows = image
    step = len(rows[y]) // width
    return tuple(rows[y][x * step:x * step + 3])


def light_grey(p):
    return max(p) - min(p) <= 12 and min(p) >= 95


def heater_shift(image):
    """How far the heater's box lies right of its reference place, or None
    when no pixel of the row has its colour."""
    width = image[0]
    for x in range(width):
        if all(abs(a - b) <= 8 for a, b in zip(pixel(image, x, HEATER_ROW), HEATER_COLOUR)):
            return x - HEATER_LEFT
    return None


def region_pixels(image, shift):
    x0, y0, x1, y1 = REGION
    width = image[0]
    return [pixel(image, x + shift, y) for y in range(y0, y1) for x in range(x0, x1) if 0 <= x + shift < width]


def check_run(label, status, log, frames, smoke):
    problems = log_faults(log.splitlines())
    if status != 0:
        problems.append("exit %d" % status)
    if len(frames) < FRAMES:
        problems.append("only %d frames" % len(frames))
        return problems
    if smoke and ROSE not in log:
        problems.append("the log does not say the smoke rose")
    images = [png_reader.read(path) for path in frames]
    shifts = [heater_shift(image) for image in images]
    for path, shift in zip(frames, shifts):
        if shift is None:
            problems.append("%s: the heater is not in view" % os.path.basename(path))
    if problems:
        return problems
    if max(shifts) != min(shifts):
        problems.append("the camera moves while the dweller stands by the heater: %s" % shifts)
        return problems
    greys = [sum(1 for p in region_pixels(image, shift) if light_grey(p)) for image, shift in zip(images, shifts)]
    changes = []
    for a, b in zip(images, images[1:]):
        pa, pb = region_pixels(a, shifts[0]), region_pixels(b, shifts[0])
        changes.append(sum(1 for p, q in zip(pa, pb) if (light_grey(p) or light_grey(q)) and
                           max(abs(u - v) for u, v in zip(p, q)) > 6))
    print("%s: light grey pixels above the heater %s, changed %s" % (label, greys, changes))
    if smoke:
        if min(greys) < 20:
            problems.append("no smoke above the heater on some frame")
        if sum(1 for c in changes if c >= 10) < len(changes) // 2:
            problems.append("the smoke does not move between frames")
    else:
        if max(greys) > 0 or max(changes) > 0:
            problems.append("grey pixels above the heater without particles")
    return problems


def main():
    host, compiler, source, sample = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="brenil_heater_smoke_")
    failures = []
    try:
        # The project settings compiled again with no particle budget.
        source_copy = os.path.join(work, "source")
        shutil.copytree(source, source_copy)
        project = os.path.join(source_copy, "common", "Project.ConfigBin.xml")
        with open(project) as f:
            text = f.read()
        marker = '<Properties ClassName="ProjectConfig">'
        if text.count(marker) != 1:
            print("the project settings should hold one ProjectConfig level")
            return 1
        text = text.replace(marker, marker + '\n        <Prop Name="Max particles" Value="0" />')
        with open(project, "w") as f:
            f.write(text)
        compiled = os.path.join(work, "compiled")
        run = subprocess.run([compiler, source_copy, compiled], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            print(run.stdout.decode("utf-8", "replace")[-3000:])
            return 1
        common = os.path.join(work, "common")
        shutil.copytree(os.path.join(sample, "data", "common"), common)
        shutil.copyfile(os.path.join(compiled, "common", "Project.ConfigBin"),
                        os.path.join(common, "Project.ConfigBin"))
        bare = os.path.join(work, "bare", "packed")
        shutil.copytree(os.path.join(sample, "packed"), bare)
        shutil.copytree(os.path.join(sample, "play"), os.path.join(work, "bare", "play"))
        subprocess.run([sys.executable, WRITER, common, os.path.join(bare, "common.dat"), "--seed", hex(SEED)],
                       check=True, stdout=subprocess.DEVNULL)

        runs = (("particles", os.path.join(sample, "packed"), True), ("no-particles", bare, False))
        # The two games are independent: they play at once.
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(runs)) as pool:
            played = list(pool.map(lambda run: run_host(host, run[1], work, run[0]), runs))
        for (label, _, smoke), (status, log, frames) in zip(runs, played):
            problems = check_run(label, status, log, frames, smoke)
            if smoke:
                problems += promise_problems("HeaterSmoke.play", log.splitlines())
            print("%s: %s" % (label, "; ".join(problems) if problems else "ok"))
            if problems:
                failures.append(label)
                print(log[-3000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
