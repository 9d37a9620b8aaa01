#!/usr/bin/env python3
"""The host on damaged sample data: a clear message, no sanitizer report and
no line written per frame.

    ostrak_damaged_data_play.py OSTRAK SAMPLE_DIR WORK_DIR

Each case copies the compiled "common" folder, damages one thing, packs it
again with the container writer and starts a new game on it:
1. The main parameters' day lasting 0 s ("DayDurationInSeconds" 0, written
   in the compiled OstrakMainConfig.bin): the shelter's hour lasts no time,
   so the heaters' warming makes an infinite heat. 400 frames of the first
   day: the HUD says once that the heat is no finite number and shows the
   thermometer cut to its range; the day's missing time scale is said once.
2. The day's begin and end hours equal (a day of no hours): its missing
   time scale is said once.
3. An item action without a Lua class: the location's script offers its
   crates "SampleMissingAction" instead of their search. MainRoad.play is
   played to the night at the location; it stops where it waits for the
   search's button (exit 1, naming the line), and the log says once per
   crate that the class is unknown.
Every run: no "runtime error:" line (UBSan), no line written more than ten
times, and none of the other faults every played check reads
(ostrak_log_checks.py) beyond the case's own message.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ostrak_location_field_of_vision import SEED, WRITER, read_main_config  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402

HEAT = r"^HUD: the shelter's heat is \S+, not a finite number"
NO_SCALE = r"OstrakMainParams: day of %d hours in %d seconds has no time scale, using 1$"


def damaged_data(sample, work, name, damage):
    """The packed folder of a copy of the sample's data with `damage(common)`
    applied to its compiled "common" folder."""
    root = os.path.join(work, name)
    common, packed = os.path.join(root, "common"), os.path.join(root, "packed")
    shutil.copytree(os.path.join(sample, "data", "common"), common)
    shutil.copytree(os.path.join(sample, "packed"), packed)
    damage(common)
    subprocess.run([sys.executable, WRITER, common, os.path.join(packed, "common.dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return packed


def main_config(values):
    """A damage writing the main parameters' `values` ({key: (layout, value)})."""
    def damage(common):
        path = os.path.join(common, "OstrakMainConfig.bin")
        keys = read_main_config(path)
        with open(path, "r+b") as f:
            for key, (layout, value) in values.items():
                f.seek(keys[key][0])
                f.write(struct.pack(layout, value))
        changed = read_main_config(path)
        if any(changed[key][1] != value for key, (_, value) in values.items()):
            raise ValueError("the main parameters were not written")
    return damage


def missing_action_class(common):
    path = os.path.join(common, "scripts", "SampleLocationLoot.lua")
    with open(path) as f:
        text = f.read()
    damaged = text.replace('crate:AddAction("SampleSearchAction")', 'crate:AddAction("SampleMissingAction")')
    if damaged == text:
        raise ValueError("the location's script offers no search to replace")
    with open(path, "w") as f:
        f.write(damaged)


def play(ostrak, sample, work, name, packed, arguments):
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    command = [ostrak, "--headless", "--device", "null", "--data", packed, "--documents",
               os.path.join(work, name, "documents"), "--new-game", "SampleScenario", "--uncapped"] + arguments
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = (done.stdout + done.stderr).splitlines()
    with open(os.path.join(work, name, "play.log"), "w") as f:
        f.write("\n".join(log))
    return done.returncode, log


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "firstday.play")
    with open(script, "w") as f:
        f.write("wait-for state ShelterDay 900\nwait 400\n")
    cases = [
        ("day of 0 s", main_config({"DayDurationInSeconds": ("<f", 0.0)}), ["--play", script], 0,
         [(HEAT, 1, 1), (NO_SCALE % (14, 0), 1, 1)]),
        ("day of no hours", main_config({"DayEndHour": ("<I", 7)}), ["--play", script], 0,
         [(NO_SCALE % (0, 1120), 1, 1)]),
        ("action without a class", missing_action_class,
         ["--play", os.path.join(sample, "play", "MainRoad.play")], 1,
         [(r"^Unknown LUA class SampleMissingAction", 1, 2),
          (r"^Ostrak: the script \S+MainRoad\.play stopped at line \d+: the element CrateNorth:SampleSearchAction "
           r"did not come", 1, 1)]),
    ]
    problems = []
    for title, damage, arguments, code, wanted in cases:
        name = re.sub(r"\W+", "-", title)
        packed = damaged_data(sample, work, name, damage)
        exit_code, log = play(ostrak, sample, work, name, packed, arguments)
        mine = []
        if exit_code != code:
            mine.append("exit %d, not %d" % (exit_code, code))
        for pattern, least, most in wanted:
            n = sum(1 for l in log if re.search(pattern, l))
            if not least <= n <= most:
                mine.append("%d line(s) %r, not %d to %d" % (n, pattern, least, most))
        mine += ["a sanitizer report: %s" % l for l in log if "runtime error:" in l][:3]
        mine += log_faults(log, exempt=[p for p, _, _ in wanted])
        print("%s: exit %d, %s" % (title, exit_code, "; ".join(mine) or "clean"))
        problems += ["%s: %s" % (title, p) for p in mine]
    if problems:
        print("\n".join(problems))
        print("logs kept in %s" % work)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
