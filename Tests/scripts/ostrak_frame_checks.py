"""What every played check reads in the frames its run wrote (`--screenshots
DIR --every N`), beside its own checks:

- the whole shelter inside the view on each day's first frame, told apart
  from the background by its pixels;
- no mark-up left in the text a player reads: no speaker marks ("^Name^"),
  no tags ("<b>") and no format marks ("%s"), read by Tesseract on a few
  frames of each day;
- the night HUD of a location at its places (night_hud), and no run of
  pure black frames longer than a second besides the dark the game's flow
  holds (long_black).

    from ostrak_frame_checks import FrameStore, whole_shelter, markup_read, frames_after

Each check returns a list of failures (empty when the frames pass).
"""
import os
import re

import numpy

import png_reader
from ostrak_screenshot_text import read_text

FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
DAY_STARTS = re.compile(r"^Day begin: day (\d+) starts in the shelter$")
# Where the game moves between its scenes: the night at a location and the
# way back each count as a part of their own for the text reading.
SCENE_SWITCH = re.compile(r"^Main script: switching to scene \S+$")


def written_frames(log):
    """(log line index, frame number) of every frame the log says was
    written, in order."""
    return [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in log) if m]


class FrameStore:
    """The frames of a run's folder by number, as grey levels (read once by
    the independent PNG reader, None for a frame not on disk)."""

    def __init__(self, folder, pattern="frame-%06d.png"):
        self.folder, self.pattern, self.grey = folder, pattern, {}

    def path(self, n):
        return os.path.join(self.folder, self.pattern % n)

    def __call__(self, n):
        if n not in self.grey:
            path = self.path(n)
            if os.path.exists(path):
                width, height, rows = png_reader.read(path)
                self.grey[n] = png_reader.grey(rows, width, height)
            else:
                self.grey[n] = None
        return self.grey[n]


def letterboxed(picture):
    """Whether the frame shows a full-screen clip: black bars down both
    sides (the scene's background is never black) beside a lit picture."""
    height, width = picture.shape
    bars = numpy.concatenate([picture[:, :int(0.04 * width)], picture[:, -int(0.04 * width):]], axis=1)
    return numpy.count_nonzero(bars < 8) > 0.98 * bars.size and numpy.mean(picture) > 30


def uncovered(picture):
    """Whether the scene shows in the frame's middle: a panel the morning
    opens (the diary's summary) covers it with its dark box, and a clip
    that is still shown covers all of it."""
    height, width = picture.shape
    middle = picture[int(0.3 * height):int(0.8 * height), int(0.3 * width):int(0.7 * width)]
    return numpy.count_nonzero(middle < 20) < 0.4 * middle.size and not letterboxed(picture)


def faded_in(picture):
    """Whether a scene has come out of the black of a fade: a fifth of the
    frame is brighter than the fade's black."""
    return numpy.count_nonzero(picture > 30) > 0.2 * picture.size


def whole_shelter(log, picture, starts=DAY_STARTS, shown=uncovered, sides=True):
    """Each day's first frame holds the whole shelter: across the scene's
    middle columns, its slabs (rows the shelter fills across) lie clear of
    the frame's top and bottom edges, and the widest ends inside the frame
    on both sides. The first frame after the day's line (a line `starts`
    matches, its first group naming the day when it has one) for which
    `shown` holds counts.
    `picture` gives a frame's grey levels by its number (None when it is
    missing). Without `sides` only the rows are checked: a scene whose
    ground runs out of the view on both sides (a location's yard) has no
    ends to find."""
    failures = []
    written = written_frames(log)
    for at, line in enumerate(log):
        match = starts.match(line)
        if not match:
            continue
        name = match.group(1) if match.groups() else "the line %r" % line
        first = None
        for i, n in written:
            if i > at and picture(n) is not None and shown(picture(n)):
                first = n
                break
        if first is None:
            failures.append("no frame after day %s's start shows the scene uncovered" % name)
            continue
        p = picture(first)
        height, width = p.shape
        background = numpy.bincount(p.ravel()).argmax()
        shelter = abs(p - background) > 12
        middle = shelter[:, int(0.36 * width):int(0.74 * width)]
        slabs = numpy.nonzero(middle.mean(axis=1) > 0.3)[0]
        if not len(slabs) or slabs[0] < 0.05 * height or slabs[-1] > 0.95 * height:
            failures.append("day %s's first frame %d cuts the shelter off (slab rows %s)" %
                            (name, first, (slabs[0], slabs[-1]) if len(slabs) else None))
            continue
        if not sides:
            continue
        widest = slabs[numpy.argmax(middle[slabs].sum(axis=1))]
        row = numpy.nonzero(shelter[widest])[0]
        if row[0] <= 0 or row[-1] >= width - 1:
            failures.append("day %s's first frame %d cuts the shelter's sides" % (name, first))
    return failures


# Mark-up a player must never see: a replacement tag's marks against a word
# ("^Scavenger^"), a gender form ("{ms|"), a whole tag ("<b>", "</i>") or a
# format mark ("%s"). Tesseract reads a "^" before a word as "“" or "~", and
# one after it as "~", "™" or "®"; the sample's texts hold none of these
# characters. A lone "<" (the radio's step button) or one Tesseract makes
# of a letter ("<EEP" for "KEEP") has no closing ">".
MARKUP = re.compile(r"[\^“~]\w\w|\w\w[\^~™®”]|[{(][mf]s[|lI1]|<[^<>\s]{1,24}>|%[sd]")


def frames_after(log, patterns, later=1):
    """For each pattern, the frame written `later` frames after the first
    line it matches (a text shown at that line has faded in by then), or
    with a negative `later` that many frames before it (a text that fades
    in until the line); a pattern no line matches, or with too few frames
    on that side, gives none."""
    written = written_frames(log)
    found = []
    for pattern in patterns:
        at = next((i for i, line in enumerate(log) if re.search(pattern, line)), None)
        if at is None:
            continue
        side = [n for i, n in written if i > at] if later >= 0 else [n for i, n in written if i < at][::-1]
        if len(side) > abs(later) - (later < 0):
            found.append(side[abs(later) - (later < 0)])
    return found


def day_parts(log, starts=DAY_STARTS):
    """The frames written in each part of the run: the parts are split at
    each day's start and at each change of scene."""
    parts, current = [], []
    for i, line in enumerate(log):
        if starts.match(line) or SCENE_SWITCH.match(line):
            if current:
                parts.append(current)
            current = []
            continue
        m = FRAME.match(line)
        if m:
            current.append(int(m.group(1)))
    if current:
        parts.append(current)
    return parts


def markup_read(log, path, work, per_part=1, extra=(), starts=DAY_STARTS):
    """Reads `per_part` frames spread over each part of the run (day_parts)
    and the frames `extra` (numbers of frames whose text matters to the
    caller) with Tesseract, once each (a reading costs about a second and a
    half of a loaded core); a reading with mark-up in it is a failure.
    `path` gives a frame's file by its number; scratch images go to
    `work`."""
    chosen = []
    for frames in day_parts(log, starts):
        if per_part <= 0:
            break
        step = len(frames) / float(per_part + 1)
        chosen += [frames[int(step * (k + 1))] for k in range(per_part) if int(step * (k + 1)) < len(frames)]
    chosen = sorted(set(chosen) | set(extra))
    failures = []
    scratch = os.path.join(work, "markup3x.png")
    for n in chosen:
        shot = path(n)
        if not os.path.exists(shot):
            continue
        text = read_text(shot, scratch, passes=1)
        found = sorted(set(m.group(0) for m in MARKUP.finditer(text)))
        if found:
            lines = [l.strip() for l in text.splitlines() if MARKUP.search(l)]
            failures.append("frame %d shows mark-up %s: %s" % (n, found, lines[:4]))
    print("mark-up looked for in frames %s" % chosen)
    return failures


# The HUD of a night at a location, in the large layout's 1280 x 720 units:
# (left, top, width, height) of the clock's face and of the backpack
# ("Stock"), go-home and menu buttons (the buttons are anchored at their
# middles), with the colour each button is drawn in at night (its night
# look, as the frame holds it). The clock is told from the scene behind it
# by its pixels, its face changing with the time.
NIGHT_HUD = [
    ("TIMER", (1120, 34, 120, 120), None),
    ("InventoryButton", (1144, 584, 72, 24), (40, 78, 40)),
    ("EndDayButton", (1044, 584, 72, 24), (78, 40, 40)),
    ("MenuButton", (372, 0, 56, 12), (40, 40, 68)),
]


def colour_frame(path):
    """The frame's pixels as a height x width x 3 array of ints."""
    width, height, rows = png_reader.read(path)
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4)[:, :, :3].astype(int)


def night_hud(pixels, layout=NIGHT_HUD):
    """What of the location's night HUD the frame (colour_frame) lacks: for
    each element whose place shows no more than half of its pixels in the
    button's night colour (within 12 a channel), or for the clock no more
    than a third differing from the frame's commonest colour by more than
    24, its name and what was found."""
    height, width, _ = pixels.shape
    sx, sy = width / 1280.0, height / 720.0
    background = common_colour(pixels)
    missing = []
    for name, (x, y, w, h), colour in layout:
        patch = pixels[int(y * sy):int((y + h) * sy), int(x * sx):int((x + w) * sx)].reshape(-1, 3)
        if colour is None:
            share = numpy.mean(numpy.abs(patch - background).max(axis=1) > 24)
            if share <= 1 / 3.0:
                missing.append("%s (%.0f%% of its place apart from the scene)" % (name, 100 * share))
        else:
            share = numpy.mean(numpy.abs(patch - numpy.array(colour)).max(axis=1) <= 12)
            if share <= 0.5:
                missing.append("%s (%.0f%% of its place in its colour)" % (name, 100 * share))
    return missing


def black(picture):
    """Whether a frame (grey levels) is pure black: next to no pixel above
    the black of a fade."""
    return numpy.count_nonzero(picture > 8) < 0.002 * picture.size


def black_runs(log, picture, every, longest):
    """The runs of pure-black frames written one after the other (their
    first and last numbers) that span more than `longest` presented frames;
    a written frame stands for the `every` frames up to it."""
    runs, run = [], []
    for _, n in written_frames(log):
        p = picture(n)
        if p is not None and black(p):
            run.append(n)
            continue
        if run:
            runs.append(run)
        run = []
    if run:
        runs.append(run)
    return [(r[0], r[-1]) for r in runs if r[-1] - r[0] + every > longest]


# Presented frames a second on the played runs' game clock.
RATE = 35
# The dark the game's flow holds on purpose, each as the log line that
# starts or ends it and its length in presented frames: the day's end, a
# fade to black over 1 s and a second on it (the evening's status line on
# it) before the evening's panel; the morning's second of black before its
# day number (from the morning's first moving tick, after the first day's
# intro clip); a returning scavenger's morning, whose 9 s fade out of black
# after the day number (1 + 2.5 + 1.5 s) stays near black for its first
# two seconds; the end of a night away, whose outcome line fades out
# over a second and leaves 1.2 s of black before the scene switches home;
# and the end's page, its summary lines fading in and out in turn on
# black until the last has gone, 11 s for three lines (a frame holding only
# a line's few letters counts as black).
DEFINED_DARK = [
    (re.compile(r"^BrenilAnalytics: Begin \[DayEnd\]$"), "after", 2 * RATE),
    (re.compile(r"^Day begin: the morning's dark of day \d+ begins$"), "after", RATE),
    (re.compile(r"^Day begin: morning of day \d+, a scavenger comes back$"), "after", 7 * RATE),
    (re.compile(r"^Main script: switching to scene SampleShelter$"), "before", int(2.2 * RATE)),
    (re.compile(r"^TheEnd: page \S+ with \d+ lines on day \d+$"), "after", 11 * RATE),
]


def long_black(log, picture, every, longest=RATE):
    """The runs of pure black (black_runs: first and last written frame)
    that hold more than `longest` presented frames (1 s) outside the dark
    spells of DEFINED_DARK; a spell is placed by the last frame written
    before its log line (give or take the `every` frames between two
    written frames)."""
    written = written_frames(log)
    spells = []
    for at, line in enumerate(log):
        for pattern, side, length in DEFINED_DARK:
            if pattern.match(line):
                before = max([n for i, n in written if i < at] or [0])
                if side == "after":
                    spells.append((before, before + every + length))
                else:
                    spells.append((before - length, before + every))
    faults = []
    for first, last in black_runs(log, picture, every, 0):
        dark = set(range(first - every + 1, last + 1))
        for begin, end in spells:
            dark -= set(range(begin, end + 1))
        if len(dark) > longest:
            faults.append((first, last))
    return faults


def bubble_tail(pixels):
    """Of the frame's widest speech bubble (colour_frame: the bubble's light
    frame, a band of rows holding a long run of its near-white), None when
    the frame shows none, else whether a tail hangs under its lower edge: a
    short run of the frame's colour, far narrower than the frame, in the
    rows just below it."""
    light = (pixels.min(axis=2) > 185) & (pixels.max(axis=2) - pixels.min(axis=2) < 50)
    counts = numpy.count_nonzero(light, axis=1)
    height, width = light.shape
    if counts.max() < 0.15 * width:
        return None
    # The band of the widest row: the frame's rows down to its lower edge.
    # (the text's rows break the run, never below half of it).
    widest = int(numpy.argmax(counts))
    bottom, y = widest, widest
    while y + 1 < height and counts[y + 1] >= 0.3 * counts.max():
        y += 1
        if counts[y] >= 0.6 * counts.max():
            bottom = y
    columns = numpy.nonzero(light[bottom])[0]
    left, right = columns[0], columns[-1]
    for y in range(bottom + 1, min(bottom + 9, height)):
        under = numpy.nonzero(light[y, left:right + 1])[0]
        if not len(under):
            continue
        runs = numpy.split(under, numpy.nonzero(numpy.diff(under) > 1)[0] + 1)
        if any(2 <= len(run) <= max(4, 0.12 * (right - left)) for run in runs):
            return True
    return False


# ---------------------------------------------------------------------------
# The HUD's fades, notices and boxes, in the large layout's design space
# (1280 x 720, drawn over the whole frame).

# Where the flow shows a status line (the evening's "Night is coming.", a
# scavenger's outcome) as the scene fades to black over a second.
STATUS_STARTS = re.compile(r"^(BrenilAnalytics: Begin \[DayEnd\]|Main script: \S+ leaves the location|"
                           r"HUD: status line \S+)$")
EVENING_STARTS = re.compile(r"^BrenilAnalytics: Begin \[DayEnd\]$")
# The rows of the status line's plate above and below its letters (its
# baseline at 360, its letters 32 high).
STATUS_PLATE_ROWS = ((324, 332), (371, 377))
# The sample's morning line at the screen's foot (x, y, width, height).
MORNING_LINE = (330, 660, 620, 44)
# The notice "Someone is knocking" (its letters' rows).
VISITOR_NOTICE = (640, 100, 260, 26)
# The day card: its frame, its banner and the rows of its "Day N".
DAY_CARD = (440, 300, 400, 120)
DAY_BANNER = (440, 210, 400, 80)
DAY_TEXT_ROWS = (336, 384)
# The item slots' plate.
SLOT_COLOUR = (23, 27, 37)


def _box(pixels, box):
    height, width, _ = pixels.shape
    sx, sy = width / 1280.0, height / 720.0
    x, y, w, h = box
    return int(round(x * sx)), int(round(y * sy)), int(round((x + w) * sx)), int(round((y + h) * sy))


def frames_soon_after(log, at, low, high):
    """The frames written surely between `low` and `high` presented frames
    after log line `at`: at least `low` after the first frame written after
    the line, at most `high` after the last written before it."""
    written = written_frames(log)
    before = max([n for i, n in written if i < at] or [0])
    after = min([n for i, n in written if i > at] or [before])
    return [n for i, n in written if after + low <= n <= before + high]


def status_line_on_plate(log, path):
    """Each status line of the flow lies on its plate: in the frames written
    0.5 to 0.9 s after it shows (its plate whole, the fading scene still
    half lit), the plate's rows above and below its letters are dark across
    the screen (R + G + B of every pixel below 100), so nothing of the scene
    (a speech bubble, a HUD box) is drawn across the line. Failures."""
    starts = [i for i, l in enumerate(log) if STATUS_STARTS.match(l)]
    checked, faults = [], []
    for at in starts:
        for n in frames_soon_after(log, at, int(0.5 * RATE), int(0.9 * RATE)):
            if n in checked or not os.path.exists(path(n)):
                continue
            checked.append(n)
            pixels = colour_frame(path(n))
            brightest = 0
            for top, bottom in STATUS_PLATE_ROWS:
                _, y0, _, y1 = _box(pixels, (0, top, 0, bottom - top))
                brightest = max(brightest, int(pixels[y0:y1].sum(axis=2).max()))
            if brightest >= 100:
                faults.append("frame %d: the status line's plate shows the scene (R + G + B %d)" % (n, brightest))
    if not checked:
        faults.append("no frame was written while a status line showed")
    return faults


def morning_line_dark(log, path):
    """The sample's morning line at the screen's foot does not outlive the
    day: while the evening's status line shows over the fading scene (0.5
    to 0.9 s after the fade began) no more than 2 pixels of its place show
    its letters' light yellow (R above 190, G above 170, R - B above 50),
    and once the fade has closed (1.1 to 1.7 s after it began) its place is
    dark with the rest: no pixel above R + G + B 60. Failures."""
    checked, faults = 0, []
    for at in [i for i, l in enumerate(log) if EVENING_STARTS.match(l)]:
        for low, high in ((0.5, 0.9), (1.1, 1.7)):
            for n in frames_soon_after(log, at, int(low * RATE), int(high * RATE)):
                if not os.path.exists(path(n)):
                    continue
                checked += 1
                pixels = colour_frame(path(n))
                x0, y0, x1, y1 = _box(pixels, MORNING_LINE)
                line = pixels[y0:y1, x0:x1]
                r, g, b = line[:, :, 0], line[:, :, 1], line[:, :, 2]
                letters = int(numpy.count_nonzero((r > 190) & (g > 170) & (r - b > 50)))
                brightest = int(line.sum(axis=2).max())
                if high < 1 and letters > 2:
                    faults.append("frame %d: the morning line is lit under the evening's status line (%d pixels "
                                  "of its letters)" % (n, letters))
                elif high > 1 and brightest > 60:
                    faults.append("frame %d: the morning line is lit after the fade to night (R + G + B %d)" %
                                  (n, brightest))
    if not checked:
        faults.append("no frame was written after an evening's fade")
    return faults


def notices_unlit(log, picture):
    """In the first two frames written after the first morning's story
    intro closes ("[DAY LOG] closed"), nobody has knocked: the notice
    "Someone is knocking" is not drawn, not even faintly (its letters' rows
    hold no more than 20 pixels 8 grey levels off their row's median).
    Failures."""
    closed = next((i for i, l in enumerate(log) if l == "[DAY LOG] closed"), None)
    if closed is None:
        return ["the log shows no story intro closing"]
    frames = [n for i, n in written_frames(log) if i > closed][:2]
    faults = []
    for n in frames:
        grey = picture(n)
        if grey is None:
            continue
        height, width = grey.shape
        sx, sy = width / 1280.0, height / 720.0
        x, y, w, h = VISITOR_NOTICE
        patch = grey[int(y * sy):int((y + h) * sy), int(x * sx):int((x + w) * sx)].astype(int)
        off = int((numpy.abs(patch - numpy.median(patch, axis=1, keepdims=True)) > 8).sum())
        if off > 20:
            faults.append("frame %d: the notice \"Someone is knocking\" shows (%d pixels)" % (n, off))
    if not frames:
        faults.append("no frame was written after the story intro")
    return faults


def day_card_centred(log, path):
    """The day card's "Day N" stands centred on its card (its letters'
    middle within 8 units of the card's), under a banner that shows a
    picture (its grey levels spread: standard deviation above 6), in every
    frame that shows the card whole. Failures."""
    faults, seen = [], 0
    for _, n in written_frames(log):
        if not os.path.exists(path(n)):
            continue
        pixels = colour_frame(path(n))
        cx0, cy0, cx1, cy1 = _box(pixels, DAY_CARD)
        bx0, by0, bx1, by1 = _box(pixels, DAY_BANNER)
        # The card on the morning's black: nothing lit beside the card and
        # its banner, the banner lit and the day's letters on the card.
        rest = pixels.sum(axis=2)
        rest[cy0:cy1, cx0:cx1] = 0
        rest[by0:by1, bx0:bx1] = 0
        _, ty0, _, ty1 = _box(pixels, (0, DAY_TEXT_ROWS[0], 0, DAY_TEXT_ROWS[1] - DAY_TEXT_ROWS[0]))
        letters = numpy.nonzero((pixels[ty0:ty1, cx0:cx1, 0] > 150).any(axis=0))[0]
        # A dim scene seen through a fade (its top floor's item buttons where
        # the banner would be) is no banner: a banner has lit pixels.
        banner = pixels[by0:by1, bx0:bx1]
        if rest.max() > 40 or banner.mean() < 5 or banner.max() <= 20 or not len(letters):
            continue
        seen += 1
        width = pixels.shape[1]
        middle = (cx0 + (letters[0] + letters[-1]) / 2.0) * 1280.0 / width
        spread = float(pixels[by0:by1, bx0:bx1].mean(axis=2).std())
        if abs(middle - 640) > 8:
            faults.append("frame %d: \"Day N\" is centred at %.0f, its card at 640" % (n, middle))
        if spread <= 6:
            faults.append("frame %d: the day card's banner is an empty quad (spread %.1f)" % (n, spread))
    if not seen:
        faults.append("no frame shows the day card")
    return faults


def slots_inside(pixels, box):
    """The item slots of a list drawn in `box` (design units) stay inside it:
    none of their plates' pixels (SLOT_COLOUR, within 6 a channel) in the
    30 units under its foot. The count of such pixels."""
    x0, y0, x1, y1 = _box(pixels, box)
    _, below0, _, below1 = _box(pixels, (0, box[1] + box[3] + 4, 0, 30))
    under = pixels[below0:below1, x0 + 2:x1 - 2]
    return int((numpy.abs(under - numpy.array(SLOT_COLOUR)).max(axis=2) <= 6).sum())


def health_bars(pixels):
    """The characters' HP bars of a frame (colour_frame): (left, top, bottom)
    of each bar's fill: a rectangle of rows (3 to 8 of the HUD's 720 high,
    at least 2) whose runs of the fill's dark red start at one column (give
    or take 2) and overlap. The fill's red: red 32 to 140, at least half of
    it over green and blue, the lesser of these under 30 and the two within
    26 of each other, so that what shows through the bar (a figure, a wall)
    leaves it red and a red glow's grey-blended shading or an icon's brown
    does not pass; a run holds one red (within 28 inside its two end
    pixels), is at least 1/128 of the frame's width long, and a selected
    figure's green outline across it does not cut it; the rows just over
    and under it are its frame's, under 0.85 of the fill's red (a glow's
    faint core fades more gently) and not red. The
    fill keeps its look as the scene's light dims the HUD. A bar's middle
    lies half the
    recipe's 60 units (of the HUD's 1280) right of its left end, whatever
    share of it is filled."""
    r, g, b = pixels[:, :, 0], pixels[:, :, 1], pixels[:, :, 2]
    red = ((r >= 32) & (r <= 140) & (r - numpy.maximum(g, b) >= r // 2) & (numpy.minimum(g, b) < 30)
           & (numpy.abs(g - b) <= 26))
    height, width = red.shape
    # The selected figure's green outline may cross a bar: it does not cut it.
    outline = (g > r) & (g > b + 30)
    shortest = max(3, width // 128)
    blocks = []
    for y in numpy.nonzero(red.any(axis=1))[0]:
        columns = numpy.nonzero(red[y] | outline[y])[0]
        for run in numpy.split(columns, numpy.nonzero(numpy.diff(columns) > 1)[0] + 1):
            run = run[red[y, run]]
            if not len(run):
                continue
            inner = r[y, run[2:-2]]
            if run[-1] - run[0] + 1 < shortest or (len(inner) and int(inner.max()) - int(inner.min()) > 28):
                continue
            left, right = int(run[0]), int(run[-1])
            block = next((k for k in blocks if k["bottom"] == y - 1 and k["left"] <= right and left <= k["right"]),
                         None)
            if block:
                block["bottom"], block["lefts"] = int(y), block["lefts"] + [left]
                block["left"], block["right"] = min(block["left"], left), max(block["right"], right)
            else:
                blocks.append({"left": left, "right": right, "top": int(y), "bottom": int(y), "lefts": [left]})
    def framed(k):
        # The bar's dark frame, not a glow's shading, just over and under it.
        edges = [pixels[y, k["left"]:k["right"] + 1] for y in (k["top"] - 1, k["bottom"] + 1) if 0 <= y < height]
        fill = int(numpy.median(r[k["top"], k["left"]:k["right"] + 1]))
        return len(edges) == 2 and all(numpy.median(e.max(axis=1)) < 0.85 * fill and numpy.median(e[:, 0] - e[:, 1]) < 20
                                       for e in edges)

    rows = lambda k: k["bottom"] - k["top"] + 1  # noqa: E731
    return [(k["left"], k["top"], k["bottom"]) for k in blocks
            if max(2, 3 * height / 720.0) <= rows(k) <= 8 * height / 720.0 + 1
            and max(k["lefts"]) - min(k["lefts"]) <= 2 and framed(k)]


def common_colour(pixels):
    """The frame's commonest colour (the least of equals), as an array:
    counted over the colours the frame has rather than every possible one."""
    flat = pixels.reshape(-1, 3)
    keys = flat[:, 0] * 65536 + flat[:, 1] * 256 + flat[:, 2]
    values, counts = numpy.unique(keys, return_counts=True)
    common = values[counts.argmax()]
    return numpy.array([common // 65536, common // 256 % 256, common % 256])


def figure_under(pixels, bar, background=None):
    """How much of a character shows under an HP bar (health_bars): the
    share of the rows just under it (as many as a twentieth of the frame's
    height) in which the strip under the bar's middle (a tenth of the bar
    wide) holds a pixel of a figure: far (more than 24 a channel) from the
    frame's commonest colour and not in the furniture's and the skin's
    yellow (green 0.70 to 0.84 of red, blue 0.22 to 0.36 of it)."""
    height, width, _ = pixels.shape
    scale = width / 1280.0
    if background is None:
        background = common_colour(pixels)
    left, _, bottom = bar
    middle = int(left + 30 * scale)
    half = max(1, int(3 * scale))
    first, last = bottom + 1 + max(1, int(2 * scale)), min(height, bottom + 1 + int(height / 20.0))
    strip = pixels[first:last, max(0, middle - half):middle + half + 1].astype(float)
    if not strip.size:
        return 0.0
    r, g, b = strip[:, :, 0], strip[:, :, 1], strip[:, :, 2]
    yellow = (r > 60) & (g >= 0.70 * r) & (g <= 0.84 * r) & (b >= 0.22 * r) & (b <= 0.36 * r)
    apart = numpy.abs(strip - background).max(axis=2) > 24
    return float(numpy.mean((apart & ~yellow).any(axis=1)))
