#!/usr/bin/env python3
"""Frame rate of the sample scene at 1280x720: in a window on Xvfb (Mesa EGL
on X11) beside headless (the surfaceless offscreen drawable).

    host_frame_rate.py OSTRAK SAMPLE_DIR [SECONDS]

Each run's frames are counted from the host's closing line; the first frames
(engine start, first scene) are included in both alike.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tests", "scripts"))
from xvfb_session import XvfbSession  # noqa: E402

ostrak, sample = sys.argv[1], sys.argv[2]
seconds = sys.argv[3] if len(sys.argv) > 3 else "20"
work = tempfile.mkdtemp(prefix="hostfps")


def run(env, *extra):
    result = subprocess.run([ostrak, "--size", "1280x720", "--seconds", seconds, "--device", "gles", "--documents",
                             os.path.join(work, "docs"), "--data", os.path.join(sample, "packed")] + list(extra),
                            env=env, capture_output=True, text=True, timeout=600)
    match = re.search(r"Ostrak: (\d+) frames in ([\d.]+) s", result.stderr)
    return (int(match.group(1)) / float(match.group(2))) if match else 0.0


xvfb = XvfbSession("1920x1080x24")
try:
    windowed = run(xvfb.env)
    headless = run(xvfb.env, "--headless")
finally:
    xvfb.stop()
    shutil.rmtree(work, ignore_errors=True)
print("windowed (Xvfb, EGL on X11): %.1f frames/s" % windowed)
print("headless (surfaceless):      %.1f frames/s" % headless)
