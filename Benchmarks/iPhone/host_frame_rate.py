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

ostrak, sample = sys.argv[1], sys.argv[2]
seconds = sys.argv[3] if len(sys.argv) > 3 else "20"
work = tempfile.mkdtemp(prefix="hostfps")


def run(env, *extra):
    result = subprocess.run([ostrak, "--size", "1280x720", "--seconds", seconds, "--device", "gles", "--documents",
                             os.path.join(work, "docs"), "--data", os.path.join(sample, "packed")] + list(extra),
                            env=env, capture_output=True, text=True, timeout=600)
    match = re.search(r"Ostrak: (\d+) frames in ([\d.]+) s", result.stderr)
    return (int(match.group(1)) / float(match.group(2))) if match else 0.0


read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write_fd)
display = ":" + os.read(read_fd, 16).decode().strip()
os.close(read_fd)
try:
    env = dict(os.environ, DISPLAY=display)
    windowed = run(env)
    headless = run(env, "--headless")
finally:
    xvfb.terminate()
    xvfb.wait(timeout=30)
    shutil.rmtree(work, ignore_errors=True)
print("windowed (Xvfb, EGL on X11): %.1f frames/s" % windowed)
print("headless (surfaceless):      %.1f frames/s" % headless)
