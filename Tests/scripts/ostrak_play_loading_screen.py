#!/usr/bin/env python3
"""Starts a new game headless with the large layout (the host's own device
model) at the layout's 16:9 and with a phone model at its screen's wider
shape, writing every presented frame, and checks the loading screen drawn
while the shelter's scene loads.

    ostrak_play_loading_screen.py OSTRAK SAMPLE_DIR WORK_DIR

The play waits for the shelter's day. The frames the log places between the
switch to the shelter ("Main script: switching to scene SampleShelter") and
the loading screen's end ("BrenilRenderer::SetLoadingScreen NULL") are the
loading screen's; at least one is written, and each (read by the
independent PNG reader png_reader.py) shows:
  - its ground over the whole frame: every column of the rows above and
    below the band has the colour of the frame's middle column there
    (within 2), so no pillar stands beside the layout's 16:9 on the phone,
    and the ground is not black;
  - a lighter band across the whole width, 47 to 53 % down the frame;
  - the word on the band: dark letter pixels in its middle.
"""
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402

# Device model (None: the host's own) and frame size: the large layout at
# 16:9 and a phone at its 2.17:1.
RUNS = [(None, (640, 360)), ("iPhone10,3", (812, 375))]
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
SWITCH = "Main script: switching to scene SampleShelter"
LOADED = "BrenilRenderer::SetLoadingScreen NULL"


def run(ostrak, sample, work, model, size):
    name = model.replace(",", "-") if model else "large"
    folder = os.path.join(work, name)
    shots = os.path.join(folder, "frames")
    os.makedirs(shots)
    play = os.path.join(folder, "shelter.play")
    with open(play, "w") as f:
        f.write("wait-for state ShelterDay 3000\n")
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    env["HOME"] = folder
    command = [ostrak, "--headless", "--device", "gles", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(folder, "documents"), "--size", "%dx%d" % size, "--new-game", "SampleScenario",
               "--play", play, "--uncapped", "--screenshots", shots, "--every", "1"]
    if model:
        command += ["--model", model]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = (done.stdout + done.stderr).splitlines()
    with open(os.path.join(folder, "play.log"), "w") as f:
        f.write("\n".join(log))
    return done.returncode, log, shots


def loading_faults(pixels):
    """What the frame (height x width x 3 ints) lacks of the loading screen."""
    height, width, _ = pixels.shape
    top, bottom = int(0.47 * height), int(0.53 * height)
    faults = []
    middle = pixels[:, width // 2, :]
    for name, rows in (("above", slice(0, int(0.40 * height))), ("below", slice(int(0.60 * height), height))):
        off = numpy.abs(pixels[rows] - middle[rows][:, None, :]).max(axis=2).max(axis=0)
        columns = numpy.nonzero(off > 2)[0]
        if len(columns):
            faults.append("the ground %s the band differs in columns %d to %d" % (name, columns[0], columns[-1]))
        if middle[rows].max() < 20:
            faults.append("the ground %s the band is black" % name)
    band = pixels[top:bottom]
    ground = pixels[int(0.2 * height)]
    edges = numpy.concatenate([band[:, :width // 4], band[:, -(width // 4):]], axis=1)
    if not (edges.mean(axis=2) > ground.mean() + 20).all():
        faults.append("no lighter band across the width 47 to 53 % down")
    letters = int((band[:, width // 3:2 * width // 3].max(axis=2) < 30).sum())
    if letters < 50:
        faults.append("no word on the band (%d dark pixels)" % letters)
    return faults


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems = []
    for model, size in RUNS:
        code, log, shots = run(ostrak, sample, work, model, size)
        model = model or "large layout"
        switch = next((i for i, l in enumerate(log) if l == SWITCH), None)
        loaded = next((i for i, l in enumerate(log) if switch is not None and i > switch and l == LOADED), None)
        if code != 0 or switch is None or loaded is None:
            problems.append("%s: exit %d, switch at line %s, loading screen ended at line %s" %
                            (model, code, switch, loaded))
            continue
        frames = [int(m.group(1)) for m in (FRAME.match(l) for l in log[switch:loaded]) if m]
        if not frames:
            problems.append("%s: no frame was written while the shelter loaded" % model)
            continue
        for n in frames:
            width, height, rows = png_reader.read(os.path.join(shots, "frame-%06d.png" % n))
            pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4)[:, :, :3]
            faults = loading_faults(pixels.astype(int))
            if faults:
                problems.append("%s, frame %d: %s" % (model, n, "; ".join(faults)))
        print("%s at %dx%d: the loading screen in frame(s) %s" % (model, size[0], size[1], frames))
    if problems:
        print("\n".join(problems))
        print("frames and logs kept in %s" % work)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
