#!/usr/bin/env python3
"""Draws the sample shelter with the OpenGL ES device and with the Metal device
on its stand-in, and compares the two frames.

    ostrak_metal_frames.py OSTRAK SAMPLE_DIR WORK_DIR

Each run is `--scene SampleShelter --frames 60 --screenshot`. The frames, read
by the independent PNG reader, differ by less than 3/255 on average over the
colour channels; the Metal frame turned upside down does not (so a frame
stored bottom row first would fail). The Metal run names the stand-in on its
closing line with no validation error.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402

SIZE = (640, 360)
LIMIT = 3.0 / 255.0


def draw(ostrak, sample, work, device):
    shot = os.path.join(work, device + ".png")
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents-" + device), "--size", "%dx%d" % SIZE, "--scene", "SampleShelter",
               "--frames", "60", "--device", device, "--screenshot", shot]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = done.stdout + done.stderr
    with open(os.path.join(work, device + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), shot


def mean_difference(a, b):
    total = 0
    count = 0
    for row_a, row_b in zip(a, b):
        for i in range(0, len(row_a), 4):
            total += abs(row_a[i] - row_b[i]) + abs(row_a[i + 1] - row_b[i + 1]) + abs(row_a[i + 2] - row_b[i + 2])
            count += 3
    return total / (255.0 * count)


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
