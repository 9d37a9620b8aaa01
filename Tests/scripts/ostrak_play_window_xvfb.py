#!/usr/bin/env python3
"""A play file of a new game, played twice: headless by the host's --play,
and in a real window on Xvfb, where this script carries out the same lines
as X events with xdotool (the clicks are real mouse events on the window;
"wait-for state Game" waits for the host's "Game state entered" line, "wait
N" for N more frames, counted by the frames the host writes every 5th of,
"wait S s" sleeps). Both runs must log the same touches at the same places, and the
window's picture (read from the X server) must have the layout of the
headless run's last frame: the two, reduced to blocks of 20 x 20 pixels,
correlate and differ little.

    ostrak_play_window_xvfb.py OSTRAK [PLAY_FILE]

Skips (exit 0 with a note) when Xvfb, xdotool or ImageMagick is absent.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = (640, 360)
# Frames, not seconds: a new game's morning opens black and fades the shelter in
# by some 180 frames after the game state, whatever the frame rate.
PLAY = "wait-for state Game\nwait 240\nclick 320 220\nwait 10\nclick 200 120\nwait 20\n"


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def wait_for(condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def touches(log):
    return [line for line in log.splitlines() if line.split(" ")[0] in ("17", "18")]


def blocks(path):
    """The picture as grey 20 x 20 blocks."""
    raw = subprocess.run(["convert", path, "-resize", "%dx%d!" % SIZE, "-colorspace", "Gray", "-depth", "8",
                          "gray:-"], capture_output=True, timeout=60).stdout
    grey = np.frombuffer(raw, dtype=np.uint8).astype(float).reshape(SIZE[1], SIZE[0])
    return grey.reshape(SIZE[1] // 20, 20, SIZE[0] // 20, 20).mean(axis=(1, 3))


def main():
    ostrak = sys.argv[1]
    if not all(shutil.which(tool) for tool in ("Xvfb", "xdotool", "import", "convert")):
        print("skipped: Xvfb, xdotool or ImageMagick missing")
        return 0
    work = tempfile.mkdtemp(prefix="playxvfb")
    play = os.path.join(work, "play.txt")
    if len(sys.argv) > 2:
        shutil.copy(sys.argv[2], play)
    else:
        with open(play, "w") as f:
            f.write(PLAY)
    lines = [line.split() for line in read(play).splitlines() if line.strip() and not line.startswith("#")]
    common = [ostrak, "--new-game", "--device", "gles", "--size", "%dx%d" % SIZE, "--language", "en"]
    failures = []
    xvfb = None
    process = None
    try:
        # Headless: the host plays the file itself.
        headless_log = os.path.join(work, "headless.log")
        headless_shot = os.path.join(work, "headless.png")
        run = subprocess.run(common + ["--headless", "--play", play, "--documents", os.path.join(work, "d1"),
                                       "--message-log", headless_log, "--screenshot", headless_shot],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        if run.returncode != 0:
            print("headless play: exit %d\n%s" % (run.returncode, run.stderr.decode(errors="replace")[-3000:]))
            return 1

        # Windowed: the same lines as X events.
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        env.pop("WAYLAND_DISPLAY", None)

        def x(*arguments):
            return subprocess.run(["xdotool"] + [str(a) for a in arguments], env=env, capture_output=True,
                                  text=True, timeout=30).stdout.strip()

        window_log = os.path.join(work, "window.log")
        frames_dir = os.path.join(work, "frames")
        process = subprocess.Popen(common + ["--seconds", "900", "--documents", os.path.join(work, "d2"),
                                             "--message-log", window_log, "--screenshots", frames_dir,
                                             "--every", "5"],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = []
        reader = threading.Thread(target=lambda: err.extend(l.decode("utf-8", "replace") for l in process.stderr))
        reader.start()
        window = 0
        if wait_for(lambda: x("search", "--class", "^Ostrak$") != "", 300):
            window = int(x("search", "--class", "^Ostrak$").split()[0])
        if not window:
            failures.append("no window")
            raise RuntimeError
        x("windowfocus", "--sync", window)

        def frames():
            names = os.listdir(frames_dir) if os.path.isdir(frames_dir) else []
            return max([int("".join(c for c in n if c.isdigit()) or 0) for n in names] or [0])

        for words in lines:
            if words[0] == "wait-for" and words[1:2] == ["state"] and words[2] == "Game":
                if not wait_for(lambda: any(l.startswith("Game state entered") for l in err), 600):
                    failures.append("the game state never came")
                    raise RuntimeError
            elif words[0] == "wait" and words[-1] == "s":
                time.sleep(float(words[1]))
            elif words[0] == "wait" and len(words) == 2 and words[1].isdigit():
                target = frames() + int(words[1])
                wait_for(lambda: frames() >= target, 300)
            elif words[0] == "click" and len(words) >= 3 and not words[1].startswith("@"):
                x("mousemove", "--window", window, words[1], words[2], "click", 1)
            else:
                failures.append("this check cannot carry out the line %r" % " ".join(words))
                raise RuntimeError
        # Both clicks reached the game before the picture is taken.
        expected = touches(read(headless_log))
        wait_for(lambda: touches(read(window_log)) == expected, 60)
        # The X server keeps no copy of the window: a grab between two frames
        # may find it unpainted, so a uniform grab is taken again.
        window_shot = os.path.join(work, "window.png")
        shot = [None]

        def grab():
            subprocess.run(["import", "-window", str(window), "-depth", "8", "PNG24:" + window_shot], env=env,
                           timeout=60)
            shot[0] = blocks(window_shot) if os.path.exists(window_shot) else None
            return shot[0] is not None and float(np.std(shot[0])) > 1.0

        wait_for(grab, 3)
        process.terminate()
        process.wait(timeout=300)
        reader.join()

        got = touches(read(window_log))
        if got != expected or len(expected) != 4:
            failures.append("touches headless %s, windowed %s" % (expected, got))
        if shot[0] is None:
            failures.append("no picture of the window")
            raise RuntimeError
        a, b = blocks(headless_shot), shot[0]
        correlation = float(np.corrcoef(a.ravel(), b.ravel())[0, 1])
        difference = float(np.mean(np.abs(a - b)))
        print("layout: correlation %.3f, mean block difference %.1f of 255 (mean grey %.1f headless, %.1f window)" %
              (correlation, difference, float(np.mean(a)), float(np.mean(b))))
        if not (correlation > 0.8 and difference < 20.0):
            failures.append("the window's picture does not have the headless frame's layout")
    except RuntimeError:
        pass
    finally:
        if process and process.poll() is None:
            process.kill()
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
