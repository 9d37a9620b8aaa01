#!/usr/bin/env python3
"""Plays a whole game of the sample, from a new game to its end, headless
and checks what it shows.

    ostrak_play_ending.py OSTRAK SAMPLE_DIR WORK_DIR

`--new-game SampleLastDay --play <sample>/play/Ending.play`: the
one-day war's messenger is answered and his ceasefire accepted.
1. Exit 0, and the log in order: the new game, the first dweller through
   the shelter's doorway and the intro clip it plays (once), the answer, the visit
   accepted, "End game: Escape", the won game saved, the end's page with
   its three summary lines, the end log opening and scrolling with a fate
   for every dweller of the shelter (each with its text), the fates shown
   at the first OK, the end log closed at the second, back in the menu, the
   script through. The end log lists the war's entries, the first day's
   among them. No "WARNING", "error" or Lua error anywhere in the log.
2. The frames (every 5th; those written from the end's page on, read by the
   independent PNG reader of png_reader.py): the summary's first line (top
   left) shows before its second (below it) and its third (below that),
   each in a frame of its own, and the end log opens after the third;
   the end log's first page, turned as the log gives it, reads the first
   day's title and text from the sample's string table (Tesseract), and
   shows its picture (the sample photo's teal tile) beside them. The log
   dates the first page to day 1, the first day as the player counts, and
   no page to day 0. The end log's photo filter plays the sample's
   envelope: at the screen's left edge, where no page passes, the
   background's hue warms and cools again from frame to frame (a fade to
   black would keep it).
3. The frames as every played check reads them (ostrak_frame_checks.py):
   the day's first frame holds the whole shelter, and no text read by
   Tesseract (a frame of each part of the run, the visitor's answer, the
   end's page and the fates) shows mark-up; no run of pure black frames
   is longer than a second besides the dark the game's flow holds (the
   end's page, its summary lines on black, among it).
4. The profile's game log, read by the independent readers of the profile
   record (gamer_profile_fixture.py) and of the log's data
   (ostrak_profile_history_records.py): its newest record holds a
   playthrough of "SampleLastDay" that is finished and survived.
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402
from ostrak_play_main_road import in_order  # noqa: E402
from ostrak_frame_checks import FrameStore, frames_after, long_black, markup_read, whole_shelter  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def brightest(image, x0, x1, y0, y1):
    """The largest R + G + B in the rectangle (rows of RGBA bytes)."""
    width, height, rows = image
    best = 0
    for y in range(y0, min(y1, height)):
        row = rows[y]
        for x in range(x0, min(x1, width)):
            best = max(best, row[4 * x] + row[4 * x + 1] + row[4 * x + 2])
    return best


def newest_record(folder, name):
    best = None
    for path in (os.path.join(folder, name), os.path.join(folder, name + ".alt")):
        if not os.path.exists(path):
            continue
        out = subprocess.run([sys.executable, os.path.join(HERE, "gamer_profile_fixture.py"), "read", path],
                             capture_output=True, text=True).stdout.split()
        if len(out) == 6 and out[4] == "1" and (best is None or int(out[2]) > best[0]):
            best = (int(out[2]), bytes.fromhex(out[5]) if out[5] != "-" else b"")
    return best


def sample_text(key):
    """The English text of `key` in the sample's string table."""
    with open(os.path.join(HERE, "..", "..", "SampleData", "common", "Strings.json")) as f:
        table = json.load(f)
    entries = table["Strings"] if isinstance(table, dict) and "Strings" in table else table
    for entry in (entries if isinstance(entries, list) else []):
        if entry.get("Id") == key:
            return entry["Texts"]["English"]
    raise KeyError(key)


def words(text):
    return " ".join(re.sub(r"[^a-z0-9 ]", " ", text.lower()).split())


def photo_pixels(image):
    """The pixels of the first day's photo (a teal tile: green and blue
    alike, both above red), which nothing else of the end's screens shows."""
    width, height, rows = image
    count = 0
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
            if g - r >= 6 and b - r >= 3 and b >= g - 15:
                count += 1
    return count


def first_page_dated(log):
    """What is wrong with the end log's pages' days (None when nothing)."""
    days = [(m.group(1), int(m.group(2)), bool(m.group(3))) for m in
            (re.match(r"^EndLog: (.+) of day (\d+)(, with a picture)?$", l) for l in log) if m]
    if not days:
        return "the end log's pages were not dated"
    if days[0][:2] != ("DailyLog/IntroTitle", 1) or not days[0][2]:
        return "the end log's first page is %s of day %d%s, not the first day's intro of day 1 with its picture" % (
            days[0][0], days[0][1], "" if days[0][2] else " without a picture")
    if any(day < 1 for _, day, _ in days):
        return "an end log page is dated to day 0: %s" % days
    return None


def first_page_read(log, frames, work):
    opened = next((i for i, l in enumerate(log) if l.startswith("TheEnd: the end log opens")), None)
    fates = next((i for i, l in enumerate(log) if l.startswith("EndLog: the fates are shown")), None)
    turned = [int(m.group(1)) for m in (re.match(r"^EndLog: entry 0 at \(\d+, \d+\), turned (-?\d+)$", l)
                                        for l in log) if m]
    if opened is None or fates is None or not turned:
        return "the end log's first page was not placed and left"
    written = [int(m.group(1)) for m in (re.match(r"^Ostrak: frame (\d+) written", l) for l in log[opened:fates]) if m]
    title, text = words(sample_text("DailyLog/IntroTitle")), words(sample_text("EndLog/FirstDay"))
    # The title whole, and at least half of the text's longer words: the page
    # stands turned, and Tesseract misreads a word of it now and then.
    long_words = sorted({w for w in text.split() if len(w) >= 4})
    wanted = [title, long_words]
    read = ""
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    scratch = os.path.join(work, "endlog3x.png")
    # On the game clock the frames written while the page is up are the
    # page's: the last six of them are read.
    for number in reversed(written[-6:]):
        shot = os.path.join(frames, "frame-%06d.png" % number)
        if not os.path.exists(shot):
            continue
        subprocess.run(["convert", shot, "-background", "black", "-rotate", str(-turned[0]), "+repage",
                        "-colorspace", "Gray", "-normalize", "-resize", "300%", scratch], check=True)
        read = words(subprocess.run(["tesseract", scratch, "-", "--psm", "6"], capture_output=True, text=True,
                                    env=env).stdout)
        if title in read and 2 * sum(w in read.split() for w in long_words) >= len(long_words):
            print("end log's first page read in frame %d: %s" % (number, read))
            # The photo fades in with the page, and the photo filter's wash
            # comes and goes over it: the one that reads may show the photo
            # dim or washed, so every frame of the first page is looked at.
            shots = [os.path.join(frames, "frame-%06d.png" % n) for n in written]
            photo = max(photo_pixels(png_reader.read(s)) for s in shots if os.path.exists(s))
            if photo < 150:
                return "the end log's first page shows no picture in frames %s (%d photo pixels at most)" % (
                    written, photo)
            return None
    return "the end log's first page does not read %s; Tesseract read: %s" % (wanted, read)


def edge_hue(image):
    """Blue over red of the mean colour of the left edge's strip (the end
    log's background under its photo filter), or None when it is too dark
    to tell."""
    width, height, rows = image
    red = blue = 0
    for y in range(height // 8, height - height // 8, 2):
        row = rows[y]
        for x in range(0, width // 16):
            red += row[4 * x]
            blue += row[4 * x + 2]
    count = len(range(height // 8, height - height // 8, 2)) * (width // 16)
    if red < 8 * count:
        return None
    return blue / red


def photo_filter_breathes(log, frames):
    """What is wrong with the end log's photo filter (None when nothing)."""
    if not any(l == "EndLog: the photo filter plays Lighting/EndLogPhoto" for l in log):
        return "the end log's photo filter plays no envelope"
    opened = next((i for i, l in enumerate(log) if l.startswith("TheEnd: the end log opens")), None)
    closed = next((i for i, l in enumerate(log) if l.startswith("EndLog: closed")), None)
    if opened is None or closed is None:
        return "the end log did not open and close"
    written = [int(m.group(1)) for m in (re.match(r"^Ostrak: frame (\d+) written", l) for l in log[opened:closed])
               if m]
    hues = []
    for number in written:
        shot = os.path.join(frames, "frame-%06d.png" % number)
        if os.path.exists(shot):
            hue = edge_hue(png_reader.read(shot))
            if hue is not None:
                hues.append(round(hue, 3))
    print("end log's edge, blue over red: %s" % hues)
    # Under the envelope's faint key the background shows about 0.4 (as it
    # does without a filter, give or take the rounding of its dark bytes),
    # under its deep one about 0.13: both must show.
    if len(hues) < 3 or max(hues) < 0.3 or min(hues) > 0.25:
        return "the end log's photo filter does not change its colour over frames %s: %s" % (written, hues)
    return None


def main():
    ostrak, sample, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    frames = os.path.join(work, "frames")
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    command = play_command(ostrak, sample, work, "Ending.play", ["--screenshots", frames, "--every", "5"])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    log = (done.stdout + done.stderr).splitlines()
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write("\n".join(log))
    problems = log_faults(log) + promise_problems("Ending.play", log)
    if done.returncode != 0:
        problems.append("exit %d: %s" % (done.returncode, [l for l in log if "stopped at" in l]))
    missing = in_order(log, [
        r"^Game start: new game SampleLastDay",
        r"^OstrakTriggerConfig::OnTrigger\(\S+, DoorTrigger\)$",
        r"^OstrakUIPanelCinematics: video Intro$",
        r"^OstrakUIPanelCinematics: sequence of 1 step\(s\) done$",
        r"^Main script: \S+ answers the visitor Settler",
        r"^Visit: \S+ accepts Ceasefire",
        r"^End game: Escape",
        r"^TheEnd: page ESCAPED with 3 lines on day 1",
        r"^TheEnd: the end log opens",
        r"^EndLog: entry 0 at \(\d+, \d+\), turned -?\d+$",
        r"^EndLog: [1-9]\d* entries, 3 fates, [0-9.]+ s of scrolling",
        r"^EndLog: the fates are shown",
        r"^EndLog: closed, back to the menu",
        r"played through",
    ])
    # The finished game's save is said once it is written, on the save's own
    # thread: after the end, in no set place among the end's lines.
    missing = missing or in_order(log, [r"^End game: Escape", r"^Saved game: hash [0-9a-f]{8} stored on day 1, "])
    if missing:
        problems.append("log: " + missing)
    # A fault reported anywhere in the run. The video's resync notice ("Video
    # synchronization error") is one: on the game clock the clip's picture
    # and its sound are decoded and played in lockstep, whatever the machine.
    faults = [l for l in log if ("WARNING" in l or re.search(r"\berror\b", l, re.IGNORECASE) or
                                 re.search(r"\.lua:\d+:", l))]
    if faults:
        problems.append("the run reports faults: %s" % faults[:5])
    # Every dweller of the shelter has a fate in the end log, with its text.
    dwellers = sorted({m.group(1) for m in (re.match(r"^\[DIARY\] Emotional component events FOR (\S+)$", l)
                                            for l in log) if m})
    fates = [m for m in (re.match(r"^EndLog: fate of (\S+): (\S+)(.*)$", l) for l in log) if m]
    print("dwellers %s; fates %s" % (dwellers, [m.group(0) for m in fates]))
    if not dwellers or sorted(m.group(1) for m in fates) != dwellers or any(m.group(3) for m in fates):
        problems.append("the end log's fates %s are not one with its text for each of %s" %
                        ([m.group(0) for m in fates], dwellers))
    if any(l.startswith("TheEnd: asks") for l in log):
        problems.append("a victory asked to go back to the last saved day")
    if sum(l.startswith("OstrakUIPanelCinematics: video") for l in log) != 1:
        problems.append("the doorway's clip did not play exactly once")

    dark = long_black(log, FrameStore(frames), 5)
    if dark:
        problems.append("pure black frames for more than a second: from frame to frame %s" % dark)

    # The summary's lines, in turn: the first at the top left, the second
    # below it.
    # The frames written from the end's page on (every 5th frame of the
    # game clock is written: each summary line stays up for many of them).
    page = next((i for i, l in enumerate(log) if l.startswith("TheEnd: page")), len(log))
    written = {int(m.group(1)) for m in (re.match(r"^Ostrak: frame (\d+) written", l) for l in log[page:]) if m}
    shots = [p for p in sorted(glob.glob(os.path.join(frames, "frame-*.png")))
             if int(re.search(r"frame-(\d+)\.png$", p).group(1)) in written][:90]
    first = second = third = None
    for i, path in enumerate(shots):
        image = png_reader.read(path)
        if brightest(image, 0, 640, 230, 360) > 60:
            continue  # the shelter or the end log's button, not the summary alone
        if first is None and brightest(image, 100, 400, 108, 135) > 250 and brightest(image, 100, 400, 150, 185) < 60:
            first = i
        if first is not None and second is None and i > first and brightest(image, 100, 400, 150, 185) > 250:
            second = i
        # The third line, below the second (its letters' rows).
        if second is not None and third is None and i > second and brightest(image, 100, 400, 196, 222) > 250:
            third = i
    print("summary lines first seen in frames %s, %s and %s of %d" % (first, second, third, len(shots)))
    if first is None or second is None or third is None:
        problems.append("the summary's three lines do not show in turn")
    else:
        # The end log opens once the third line has shown and gone.
        opened = next((i for i, l in enumerate(log) if l.startswith("TheEnd: the end log opens")), None)
        shown = int(re.search(r"frame-(\d+)\.png$", shots[third]).group(1))
        if opened is None or not any(int(m.group(1)) > shown for m in
                                     (re.match(r"^Ostrak: frame (\d+) written", l) for l in log[:opened]) if m):
            problems.append("the end log opened before the summary's third line showed (frame %d)" % shown)

    # The end log's first page, the first day's, scrolled into view before
    # the first OK: read from the last frames written before the fates, each
    # turned back by the page's logged angle.
    for problem in (first_page_read(log, frames, work), first_page_dated(log), photo_filter_breathes(log, frames)):
        if problem:
            problems.append(problem)

    store = FrameStore(frames)
    problems += whole_shelter(log, store)
    texts = frames_after(log, [r"^Main script: \S+ answers the visitor ", r"^TheEnd: page "], later=3)
    texts += frames_after(log, [r"^EndLog: closed, back to the menu"], later=-1)
    problems += markup_read(log, store.path, work, extra=texts)

    # The profile's game log: the finished game.
    record = newest_record(os.path.join(work, "documents", "iPhoneDefUser"), "narrelgamelog_cloud_release")
    if record is None:
        problems.append("no readable game log in the profile")
    else:
        data = os.path.join(work, "gamelog.bin")
        with open(data, "wb") as f:
            f.write(record[1])
        lines = subprocess.run([sys.executable, os.path.join(HERE, "ostrak_profile_history_records.py"), "log",
                                data], capture_output=True, text=True).stdout.splitlines()
        print("game log (stamp %d): %s" % (record[0], "; ".join(lines)))
        plays = [l.split("\t")[1].split(",") for l in lines if l.startswith("play\t")]
        if not plays or plays[-1][0] != "SampleLastDay" or plays[-1][3:5] != ["1", "1"]:
            problems.append("the profile's game log does not hold the finished, survived game")
    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
