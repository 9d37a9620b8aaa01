#!/usr/bin/env python3
"""Continues the last save of each played run in a new process and checks that
the game it loads is the game that was saved.

    ostrak_play_continue.py OSTRAK SAMPLE_DIR WORK_DIR NAME=RUN_DIR[=STATE] ...

Each RUN_DIR is the work folder of a played check: its "play.log" (the
played run's log; else NAME's lower-case ".log", "arrivals.log") and its
"documents" (the profile the run left); STATE is the game state the
continued game comes to ("Game" unless given; a won, finished game goes on
to "Ending"). A played check that continues its save
itself leaves that run's log as "continue.log": it is read instead of
continuing again. For each:
1. The run's last save: its log's last "Saved game: hash H stored on day D,
   L as a load makes it" (H over the save's bytes, L over the game that a
   load of those bytes into systems of their own makes, written again).
   Every save's H equals its L: the load makes the game the save holds.
2. The profile on disk, read by the independent reader of the saved-games
   record (ostrak_saved_games_fixture.py): its current save hashes to H
   (zlib's CRC-32 of the save's buffers and flags as stored), or to the
   last save of the played check's own continue run.
3. `--continue` on a copy of the documents, loading and leaving (or the
   played check's own continue run): the log's
   first "Saved game: hash L' loaded on day D', R as read" has R = H (the
   save read back whole), L' = L (the running game, written again right
   after the load, is the saved game as a load makes it, with nothing left
   from before the load) and D' = D.
4. The continued game stores its morning again, at the moment its save was
   taken: that first save after the load hashes as the save it loaded (the
   log names each buffer that differs, "the re-stored ... differs"), on the
   same day.
5. The raid days: the rules' next raid days in force when the played run
   saved (its last "Raids: rule N (days A to B) next on day X, ..." line of
   each rule before that save) are the days the continued game keeps ("...,
   kept from the save"), not days drawn again.
6. The continue run logs no "WARNING", "error" or Lua error (the video's
   resync notice among them: on the game clock its picture and sound keep
   together), nor any of the
   faults every played check reads (ostrak_log_checks.py); the played runs
   are their own checks' to read.
The continue runs play concurrently.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ostrak_log_checks import log_faults  # noqa: E402
STORED = re.compile(r"^Saved game: hash ([0-9a-f]{8}) stored on day (\d+), ([0-9a-f]{8}) as a load makes it$")
LOADED = re.compile(r"^Saved game: hash ([0-9a-f]{8}) loaded on day (\d+), ([0-9a-f]{8}) as read$")
CAPTURED = re.compile(r"^Saved game: random state drawn again from hash [0-9a-f]{8}$")
RAIDS = re.compile(r"^Raids: rule (\d+) \(days (\d+) to (\d+)\) next on day (\d+), (.+)$")
# The continue run waits for the game state (and for "Game", the morning
# that stores the game again) and leaves.
SCRIPT = "wait-for state %s 900\nwait 5\n"
MORNING = "wait-for state Game 900\nwait-for state DayBegin 900\nwait 5\n"


def faults(log):
    """Lines that report a fault: a warning, an error or a Lua error."""
    return [l for l in log if ("WARNING" in l or re.search(r"\berror\b", l, re.IGNORECASE) or
                               re.search(r"\.lua:\d+:", l))]


def disk_hash(documents):
    """The hash of the profile's current save, by the independent reader; the
    newer of the record's two files when both are there."""
    best = None
    folder = os.path.join(documents, "iPhoneDefUser")
    for name in ("narrelsavedgames_cloud_release", "narrelsavedgames_cloud_release.alt"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        facts = subprocess.run([sys.executable, os.path.join(HERE, "ostrak_saved_games_fixture.py"), "read", path],
                               capture_output=True, text=True).stdout.splitlines()
        stamp = [int(l.split()[1]) for l in facts if l.startswith("stamp ")]
        hashes = [l.split()[1] for l in facts if l.startswith("hash ")]
        if stamp and hashes and "crc 1" in facts and (best is None or stamp[0] > best[0]):
            best = (stamp[0], hashes[0])
    return best[1] if best else None


def check(ostrak, sample, work, name, run, state):
    problems = []
    # The played run's log: "play.log", or named after the run ("arrivals.log").
    path = os.path.join(run, "play.log")
    if not os.path.exists(path):
        path = os.path.join(run, name.lower() + ".log")
    with open(path) as f:
        played = f.read().splitlines()
    stored = [m for m in (STORED.match(l) for l in played) if m]
    if not stored:
        return ["%s: the played run logs no save" % name]
    saved, day, as_loaded = stored[-1].group(1), int(stored[-1].group(2)), stored[-1].group(3)
    # What is saved reads back as it was: every save's load makes the game
    # the save holds, byte for byte (the log names the parts that differ).
    for m in stored:
        if m.group(1) != m.group(3):
            problems.append("%s: the save of day %s hashes to %s, its load makes %s: %s" %
                            (name, m.group(2), m.group(1), m.group(3),
                             [l for l in played if "differs from the save's as loaded" in l][:3]))
    own = os.path.join(run, "continue.log")
    if os.path.exists(own):
        # The played check continued the save itself: its run is read, and
        # the profile holds what that run saved last.
        with open(own) as f:
            log = f.read().splitlines()
        later = [m for m in (STORED.match(l) for l in log) if m]
        on_disk = disk_hash(os.path.join(run, "documents"))
        if on_disk != (later or stored)[-1].group(1):
            problems.append("%s: the profile's save hashes to %s, the last save logged %s" %
                            (name, on_disk, (later or stored)[-1].group(1)))
    else:
        on_disk = disk_hash(os.path.join(run, "documents"))
        if on_disk != saved:
            problems.append("%s: the profile's save hashes to %s, the last save logged %s" % (name, on_disk, saved))
        here = os.path.join(work, name)
        shutil.rmtree(here, ignore_errors=True)
        shutil.copytree(os.path.join(run, "documents"), os.path.join(here, "documents"))
        script = os.path.join(here, "continue.play")
        with open(script, "w") as f:
            f.write(MORNING if state == "Game" else SCRIPT % state)
        env = dict(os.environ)
        env.setdefault("ALSOFT_DRIVERS", "null")
        done = subprocess.run([ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
                               os.path.join(here, "documents"), "--size", "640x360", "--device", "null",
                               "--continue", "--play", script], capture_output=True, text=True, env=env, timeout=600)
        log = (done.stdout + done.stderr).splitlines()
        with open(os.path.join(here, "continue.log"), "w") as f:
            f.write("\n".join(log))
        if done.returncode != 0:
            problems.append("%s: the continue run exits %d" % (name, done.returncode))
    loaded = [m for m in (LOADED.match(l) for l in log) if m]
    print("%s: saved %s on day %d; loaded %s" % (name, saved, day, loaded[0].group(0) if loaded else "nothing"))
    if not any(l.startswith("Game start: continue") for l in log) or not loaded:
        problems.append("%s: the continue run loads nothing:\n%s" % (name, "\n".join(log[-30:])))
    else:
        live, loaded_day, read = loaded[0].group(1), int(loaded[0].group(2)), loaded[0].group(3)
        if read != saved:
            problems.append("%s: the save read back hashes to %s, not %s" % (name, read, saved))
        if live != as_loaded:
            problems.append("%s: the loaded game hashes to %s, a load of the saved one makes %s:\n%s" %
                            (name, live, as_loaded, "\n".join(l for l in log if " differs from the save's" in l)))
        if loaded_day != day:
            problems.append("%s: loaded on day %d, saved on day %d" % (name, loaded_day, day))
    if loaded:
        problems += resaved(name, log, saved, day, state)
    problems += raid_days(name, played, log)
    problems += ["%s: the continue run logs %r" % (name, l) for l in faults(log)[:5]]
    problems += ["%s: the continue run: %s" % (name, fault) for fault in log_faults(log)]
    return problems


def resaved(name, log, saved, day, state):
    """The continued game's first save, at the moment of the save it loaded,
    stores that save again byte for byte."""
    at = next(i for i, l in enumerate(log) if LOADED.match(l))
    again = [m for m in (STORED.match(l) for l in log[at:]) if m]
    if not again:
        return ["%s: the continued game stores nothing after its load" % name] if state == "Game" else []
    differs = [l for l in log[at:] if "re-stored" in l]
    problems = []
    if again[0].group(1) != saved or again[0].group(3) != saved or int(again[0].group(2)) != day:
        problems.append("%s: stored again on day %s as %s (as a load makes it %s), the save it loaded: %s on day %d%s" %
                        (name, again[0].group(2), again[0].group(1), again[0].group(3), saved, day,
                         "".join("\n  " + l for l in differs)))
    elif differs:
        problems.append("%s: the continued game's save differs: %s" % (name, differs))
    return problems


def raid_days(name, played, log):
    """The continued game keeps the raid days the played run saved."""
    # The save's moment is its capture, on the game thread (its random state
    # is drawn again there); its "stored" line comes once the file is written.
    last = max((i for i, l in enumerate(played) if CAPTURED.match(l)), default=-1)
    before = {}
    for l in played[:last]:
        m = RAIDS.match(l)
        if m:
            before[m.group(1)] = m.group(1, 2, 3, 4)
    kept = [m for m in (RAIDS.match(l) for l in log) if m and m.group(5) == "kept from the save"]
    drawn = [m for m in (RAIDS.match(l) for l in log) if m]
    if not before:
        return []
    if not kept:
        return ["%s: the continued game keeps no raid days; it logs %s" % (name, [m.group(0) for m in drawn[:4]])]
    after = {m.group(1): m.group(1, 2, 3, 4) for m in kept}
    if after != before:
        return ["%s: the continued game's raid days %s, the played run saved %s" %
                (name, sorted(after.values()), sorted(before.values()))]
    print("%s: raid days kept: %s" % (name, ", ".join("rule %s next on day %s" % (r[0], r[3])
                                                      for r in sorted(after.values()))))
    return []


def main():
    ostrak, sample, work = sys.argv[1:4]
    runs = [(a.split("=") + ["Game"])[:3] for a in sys.argv[4:]]
    if not runs or any(a.count("=") not in (1, 2) for a in sys.argv[4:]):
        print("usage: %s OSTRAK SAMPLE_DIR WORK_DIR NAME=RUN_DIR[=STATE] ..." % sys.argv[0])
        return 2
    os.makedirs(work, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(runs)) as pool:
        results = list(pool.map(lambda r: check(ostrak, sample, work, *r), runs))
    problems = [p for result in results for p in result]
    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
