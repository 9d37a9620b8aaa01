#!/usr/bin/env python3
"""The launch as the run command plays it: the splash image, the intro
videos, then the game (its opening text, then the menu), in written frames
read by the independent PNG reader.

    ostrak_play_launch.py OSTRAK SAMPLE_DIR WORK_DIR

1. At 1136 x 640 (a size with a splash image, "Default-568h@2x.png", a
   portrait image turned into the landscape view), no --skip-intro, a frame
   every 6 of the launch's view (60 a second) and of the game's:
   - the log shows the modes in order: image, video ("Start.mp4", then
     "Start01.mp4"), active; rendering switched off in the game's first
     start phase and on in its second; then the game's frames;
   - the launch frames show the splash held at full opacity for a second,
     then fading (the emblem's colour at the centre falls with the logged
     alpha, in steps of 0.02), then the video
     (a picture that is neither black nor the emblem), then the game's
     frames (its opening text before the menu; not black);
   - the image shows turned: the emblem's bar, down the portrait image,
     lies across the landscape view.
   The written launch runs on the clock of its views (a sixtieth of a second
   each), so every view of it is there to be written.
2. With taps at 0.5 s and 1.4 s into the launch: the first takes the splash
   away and its next tick (1 s) ends the image mode: no fading frame, black
   until then, then the intro video; the second skips "Start.mp4";
   "Start01.mp4" then plays to its end.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402

LAUNCH_FRAME = re.compile(r"Ostrak: launch frame (\d+) written \((\w+), alpha (\S+)\)$")
GAME_FRAME = re.compile(r"Ostrak: frame (\d+) written$")
EMBLEM = (226, 176, 92)


def run(ostrak, sample, work, extra):
    shutil.rmtree(work, ignore_errors=True)
    frames = os.path.join(work, "frames")
    os.makedirs(frames)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = [ostrak, "--headless", "--device", "gles", "--data", os.path.join(sample, "packed"),
               "--documents", os.path.join(work, "documents"), "--size", "1136x640", "--frames", "300",
               "--screenshots", frames, "--every", "6"] + extra
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    lines = [l.strip() for l in (done.stdout + done.stderr).splitlines()]
    with open(os.path.join(work, "run.log"), "w") as f:
        f.write("\n".join(lines))
    return done.returncode, lines, frames


def pixel(path, x, y):
    width, height, rows = png_reader.read(path)
    r, g, b, _ = rows[y][x * 4:x * 4 + 4]
    return width, height, (r, g, b)


def in_order(lines, patterns):
    at = 0
    for pattern in patterns:
        found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
        if found is None:
            return "missing after line %d: %s" % (at, pattern)
        at = found + 1
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    problems = []

    # 1. The whole launch.
    code, lines, frames = run(ostrak, sample, os.path.join(work, "plain"), [])
    if code != 0:
        print("\n".join(lines[-30:]))
        problems.append("the launch run ended with %d" % code)
    missing = in_order(lines, [r"^Launch: splash image mode$", r"^Launch: intro video Start\.mp4 plays$",
                               r"^Launch: intro video mode$", r"^Launch: intro video Start01\.mp4 plays$",
                               r"^Launch: active mode$", r"^Start phase 1: rendering disabled$",
                               r"^Start phase 2: rendering enabled$", r"^Ostrak: frame \d+ written$"])
    if missing:
        problems.append("launch: " + missing)
    shown = [(int(m.group(1)), m.group(2), float(m.group(3))) for m in map(LAUNCH_FRAME.search, lines) if m]
    images = [(n, a) for n, kind, a in shown if kind == "image"]
    videos = [n for n, kind, _ in shown if kind == "video"]
    print("launch frames: %d of the image (alphas %s), %d of the video" %
          (len(images), " ".join("%.2f" % a for _, a in images), len(videos)))
    held = [n for n, a in images if a == 1.0]
    fading = [(n, a) for n, a in images if 0.0 < a < 1.0]
    # A second held (60 views, 10 frames of 6: the written launch runs on
    # the views' clock), then the fade over 50 views.
    if len(held) != 10:
        problems.append("the splash is not held a second at full opacity: %s" % images)
    if len(fading) < 7 or any(b[1] >= a[1] for a, b in zip(fading, fading[1:])):
        problems.append("the splash does not fade: %s" % fading)
    for n, a in images:
        # Frame n shows the view after n views: the alpha logged is the one drawn.
        _, _, centre = pixel(os.path.join(frames, "launch-%06d.png" % n), 568, 320)
        want = tuple(round(c * a) for c in EMBLEM)
        if any(abs(c - w) > 2 for c, w in zip(centre, want)):
            problems.append("frame %d at alpha %.2f shows %s at the centre, not %s" % (n, a, centre, want))
    # Steps of 0.02 a view: frames 6 views apart differ by 0.12.
    for (n1, a1), (n2, a2) in zip(fading, fading[1:]):
        if abs((a1 - a2) - 0.02 * (n2 - n1)) > 0.011:
            problems.append("the fade from frame %d (%.2f) to %d (%.2f) is not 0.02 a view" % (n1, a1, n2, a2))
    if held:
        # Turned a quarter turn: the bar that runs down the portrait image
        # lies across the landscape view (beside the core: the bar's colour).
        path = os.path.join(frames, "launch-%06d.png" % held[0])
        width, height, above = pixel(path, 568, 320 - 130)
        _, _, beside = pixel(path, 568 - 130, 320)
        print("held splash %dx%d: above the core %s, beside it %s" % (width, height, above, beside))
        if (width, height) != (1136, 640) or beside != (150, 110, 60) or above == (150, 110, 60):
            problems.append("the splash image is not turned into the landscape view")
    if len(videos) < 3:
        problems.append("the intro videos show in %d frames" % len(videos))
    else:
        _, _, picture = pixel(os.path.join(frames, "launch-%06d.png" % videos[len(videos) // 2]), 568, 320)
        if sum(picture) < 30 or picture == EMBLEM:
            problems.append("the video frame shows %s" % (picture,))
    game = [int(m.group(1)) for m in map(GAME_FRAME.search, lines) if m]
    if not game:
        problems.append("no frame of the game after the launch")
    else:
        _, _, rows = png_reader.read(os.path.join(frames, "frame-%06d.png" % game[-1]))
        if max(max(row) for row in rows[::40]) < 40:
            problems.append("the game's last frame is black")

    # 2. Taps: the splash ends early, the first video is skipped.
    code, lines, frames = run(ostrak, sample, os.path.join(work, "taps"), ["--launch-tap", "0.5", "--launch-tap",
                                                                             "1.4"])
    if code != 0:
        problems.append("the tapped run ended with %d" % code)
    missing = in_order(lines, [r"^Launch: splash image mode$", r"^Ostrak: launch tap at 0\.50 s$",
                               r"^Launch: intro video Start\.mp4 plays$", r"^Launch: intro video mode$",
                               r"^Ostrak: launch tap at 1\.40 s$", r"^Launch: intro video Start\.mp4 skipped$",
                               r"^Launch: intro video Start01\.mp4 plays$", r"^Launch: active mode$"])
    if missing:
        problems.append("taps: " + missing)
    tapped = [(int(m.group(1)), m.group(2), float(m.group(3))) for m in map(LAUNCH_FRAME.search, lines) if m]
    if any(kind == "image" and a < 1.0 for _, kind, a in tapped):
        problems.append("the tapped splash still fades: %s" % tapped)
    # The tap (view 30) takes the image away at once; the splash's next
    # tick, at the end of its held second (view 60), ends the image mode:
    # black between, the video from the next view on.
    gap = [(n, kind) for n, kind, _ in tapped if 30 < n <= 66]
    if [kind for n, kind in gap] != ["black" if n <= 60 else "video" for n, _ in gap] or not gap:
        problems.append("after the tap the launch shows %s, black to view 60 and the video then expected" % gap)
    if any(l.startswith("Launch: intro video Start01.mp4 skipped") for l in lines):
        problems.append("one tap skipped two videos")

    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
