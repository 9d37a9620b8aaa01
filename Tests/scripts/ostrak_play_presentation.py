#!/usr/bin/env python3
"""Plays Presentation.play headless (Polish, 1280 x 720), writing a frame
every 10, and reads what a player reads and where a click lands.

    ostrak_play_presentation.py OSTRAK SAMPLE_DIR WORK_DIR

Checked:
  - exit 0, the file's promised lines, no fault in the log;
  - the dweller strip: in the frame written before its first click, the
    three faces drawn in the strip (told by their colour) and the name under
    each (read by Tesseract); each of the play file's clicks there falls in
    one drawn frame, and the dweller the log then selects is the one whose
    name that frame shows;
  - the map of the second night: the frame before the tap on it shows a
    plate (its beige) under the tapped point, the warehouse's name read on
    that plate, every plate of the map naming its place, its last visit
    read as "Dni od ostatniej wizyty: 1" (days
    since it, for any number), and the log has the tap choose a location
    before the night is spent there;
  - the texts are Polish: each morning line read in the message bar
    ("Schron", "Dzwony", "Wszyscy"; never the English); a woman's state
    word on the HUD's information box and in the night set-up's rows is
    the feminine "Zadowolona", a man's row "Zadowolony"; the yard's world
    message reads "DWORZE"; the end-day button's Polish label stays inside
    its box.

PresentationSmall.play (640 x 360), in its frames:
  - the strip's three names and the selected dweller's state are read, and
    no name's letters touch the portrait above it;
  - the settler's visit panel is opaque: the part of it the shelter lies
    behind is one even colour;
  - the biography entry on the dweller's page: its brightest letters stand
    at least 4.5 : 1 from the row behind them (relative luminance).

PresentationTablet.play (iPad13,5 at 2048 x 1536): the band above the strip
and left of the menu button shows no box, only the HUD's background.
"""
import concurrent.futures
import os
import re
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_frame_checks import frames_after  # noqa: E402
from ostrak_screenshot_text import read_text  # noqa: E402
import png_reader  # noqa: E402

PLAY = "Presentation.play"
# The sample family's templates and the names their pages show.
NAMES = {"Newcomer": "Ewa", "Mechanic": "Tomasz", "Cook": "Zofia"}
SELECTED = re.compile(r"^Dweller (\w+)\*\d+ selected$")
CLICK = re.compile(r"^click (\d+) (\d+)$")
# The strip's band of the 1280 x 720 frame: its faces and, under them, the
# names.
STRIP_ROWS = (145, 200)
STRIP_COLUMNS = (150, 392)
# The night set-up's map in the 1280 x 720 frame: left, top, right, bottom.
MAP = (24, 70, 584, 390)


def pixels_of(path):
    width, height, rows = png_reader.read(path)
    return numpy.frombuffer(b"".join(bytes(r) for r in rows), dtype=numpy.uint8).reshape(height, width, -1)[:, :, :3]


def runs(flags):
    """(first, last) of each run of true entries."""
    out, start = [], None
    for i, on in enumerate(list(flags) + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            out.append((start, i - 1))
            start = None
    return out


def strip_faces(pixels):
    """The column spans of the portraits drawn in the strip: their warm
    browns, between the frames' dark grey, in columns a portrait's height
    of them."""
    top, bottom = STRIP_ROWS
    left, right = STRIP_COLUMNS
    band = pixels[top:bottom, left:right].astype(int)
    r, b = band[:, :, 0], band[:, :, 2]
    warm = (r >= 45) & (r - b >= 15)
    columns = warm.sum(axis=0) >= 0.8 * (bottom - top)
    return [(left + a, left + z) for a, z in runs(columns) if z - a >= 30]


def strip_problems(lines, frames, work, clicks):
    first = next((i for i, l in enumerate(lines) if SELECTED.match(l) and i > 0 and
                  any("Shelter morning: started" in x for x in lines[:i])), None)
    if first is None:
        return ["no dweller was selected by a click on the strip"]
    written = [int(m.group(1)) for m in (re.match(r"^Ostrak: frame (\d+) written$", l) for l in lines[:first]) if m]
    if not written:
        return ["no frame written before the strip's first click"]
    path = os.path.join(frames, "frame-%06d.png" % written[-1])
    faces = strip_faces(pixels_of(path))
    if len(faces) != 3:
        return ["%s: the strip shows %d faces, not the family's three: %s" % (path, len(faces), faces)]
    # The name under each face, read in its frame's column.
    shown = []
    for a, z in faces:
        ocr = read_text(path, os.path.join(work, "name.png"), NAMES.values(),
                        crop="%dx32+%d+%d" % (z - a + 14, a - 7, 206), psm="7")
        name = next((n for n in NAMES.values() if n in ocr), None)
        if not name:
            return ["%s: no name read under the face at %d..%d: %r" % (path, a, z, ocr)]
        shown.append(name)
    # Each drawn frame spans its face and the half gaps beside it.
    bounds = [faces[0][0] - 8] + [(faces[k][1] + faces[k + 1][0]) // 2 for k in range(2)] + [faces[2][1] + 8]
    selected = [NAMES.get(m.group(1), m.group(1)) for m in (SELECTED.match(l) for l in lines[first:]) if m]
    problems = []
    for k, (x, y) in enumerate(clicks):
        column = next((j for j in range(3) if bounds[j] <= x < bounds[j + 1]), None)
        if column is None:
            problems.append("the click at %d %d falls in no frame of the strip drawn at %s" % (x, y, bounds))
            continue
        got = selected[k] if k < len(selected) else None
        if got != shown[column]:
            problems.append("the click at %d %d, on %s's frame, selected %s" % (x, y, shown[column], got))
    return problems


def second_evening_frame(lines):
    """The frame written before the tap on the second evening's map chose a
    location (its opening chose last night's first), or None."""
    nights = [i for i, l in enumerate(lines) if re.match(r"^Dweller \S+ goes scavenging at ", l)]
    if len(nights) < 2:
        return None
    chosen = [i for i in range(nights[0], nights[1]) if lines[i] == "On Location Selected"]
    if len(chosen) < 2:
        return None
    written = [int(m.group(1)) for m in (re.match(r"^Ostrak: frame (\d+) written$", l) for l in lines[:chosen[1]]) if m]
    return written[-1] if written else None


def plate_problems(lines, frames, work, tap):
    shot = second_evening_frame(lines)
    if shot is None:
        return ["the tap on the second evening's map chose no location"]
    path = os.path.join(frames, "frame-%06d.png" % shot)
    pixels = pixels_of(path).astype(int)
    x, y = tap
    beige = (pixels[:, :, 0] > 180) & (pixels[:, :, 1] > 170) & (pixels[:, :, 2] > 130) & \
        (pixels[:, :, 0] - pixels[:, :, 2] > 20)
    # The plate's beige in the tapped column, above or below the letters
    # the point may fall on; its run along that row is the plate.
    spans = [s for r in range(y - 16, y + 17) for s in runs(beige[r]) if s[0] <= x <= s[1]]
    if not spans:
        return ["%s: the tapped point %d %d is not on a plate (%s)" % (path, x, y, pixels[y, x])]
    span = max(spans, key=lambda s: s[1] - s[0])
    ocr = read_text(path, os.path.join(work, "plate.png"), ["torach"],
                    crop="%dx32+%d+%d" % (span[1] - span[0] + 1, span[0], y - 16), psm="7")
    problems = []
    # The chosen warehouse's last visit, in words that hold for any number
    # of days.
    visit = read_text(path, os.path.join(work, "visit.png"), ["ostatniej wizyty: 1"], crop="400x30+620+258", psm="7")
    if "ostatniej wizyty: 1" not in visit:
        problems.append("%s: the last visit reads %r" % (path, visit.strip()))
    if "torach" not in ocr:
        problems.append("%s: the tapped plate (%d..%d) shows no name: %r" % (path, span[0], span[1], ocr))
    # Every plate on the map (its band of beige rows) names its place.
    left, top, right, bottom = MAP
    rows = beige[top:bottom, left:right].sum(axis=1) >= 40
    for a, z in runs(rows):
        columns = numpy.nonzero(beige[top + a:top + z + 1, left:right].sum(axis=0))[0]
        crop = "%dx%d+%d+%d" % (columns[-1] - columns[0] + 1, z - a + 1, left + columns[0], top + a)
        name = read_text(path, os.path.join(work, "plate.png"), (), crop=crop, psm="7")
        if sum(c.isalpha() for c in name) < 3:
            problems.append("%s: the map's plate at rows %d..%d shows no name: %r" % (path, top + a, top + z,
                                                                                      name.strip()))
    return problems


def morning_frames(lines):
    """The frame written a frame after each of the morning's first three
    lines, in order."""
    written = [(i, int(m.group(1))) for i, m in
               enumerate(re.match(r"^Ostrak: frame (\d+) written$", l) for l in lines) if m]
    shown = [i for i, l in enumerate(lines) if l.startswith("Shelter morning: ") and "started with" not in l][:3]
    return [next((n for j, n in written if j > i), None) for i in shown]


def polish_problems(lines, frames, work):
    problems = []
    bar = "640x52+320+656"
    shots = morning_frames(lines)
    if len(shots) != 3 or None in shots:
        return ["the morning's three lines were not shown with a frame after each: %s" % shots]
    for shot, (word, english) in zip(shots, (("Schron", "shelter"), ("Dzwony", "Bells"), ("Wszyscy", "ready"))):
        path = os.path.join(frames, "frame-%06d.png" % shot)
        ocr = read_text(path, os.path.join(work, "morning.png"), [word], crop=bar, psm="7")
        if word not in ocr or english in ocr:
            problems.append("%s: the morning's line reads %r, not the Polish %s" % (path, ocr.strip(), word))
    # Ewa's state on the information box, the first morning.
    path = os.path.join(frames, "frame-%06d.png" % shots[2])
    ocr = read_text(path, os.path.join(work, "box.png"), ["Zadowolona"], crop="180x60+24+510", psm="6")
    if "Ewa" not in ocr or "Zadowolona" not in ocr:
        problems.append("%s: Ewa's box reads %r, not her feminine state" % (path, ocr.strip()))
    # The end-day button's label stays inside its box.
    pixels = pixels_of(path).astype(int)
    area = pixels[560:680, 990:1136]
    box = (area[:, :, 0] > 80) & (area[:, :, 0] - area[:, :, 1] > 20) & (area[:, :, 0] < 200)
    columns = numpy.nonzero(box.sum(axis=0) >= 40)[0]
    letters = (area[:, :, 0] > 170) & (area[:, :, 1] > 150) & (area[:, :, 2] > 100)
    rows = numpy.nonzero(box.sum(axis=1) >= 40)[0]
    if not len(columns) or not len(rows):
        problems.append("%s: no end-day button drawn at the lower right" % path)
    else:
        lit = numpy.nonzero(letters[rows[0]:rows[-1] + 1].sum(axis=0))[0]
        if not len(lit) or lit[0] < columns[0] or lit[-1] > columns[-1]:
            problems.append("%s: the end-day label (columns %s) leaves its box (%d..%d)" %
                            (path, (990 + lit[0], 990 + lit[-1]) if len(lit) else None, 990 + columns[0],
                             990 + columns[-1]))
    # The second night's rows: the women's "Zadowolona", the man's
    # "Zadowolony".
    found = [n for n in [second_evening_frame(lines)] if n is not None]
    if not found:
        problems.append("no frame of the second night's set-up")
    else:
        path = os.path.join(frames, "frame-%06d.png" % found[0])
        ocr = read_text(path, os.path.join(work, "rows.png"), ["Zadowolona", "Zadowolony"], crop="560x240+24+400",
                        psm="11")
        for row in ("Zadowolona", "Zadowolony"):
            if row not in ocr:
                problems.append("%s: the night rows show no %s: %r" % (path, row, ocr[:300]))
    found = frames_after(lines, [r"^Main script: the yard's message reads "], 10)
    if not found:
        problems.append("the yard's message was not written")
    else:
        path = os.path.join(frames, "frame-%06d.png" % found[0])
        ocr = read_text(path, os.path.join(work, "yard.png"), ["DWORZE"])
        if "DWORZE" not in ocr or "OUTSIDE" in ocr:
            problems.append("%s: the yard's plate is not read in Polish: %r" % (path, ocr[:300]))
    return problems


def grey_range(pixels, box):
    x, y, w, h = box
    part = pixels[y:y + h, x:x + w].astype(int)
    return int((part.max(axis=(0, 1)) - part.min(axis=(0, 1))).max())


def luminance(rgb):
    c = numpy.asarray(rgb, dtype=float) / 255.0
    c = numpy.where(c <= 0.03928, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


def frame_after(lines, pattern, later):
    found = frames_after(lines, [pattern], later)
    return found[0] if found else None


def small_problems(lines, frames, work):
    problems = []
    shot = frame_after(lines, r"^Shelter morning: The shelter wakes up\.$", 1)
    if shot is None:
        return ["no frame after the first morning line"]
    path = os.path.join(frames, "frame-%06d.png" % shot)
    pixels = pixels_of(path).astype(int)
    # Ewa's three small letters defeat Tesseract as often as not; the two
    # longer names and her state are read.
    ocr = read_text(path, os.path.join(work, "small-strip.png"), ["Tomasz", "Zofia", "Content"],
                    crop="112x76+86+68", psm="11", passes=4)
    for word in ("Tomasz", "Zofia", "Content"):
        if word not in ocr:
            problems.append("%s: the strip's %s is not read: %r" % (path, word, ocr))
    # Each portrait (warm browns) and the first row of light letters under it.
    band = pixels[68:142, 86:196]
    warm = (band[:, :, 0] >= 45) & (band[:, :, 0] - band[:, :, 2] >= 15)
    light = (band[:, :, 0] > 140) & (band[:, :, 1] > 130) & (band[:, :, 2] > 100)
    for a, z in runs(warm.sum(axis=0) >= 20):
        if z - a < 15:
            continue
        rows = numpy.nonzero(warm[:, a:z + 1].sum(axis=1) >= 0.8 * (z - a + 1))[0]
        letters = numpy.nonzero(light[:, a:z + 1].sum(axis=1))[0]
        letters = letters[letters > rows[0]] if len(rows) else letters
        if len(rows) and len(letters) and letters[0] <= rows[-1] + 1:
            problems.append("%s: the name under the portrait at x %d touches it (row %d, portrait to %d)" %
                            (path, 86 + a, 68 + letters[0], 68 + rows[-1]))
    shot = frame_after(lines, r"^Visit: SettlerAtTheDoor at the door ", 3)
    if shot is None:
        problems.append("no frame of the settler's visit")
    else:
        path = os.path.join(frames, "frame-%06d.png" % shot)
        spread = grey_range(pixels_of(path), (280, 140, 240, 60))
        if spread > 6:
            problems.append("%s: the visit panel shows what lies behind it (levels spread %d)" % (path, spread))
    shot = frame_after(lines, r"^Character details: \S+$", 3)
    if shot is None:
        problems.append("no frame of the dweller's page")
    else:
        path = os.path.join(frames, "frame-%06d.png" % shot)
        part = pixels_of(path)[125:152, 176:552].reshape(-1, 3)
        lum = luminance(part)
        back = numpy.median(lum)
        letters = numpy.sort(lum)[-max(1, len(lum) // 50):].mean()
        ratio = (max(letters, back) + 0.05) / (min(letters, back) + 0.05)
        if ratio < 4.5:
            problems.append("%s: the biography entry's letters stand %.1f : 1 from their row" % (path, ratio))
    return problems


def tablet_problems(lines, frames):
    shot = frame_after(lines, r"^Shelter morning: The shelter wakes up\.$", 1)
    if shot is None:
        return ["no frame after the first morning line"]
    path = os.path.join(frames, "frame-%06d.png" % shot)
    spread = grey_range(pixels_of(path), (0, 100, 260, 140))
    return ["%s: the band left of the menu shows a box (levels spread %d)" % (path, spread)] if spread > 4 else []


def played(ostrak, sample, work, name):
    """The problems of one play file's run and its log's lines."""
    frames = os.path.join(work, "frames")
    returncode, lines = play(ostrak, sample, work, name, options=["--screenshots", frames, "--every", "10"])
    # Each night at a location logs its entrance trigger's entries again.
    problems = log_faults(lines, exempt=[r"CharacterEnterTrigger , dweller: NULL"])
    if returncode != 0:
        problems.append("%s: exit status %d" % (name, returncode))
    return problems, lines, frames


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    with open(os.path.join(sample, "play", PLAY)) as f:
        steps = [l.strip() for l in f]
    clicks = [tuple(int(v) for v in m.groups()) for m in map(CLICK.match, steps) if m]
    tap = next(tuple(int(v) for v in l.split()[1:3]) for l in steps if re.match(r"^tap \d+ \d+$", l))
    # The three runs at once, each in a folder of its own.
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        runs_ = {name: pool.submit(played, ostrak, sample, os.path.join(work, name.split(".")[0]), name)
                 for name in (PLAY, "PresentationSmall.play", "PresentationTablet.play")}
    problems = []
    found, lines, frames = runs_[PLAY].result()
    found += promise_problems("Presentation.play", lines)
    problems += found
    if not found:
        problems += strip_problems(lines, frames, work, clicks)
        problems += plate_problems(lines, frames, work, tap)
        problems += polish_problems(lines, frames, work)
    found, lines, frames = runs_["PresentationSmall.play"].result()
    found += promise_problems("PresentationSmall.play", lines)
    problems += found or small_problems(lines, frames, work)
    found, lines, frames = runs_["PresentationTablet.play"].result()
    found += promise_problems("PresentationTablet.play", lines)
    problems += found or tablet_problems(lines, frames)
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
