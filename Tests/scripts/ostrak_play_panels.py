#!/usr/bin/env python3
"""Plays Panels.play headless in the market furnishing and checks its log and
frames.

    ostrak_play_panels.py OSTRAK SAMPLE_DIR WORK_DIR

1. Exit 0; the trader at the entrance offers his trade, and a frame
   written between his offer and the trade shows his figure (its purple
   scarf over the coat's brown).
2. The trade through the panel: the dweller walks up to the trader, the
   panel opens on the shelter's stock and the trader's, two food go into
   the shelter's offer and one water into the trader's, the trader takes
   the offer and the trade is committed: the log shows
   "Trade: <dweller> gives 2 Food, receives 1 Water", the trade's end with
   result 1, and the stock's food down by 2 and water up by 1.
3. The radio: the panel opens with nothing in its log; the held step button
   takes the dial into the weather station's band (0.70 to 0.80), the
   station is heard there once the dial rests, and the log holds one record.
   The band switch: a tap on AM tunes the director to channel 1 ("the
   director plays channel 1"), a tap on FM back to channel 0, the station
   heard again each time on the same dial; a tap on the HUD's stock button
   meanwhile, beside the open receiver, meets its modal hold (the log's
   flash of its root) and opens nothing (no inventory line).
4. Frames (the independent PNG reader): when the trade panel shows, both
   lists show slot icons and both offers are empty; the last frame before
   the trade shows an icon in each offer; the radio's needle moves right by
   the dial's change times the scale's 570 units, and its light is dark at
   the middle of the dial and steadily lit on the station's band; the HUD's
   message line, whose morning lines run while the trade is open, shows no
   letter over the trading panel. The receiver's display box is lit with a
   margin clear of text along its edges and either side of its rule: on the
   empty frequency where the panel opens its left column reads the
   "nothing on this frequency" line and the log beside it is empty; once
   the station is heard the left column shows the broadcast under its day
   and station and the log's first row beside it. The numbers over the
   scale change with the band switch (AM's are not FM's) and come back
   with FM; the rows under the receiver's lower edge show no dark strip of
   what it covers (the HUD's message line lies whole beneath it).
5. The settler's visit: the dweller answers him, the visit's panel shows
   its one offered item, the OK accepts it and the stock's water grows by
   the three bottles; the last frame before the OK shows the water's icon
   in the offer slot with its count.
6. The dweller's details from the information box (the accepted visit put
   a new line in her biography, which shows the box's details button): the
   page opens on her, and its frame shows her name under the portrait and
   the first line of her biography beside it.
7. CharacterPages.play, played at the same time with its own header's
   options (a phone model, the default size): the small character select's
   big frame opens the selected dweller's page with the select's list, the
   right arrow shows another dweller of the list, the name under the
   portrait changes in the frames from one to the other, and "Done" closes
   the page on her (the selection follows it). Before the first page the
   phone's HUD shows no grey pillars of the scene beside a fade, its menu
   button clear of the small character select and a round clock dial
   (phone_hud).
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ostrak_frame_checks  # noqa: E402
import ostrak_radio_frames  # noqa: E402
import png_reader  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

SIZE = (640, 360)
SCALE = 0.5  # the 1280 x 720 layout in a 640 x 360 frame
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
# Regions of the trading screen in the frame: the shelter's and the
# trader's lists (their slot rows), and the first slot of each offer.
INVENTORY = (14, 75, 130, 100)
TRADER = (440, 75, 500, 100)
OFFERS = {"the shelter's offer": (209, 58, 235, 84), "the trader's offer": (325, 58, 351, 84)}
# The radio: the row through the needle above the scale, the scale's span,
# and the signal light.
NEEDLE_ROW = 111
SCALE_SPAN = (130, 430)
SCALE_START = 135  # the needle's x at dial 0
LIGHT = (388, 153, 404, 169)
# The visit's panel: the offer slot's icon and its count at the slot's
# lower right corner; the details page: the name under the portrait.
VISIT_ICON = (200, 206, 232, 238)
VISIT_COUNT = (214, 226, 232, 242)
DETAILS_NAME = (80, 118, 160, 138)
DETAILS_BIO = (270, 38, 420, 52)
# The phone's details page (its own layout) in CharacterPages.play's frame
# (1280 x 720, its header naming no size): the name under the portrait.
PHONE_NAME = (240, 256, 400, 300)


def image(path, cache={}):
    """The frame as a height x width x 3 array of ints (numpy), read once."""
    if path not in cache:
        width, height, rows = png_reader.read(path)
        step = len(rows[0]) // width
        pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)
        cache[path] = pixels[:, :, :3].astype(numpy.int32)
    return cache[path]


def region(shot, box):
    return image(shot)[box[1]:box[3], box[0]:box[2]]


def varied(shot, box):
    """Whether the box shows an icon: bright pixels on the panel's dark
    ground (what shows through the ground stays dark)."""
    return int((region(shot, box).max(axis=2) > 120).sum()) >= 12


def trader_figures(shot):
    """Where the traders' figure shows in a 640 x 360 frame: (x, y) of each
    stretch of its scarf (lit a purplish red: red far above blue, blue well
    above green) with the coat's brown (red well over green over blue, less
    bright than the skin and the sack) filling much of the rows under it."""
    picture = image(shot)
    r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
    scarf = (r > 180) & (g < 90) & (b > g + 25) & (r > b + 80)
    coat = (r > 100) & (r < 230) & (g > 40) & (g < 110) & (b < 50) & (r > g + 40)
    found = []
    ys, xs = numpy.nonzero(scarf)
    for x, y in sorted(set(zip(xs // 8 * 8, ys // 8 * 8))):
        part = scarf[y:y + 8, x:x + 8]
        py, px = numpy.nonzero(part)
        left, right, bottom = x + px.min(), x + px.max(), y + py.max()
        under = coat[bottom + 1:bottom + 20, max(0, left - 4):right + 5]
        if len(py) >= 3 and int(under.sum()) >= 40:
            found.append((int(left), int(bottom)))
    return found


def needle_x(shot):
    """The x of the needle: a red upright line across the scale's row (none
    while the panel is not shown)."""
    picture = image(shot)
    rows = picture[[NEEDLE_ROW + dy for dy in (-10, -5, 0, 5, 10)], SCALE_SPAN[0]:SCALE_SPAN[1]]
    red = (rows[:, :, 0] - rows[:, :, 1] > 80).all(axis=0)
    upright = numpy.nonzero(red)[0] + SCALE_SPAN[0]
    return int(upright[0]) if len(upright) and upright[-1] - upright[0] <= 3 else None


def light_text(shot, box):
    """The pixels of the light texts (warm white: red and green both high)."""
    part = region(shot, box)
    return int(((part[:, :, 0] > 110) & (part[:, :, 1] > 110)).sum())


def light_red(shot):
    return int(region(shot, LIGHT)[:, :, 0].max())


def find(lines, pattern, start=0):
    """(index, match) of the first line from `start` that matches; (-1, None)
    when none does. A start of -1 (a line not found) reads from the top."""
    for i in range(max(start, 0), len(lines)):
        match = re.search(pattern, lines[i])
        if match:
            return i, match
    return -1, None


def frames_between(lines, start, end):
    """The frames written between two log lines, in order."""
    return [int(m.group(1)) for m in (FRAME.match(l) for l in lines[start:end]) if m]


def play(ostrak, sample, work, name, every):
    """Plays one file headless with its header's options; its exit status,
    log lines and a function naming its frames."""
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = play_command(ostrak, sample, work, name, ["--screenshots", shots, "--every", str(every)])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    lines = [line.strip() for line in log.splitlines()]
    return done.returncode, lines, lambda n: os.path.join(shots, "frame-%06d.png" % n)


def check_pages(status, lines, shot):
    """The phone's character pages: the problems found."""
    if status != 0:
        return ["the character pages' run: exit status %d" % status]
    first, who = find(lines, r"^Character details: (\S+)$")
    second, other = find(lines, r"^Character details: (\S+)$", first + 1)
    if first < 0 or second < 0:
        return ["the character pages' run shows %d page(s), not two" % (0 if first < 0 else 1)]
    if who.group(1) == other.group(1):
        return ["the right arrow shows %s again" % who.group(1)]
    # The name under the portrait: light text on both pages, and other
    # pixels once the arrow has stepped (a few frames read after it, as the
    # frames may lag the game).
    before = [n for n in frames_between(lines, first, second) if light_text(shot(n), PHONE_NAME) >= 10]
    after = [n for n in frames_between(lines, second, len(lines))[:6] if light_text(shot(n), PHONE_NAME) >= 10]
    if not before or not after:
        return ["the phone's page shows no name under the portrait (%d frames before the arrow, %d after)" %
                (len(before), len(after))]
    shown = region(shot(before[-1]), PHONE_NAME)
    if not any(int((numpy.abs(region(shot(n), PHONE_NAME) - shown).max(axis=2) > 60).sum()) >= 20 for n in after):
        return ["the name under the portrait stays %s's after the arrow (frames %d, %s)" %
                (who.group(1), before[-1], after)]
    return []


# The phone HUD's colours as drawn: the menu button, the small character
# select's frame, and the clock's dial, the day's part gone and its rim.
PHONE_MENU = (40, 40, 68)
PHONE_SELECT = (14, 15, 18)
PHONE_CLOCK = ((5, 5, 9), (223, 104, 10), (149, 133, 91))


def phone_hud(lines, shot):
    """The phone's HUD before the first page opens: while a fade or the story
    intro's dim darkens the screen's middle, its sides are as dark (no grey
    pillars of the scene beside it); the menu button stands clear of the
    small character select (a gap of 16 units or more); the clock is a round dial (its
    pixels in the upper right fill a square box, a disc's share of it)."""
    first, _ = find(lines, r"^Character details: (\S+)$")
    frames = [n for _, n in ostrak_frame_checks.written_frames(lines[:first if first >= 0 else len(lines)])
              if os.path.exists(shot(n))]
    pillars, last_hud = [], None
    for n in frames:
        pixels = ostrak_frame_checks.colour_frame(shot(n))
        height, width, _ = pixels.shape
        # A pillar: the screen's sides lighter than its dimmed middle (their
        # medians, so that a lit button or text in the middle counts not).
        rows = slice(int(0.15 * height), int(0.85 * height))
        middle = pixels[rows, int(0.3 * width):int(0.7 * width)].sum(axis=2)
        sides = numpy.concatenate([pixels[rows, :int(0.04 * width)], pixels[rows, int(0.96 * width):]],
                                  axis=1).sum(axis=2)
        if numpy.median(sides) - numpy.median(middle) > 60:
            pillars.append(n)
        if (numpy.abs(pixels - numpy.array(PHONE_MENU)).max(axis=2) <= 8).sum() > 50:
            last_hud = (n, pixels)
    problems = []
    if pillars:
        problems.append("the phone's fade leaves the scene beside it (frames %s)" % pillars[:5])
    if last_hud is None:
        return problems + ["no frame of the phone's HUD before its first page"]
    n, pixels = last_hud
    height, width, _ = pixels.shape
    ys, xs = numpy.nonzero(numpy.abs(pixels - numpy.array(PHONE_MENU)).max(axis=2) <= 8)
    top, bottom, left = ys.min(), ys.max(), xs.min()
    band = numpy.abs(pixels[top:bottom + 1, :left + 1] - numpy.array(PHONE_SELECT)).max(axis=2) <= 3
    select = numpy.nonzero(band.any(axis=0))[0]
    if len(select) and left - select.max() < 16 * width / 1280.0:
        problems.append("frame %d: the menu button (from x %d) touches the character select (to x %d)" %
                        (n, left, select.max()))
    corner = pixels[:int(0.35 * height), int(0.7 * width):]
    clock = numpy.zeros(corner.shape[:2], dtype=bool)
    for colour in PHONE_CLOCK:
        clock |= numpy.abs(corner - numpy.array(colour)).max(axis=2) <= 3
    ys, xs = numpy.nonzero(clock)
    if len(xs) < 50:
        return problems + ["frame %d: no clock dial in the upper right" % n]
    w, h = xs.max() - xs.min() + 1, ys.max() - ys.min() + 1
    fill = len(xs) / float(w * h)
    if abs(w - h) > 0.2 * max(w, h) or not 0.6 <= fill <= 0.9:
        problems.append("frame %d: the clock is no round dial (%d x %d, %.0f%% of its box)" % (n, w, h, 100 * fill))
    return problems


# The HUD's message line (the sample shelter's morning lines): a band at the
# bottom middle, 340 to 940 by 668 to 696 of the 1280 x 720 layout, and its
# letters' light yellow.
MESSAGE_BAND = (340, 668, 600, 28)


# The rows under the receiver's box, 330 to 950 by 642 to 654 of the
# 1280 x 720 layout.
UNDER_RECEIVER = (330, 642, 620, 12)


def scaled(path, box):
    """The pixels of a box of the 1280 x 720 layout in the frame."""
    pixels = ostrak_frame_checks.colour_frame(path)
    height, width, _ = pixels.shape
    x, y, w, h = box
    return pixels[int(y * height / 720.0):int((y + h) * height / 720.0),
                  int(x * width / 1280.0):int((x + w) * width / 1280.0)]


def message_letters(path):
    """The pixels of the message line's light yellow letters in its band."""
    band = scaled(path, MESSAGE_BAND)
    r, g, b = band[:, :, 0], band[:, :, 1], band[:, :, 2]
    return int(numpy.count_nonzero((r > 190) & (g > 170) & (r - b > 50)))


def check_receiver(lines, shot, empty, heard, left):
    """The receiver's band switch and its display, from the panel's open
    (its empty log) through the first station heard to the close."""
    problems = []
    am, am_line = find(lines, r"^Radio: tuned to ([\d.]+); the director plays channel 1 at ([\d.]+)$", heard)
    fm, fm_line = find(lines, r"^Radio: tuned to ([\d.]+); the director plays channel 0 at ([\d.]+)$", max(am, heard))
    if am < 0 or fm < 0 or fm > left:
        problems.append("the band switch does not move the director to channel 1 and back to 0 before the close "
                        "(AM line %d, FM line %d)" % (am, fm))
    else:
        for line in (am_line, fm_line):
            if line.group(1) != lines[heard].split()[-1]:
                problems.append("the band switch moved the dial: " + line.group(0))
        for at in (am, fm):
            again, _ = find(lines, r"^Radio: SampleWeather heard at ", at)
            if again < 0 or again > left:
                problems.append("the station is not heard again after line %d: %s" % (at, lines[at]))
    opened = [line for line in lines[empty:left] if re.match(r"^(Inventory: |Shelter description)", line)]
    if opened:
        problems.append("a tap on the HUD under the open receiver opened the stock: %s" % opened[:2])

    # Frames, read a tap's frames after it (the written frames may lag it):
    # the display on the empty frequency and with the station heard, and the
    # numbers over the scale with each band.
    taps = [i for i in range(heard, left) if lines[i].startswith("Inject Tap Begin ")]
    if len(taps) != 4:
        return problems + ["the receiver takes %d taps after the station, not AM, the stock button, FM and Done" %
                           len(taps)]
    # The tap on the HUD's stock button beside the receiver meets the
    # receiver's modal hold first, which keeps it and flashes the receiver.
    if not any(re.match(r"^UI: a press outside the modal element Radio flashes it$", line)
               for line in lines[taps[1]:taps[2]]):
        problems.append("the tap beside the open receiver did not meet its modal hold (no flash of its root between "
                        "lines %d and %d)" % (taps[1], taps[2]))
    on_fm = frames_between(lines, heard, taps[0])
    on_am = frames_between(lines, taps[0], taps[2])
    back = frames_between(lines, taps[2], taps[3])
    if min(len(on_fm), len(on_am), len(back)) < 2:
        return problems + ["too few frames of the receiver: %d on FM, %d on AM, %d on FM again" %
                           (len(on_fm), len(on_am), len(back))]
    for n in frames_between(lines, empty, taps[3]):
        lit, _, _, _, edges = ostrak_radio_frames.display(shot(n))
        if not lit or edges:
            problems.append("frame %d: the receiver's display is not a lit box with clear margins (lit %s, %d "
                            "text pixels in its margins)" % (n, lit, edges))
            break
    # Under the receiver's lower edge (at 640 of 720) nothing it covers shows
    # cut off: the rows below it hold the scene's grey, not a dark strip of
    # the HUD's message line.
    for n in frames_between(lines, empty, taps[3]):
        strip = scaled(shot(n), UNDER_RECEIVER)
        dark = float(numpy.count_nonzero(strip.sum(axis=2) < 90)) / max(1, strip.shape[0] * strip.shape[1])
        if dark > 0.05:
            problems.append("frame %d: a dark strip shows under the receiver's lower edge (%.0f%% of the rows "
                            "below it)" % (n, 100 * dark))
            break
    # Off every station: no title, the line below it, an empty log.
    quiet = frames_between(lines, empty, heard)
    readings = [ostrak_radio_frames.display(shot(n))[1:4] for n in quiet]
    if not quiet or any(title or body < 40 or log for title, body, log in readings):
        problems.append("on the empty frequency the display does not read its line under no title beside an empty "
                        "log (frames %s: text pixels of the title, the line, the log %s)" % (quiet, readings))
    title, body, log = ostrak_radio_frames.display(shot(on_fm[-1]))[1:4]
    if min(title, body, log) < 40:
        problems.append("once the station is heard the display does not show its broadcast under its day and "
                        "station beside the log's row (frame %d: text pixels of the title %d, the broadcast %d, the "
                        "log %d)" % (on_fm[-1], title, body, log))
    fm_marks = ostrak_radio_frames.scale_marks(shot(on_fm[-1]))
    am_marks = ostrak_radio_frames.scale_marks(shot(on_am[-1]))
    back_marks = ostrak_radio_frames.scale_marks(shot(back[-1]))
    if min(fm_marks.sum(), am_marks.sum()) < 20 or ostrak_radio_frames.differ(fm_marks, am_marks) < 0.3:
        problems.append("the scale does not show other numbers on AM than on FM (frames %d, %d)" %
                        (on_fm[-1], on_am[-1]))
    if ostrak_radio_frames.differ(fm_marks, back_marks) > 0.1:
        problems.append("the scale does not come back to FM's numbers (frames %d, %d)" % (on_fm[-1], back[-1]))
    return problems


def main():
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    # The two plays are independent games: both play at once.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        panels = pool.submit(play, ostrak, sample, work, "Panels.play", 10)
        pages = pool.submit(play, ostrak, sample, os.path.join(work, "phone"), "CharacterPages.play", 5)
        status, lines, shot = panels.result()
        paged = pages.result()
        problems = check_pages(*paged)
        problems += phone_hud(paged[1], paged[2])
    problems += ["the panels' run: " + fault for fault in log_faults(lines) + promise_problems("Panels.play", lines)]
    problems += ["the character pages' run: " + fault
                 for fault in log_faults(paged[1]) + promise_problems("CharacterPages.play", paged[1])]
    if status != 0:
        problems.append("exit status %d" % status)

    # The trade.
    offered, _ = find(lines, r"^Main script: the Trader offers SampleTradeAction$")
    begun, before = find(lines, r"^Main script: (\S+) trades with Trader; the stock holds Food (\d+), Water (\d+)$",
                         max(offered, 0))
    opened, _ = find(lines, r"^Trade: \S+ trades with Trader \(\d+ of the player's, \d+ of the trader's\)$",
                     max(begun, 0))
    traded, _ = find(lines, r"^Trade: \S+ gives 2 Food, receives 1 Water$", max(opened, 0))
    ended, _ = find(lines, r"^Main script: a trade ended with result 1$", max(traded, 0))
    counted, after = find(lines, r"^Main script: after the trade the stock holds Food (\d+), Water (\d+)$",
                          max(ended, 0))
    if min(offered, begun, opened, traded, ended, counted) < 0:
        problems.append("the trade is not played through: offered %d, begun %d, opened %d, traded %d, ended %d, "
                        "counted %d" % (offered, begun, opened, traded, ended, counted))
    else:
        seen = [n for n in frames_between(lines, offered, opened) if trader_figures(shot(n))]
        if not seen:
            problems.append("no frame between the trader's offer and the trade shows his figure (frames %s)" %
                            frames_between(lines, offered, opened))
        food, water = int(before.group(2)), int(before.group(3))
        if (int(after.group(1)), int(after.group(2))) != (food - 2, water + 1):
            problems.append("the stock went from food %d, water %d to %s, %s" %
                            (food, water, after.group(1), after.group(2)))
        # The first frame that shows both lists comes before the first unit
        # moves (a first tap only chooses a slot); the last one before the
        # trade shows both offers.
        open_frames = frames_between(lines, opened, traded)
        shown = [n for n in open_frames if varied(shot(n), INVENTORY) and varied(shot(n), TRADER)]
        if len(open_frames) < 2 or not shown:
            problems.append("no frame shows the trading panel's two lists with slots")
        else:
            first, last = shot(shown[0]), shot(open_frames[-1])
            for name, box in OFFERS.items():
                if varied(first, box):
                    problems.append("%s is not empty when the panel opens (%s)" % (name, first))
                if not varied(last, box):
                    problems.append("%s holds nothing before the trade (%s)" % (name, last))
            # The shelter's morning lines run while the panel is open: the
            # HUD's message line lies under the panel, its letters hidden.
            over = [(n, lettered) for n in open_frames for lettered in [message_letters(shot(n))] if lettered >= 12]
            if over:
                problems.append("the HUD's message line shows over the trading panel (frame, letter pixels): %s" %
                                over[:3])

    # The radio.
    listens, _ = find(lines, r"^Main script: \S+ listens to the radio$", max(counted, 0))
    empty, _ = find(lines, r"^Radio: the log holds 0 record\(s\)$", max(listens, 0))
    heard, station = find(lines, r"^Radio: (\S+) heard at ([\d.]+)$", max(empty, 0))
    logged, _ = find(lines, r"^Radio: the log holds 1 record\(s\)$", max(heard, 0))
    left, _ = find(lines, r"^Main script: the radio is left$", max(logged, 0))
    if min(listens, empty, heard, logged, left) < 0:
        problems.append("the radio is not played through: listens %d, empty log %d, heard %d, logged %d, left %d" %
                        (listens, empty, heard, logged, left))
    else:
        dial = float(station.group(2))
        if station.group(1) != "SampleWeather" or not 0.70 <= dial <= 0.80:
            problems.append("heard %s at %.3f, not the weather station on its band" % (station.group(1), dial))
        # The first frame that shows the panel has the dial at the middle
        # (the step button is held only a few frames later); the frames of
        # the second after the station is heard, before the exit, show the
        # dial on its band.
        resting = [n for n in frames_between(lines, listens, heard) if needle_x(shot(n)) is not None]
        tuned = frames_between(lines, heard, left)[:3]
        if not resting or len(tuned) < 3:
            problems.append("too few radio frames: %d before the station, %d after" % (len(resting), len(tuned)))
        else:
            # The needle stands at dial x 570 units of the scale: from about
            # the middle (it may have begun to move) to the heard dial, where
            # the first frame written after the station's line shows it.
            middle = SCALE_START + 0.5 * 570 * SCALE
            tuned_x = SCALE_START + dial * 570 * SCALE
            start, end = needle_x(shot(resting[0])), needle_x(shot(tuned[0]))
            if not middle - 2 <= start <= middle + 12 or end is None or abs(end - tuned_x) > 3:
                problems.append("the needle moves from %s to %s, not from about %.1f to %.1f" %
                                (start, end, middle, tuned_x))
            if light_red(shot(resting[0])) > 90:
                problems.append("the light is lit at the middle of the dial")
            dark = [n for n in tuned if light_red(shot(n)) < 150]
            if dark:
                problems.append("the light is not steadily lit on the band (frames %s)" % dark)

    if min(listens, empty, heard) >= 0:
        problems += check_receiver(lines, shot, empty, heard, left if left >= 0 else len(lines))

    # The settler's visit.
    answered, water = find(lines, r"^Main script: (\S+) answers the visitor Settler\S*; the stock holds Water (\d+)$",
                           max(left, 0))
    shown, _ = find(lines, r"^Visit: SettlerAtTheDoor at the door \(BUTTONS_NORMAL, 1 item\(s\) shown\)$",
                    max(answered, 0))
    accepted, _ = find(lines, r"^Visit: \S+ accepts SettlerAtTheDoor$", max(shown, 0))
    gained, after_visit = find(lines, r"^Main script: after the visit the stock holds Water (\d+)$", max(accepted, 0))
    if min(answered, shown, accepted, gained) < 0:
        problems.append("the visit is not played through: answered %d, shown %d, accepted %d, gained %d" %
                        (answered, shown, accepted, gained))
    else:
        if int(after_visit.group(1)) != int(water.group(2)) + 3:
            problems.append("the visit took the water from %s to %s, not by 3" %
                            (water.group(2), after_visit.group(1)))
        offer = frames_between(lines, shown, accepted)
        if not offer:
            problems.append("no frame shows the visit's panel")
        elif not varied(shot(offer[-1]), VISIT_ICON) or light_text(shot(offer[-1]), VISIT_COUNT) < 3:
            problems.append("the visit's offer slot shows no icon with its count (%s)" % shot(offer[-1]))

    # The details page.
    opened_details, who = find(lines, r"^Character details: (\S+)$", max(gained, 0))
    if opened_details < 0 or who.group(1) != (water.group(1) if answered >= 0 else None):
        problems.append("the details page does not open on the dweller who answered the visit")
    else:
        page = frames_between(lines, opened_details, len(lines))
        before = frames_between(lines, max(gained, 0), opened_details)
        # Before the page the HUD's dweller strip may hold a name in the
        # page's name box: the page's name adds to what was there.
        name_before = light_text(shot(before[-1]), DETAILS_NAME) if before else 0
        named = [n for n in page if light_text(shot(n), DETAILS_NAME) >= name_before + 10 and
                 light_text(shot(n), DETAILS_BIO) >= 20]
        if not page or not before:
            problems.append("too few frames around the details page")
        elif not named or light_text(shot(before[-1]), DETAILS_BIO) >= 20:
            problems.append("the details page shows no name under the portrait and biography beside it (frames %s)" %
                            page)
    if problems:
        print("\n".join(problems))
        print("log and frames kept in %s" % work)
        return 1
    print("traded: %s; radio: %s" % (lines[traded], lines[heard]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
