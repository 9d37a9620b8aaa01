#!/usr/bin/env python3
"""Plays EveningChoices.play and LateScavenger.play headless (each with its
header's options, side by side) and checks their logs and frames.

    ostrak_play_evening.py OSTRAK SAMPLE_DIR WORK_DIR

EveningChoices.play:
1. The bandage ordered at the workbench is made when the day is ended
   while she works: after "starts crafting 1 x Bandage ... taking 2 Cloth"
   the end of the day brings "crafted 1 x Bandage at Workbench: the
   shelter's store holds N Bandage (was N - 1)" before the evening's set-up
   opens.
2. "Nobody goes" while somebody is down to scavenge: switched off, it
   looks so (its frame's box dark, not its own sand colour), a tap on it
   says why ("Night set-up: No-scavenge is switched off:
   UI/Scavenge/CannotStay"); once nobody is down to scavenge it shows its
   colour again and the next tap lets the night pass (the day is stored
   right after it).
3. The set-up's rows show who does what: in the frame before each tap,
   each row has exactly the job button of its dweller's job lit (its
   median colour bright, the others dark), and the row of the dweller set
   to scavenge carries the scavenger's green tint, the others not (so a
   scavenger set back to sleep loses it).
4. Surrender from the pause menu: the question box stands opaque over the
   pause menu (no green of the menu's buttons in the box's frame), its Yes
   deletes the saved game ("Surrender: the saved game is deleted") and the
   main menu comes; `--continue` on a copy of the run's documents finds
   no saved game ("BeginGame: no saved game to continue"). While the
   pause menu is open the morning's line is held: no line is shown and no
   morning letter lights the screen's foot, and the next line comes after
   Resume.

LateScavenger.play:
5. The scavenger still out when the night runs out: day 2's morning log
   shows "Not back yet" with "<her name> did not come back from
   scavenging by dawn."; during day 2 she comes home and the day's log
   opens again on "Back from scavenging" with "<her name> came home
   empty-handed.".
6. The second evening's set-up lists her first ("Night tasks: the
   dwellers in order ..." starts with the dweller who went scavenging),
   the others from the most tired down.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_frame_checks import colour_frame, written_frames  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play  # noqa: E402

EVERY = 10
TAP = "Inject Tap Begin"
ORDER = re.compile(r"^Night tasks: the dwellers in order (.*)$")
ENTRY = re.compile(r"(\S+) \((-?[\d.]+)\)")
# The set-up at 640 x 360 (the 1280 x 720 layout at half size): each row's
# five job buttons (Sleep, Sleep in bed, Guard, Guard armed, Scavenge),
# their band above the label, and a strip of the row's own ground right of
# its state line.
ROW_TOPS = (220, 260, 300)
BUTTON_LEFTS = (128, 182, 236, 290, 344)
JOBS = ("Sleep", "Sleep in bed", "Guard", "Guard armed", "Scavenge")
ROW_GROUND = (300, 203, 378, 209)  # x0, y0, x1, y1, rows moved by ROW_TOPS
NO_SCAVENGE = (474, 310, 566, 330)
# The pause menu's question box, beside its Yes and No, and the foot of
# the screen where the morning's line shows.
QUESTION = (176, 142, 464, 222)
FOOT = (160, 330, 480, 352)


def median(pixels, box):
    x0, y0, x1, y1 = box
    return numpy.median(pixels[y0:y1, x0:x1].reshape(-1, 3), axis=0)


def frame_before(frames, at):
    """The last frame written before log line AT."""
    before = [n for i, n in frames if i < at]
    return before[-1] if before else None


def lit_jobs(pixels):
    """Per row, the jobs whose button is lit (the chosen job's light face:
    its band's median above 70 in every channel; the others' own colours,
    and the switched-off grey, have a dark channel)."""
    rows = []
    for top in ROW_TOPS:
        lit = [job for job, left in zip(JOBS, BUTTON_LEFTS)
               if median(pixels, (left + 2, top + 1, left + 50, top + 4)).min() > 70]
        rows.append(lit)
    return rows


def tinted(pixels, row):
    x0, y0, x1, y1 = ROW_GROUND
    dy = ROW_TOPS[row] - ROW_TOPS[0]
    m = median(pixels, (x0, y0 + dy, x1, y1 + dy))
    return m[1] - m[2] > 4


def evening_problems(work, lines, ostrak, sample):
    problems = log_faults(lines) + promise_problems("EveningChoices.play", lines)
    shots = os.path.join(work, "shots")
    frames = written_frames(lines)

    def pixels(n):
        return colour_frame(os.path.join(shots, "frame-%06d.png" % n))

    # 1. The bandage.
    start = next((i for i, l in enumerate(lines) if re.search(r"starts crafting 1 x Bandage at Workbench, taking 2 Cloth", l)), None)
    setup = next((i for i, l in enumerate(lines) if ORDER.match(l)), None)
    if start is None or setup is None:
        problems.append("no bandage ordered (%s) or no evening set-up (%s)" % (start, setup))
        return problems
    made = [re.search(r"crafted 1 x Bandage at Workbench: the shelter's store holds (\d+) Bandage \(was (\d+)\)", l)
            for l in lines[start:setup]]
    made = [m for m in made if m]
    if len(made) != 1 or int(made[0].group(1)) != int(made[0].group(2)) + 1:
        problems.append("the bandage ordered before the day was ended is not in the store by the evening: %s" %
                        [m.group(0) for m in made])

    # 2 and 3. The set-up's taps: No-scavenge (off), the box's OK, Zofia's
    # Guard, Tomasz's Sleep, Ewa's Scavenge, Ewa's Sleep, No-scavenge.
    taps = [i for i in range(setup, len(lines)) if lines[i].startswith(TAP)][:7]
    if len(taps) < 7:
        problems.append("the set-up saw %d taps, not 7" % len(taps))
        return problems
    refused = [i for i in range(taps[0], taps[1]) if
               lines[i] == "Night set-up: No-scavenge is switched off: UI/Scavenge/CannotStay"]
    if not refused:
        problems.append("the tap on the switched-off No-scavenge said nothing")
    stored = next((i for i in range(taps[0], len(lines)) if lines[i].startswith("Saved game: stored day 1")), None)
    if stored is None or stored < taps[6] or any(lines[j].startswith(TAP) for j in range(taps[6] + 1, stored)):
        problems.append("the night did not pass on the last No-scavenge tap (the day stored at line %s, taps at %s)" %
                        (stored, taps))
    # The jobs and the scavenger's row before each tap (rows Tomasz, Zofia,
    # Ewa), and whether No-scavenge is on.
    expected = [
        (["Scavenge"], ["Sleep"], ["Sleep"]), 0, False,
        (["Scavenge"], ["Sleep"], ["Sleep"]), 0, False,
        (["Scavenge"], ["Sleep"], ["Sleep"]), 0, False,
        (["Scavenge"], ["Guard"], ["Sleep"]), 0, False,
        (["Sleep"], ["Guard"], ["Sleep"]), None, True,
        (["Sleep"], ["Guard"], ["Scavenge"]), 2, False,
        (["Sleep"], ["Guard"], ["Sleep"]), None, True,
    ]
    shown = [frame_before(frames, tap) for tap in taps]
    for k, n in enumerate(shown):
        jobs, scavenger, stay = expected[3 * k], expected[3 * k + 1], expected[3 * k + 2]
        if k == 1:
            continue  # the message box stands over the set-up
        if n is None:
            problems.append("no frame before the set-up's tap %d" % (k + 1))
            continue
        picture = pixels(n)
        lit = lit_jobs(picture)
        if lit != [list(j) for j in jobs]:
            problems.append("frame %d (before the set-up's tap %d): the rows light %s, not %s" % (n, k + 1, lit, list(jobs)))
        tints = [tinted(picture, r) for r in range(3)]
        if tints != [r == scavenger for r in range(3)]:
            problems.append("frame %d (before tap %d): the scavenger's tint on rows %s, not on row %s" %
                            (n, k + 1, tints, scavenger))
        colour = median(picture, NO_SCAVENGE)
        on = colour[0] > 120 and colour[0] > colour[2] + 40
        off = colour.max() < 90
        if (stay and not on) or (not stay and not off):
            problems.append("frame %d (before tap %d): No-scavenge %s looks %s" %
                            (n, k + 1, "on" if stay else "switched off", [int(c) for c in colour]))

    # 4. The pause: the morning held, then the surrender.
    held = next((i for i, l in enumerate(lines) if l == "Shelter morning: held by the pause"), None)
    goes = next((i for i, l in enumerate(lines) if l == "Shelter morning: goes on"), None)
    if held is None or goes is None or goes < held:
        problems.append("the pause menu did not hold the morning (held %s, goes on %s)" % (held, goes))
    else:
        said = [l for l in lines[held:goes] if l.startswith("Shelter morning: ")][1:]
        if said:
            problems.append("morning lines shown under the pause: %s" % said)
        for i, n in frames:
            if held < i < goes:
                foot = pixels(n)[FOOT[1]:FOOT[3], FOOT[0]:FOOT[2]]
                letters = int(((foot[:, :, 0] > 150) & (foot[:, :, 1] > 140) & (foot[:, :, 2] < 120)).sum())
                if letters > 10:
                    problems.append("frame %d under the pause: %d morning letter pixels at the screen's foot" % (n, letters))
                    break
        if not any(l.startswith("Shelter morning: ") and l != "Shelter morning: cut short by the end of the day"
                   for l in lines[goes + 1:setup]):
            problems.append("no morning line after Resume")
    if "Surrender: the saved game is deleted" not in lines:
        problems.append("the surrender did not delete the saved game")
    # The question's Yes: the last tap before the switch to the menu.
    menu = [i for i, l in enumerate(lines) if l == "Main script: switching to scene MainMenu"]
    yes = [i for i in range(setup, menu[-1] if menu else 0) if lines[i].startswith(TAP)]
    if len(menu) < 2 or not yes:
        problems.append("no surrender's Yes before a switch to the menu")
    else:
        n = frame_before(frames, yes[-1])
        box = pixels(n)[QUESTION[1]:QUESTION[3], QUESTION[0]:QUESTION[2]]
        green = int(((box[:, :, 1] > box[:, :, 0] + 6) & (box[:, :, 1] > box[:, :, 2] + 6)).sum())
        if green > 20:
            problems.append("frame %d: the pause menu's green shows through the question box (%d pixels)" % (n, green))
    copy = os.path.join(work, "continued")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(os.path.join(work, "documents"), copy)
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    done = subprocess.run([ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents", copy,
                           "--continue", "--size", "640x360", "--frames", "300", "--uncapped"],
                          capture_output=True, text=True, env=env, timeout=600)
    later = (done.stdout + done.stderr).splitlines()
    with open(os.path.join(work, "continue.log"), "w") as f:
        f.write("\n".join(later))
    if done.returncode != 0 or not any(l.strip() == "BeginGame: no saved game to continue, starting a new game"
                                       for l in later):
        problems.append("--continue after the surrender (exit %d) did not find the save gone (continue.log)" %
                        done.returncode)
    return problems


def late_problems(work, lines):
    problems = log_faults(lines) + promise_problems("LateScavenger.play", lines)
    went = next((re.search(r"^Dweller (\S+) goes scavenging at ", l) for l in lines
                 if l.startswith("Dweller ") and " goes scavenging at " in l), None)
    if not went:
        return problems + ["nobody went scavenging"]
    who = went.group(1)
    logs = [i for i, l in enumerate(lines) if l.startswith("[DAY LOG] opened on day 2 (events log)")]
    if len(logs) < 2:
        return problems + ["day 2's log opened %d time(s), not in the morning and on her return" % len(logs)]

    def told(at, title, text):
        block = []
        for line in lines[at:]:
            if line == "[EVENTS LOG] closed":
                break
            block.append(line)
        for k, line in enumerate(block[:-1]):
            if line == "[EVENTS LOG] event: " + title and re.match(r"^\[EVENTS LOG\] line: \S+ " + text + r"$",
                                                                   block[k + 1]):
                return True
        return False

    if not told(logs[0], "Not back yet", re.escape("did not come back from scavenging by dawn.")):
        problems.append("day 2's morning log does not say the scavenger is not back")
    if not told(logs[1], "Back from scavenging", re.escape("came home empty-handed.")):
        problems.append("the log opened on day 2 does not tell of her return")
    orders = [ORDER.match(l) for l in lines]
    orders = [ENTRY.findall(m.group(1)) for m in orders if m]
    if len(orders) != 2:
        return problems + ["%d evening set-up(s), not 2" % len(orders)]
    second = orders[1]
    names = [name for name, _ in second]
    rest = [float(p) for _, p in second[1:]]
    if names[0] != who or rest != sorted(rest, reverse=True):
        problems.append("the second evening lists %s, not %s first and then the most tired" % (second, who))
    return problems


def main():
    ostrak, sample, work = sys.argv[1:4]
    harness = ("--screenshots", None, "--every", str(EVERY))
    runs = {}
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        for name, folder in (("EveningChoices.play", "evening"), ("LateScavenger.play", "late")):
            where = os.path.join(work, folder)
            options = list(harness)
            options[1] = os.path.join(where, "shots")
            runs[name] = (where, pool.submit(play, ostrak, sample, where, name, 900, options))
        results = {name: (where, future.result()) for name, (where, future) in runs.items()}
    problems = []
    where, (code, lines) = results["EveningChoices.play"]
    if code != 0:
        problems.append("EveningChoices.play: exit status %d" % code)
    problems += ["EveningChoices.play: " + p for p in evening_problems(where, lines, ostrak, sample)]
    where, (code, lines) = results["LateScavenger.play"]
    if code != 0:
        problems.append("LateScavenger.play: exit status %d" % code)
    problems += ["LateScavenger.play: " + p for p in late_problems(where, lines)]
    if problems:
        print("\n".join(problems))
        print("logs kept in %s" % work)
        return 1
    print("the evening's choices show and act, the surrender ends the game, the late scavenger is told of and comes home")
    return 0


if __name__ == "__main__":
    sys.exit(main())
