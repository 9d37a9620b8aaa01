#!/usr/bin/env python3
"""Plays a shipped play file twice on the game clock, uncapped, and checks
that both runs played the same game.

    ostrak_play_same_twice.py OSTRAK SAMPLE_DIR WORK_DIR PLAY_FILE [EVERY]
                              [--first LOG FRAMES_DIR WAV]

Both play the file with its header's options (ostrak_play_run.py). The
first run is pinned to two cores (taskset); the second has every core,
with a busy load beside it (one spinning process a core, niced). Both write
every EVERY-th frame (default 10) and their sound (--record-audio). With
--first, the first run is one another check made with the same options (and
pinned the same way): its log, frames folder and sound are compared, and only
the loaded run is played here. Then:
1. both exit 0 and play the script through;
2. their logs are the same line for line once the machine's own figures
   are taken out (the real times a load or a frame took, the host's closing
   counts in real seconds, the thread and load statistics);
3. they wrote the same frames, and each pair is equal within 2 per pixel
   and channel (the independent PNG reader);
4. their WAV files hold the same number of samples, equal within 1 LSB.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import wave

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402
from ostrak_play_run import play_command, two_cores  # noqa: E402

PIXEL_TOLERANCE = 2
SAMPLE_TOLERANCE = 1

# Figures of the machine, not of the game: the real seconds a load, a file
# or the whole run took, and the run's closing statistics.
MACHINE = [
    (re.compile(r"in -?\d+(\.\d+)?(e-?\d+)? (seconds|s|ms)\b"), "in <time>"),
    (re.compile(r"\(\d+(\.\d+)? ?(s|ms)\)"), "(<time>)"),
    (re.compile(r"\b\d+(\.\d+)? ms\b"), "<ms>"),
    (re.compile(r"0x[0-9a-fA-F]+"), "<address>"),
    (re.compile(r"\b\d+\.\d+ sec\b"), "<time> sec"),
    (re.compile(r"([Tt]ime): \d+\.\d+"), r"\1: <time>"),
]
# Whole lines that only the machine decides (the real-time statistics the
# host and the engine report, the run's own folders, the sanitizers' notes,
# the loader's notes of a request that met a load in flight or a game that
# had to wait for one, and which resources a load found in the cache or an
# eviction found unused: what the loader had got to by then).
MACHINE_LINES = re.compile(r"^(Ostrak: \d+ frames in |Ostrak: frames per second|Ostrak: thread |"
                           r"System memory: |==\d+==|Ostrak: the run's sound written|Current time: |"
                           r"Mounting directory |Ostrak: every \d+\. frame written to |"
                           r"Resource load request skipped|Evicted \d+ resources|Unused templates unloaded|"
                           r"Loading \S+ resource: |Resource loaded successfully|Removing unused resource)|"
                           r"is causing delay!$|is causing delay while waiting")


# Lines of the threads that work beside the game's (the resource loader,
# the profile store, the renderer's set-up and its scene's light probes):
# they stand where the thread got to them, which the machine decides, so
# they are compared as a whole, not by place.
BESIDE = re.compile(r"^(Loading |Resource loaded|Resource loading|Resource load request skipped|Texture size|"
                    r"Setup mesh template|Creating shader program|Removing unused resource|NewScene in|"
                    r"PreloadResources|Playing WAV sound|Storing data to|Writing |Reading data from|GamerProfile|"
                    # A save's own lines, said once its file is written.
                    r"Saved game: stored day |Saved game: hash [0-9a-f]{8} stored on day |"
                    r"Ostrak box occluder|Ostrak FALL occluders|Evicting resources|EGL \d+\.\d+ |"
                    r"Loaded game light probe map)")


def normal(lines):
    """The log up to the script's end (the close runs at the machine's pace),
    machine figures taken out: (the game's lines in order; the lines of the
    threads beside it, sorted)."""
    game, beside = [], []
    for line in lines:
        line = line.strip()
        if "played through" in line:
            break
        if not line or MACHINE_LINES.search(line):
            continue
        for pattern, replacement in MACHINE:
            line = pattern.sub(replacement, line)
        if BESIDE.match(line):
            beside.append(line)
            continue
        game.append(line)
    return game, sorted(beside)


def run(ostrak, sample, work, play_file, every, cores, load):
    shutil.rmtree(work, ignore_errors=True)
    frames = os.path.join(work, "frames")
    os.makedirs(frames)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = play_command(ostrak, sample, work, play_file, ["--screenshots", frames, "--every", str(every),
                                                             "--record-audio", os.path.join(work, "sound.wav")])
    if cores:
        command = ["taskset", "-c", cores] + command
    spinners = []
    if load:
        spin = "import os\nos.nice(19)\nwhile True: pass\n"
        spinners = [subprocess.Popen([sys.executable, "-c", spin]) for _ in range(load)]
    try:
        began = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=1500)
        took = time.monotonic() - began
    finally:
        for spinner in spinners:
            spinner.kill()
            spinner.wait()
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), took


FRAME_NAME = re.compile(r"^(frame|launch)-\d+\.png$")


def frame_files(folder):
    """The frames a run wrote (a check may keep crops of its own beside them)."""
    return sorted(name for name in os.listdir(folder) if FRAME_NAME.match(name))


def largest_difference(path_a, path_b):
    """The largest difference of a channel between two frame files (0 for
    the same bytes), or None when their sizes differ."""
    with open(path_a, "rb") as fa, open(path_b, "rb") as fb:
        if fa.read() == fb.read():
            return 0
    wa, ha, ra = png_reader.read(path_a)
    wb, hb, rb = png_reader.read(path_b)
    if (wa, ha) != (wb, hb):
        return None
    pa = numpy.frombuffer(b"".join(bytes(r) for r in ra), dtype=numpy.uint8).astype(numpy.int16)
    pb = numpy.frombuffer(b"".join(bytes(r) for r in rb), dtype=numpy.uint8).astype(numpy.int16)
    return int(numpy.abs(pa - pb).max())


def compare_frames(first, second):
    """Failures: frames only one run wrote, and pairs further apart than the
    tolerance (the worst pixel of each). FIRST and SECOND are frame folders."""
    failures = []
    a, b = frame_files(first), frame_files(second)
    if a != b:
        only = sorted(set(a) ^ set(b))
        failures.append("the runs wrote different frames (%d and %d; only in one: %s)" % (len(a), len(b), only[:6]))
    worst = []
    for name in sorted(set(a) & set(b)):
        difference = largest_difference(os.path.join(first, name), os.path.join(second, name))
        if difference is None:
            failures.append("%s: the two frames' sizes differ" % name)
        elif difference > PIXEL_TOLERANCE:
            worst.append((name, difference))
    if worst:
        failures.append("%d frame(s) differ by more than %d: %s" % (len(worst), PIXEL_TOLERANCE, worst[:8]))
    return failures, len(set(a) & set(b))


def read_wave(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            return None
        return numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(numpy.int32)


def compare_sound(first, second):
    """FIRST and SECOND are the runs' WAV files."""
    a = read_wave(first) if os.path.exists(first) else None
    b = read_wave(second) if os.path.exists(second) else None
    if a is None or b is None:
        return ["a run wrote no 16-bit sound"]
    if len(a) != len(b):
        return ["the sound lasts %d samples in one run and %d in the other" % (len(a), len(b))]
    off = numpy.nonzero(numpy.abs(a - b) > SAMPLE_TOLERANCE)[0]
    if len(off):
        return ["the sound differs at %d samples, first at %.3f s" % (len(off), off[0] / 2 / 44100.0)]
    if not numpy.any(a):
        return ["the recorded sound is silent"]
    return []


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d:\n  %s\n  %s" % (i + 1, x, y)
    return "one log ends after %d lines, the other has %d" % (min(len(a), len(b)), max(len(a), len(b)))


def main():
    arguments = sys.argv[1:]
    given = None
    if "--first" in arguments:
        at = arguments.index("--first")
        given = arguments[at + 1:at + 4]
        arguments = arguments[:at] + arguments[at + 4:]
    if len(arguments) not in (4, 5) or (given is not None and len(given) != 3):
        print(__doc__)
        return 2
    ostrak, sample, work, play_file = arguments[:4]
    every = int(arguments[4]) if len(arguments) == 5 else 10
    cores = len(os.sched_getaffinity(0))
    second = os.path.join(work, "loaded")
    if given:
        shutil.rmtree(work, ignore_errors=True)
        first_log, first_frames, first_sound = given
        with open(first_log) as f:
            code1, log1, took1 = 0, f.read().splitlines(), None
        # The other check judged its own exit; a run that did not play
        # through shows below.
    else:
        first = os.path.join(work, "two-cores")
        code1, log1, took1 = run(ostrak, sample, first, play_file, every, two_cores(), 0)
        first_log, first_frames, first_sound = (os.path.join(first, "play.log"), os.path.join(first, "frames"),
                                                os.path.join(first, "sound.wav"))
    code2, log2, took2 = run(ostrak, sample, second, play_file, every, None, cores)
    print("%s: %s on two cores, %.1f s on %d cores beside %d spinning processes" %
          (play_file, "%.1f s" % took1 if took1 is not None else "played by " + first_log, took2, cores, cores))
    failures = []
    for name, code, log in (("two cores", code1, log1), ("loaded", code2, log2)):
        if code != 0 or not any("played through" in line for line in log):
            failures.append("the %s run exited %d without playing through:\n  %s" %
                            (name, code, "\n  ".join(log[-15:])))
    if not failures:
        (a, beside_a), (b, beside_b) = normal(log1), normal(log2)
        if a != b:
            failures.append("the logs differ at " + first_difference(a, b))
        if beside_a != beside_b:
            failures.append("the loader's and renderer's lines differ: " + first_difference(beside_a, beside_b))
        frame_failures, compared = compare_frames(first_frames, os.path.join(second, "frames"))
        failures += frame_failures
        failures += compare_sound(first_sound, os.path.join(second, "sound.wav"))
        print("%d log lines, %d frame pairs and the sound compared" % (len(a), compared))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
