#!/usr/bin/env python3
"""Plays the shipped main-road play file headless, continues the saved game in
a new process and checks the frames the run wrote.

    ostrak_play_main_road.py OSTRAK SAMPLE_DIR WORK_DIR [DEVICE]

DEVICE is "gles" (the default) or "metal": the first run draws with it. With
the Metal device the run also names the Metal stand-in on its closing line
and the stand-in reports no validation error.

1. `--new-game SampleScenario --play <sample>/play/MainRoad.play`: exit 0,
   the game's log states the steps in order (new game, a dweller selected,
   ordered to walk and ending its walk, eating a meal from the stock that
   takes its hunger down, a knife crafted at the workbench from the store's
   scrap, the night setup's location chosen,
   the night at the sample location with its loot (the bandit's patrol
   path over the yard's flags resolved, the bandit hidden, then a ghost), a
   crate searched (its
   water slot chosen by its owner and item, one unit of it taken, then the
   rest, every unit found accounted for) and emptied into the backpack, one
   water dropped on the ground from the backpack (its "Drop one" button
   shown under the panel), the next morning's save with a stock, the
   scavenger back with the loot moved into the shelter's stock (which grows
   by it), the diary's entries of the new day, the scavenger in, the day
   begun, the script through); the morning's summary logs the night's
   attack and groups its wounded, and the shelter's stock opened from the
   HUD shows the shelter description the log prints (read from a frame by
   Tesseract). Neither run logs a warning or an error line, nor a "!!!"
   complaint (a sound entry the data lacks). The road opens on the intro
   clip: the first day's arrival sets it off, its picture shows in the
   frames, in the wave output its tone starts within one of its frame
   times of its first frame and lasts as long as the clip, and the shelter
   shows lit behind the first morning's story intro after it.
2. `--continue` in a new process with the same documents: the loaded global
   state of the morning's save (day, home entities, stock, the checksum of its saved form written
   again from the live objects) is the one the first run stored. The
   continued morning shows the day log the first run showed: its events
   log logs the same blocks, lines and dwellers' rows, with the raid over
   it as the major event, and its last frame before it closes draws the
   diary panel the first run drew (pixels, and the words Tesseract reads).
   What the scene script did to the heaters is kept with the save: the
   continued morning's upper heater smokes (or not, with its fuel) as the
   played run's did after the save, and the stove's heater, fed once before
   the save, is not fed again.
3. The frames (`--screenshots DIR --every N`), read by the independent PNG
   reader of png_reader.py: a lit,
   non-uniform shelter frame; on most of those the shelter's ground floor
   (a slab across the cross-section, below the frame's middle) drawn lit,
   brighter than the grey background and not black; the HUD's clock text
   region differs from the scene; the scene itself changes between frames of the day (the dwellers
   walk); a frame the log places in the ordered walk shows the dweller gone
   from its start and not yet at its end; the first frame after the shelter
   morning's first line shows the HUD's message line (bottom centre) changed
   from the last frame before it; no run of pure black frames holds more
   than a second besides the dark the game's flow holds (the loading screen
   shows while a scene loads, each morning's day number on its dark:
   ostrak_frame_checks.long_black); while the crafting panel is
   open, its Move button lies clear of its categories.
4. The shelter the scavenger comes home to shows every dweller whose HP
   bar it shows, none hidden behind the furniture but for the bar: a
   figure under each bar (ostrak_frame_checks.figure_under). The second
   morning fades in on the whole shelter in the frame's middle
   while the camera glides after the scavenger coming home, and the day
   opens on the centred view without a jump.
5. The shelter morning (the scene script's sequence): the dump of the
   running sequences names "ShelterMorning", its lines reach the log in
   order, and a later dump shows the chores' semaphore "MorningReady".
"""
import difflib
import glob
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ostrak_frame_checks  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
import ostrak_screenshot_text  # noqa: E402
import png_reader  # noqa: E402
from ostrak_play_run import play_command, stop_context, two_cores  # noqa: E402

SIZE = (640, 360)


def run(ostrak, sample, work, arguments, name, sound=None, cores=None, play_name=None):
    """Runs the host with ARGUMENTS; with PLAY_NAME it plays that shipped
    file with its header's options and ARGUMENTS only say how the run is
    watched and kept."""
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    if play_name:
        command = play_command(ostrak, sample, work, play_name, arguments)
    else:
        command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
                   os.path.join(work, "documents"), "--size", "%dx%d" % SIZE] + arguments
        if "--play" in arguments:
            command.append("--uncapped")
    if cores:
        command = ["taskset", "-c", cores] + command
    if sound:
        # The run's sound, as heard, into `sound`.
        command += ["--record-audio", sound]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, name + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines()


def in_order(log, patterns):
    at = 0
    for pattern in patterns:
        found = at
        while at < len(log) and not re.search(pattern, log[at]):
            at += 1
        if at == len(log):
            # What the game logged after the last line found.
            return "missing, in order: %s\n%s" % (pattern, stop_context(log[found:], 60, first=True))
    return None


# The ordered walk: from the ground floor through the door and up the stairs
# (the path the game logs) into the upper right room, where the dweller
# stands within 0.5 of where the tap sent it. Its screen points at the order
# and at the arrival.
WALK = re.compile(r"^Dweller (\S+) ordered to walk to \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)")
ARRIVAL = r"^Dweller %s arrived at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)"
ENDED = r"^Dweller %s ends the walk at \(\S+, \S+, (\S+)\), (\S+) from the destination"


def walk_on_screen(log):
    orders = [(i, m) for i, m in enumerate(WALK.match(l) for l in log) if m]
    if not orders:
        return "no walk order"
    at, order = orders[0]
    name, tx, tz, sx, sy = order.groups()
    # The arrival of this walk: the dweller may have been chosen as it
    # ended one of its own.
    arrived = [m for m in (re.match(ARRIVAL % re.escape(name), l) for l in log[at:]) if m]
    ended = [m for m in (re.match(ENDED % re.escape(name), l) for l in log[at:]) if m]
    if not arrived or not ended:
        return "%s did not arrive" % name
    # The graph's way: through the ground floor's door, then up the stairs.
    path = [l for l in log if l.startswith("Dweller %s walks the path " % name)]
    links = re.findall(r"(\w+) \(", path[0]) if path else []
    if "DoorIn" not in links or "Stairs" not in links or links.index("DoorIn") > links.index("Stairs"):
        return "%s's path is not through the door and up the stairs: %s" % (name, path)
    ax, az, ex, ey = (float(v) for v in arrived[0].groups())
    if abs(ax - float(tx)) > 0.5 or abs(az - float(tz)) > 0.5 or float(ended[0].group(2)) > 0.5:
        return "%s arrived at (%.2f, %.2f), ordered to (%s, %s)" % (name, ax, az, tx, tz)
    # The walk climbs a storey (4 units): the stairs of the sample shelter.
    if abs(float(ended[0].group(1)) - (float(tz))) > 0.5 or float(tz) < -37.0:
        return "%s did not reach the upper floor: %s" % (name, ended[0].group(0))
    start, end = (float(sx), float(sy)), (ex, ey)
    if max(abs(start[0] - end[0]), abs(start[1] - end[1])) < 0.05:
        return "%s stays at one screen point: %s, %s" % (name, start, end)
    return start, end, name


# The frames the run wrote ("Ostrak: frame N written", in line with the
# game's messages) around the dweller's walk: the last before its order, those
# between the order and the end of the walk, and the first after it.
FRAME = ostrak_frame_checks.FRAME


def walk_frames(log, name):
    order = next(i for i, l in enumerate(log) if l.startswith("Dweller %s ordered to walk to " % name))
    end = next(i for i, l in enumerate(log) if i > order and re.match(ENDED % re.escape(name), l))
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in log) if m]
    before = [n for i, n in written if i < order]
    after = [n for i, n in written if i > end]
    return (before[-1] if before else None, [n for i, n in written if order < i < end],
            after[0] if after else None)


# The meal: the dweller who walked eats one unit of a food the new game's
# stock holds, the stock keeps what is left, and the food takes the hunger
# down.
MEAL = re.compile(r"^Item consumed: (\S+) uses one (\S+) from the shelter's stock, (\d+) left; Hungry (\S+) -> (\S+)$")


SHELTER_SCENE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "SampleData", "scenes",
                             "SampleShelter.scene.xml")


def starting_stock():
    """The shelter's starting stock as the sample scene gives it to the
    "Home" entity: {item name: count}."""
    stock = {}
    for entity in ET.parse(SHELTER_SCENE).getroot().iter("Entity"):
        names = [p.get("Value") for p in entity.iter("Prop") if p.get("Name") == "Name"]
        if not names or names[0] != "Home":
            continue
        for entry in entity.iter("Properties"):
            if entry.get("ClassName") == "OstrakItemEntityEquipmentEntry":
                props = {p.get("Name"): p.get("Value") for p in entry.iter("Prop")}
                stock[props["Name"]] = stock.get(props["Name"], 0) + int(props["Count"])
    return stock


def meal_eaten(log, stock):
    walker = [m.group(1) for m in (WALK.match(l) for l in log) if m][0]
    meals = [m for m in (MEAL.match(l) for l in log) if m]
    if not meals:
        return "no meal with its hunger logged"
    eater, food, left, before, after = meals[0].groups()
    if eater != walker or food not in ("CannedMeat", "Vegetables", "Food"):
        return "%s ate %s, but %s walked" % (eater, food, walker)
    if not float(after) < float(before):
        return "%s's hunger did not fall: %s -> %s" % (eater, before, after)
    # The first meal of the day takes one unit off what the shelter began with.
    if int(left) != stock.get(food, 0) - 1:
        return "%s left %s %s in the stock, which began with %d" % (eater, left, food, stock.get(food, 0))
    return None


CRAFT_START = re.compile(r"^\S+ starts crafting 2 x Knife at Workbench, taking (\d+) Scrap \((\d+) left\)")
CRAFT_END = re.compile(r"^\S+ crafted (\d+) x Knife at Workbench: the shelter's store holds (\d+) Knife \(was (\d+)\)")


def knife_crafted(log, stock):
    """The order took its scrap off the starting stock, and the store holds
    the knives it held before and the ones made."""
    starts = [m for m in (CRAFT_START.match(l) for l in log) if m]
    ends = [m for m in (CRAFT_END.match(l) for l in log) if m]
    if not starts or not ends:
        return "no knife crafted with its counts logged"
    taken, left = (int(v) for v in starts[0].groups())
    if left != stock.get("Scrap", 0) - taken:
        return "the order took %d Scrap and left %d, but the shelter began with %d" % (taken, left, stock.get("Scrap", 0))
    made, holds, was = (int(v) for v in ends[0].groups())
    if holds != was + made:
        return "the store holds %d Knife after %d made, but held %d before" % (holds, made, was)
    return None


# The shelter's description: the morning's summary logs the night's attack,
# and the inventory opened from the HUD shows the description the log
# prints, read back from a frame written while it is open by Tesseract.
DESCRIPTION = re.compile(r"^Shelter description: (.*)$")
DESCRIPTION_TITLE = re.compile(r"^Shelter description title: (.*)$")


def words(text):
    """Compared as words: the wrapped lines and the punctuation are not the text's."""
    return " ".join(re.sub(r"[^a-z0-9 ]", " ", text.lower()).split())


def shelter_description_on_screen(log, shots, work):
    attack = [l for l in log if re.match(r"^Day summary: ShelterAttacked: \S", l)]
    if not attack:
        return "the morning logged no description of the night's attack"
    if not any(re.match(r"^Day summary: GroupWounded \([2-9]\d* characters\)", l) for l in log):
        return "the morning's summary made no group of the raid's wounded"
    at = [i for i, l in enumerate(log) if DESCRIPTION.match(l)]
    titles = [m.group(1) for m in (DESCRIPTION_TITLE.match(l) for l in log) if m]
    if not at or not titles:
        return "no shelter description logged"
    body = DESCRIPTION.match(log[at[-1]]).group(1)
    wanted = [words(titles[-1])] + [words(t) for part in body.split("|") for t in part.split(".") if words(t)]
    written = [int(m.group(1)) for m in (FRAME.match(l) for l in log[at[-1]:]) if m]
    ocr = ""
    # On the game clock the frame written next after the line shows the open
    # inventory on either device (the Metal stand-in's written frames keep
    # in step with the game's presents).
    for frame in written[:1]:
        shot = os.path.join(shots, "frame-%06d.png" % frame)
        if os.path.exists(shot):
            # The inventory's box below its hint, in the 640 x 360 frame.
            ocr = words(ostrak_screenshot_text.read_text(shot, os.path.join(work, "description3x.png"),
                                                         crop="360x140+140+160", psm="6"))
            if all(w in ocr for w in wanted):
                return None
    missing = [w for w in wanted if w not in ocr]
    return "the shelter description on screen lacks %s; Tesseract read: %s" % (missing, ocr[:2000])


def shortened_hp_bars(rows, width, others=3):
    """The HP bars over characters whose red fill stops short of the bar's
    end: (y, x, fill, empty) per pixel row. A bar is a red run, then its dark
    empty part (with at most `others` other pixels: a head showing through)
    ending on the scene, the recipe's 60 units of the HUD's 1280 wide in all (give
    or take 2 of them and 2 pixels)."""
    shortest, longest = int(58 * width / 1280.0) - 2, int(62 * width / 1280.0) + 2
    found = []
    for y, row in enumerate(rows):
        if max(row[0::4]) < 0x30:
            continue
        kinds = []
        for x in range(width):
            r, g, b = row[x * 4], row[x * 4 + 1], row[x * 4 + 2]
            if r >= 0x30 and r > 3 * g and r > 3 * b:
                kinds.append("f")
            elif max(r, g, b) <= 0x20 and max(r, g, b) - min(r, g, b) <= 3:
                kinds.append("e")
            else:
                kinds.append("o")
        line = "".join(kinds)
        for m in re.finditer(r"(?<!f)f{3,}", line):
            # The bar's end: an empty pixel before the scene, the longest bar
            # first, with no other bar's fill and at most three other pixels
            # (a head) between.
            for end in range(min(m.start() + longest, len(line) - 1), m.end(), -1):
                tail = line[m.end():end]
                if m.start() + shortest <= end and line[end - 1] == "e" and line[end] == "o" and \
                        "f" not in tail and tail.count("o") <= others and tail.count("e") >= 3:
                    found.append((y, m.start(), m.end() - m.start(), tail.count("e")))
                    break
    return found


# Every how many presented frames the run writes one.
EVERY = 10


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] not in ("gles", "metal")):
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    device = sys.argv[4] if len(sys.argv) == 5 else "gles"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shots = os.path.join(work, "frames")
    failures = []

    # 1. The main road.
    sound = os.path.join(work, "play.wav")
    code, log = run(ostrak, sample, work, ["--device", device, "--screenshots", shots, "--every", str(EVERY)], "play",
                    sound, cores=two_cores(), play_name="MainRoad.play")
    if device == "metal":
        closing = [l for l in log if l.startswith("Ostrak: ") and " frames in " in l]
        if not closing or "on the Metal stand-in (0 validation errors) device" not in closing[-1]:
            failures.append("the run does not close on the Metal stand-in without validation errors: %r" %
                            closing[-1:])
        breaches = [l for l in log if "Metal stand-in:" in l or "Metal stand-in replay:" in l]
        if breaches:
            failures.append("the Metal stand-in reported:\n" + "\n".join(breaches[:20]))
    problem = in_order(log, [r"^Game start: new game SampleScenario",
                             r"^Main script: switching to scene SampleShelter",
                             r"^Dweller \S+ selected",
                             r"^Dweller \S+ ordered to walk to ",
                             r"^Dweller \S+ arrived at ",
                             r"^Dweller \S+ ends the walk at ",
                             # The dweller eats a meal at the storage.
                             r"^Main script: \S+ sits down to eat at the Storage",
                             r"^Item consumed: \S+ uses one \S+ from the shelter's stock",
                             # Two knives are crafted at the workbench: the
                             # panel opens for the dweller, the order of two
                             # (the count raised once) takes their scrap from
                             # the store and puts the knives in.
                             r"^Workbench opens the crafting panel for \S+",
                             r"^Crafting panel: \S+ orders 2 x Knife",
                             r"^\S+ starts crafting 2 x Knife at Workbench, taking 4 Scrap \(\d+ left\) from the "
                             r"shelter's store",
                             r"^\S+ crafted 1 x Knife at Workbench: the shelter's store holds [1-9]\d* Knife \(was \d+\)",
                             r"^Scavenge Location index 0",
                             # The night: the scavenger goes out to the sample
                             # location, its loot is drawn, the scavenger's
                             # visit is in the diary and the shelter comes back.
                             r"^Dweller \S+ goes scavenging at SampleLocation",
                             r"^Main script: switching to scene SampleLocation",
                             # Its rooms, all dark under the field of vision
                             # until the scavenger enters them.
                             r"^Field of vision: on at a location, 5 dark room\(s\) of 5$",
                             r"^LootGenerator: |^\[Food\]\t\[\d+\]",
                             r"^NEW DIARY ENTRY: \[LocationVisited\]",
                             # The scavenger searches a crate and takes its loot.
                             r"^Main script: \S+ searches CrateNorth",
                             # One unit of the crate's water, then the rest.
                             r"^Inventory: \S+ takes 1 Water from CrateNorth",
                             r"^Inventory: \S+ takes [1-9]\d* item\(s\) from CrateNorth",
                             # One of it dropped on the ground from the backpack.
                             r"^Inventory: \S+ drops 1 Water on the ground at ",
                             r"^Main script: switching to scene SampleShelter",
                             # The next morning: the scavenger is back with
                             # the loot in the shelter's stock, the day begins
                             # once they are in, the diary holds its entries.
                             # (The save's line comes when its file is in its
                             # place, on the save's own thread: checked below.)
                             r"^Scavenge return: \S+ brings home [1-9]",
                             r"^Scavenge return: the shelter's stock holds \d+ item\(s\)",
                             r"^NEW DIARY ENTRY: \[ReturnedFromScavenge\] \[WithItems\]",
                             r"^Day begin: morning of day 2, a scavenger comes back",
                             r"^\[OSTRAK DIARY\]\t\t\[Day 2 :: ",
                             r"^Day begin: \S+ is back home from scavenging",
                             r"^Day begin: day 2 starts in the shelter",
                             r"the script .*MainRoad\.play played through"])
    # The morning's save, said once the saved games are written.
    problem = problem or in_order(log, [r"^Main script: switching to scene SampleLocation",
                                        r"^Saved game: stored day 1, \d+ home entities, [1-9]\d* item\(s\) in stock",
                                        r"^Saved game: hash [0-9a-f]{8} stored on day 1, "])
    if code != 0 or problem:
        print("the play run (exit %d): %s\n%s" % (code, problem, stop_context(log)))
        return 1
    play_log = log
    failures += promise_problems("MainRoad.play", log)
    problem = crate_taken_unit_then_rest(log)
    if problem:
        failures.append(problem)
    # The first day's settler waits a moment at the door; then its visit begins.
    if not any(re.match(r"^Visits: Settler\S* begins its visit, VisitWaitingForBegin removed$", l) for l in log):
        failures.append("the settler's visit did not begin at the door")
    # No message floods the log: no line comes more than ten times. Left out
    # are the lines that come once per thing the player or a load does: the
    # bare class names the readers print for each object of a loaded file,
    # the resource eviction of each scene switch, each injected tap, each
    # diary entry stored (with its date) and each one a diary question passes
    # over, each turn a walking character begins, and the Metal device's
    # lines for each pipeline state it composes.
    per_action = re.compile(r"^[A-Za-z_]\w*$|^Evicting resources$|^Inject Tap Begin |^\[DIARY\] Event SKIPPED "
                            r"|^Storing Entry date |^BeginTurn: |^Begin composing vertex declaration\.\.\.$"
                            r"|^\[\d+\] METAL_VERTEX_ATTRIBUTE_\w+$")
    counts = {}
    for line in log:
        if not per_action.match(line):
            counts[line] = counts.get(line, 0) + 1
    floods = sorted(((n, l) for l, n in counts.items() if n > 10), reverse=True)
    if floods:
        print("lines logged more than ten times: %s" % floods[:5])
        return 1
    # Every character the location's set places finds its spawn points.
    empty = [l for l in log if re.search(r"Spawn point group \[.*\] is EMPTY!", l)]
    if empty:
        print("the night's location placed nobody: %s" % empty[0])
        return 1
    # Every tree template loads whole: no node of an unknown class, and the
    # task catalogue (a node of every task class under one sequence) with
    # all its nodes.
    unknown = [l for l in log if "Class factory cannot create" in l]
    catalogue = [l for l in log if re.search(r"^Behaviour tree template \S*TaskCatalogue\S*: ", l)]
    if unknown or not any(re.search(r": 1 tree\(s\), 173 node\(s\) of 173 class\(es\)$", l) for l in catalogue):
        print("tree templates: %s %s" % (unknown[:1], catalogue))
        return 1
    # The location's bandit is an enemy: its patrol path over the yard's
    # three flags resolves once the scene is ready, it starts hidden from
    # the field of vision and shows as a ghost or plainly as the scavenger
    # comes near or sees it.
    problem = in_order(log, [r"^Main script: switching to scene SampleLocation",
                             r"^Enemy Bandit ghost mode 2 ",
                             r"^Enemy Bandit patrols Yard over BanditPatrol \(3 nodes\)$",
                             r"^Enemy Bandit ghost mode [01] "])
    # It walks that path: the location script logs the nodes it reaches.
    problem = problem or in_order(log, [r"^Location bandit: patrol node 1 PatrolWest$",
                                        r"^Location bandit: patrol node 2 PatrolMiddle$"])
    if problem:
        print("the bandit's patrol and ghost modes: %s" % problem)
        return 1
    stored = [l for l in log if l.startswith("Saved game: stored ")][-1]
    # What the scavenger brought home went into the shelter's stock: the
    # stock after the return holds what it held just before (a night's raid
    # may have taken some of the evening's) and every unit brought beyond
    # what the scavenger took out. The morning did not wait out its bound
    # for the scavenger to come in.
    brought = sum(int(m.group(1)) for m in (re.match(r"^Scavenge return: \S+ brings home (\d+) ", l) for l in log)
                  if m)
    holds = [(int(m.group(1)), int(m.group(2))) for m in
             (re.match(r"^Scavenge return: the shelter's stock holds (\d+) item\(s\), (\d+) before", l)
              for l in log) if m]
    if not holds or brought == 0 or holds[-1][0] < holds[-1][1] + brought:
        print("the stock after the return (holds, before) %s and the loot %d" % (holds, brought))
        return 1
    late = [l for l in log if " still comes in after " in l]
    if late:
        print("the morning waited out its bound: %s" % late[0])
        return 1
    description = shelter_description_on_screen(log, shots, work)
    if description:
        print(description)
        return 1
    walk = walk_on_screen(log)
    if isinstance(walk, str):
        print(walk)
        return 1
    stock = starting_stock()
    for problem in (meal_eaten(log, stock), knife_crafted(log, stock)):
        if problem:
            print(problem)
            return 1
    problem = in_order(log, [r"^Shelter morning: started with 3 line\(s\)",
                             r"^\t\t//===== Sequence: ShelterMorning Begin$",
                             r"^Shelter morning: The shelter wakes up\.$",
                             r"^Shelter morning: Bells call everyone to the morning chores\.$",
                             r"^Shelter morning: Everyone is ready for the day\.$",
                             r"^Semaphore: MorningReady$"])
    if problem:
        print("the shelter morning: %s" % problem)
        return 1
    # The raid's wounds lower the hit points of the dwellers they hit.
    hurt = [m for m in (re.match(r"^HP (\S+): (\d+\.\d) of (\d+\.\d)$", l) for l in log)
            if m and float(m.group(2)) < float(m.group(3))]
    problem = in_order(log, [r"^HP \S+: \d+\.\d of \d+\.\d$", r"^NEW DIARY ENTRY: \[DwellerWounded\]"])
    if problem or not hurt:
        print("the raid's wounds: %s" % (problem or "no dweller lost hit points"))
        return 1

    # 2. Continue in a new process: what loads is what was stored.
    script = os.path.join(work, "continue.play")
    with open(script, "w") as f:
        # The morning's day log, as the first run left its major event.
        f.write("wait-for state Game 900\nwait-for element BUTTON_NEXT 1800\nwait 30\ntap @BUTTON_NEXT\nwait 10\n"
                "wait-for element OkButton 600\nwait 40\ntap @OkButton\nwait 10\n")
    continued_shots = os.path.join(work, "continued")
    if os.path.isdir(continued_shots):
        shutil.rmtree(continued_shots)
    code, log = run(ostrak, sample, work, ["--continue", "--play", script, "--device", device,
                                           "--screenshots", continued_shots, "--every", "10"], "continue")
    loaded = [l for l in log if l.startswith("Saved game: loaded ")]
    if code != 0 or not any(l.startswith("Game start: continue") for l in log) or not loaded:
        failures.append("the continue run (exit %d) loaded nothing:\n%s" % (code, "\n".join(log[-40:])))
    elif loaded[0].replace("loaded", "stored", 1) != stored:
        failures.append("loaded %r, stored %r" % (loaded[0], stored))

    # 3. The frames, as grey levels.
    frames = sorted(glob.glob(os.path.join(shots, "frame-*.png")))
    pictures = []
    numbers = [int(re.search(r"frame-(\d+)\.png$", path).group(1)) for path in frames]
    for path in frames:
        width, height, rows = png_reader.read(path)
        if (width, height) != SIZE:
            failures.append("%s is %dx%d" % (path, width, height))
            break
        pictures.append(png_reader.grey(rows, width, height))
    if len(pictures) < 10:
        failures.append("%d frames" % len(pictures))
    else:
        def region(picture, x0, y0, x1, y1):
            return picture[int(y0 * SIZE[1]):int(y1 * SIZE[1]), int(x0 * SIZE[0]):int(x1 * SIZE[0])].ravel()

        def mean(values):
            return float(values.mean())

        def spread(values):
            return float(values.std())

        # The shelter by day: lit (not the black of a fade) and not one colour.
        day = [p for p in pictures if mean(region(p, 0, 0, 1, 1)) > 30 and spread(region(p, 0, 0, 1, 1)) > 15]
        if len(day) < 3:
            failures.append("lit shelter frames: %d of %d" % (len(day), len(pictures)))
        # On them the shelter's meshes are lit: the ground floor's slab (a
        # band across the cross-section, below its middle) is mostly
        # brighter than the background (below left of the shelter), not the
        # black of meshes drawn without light or texture. A frame whose
        # panel covers the floor may miss it; most frames must show it.
        def floor_lit(p):
            background = mean(region(p, 0.02, 0.85, 0.12, 0.95))
            floor = region(p, 0.35, 0.705, 0.65, 0.725)
            return sum(1 for v in floor if v > background + 25) >= 0.3 * len(floor)
        lit_floor = sum(1 for p in day if floor_lit(p))
        if day and lit_floor * 2 < len(day):
            failures.append("the shelter's floor is lit in %d of %d lit frames" % (lit_floor, len(day)))
        # The HUD's clock (top right) shows its text, light on its box, in
        # some frame, and that region differs from the scene in the middle.
        def clock(p):
            return region(p, 0.87, 0.20, 0.97, 0.26)
        shown = [p for p in pictures if max(clock(p)) - min(clock(p)) > 30]
        if not shown or abs(mean(clock(shown[0])) - mean(region(shown[0], 0.35, 0.45, 0.65, 0.75))) < 5:
            failures.append("no frame shows the HUD clock's text apart from the scene")
        # Between the lit frames something in the scene (below and left of
        # the HUD's clock) moves.
        scenes = [region(p, 0.3, 0.3, 0.85, 0.95) for p in day]
        if not any(numpy.count_nonzero(abs(scenes[0] - other) > 40) >= 20 for other in scenes[1:]):
            failures.append("the scene did not change over the day's frames")
        # The walking dweller, on the frames the log places in its walk
        # (between the order and the end of the walk): one of them shows it
        # gone from where the order found it (unlike the last frame before
        # the order there) and not yet where it arrives (unlike the first
        # frame after the walk there). A dweller that stands still, or that
        # is only drawn at its end point, shows no such frame.
        def around(p, point):
            x, y = point
            return region(p, x - 0.03, y - 0.15, x + 0.03, y)

        def unlike(a, b):
            return sum(1 for u, v in zip(a, b) if abs(u - v) > 40) >= 15

        before, during, after = walk_frames(play_log, walk[2])
        by_number = dict(zip(numbers, pictures))
        if before not in by_number or after not in by_number or not during:
            failures.append("the frames do not cover the walk: before %s, during %s, after %s" %
                            (before, during, after))
        elif not any(unlike(around(by_number[before], walk[0]), around(by_number[n], walk[0])) and
                     unlike(around(by_number[n], walk[1]), around(by_number[after], walk[1]))
                     for n in during if n in by_number):
            failures.append("no frame shows the dweller on its way from %s to %s (frames %s, %s, %s)" %
                            (walk[0], walk[1], before, during, after))
        # The shelter morning's first line appears on the HUD's message line.
        first = next(i for i, l in enumerate(play_log) if l.startswith("Shelter morning: The shelter wakes up"))
        written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in play_log) if m]
        shown_before = [n for i, n in written if i < first]
        shown_after = [n for i, n in written if i > first]
        if not shown_before or not shown_after or shown_before[-1] not in by_number or \
                shown_after[0] not in by_number:
            failures.append("no frames around the shelter morning's first line")
        else:
            def message(p):
                return region(p, 0.27, 0.923, 0.73, 0.973)
            # The line's light letters come onto the message line. The frame
            # before may show the shelter or the story intro's dark overlay
            # still fading there; on the game clock the frame written next
            # shows the line.
            def letters(n):
                return int((message(by_number[n]) > 110).sum())
            appeared = letters(shown_after[0]) - letters(shown_before[-1])
            if appeared < 100:
                failures.append("the HUD's message line did not show the first line (frames %d, %d: %d more light "
                                "pixels)" % (shown_before[-1], shown_after[0], appeared))
        # The crate's search: the found list beside the inventory's frame
        # shows the crate's slots (icons and counts on the slot colour, not
        # the list's plain background) while the panel is open, before the
        # first unit is taken.
        opened = [i for i, l in enumerate(play_log) if re.match(r"^Inventory: \S+ searches CrateNorth", l)]
        taken = [i for i, l in enumerate(play_log) if re.match(r"^Inventory: \S+ takes 1 Water from CrateNorth", l)]
        searching = [n for i, n in written if opened and taken and opened[0] < i < taken[0] and n in by_number]
        if not searching:
            failures.append("no frame written while the crate's search was open")
        elif max(spread(region(by_number[n], 0.80, 0.22, 0.975, 0.40)) for n in searching) <= 15:
            failures.append("the found list shows no slots in frames %s" % searching)
        # The backpack's drop: while the backpack is open (from the slot's tap
        # to the drop) its "Drop one" button shows under the panel, light with
        # dark letters.
        dropped = [i for i, l in enumerate(play_log) if re.match(r"^Inventory: \S+ drops 1 Water on the ground", l)]
        taps = [i for i, l in enumerate(play_log) if dropped and i < dropped[0] and l.startswith("Inject Tap Begin")]
        backpack = [n for i, n in written if len(taps) >= 2 and taps[-2] < i < dropped[0] and n in by_number]
        def drop_button(n):
            box = region(by_number[n], 0.43, 0.82, 0.57, 0.88)
            return float((box > 100).mean()), int((box < 50).sum())
        if not backpack:
            failures.append("no frame written while the backpack was open for the drop")
        elif not any(light > 0.6 and dark >= 15 for light, dark in map(drop_button, backpack)):
            failures.append("the backpack's Drop one button does not show (frames %s: %s)" %
                            (backpack, [drop_button(n) for n in backpack]))
        # The raid's wound shortens the wounded dweller's HP bar: no frame of
        # the night before the first lowered "HP" line shows a short bar (the
        # location's full ones included), a frame of the morning after does.
        hurt_at = next(i for i, l in enumerate(play_log) if hurt[0].group(0) == l)
        hurt_frame = max([n for i, n in written if i < hurt_at] or [0])
        earlier = [n for n in numbers if hurt_frame - 150 <= n <= hurt_frame][::2]
        later = [n for n in numbers if n > hurt_frame]
        def short_bars(n):
            width, _, rows = png_reader.read(frames[numbers.index(n)])
            return shortened_hp_bars(rows, width)
        early = [(n, short_bars(n)[:1]) for n in earlier]
        if any(bars for _, bars in early):
            failures.append("short HP bars before the raid's wounds: %s" % [e for e in early if e[1]])
        if not any(short_bars(n) for n in later):
            failures.append("no frame after the raid's wounds (frames %s) shows a shortened HP bar" % later)
    failures += new_player_faults(play_log, log, numbers, pictures, frames, work, device)
    failures += continued_day_log(play_log, log)
    failures += continued_heaters(play_log, log)
    failures += homecoming_figures(play_log, shots)
    failures += continued_day_log_frame(play_log, shots, log, continued_shots, work)
    failures += morning_logs_and_wind(play_log, numbers, pictures, frames, sound, work)
    failures += homecoming_view(play_log, numbers, frames)
    failures += intro_clip(play_log, numbers, frames, sound, device)
    failures += crafting_move_clear(play_log, frames, numbers)
    failures += panels_hold_their_slots(play_log, frames, numbers)
    failures += day_log_rows_whole(play_log, shots)

    def frame_path(n):
        return frames[numbers.index(n)] if n in numbers else ""
    failures += ostrak_frame_checks.day_card_centred(play_log, frame_path)
    failures += ostrak_frame_checks.notices_unlit(play_log, ostrak_frame_checks.FrameStore(shots))
    if failures:
        print("\n".join(failures))
        return 1
    return 0


# The crafting panel's categories (a column down its left side, 270 to 430
# by 380 to 610 of the 1280 x 720 layout) and the drawn colour of its Move
# button, which stands in the panel's head, clear of them.
CATEGORIES = (270, 380, 160, 230)
MOVE_COLOUR = (149, 133, 79)


def crafting_move_clear(play_log, frames, numbers):
    """The frames written while the crafting panel is open show no part of
    its Move button over the categories' column."""
    opened = next((i for i, l in enumerate(play_log) if re.match(r"^Workbench opens the crafting panel for ", l)), None)
    ordered = next((i for i, l in enumerate(play_log) if re.match(r"^Crafting panel: \S+ orders ", l)), None)
    if opened is None or ordered is None:
        return ["the crafting panel was not opened and used"]
    shown = [n for i, n in ostrak_frame_checks.written_frames(play_log) if opened < i < ordered and n in numbers]
    covered = []
    for n in shown:
        pixels = ostrak_frame_checks.colour_frame(frames[numbers.index(n)])
        height, width, _ = pixels.shape
        x, y, w, h = CATEGORIES
        column = pixels[int(y * height / 720.0):int((y + h) * height / 720.0),
                        int(x * width / 1280.0):int((x + w) * width / 1280.0)]
        hits = int(numpy.count_nonzero(numpy.abs(column - numpy.array(MOVE_COLOUR)).max(axis=2) <= 8))
        if hits > 40:
            covered.append((n, hits))
    if covered:
        return ["the crafting panel's Move button lies over its categories (frame, pixels): %s" % covered[:3]]
    return []


# The crafting panel's box and the stock's list (x, y, width, height of the
# 1280 x 720 layout), and the colour their dark ground is drawn in.
CRAFTING_PANEL = (260, 130, 760, 460)
STOCK_LIST = (24, 150, 240, 500)
PANEL_GROUND = (1, 1, 3)


def panels_hold_their_slots(play_log, frames, numbers):
    """In the frames that show the crafting panel (while it is open) or the
    shelter's stock (written after its description was logged), the item
    slots stay inside the panel's box or the list's: no slot's plate under
    its foot (ostrak_frame_checks.slots_inside)."""
    opened = [i for i, l in enumerate(play_log)
              if re.match(r"^(Workbench opens the crafting panel for |Shelter description title: )", l)]
    written = ostrak_frame_checks.written_frames(play_log)
    chosen = set()
    for at in opened:
        chosen.update([n for i, n in written if i > at and n in numbers][:40])
    seen, faults = {}, {}
    for n in sorted(chosen):
        path = frames[numbers.index(n)]
        pixels = ostrak_frame_checks.colour_frame(path)
        for name, box in (("crafting panel", CRAFTING_PANEL), ("stock's list", STOCK_LIST)):
            height, width, _ = pixels.shape
            x, y, w, h = box
            inside = pixels[int(y * height / 720.0):int((y + h) * height / 720.0),
                            int(x * width / 1280.0):int((x + w) * width / 1280.0)]
            if numpy.mean(numpy.abs(inside - numpy.array(PANEL_GROUND)).max(axis=2) <= 4) < 0.4:
                continue
            seen[name] = seen.get(name, 0) + 1
            below = ostrak_frame_checks.slots_inside(pixels, box)
            if below > 10:
                faults.setdefault(name, []).append(
                    "%s: the %s's slots run %d pixels below its box" % (os.path.basename(path), name, below))
    missing = [name for name in ("crafting panel", "stock's list") if not seen.get(name)]
    # The first two faults of each panel, so that one panel's do not hide the other's.
    return [f for name in sorted(faults) for f in faults[name][:2]] + \
        ["no frame shows the %s" % name for name in missing]


# The events log's dwellers' rows: the column through their portraits'
# middle (x of the 1280 x 720 layout), the rows within which the list lies,
# and a portrait's height. The list's lower edge (design rows) and the fade
# above it, in which a row that runs on under the edge darkens, telling the
# player that the list scrolls on.
PORTRAIT_COLUMN = 191
LOG_LIST_ROWS = (80, 640)
PORTRAIT_HEIGHT = 68
LOG_LIST_FOOT = 610
LOG_LIST_FADE = 24


def day_log_rows_whole(log, shots):
    """The second morning's events log shows its dwellers' rows whole in its
    list, down the column through their portraits' middle: as many runs of
    a whole portrait's height (lit pixels, R + G + B above 60) as the log
    wrote dwellers' lines; or, where the list holds more than it shows, the
    rows whole down to one cut by the list's lower edge that fades out
    there (its lit run ends inside the fade, the portrait's last rows under
    the fade's darkest band at most a quarter as bright as its brightest)
    with the rest below it."""
    path = day_log_frame(log, shots)
    closed = next((i for i, l in enumerate(log) if l == "[EVENTS LOG] closed"), None)
    if not path or closed is None:
        return ["no frame of the events log's blocks"]
    begun = max(i for i, l in enumerate(log[:closed]) if l.startswith("[EVENTS LOG] day "))
    rows = sum(1 for l in log[begun:closed] if l.startswith("[EVENTS LOG] character: "))
    pixels = ostrak_frame_checks.colour_frame(path)
    height, width, _ = pixels.shape
    sy = height / 720.0
    top, bottom = (int(v * sy) for v in LOG_LIST_ROWS)
    column = pixels[top:bottom, int(PORTRAIT_COLUMN * width / 1280.0)].sum(axis=1)
    lit = column > 60
    runs, length = [], 0  # (first row, length)
    for y, on in enumerate(list(lit) + [False]):
        if on:
            length += 1
        elif length:
            runs.append((y - length, length))
            length = 0
    is_whole = [abs(r - PORTRAIT_HEIGHT * sy) <= 4 * sy + 1 for _, r in runs]
    whole = sum(is_whole)
    if rows and whole == rows:
        return []
    if rows and 0 < whole < rows and is_whole[-1] is False and sum(is_whole[:-1]) == whole:
        first, length = runs[-1]
        end = top + first + length
        foot, fade = int(LOG_LIST_FOOT * sy), int(LOG_LIST_FADE * sy)
        darkest = column[foot - top - max(1, fade // 4):foot - top]
        brightest = column[first:first + length].max()
        if foot - fade <= end <= foot and len(darkest) and darkest.max() * 4 <= brightest:
            return []
    return ["the events log (%s) shows %d whole portraits of the %d dwellers' rows it wrote, and no row fading "
            "out at the list's lower edge below them (runs %s)" % (os.path.basename(path), whole, rows, runs)]


# What a new player saw wrong on the road: the trader's goods called
# missing, warnings and errors in the log, the return screen's unfilled,
# off-centre line, a morning's view that cuts the shelter off, HUD buttons
# without a readable label and the portraits' names too small to read.
DAY_STARTS = ostrak_frame_checks.DAY_STARTS
# Any warning or error line; "0 script errors" and "(0 validation errors)"
# are counts, not errors. The Metal device's "Out of metal buffers!" (a wait
# for a buffer its stand-in GPU still holds) is one too: drawables are
# handed out as the GPU frees them, so the buffers never run out.
FAULT_LINE = re.compile(r"WARNING|LUA_ERROR|\berror\b|^Out of metal buffers!", re.IGNORECASE)


# A "!!!" line is the engine's complaint of something the data lacks (a
# sound entry played that the sound table never defines). Three "!!!"
# notices are not faults: OpenAL Soft here has no static-buffer extension,
# the device's close, and a full creation queue: the resource loader fills
# it at the machine's pace on the game clock too (the loader is not in
# lockstep within a frame; its lines follow the machine), and a load waits
# for the render thread to take a job.
BANG_LINE = re.compile(r"!!!")
ENGINE_NOTICE = re.compile(r"^(No alBufferDataStatic extension\. |_CloseDX All done!!!$|"
                           r"Resource creation queue is causing delay!!!$)")


def fault_lines(log):
    return [l for l in log if FAULT_LINE.search(l) or (BANG_LINE.search(l) and not ENGINE_NOTICE.match(l))]


def crate_taken_unit_then_rest(log):
    """The crate's search: the water slot tapped (which takes a unit when it
    was chosen already) and "Take" take single units (of water, or of the
    next slot when the crate held one water), then "Take all" takes the
    rest: the units the search found, none left over."""
    opened = [i for i, l in enumerate(log) if re.match(r"^Inventory: \S+ searches CrateNorth \(\d+ item", l)]
    if not opened:
        return "the crate's search did not open"
    found = int(re.search(r"\((\d+) item", log[opened[0]]).group(1))
    singles, rest = [], None
    for line in log[opened[0] + 1:]:
        m = re.match(r"^Inventory: \S+ takes (\d+) (\S+) from CrateNorth$", line)
        if m and m.group(2) != "item(s)":
            singles.append((int(m.group(1)), m.group(2)))
        all_taken = re.match(r"^Inventory: \S+ takes (\d+) item\(s\) from CrateNorth$", line)
        if all_taken:
            rest = int(all_taken.group(1))
            break
    # The loot may give the crate a single water: the tap takes it, and
    # "Take" then takes one unit of the slot chosen after it.
    if found < 3 or not singles or rest is None or singles[0] != (1, "Water") or \
            any(count != 1 for count, _ in singles) or len(singles) > 2 or len(singles) + rest != found:
        return ("the crate's %d found unit(s) were not taken as one water (or two, the tap's and the button's) "
                "then the rest: %s, then %s" % (found, singles, rest))
    return None


DAY_LOG_ROWS = re.compile(r"^\[EVENTS LOG\] (event|line|character|major event): (.*\S)")


def day_log_rows(log):
    """The second morning's events-log rows the log names, in order."""
    opened = next((i for i, l in enumerate(log) if l == "[DAY LOG] opened on day 2 (events log)"), None)
    if opened is None:
        return []
    return [m.groups() for m in (DAY_LOG_ROWS.match(l) for l in log[opened:]) if m]


def continued_day_log(play_log, continue_log):
    """The day log after --continue is the one shown before quitting: the same
    blocks, lines and dwellers' rows logged as it is filled."""
    before, after = day_log_rows(play_log), day_log_rows(continue_log)
    print("the events log's rows: %d before quitting, %d after continuing" % (len(before), len(after)))
    if not before or before != after:
        return ["the continued morning's events log differs from the first run's:\n  %s\n  %s" % (before, after)]
    return []


# The scene script's heaters: the upper heater's smoke as it rises or stops,
# and the stove's heater fed once a game.
HEATER_SMOKE = re.compile(r"^Scene script: the heater's smoke (rises|stops) \(fuel (\d+\.\d+)\)$")
STOVE_FED = re.compile(r"^Scene script: the stove's heater takes \d+ units of fuel")


def continued_heaters(play_log, continue_log):
    """What the scene script did to the shelter's heaters is kept with the
    save: the continued morning's first word of the upper heater (its smoke
    rising or stopping, and its fuel) is the played run's first after its
    last save, and the stove's heater, fed before that save, is not fed
    again."""
    saved = max((i for i, l in enumerate(play_log) if re.match(r"^Saved game: hash \S+ stored ", l)), default=-1)
    loaded = next((i for i, l in enumerate(continue_log) if re.match(r"^Saved game: hash \S+ loaded ", l)), -1)
    before = next((m.groups() for m in (HEATER_SMOKE.match(l) for l in play_log[saved + 1:]) if m), None)
    after = next((m.groups() for m in (HEATER_SMOKE.match(l) for l in continue_log[loaded + 1:]) if m), None)
    fed = [l for l in play_log[:max(saved, 0)] if STOVE_FED.match(l)]
    fed_again = [l for l in continue_log if STOVE_FED.match(l)]
    print("the upper heater after the save: %s played on, %s continued; the stove fed %d time(s), %d again" %
          (before, after, len(fed), len(fed_again)))
    failures = []
    if saved < 0 or loaded < 0 or before is None or before != after:
        failures.append("the continued morning's upper heater (smoke, fuel) %s is not the played run's %s after its "
                        "save" % (after, before))
    if not fed or fed_again:
        failures.append("the stove's heater is fed %d time(s) before the save and %d time(s) after the load" %
                        (len(fed), len(fed_again)))
    return failures


def homecoming_figures(play_log, shots):
    """The shelter the scavenger comes home to, from the scene's load to the
    second day's beginning, dim in the night's last light: no furniture
    hides a dweller but for the HP bar, a figure shows under every bar
    (ostrak_frame_checks.figure_under, at least 0.45)."""
    loads = [i for i, l in enumerate(play_log) if l.startswith("Main script: switching to scene SampleShelter")]
    day = next((i for i, l in enumerate(play_log) if l.startswith("Day begin: day 2 starts in the shelter")), -1)
    if len(loads) < 2 or day < loads[-1]:
        return ["no homecoming to the shelter before the second day"]
    bars, bare = 0, []
    for _, n in ostrak_frame_checks.written_frames(play_log[loads[-1]:day]):
        path = os.path.join(shots, "frame-%06d.png" % n)
        if not os.path.exists(path):
            continue
        pixels = ostrak_frame_checks.colour_frame(path)
        for bar in ostrak_frame_checks.health_bars(pixels):
            bars += 1
            share = ostrak_frame_checks.figure_under(pixels, bar)
            if share < 0.45:
                bare.append((n, bar, round(share, 2)))
    print("the homecoming's frames: %d HP bars, %d with no figure under them" % (bars, len(bare)))
    if bars < 5 or bare:
        return ["the homecoming's frames show %d HP bars, these with no figure under them (frame, (left, top, "
                "bottom), share): %s" % (bars, bare[:6])]
    return []


def day_log_frame(log, shots):
    """The last frame written while the second morning's events log showed
    its blocks (the major event over it closed, the log not yet), or None."""
    shut = next((i for i, l in enumerate(log) if l == "[MAJOR EVENT] closed"), None)
    closed = next((i for i, l in enumerate(log) if l == "[EVENTS LOG] closed"), None)
    if shut is None or closed is None:
        return None
    shown = [int(m.group(1)) for i, m in enumerate(FRAME.match(l) for l in log) if m and shut + 3 < i < closed]
    paths = [os.path.join(shots, "frame-%06d.png" % n) for n in shown]
    paths = [p for p in paths if os.path.exists(p)]
    return paths[-1] if paths else None


# The diary panel of the events log on a 640x360 frame: its title, blocks
# and dwellers' rows (the HUD and the shelter around it go on living).
DIARY_PANEL = (72, 12, 568, 348)


def continued_day_log_frame(play_log, shots, continue_log, continued_shots, work):
    """The day log drawn after --continue is the one drawn before quitting:
    its panel's pixels within 2 grey levels on all but a few pixels (a
    dweller's idle blink), and the same words read by Tesseract, the
    bottom row's dweller (whom a longer list pushes off) among them when
    the first run's panel shows it."""
    before, after = day_log_frame(play_log, shots), day_log_frame(continue_log, continued_shots)
    if not before or not after:
        return ["no frame of the events log's blocks: before quitting %s, after continuing %s" % (before, after)]
    x0, y0, x1, y1 = DIARY_PANEL
    panels = []
    for path in (before, after):
        width, height, rows = png_reader.read(path)
        panels.append(png_reader.grey(rows, width, height)[y0:y1, x0:x1].astype(int))
    off = int((abs(panels[0] - panels[1]) > 2).sum())
    texts = [words(ostrak_screenshot_text.read_text(path, os.path.join(work, "daylog%d.png" % i),
                                                    crop="%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), psm="6",
                                                    passes=1))
             for i, path in enumerate((before, after))]
    print("the events log's panel: %s and %s, %d pixel(s) off by more than 2; read %r" %
          (os.path.basename(before), os.path.basename(after), off, texts[1][:120]))
    failures = []
    if off > 0.002 * panels[0].size:
        failures.append("the continued events log's panel (%s) differs from the first run's (%s) on %d pixels" %
                        (after, before, off))
    # Tesseract's reading of small text wavers with a grey level here and
    # there: most words, in order, are read alike.
    alike = difflib.SequenceMatcher(None, texts[0].split(), texts[1].split()).ratio()
    if not texts[0] or alike < 0.9:
        failures.append("the continued events log reads %r (%.2f alike), the first run's %r" %
                        (texts[1], alike, texts[0]))
    # The bottom row the first run showed is not pushed off after continuing
    # (whether the panel's list shows every row is the list's own matter).
    rows = [text for kind, text in day_log_rows(play_log) if kind == "character"]
    bottom = " ".join(words(rows[-1]).split()[1:4]) if rows else ""
    if not bottom or (bottom in texts[0] and bottom not in texts[1]):
        failures.append("the continued events log does not show its bottom row %r" % rows[-1:])
    return failures


def new_player_faults(play_log, continue_log, numbers, pictures, frames, work, device="gles"):
    failures = []
    missing = [l for l in play_log + continue_log if "non-existing item" in l]
    if missing:
        failures.append("items called missing: %s" % missing[:4])
    for name, log in (("play", play_log), ("continue", continue_log)):
        faults = fault_lines(log)
        if faults:
            failures.append("the %s run logs %d warning or error line(s): %s" % (name, len(faults), faults[:5]))
        failures += ["the %s run: %s" % (name, fault) for fault in log_faults(log)]
    if len(pictures) < 10:
        return failures
    by_number = dict(zip(numbers, pictures))
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in play_log) if m]
    height, width = pictures[0].shape

    # The return screen: over the black of the fade, one line in the middle
    # band, centred, naming the scavenger with no mark-up left.
    # It ends the night at the location: the morning's day number, shown on
    # the same black, comes after the switch back home (and the first
    # day's before the night).
    back = [i for i, l in enumerate(play_log) if l == "Main script: switching to scene SampleShelter"]
    switch = back[-1] if len(back) > 1 else None
    away = max([i for i, l in enumerate(play_log[:switch or 0]) if l == "Main script: switching to scene SampleLocation"]
               or [0])
    band = slice(int(0.44 * height), int(0.54 * height))
    returns = [n for i, n in written if switch is not None and away < i < switch and n in by_number and
               by_number[n].mean() < 20 and numpy.count_nonzero(by_number[n][band] > 150) > 100]
    if not returns:
        failures.append("no frame shows the return screen's line")
    else:
        shot = returns[len(returns) // 2]
        columns = numpy.nonzero((by_number[shot][band] > 150).any(axis=0))[0]
        middle = (columns[0] + columns[-1]) / 2.0 / width
        if abs(middle - 0.5) > 0.03:
            failures.append("the return screen's line stands at %.2f of the width, not in the middle" % middle)
        text = " ".join(ostrak_screenshot_text.read_text(
            frames[numbers.index(shot)], os.path.join(work, "return3x.png"), ("back from",), psm="7",
            crop="%dx%d+0+%d" % (width, band.stop - band.start, band.start)).split())
        said = re.search(r"(\S+) is back from", text)
        if "^" in text or "Scavenger" in text or not said:
            failures.append("the return screen reads %r" % text[:200])

    # Each day's first frame holds the whole shelter.
    failures += ostrak_frame_checks.whole_shelter(play_log, by_number.get)

    def uncovered(n):
        return ostrak_frame_checks.uncovered(by_number[n])

    # The HUD's buttons carry labels a player reads at this small size: on
    # the first frames of the last day with the HUD, each button (and the
    # space left of the temperature icon) holds text apart from its one
    # colour, where a plain square has none, and that text stands out of the
    # colour by a contrast ratio of 3 or more (of the sRGB colours' relative
    # luminance; what large text and interface parts ask), where a dark label
    # on a darkened button reached 1.8. The Metal stand-in, which draws sRGB
    # formats in linear form, shows the labels at 3.6 to 4.4.
    # Places in the 640 x 360 frame.
    last_day = max([i for i, l in enumerate(play_log) if DAY_STARTS.match(l)] or [len(play_log)])
    # Once the HUD has faded in: its clock shows its text.
    def hud_shown(n):
        clock_text = by_number[n][int(0.20 * height):int(0.26 * height), int(0.87 * width):int(0.97 * width)]
        return int(clock_text.max()) - int(clock_text.min()) > 30

    day_frames = [n for i, n in written if i > last_day and n in by_number and uncovered(n) and hud_shown(n)]
    labels = {"weapon": (8, 158, 52, 186), "end day": (522, 292, 558, 328), "stock": (572, 292, 608, 328),
              "heat": (440, 20, 477, 44), "temperature scale": (506, 52, 534, 68), "menu": (184, 0, 214, 26)}
    if not day_frames:
        failures.append("no frame of the last day shows the shelter uncovered under the HUD")
        return failures
    # The buttons may fade in a little after the clock: the first few
    # frames with the HUD are read.
    shown = day_frames[:4]
    colours = {n: colour_frame(frames[numbers.index(n)]) for n in shown}

    def label_contrast(n, x0, y0, x1, y1):
        """The label's pixel count and its contrast: the fifth strongest
        pixel's ratio against the box's commonest colour."""
        box = colours[n][y0:y1, x0:x1].reshape(-1, 3)
        kinds, counts = numpy.unique(box, axis=0, return_counts=True)
        ground = luminance(kinds[counts.argmax()])
        lit = luminance(box)
        ratio = (numpy.maximum(lit, ground) + 0.05) / (numpy.minimum(lit, ground) + 0.05)
        return numpy.count_nonzero(ratio > 1.5), float(numpy.sort(ratio)[-5])

    for name, box in labels.items():
        seen = [label_contrast(n, *box) for n in shown]
        if not any(count >= 15 for count, _ in seen):
            failures.append("frames %s: the HUD's %s button shows no label" % (shown, name))
        elif not any(count >= 15 and ratio >= 3.0 for count, ratio in seen):
            failures.append("frames %s: the HUD's %s label stands out of its button by %s only" %
                            (shown, name, ["%.2f" % ratio for _, ratio in seen]))

    # The dweller strip's portraits carry their dwellers' names in letters a
    # player reads: under the portraits (left of the shelter, below the
    # stats bar), the first band of rows holding light text is at least 6
    # pixels high, where names drawn at 5 pixels read as specks.
    def name_rows(n):
        strip = by_number[n][56:130, 0:190]
        lit = numpy.count_nonzero(strip > 110, axis=1) >= 3
        rows = numpy.nonzero(lit)[0]
        if not len(rows):
            return 0
        gaps = numpy.nonzero(numpy.diff(rows) > 1)[0]
        return int(rows[gaps[0]] - rows[0] + 1) if len(gaps) else int(rows[-1] - rows[0] + 1)

    heights = [name_rows(n) for n in shown]
    if max(heights) < 6:
        failures.append("frames %s: the strip's names stand %s pixels high" % (shown, heights))

    # No long black: while a scene loads the loading screen is drawn, and
    # each morning's day number shows on its dark before the play taps it
    # away; no more than a second of pure black besides the dark the game's
    # flow holds (ostrak_frame_checks.long_black).
    long_black = ostrak_frame_checks.long_black(play_log, by_number.get, EVERY)
    if long_black:
        failures.append("pure black frames for more than a second: from frame to frame %s" % long_black)
    return failures


# The second morning's logs and the wind outside, in the log, the frames
# and the sound the run wrote (OpenAL Soft's wave writer).
WAVE_RATE = 44100
WIND = 1046.5  # the wind's gust (SampleData/sounds)


def wave_levels(path, frequency, step=0.05):
    """The level of `frequency` in each `step` seconds of the wave file."""
    # The writer's format chunk is the extensible one, which Python's wave
    # module does not read: the chunks are walked to "data" (16-bit stereo,
    # as the writer was told). A size the writer left unset runs to the end.
    import struct
    with open(path, "rb") as f:
        raw = f.read()
    data, at = b"", 12
    while at + 8 <= len(raw):
        kind, size = raw[at:at + 4], struct.unpack_from("<I", raw, at + 4)[0]
        if kind == b"data":
            data = raw[at + 8:at + 8 + size] if size else raw[at + 8:]
            break
        at += 8 + size + (size & 1)
    samples = numpy.frombuffer(data[:len(data) // 4 * 4], dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1)
    samples /= 32768.0
    n = int(WAVE_RATE * step)
    count = len(samples) // n
    if count == 0:
        return numpy.zeros(0)
    windows = samples[:count * n].reshape(count, n)
    phase = numpy.exp(-2j * numpy.pi * frequency * numpy.arange(n) / WAVE_RATE)
    return numpy.abs(windows @ phase) / n * 2


def runs_of(loud, step):
    """(start, length) in seconds of each run of True."""
    runs, start = [], None
    for i, on in enumerate(list(loud) + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            runs.append((start * step, (i - start) * step))
            start = None
    return runs


# How far a heard gap between two gusts may lie from the pause drawn.
WIND_GAP = 0.3


def morning_logs_and_wind(play_log, numbers, pictures, frames, sound, work):
    failures = []
    by_number = dict(zip(numbers, pictures))
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in play_log) if m]
    # The second morning: the day log opens the events log with the night's
    # blocks; the raid shows over it as the major event, left by its next
    # button; the log closes by its OK, then the day log.
    morning = next((i for i, l in enumerate(play_log) if l == "Day begin: day 2 starts in the shelter"), None)
    tail = play_log[morning:] if morning is not None else []
    problem = in_order(tail, [r"^\[DAY LOG\] opened on day 2 \(events log\)$",
                              r"^\[EVENTS LOG\] day 1 from \d\d:\d\d: \d+ entries$",
                              r"^\[EVENTS LOG\] event: ",
                              r"^\[MAJOR EVENT\] opened with 1 event\(s\)$",
                              r"^\[EVENTS LOG\] major event: They came at night$",
                              r"^Inject Tap Begin ",
                              r"^\[MAJOR EVENT\] closed$",
                              r"^Inject Tap Begin ",
                              r"^\[EVENTS LOG\] closed$",
                              r"^\[DAY LOG\] closed$"])
    events = [l[len("[EVENTS LOG] event: "):] for l in tail if l.startswith("[EVENTS LOG] event: ")]
    print("the second morning's blocks: %s" % events)
    if problem:
        failures.append("the second morning's logs: " + problem)
    for title in MORNING_BLOCKS:
        if title not in events:
            failures.append("the events log has no block %r: %s" % (title, events))
    # The blocks' texts on screen once the major event has gone: their
    # titles read from a frame.
    shut = next((i for i, l in enumerate(play_log) if l == "[MAJOR EVENT] closed"), None)
    closed = next((i for i, l in enumerate(play_log) if l == "[EVENTS LOG] closed"), None)
    if shut is None or closed is None:
        return failures
    # The frames may lag the game (the Metal stand-in writes them late): the
    # last ones before the close are read first, then the first few after.
    shown = [n for i, n in written if shut + 3 < i < closed and n in by_number]
    after = [n for i, n in written if i > closed and n in by_number][:3]
    read = ""
    for n in shown[::-1][:3] + after:
        read += ostrak_screenshot_text.read_text(frames[numbers.index(n)], os.path.join(work, "log3x.png"),
                                                 MORNING_WORDS)
        if all(w in read for w in MORNING_WORDS):
            break
    if not all(w in read for w in MORNING_WORDS):
        failures.append("the events log's frames %s do not show %s: %r" % (shown, MORNING_WORDS, read[:400]))
    # The wind outside on the second morning: the ambient sound draws a pause
    # of 6 to 10 s of game time after each gust it plays, from that gust's
    # start to the next one's, and every gust it plays is heard: after the
    # night away (the longest quiet), as many gusts as it played, each the
    # pause logged after the one before it later. The sound is rendered
    # frame by frame on the game clock: a heard gap is its pause within
    # WIND_GAP (the next gust plays in the first logic step, 0.1 s, past its
    # time; each onset is read to the tenth of a second its gust's attack
    # reaches a third of the loudest gust's level).
    back = max([i for i, l in enumerate(play_log) if l == "Main script: switching to scene SampleShelter"] or [0])
    blown = [(i, m) for i, m in ((i, re.match(r"^Ambient sound Wind: Wind (played|started), again in (\d+\.\d+) s$",
                                             l)) for i, l in enumerate(play_log) if i >= back) if m]
    pauses = [float(m.group(2)) for _, m in blown]
    # A gust played in the morning's dark fades with the scene's sound and
    # is heard or not by where its attack falls in the fade: the gusts
    # counted are those played once the day has begun, and a heard onset
    # of a gust of the dark is left out.
    day = next((i for i, l in enumerate(play_log) if i > back and l.startswith("Day begin: day 2 starts")), back)
    after_play = [float(m.group(2)) for i, m in blown if m.group(1) == "played" and i > day]
    in_dark = len([1 for i, m in blown if m.group(1) == "played" and i <= day])
    played = len(after_play)
    wind = wave_levels(sound, WIND, 0.1)
    onsets = [start for start, length in runs_of(wind > 0.3 * wind.max(), 0.1)] if len(wind) else []
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    night = max(range(len(gaps)), key=lambda i: gaps[i]) if gaps else -1
    heard = onsets[night + 1:]
    day2 = gaps[night + 1:]
    extra = len(heard) - len(after_play)
    if 0 < extra <= in_dark:
        heard, day2 = heard[extra:], day2[extra:]
    print("wind: gusts at %s s; the second morning's %d heard %s apart, %d played with pauses %s" %
          (["%.1f" % t for t in onsets], len(heard), ["%.1f" % g for g in day2], played, pauses))
    if not pauses or any(not 6.0 <= p <= 10.0 for p in pauses):
        failures.append("the wind's pauses on the second morning are not 6 to 10 s: %s" % pauses)
    if played < 2 or len(heard) != played or \
            any(abs(g - p) > WIND_GAP for g, p in zip(day2, after_play)):
        failures.append("the second morning's gusts heard (%d, gaps %s) are not the %d played, the pauses %s apart" %
                        (len(heard), ["%.2f" % g for g in day2], played, after_play))
    return failures


# The night's blocks in the second morning's events log (their titles: the
# scavenger's return with the loot, the raid), and words of them read on
# screen.
MORNING_BLOCKS = ["Back from scavenging", "They came at night"]
MORNING_WORDS = ("scavenging", "night")


def shelter_rows_centre(path):
    """Where the shelter's painted frame (floors, walls, furniture: warm,
    red over blue) lies up the frame: the middle of its rows as a share of
    the frame's height, or None when none of it shows (the black of a
    fade)."""
    rgb = colour_frame(path)
    # A frame early in a fade is the whole picture darkened: brought up to
    # full range, its dim parts count as its bright ones would.
    if rgb.max() < 16:
        return None
    rgb = rgb * (255.0 / rgb.max())
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    rows = numpy.nonzero(((r - b > 25) & (r >= g) & (r > 30)).any(axis=1))[0]
    if len(rows) < 5:
        return None
    return (rows.min() + rows.max()) / 2.0 / rgb.shape[0]


def homecoming_view(play_log, numbers, frames):
    """The second morning fades in while the camera glides after the
    scavenger coming home: the whole shelter shows in the middle of the
    frame (not cut at the top edge), and the day then opens on the centred
    view without a jump."""
    begun = next((i for i, l in enumerate(play_log) if l.startswith("Day begin: morning of day 2")), None)
    started = next((i for i, l in enumerate(play_log) if l == "Day begin: day 2 starts in the shelter"), None)
    if begun is None or started is None:
        return ["the second morning did not begin and start"]
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in play_log) if m]
    # Up to the day's start (the HUD and the day log come over it then).
    shown = [n for i, n in written if begun < i < started and n in numbers]
    centres = [(n, shelter_rows_centre(frames[numbers.index(n)])) for n in shown]
    centres = [(n, c) for n, c in centres if c is not None]
    print("the second morning's view (frame, shelter's middle up the frame): %s" %
          [(n, round(c, 3)) for n, c in centres])
    if len(centres) < 3:
        return ["too few frames of the second morning show the shelter: %s" % centres]
    failures = []
    off = [(n, round(c, 3)) for n, c in centres if abs(c - 0.5) > 0.1]
    if off:
        failures.append("the second morning shows the shelter off the frame's middle: %s" % off[:4])
    jumps = [(a[0], b[0]) for a, b in zip(centres, centres[1:]) if abs(a[1] - b[1]) > 0.06]
    if jumps:
        failures.append("the second morning's view jumps between frames %s" % jumps[:3])
    return failures


def colour_frame(path):
    """The frame's pixels as a height x width x 3 array of RGB."""
    width, height, rows = png_reader.read(path)
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4)[:, :, :3].astype(float)


def luminance(rgb):
    """Relative luminance of sRGB colours (the last axis R, G, B)."""
    c = numpy.asarray(rgb, dtype=float) / 255.0
    c = numpy.where(c <= 0.03928, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c @ numpy.array([0.2126, 0.7152, 0.0722])


# The new game's intro clip (SampleData/videos): a second and a half of
# picture with a steady tone, played by the cinematics panel when the first
# day's dwellers arrive on the workshop's floor.
CLIP_TONE = 1480.0
CLIP_SECONDS = 1.5
FIRST_FRAME = re.compile(r"^VideoEngine: first frame of Intro shown at sound device time (\d+\.\d+) s$")


# A frame of the game clock, and the step at which the tone's level is read.
GAME_FRAME = 1.0 / 35
TONE_STEP = 0.005


# The tone starts in the frame of the first picture: the picture is due at
# the start of its showing, the clip's time 0, and the voice starts on a
# whole chunk of sound in the frame its first sound was sent.
TONE_LEAD = 0.0


def intro_timing(clock, runs):
    """The clip's tone against its picture, both on the recorded sound's
    clock (the samples rendered so far): the tone starts at the device time
    at which the first picture was uploaded (TONE_LEAD before it), within
    half a frame and the level's step, so a frame's shift either way fails,
    and is heard, in one piece, for the clip's length within a frame."""
    if not runs:
        return ["the wave output holds no tone of the intro clip"]
    failures = []
    near = [(t, length) for t, length in runs if abs(t - clock) <= CLIP_SECONDS]
    onset, heard = near[0] if near else runs[0]
    if abs(clock - onset - TONE_LEAD) > GAME_FRAME / 2 + TONE_STEP:
        failures.append("the clip's tone starts at %.3f s, its first frame at %.3f s: not within half a frame "
                        "of it" % (onset, clock))
    if abs(heard - CLIP_SECONDS) > GAME_FRAME + 2 * TONE_STEP:
        failures.append("the clip's tone is heard for %.3f s, the clip lasts %.1f s" % (heard, CLIP_SECONDS))
    return failures


def intro_clip(play_log, numbers, frames, sound, device="gles"):
    """The road opens on the intro: the arrival's trigger opens the
    cinematics panel with the clip, which plays to its end before the first
    walk; a frame written while it plays shows the clip's picture (its
    colour bars fill the frame's middle); in the wave output the clip's
    tone starts within one of the clip's frame times of the device time at
    which its first frame was shown, and lasts as long as the clip. After
    the clip the world comes back: a frame written while the first
    morning's story intro is up shows the shelter behind it, dimmed, not
    the black the clip left."""
    failures = []
    problem = in_order(play_log, [r"^Game start: new game SampleScenario",
                                  r"^OstrakTriggerConfig::OnTrigger\(\S+, WorkshopTrigger\)$",
                                  r"^OstrakUIPanelCinematics: video Intro$",
                                  r"^VideoEngine: first frame of Intro shown at sound device time ",
                                  r"^OstrakUIPanelCinematics: sequence of 1 step\(s\) done$",
                                  r"^\[DAY LOG\] opened on day 1 \(intro\)$",
                                  r"^\[DAY LOG\] closed$",
                                  r"^Dweller \S+ ordered to walk to "])
    if problem:
        return ["the intro clip: " + problem]
    # The morning's lines wait for the story intro, whose button they would cover.
    problem = in_order(play_log, [r"^\[DAY LOG\] opened on day 1 \(intro\)$", r"^\[DAY LOG\] closed$",
                                  r"^Shelter morning: The shelter wakes up\.$"])
    if problem:
        failures.append("the shelter morning began under the story intro: " + problem)
    if sum(l == "OstrakUIPanelCinematics: video Intro" for l in play_log) != 1:
        failures.append("the intro clip did not play exactly once")
    # The clip's picture: ffmpeg's test pattern, its saturated colour bars
    # across the frame's middle.
    start = next(i for i, l in enumerate(play_log) if l == "OstrakUIPanelCinematics: video Intro")
    end = next(i for i, l in enumerate(play_log) if l.startswith("OstrakUIPanelCinematics: sequence of 1 step"))
    written = [(i, int(m.group(1))) for i, m in enumerate(FRAME.match(l) for l in play_log) if m]
    during = [n for i, n in written if start < i < end]
    def rgba(n):
        return png_reader.read(frames[numbers.index(n)])
    def bars(n):
        width, height, rows = rgba(n)
        row = rows[height // 2]
        saturated = sum(1 for x in range(width // 4, 3 * width // 4)
                        if max(row[4 * x:4 * x + 3]) - min(row[4 * x:4 * x + 3]) > 150)
        return saturated > width // 4
    def sides_black(n):
        # The picture keeps its aspect: the screen's sides beside it are
        # black, not what an earlier frame left in the back buffer.
        width, height, rows = rgba(n)
        side = width // 10
        return all(max(row[:4 * side:4] + row[1:4 * side:4] + row[2:4 * side:4]) < 16 and
                   max(row[4 * (width - side)::4] + row[4 * (width - side) + 1::4] +
                       row[4 * (width - side) + 2::4]) < 16 for row in rows)
    shown = [n for n in during if n in numbers and bars(n)]
    if not shown:
        failures.append("no frame written while the clip played (%s) shows its picture" % during)
    elif not all(sides_black(n) for n in shown):
        failures.append("frames written while the clip played (%s) are not black beside its picture" % shown)
    # The world after it: the story intro dims the shelter but leaves it
    # drawn. Its cross-section between the floors (below the intro's
    # portraits and text, above its button) follows the same frame's picture
    # once the intro is gone, only darker; a black world, or the clip's
    # picture left behind, does not.
    opened = next(i for i, l in enumerate(play_log) if i > end and l == "[DAY LOG] opened on day 1 (intro)")
    closed = next(i for i, l in enumerate(play_log) if i > opened and l == "[DAY LOG] closed")
    behind = [n for i, n in written if opened < i < closed and n in numbers]
    after = [n for i, n in written if i > closed and n in numbers][:3]
    def shelter(n):
        width, height, rows = rgba(n)
        grey = png_reader.grey(rows, width, height)
        return grey[int(0.45 * height):int(0.75 * height), int(0.3 * width):int(0.7 * width)].ravel().astype(float)
    # The dwellers walk and the camera glides to the first one chosen after
    # the intro: the likeness is looked for in the next three frames, and
    # need not be close (a black world has none, the clip's picture none).
    days = [shelter(n) for n in after]
    days = [d for d in days if d.std() > 2]
    lit = []
    for n in behind:
        dimmed = shelter(n)
        if dimmed.std() > 2 and any(numpy.corrcoef(dimmed, d)[0, 1] > 0.3 for d in days):
            lit.append(n)
    if not lit:
        failures.append("no frame written behind the first morning's story intro (%s) shows the shelter of the "
                        "frames after it (%s)" % (behind, after))
    clock = float(FIRST_FRAME.match(next(l for l in play_log if FIRST_FRAME.match(l))).group(1))
    tone = wave_levels(sound, CLIP_TONE, TONE_STEP)
    loud = tone > 0.5 * (tone.max() if len(tone) else 0)
    runs = [(t, length) for t, length in runs_of(loud, TONE_STEP) if length >= 0.1]
    print("intro clip: first frame at sound device time %.3f s; its tone heard %s; frames %s show it, "
          "frames %s the shelter behind the story intro" %
          (clock, ["%.3f s for %.3f s" % r for r in runs], shown[:5], lit))
    failures += intro_timing(clock, runs)
    return failures


if __name__ == "__main__":
    sys.exit(main())
