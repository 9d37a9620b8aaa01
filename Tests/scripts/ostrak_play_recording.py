#!/usr/bin/env python3
"""Plays Recording.play headless with the local Game Center and checks the
gameplay recording it makes and plays back.

    ostrak_play_recording.py OSTRAK SAMPLE_DIR WORK_DIR

1. Exit 0; the screen recorder is there ("[ReplayKit] API available") and
   the settings panel's buttons run the delegate's steps in order: start,
   stop, the preview's file ready, display, and the video engine shows the
   recording's first frame.
2. The file "GameplayRecording.ogv" in the documents folder: ffprobe reads a
   Theora stream of the run's size holding the frames the run presented
   between the start and the stop (the frames written and logged there,
   within one), and a Vorbis sound stream of the video's length. The frames
   are counted by the stream's length in frame times: a frame that repeats
   the one before is stored as an empty packet, which ffmpeg's decoder does
   not count as a frame.
3. Frames: while the recording plays back, the written frames show one of
   the recorded pictures (ffmpeg's decoding of the file, drawn as the video
   engine draws a frame on a mobile device: its right 32 columns left out,
   the rest spread over the width), not the settings panel the live game
   shows beneath it.
4. The settings panel as the last frame before the playback shows it: every
   green button (the Rec, Stop and Edit row, the arrows, Apply) lies inside
   the panel's dark box, clear of its edges.
5. The log holds none of the faults every played check reads
   (ostrak_log_checks.py).
"""
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

SIZE = (640, 360)
FRAME = re.compile(r"Ostrak: frame (\d+) written$")


def image(path):
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)
    return pixels[:, :, :3].astype(numpy.int32)


def find(lines, text, start=0):
    for i in range(max(start, 0), len(lines)):
        if text in lines[i]:
            return i
    return -1


def frames_between(lines, start, end):
    return [int(m.group(1)) for m in (FRAME.search(l) for l in lines[start:end]) if m]


def probe(path):
    """The streams ffprobe reads: a list of dicts of their fields."""
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                          "stream=codec_name,width,height,r_frame_rate,time_base,duration_ts,duration",
                          "-of", "compact=p=0", path], capture_output=True, text=True, timeout=300).stdout
    return [dict(field.split("=", 1) for field in line.split("|")) for line in out.splitlines() if line]


def decoded_frames(path):
    """Every picture of the file (ffmpeg's decoder), as arrays."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, timeout=300).stdout
    size = SIZE[0] * SIZE[1] * 3
    # The video engine's texture-coordinate scale on a mobile device.
    columns = (numpy.arange(SIZE[0]) * (SIZE[0] - 32) / SIZE[0]).astype(int)
    return [numpy.frombuffer(raw[i:i + size], dtype=numpy.uint8).reshape(SIZE[1], SIZE[0], 3)[:, columns].astype(
        numpy.int32) for i in range(0, len(raw) - size + 1, size)]


def panel_inside(picture):
    """None when the green buttons of the settings panel lie inside the
    panel's box with a margin, else why not. The box: along the frame's
    middle row and column, the first and last pixels that differ from the
    background at the frame's edge."""
    height, width, _ = picture.shape
    edge = picture[height // 2, 0]
    across = numpy.nonzero(numpy.abs(picture[height // 2] - edge).sum(axis=1) > 12)[0]
    down = numpy.nonzero(numpy.abs(picture[:, width // 2] - picture[0, width // 2]).sum(axis=1) > 12)[0]
    if not len(across) or not len(down):
        return "no panel in the frame"
    left, right, top, bottom = across[0], across[-1], down[0], down[-1]
    red, green, blue = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
    ys, xs = numpy.nonzero((green > red + 40) & (green > blue + 40))
    if not len(xs):
        return "no green button in the frame"
    margin = max(2, width // 160)
    box = (xs.min(), ys.min(), xs.max(), ys.max())
    if box[0] < left + margin or box[2] > right - margin or box[1] < top + margin or box[3] > bottom - margin:
        return "the green buttons span %s, the panel %s" % (box, (left, top, right, bottom))
    return None


def difference(a, b):
    return float(numpy.abs(a - b).mean())


def main():
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    shots = os.path.join(work, "shots")
    documents = os.path.join(work, "documents")
    os.makedirs(shots)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    # Capped: the recording takes the frame cap as its rate.
    command = play_command(ostrak, sample, work, "Recording.play", ["--screenshots", shots, "--every", "1"],
                           capped=True)
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    lines = [line.strip() for line in log.splitlines()]
    problems = []
    if done.returncode != 0:
        problems.append("exit status %d" % done.returncode)
    problems += log_faults(lines) + promise_problems("Recording.play", lines)

    available = find(lines, "[ReplayKit] API available")
    started = find(lines, "[ReplayKit] startScreenRecording")
    stopped = find(lines, "[ReplayKit] stopScreenRecording", started)
    ready = find(lines, "[ReplayKit] recording of ", stopped)
    shown = find(lines, "[ReplayKit] displayRecording", ready)
    playing = find(lines, "VideoEngine: first frame of GameplayRecording shown", shown)
    steps = (available, started, stopped, ready, shown, playing)
    if min(steps) < 0:
        problems.append("the recording's steps are not all in the log in order "
                        "(available, start, stop, ready, display, first frame: %s)" % (steps,))
        return report(problems, work)

    path = os.path.join(documents, "GameplayRecording.ogv")
    presented = len(frames_between(lines, started, stopped))
    streams = probe(path) if os.path.exists(path) else []
    video = [s for s in streams if s.get("codec_name") == "theora"]
    sound = [s for s in streams if s.get("codec_name") == "vorbis"]
    if not video or not sound:
        problems.append("%s holds no Theora and Vorbis streams: %s" % (path, streams))
        return report(problems, work)
    if video[0]["time_base"] != "1/" + video[0]["r_frame_rate"].split("/")[0]:
        problems.append("the video's time base %s is not one frame" % video[0]["time_base"])
    recorded = int(video[0]["duration_ts"])
    if abs(recorded - presented) > 1 or presented < 60:
        problems.append("the file holds %d frames; the run presented %d while recording" % (recorded, presented))
    if (int(video[0]["width"]), int(video[0]["height"])) != SIZE:
        problems.append("the video is %sx%s, not the run's size" % (video[0]["width"], video[0]["height"]))
    if abs(float(sound[0]["duration"]) - float(video[0]["duration"])) > 0.2:
        problems.append("the sound lasts %s s, the video %s s" % (sound[0]["duration"], video[0]["duration"]))

    # Playback: a few frames after the first one shows, the picture is one of
    # the recording's; the live settings panel just before is not.
    pictures = decoded_frames(path)
    before = frames_between(lines, ready, shown)
    during = frames_between(lines, playing, len(lines))[3:40]
    if not pictures or not before or len(during) < 10:
        problems.append("too few frames: %d decoded, %d before the playback, %d during it" %
                        (len(pictures), len(before), len(during)))
        return report(problems, work)
    live = image(os.path.join(shots, "frame-%06d.png" % before[-1]))
    outside = panel_inside(live)
    if outside:
        problems.append("the settings panel of frame %d: %s" % (before[-1], outside))
    matched = []
    for n in during[::6]:
        shot = image(os.path.join(shots, "frame-%06d.png" % n))
        best = min(difference(shot, picture) for picture in pictures)
        matched.append((n, round(best, 2), round(difference(shot, live), 2)))
    # The played pictures match a recorded one closely (two lossy encodings
    # apart) and stand clearly apart from the panel that the live game shows.
    if not all(best < 4.0 and apart > 2 * best + 1.5 for _, best, apart in matched):
        problems.append("the frames during playback do not show the recorded pictures "
                        "(frame, to the nearest recorded, to the live panel): %s" % matched)
    if problems:
        return report(problems, work)
    print("recorded %d frames (presented %d); playback frames %s" % (recorded, presented, matched))
    return 0


def report(problems, work):
    print("\n".join(problems))
    print("log and frames kept in %s" % work)
    return 1


if __name__ == "__main__":
    sys.exit(main())
