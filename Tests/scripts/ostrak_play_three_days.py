#!/usr/bin/env python3
"""Plays ThreeDays.play headless: three days and nights of "SampleThreeDays".

    ostrak_play_three_days.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log, in this order:
1. Day 2's trade with the travelling trader at the door (a frame between
   his offer and the trade shows his figure): the stock's scrap
   and wood before it, the panel opened, "Trade: <dweller> gives 2 Scrap,
   receives 1 Wood", the trade's end with result 1 and the stock's scrap
   down by 2 and wood up by 1.
2. The second night's raid while a dweller is out: the dwellers at home
   defend it, and a dweller's hit points fall ("HP <dweller>: a of b").
3. Day 3's morning log tells of the attack (an event line of the events
   log before it is closed). At the end of the day's play a dweller the
   raid wounded, whose biography tells of it, has her page of details
   opened from the information box: "Character details: <dweller> shows the states …"
   lists her wound ("Wounded n", n >= 1), and a frame of the page reads
   the wound level's text of the sample's string table (Tesseract) in the
   page's state rows, and that text stays inside the row's red box.
4. Day 3: a bandage dresses the worst wound ("Item consumed: … Bandage …;
   Wounded a -> b" with b < a); the radio is tuned up to the weather
   station ("Radio: SampleWeather heard at f" on its band) and the radio's
   log gains the broadcast; then two dwellers talk ("CheerUp", the giver's
   line and then the taker's), and the chosen one shuts the shelter's door,
   opens it and locks it ("Door: GroundDoor shut/opened/locked by …").
5. Day 3: a hungry dweller nobody ordered goes to eat by itself and its
   hunger goes down.
6. Exit 0, played through, and no "WARNING", "error" or script error line.
Frames (the independent PNG reader): the trading panel shows both lists
with slot icons, both offers empty when it opens and filled before the
trade; a frame of the talk shows a speech bubble; while a dweller is
selected, the HUD's information box beside the shelter reads that
dweller's name (Tesseract). Each day's first frame
holds the whole shelter, and no text read by Tesseract (a frame of each
part of the run, the trade, the morning's events log and the talk) shows
mark-up (ostrak_frame_checks.py). The evening's night set-up: each
dweller's row of job buttons lies inside the row's panel (the scavenger's,
whose green panel stands out from the page while somebody is set to
scavenge) and right of the row's trait line, with a gap between them; each
of the row's five job buttons (in its colour, lightened when chosen, grey
when switched off) has a
label that stands out from it by a contrast ratio of at least 3:1. Its town map shows the one location the
sample offers a scavenger on these evenings (the railway warehouse, the
pack's first, at the recipe's first unnamed placeholder; the store room
never opens and the yard only after a first visit): a single marker on the
map, its box where the recipe's placeholder puts it, with its icon and its
name. The radio, once the weather broadcast is heard, shows it in both
columns of its display, under the day and station heard and as the log's
row, each clear of the box's margins and its rule. Each status line of the
flow (the evenings' "Night is coming.", the scavenger's way home) lies on
its plate, no speech bubble drawn across it (status_line_on_plate).
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play, stop_context, two_cores  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
import ostrak_radio_frames  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
import png_reader  # noqa: E402
from ostrak_play_arrivals import bubble_box  # noqa: E402
from ostrak_play_panels import INVENTORY, TRADER, OFFERS, find, frames_between, region, trader_figures, \
    varied  # noqa: E402
from ostrak_play_ending import sample_text, words  # noqa: E402
from ostrak_screenshot_text import read_text  # noqa: E402
from ostrak_frame_checks import FrameStore, frames_after, long_black, markup_read, whole_shelter, \
    written_frames  # noqa: E402
from ostrak_frame_checks import colour_frame, status_line_on_plate  # noqa: E402

# Lines no run may hold: the host's and the scripts' warnings and errors.
BAD = re.compile(r"WARNING|error|Script error", re.IGNORECASE)
# The script engine's count of its errors, which must be none.
NO_ERRORS = "Main script: 0 script errors"


def filled(shot, box):
    """Whether an offer slot shows an icon: a run of pixels well off the
    slot's dark ground (the wood's icon is a dull brown, below the lists'
    bright test)."""
    part = region(shot, box)
    return int((part.max(axis=2) > 70).sum()) >= 40


def night_setup_rows(path):
    """The night set-up's rows of job buttons in a frame: (top, bottom,
    first and last button column, last column of the trait text beside the
    buttons or -1, last column of the scavenger's panel or -1) for each band
    of rows holding the buttons' strong colours, below the map and left of
    the done buttons. The scavenger's panel is read on the rows just above
    its buttons."""
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    picture = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)[:, :, :3]
    picture = picture.astype(numpy.int32)
    top, left, right = int(0.55 * height), int(0.08 * width), int(0.72 * width)
    part = picture[top:, left:right]
    red, green, blue = part[:, :, 0], part[:, :, 1], part[:, :, 2]
    spread = part.max(axis=2) - part.min(axis=2)
    buttons = job_button_faces(part, chosen=False)
    faces = job_button_faces(part)
    text = (part.min(axis=2) > 120) & (spread < 60)
    panel = (green - blue >= 5) & (green > red) & (green < 40)
    found = []
    ys = numpy.nonzero(buttons.any(axis=1))[0]
    for band in numpy.split(ys, numpy.nonzero(numpy.diff(ys) > 1)[0] + 1) if len(ys) else []:
        if len(band) < max(3, height // 80):
            continue
        y0, y1 = band[0], band[-1] + 1
        xs = numpy.nonzero(faces[y0:y1].any(axis=0))[0]
        words = numpy.nonzero(text[y0:y1, :xs[0]].any(axis=0))[0]
        # The panel just above the buttons (clear of their labels' edges).
        ground = numpy.nonzero(panel[max(0, y0 - 4):max(0, y0 - 1)].any(axis=0))[0]
        found.append((top + y0, top + y1, left + xs[0], left + xs[-1], left + words[-1] if len(words) else -1,
                      left + ground[-1] if len(ground) else -1))
    return width, found


def job_button_faces(part, chosen=True):
    """The pixels of the job buttons' faces: their strong colours and the
    grey of a switched-off job, and (with CHOSEN) the chosen job's
    lightened colour, which only the rows of strong colours are searched
    for (the state lines' letters above them are as light)."""
    spread = part.max(axis=2) - part.min(axis=2)
    grey = (spread < 10) & (part.max(axis=2) > 30) & (part.max(axis=2) < 70)
    light = (spread >= 40) & (part.min(axis=2) > 60) & (part.max(axis=2) < 230)
    return (spread > 80) | grey | (light if chosen else False)


def luminance(colours):
    """Relative luminance of sRGB colours (an ... x 3 array of 0-255)."""
    c = colours / 255.0
    c = numpy.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c @ numpy.array([0.2126, 0.7152, 0.0722])


def job_label_contrast(path, rows):
    """The contrast ratio (as the web's guidelines count it) of each job
    button's label with its button, for the rows night_setup_rows found:
    [(left column, ratio)] a row. A button is a run of columns of the
    buttons' strong colours; its ground the median luminance of those
    pixels, its label the mean of the 3% of its pixels farthest from it."""
    width, height, data = png_reader.read(path)
    step = len(data[0]) // width
    picture = numpy.frombuffer(b"".join(data), dtype=numpy.uint8).reshape(height, width, step)[:, :, :3]
    picture = picture.astype(float)
    found = []
    for y0, y1, first, last, _, _ in rows:
        part = picture[y0:y1, first:last + 1]
        strong = job_button_faces(part)
        cols = numpy.nonzero(strong.any(axis=0))[0]
        ratios = []
        for run in numpy.split(cols, numpy.nonzero(numpy.diff(cols) > 1)[0] + 1) if len(cols) else []:
            if len(run) < 8:
                continue
            face = part[:, run[0]:run[-1] + 1]
            lum = luminance(face).ravel()
            ground = numpy.median(luminance(face[strong[:, run[0]:run[-1] + 1]]))
            far = numpy.argsort(numpy.abs(lum - ground))[-max(1, len(lum) * 3 // 100):]
            text = lum[far].mean()
            ratios.append((first + int(run[0]), (max(text, ground) + 0.05) / (min(text, ground) + 0.05)))
        found.append(ratios)
    return found


def night_setup_frames(lines, shot):
    """The written frames of every evening's night set-up: from the choice of
    a location to the morning's save, or earlier to the switch to a location
    (the night there is no set-up, though its HUD's buttons make bands too)."""
    at, _ = find(lines, r"^Scavenge Location index \d+$")
    while at >= 0:
        closed, _ = find(lines, r"^Saved game: stored ", at)
        away, _ = find(lines, r"^Main script: switching to scene SampleLocation$", at)
        if away >= 0 and (closed < 0 or away < closed):
            closed = away
        for n in frames_between(lines, at, closed if closed >= 0 else len(lines)):
            if os.path.exists(shot(n)):
                yield n
        at, _ = find(lines, r"^Scavenge Location index \d+$", closed if closed >= 0 else len(lines))


def check_night_setup(lines, shot, problems):
    """Every evening's night set-up as its frames show it: the job buttons
    clear of the trait lines and inside the scavenger's row."""
    seen = scavenger_seen = 0
    for n in night_setup_frames(lines, shot):
        width, rows = night_setup_rows(shot(n))
        if len(rows) < 3:
            continue
        seen += 1
        gap = max(2, width // 200)
        for y0, y1, first, last, words, ground in rows:
            if words >= first - gap:
                problems.append("night set-up frame %d: the trait text of the row at y %d-%d reaches column "
                                "%d, the buttons start at %d" % (n, y0, y1, words, first))
            if ground >= 0 and last > ground - gap:
                problems.append("night set-up frame %d: the buttons of the scavenger's row (y %d-%d) end at "
                                "column %d, its panel at %d" % (n, y0, y1, last, ground))
        if any(ground >= 0 for *_, ground in rows):
            scavenger_seen += 1
        # Each job button's label stands out from its button.
        for row, ratios in zip(rows, job_label_contrast(shot(n), rows)):
            dim = [(x, round(r, 2)) for x, r in ratios if r < 3.0]
            if len(ratios) < 5 or dim:
                problems.append("night set-up frame %d: of the job buttons at y %d-%d (%d found) the labels "
                                "at these columns stand out less than 3:1 from their buttons: %s"
                                % (n, row[0], row[1], len(ratios), dim))
    if not seen:
        problems.append("no frame shows the night set-up's rows of job buttons")
    elif not scavenger_seen:
        # The row of the one set to scavenge is green; a night nobody goes
        # out has none (the tint leaves the row whose Sleep is tapped).
        problems.append("no frame of the night set-up shows a scavenger's row")


END_DAY_RECIPE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "SampleData",
                              "templates", "UI", "EndDayUI.template.xml")


def recipe_elements(path):
    """{name: (position, size, children)} of the night set-up recipe's
    elements; children as a list of (name, position) in order. Positions
    and sizes are (x, y) in the 1280 x 720 layout."""
    def pair(properties, name):
        prop = properties.find("Prop[@Name='%s']" % name)
        return tuple(float(v) for v in prop.get("Value").split()[:2]) if prop is not None else None

    found = {}
    for properties in ElementTree.parse(path).iter("Properties"):
        if properties.get("ClassName") != "UIElementRecipe":
            continue
        name = properties.find("Prop[@Name='Name']")
        kids = []
        children = properties.find("Prop[@Name='Children']")
        for entry in children.findall("Entry") if children is not None else []:
            own = entry.find("Properties[@ClassName='UIElementRecipe']")
            if own is not None:
                kid = own.find("Prop[@Name='Name']")
                kids.append((kid.get("Value") if kid is not None else "", pair(own, "Position")))
        if name is not None and name.get("Value") not in found:
            found[name.get("Value")] = (pair(properties, "Position"), pair(properties, "Size"), kids)
    return found


def marker_boxes(picture, box):
    """The boxes (left, top, right, bottom) of location markers' light
    grounds inside BOX of a frame."""
    x0, y0, x1, y1 = box
    part = picture[y0:y1, x0:x1].astype(int)
    r, g, b = part[:, :, 0], part[:, :, 1], part[:, :, 2]
    ground = (r > 170) & (g > 150) & (b > 100) & (b < 170) & (r - b > 40)
    rows = numpy.nonzero(ground.sum(axis=1) >= 8)[0]
    found = []
    for band in numpy.split(rows, numpy.nonzero(numpy.diff(rows) > 1)[0] + 1) if len(rows) else []:
        cols = numpy.nonzero(ground[band[0]:band[-1] + 1].any(axis=0))[0]
        for run in numpy.split(cols, numpy.nonzero(numpy.diff(cols) > 3)[0] + 1):
            found.append((x0 + int(run[0]), y0 + int(band[0]), x0 + int(run[-1]), y0 + int(band[-1])))
    return found


def check_location_markers(lines, shot, problems):
    """The evenings' town map: one marker, at the first unnamed placeholder
    of the recipe (the marker button is centred on it: 180 x 36 units, its
    plate drawn from the recipe's "BG" position),
    with the icon's gold at its left and dark name text on its ground; no
    other marker anywhere on the map."""
    recipe = recipe_elements(END_DAY_RECIPE)
    (mx, my), (mw, mh), _ = recipe["Map"]
    places = [position for name, position in recipe["LocationMarkers"][2]
              if name == "" and position is not None]
    (_, (bw, bh), parts) = recipe["Reference"]
    # The plate ("BG") stands where the marker's recipe puts it, left of the
    # button's own box by its selection frame.
    plate_x = dict(parts)["BG"][0]
    px, py = places[0]
    seen = 0
    for n in night_setup_frames(lines, shot):
        width, height, rows = png_reader.read(shot(n))
        step = len(rows[0]) // width
        picture = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)[:, :, :3]
        k = width / 1280.0
        box = (int(mx * k), int(my * k), int((mx + mw) * k), int((my + mh) * k))
        # Only frames of the set-up: the map's olive ground in its corner.
        corner = picture[box[3] - 4, box[0] + 4].astype(int)
        if not (corner[1] > corner[2] + 15 and corner[1] > 40):
            continue
        seen += 1
        markers = marker_boxes(picture, box)
        left, top = (px - bw / 2 + plate_x) * k, (py - bh / 2) * k
        if len(markers) != 1:
            problems.append("night set-up frame %d: the town map shows %d location markers (%s), not the "
                            "warehouse's one at %.0f, %.0f" % (n, len(markers), markers, left, top))
            continue
        x0, y0, x1, y1 = markers[0]
        if abs(x0 - left) > 3 or abs(y0 - top) > 3 or abs((y1 - y0 + 1) - bh * k) > 3:
            problems.append("night set-up frame %d: the marker's box %s is not at its placeholder (%.0f, %.0f, "
                            "%.0f high)" % (n, markers[0], left, top, bh * k))
            continue
        inside = picture[y0:y1 + 1, x0:x1 + 1].astype(int)
        icon = inside[:, :int(36 * k)]
        gold = (icon[:, :, 0] > 190) & (icon[:, :, 1] > 130) & (icon[:, :, 1] < 200) & (icon[:, :, 2] < 90)
        text = inside[:, int(40 * k):].max(axis=2) < 90
        if gold.sum() < (20 * k) ** 2 or text.sum() < 30 * k:
            problems.append("night set-up frame %d: the marker at %s lacks its icon (%d pixels) or its name "
                            "(%d pixels)" % (n, markers[0], gold.sum(), text.sum()))
    if not seen:
        problems.append("no frame shows the night set-up's town map")


def check_trade(lines, shot, problems):
    before_at, before = find(lines, r"^Three days: before the trade the stock holds Scrap (\d+), Wood (\d+)$")
    opened, _ = find(lines, r"^Trade: \S+ trades with VisitingTrader\*\d+ \(\d+ of the player's, \d+ of the "
                            r"trader's\)$", before_at)
    traded, _ = find(lines, r"^Trade: \S+ gives 2 Scrap, receives 1 Wood$", opened)
    ended, _ = find(lines, r"^Main script: a trade ended with result 1$", traded)
    after_at, after = find(lines, r"^Three days: after the trade the stock holds Scrap (\d+), Wood (\d+)$", ended)
    if min(before_at, opened, traded, ended, after_at) < 0:
        problems.append("the trade is not played through: stock before %d, opened %d, traded %d, ended %d, "
                        "stock after %d" % (before_at, opened, traded, ended, after_at))
        return -1
    # The trader who came to the door stands in the shelter, his figure
    # seen from his offer until the trade's panel opens.
    offered, _ = find(lines, r"^Main script: the visiting VisitingTrader\*\d+ offers SampleTradeAction$")
    waiting = frames_between(lines, offered, opened) if 0 <= offered < opened else []
    if not [n for n in waiting if os.path.exists(shot(n)) and trader_figures(shot(n))]:
        problems.append("no frame between the visiting trader's offer and the trade shows his figure (frames %s)"
                        % waiting)
    scrap, wood = int(before.group(1)), int(before.group(2))
    if (int(after.group(1)), int(after.group(2))) != (scrap - 2, wood + 1):
        problems.append("the trade took the stock from scrap %d, wood %d to %s, %s" %
                        (scrap, wood, after.group(1), after.group(2)))
    # The first frame with both lists comes before the first unit moves (a
    # first tap only chooses a slot); the last one before the trade shows
    # both offers filled.
    open_frames = frames_between(lines, opened, traded)
    shown = [n for n in open_frames if varied(shot(n), INVENTORY) and varied(shot(n), TRADER)]
    if len(open_frames) < 2 or not shown:
        problems.append("no frame shows the trading panel's two lists with slots (frames %s)" % open_frames)
    else:
        first, last = shot(shown[0]), shot(open_frames[-1])
        for name, box in OFFERS.items():
            if filled(first, box):
                problems.append("%s is not empty when the panel opens (%s)" % (name, first))
            if not filled(last, box):
                problems.append("%s holds nothing before the trade (%s)" % (name, last))
    return after_at


def check_raid(lines, start, problems, wounded):
    """The raid between day 2's trade and day 3's morning: a dweller's HP
    falls; then the morning's events log tells of the attack. The dwellers
    whose HP fell go into `wounded`."""
    morning, _ = find(lines, r"^\[DAY LOG\] opened on day 3 \(events log\)$", start)
    if morning < 0:
        problems.append("the third morning opened no day log")
        return -1, -1
    lost = None
    hp = {}
    for i in range(start, morning):
        m = re.match(r"^HP (\S+): ([\d.]+) of ([\d.]+)$", lines[i])
        if m:
            who, now = m.group(1), float(m.group(2))
            if now < hp.get(who, float(m.group(3))):
                wounded.add(who)
                if lost is None:
                    lost = (i, who, now)
            hp[who] = now
    if lost is None:
        problems.append("no dweller lost hit points in the second night")
    shown, _ = find(lines, r"^\[EVENTS LOG\] day \d+ from \d\d:\d\d: \d+ entries$", morning)
    closed, _ = find(lines, r"^\[DAY LOG\] closed$", shown)
    # The diary's summary of the attack stands in the log as its own line.
    summary_at, summary = find(lines, r"^Day summary: ShelterAttacked: (.+?)\s*$", start)
    told = [l for l in lines[shown:closed] if summary and l.startswith("[EVENTS LOG] line: ") and
            l[len("[EVENTS LOG] line: "):].strip() == summary.group(1)] if shown >= 0 else []
    if shown < 0 or closed < 0 or summary_at < 0 or not told:
        problems.append("the third morning's events log does not tell of the attack (%s): %s" %
                        (summary and summary.group(1), lines[shown:closed][:20] if shown >= 0 else []))
        return -1, -1
    if lost is not None and not lost[0] < shown:
        problems.append("the hit points fell after the morning's log")
    return lost[0] if lost else -1, closed


# The details page's state rows in a 640 x 360 frame (ImageMagick geometry).
STATE_ROWS = "96x50+76+140"


def state_text_outside(path):
    """Of the details page's wound row (its red box, 62, 3, 3, on the
    page's left): None when the frame shows no such box, else the count of
    its text's light pixels in the 24 units right of the box."""
    pixels = colour_frame(path)
    height, width, _ = pixels.shape
    red = (numpy.abs(pixels[:, :width // 2] - numpy.array([62, 3, 3])).max(axis=2) <= 6)
    ys, xs = numpy.nonzero(red)
    if len(xs) < 200:
        return None
    top, bottom, right = ys.min(), ys.max(), xs.max()
    beyond = pixels[top + 2:bottom - 1, right + 1:right + 1 + int(24 * width / 1280.0)]
    return int(((beyond[:, :, 0] > 110) & (beyond[:, :, 1] > 80)).sum())


def check_wound_details(lines, start, wounded, shot, problems):
    """After the third morning's log, the page of details of a dweller the
    raid wounded lists the wound, and a frame shows its level's text."""
    at, shown = find(lines, r"^Character details: (\S+) shows the states (.+)$", start)
    if at < 0:
        problems.append("no page of details opened after the third morning's log")
        return
    who, states = shown.groups()
    level = re.search(r"(?:^|, )Wounded (\d+)(?:,|$)", states)
    if who not in wounded or not level or int(level.group(1)) < 1:
        problems.append("the details page shows %s with the states %s, not a wounded dweller's wound (wounded: %s)" %
                        (who, states, sorted(wounded)))
        return
    text = words(sample_text("CharacterParameters/Wounded/Levels/%s" % level.group(1)))
    closed, _ = find(lines, r"^Dweller \S+ selected$", at)
    page = frames_between(lines, at, closed if closed >= 0 else len(lines))
    # The wound's text stays in its red box.
    boxes = [(n, state_text_outside(shot(n))) for n in page if os.path.exists(shot(n))]
    boxes = [(n, out) for n, out in boxes if out is not None]
    if not boxes:
        problems.append("no frame of %s's page shows the wound's red box (frames %s)" % (who, page[:6]))
    elif any(out for _, out in boxes):
        problems.append("the wound's text runs out of its red box: %s" % [(n, out) for n, out in boxes if out][:3])
    read = ""
    for n in page[1:5]:
        if not os.path.exists(shot(n)):
            continue
        read = words(read_text(shot(n), shot(n) + ".rows.png", crop=STATE_ROWS, psm="6", passes=4))
        if text in read:
            print("the wound's row reads \"%s\" in frame %d" % (text, n))
            return
    problems.append("no frame of %s's page reads the wound's row \"%s\" (frames %s); Tesseract read: %s" %
                    (who, text, page[:6], read))


# The large HUD's information box "BOX" of the selected dweller in a 640 x
# 360 frame: left of the shelter, below the weapon button. Its dark ground,
# and the rows of its name under the portrait (ImageMagick geometry).
INFO_BOX = (14, 212, 100, 318)
INFO_BOX_NAME = "60x14+14+258"


def info_box_shown(path):
    """Whether the frame shows the information box's dark ground with the
    portrait's lighter square in its upper left."""
    box = region(path, INFO_BOX)
    ground = (box.max(axis=2) < 60).mean()
    portrait = box[4:44, 4:44].mean()
    return ground > 0.5 and portrait > 60


def check_info_box(lines, shot, problems):
    """While a dweller is selected in the shelter, the HUD's information box
    shows beside the shelter with that dweller's name (Tesseract). Each
    selection's first frames are read until one reads the name."""
    tried = []
    for at, line in enumerate(lines):
        chosen = re.match(r"^Dweller (\S+)\*\d+ selected$", line)
        if not chosen:
            continue
        name = sample_text("Names/Sample%s" % chosen.group(1))
        later = next((i for i in range(at + 1, len(lines)) if re.match(r"^Dweller \S+ selected$", lines[i])),
                     len(lines))
        shown = [n for n in frames_between(lines, at, later)[:30] if os.path.exists(shot(n)) and
                 info_box_shown(shot(n))]
        for n in shown[2:5]:
            read = words(read_text(shot(n), shot(n) + ".box.png", (name,), crop=INFO_BOX_NAME, psm="7"))
            tried.append((n, name, read))
            if words(name) in read:
                print("the information box reads \"%s\" in frame %d" % (name, n))
                return
    problems.append("no frame shows the information box with the selected dweller's name (frames, names and "
                    "readings: %s)" % tried[:6])


def check_radio_display(lines, logged, shot, problems):
    """Once the weather broadcast is heard, the receiver's display shows it
    twice, each inside its own column of the lit box: under the day and
    station heard (left of the rule) and as the log's row (right of it),
    with no text in the box's margins or across the rule."""
    closed, _ = find(lines, r"^Inject Tap Begin ", logged)
    frames = [n for n in frames_between(lines, logged, closed if closed >= 0 else logged + 200)
              if os.path.exists(shot(n))]
    readings = [(n,) + ostrak_radio_frames.display(shot(n)) for n in frames]
    if not readings or any(not lit or min(title, body, log) < 40 or edges
                           for _, lit, title, body, log, edges in readings):
        problems.append("the heard broadcast is not shown in both columns of the receiver's lit display, clear of "
                        "its margins (frame, lit, text pixels of the title, the broadcast, the log, the margins): "
                        "%s" % readings)


def check_day_three(lines, start, shot, problems):
    dressed, who = find(lines, r"^Item consumed: (\S+) uses one Bandage from the shelter's stock, \d+ left; "
                               r"Wounded ([\d.]+) -> ([\d.]+)", start)
    if dressed < 0 or not float(who.group(3)) < float(who.group(2)):
        problems.append("no wound was dressed with a bandage on day 3")
    listens, _ = find(lines, r"^Main script: \S+ listens to the radio$", start)
    heard, station = find(lines, r"^Radio: (\S+) heard at ([\d.]+)$", listens)
    logged, _ = find(lines, r"^Radio: the log holds 1 record\(s\)$", heard)
    if min(listens, heard, logged) < 0:
        problems.append("the radio is not played through: listens %d, heard %d, logged %d" % (listens, heard, logged))
    elif station.group(1) != "SampleWeather" or not 0.70 <= float(station.group(2)) <= 0.80:
        problems.append("heard %s at %s, not the weather station on its band" % station.groups())
    else:
        check_radio_display(lines, logged, shot, problems)
    check_door(lines, max(heard, start), problems)
    cheer, pair = find(lines, r"^Main script: on day 3 (\S+) cheers (\S+) up$", max(heard, start))
    if cheer < 0:
        problems.append("the two dwellers did not talk after the radio")
        return
    giver, taker = pair.groups()
    said, _ = find(lines, r"^Conversation CheerUp: %s says Dialogues/CheerUp/Giver_1 as Giver$" % re.escape(giver),
                   cheer)
    answered, _ = find(lines, r"^Conversation CheerUp: %s says Dialogues/CheerUp/Taker_1 as Taker$" %
                       re.escape(taker), said)
    if said < 0 or answered < 0:
        problems.append("the talk's lines were not said in turn: giver %d, taker %d" % (said, answered))
        return
    # A bubble over a speaker while the talk lasts (a light box of the
    # bubble's size; the first frames after a line may still fade it in).
    talk = frames_between(lines, said, answered + 300)
    bubbles = [n for n in talk if os.path.exists(shot(n)) and bubble_box(png_reader.read(shot(n)))]
    if not bubbles:
        problems.append("no frame of the talk shows a speech bubble (frames %s)" % talk[:20])


def check_door(lines, start, problems):
    """Day 3: the chosen dweller shuts the shelter's door, opens it again and
    locks it, each through the door's own action, in that order."""
    at = start
    for what in ("shut", "opened", "locked"):
        i, _ = find(lines, r"^Door: GroundDoor %s by \S+$" % what, at)
        if i < 0:
            problems.append("the door was not %s after the radio (in order: shut, opened, locked)" % what)
            return
        at = i + 1


def check_meal(lines, start, problems):
    """A dweller nobody ordered goes to eat on day 3 and its hunger falls."""
    need, _ = find(lines, r"Dweller needs: a hungry dweller goes to eat$", start)
    if need < 0:
        problems.append("no hungry dweller went to eat by itself on day 3")
        return
    sits, eater = find(lines, r"^Main script: (\S+) sits down to eat at the Storage$", need)
    meal, food = (find(lines, r"^Item consumed: %s uses one \S+ from the shelter's stock, \d+ left; "
                              r"Hungry ([\d.]+) -> ([-\d.]+)" % re.escape(eater.group(1)), sits)
                  if sits >= 0 else (-1, None))
    if meal < 0 or not float(food.group(2)) < float(food.group(1)):
        problems.append("after the need, no dweller sat down and ate with its hunger going down")
    ordered = [l for l in lines[need:sits] if eater and re.search(r"Dweller %s ordered to " % re.escape(eater.group(1)),
                                                                     l)]
    if ordered:
        problems.append("the eater was ordered to eat: %s" % ordered[:2])


# The morning's day number: light letters in the middle band of the black
# before the day, 45 to 55 % down the frame.
DAY_NUMBER_BAND = (0.45, 0.55)


def check_day_numbers(lines, store, problems):
    """The morning's taps come on a frame that shows the day number: the last
    frame written before each morning's first tap holds at least 40 light
    pixels (above 120) in the number's band of its black."""
    mornings = [i for i, l in enumerate(lines) if re.match(r"^Day begin: morning of day [23]", l)]
    written = written_frames(lines)
    for start in mornings:
        tap = next((i for i in range(start, len(lines)) if lines[i].startswith("Inject Tap Begin")), None)
        shown = [n for i, n in written if start < i < (tap or 0)]
        picture = store(shown[-1]) if shown else None
        if picture is None:
            problems.append("no frame written between %s and its first tap" % lines[start])
            continue
        top, bottom = (int(f * picture.shape[0]) for f in DAY_NUMBER_BAND)
        light = int((picture[top:bottom] > 120).sum())
        if light < 40 or picture[:top].mean() > 20:
            problems.append("frame %d, the last before the first tap after \"%s\", shows no day number "
                            "(%d light pixels in its band)" % (shown[-1], lines[start], light))


def main():
    ostrak, sample, work = sys.argv[1:4]
    shots = os.path.join(work, "shots")
    # The window check compares its windowed run with this run's touches
    # (the message log) and last frame; the same-twice check compares its
    # run on every core beside a load with this one, pinned to two cores,
    # frame by frame and with its sound.
    returncode, lines = play(ostrak, sample, work, "ThreeDays.play",
                             options=("--screenshots", shots, "--every", "10",
                                      "--message-log", os.path.join(work, "messages.log"),
                                      "--record-audio", os.path.join(work, "sound.wav")), cores=two_cores())
    shot = lambda n: os.path.join(shots, "frame-%06d.png" % n)  # noqa: E731
    problems = log_faults(lines) + promise_problems("ThreeDays.play", lines)
    if returncode != 0 or not any(l.endswith("ThreeDays.play played through") for l in lines):
        problems.append("exit status %d, the play did not play through: %s" % (returncode, stop_context(lines)))
    else:
        traded = check_trade(lines, shot, problems)
        if traded >= 0:
            wounded = set()
            raid, morning = check_raid(lines, traded, problems, wounded)
            if morning >= 0:
                check_wound_details(lines, morning, wounded, shot, problems)
                check_day_three(lines, morning, shot, problems)
            if raid >= 0:
                # The very hungry go to eat as soon as the third day begins,
                # often before its morning log shows.
                check_meal(lines, raid, problems)
        check_info_box(lines, shot, problems)
        check_night_setup(lines, shot, problems)
        check_location_markers(lines, shot, problems)
        store = FrameStore(shots)
        problems += whole_shelter(lines, store)
        check_day_numbers(lines, store, problems)
        problems += ["pure black frames for more than a second: from frame to frame %s" % (run,)
                     for run in long_black(lines, store, 10)]
        problems += status_line_on_plate(lines, shot)
        texts = frames_after(lines, [r"^Trade: \S+ gives ", r"^\[EVENTS LOG\] line: ",
                                     r"^Conversation CheerUp: \S+ says "], later=2)
        problems += markup_read(lines, shot, work, extra=texts)
    bad = [l for l in lines if BAD.search(l) and l != NO_ERRORS]
    if bad:
        problems.append("warnings or errors in the log: %s" % bad[:5])
    if problems:
        print("\n".join(problems))
        print("log and frames kept in %s" % work)
        return 1
    print("three days played: the trade, the raid, the dressing, the radio, the talk and a meal")
    return 0


if __name__ == "__main__":
    sys.exit(main())
