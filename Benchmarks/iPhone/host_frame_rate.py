#!/usr/bin/env python3
"""Frame rate of the sample scene at 1280x720: in a window on Xvfb (Mesa EGL
on X11) beside headless (the surfaceless offscreen drawable), both drawing
every frame (headless with --draw-unseen-frames, which a headless run
otherwise leaves undrawn).

    host_frame_rate.py OSTRAK SAMPLE_DIR [SECONDS]

Each run is measured by the host (--measure-after 2: from two seconds after
the game first took input to its end), which logs the frames presented and
the frames drawn side by side; the figures are frames drawn per second.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tests", "scripts"))
from xvfb_session import XvfbSession  # noqa: E402

WINDOW_RE = re.compile(r"Ostrak: from [\d.]+ s after the game first took input: (\d+) frames presented and (\d+) "
                       r"drawn in ([\d.]+) s")

ostrak, sample = sys.argv[1], sys.argv[2]
seconds = sys.argv[3] if len(sys.argv) > 3 else "20"
work = tempfile.mkdtemp(prefix="hostfps")


def run(env, *extra):
    """(frames presented, frames drawn, seconds) of the measured window."""
    result = subprocess.run([ostrak, "--size", "1280x720", "--seconds", seconds, "--device", "gles", "--documents",
                             os.path.join(work, "docs"), "--data", os.path.join(sample, "packed"),
                             "--measure-after", "2"] + list(extra),
                            env=env, capture_output=True, text=True, timeout=600)
    match = WINDOW_RE.search(result.stderr)
    if not match:
        sys.exit("the host did not measure (exit %d): %s" % (result.returncode, result.stderr[-2000:]))
    return int(match.group(1)), int(match.group(2)), float(match.group(3))


xvfb = XvfbSession("1920x1080x24")
try:
    windowed = run(xvfb.env)
    headless = run(xvfb.env, "--headless", "--draw-unseen-frames")
finally:
    xvfb.stop()
    shutil.rmtree(work, ignore_errors=True)
for label, (presented, drawn, took) in (("windowed (Xvfb, EGL on X11)", windowed),
                                        ("headless (surfaceless)     ", headless)):
    print("%s: %.1f frames drawn per second (%d drawn, %d presented, in %.1f s)" %
          (label, drawn / took if took else 0.0, drawn, presented, took))
