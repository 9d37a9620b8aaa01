#!/usr/bin/env python3
"""The new game's intro clip as a player's machine plays it: one run on the
machine's clock (--clock wall), its sound mixed by OpenAL Soft's own mixer
thread, which writes it to a file through OpenAL Soft's wave-file backend
(ALSOFT_DRIVERS=wave and a configuration naming the file), its loads and
decoding asynchronous as on the device. Every other host check of sound
renders it frame by frame on the game clock through the loopback device.

    ostrak_intro_device_mixer.py OSTRAK SAMPLE_DIR WORK_DIR

Plays SampleData/play/IntroOnTheDevice.play with the options its header
names, headless, writing every 3rd frame. Checked:
  - exit 0, the script played through, and a clean log (ostrak_log_checks,
    and no warning or error line but the video's resync notice, see
    wall_clock_faults);
  - the cinematics panel plays the clip once and the video engine shows its
    first frame at a sound device time T (the seconds the mixer has mixed,
    which the wave file holds);
  - a frame written while the clip plays shows its picture (the saturated
    colour bars across the frame's middle);
  - in the wave file the clip's 1480 Hz tone starts within TONE_BOUND of T
    and is heard, in one piece, for the clip's 1.5 s within TONE_BOUND.
TONE_BOUND (half a second) is loose on purpose: on the machine's clock the
picture's upload waits for the render thread's next frame (a sanitizer
build's frame beside other work takes a few tenths of a second) and the
mixer writes whole periods, neither of which the game clock's half-frame
bound of the main road's check allows for; a tone that starts a second
early or late, a clip without its sound or a picture that never shows is
far outside it.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_main_road import CLIP_SECONDS, CLIP_TONE, FIRST_FRAME, fault_lines, runs_of, wave_levels  # noqa
from ostrak_play_run import stop_context  # noqa: E402
import png_reader  # noqa: E402

PLAY = "IntroOnTheDevice.play"
SIZE = (640, 360)
EVERY = 3
RATE = 44100
TONE_BOUND = 0.5
TONE_STEP = 0.01
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")


def header_options(play):
    """The host options the play file's header names after "Ostrak", the
    play file itself left out."""
    with open(play) as f:
        for line in f:
            words = line.lstrip("#").split()
            if line.startswith("#") and "Ostrak" in words and "--play" in words:
                options = words[words.index("Ostrak") + 1:]
                at = options.index("--play")
                return options[:at] + options[at + 2:]
    return None


# The video's notice that its picture's clock caught up with its sound
# ("Video synchronization error. Resyncing..."). On the machine's clock the
# clip's file may open late while other work holds the machine, and once its
# sound starts the picture's clock, which started with the clip, moves to
# the sound's at once, as the video engine is built to do. (On the game
# clock the file's loads are part of the frame and the notice is a fault.)
RESYNC_LINE = re.compile(r"^Video synchronization error\. Resyncing\.\.\.$")


def wall_clock_faults(log):
    """The warning and error lines of a run on the machine's clock (the
    played checks' fault lines), the video's resync notice aside."""
    return [l for l in fault_lines(log) if not RESYNC_LINE.match(l)]


def bars(path):
    """The clip's picture: saturated colours across the middle row."""
    width, height, rows = png_reader.read(path)
    row = rows[height // 2]
    saturated = sum(1 for x in range(width // 4, 3 * width // 4)
                    if max(row[4 * x:4 * x + 3]) - min(row[4 * x:4 * x + 3]) > 150)
    return saturated > width // 4


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    frames = os.path.join(work, "frames")
    os.makedirs(frames)
    play = os.path.join(sample, "play", PLAY)
    options = header_options(play)
    if not options or "--clock" not in options or options[options.index("--clock") + 1] != "wall":
        print("%s names no wall-clock run in its header: %s" % (PLAY, options))
        return 1
    sound = os.path.join(work, "device.wav")
    config = os.path.join(work, "alsoft.conf")
    with open(config, "w") as f:
        f.write("[general]\ndrivers = wave\nfrequency = %d\nchannels = stereo\nsample-type = int16\n"
                "[wave]\nfile = %s\n" % (RATE, sound))
    env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=config)
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents"), "--size", "%dx%d" % SIZE] + options + \
        ["--play", play, "--screenshots", frames, "--every", str(EVERY)]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = [l.strip() for l in (done.stdout + done.stderr).splitlines()]
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write("\n".join(log) + "\n")
    problems = log_faults(log)
    problems += ["the run logs %r" % l for l in wall_clock_faults(log)[:5]]
    if done.returncode != 0 or not any(re.search(r"the script .*%s played through" % PLAY, l) for l in log):
        problems.append("exit %d, not played through: %s" % (done.returncode, stop_context(log)))
    shown = [i for i, l in enumerate(log) if l == "OstrakUIPanelCinematics: video Intro"]
    first = [FIRST_FRAME.match(l) for l in log]
    first = [m for m in first if m]
    ended = [i for i, l in enumerate(log) if l.startswith("OstrakUIPanelCinematics: sequence of 1 step")]
    if len(shown) != 1 or not first or not ended:
        problems.append("the clip did not play once to its end (played %d times, first frame %s, end %s)" %
                        (len(shown), bool(first), bool(ended)))
    else:
        written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in log) if m]
        during = [n for i, n in written if shown[0] < i < ended[0]]
        pictures = [n for n in during if os.path.exists(os.path.join(frames, "frame-%06d.png" % n)) and
                    bars(os.path.join(frames, "frame-%06d.png" % n))]
        if not pictures:
            problems.append("no frame written while the clip played (%s) shows its picture" % during[:20])
        clock = float(first[0].group(1))
        if not os.path.exists(sound):
            problems.append("the wave writer wrote no file")
        else:
            tone = wave_levels(sound, CLIP_TONE, TONE_STEP)
            loud = tone > 0.5 * (tone.max() if len(tone) else 0)
            runs = [r for r in runs_of(loud, TONE_STEP) if r[1] >= 0.1]
            print("intro clip: first frame at sound device time %.3f s; its tone heard %s in %.1f s of sound; "
                  "frames %s show it" % (clock, ["%.3f s for %.3f s" % r for r in runs], len(tone) * TONE_STEP,
                                         pictures[:5]))
            near = [r for r in runs if abs(r[0] - clock) <= CLIP_SECONDS]
            if not near:
                problems.append("no tone of the clip near its first frame (%.3f s): %s" % (clock, runs))
            else:
                onset, heard = near[0]
                if abs(onset - clock) > TONE_BOUND:
                    problems.append("the clip's tone starts at %.3f s, its first frame at %.3f s: more than %.2f s "
                                    "apart" % (onset, clock, TONE_BOUND))
                if abs(heard - CLIP_SECONDS) > TONE_BOUND:
                    problems.append("the clip's tone is heard for %.3f s, the clip lasts %.1f s" %
                                    (heard, CLIP_SECONDS))
    for problem in problems:
        print(problem)
    if problems:
        print("log kept in %s" % os.path.join(work, "play.log"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
