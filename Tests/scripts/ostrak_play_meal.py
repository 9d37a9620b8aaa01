#!/usr/bin/env python3
"""Plays Meal.play headless: a dweller kneels to a meal at the storage, then
makes a knife at the workbench with the hammer in hand. Frames are read by
the independent PNG reader of png_reader.py, the sound as the host records
it.

    ostrak_play_meal.py OSTRAK SAMPLE_DIR WORK_DIR

Checked:
  - exit 0; the log names the meal graph's queue, "Animation graph state
    queue:" then "kneel" then "eat", before "Item consumed: ...";
  - frames: the eater's head (the family's lit skin colour, in the columns
    where the log places her) tops out lower while she kneels to the meal
    than the heads of the figures on that floor (she among them) do in the
    frames before it, while she walks to the shelves;
  - frames: hammer-red pixels (the hammer's painted head) lie above the
    worker's figure on the frames while she works at the bench, and not on
    the frames of the meal nor once the hammer is put down;
  - sound (--record-audio, rendered frame by frame on the game clock): the
    hammer's 4400 Hz strikes come as bursts two to a loop of the body's
    craft motion (1 s), at a quarter and three quarters of it: the bursts'
    starts lie on a grid half a loop apart, none missing or doubled, each
    lagging its place by less than a frame of the game clock (1/35 s; a
    strike sounds in the first frame past its point) less the detector's
    2.5 ms step.
The Lua log lines give the frame numbers of the meal's start and end and of
the hammer's taking up and putting down, and where the eater and the worker
stand on the screen.
"""
import io
import os
import re
import shutil
import subprocess
import sys
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

SIZE = (960, 540)
EVERY = 6
RATE = 44100
STRIKE_HZ = 4400.0
LOOP = 1.0  # seconds of the body's craft loop
GAME_FRAME = 1.0 / 35  # a frame of the game clock the played run keeps to
HOP = 0.0025  # the burst detector's step (s)
PLACE = r"at frame (\d+), screen ([0-9.]+) ([0-9.]+)"
KNEEL = re.compile(r"Main script: (\S+) kneels to the meal " + PLACE)
GETUP = re.compile(r"Main script: (\S+) gets up from the meal at frame (\d+)")
HAMMER_UP = re.compile(r"Main script: (\S+) takes up the hammer " + PLACE)
HAMMER_DOWN = re.compile(r"Main script: the hammer is put down at frame (\d+)")
# The family's lit skin (their heads) and the hammer's red head.
SKIN = (255, 197, 76)
# Half the width of the columns looked at around a figure (her head's
# middle, as another may stand close behind her; the hammer's swing), and
# how far above her feet, in pixels of the frames.
HEAD = 2
SWING = 14
HEIGHT = 120
# How far either side of the shelves the figures walking there are looked for.
WALK = 90


def image(path):
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    return np.array([list(r) for r in rows], dtype=np.int32).reshape(height, width, step)[:, :, :3]


def skin_mask(img):
    return np.all(np.abs(img - np.array(SKIN)) <= 24, axis=2)


def hammer_mask(img):
    r, g, b = img[:, :, 0], img[:, :, 1], img[:, :, 2]
    return (r > 200) & (g < 50) & (b < 50)


def frames_between(shots, first, last):
    names = []
    for name in sorted(os.listdir(shots)):
        m = re.match(r"frame-(\d+)\.png$", name)
        if m and first <= int(m.group(1)) <= last:
            names.append(os.path.join(shots, name))
    return names


def log_order(lines):
    """Problems with the order queue, kneel, eat, consumed."""
    try:
        queue = next(i for i, line in enumerate(lines) if line.endswith("Animation graph state queue:"))
    except StopIteration:
        return ["no \"Animation graph state queue:\" in the log"]
    kneel = queue + 1 if queue + 1 < len(lines) and lines[queue + 1].endswith("kneel") else None
    eat = queue + 2 if queue + 2 < len(lines) and lines[queue + 2].endswith("eat") else None
    consumed = next((i for i in range(queue + 1, len(lines)) if "Item consumed:" in lines[i]), None)
    if kneel is None or eat is None or consumed is None or not queue < kneel < eat < consumed:
        return ["the queue, kneel, eat and the consumed item are not in order: %r" %
                [queue, kneel, eat, consumed]]
    return []


def window(place, half):
    """Columns and rows around a figure whose feet are at the screen place."""
    x, y = int(round(place[0] * SIZE[0])), int(round(place[1] * SIZE[1]))
    return max(0, x - half), min(SIZE[0], x + half + 1), max(0, y - HEIGHT), min(SIZE[1], y + 4)


def head_top(img, box):
    x0, x1, y0, y1 = box
    rows = np.where(skin_mask(img[y0:y1, x0:x1]).any(axis=1))[0]
    return y0 + int(rows[0]) if len(rows) else None


def hammer_pixels(img, box):
    x0, x1, y0, y1 = box
    return int(hammer_mask(img[y0:y1, x0:x1]).sum())


def check_frames(shots, meal, work):
    """meal: (kneel frame, get-up frame, screen place); work: (hammer up,
    hammer down, screen place)."""
    kneel, getup, eater = meal
    up, down, worker = work
    # Before the meal the eater walks to the shelves (which hide her once she
    # stands behind them), on the floor where the others stand.
    before = frames_between(shots, kneel - 45, kneel - 15)
    during = frames_between(shots, kneel + 36, getup - 1)
    working = frames_between(shots, up + 1, down - 1)
    # What the hammer's removal leaves takes a few frames to reach the picture.
    after = frames_between(shots, down + 18, down + 45)
    if not before or not during or not working or not after:
        return ["too few frames: %d before the meal, %d during it, %d at work, %d after it" %
                (len(before), len(during), len(working), len(after))]
    problems = []
    box = window(eater, HEAD)
    x0, x1, y0, y1 = box
    floor = (max(0, x0 - WALK), min(SIZE[0], x1 + WALK), y0, y1)
    tops_before = [head_top(image(p), floor) for p in before]
    tops_during = [head_top(image(p), box) for p in during]
    print("heads top out at rows %s before the meal, the eater's at %s during it" % (tops_before, tops_during))
    if None in tops_before or None in tops_during:
        problems.append("the eater's head is not in view on every frame")
    # On the game clock the meal's updates and the eating motion take the
    # same frames: the eater is down in every frame written during it.
    elif min(tops_during) <= max(tops_before) + 4:
        problems.append("the eater is not down at the meal in every frame of it")
    box = window(worker, SWING)
    red = {name: [hammer_pixels(image(p), box) for p in paths]
           for name, paths in (("meal", during), ("work", working), ("after", after))}
    print("hammer-red pixels by the figure: meal %s, work %s, after %s" % (red["meal"], red["work"], red["after"]))
    if max(red["meal"]) > 0 or max(red["after"]) > 0:
        problems.append("hammer-red pixels by the figure while not working")
    # The panel that takes the order covers the picture for a while.
    if sum(1 for n in red["work"] if n >= 3) < len(red["work"]) // 3:
        problems.append("no hammer in the worker's hand")
    return problems


def bursts(samples):
    """Start times of the hammer's bursts (s): 10 ms windows every 2.5 ms."""
    n, hop = int(RATE * 0.01), int(RATE * HOP)
    t = np.arange(n) / RATE
    probe = np.exp(-2j * np.pi * STRIKE_HZ * t) * np.hanning(n)
    levels = np.array([abs(np.sum(samples[i:i + n] * probe)) for i in range(0, len(samples) - n, hop)])
    if not len(levels) or levels.max() <= 0:
        return []
    on = levels > 0.3 * levels.max()
    starts = [i * hop / RATE for i in range(1, len(on)) if on[i] and not on[i - 1]]
    # One burst is 70 ms: a later start within it is its own.
    merged = []
    for s in starts:
        if not merged or s - merged[-1] > 0.15:
            merged.append(s)
    return merged


def check_sound(output, lines):
    if not os.path.exists(output):
        return ["no wave output"]
    with open(output, "rb") as f:
        raw = f.read()
    try:
        with wave.open(io.BytesIO(raw)) as w:
            data = w.readframes(w.getnframes())
    except (wave.Error, EOFError):
        data = raw[68:]
    data = data[:len(data) // 4 * 4]
    samples = np.frombuffer(data, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1) / 32768.0
    starts = bursts(samples)
    print("hammer bursts at %s s" % " ".join("%.3f" % s for s in starts))
    return strike_problems(starts)


def strike_problems(starts):
    """The strikes against the craft loop's grid: two to a loop, at a quarter
    and three quarters, none missing or doubled; each lags its place by less
    than a frame of the game clock (a strike sounds in the first frame whose
    progress has passed its point; the sound is rendered frame by frame in
    step with that clock), less the burst detector's step, so that a strike
    a whole frame late fails. The grid is placed at the least lag."""
    # The knife takes a few seconds of work: several loops.
    if len(starts) < 6:
        return ["only %d hammer bursts" % len(starts)]
    problems = []
    steps = [round((t - starts[0]) / (LOOP / 2)) for t in starts]
    lags = [t - k * LOOP / 2 for t, k in zip(starts, steps)]
    lags = [lag - min(lags) for lag in lags]
    print("lags behind the grid: %s" % " ".join("%.3f" % lag for lag in lags))
    skips = [b - a for a, b in zip(steps, steps[1:])]
    if any(d != 1 for d in skips):
        problems.append("hammer bursts missing or doubled: %s" % steps)
    if any(lag >= GAME_FRAME - HOP for lag in lags):
        problems.append("hammer bursts off their synced times by more than a frame: %s" %
                        " ".join("%.3f" % lag for lag in lags))
    return problems


def main():
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    output = os.path.join(work, "out.wav")
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = play_command(ostrak, sample, work, "Meal.play",
                           ["--screenshots", shots, "--every", str(EVERY), "--record-audio", output])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    lines = [line.strip() for line in log.splitlines()]
    problems = log_faults(lines) + promise_problems("Meal.play", lines)
    if done.returncode != 0:
        problems.append("exit status %d" % done.returncode)
    problems += log_order(lines)

    def find(pattern):
        return next((m for m in (pattern.search(line) for line in lines) if m), None)

    kneel, getup, up, down = find(KNEEL), find(GETUP), find(HAMMER_UP), find(HAMMER_DOWN)
    if None in (kneel, getup, up, down):
        problems.append("missing lines of the meal's or the hammer's frames")
    else:
        meal = (int(kneel.group(2)), int(getup.group(2)), (float(kneel.group(3)), float(kneel.group(4))))
        labour = (int(up.group(2)), int(down.group(1)), (float(up.group(3)), float(up.group(4))))
        print("meal frames %d to %d, hammer frames %d to %d" % (meal[0], meal[1], labour[0], labour[1]))
        problems += check_frames(shots, meal, labour)
    problems += check_sound(output, lines)
    if problems:
        print("\n".join(problems))
        print("log and frames kept in %s" % work)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
