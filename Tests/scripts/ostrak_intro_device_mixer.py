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
    and no warning or error line, the video's resync notice included: this
    check holds picture and sound within the engine's resync threshold, so
    a resync is a fault here);
  - the cinematics panel plays the clip once and the video engine shows its
    first frame at a sound device time T (the seconds the mixer has mixed,
    which the wave file holds);
  - a frame written while the clip plays shows its picture (the saturated
    colour bars across the frame's middle);
  - in the wave file the clip's 1480 Hz tone starts within SYNC_BOUND of T
    and is heard for the clip's 1.5 s within LENGTH_BOUND, a dropout of less
    than DROPOUT inside it aside;
  - the shelter's music, streamed by a sound instance that the sound thread
    refills at its own pace on the device (its mixer update, every 10 ms;
    on the game clock at each frame's end instead): its 110 Hz drone from
    its start, within the run's first half, in nearly every tenth of a
    second (95 %) to the end of the run.
SYNC_BOUND is the video engine's own resync threshold (0.2 s): picture and
sound further apart than that make the engine move the picture's clock to
the sound's, so a tone further from the first frame is a fault of the
engine's sync, whatever the machine's pace. The tone's length is held to
LENGTH_BOUND (half a second): the mixer writes whole periods and the
render thread's frames beside other work (a sanitizer build's take a few
tenths of a second) cut its end, neither of which moves its start. The
clip's sound reaches OpenAL Soft's source in two alternating buffers of
16384 bytes (93 ms each at 44100 Hz stereo), refilled once per rendered
frame: a render frame longer than a buffer (a sanitizer build's frame
beside other work) leaves the source a few milliseconds without sound
before the next refill. Such a dropout (DROPOUT, a tenth of a second at
most) is the machine's pace, not the clip's, and is not counted.
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import CLIP_SECONDS, CLIP_TONE, FIRST_FRAME, runs_of, wave_levels  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_wall_clock_run import play_header_run, report  # noqa: E402
import png_reader  # noqa: E402
import numpy  # noqa: E402

PLAY = "IntroOnTheDevice.play"
EVERY = 3
RATE = 44100
# The video engine resyncs its picture to its sound beyond this many seconds.
SYNC_BOUND = 0.2
LENGTH_BOUND = 0.5
TONE_STEP = 0.01
DROPOUT = 0.1
# The shelter music's drone.
MUSIC_DRONE = 110.0
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")


def bars(path):
    """The clip's picture: saturated colours across the middle row."""
    width, height, rows = png_reader.read(path)
    row = rows[height // 2]
    saturated = sum(1 for x in range(width // 4, 3 * width // 4)
                    if max(row[4 * x:4 * x + 3]) - min(row[4 * x:4 * x + 3]) > 150)
    return saturated > width // 4


def music_problems(sound):
    """The shelter's music drone in the device's wave file."""
    if not os.path.exists(sound):
        return []
    drone = wave_levels(sound, MUSIC_DRONE, 0.1)
    if not len(drone) or drone.max() < 0.005:
        return ["the shelter's music is not heard (its drone at most %.4f)" % (drone.max() if len(drone) else 0)]
    level = float(numpy.median(drone[drone > 0.2 * drone.max()]))
    playing = drone > 0.4 * level
    start = int(numpy.argmax(playing))
    heard = int(playing[start:].sum())
    print("music: drone %.4f from %.1f s, in %d of %d tenths" % (level, start / 10.0, heard, len(drone) - start))
    if start > len(drone) // 2 or heard < 0.95 * (len(drone) - start):
        return ["the shelter's music does not play on from %.1f s: heard in %d of %d tenths" %
                (start / 10.0, heard, len(drone) - start)]
    return []


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    frames = os.path.join(work, "frames")
    os.makedirs(frames)
    sound = os.path.join(work, "device.wav")
    config = os.path.join(work, "alsoft.conf")
    with open(config, "w") as f:
        f.write("[general]\ndrivers = wave\nfrequency = %d\nchannels = stereo\nsample-type = int16\n"
                "[wave]\nfile = %s\n" % (RATE, sound))
    env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=config)
    _, log, problems = play_header_run(ostrak, sample, work, PLAY, ["--screenshots", frames, "--every", str(EVERY)],
                                       env, ["--clock", "wall"], resync_is_fault=True)
    problems = log_faults(log) + problems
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
            runs = []
            for start, length in runs_of(loud, TONE_STEP):
                if runs and start - (runs[-1][0] + runs[-1][1]) < DROPOUT:
                    runs[-1] = (runs[-1][0], start + length - runs[-1][0])
                else:
                    runs.append((start, length))
            runs = [r for r in runs if r[1] >= 0.1]
            print("intro clip: first frame at sound device time %.3f s; its tone heard %s in %.1f s of sound; "
                  "frames %s show it" % (clock, ["%.3f s for %.3f s" % r for r in runs], len(tone) * TONE_STEP,
                                         pictures[:5]))
            near = [r for r in runs if abs(r[0] - clock) <= CLIP_SECONDS]
            if not near:
                problems.append("no tone of the clip near its first frame (%.3f s): %s" % (clock, runs))
            else:
                onset, heard = near[0]
                if abs(onset - clock) > SYNC_BOUND:
                    problems.append("the clip's tone starts at %.3f s, its first frame at %.3f s: more than %.2f s "
                                    "apart" % (onset, clock, SYNC_BOUND))
                if abs(heard - CLIP_SECONDS) > LENGTH_BOUND:
                    problems.append("the clip's tone is heard for %.3f s, the clip lasts %.1f s" %
                                    (heard, CLIP_SECONDS))
    problems += music_problems(sound)
    return report(problems, work)


if __name__ == "__main__":
    sys.exit(main())
