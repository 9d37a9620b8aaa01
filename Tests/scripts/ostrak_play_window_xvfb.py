#!/usr/bin/env python3
"""A play file played through in a real window on Xvfb with --play-mouse
window, where the host resolves the waits and named elements as usual but
asks for each mouse event on its standard output ("Ostrak play: mouse press
X Y left") and goes on once the window has received it; this script carries
each out with xdotool, so the clicks are real X mouse events. The windowed
run is compared with a headless run of the same file that another check made
(its work directory: "play.log", the host's log; "messages.log", its
--message-log; "shots/", its --screenshots): both must make the same touches
(the windowed ones where that run asked the X server to press), pass the same
days (each morning's day log and each night's save), and the window's picture
(read from the X server once the host says "Ostrak play: through") must have
the layout of the headless run's last frame: the two, reduced to grey blocks
of 20 x 20 pixels, correlate and differ little.

    ostrak_play_window_xvfb.py OSTRAK SAMPLE_DIR PLAY_FILE HEADLESS_RUN

The game is the one the play file's header names on its command line
("--new-game NAME"), "SampleScenario" when it names none. A "close" step is
left out of the windowed play: the window must still be there for its
picture.

Every wait is on what the host says (its lines and the game's frames), not
on the clock: the windowed run plays on the game clock, and a loaded
machine only makes it slower. Skips (exit 77 with
a note) when Xvfb, xdotool or ImageMagick is absent; fails so under CI=true.
The window's picture is kept in the working directory as
"play_window_window.png"; on a failure also the headless frame
("play_window_headless.png"), the windowed run's log ("play_window.log")
and its message log ("play_window_messages.log").
"""
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import XvfbSession, read, tools_missing  # noqa: E402
from ostrak_play_run import stop_context  # noqa: E402

SIZE = (640, 360)
BUTTONS = {"left": 1, "middle": 2, "right": 3}
# Bounds for a sanitizer build beside a loaded suite, never reached when it goes well.
PATIENCE = 600



class Stop(Exception):
    """The check cannot go on; its failures say why."""


def without_close(path):
    """The play file without its "close" steps."""
    kept = [line for line in read(path).splitlines() if line.split("#")[0].split()[:1] != ["close"]]
    return "\n".join(kept) + "\n"


# Lines by which both runs pass the same days: each morning's day log and
# each night's save.
DAY_MARKS = re.compile(r"^(\[DAY LOG\] opened on day \d+|Saved game: stored day \d+)")


def day_marks(text):
    """The day log's openings, then the saves' lines, each kind in its order
    (a save's line comes when its file is written, on the save's thread, so
    its place among the game's own lines is the machine's)."""
    marks = [m.group(1) for m in map(DAY_MARKS.match, text.splitlines()) if m]
    return [m for m in marks if m.startswith("[DAY LOG]")] + [m for m in marks if m.startswith("Saved game")]


def last_frame(directory):
    """The path of the last frame written to `directory`, or None."""
    try:
        frames = sorted(name for name in os.listdir(directory) if re.match(r"^frame-\d+\.png$", name))
    except OSError:
        return None
    return os.path.join(directory, frames[-1]) if frames else None


def scenario(path):
    """The scenario the play file's header comment starts it with."""
    for line in read(path).splitlines():
        words = line.lstrip("#").split() if line.startswith("#") else []
        if "--new-game" in words[:-1]:
            return words[words.index("--new-game") + 1]
    return "SampleScenario"


def touches(log):
    """The message log's touch lines (began, ended): kind, place (unit
    square), identity."""
    return [line.split() for line in log.splitlines() if line.split(" ")[0] in ("17", "18")]


def blocks(path):
    """The picture as grey 20 x 20 blocks."""
    raw = subprocess.run(["convert", path, "-resize", "%dx%d!" % SIZE, "-colorspace", "Gray", "-depth", "8",
                          "gray:-"], capture_output=True, timeout=120).stdout
    if len(raw) != SIZE[0] * SIZE[1]:
        return None
    grey = np.frombuffer(raw, dtype=np.uint8).astype(float).reshape(SIZE[1], SIZE[0])
    return grey.reshape(SIZE[1] // 20, 20, SIZE[0] // 20, 20).mean(axis=(1, 3))


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    ostrak, sample, play_file, headless_run = sys.argv[1:5]
    # Mouse events asked for outside need a window to come back through.
    for refused in (["--headless", "--play", play_file], []):
        run = subprocess.run([ostrak, "--play-mouse", "window"] + refused, capture_output=True, text=True,
                             timeout=60)
        if run.returncode != 2 or "--play-mouse window needs" not in run.stderr:
            print("--play-mouse window %s: exit %d\n%s" % (" ".join(refused), run.returncode, run.stderr[-1000:]))
            return 1
    if not XvfbSession.available("xdotool", "import", "convert"):
        return tools_missing("Xvfb, xdotool or ImageMagick missing")
    # The headless run, played through by the check that made it.
    headless_log = read(os.path.join(headless_run, "play.log"))
    headless_messages = read(os.path.join(headless_run, "messages.log"))
    headless_shot = last_frame(os.path.join(headless_run, "shots"))
    played = "%s played through" % os.path.basename(play_file)
    if played not in headless_log or not headless_messages or not headless_shot:
        print("no headless run of %s played through in %s (log %s, message log %s, last frame %s)" %
              (play_file, headless_run, played in headless_log, bool(headless_messages), headless_shot))
        return 1
    work = tempfile.mkdtemp(prefix="playxvfb")
    play = os.path.join(work, os.path.basename(play_file))
    with open(play, "w") as f:
        f.write(without_close(play_file))
    command = [ostrak, "--data", os.path.join(sample, "packed"), "--new-game", scenario(play_file), "--device", "gles",
               "--size", "%dx%d" % SIZE, "--language", "en", "--play", play, "--uncapped", "--play-mouse", "window",
               "--documents", os.path.join(work, "documents"), "--message-log", os.path.join(work, "messages.log")]
    failures = []
    xvfb = None
    process = None
    try:
        xvfb = XvfbSession()
        window_err = os.path.join(work, "window.err")
        with open(window_err, "w") as err:
            process = subprocess.Popen(command, env=dict(xvfb.env, ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS",
                                                                                                  "null")),
                                       stdout=subprocess.PIPE, stderr=err, text=True)
        asked = queue.Queue()

        def forward():
            for line in process.stdout:
                asked.put(line.strip())
            asked.put(None)

        threading.Thread(target=forward, daemon=True).start()
        window = xvfb.find_window("^Ostrak$", PATIENCE, process, window_err)
        if not window:
            failures.append("no window: " + XvfbSession.why_no_window(process, window_err))
            raise Stop
        xvfb.x("windowfocus", "--sync", window)
        performed = 0
        requested = []
        while True:
            try:
                line = asked.get(timeout=PATIENCE)
            except queue.Empty:
                line = None
            if line is None:
                failures.append("the windowed host ended or went silent before the play was through "
                                "(%d mouse events carried out): %s" %
                                (performed, stop_context([l.strip() for l in read(window_err).splitlines()])))
                raise Stop
            words = line.split()
            if words[:2] == ["Ostrak", "play:"] and words[2:] == ["through"]:
                break
            if words[:3] != ["Ostrak", "play:", "mouse"] or len(words) != 7 or words[6] not in BUTTONS:
                continue
            kind, px, py, button = words[3], words[4], words[5], BUTTONS[words[6]]
            if kind in ("press", "release"):
                requested.append(["17" if kind == "press" else "18", float(px) / SIZE[0], float(py) / SIZE[1]])
            move = ["mousemove", "--window", window, px, py]
            if kind == "press":
                xvfb.x(*move, "mousedown", button)
            elif kind == "release":
                xvfb.x(*move, "mouseup", button)
            else:
                xvfb.x(*move)
            performed += 1

        # The X server keeps no copy of the window: a grab between two frames
        # may find it unpainted, so a uniform grab is taken again.
        window_shot = os.path.join(work, "window.png")
        shot = None
        deadline = time.time() + 60
        while time.time() < deadline and process.poll() is None:
            subprocess.run(["import", "-window", str(window), "-depth", "8", "PNG24:" + window_shot],
                           env=xvfb.env, capture_output=True, timeout=120)
            shot = blocks(window_shot) if os.path.exists(window_shot) else None
            if shot is not None and float(np.std(shot)) > 1.0:
                break
        process.terminate()
        code = process.wait(timeout=PATIENCE)
        window_log = read(window_err)
        if code != 0:
            failures.append("windowed play: exit %d\n%s" % (code, window_log[-3000:]))

        # The same steps make the same touches in both runs. A scene entity's
        # place on screen depends on where the camera rests, which follows
        # the dweller chosen a moment before and so the run's own timing: a
        # windowed touch is where that run asked the X server to press.
        expected = touches(headless_messages)
        got = touches(read(os.path.join(work, "messages.log")))
        same_steps = len(expected) == len(got) and all(s[0] == t[0] and s[3] == t[3] for s, t in zip(expected, got))
        at_requests = len(requested) == len(got) and all(
            r[0] == t[0] and abs(r[1] - float(t[1])) * SIZE[0] <= 1.5 and abs(r[2] - float(t[2])) * SIZE[1] <= 1.5
            for r, t in zip(requested, got))
        if not same_steps or not at_requests or not expected or performed < len(expected):
            failures.append("touches headless %s, windowed %s, asked for %s (%d mouse events carried out)" %
                            (expected, got, requested, performed))
        days = day_marks(headless_log)
        if not days or day_marks(window_log) != days:
            failures.append("the days passed: headless %s, windowed %s" % (days, day_marks(window_log)))
        if shot is None:
            failures.append("no picture of the window")
            raise Stop
        a = blocks(headless_shot)
        if a is None:
            failures.append("no headless picture")
            raise Stop
        correlation = float(np.corrcoef(a.ravel(), shot.ravel())[0, 1])
        difference = float(np.mean(np.abs(a - shot)))
        print("%d touches alike, days %s; layout: correlation %.3f, mean block difference %.1f of 255 "
              "(mean grey %.1f headless, %.1f window)" %
              (len(expected), ", ".join(days), correlation, difference, float(np.mean(a)), float(np.mean(shot))))
        shutil.copy(window_shot, os.path.join(os.getcwd(), "play_window_window.png"))
        if not (correlation > 0.8 and difference < 20.0):
            shutil.copy(headless_shot, os.path.join(os.getcwd(), "play_window_headless.png"))
            failures.append("the window's picture does not have the headless frame's layout "
                            "(both kept in the working directory as play_window_*.png)")
    except Stop:
        pass
    except RuntimeError as error:
        failures.append(str(error))
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        if xvfb:
            xvfb.stop()
        for kept, name in (("window.err", "play_window.log"), ("messages.log", "play_window_messages.log")):
            if failures and os.path.exists(os.path.join(work, kept)):
                shutil.copy(os.path.join(work, kept), os.path.join(os.getcwd(), name))
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
