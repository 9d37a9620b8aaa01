#!/usr/bin/env python3
"""Host check of CameraShake.play: a new game's first day ended from the HUD.

Usage: ostrak_camera_shake_play.py <Ostrak> <sample dir> <work dir>

The run must exit 0, the sample's camera script must log "Camera shake: day
end" exactly once (the day's end starts one shake; the second entity to hear
of it starts none), after the day-end confirmation and before the scavenge
question, the HUD's day label must have been measured in the sample font
(a width above 0), and the scripts must report no error at the close.

The run writes every frame (320x180). While the camera shakes the whole
scene moves: among the 40 frames written after the shake's line, at least
two consecutive pairs differ by a change of the scene's middle (the shelter,
below the portraits and above the HUD's bottom line) that a shift of the
whole picture by a few pixels explains better than no shift, the second
frame's grey levels first brought to the first's mean and spread (the
day-end question's dark overlay fades over the first frames of the
shake); among the 20
frames written 60 to 40 frames before it (the day-end question shown over
a still scene) no pair does. The evening's status line "Night is coming."
lies on its plate (ostrak_frame_checks.status_line_on_plate: no speech
bubble nor HUD box drawn across it), and the morning's line at the
screen's foot, ended with the day, is not lit under it nor once the fade to
night has closed (morning_line_dark).

A second run of the same play writes every 7th frame only, and draws only
those (its closing line counts the frames drawn): each frame it writes is
the frame of that number the first run wrote, within 2 per channel. The
play shows the first morning's story intro over the blurred shelter, whose
blur is refreshed in frames not drawn, the day-end question and the shake.
The second run keeps the frame cap (the first one is uncapped), and the
game closes after as many ticks in both ("Main script: closing after N
ticks"): once the play is through the game ticks no frame of the close at
the machine's pace (the host counts none after the play, which the play
files' table holds every played run to).
"""
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402
from ostrak_play_same_twice import PIXEL_TOLERANCE, largest_difference  # noqa: E402
from ostrak_frame_checks import morning_line_dark, status_line_on_plate  # noqa: E402

SIZE = (320, 180)


def grey(path):
    width, height, rows = png_reader.read(path)
    if (width, height) != SIZE:
        return None
    return [[(row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2]) // 3 for x in range(width)] for row in rows]


def mean_difference(a, b, dx, dy):
    """Mean absolute difference of a's middle region and b's shifted by (dx, dy)."""
    x0, x1, y0, y1 = int(0.28 * SIZE[0]), int(0.9 * SIZE[0]), int(0.4 * SIZE[1]), int(0.8 * SIZE[1])
    total = count = 0
    for y in range(y0, y1, 2):
        row_a, row_b = a[y], b[y + dy]
        for x in range(x0, x1, 2):
            total += abs(row_a[x] - row_b[x + dx])
            count += 1
    return total / float(count)


def levels(picture):
    """The mean and the spread of the grey levels of the compared region."""
    values = [picture[y][x] for y in range(int(0.4 * SIZE[1]), int(0.8 * SIZE[1]), 2)
              for x in range(int(0.28 * SIZE[0]), int(0.9 * SIZE[0]), 2)]
    mean = sum(values) / float(len(values))
    return mean, (sum((v - mean) ** 2 for v in values) / float(len(values))) ** 0.5


def matched(a, b):
    """b with its grey levels brought to a's mean and spread: a dark overlay
    fading over the scene (the day-end question's going) changes every
    level alike, which is no move."""
    (mean_a, spread_a), (mean_b, spread_b) = levels(a), levels(b)
    if spread_b < 1.0:
        return b
    scale = spread_a / spread_b
    return [[(v - mean_b) * scale + mean_a for v in row] for row in b]


def shifted(a, b):
    """Whether b is a as a whole moved: a clear change that a shift of up to
    3 pixels explains at least 30% better than no shift, once a change of
    the whole picture's brightness is taken out."""
    b = matched(a, b)
    still = mean_difference(a, b, 0, 0)
    if still < 2.0:
        return False
    best = min(mean_difference(a, b, dx, dy) for dx in range(-3, 4) for dy in range(-3, 4) if dx or dy)
    return best < 0.7 * still


def frame_after(log, position):
    """The number of the first frame written after a position in the log."""
    found = re.compile(r"Ostrak: frame (\d+) written").search(log, position)
    return int(found.group(1)) if found else None


def shifted_pairs(shots, first, last):
    pictures = {}
    for number in range(first, last + 1):
        path = os.path.join(shots, "frame-%06d.png" % number)
        pictures[number] = grey(path) if os.path.exists(path) else None
    return sum(1 for n in range(first, last)
               if pictures[n] is not None and pictures[n + 1] is not None and shifted(pictures[n], pictures[n + 1]))


def play(ostrak, sample, work, name, every, capped=False):
    """Plays CameraShake.play writing every EVERY-th frame into WORK/NAME
    (at most 35 a second when CAPPED); returns the exit status and the log
    (kept as WORK/NAME.log)."""
    shots = os.path.join(work, name)
    os.makedirs(shots, exist_ok=True)
    for old in glob.glob(os.path.join(shots, "frame-*.png")):
        os.remove(old)
    command = play_command(ostrak, sample, shots, "CameraShake.play",
                           ["--frames", "20000", "--screenshots", shots, "--every", str(every)],
                           documents=os.path.join(work, "documents-" + name), capped=capped)
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    for variable in list(env):
        if variable.startswith("OSTRAK_"):
            del env[variable]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, name + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log


def closing_ticks(log):
    """The ticks the sample's script counted when the game closed."""
    found = re.search(r"^Main script: closing after (\d+) ticks$", log, re.M)
    return int(found.group(1)) if found else None


def sparse_run_problems(ostrak, sample, work, shots, first_log):
    """The second run, capped, writing every 7th frame: its frames against
    the first run's, the count of frames it drew and its closing ticks."""
    every = 7
    returncode, log = play(ostrak, sample, work, "sparse", every, capped=True)
    problems = ["the sparse run: " + fault for fault in log_faults(log.splitlines())]
    problems += promise_problems("CameraShake.play", log.splitlines())
    if returncode != 0:
        problems.append("the sparse run's exit code %d" % returncode)
    counts = re.search(r"frame written to .* \((\d+) presented, (\d+) drawn\)", log)
    if not counts:
        problems.append("the sparse run names no count of frames drawn")
    elif int(counts.group(2)) * 3 > int(counts.group(1)):
        problems.append("the sparse run drew %s of its %s frames" % (counts.group(2), counts.group(1)))
    written = sorted(glob.glob(os.path.join(work, "sparse", "frame-*.png")))
    if len(written) < 20:
        problems.append("the sparse run wrote %d frames" % len(written))
    unlike = []
    for path in written:
        name = os.path.basename(path)
        other = os.path.join(shots, name)
        difference = largest_difference(path, other) if os.path.exists(other) else None
        if difference is None or difference > PIXEL_TOLERANCE:
            unlike.append("%s (%s)" % (name, "missing or of another size" if difference is None else difference))
    if unlike:
        problems.append("%d of the sparse run's %d frames differ from the first run's: %s" %
                        (len(unlike), len(written), ", ".join(unlike[:8])))
    capped, uncapped = closing_ticks(log), closing_ticks(first_log)
    if capped is None or capped != uncapped:
        problems.append("the game closed after %s ticks capped, %s uncapped" % (capped, uncapped))
    return problems


def main():
    ostrak, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    shots = os.path.join(work, "shots")
    returncode, log = play(ostrak, sample, work, "shots", 1)

    problems = log_faults(log.splitlines())
    if returncode != 0:
        problems.append("exit code %d" % returncode)
    shakes = log.count("Camera shake: day end")
    if shakes != 1:
        problems.append("%d shake line(s), 1 expected" % shakes)
    else:
        at = log.index("Camera shake: day end")
        ask = log.find("AskForScavenge")
        if ask != -1 and ask < at:
            problems.append("the shake came after the scavenge question")
        first = frame_after(log, at)
        if first is None or first < 61:
            problems.append("no frames around the shake")
        else:
            during = shifted_pairs(shots, first, first + 40)
            before = shifted_pairs(shots, first - 60, first - 40)
            if during < 2:
                problems.append("%d whole-scene moves in the 40 frames after the shake's start" % during)
            if before:
                problems.append("%d whole-scene moves before the day's end" % before)
    # The HUD's day label is centred by its width measured in the sample font.
    width = re.search(r"Main script: day label ([0-9.]+) wide", log)
    if not width or not float(width.group(1)) > 0:
        problems.append("the day label was not measured in a font")
    if "Main script: 0 script errors" not in log:
        problems.append("the scripts reported errors or the close was not logged")
    # "Night is coming." lies on its plate over the fading scene, and the
    # morning's line has gone with the day.
    def frame_path(n):
        return os.path.join(shots, "frame-%06d.png" % n)
    problems += status_line_on_plate(log.splitlines(), frame_path)
    problems += morning_line_dark(log.splitlines(), frame_path)
    if problems:
        print("camera shake play: " + "; ".join(problems) + " (log in %s)" % work)
        print(log[-3000:])
        return 1
    problems = sparse_run_problems(ostrak, sample, work, shots, log)
    if problems:
        print("camera shake play: " + "; ".join(problems) + " (logs in %s)" % work)
        return 1
    print("camera shake play: one shake at the day's end, the scene moved as a whole, no script error; "
          "the frames a run draws only to write them are the frames every frame drawn gives")
    return 0


if __name__ == "__main__":
    sys.exit(main())
