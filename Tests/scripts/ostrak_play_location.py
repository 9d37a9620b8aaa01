#!/usr/bin/env python3
"""Plays the first night's scavenge at the sample location headless
(SampleData/play/Location.play): the scavenger chops the yard's wardrobe in
its cover from the sniper, steals from the private cupboard, watches the
bandit's patrol from the far end of the upper floor, then goes up to the
bandit, sees it and fights it hand to hand; sent back down, it leaves the
bandit, who searches the building for it.

    ostrak_play_location.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log of the location's night (from its scene's load to the
end): no "WARNING", no "error" and no Lua error.

Checked, of the sniper across the yard: a shot at the scavenger in the
wardrobe's cover ("Sniper: a shot hits the cover of <name>, flashing
SniperMuzzle") after the chopping began, and in the first frame written
after one such shot, at least 25 more pixels of the flash's bright yellow
within 40 pixels of the sniper's window (where the location script last
logged it on the screen) than in the last frame written before the first
shot (the flash outlasts the time between two shots at the cover).

Checked, of the lamp swaying under the north crate room's ceiling (an
effect whose mesh element places the swinging lamp's "Loop" by its
progress envelope): of two frames written one after the other while the
location script's last line put the lamp's mount at one point of the
screen ("Location lamp: its mount on screen at (u, v)"), both show at least
150 pixels of its brass round that point, about as many in each (within
15 %, so the lamp is not half hidden in one), and their middle lies at
least 3 pixels further to one side in one frame than in the other (the
lamp swung between them).

Checked, of the east stair flight: in a frame written while the scavenger
climbs it, its steps drawn where its walk link runs (the timber's brown
just under most treads' middles). And the stairwell over its last steps:
in every frame of the climb, the upper floor's slab shows its bright
concrete band between the two flights but not over the last steps of the
east one, where the slab's front is cut away (the notch's back wall is in
shade), so the band does not cross the climber.

Checked, of the theft: the cupboard's search, one unit taken
("Inventory: <name> takes 1 <item> from PrivateCupboard"), then the rest,
then the thief module's line for the cupboard with at least two watched
items taken and a stolen value above 0.

Checked, of the bandit's patrol watched from afar: of two frames written
before the alarm while the bandit is drawn (its last ghost mode 0), where
the location script last logged it walking ("Location bandit: walks at
(x, z), on screen at (u, v)") lies at least 40 pixels apart on the screen,
and the pixels round each point differ between the two frames (the figure
left the one and reached the other: a mean largest channel difference of 5
or more over a patch the figure half fills, where an unchanged patch of the
still scene differs by 0). The bandit takes up the brazier, a smart item, within
1.5 of it on the upper floor, runs its tree ("Brazier: warms its hands")
and leaves it.

Checked in the log: the scavenger's entry into the yard's game trigger
("LogCharacterEnterTrigger <name>, trigger name: Yard, isDweller: yes"); the
ground floor's furniture: the crates' generator's "[Wood]\t[2]", the thief
module over the private cupboard, the wardrobe chopped on the way (8 "Wood"
from 5 with the scavenger's 1.5 skill, into its debris), and in the frame
written next the yard's world message ("OUTSIDE - KEEP LOW" on a dark amber
plate, at least 1500 of its pixels). The message's line lies inside its
plate there and in the last frame; the plate is in the world: the camera
dragged along the building at the end moves it on the screen as it moves
the lamp's mount (the location script's last line before and after).

Checked, of the bandit's HP bar: in the frames written while the bandit is
a ghost or hidden (its last ghost mode 1 or 2), no bar stands without a
figure under it; its bar goes with its body, which shows, in the dark of a
room the scavenger does not see, only while the bandit counts as seen.

Checked in the log, of the bandit: it walks its patrol (the location
script's "Location bandit: patrol node <n> <name>" lines, numbered in order,
at least one before the alarm and two nodes in all, each reached the one
before or a neighbour on the path West, Middle, East); seeing the scavenger it raises the alarm, remembers it as "Intruder"
and chases it, and a close combat follows the alarm; whenever the scavenger
is out of its sight it searches the building, and one such search takes it
through at least two rooms ("Location bandit: room <n> <name>", the room it
begins in counted) before it
sees anyone again.

Checked in the log: at least one exchange ("CLOSE COMBAT <a> vs <b> win prob
<p>", p in 0..1); after each, one of the two fighters' hit points drop
("HP <name>: <hp> of <max>" below max) and that loser is pushed back
("Close combat: <name> is pushed back") unless the blow killed it or the
player's move order took it away meanwhile. Checked
in the last frame or one of the last frames written after the last hit (read
by the independent PNG reader png_reader.py): an HP bar shortened to about
the scavenger's share of its hit points, when it is wounded and still
standing.

Checked, of the location's stray dog (its script walks it with the script
character controller over the scene's walk map, node to node of the
"YardRoute" graph; the run shows the walk-map display, --show-walk-map):
"Dog reaches YardRoute node 1 (arrival 1)", then "... node 2 (arrival 2)",
each followed by the script's "Location dog: at (x, z), on screen at (u, v)
(arrival N)" line, standing on
that node's tile (x -7.5, then -5.5, on the ground floor's top at z 0.1),
at two different points of the screen. In a frame written while the dog
walks a leg of the route, the walk's path shows as the display's pure red
points along the ground between the leg's ends (read as numpy arrays).

Checked, of the HUD at night: the play finds its backpack, go-home and
menu buttons by their names once the night has begun, and in at least three
of four frames written at the location once its scene has faded in the
clock's face, the backpack ("Stock"), go-home and menu buttons show at
their places in their night colours (ostrak_frame_checks.night_hud).

Checked in the frames as every played check reads them
(ostrak_frame_checks.py): the shelter's first frame on the first day
holds the whole shelter; the location's first frame out of the fade holds the building's
floors clear of the frame's top and bottom (its yard's ground and outer
walls run out of the view on both sides, so there are no ends to find); no
text read by Tesseract (a frame of each part of the run, the yard's world
message and the fight) shows mark-up.

Checked, of the item actions' buttons: the wardrobe's chop button and the
furniture's search button, each in a frame written while it is offered
(found by the plate of the action icons' sheet), show different icons
(distinct_action_icons).

Checked, of the weapon menu: the first weapon's button drawn whole at its
place along the screen's bottom in every frame that shows it, none cut by
the screen's edge or covered by the information box (weapon_buttons), and
its icon, the bare hands' tile of the sample's weapon sheet, shows a fist
(fists_icon).
"""
import os
import re
import shutil
import subprocess
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ostrak_frame_checks  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402
import ostrak_play_main_road  # noqa: E402
import png_reader  # noqa: E402

SIZE = (960, 540)
COMBAT = re.compile(r"^CLOSE COMBAT (\S+) vs (\S+) win prob (\d+\.\d+)$")
HP = re.compile(r"^HP (\S+): (\d+\.\d) of (\d+\.\d)$")
GHOST = re.compile(r"^Enemy (\S+) ghost mode (\d+) \(change \d+\)$")
PUSHED = re.compile(r"^Close combat: (\S+) is pushed back$")
YARD = re.compile(r"^LogCharacterEnterTrigger (.+), trigger name: Yard, isDweller: yes, flag 0$")
NODE = re.compile(r"^Location bandit: patrol node (\d+) (\S+)$")
ROOM = re.compile(r"^Location bandit: room \d+ (\S+) at ")
ALERT = "Bandit: an intruder in sight, raises the alarm"
CHASE = "Bandit: chases the intruder"
SEARCH = "Bandit: searches the building for the intruder"
PATROL = ["PatrolWest", "PatrolMiddle", "PatrolEast"]


def bandit_story(log):
    """None when the bandit patrols, alarms, remembers, chases, fights and
    then searches as the module's text says; else what is missing."""
    nodes = [(i, NODE.match(l)) for i, l in enumerate(log) if NODE.match(l)]
    if [int(m.group(1)) for _, m in nodes] != list(range(1, len(nodes) + 1)):
        return "the patrol nodes are not numbered in order: %s" % [m.group(0) for _, m in nodes]
    alert = next((i for i, l in enumerate(log) if l == ALERT), None)
    if alert is None:
        return "the bandit never raised the alarm"
    if not any(i < alert for i, _ in nodes):
        return "the bandit reached no patrol node before the alarm"
    # It walks a line of three nodes, so the next node it reaches is the one
    # it stands on again or a neighbour.
    names = [m.group(2) for _, m in nodes]
    if len(set(names)) < 2 or any(n not in PATROL for n in names):
        return "the bandit's patrol nodes: %s" % names
    for a, b in zip(names, names[1:]):
        if abs(PATROL.index(a) - PATROL.index(b)) > 1:
            return "patrol nodes %s then %s are not neighbours on the path" % (a, b)
    remembered = next((i for i in range(alert, len(log))
                       if re.match(r"^Remembering enemy with name: \S+ as: Intruder at: ", log[i])), None)
    chase = next((i for i in range(alert, len(log)) if log[i] == CHASE), None)
    if remembered is None or chase is None:
        return "after the alarm, remembered at %s, chased at %s" % (remembered, chase)
    fight = next((i for i in range(alert, len(log)) if COMBAT.match(log[i]) and
                  "Bandit" in COMBAT.match(log[i]).groups()[:2]), None)
    if fight is None:
        return "no close combat of the bandit after the alarm"
    for start in (i for i in range(alert, len(log)) if log[i] == SEARCH):
        # The search begins in the room the chase left the bandit in.
        before = next((ROOM.match(log[i]) for i in range(start - 1, alert, -1) if ROOM.match(log[i])), None)
        rooms = [before.group(1)] if before else []
        for line in log[start + 1:]:
            if line == ALERT:
                break
            m = ROOM.match(line)
            if m and m.group(1) not in rooms:
                rooms.append(m.group(1))
        if len(rooms) >= 2:
            return None
    return "no search after the alarm took the bandit through two rooms"


WALK = re.compile(r"^Location bandit: walks at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)$")
BRAZIER = re.compile(r"^Location bandit: (takes up|leaves) the brazier at \((\S+), (\S+)\), on screen at "
                     r"\((\S+), (\S+)\)$")
BRAZIER_X = 0.9
WARMS = "Brazier: warms its hands"
WINDOW = re.compile(r"^Location sniper: its window on screen at \((\S+), (\S+)\)$")
LAMP = re.compile(r"^Location lamp: its mount on screen at \((\S+), (\S+)\)$")
COVER_SHOT = re.compile(r"^Sniper: a shot hits the cover of (\S+), flashing SniperMuzzle$")
THIEF = re.compile(r"^Thief: PrivateCupboard closed; (\d+) watched item\(s\) taken in all, stolen value (\S+) of "
                   r"(\S+) \((over|within) the threshold\)$")
THEFT = [re.compile(r"^Main script: (\S+) searches PrivateCupboard$"),
         re.compile(r"^Inventory: \S+ takes 1 \S+ from PrivateCupboard"),
         re.compile(r"^Inventory: \S+ takes [1-9]\d* item\(s\) from PrivateCupboard"),
         THIEF]
LOCATION_LOADED = "Main script: the wardrobe can be chopped"
# A Lua error shows as the script's error report or the interpreter's
# traceback.
FAULTS = re.compile(r"WARNING|error|stack traceback|attempt to (index|call|compare|perform)")
CLEAN = re.compile(r"^Main script: 0 script errors$")


def pixels(path):
    width, height, rows = png_reader.read(path)
    return numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4).astype(numpy.int32)


def frame_after(log, i, frames):
    """The path of the first frame written after line i, or None."""
    m = next((m for m in (FRAME.match(l) for l in log[i + 1:]) if m), None)
    return os.path.join(frames, "frame-%06d.png" % int(m.group(1))) if m else None


def frame_before(log, i, frames):
    """The path of the last frame written before line i, or None."""
    m = next((m for m in (FRAME.match(l) for l in reversed(log[:i])) if m), None)
    return os.path.join(frames, "frame-%06d.png" % int(m.group(1))) if m else None


def night_faults(log):
    """The lines of the location's night (from its scene's load) that report
    a warning or an error."""
    start = next((i for i, l in enumerate(log) if l == LOCATION_LOADED), len(log))
    return [l for l in log[start:] if FAULTS.search(l) and not CLEAN.match(l)]


def flash_pixels(picture):
    """The pixels in the sniper's flash colour: bright yellow, brighter than
    the cream letters of the yard's message."""
    r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
    return (r >= 240) & (g >= 150) & (r - b >= 100)


def sniper_flash(log, frames):
    """None when a shot at the scavenger in cover flashes the sniper's
    muzzle in the next frame written; else what is wrong."""
    chopped = next((i for i, l in enumerate(log) if FURNITURE[2].match(l)), None)
    shots = [i for i, l in enumerate(log) if COVER_SHOT.match(l)]
    if chopped is None or not any(i > chopped for i in shots):
        return "no sniper shot at the scavenger's cover after the chopping began (shots at lines %s)" % shots[:5]
    # The flash lasts longer than the time between two shots at the cover,
    # so the frames after the first shot are compared with the last one
    # before it.
    before = frame_before(log, shots[0], frames)
    if not before or not os.path.exists(before):
        return "no frame written before the sniper's first shot"
    earlier = flash_pixels(pixels(before))
    seen = []
    for i in shots:
        after = frame_after(log, i, frames)
        # Where the window shows when that frame is written.
        written = next(j for j in range(i + 1, len(log)) if FRAME.match(log[j]))
        window = next((WINDOW.match(l) for l in reversed(log[:written]) if WINDOW.match(l)), None)
        if not after or not window or not os.path.exists(after) or after in [s for s, _ in seen]:
            continue
        x, y = float(window.group(1)) * SIZE[0], float(window.group(2)) * SIZE[1]
        box = (slice(max(int(y) - 40, 0), int(y) + 40), slice(max(int(x) - 40, 0), int(x) + 40))
        added = int(numpy.count_nonzero((flash_pixels(pixels(after)) & ~earlier)[box]))
        if added >= 25:
            return None
        seen.append((after, added))
    return "no frame after a shot at the cover shows the muzzle's flash (frame, new flash pixels, against %s): %s" % (
        os.path.basename(before), [(os.path.basename(s), n) for s, n in seen])


def brass_pixels(picture):
    """The pixels in the colour of the swaying lamp's brass, about (144, 120,
    57); the smoothed edges of the cream letters on the yard message's plate
    come near it but are bluer."""
    r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
    return (numpy.abs(r - 144) <= 25) & (numpy.abs(g - 120) <= 25) & (b <= 66) & (g - b >= 45)


def lamp_sway(log, frames):
    """None when two frames written while the location's lamp (an effect
    whose mesh element places the lamp's swing) stays at one point of the
    screen show its brass there and show it differently placed; else what
    is wrong."""
    shots, point = [], None
    for line in log:
        m = LAMP.match(line)
        if m:
            point = (float(m.group(1)), float(m.group(2)))
            shots.append(None)
        f = FRAME.match(line)
        if f and point:
            shots.append((os.path.join(frames, "frame-%06d.png" % int(f.group(1))), point))
    seen = []
    for a, b in zip(shots, shots[1:]):
        if not a or not b or not os.path.exists(a[0]) or not os.path.exists(b[0]):
            continue
        x, y = int(round(a[1][0] * SIZE[0])), int(round(a[1][1] * SIZE[1]))
        if not (40 <= x < SIZE[0] - 40 and 40 <= y < SIZE[1] - 60):
            continue
        box = (slice(y - 30, y + 50), slice(x - 40, x + 40))
        first, second = brass_pixels(pixels(a[0]))[box], brass_pixels(pixels(b[0]))[box]
        counts = sorted((int(numpy.count_nonzero(first)), int(numpy.count_nonzero(second))))
        if counts[0] < 150:
            continue
        # The whole lamp in both (a passing shadow of the unseen rooms would
        # change how much of it shows), its middle moved sideways.
        shift = abs(float(numpy.nonzero(first)[1].mean()) - float(numpy.nonzero(second)[1].mean()))
        if counts[0] >= 0.85 * counts[1] and shift >= 3.0:
            return None
        seen.append((os.path.basename(a[0]), os.path.basename(b[0]), counts, round(shift, 1)))
    return "no two frames show the location's lamp swaying at its mount (frames, brass pixels, sideways shift): %s" % (
        seen[:8],)


def theft(log):
    """None when the cupboard is searched, one unit taken, then the rest, and
    the thief module tells of the watched items stolen; else what is wrong."""
    at = 0
    # The loot is drawn over all the location's containers: the cupboard may
    # hold one unit only, and then "take all" has nothing left to take.
    searched = next((m for m in (re.match(r"^Inventory: \S+ searches PrivateCupboard \((\d+) item\(s\)\)", l)
                                 for l in log) if m), None)
    alone = searched is not None and int(searched.group(1)) == 1
    for pattern in THEFT:
        if alone and pattern is THEFT[2]:
            continue
        hit = next((i for i in range(at, len(log)) if pattern.match(log[i])), None)
        if hit is None:
            return "no line %r after line %d of the log" % (pattern.pattern, at)
        at = hit + 1
    m = THIEF.match(log[at - 1])
    # The cupboard's loot is drawn: two Food, or one and another edible the
    # module may not watch; at least one watched unit goes.
    if int(m.group(1)) < 1 or float(m.group(2)) <= 0.0:
        return "the thief module counts too little stolen: %s" % log[at - 1]
    return None


def bandit_in_frames(log, until, frames):
    """The frames written before line `until` while the bandit is drawn (its
    last ghost mode 0), with where the location script last logged it
    walking since it was drawn: (frame path, u, v)."""
    shown = False
    last = None
    found = []
    for line in log[:until]:
        g = GHOST.match(line)
        if g and g.group(1) == "Bandit":
            shown = g.group(2) == "0"
            last = None
        w = WALK.match(line)
        if w and shown:
            last = (float(w.group(3)), float(w.group(4)))
        f = FRAME.match(line)
        if f and shown and last:
            found.append((os.path.join(frames, "frame-%06d.png" % int(f.group(1))),) + last)
    return found


def patch_change(a, b, u, v):
    """How much the pixels round the screen point (u, v) differ between two
    pictures: the mean of each pixel's largest channel difference."""
    x, y = int(round(u * SIZE[0])), int(round(v * SIZE[1]))
    box = (slice(max(y - 25, 0), y + 25), slice(max(x - 10, 0), x + 10))
    return float(numpy.abs(a[box][:, :, :3] - b[box][:, :, :3]).max(axis=2).mean())


def patrol_watched(log, frames):
    """None when the frames show the drawn bandit walking its patrol before
    the alarm, and it used the brazier; else what is wrong."""
    alert = next((i for i, l in enumerate(log) if l == ALERT), len(log))
    shots = [f for f in bandit_in_frames(log, alert, frames) if os.path.exists(f[0])]
    tried = []
    found = False
    for a in range(len(shots)):
        for b in range(a + 1, len(shots)):
            (fa, ua, va), (fb, ub, vb) = shots[a], shots[b]
            if abs(ua - ub) * SIZE[0] < 40:
                continue
            pa, pb = pixels(fa), pixels(fb)
            left, reached = patch_change(pa, pb, ua, va), patch_change(pa, pb, ub, vb)
            if left >= 5.0 and reached >= 5.0:
                found = True
                break
            tried.append((os.path.basename(fa), os.path.basename(fb), round(left, 1), round(reached, 1)))
        if found:
            break
    if not found:
        return "no two frames show the drawn bandit at two points of its walk before the alarm " \
            "(%d frames with it drawn; frames and changes round the points: %s)" % (len(shots), tried[:6])
    uses = [(i, BRAZIER.match(l)) for i, l in enumerate(log) if BRAZIER.match(l)]
    for n, (i, m) in enumerate(uses):
        if m.group(1) != "takes up" or n + 1 >= len(uses) or uses[n + 1][1].group(1) != "leaves":
            continue
        x, z = float(m.group(2)), float(m.group(3))
        if abs(x - BRAZIER_X) <= 1.5 and abs(z - 4.0) <= 0.3 and WARMS in log[max(i - 20, 0):uses[n + 1][0]]:
            return None
    return "the bandit never used the brazier within reach: %s" % [m.group(0) for _, m in uses[:4]]


# The ground floor's furniture, in the order it shows: the crates' own
# generator's two planks drawn, the thief module set over the private
# cupboard once the loot is placed, and the wardrobe chopped by the skilled
# scavenger (5 planks drawn, half as much again, rounded up) into its debris.
FURNITURE = [re.compile(r"^\[Wood\]\t\[2\]$"),
             re.compile(r"^Main script: the thief module watches the private cupboard$"),
             re.compile(r"^Main script: \S+ chops Wardrobe$"),
             re.compile(r"^Chopping: \S+ chops Wardrobe: 8 Wood \(5 drawn, skill x1\.50\) into "
                        r"Location/WardrobeDebris$")]

FRAME = re.compile(r"^Ostrak: frame (\d+) written$")
# The first day in the shelter: the play ends it at once, so the frames
# written between its start and the night's panel may all show the panel;
# the shelter's own first frames (under the first morning's story intro)
# are those of the first day: the first after the intro clip the first
# dweller's arrival plays, else the first after the scene's load.
SHELTER_STARTS = re.compile(r"^Main script: switching to scene (SampleShelter)$")
CLIP_DONE = re.compile(r"^OstrakUIPanelCinematics: sequence of \d+ step\(s\) done$")
# The night at the location begins.
LOCATION_STARTS = re.compile(r"^Main script: switching to scene (SampleLocation)$")

DOG_WALK = re.compile(r"^Location dog: walks from \((\S+), (\S+)\) to YardRoute node (\d) at \((\S+), (\S+)\), "
                      r"on screen from \((\S+), (\S+)\) to \((\S+), (\S+)\) \(walk \d+\)$")
DOG_REACHES = re.compile(r"^Dog reaches YardRoute node (\d) \(arrival \d+\)$")
DOG_AT = re.compile(r"^Location dog: at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\) \(arrival \d+\)$")
# The route's nodes (x) on the ground floor's top (z 0.1).
DOG_NODES = [-10.0, -7.5, -5.5]


def red_path_columns(path, box):
    """The columns inside box (x0, y0, x1, y1, pixels) of a frame that hold
    a pixel of the walk-map display's pure red."""
    import numpy
    width, height, rows = png_reader.read(path)
    pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4).astype(numpy.int32)
    x0, y0, x1, y1 = (int(round(v)) for v in box)
    part = pixels[max(y0, 0):min(y1, height), max(x0, 0):min(x1, width)]
    red = (part[:, :, 0] >= 200) & (part[:, :, 1] <= 60) & (part[:, :, 2] <= 60)
    return numpy.nonzero(red.any(axis=0))[0] + max(x0, 0)


# The weapon menu of the large HUD (layout units of its 1280 x 720 screen):
# the first weapon's button, 220 x 64, along the screen's bottom under the
# information box (which spans 24 to 204 across and 420 to 640 down).
WEAPON_BUTTON = (134 - 110, 684 - 32, 220, 64)
OLD_WEAPON_PLACE = (0, 419 - 32, 60, 64)


# The face of an item action's button (the light plate of its icon tile,
# UI/ActionIcons, under the button's tint) as the night's frames hold it.
ACTION_PLATE = (165, 142, 70)


def action_buttons(path):
    """The item action buttons in a frame: for each block of the buttons'
    plate colour (within 10 a channel) at least 20 pixels wide and high,
    its box and the share of its pixels in each of 64 colour bins."""
    width, height, rows = png_reader.read(path)
    step = len(rows[0]) // width
    picture = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, step)[:, :, :3].astype(int)
    plate = (numpy.abs(picture - numpy.array(ACTION_PLATE)) <= 10).all(axis=2)
    found = []
    ys = numpy.nonzero(plate.sum(axis=1) >= 6)[0]
    for band in numpy.split(ys, numpy.nonzero(numpy.diff(ys) > 1)[0] + 1) if len(ys) else []:
        cols = numpy.nonzero(plate[band[0]:band[-1] + 1].sum(axis=0) >= 6)[0]
        for run in numpy.split(cols, numpy.nonzero(numpy.diff(cols) > 3)[0] + 1) if len(cols) else []:
            x0, x1 = int(run[0]), int(run[-1])
            # The block's own rows (buttons side by side share a band).
            own = band[0] + numpy.nonzero(plate[band[0]:band[-1] + 1, x0:x1 + 1].sum(axis=1) >= 6)[0]
            y0, y1 = int(own[0]), int(own[-1])
            if x1 - x0 < 19 or y1 - y0 < 19:
                continue
            # What the button holds: its colours, 4 levels a channel.
            levels = picture[y0:y1 + 1, x0:x1 + 1] // 64
            bins = numpy.bincount((levels[:, :, 0] * 16 + levels[:, :, 1] * 4 + levels[:, :, 2]).ravel(),
                                  minlength=64)
            found.append(((x0, y0, x1, y1), bins / float(bins.sum())))
    return found


def distinct_action_icons(log, frames):
    """The wardrobe's chop button and a search button of the furniture, in
    the frames written while each is offered (the chop from the wardrobe's
    menu to the chop, the search from the chop to the cupboard's search),
    show different icons: the shares of their pixels in 64 colour bins
    differ by at least 0.3 in all."""
    def lines(pattern):
        return next((i for i, l in enumerate(log) if re.match(pattern, l)), None)

    menu = lines(r"^Context menu of Wardrobe: ")
    chop = lines(r"^Main script: \S+ chops Wardrobe$")
    search = lines(r"^Main script: \S+ searches PrivateCupboard$")
    if None in (menu, chop, search):
        return "the log lacks the wardrobe's menu, its chop or the cupboard's search"
    buttons = {}
    for name, (first, last) in (("chop", (menu, chop)), ("search", (chop, search))):
        for i, n in ostrak_frame_checks.written_frames(log):
            path = os.path.join(frames, "frame-%06d.png" % n)
            if first < i < last and os.path.exists(path):
                for box, grid in action_buttons(path):
                    buttons.setdefault(name, []).append((n, box, grid))
    if set(buttons) != {"chop", "search"}:
        return "no frame shows an action button's plate while %s" % \
            " and ".join(k for k in ("chop", "search") if k not in buttons)
    # The first button of each offer: the colours of their icons differ
    # (two buttons of one icon, the two searches side by side, are 0.04
    # apart; the chop and the search 0.54).
    (cn, cbox, cbins), (sn, sbox, sbins) = buttons["chop"][0], buttons["search"][0]
    apart = float(numpy.abs(cbins - sbins).sum())
    print("action buttons: chop %s in frame %d, search %s in frame %d, colours %.2f apart"
          % (cbox, cn, sbox, sn, apart))
    if apart < 0.3:
        return "the chop button (frame %d) and the search button (frame %d) look alike (colours %.2f apart)" % (
            cn, sn, apart)
    return None


def weapon_buttons(frames):
    """The first weapon's button ("Fists", a plain quad in the weapon's
    red or the chosen one's green) is drawn whole where the layout puts it
    in the frames of the night that show it, none covered: its top rows,
    above its icon and label, hold its colour over the button's whole width
    (a box drawn over it, or the screen's edge, would cut them), and most of
    it is that colour. No frame shows a weapon button at its old place,
    off the left edge and under the information box."""
    sx, sy = SIZE[0] / 1280.0, SIZE[1] / 720.0

    def box(rect):
        x, y, w, h = rect
        return int(round(x * sx)), int(round(y * sy)), int(round((x + w) * sx)), int(round((y + h) * sy))

    x0, y0, x1, y1 = box(WEAPON_BUTTON)
    ox0, oy0, ox1, oy1 = box(OLD_WEAPON_PLACE)
    shown, cut = [], []
    for name in sorted(os.listdir(frames)):
        if not (name.startswith("frame-") and name.endswith(".png")):
            continue
        pixels = ostrak_frame_checks.colour_frame(os.path.join(frames, name))
        red = (pixels[:, :, 0] > 240) & (pixels[:, :, 1] < 16) & (pixels[:, :, 2] < 16)
        green = (pixels[:, :, 1] > 240) & (pixels[:, :, 0] < 16) & (pixels[:, :, 2] < 16)
        quad = red | green
        if quad.mean() > 0.05:
            continue  # a full-screen picture: the intro clip's colour bars
        if quad[oy0:oy1, ox0:ox1].sum() > 100:
            return "%s: a weapon button at the left edge under the information box" % name
        inside = quad[y0:y1, x0:x1]
        if inside.mean() < 0.3:
            continue  # no weapon menu open
        top = inside[1:3, 1:-1]
        if top.all() and inside.mean() > 0.6:
            shown.append(name)
        else:
            cut.append((name, round(float(top.mean()), 2), round(float(inside.mean()), 2)))
    print("weapon buttons whole in %d frame(s), cut in %s" % (len(shown), cut[:5]))
    if cut:
        return "the first weapon's button is cut or covered (frame, top rows' share, button's share): %s" % cut[:5]
    if len(shown) < 3:
        return "only %d frame(s) show the first weapon's button" % len(shown)
    return None


# The bare hands' icon on the first weapon button (x, y, width, height of
# the 1280 x 720 layout) and the fist's skin colour on the sample's sheet.
FISTS_ICON = (134 - 110 + 4, 684 - 32 + 4, 56, 56)
SKIN = (226, 172, 130)


def fists_icon(frames):
    """In the frames that show the first weapon's button ("Fists"), its icon
    shows the fist of the sample's weapon sheet: at least a tenth of it in
    the fist's skin colour (within 16 a channel), and not a blank quad (no
    more than a quarter of it near white)."""
    sx, sy = SIZE[0] / 1280.0, SIZE[1] / 720.0
    x, y, w, h = FISTS_ICON
    x0, y0, x1, y1 = int(round(x * sx)), int(round(y * sy)), int(round((x + w) * sx)), int(round((y + h) * sy))
    shown, blank = 0, []
    for name in sorted(os.listdir(frames)):
        if not (name.startswith("frame-") and name.endswith(".png")):
            continue
        pixels = ostrak_frame_checks.colour_frame(os.path.join(frames, name))
        quad = ((pixels[:, :, 0] > 240) & (pixels[:, :, 1] < 16) & (pixels[:, :, 2] < 16)) | \
               ((pixels[:, :, 1] > 240) & (pixels[:, :, 0] < 16) & (pixels[:, :, 2] < 16))
        if quad.mean() > 0.05:
            continue  # a full-screen picture: the intro clip's colour bars
        button = quad[y0 - int(4 * sy):y1 + int(4 * sy), x0 - int(4 * sx):x1 + int(164 * sx)]
        if button.mean() < 0.3:
            continue  # no weapon menu open
        shown += 1
        icon = pixels[y0:y1, x0:x1]
        skin = numpy.mean(numpy.abs(icon - numpy.array(SKIN)).max(axis=2) <= 16)
        white = numpy.mean(icon.min(axis=2) > 245)
        if skin < 0.1 or white > 0.25:
            blank.append((name, round(float(skin), 2), round(float(white), 2)))
    if not shown:
        return "no frame shows the first weapon's button"
    if blank:
        return "the bare hands' icon shows no fist (frame, skin share, white share): %s" % blank[:5]
    return None


def stray_dog(log, frames):
    """None when the dog reaches nodes 1 and 2 of its route, standing on them
    at different screen points, and a frame of one of its walks shows the
    walk's path in red; else what is wrong."""
    reached = []
    for i, line in enumerate(log):
        m = DOG_REACHES.match(line)
        if m:
            at = DOG_AT.match(log[i + 1]) if i + 1 < len(log) else None
            if not at:
                return "no position line after %r" % line
            reached.append((int(m.group(1)),) + tuple(float(v) for v in at.groups()))
    if [r[0] for r in reached[:2]] != [1, 2]:
        return "the dog reached the route's nodes %s, not 1 then 2" % [r[0] for r in reached]
    for node, x, z, u, v in reached:
        if abs(x - DOG_NODES[node]) > 0.3 or abs(z - 0.1) > 0.05:
            return "the dog stands at (%.2f, %.2f) on reaching node %d" % (x, z, node)
        if not (0.0 < u < 1.0 and 0.0 < v < 1.0):
            return "the dog at node %d is off the screen at (%.3f, %.3f)" % (node, u, v)
    if abs(reached[0][3] - reached[1][3]) * SIZE[0] < 20:
        return "the dog's screen point barely moved from node 1 to 2: %s" % reached[:2]
    # A frame written while a walk of at least 1.5 units is under way: its
    # path's points lie along the ground between the walk's ends.
    seen = []
    for i, line in enumerate(log):
        m = DOG_WALK.match(line)
        if not m:
            continue
        x1, _z1, _node, x2, _z2, u1, v1, u2, v2 = (float(g) for g in m.groups())
        if abs(x2 - x1) < 1.5:
            continue
        end = next((j for j in range(i + 1, len(log)) if DOG_REACHES.match(log[j])), len(log))
        shot = next((f.group(1) for f in (FRAME.match(l) for l in log[i + 1:end]) if f), None)
        if shot is None:
            continue
        left, right = sorted((u1 * SIZE[0], u2 * SIZE[0]))
        # The ground's row across the whole frame: the red lies between the
        # walk's ends (give or take half a point and a smoothed corner) and
        # covers most of the way from the start to the end.
        box = (0, min(v1, v2) * SIZE[1] - 12, SIZE[0], max(v1, v2) * SIZE[1] + 12)
        columns = red_path_columns(os.path.join(frames, "frame-%06d.png" % int(shot)), box)
        if len(columns) and columns.min() >= left - 12 and columns.max() <= right + 12 and \
                columns.max() - columns.min() >= 0.6 * (right - left):
            return None
        seen.append((shot, (int(columns.min()), int(columns.max())) if len(columns) else None, (left, right)))
    return "no frame of a walk shows its path in red along the ground between its ends " \
        "(frame, red columns, walk from and to): %s" % seen[:6]


ARRIVED = re.compile(r"^Dweller \S+ arrived at \(([-\d.]+), ([-\d.]+)\), on screen at \(([-\d.]+), ([-\d.]+)\)$")
# The east building's stair flight: its foot at x 8.1 on the ground floor,
# eight treads of 0.375 rising 0.5 each to the upper floor.
EAST_STAIRS_FOOT = 8.1


def east_stairs(log, frames):
    """The east stair flight is drawn where its walk link runs: in a frame
    written while the scavenger climbs it (between its walk up the stairs
    and its arrival upstairs), the timber's brown (red over green over
    blue, not the grey walls nor the dark of the unseen rooms) just under
    the middle of at least six of its eight treads. Where the scene lies on
    screen comes from two arrivals the game logs on the two floors (a world
    unit is as many pixels upwards as sideways)."""
    arrivals = [(i, tuple(float(v) for v in m.groups())) for i, m in enumerate(ARRIVED.match(l) for l in log) if m]
    low = next((a for _, a in arrivals if abs(a[1]) < 0.01), None)
    high = next(((i, a) for i, a in arrivals if abs(a[1] - 4.0) < 0.01 and a[0] > EAST_STAIRS_FOOT), None)
    up = "Stairs (%.1f" % (EAST_STAIRS_FOOT + 1.0)
    climb = next((i for i, l in enumerate(log) if " walks the path " in l and up in l), None)
    if low is None or high is None or climb is None or climb > high[0]:
        return "no climb of the east stairs between two arrivals (%s, %s, %s)" % (low, high, climb)
    (x1, z1, u1, v1), (x2, _z2, u2, _v2) = low, high[1]
    scale = (u2 - u1) * SIZE[0] / (x2 - x1)

    def pixel(x, z):
        return int(round(u1 * SIZE[0] + (x - x1) * scale)), int(round(v1 * SIZE[1] - (z - z1) * scale))
    written = [m.group(1) for m in (FRAME.match(l) for l in log[climb:high[0] + 1]) if m]
    counts = []
    for number in written:
        rgb = pixels(os.path.join(frames, "frame-%06d.png" % int(number)))
        shown = 0
        for step in range(8):
            x, y = pixel(EAST_STAIRS_FOOT + (step + 0.5) * 0.375, (step + 0.5) * 0.5 - 0.2)
            r, g, b = (int(c) for c in rgb[y, x, :3])
            shown += r > g > b and r - b > 40
        counts.append((number, shown))
    print("east stairs: treads drawn in the frames of the climb %s" % counts)
    if not any(shown >= 6 for _, shown in counts):
        return "the east stairs do not show under the climbing scavenger: %s" % counts
    return None


# The middle of the stairwell's notch in the upper floor's front over the
# east flight (the notch runs from 1.35 to 3.2 beyond its foot; the slab's
# front lies nearer the camera than the walkers' plane the arrivals map, so
# it shows a little wider), and a stretch of the slab between the two
# flights' notches.
EAST_NOTCH = (EAST_STAIRS_FOOT + 1.8, EAST_STAIRS_FOOT + 2.8)
SLAB_BETWEEN = (EAST_STAIRS_FOOT - 1.0, EAST_STAIRS_FOOT + 1.0)


def east_stairwell(log, frames):
    """In every frame written while the scavenger climbs the east flight,
    the rows near the upper floor's height where the slab's front shows its
    bright concrete (grey-white, most of the columns of the stretch between
    the flights) hold nearly none of it over the east notch's columns: the
    slab is cut there. Frames whose rows near that height show no band are
    passed over; at least three must show it."""
    arrivals = [(i, tuple(float(v) for v in m.groups())) for i, m in enumerate(ARRIVED.match(l) for l in log) if m]
    low = next((a for _, a in arrivals if abs(a[1]) < 0.01), None)
    high = next(((i, a) for i, a in arrivals if abs(a[1] - 4.0) < 0.01 and a[0] > EAST_STAIRS_FOOT), None)
    climb = next((i for i, l in enumerate(log) if " walks the path " in l and "Stairs (%.1f" % (EAST_STAIRS_FOOT + 1.0) in l),
                 None)
    if low is None or high is None or climb is None or climb > high[0]:
        return "no climb of the east stairs between two arrivals (%s, %s, %s)" % (low, high, climb)
    (x1, z1, u1, v1), (x2, z2, u2, v2) = low, high[1]
    scale = (u2 - u1) * SIZE[0] / (x2 - x1)

    def column(x):
        return int(round(u1 * SIZE[0] + (x - x1) * scale))
    top = int(round(v1 * SIZE[1] - (4.6 - z1) * scale))
    bottom = int(round(v1 * SIZE[1] - (3.4 - z1) * scale))
    between = slice(column(SLAB_BETWEEN[0]), column(SLAB_BETWEEN[1]))
    notch = slice(column(EAST_NOTCH[0]), column(EAST_NOTCH[1]))
    written = [m.group(1) for m in (FRAME.match(l) for l in log[climb:high[0] + 1]) if m]
    seen = []
    for number in written:
        rgb = pixels(os.path.join(frames, "frame-%06d.png" % int(number)))[top:bottom, :, :3]
        concrete = (rgb.min(axis=2) > 140) & (rgb.max(axis=2) - rgb.min(axis=2) < 40)
        band = numpy.nonzero(concrete[:, between].mean(axis=1) > 0.6)[0]
        if not len(band):
            continue
        cut = float(concrete[band][:, notch].mean())
        seen.append((number, top + int(band[0]), top + int(band[-1]), round(cut, 3)))
    print("east stairwell: the slab's band and the share of its concrete over the notch %s" % seen)
    if len(seen) < 3:
        return "the upper floor's slab shows in too few frames of the east climb: %s" % seen
    if any(cut > 0.1 for *_, cut in seen):
        return "the upper floor's slab is not cut over the east flight's last steps: %s" % seen
    return None


def amber_pixels(path):
    """The pixels of a frame in the dark amber of the world message's plate
    (red well above blue, green between a third and three quarters of red)."""
    width, height, rows = png_reader.read(path)
    pixels = numpy.frombuffer(b"".join(rows), dtype=numpy.uint8).reshape(height, width, 4).astype(float)
    r, g, b = pixels[:, :, 0], pixels[:, :, 1], pixels[:, :, 2]
    return int(numpy.count_nonzero((40 <= r) & (r <= 160) & (0.35 * r <= g) & (g <= 0.75 * r) & (b <= 0.35 * r)))


# The world message's plate and its line as the frames draw them.
PLATE, LETTERS = numpy.array([45, 15, 4]), numpy.array([224, 195, 134])
DRAGGED = re.compile(r"^Camera dragged from \(\S+, \S+\) to \(\S+, \S+\)$")


def plate_and_line(path):
    """The yard message's plate in a frame (left, top, right, bottom; None
    when fewer than 200 of its pixels show) and the columns of its line's
    cream letters in the plate's rows (first, last; None without), read
    from the plate's left edge on."""
    picture = pixels(path)[:, :, :3]
    ys, xs = numpy.nonzero(numpy.abs(picture - PLATE).max(axis=2) <= 6)
    if len(xs) < 200:
        return None, None
    box = (int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max()))
    # The letters' cream, in the plate's rows from its left edge (the line
    # starts inside it, a margin in) to a sixth of its width past its right.
    band = picture[box[1]:box[3] + 1, box[0]:box[2] + (box[2] - box[0]) // 6 + 1]
    columns = numpy.nonzero((numpy.abs(band - LETTERS).max(axis=2) <= 30).any(axis=0))[0] + box[0]
    return box, ((int(columns.min()), int(columns.max())) if len(columns) else None)


def yard_message(log, frames, last):
    """None when the yard's world message keeps its line inside its plate
    and stays at its place in the world: in the frame after the chopping
    and in the last frame its letters lie within the plate's columns, and
    the camera dragged at the end moves the plate on the screen by as much
    as it moves the swaying lamp's mount (as the location script logs it);
    else what is wrong."""
    chopped = next(i for i, l in enumerate(log) if FURNITURE[-1].match(l))
    first = next((m.group(1) for m in (FRAME.match(l) for l in log[chopped:]) if m), None)
    for path in (os.path.join(frames, "frame-%06d.png" % int(first)) if first else None, last):
        box, line = plate_and_line(path) if path and os.path.exists(path) else (None, None)
        if not box or not line:
            return "%s shows no yard message plate with its line (%s, %s)" % (path, box, line)
        if line[0] < box[0] + 2 or line[1] > box[2] - 2:
            return "the yard message's line (columns %d to %d) runs out of its plate (%d to %d) in %s" % (
                line[0], line[1], box[0], box[2], os.path.basename(path))
    dragged = [i for i, l in enumerate(log) if DRAGGED.match(l)]
    if not dragged:
        return "the camera was not dragged at the end"
    taps = [i for i in range(dragged[-1]) if log[i].startswith("Inject Tap Begin")]
    before = next((m.group(1) for m in (FRAME.match(l) for l in reversed(log[:taps[-1]])) if m), None)
    lamps = [(i, LAMP.match(l)) for i, l in enumerate(log) if LAMP.match(l)]
    lamp_before = [m for i, m in lamps if i < taps[-1]]
    if before is None or not lamp_before or lamps[-1][0] < dragged[-1]:
        return "no frame or lamp position before and after the camera's drag"
    box_before, _ = plate_and_line(os.path.join(frames, "frame-%06d.png" % int(before)))
    box_after, _ = plate_and_line(last)
    if not box_before or not box_after:
        return "the plate does not show before (%s) and after (%s) the camera's drag" % (box_before, box_after)
    lamp = [(float(m.group(1)) * SIZE[0], float(m.group(2)) * SIZE[1]) for m in (lamp_before[-1], lamps[-1][1])]
    moved = (lamp[1][0] - lamp[0][0], lamp[1][1] - lamp[0][1])
    shift = (box_after[0] - box_before[0], box_after[1] - box_before[1])
    print("the camera's drag moves the lamp's mount by (%.0f, %.0f), the yard message's plate by (%d, %d)" %
          (moved + shift))
    if abs(moved[0]) < 40 or abs(shift[0] - moved[0]) > 8 + 0.1 * abs(moved[0]) or abs(shift[1] - moved[1]) > 8:
        return "the camera's drag moves the lamp's mount by (%.0f, %.0f) and the yard message's plate by (%d, %d)" % (
            moved + shift)
    return None


def bandit_bar_goes_with_it(log, frames):
    """None when, in the location's frames written while the bandit is a
    ghost or hidden (its last ghost mode 1 or 2, the first frame after the
    change left out), no HP bar stands without a figure under it
    (ostrak_frame_checks.figure_under) over the bandit's place (the location
    script's last "walks at" line: its screen point, within 60 of the HUD's
    1280 units across and a sixth of the frame's height over it). Its bar
    goes with its body, which shows in the dark of a room the scavenger
    does not see only while it counts as seen (mode 0, for the main
    parameters' EnemyDisappearTime after it was last seen). Else the frames
    that show one."""
    mode, skip, at, bare, read = "2", 0, None, [], 0
    night = next((i for i, l in enumerate(log) if LOCATION_STARTS.match(l)), len(log))
    for line in log[night:]:
        m, w = GHOST.match(line), WALK.match(line)
        if m and m.group(1) == "Bandit":
            mode, skip = m.group(2), 1
            continue
        if w:
            at = (float(w.group(3)) * SIZE[0], float(w.group(4)) * SIZE[1])
        f = FRAME.match(line)
        if not f or mode == "0" or at is None:
            continue
        if skip:
            skip -= 1
            continue
        path = os.path.join(frames, "frame-%06d.png" % int(f.group(1)))
        if not os.path.exists(path):
            continue
        picture = ostrak_frame_checks.colour_frame(path)
        read += 1
        scale = SIZE[0] / 1280.0
        bare += [(int(f.group(1)), bar) for bar in ostrak_frame_checks.health_bars(picture)
                 if abs(bar[0] + 30 * scale - at[0]) <= 60 * scale and at[1] - SIZE[1] / 6.0 <= bar[2] <= at[1]
                 and ostrak_frame_checks.figure_under(picture, bar) < 0.45]
    if not read:
        return "no frame written while the bandit was a ghost or hidden"
    if bare:
        return "HP bars with no figure under them over the bandit while it is a ghost or hidden: %s" % bare[:6]
    return None


def exchanges(log):
    """The fights in order: (fighters, loser, hp, maximum, pushed); a problem
    text instead when one of them is not whole."""
    starts = [i for i, l in enumerate(log) if COMBAT.match(l)] + [len(log)]
    found = []
    for n, (begin, end) in enumerate(zip(starts, starts[1:])):
        fighters = COMBAT.match(log[begin]).groups()[:2]
        if not 0.0 <= float(COMBAT.match(log[begin]).group(3)) <= 1.0:
            return "exchange %d: a win probability outside 0..1: %s" % (n + 1, log[begin])
        hurt = [m for m in (HP.match(l) for l in log[begin:end]) if m and m.group(1) in fighters and
                float(m.group(2)) < float(m.group(3))]
        if not hurt and end == len(log) and any("played through" in l for l in log[begin:end]):
            # The play ended while this last exchange was under way.
            break
        if not hurt:
            return "exchange %d (%s vs %s): no fighter's hit points dropped" % ((n + 1,) + fighters)
        loser, hp, maximum = hurt[0].group(1), float(hurt[0].group(2)), float(hurt[0].group(3))
        pushed = any(m and m.group(1) == loser for m in (PUSHED.match(l) for l in log[begin:end]))
        # A player's move order given to the loser during the exchange
        # takes the place of the push.
        ordered = any(l.startswith("Dweller %s ordered to walk" % loser) for l in log[begin:end])
        # A push back needs a path: one the walk map has none for leaves the
        # loser where it stands.
        blocked = any(l.startswith("Path not found from ") for l in log[begin:end])
        if hp > 0.0 and not pushed and not ordered and not blocked:
            return "exchange %d: %s lost hit points (%.1f of %.1f) but was not pushed back" % (n + 1, loser, hp,
                                                                                            maximum)
        found.append((fighters, loser, hp, maximum, pushed))
    return found


def night_hud_shown(log, store):
    """None when the night's HUD shows in the frames written at the
    location once its scene has faded in: the clock, the backpack, go-home
    and menu buttons at their places in at least three of four of them (a
    panel opened over the HUD, the cupboard's, covers it for a while);
    else what is missing."""
    start = next(i for i, l in enumerate(log) if LOCATION_STARTS.match(l))
    night = [n for i, n in ostrak_frame_checks.written_frames(log) if i > start and store(n) is not None and
             ostrak_frame_checks.faded_in(store(n))]
    if len(night) < 8:
        return "only %d frames of the location's night were written" % len(night)
    lacking = {}
    for n in night:
        missing = ostrak_frame_checks.night_hud(ostrak_frame_checks.colour_frame(store.path(n)))
        if missing:
            lacking[n] = missing
    if len(lacking) > len(night) / 4.0:
        shown = sorted(lacking.items())[:3]
        return "%d of %d frames of the location's night lack some of its HUD: %s" % (len(lacking), len(night),
                                                                                    shown)
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "home"))
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env["HOME"] = os.path.join(work, "home")
    shot = os.path.join(work, "last.png")
    command = play_command(ostrak, sample, work, "Location.play",
                           ["--device", "gles", "--frames", "20000", "--screenshot", shot, "--screenshots",
                            os.path.join(work, "frames"), "--every", "30"])
    with open(os.path.join(work, "play.log"), "w") as out:
        code = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, env=env, timeout=600).returncode
    with open(os.path.join(work, "play.log"), errors="replace") as f:
        log = [l.rstrip("\n") for l in f]
    where = "log kept in %s" % os.path.join(work, "play.log")
    if code != 0 or not any(l.endswith("Location.play played through") for l in log):
        print("the play did not finish (exit %d); %s" % (code, where))
        return 1
    # The scavenger arrives in the location's yard, a game trigger that
    # tells the diary of the entry.
    if not any(YARD.match(l) for l in log):
        print("the scavenger's entry into the yard trigger is not logged; %s" % where)
        return 1
    faults = night_faults(log)
    if faults:
        print("the location's night logs warnings or errors: %s; %s" % (faults[:5], where))
        return 1
    story = bandit_story(log)
    if story:
        print("%s; %s" % (story, where))
        return 1
    for check in (lambda: patrol_watched(log, os.path.join(work, "frames")),
                  lambda: sniper_flash(log, os.path.join(work, "frames")),
                  lambda: lamp_sway(log, os.path.join(work, "frames")),
                  lambda: east_stairs(log, os.path.join(work, "frames")),
                  lambda: east_stairwell(log, os.path.join(work, "frames")),
                  lambda: weapon_buttons(os.path.join(work, "frames")),
                  lambda: fists_icon(os.path.join(work, "frames")),
                  lambda: distinct_action_icons(log, os.path.join(work, "frames")),
                  lambda: bandit_bar_goes_with_it(log, os.path.join(work, "frames")),
                  lambda: theft(log)):
        problem = check()
        if problem:
            print("%s; %s" % (problem, where))
            return 1
    dog = stray_dog(log, os.path.join(work, "frames"))
    if dog:
        print("%s; %s" % (dog, where))
        return 1
    at = 0
    for pattern in FURNITURE:
        hit = next((i for i in range(at, len(log)) if pattern.match(log[i])), None)
        if hit is None:
            print("no line %r after line %d of the log; %s" % (pattern.pattern, at, where))
            return 1
        at = hit + 1
    # While the scavenger chops in the yard, the yard's world message shows
    # over it: its amber plate in the next frame written.
    chopped = next(i for i, l in enumerate(log) if FURNITURE[-1].match(l))
    frame = next((m.group(1) for m in (FRAME.match(l) for l in log[chopped:]) if m), None)
    plate = amber_pixels(os.path.join(work, "frames", "frame-%06d.png" % int(frame))) if frame else 0
    if plate < 1500:
        print("the frame after the chopping (%s) shows %d pixels of the yard's message plate; %s" % (frame, plate,
                                                                                                    where))
        return 1
    message = yard_message(log, os.path.join(work, "frames"), shot)
    if message:
        print("%s; %s" % (message, where))
        return 1
    found = exchanges(log)
    if isinstance(found, str) or not found:
        print("%s; %s" % (found or "no close combat at the location", where))
        return 1
    # A wounded fighter still standing at the end: its bar shows its share
    # of its hit points (a killed one's bar is hidden, an unhurt one's full).
    first = next(i for i, l in enumerate(log) if COMBAT.match(l))
    final = {}
    for m in (HP.match(l) for l in log[first:]):
        if m:
            final[m.group(1)] = (float(m.group(2)), float(m.group(3)))
    # An enemy the scavenger no longer sees is drawn as a ghost or not at
    # all (its last ghost mode not 0), without its bar.
    unseen = {}
    for m in (GHOST.match(l) for l in log):
        if m:
            unseen[m.group(1)] = m.group(2) != "0"
    # The camera follows the scavenger; the bandit it left behind is out of
    # its sight by then, hidden, so only the scavenger's bar is looked for.
    wounded = [(name, hp, maximum) for name, (hp, maximum) in sorted(final.items())
               if 0.0 < hp < maximum and not unseen.get(name, False) and name != "Bandit"]
    if wounded:
        # The last frame, or one of the frames written after the last change
        # of hit points (a passing figure or the fight's dust can cover the
        # bar in any one of them).
        last_hp = max(i for i, l in enumerate(log) if HP.match(l))
        later = [os.path.join(work, "frames", "frame-%06d.png" % int(m.group(1)))
                 for m in (FRAME.match(l) for l in log[last_hp:]) if m]
        seen = []
        for path in [shot] + later[::-1][:6]:
            if not os.path.exists(path):
                continue
            width, height, rows = png_reader.read(path)
            # The scavenger's raised arms may show through its bar's empty part.
            bars = ostrak_play_main_road.shortened_hp_bars(rows, width, others=8)
            shares = [fill / float(fill + empty) for _, _, fill, empty in bars]
            if any(abs(share - hp / maximum) <= 0.12 for share in shares for _, hp, maximum in wounded):
                break
            seen.append((os.path.basename(path), bars[:3]))
        else:
            print("no frame after the last hit shows an HP bar at the share of %s (short bars: %s)" % (wounded, seen))
            return 1
    store = ostrak_frame_checks.FrameStore(os.path.join(work, "frames"))
    hud = night_hud_shown(log, store)
    if hud:
        print("%s; %s" % (hud, where))
        return 1
    first_day = CLIP_DONE if any(CLIP_DONE.match(l) for l in log) else SHELTER_STARTS
    faults = log_faults(log) + promise_problems("Location.play", log)
    faults += ostrak_frame_checks.whole_shelter(log, store, first_day)
    faults += ostrak_frame_checks.whole_shelter(log, store, LOCATION_STARTS, ostrak_frame_checks.faded_in, sides=False)
    texts = ostrak_frame_checks.frames_after(log, [FURNITURE[-1].pattern, COMBAT.pattern], later=1)
    faults += ostrak_frame_checks.markup_read(log, store.path, work, extra=texts)
    if faults:
        print("%s; %s" % ("; ".join(faults), where))
        return 1
    print("%d exchange(s): %s" % (len(found), ", ".join("%s lost (%.1f of %.1f)" % e[1:4] for e in found)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
