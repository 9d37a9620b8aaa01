#!/usr/bin/env python3
"""The played sample shelter at 1334x750 on Mesa's software rasteriser,
headless with every frame drawn (--draw-unseen-frames: a headless run
otherwise draws only the frames it writes, and would count frames nobody
drew): frames drawn per second, each thread's CPU milliseconds per frame, the
seconds from launch to the first playable frame (the "Game" state entered in
the shelter after a new game) and the peak resident memory of the process.

    sample_shelter_benchmark.py OSTRAK [MEASURE_AFTER SECONDS] [--driver llvmpipe|softpipe]
                                [--cores LIST] [--play FILE [--scenario NAME] [--until TEXT]
                                [--measure-from REGEX]] [--runs N] [--logs DIR]

Each run is one new game (or, with --play, the played script from a new game
of --scenario, SampleScenario unless given). --until plays the script only up
to its first line that begins with TEXT (a comment that opens a part of the
play), so that the run ends there. --measure-from starts the measured window
at a moment of the play rather than a fixed time: a probe run (as the game
presents) finds the first log line matching REGEX and its seconds after the
game first took input, and every measured run uses them as MEASURE_AFTER.
For the three sample days' busiest day (the trader at the door, the trade):

    sample_shelter_benchmark.py OSTRAK --play SampleData/play/ThreeDays.play \
        --scenario SampleThreeDays --until "# The second night" \
        --measure-from "^Day begin: day 2 starts in the shelter"

The host itself measures: from MEASURE_AFTER seconds
(default 12) after the game first takes input to the end of the run, it logs
the frames presented and the frames drawn per whole second, side by side, and
every thread's CPU time from the kernel's per-thread counters
(--measure-after), so nothing is subtracted between runs and no figure can
come out negative. The figures reported are of frames drawn; a run that
presented frames it did not draw fails the benchmark. SECONDS (default 32) bounds
a new game's run; a played script runs until it is through.

Two runs per round: as the game presents (at most 35 frames a second) and
uncapped (--uncapped), whose frame rate and CPU per frame show the headroom
the cap hides. --cores pins the runs (taskset), --runs repeats the rounds and
reports each. Each run's frames drawn in every whole second of the window
are printed in turn, with the count of seconds that drew none, so that a
stall or a burst shows where it came; --logs keeps each run's log in DIR
(capped-N.log, uncapped-N.log; each line after the seconds since launch). The machine's load average is printed before every run: on a
shared machine the frame rates vary with it, the CPU per frame much less.
Threads: "Ostrak" is the game thread, "Renderer" the render thread, "llvmpipe"
Mesa's rasteriser workers (as many as the cores the process may use, unless
LP_NUM_THREADS says otherwise), "main" the host's own thread; helper threads
that a library starts carry the name of the thread that started them, and are
counted with it.
Beside it, the empty scene of the same size through the renderer is the
Google Benchmark BM_RendererFrame1334x750 (scripts/bench.sh).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

WINDOW_RE = re.compile(r"Ostrak: from [\d.]+ s after the game first took input: (\d+) frames presented and (\d+) "
                       r"drawn in ([\d.]+) s, [\d.]+ and ([\d.]+) frames per second \(whole seconds: median "
                       r"[\d.]+ and ([\d.]+), lowest \d+ and (\d+), highest \d+ and (\d+)")
SECONDS_RE = re.compile(r"Ostrak: from [\d.]+ s after the game first took input: frames presented/drawn in each whole "
                        r"second:(( \d+/\d+)*)")
CPU_RE = re.compile(r"Ostrak: from [\d.]+ s after the game first took input: CPU ms per frame presented: (.*)")


def parse_cpu(text):
    """{group: ms per frame} of the host's CPU line."""
    groups = {}
    for item in text.split(","):
        match = re.match(r"\s*(.+?)(?: \((\d+) threads\))? ([\d.]+)$", item.strip())
        if match:
            name = match.group(1) + (" (%s threads)" % match.group(2) if match.group(2) else "")
            groups[name] = float(match.group(3))
    return groups


def run(ostrak, options, env, work, uncapped):
    """One run; the child stays unreaped until wait4 collects its usage."""
    documents = tempfile.mkdtemp(prefix="documents", dir=work)
    # The intro videos are left out: the start-up measured is the game's.
    command = list(options["prefix"]) + [ostrak, "--device", "gles", "--headless", "--draw-unseen-frames",
                                         "--size", "1334x750",
                                         "--documents", documents, "--measure-after", str(options["after"]),
                                         "--skip-intro"]
    if options["play"]:
        command += ["--new-game", options["scenario"], "--play", options["play"]]
    else:
        command += ["--new-game", "--seconds", str(options["seconds"])]
    if uncapped:
        command.append("--uncapped")
    launched = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    result = {"playable": None, "window": None, "cpu": None, "marked": None, "per_second": []}
    log = open(os.path.join(options["logs"], "%s-%d.log" % ("uncapped" if uncapped else "capped", options["round"])),
               "w") if options["logs"] else None
    mark = re.compile(options["measure_from"]) if options["measure_from"] else None

    def read_log():
        for raw in process.stderr:
            line = raw.decode("utf-8", "replace")
            if log:
                log.write("%.3f %s" % (time.monotonic() - launched, line))
            if result["playable"] is None and line.startswith("Game state entered in scene"):
                result["playable"] = time.monotonic() - launched
            if mark and result["marked"] is None and result["playable"] is not None and mark.search(line):
                result["marked"] = time.monotonic() - launched - result["playable"]
            match = WINDOW_RE.search(line)
            if match:
                result["window"] = match.groups()
            match = SECONDS_RE.search(line)
            if match:
                result["per_second"] = [int(pair.split("/")[1]) for pair in match.group(1).split()]
            match = CPU_RE.search(line)
            if match:
                result["cpu"] = parse_cpu(match.group(1))

    reader = threading.Thread(target=read_log)
    reader.start()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    reader.join()
    if log:
        log.close()
    if not result["window"] or not result["cpu"] or result["playable"] is None:
        sys.exit("the host did not play or measure (exit %d): %s" % (process.returncode, " ".join(command)))
    presented, drawn, seconds, fps, median, lowest, highest = result["window"]
    # (A frame in the middle of its present at either end of the window may
    # count as drawn and not yet presented.)
    if abs(int(drawn) - int(presented)) > 1:
        sys.exit("the host drew %s of the %s frames it presented: the frame rate would count frames nobody drew "
                 "(%s)" % (drawn, presented, " ".join(command)))
    result.update(frames=int(drawn), seconds=float(seconds), fps=float(fps), median=float(median),
                  lowest=int(lowest), highest=int(highest), peak_mib=usage.ru_maxrss / 1024.0)
    return result


def report(label, r):
    print("  %s: %.1f frames drawn per second (whole seconds: median %.1f, lowest %d, highest %d; %d frames drawn, "
          "all presented, in %.1f s)" % (label, r["fps"], r["median"], r["lowest"], r["highest"], r["frames"],
                                        r["seconds"]))
    groups = sorted(item for item in r["cpu"].items() if item[0] != "all threads")
    print("    CPU ms per frame drawn: " + ", ".join("%s %.2f" % item for item in groups) +
          "; all threads %.2f" % r["cpu"].get("all threads", 0.0))
    print("    launch to first playable frame %.2f s, peak resident memory %.1f MiB" % (r["playable"], r["peak_mib"]))
    # Every whole second, so that a stall (a second without a frame) or a
    # burst shows where it came.
    stalls = sum(1 for count in r["per_second"] if count == 0)
    print("    frames drawn in each whole second: %s%s" % (" ".join(str(c) for c in r["per_second"]),
                                                       "; %d second(s) drew no frame" % stalls if stalls else ""))


def main():
    args = sys.argv[1:]
    options = {"driver": "llvmpipe", "prefix": [], "play": None, "runs": 1, "scenario": "SampleScenario",
               "until": None, "measure_from": None, "logs": None, "round": 0}
    for flag in ("--driver", "--cores", "--play", "--runs", "--scenario", "--until", "--measure-from", "--logs"):
        if flag in args:
            i = args.index(flag)
            value = args[i + 1]
            del args[i:i + 2]
            if flag == "--driver":
                options["driver"] = value
            elif flag == "--cores":
                options["prefix"] = ["taskset", "-c", value]
            elif flag == "--play":
                options["play"] = os.path.abspath(value)
            elif flag == "--scenario":
                options["scenario"] = value
            elif flag == "--until":
                options["until"] = value
            elif flag == "--measure-from":
                options["measure_from"] = value
            elif flag == "--logs":
                options["logs"] = os.path.abspath(value)
                os.makedirs(options["logs"], exist_ok=True)
            else:
                options["runs"] = max(1, int(value))
    if not args:
        sys.exit(__doc__)
    ostrak = args[0]
    options["after"] = float(args[1]) if len(args) > 1 else 12.0
    options["seconds"] = float(args[2]) if len(args) > 2 else options["after"] + 20.0
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER=options["driver"], ALSOFT_DRIVERS="null")
    work = tempfile.mkdtemp(prefix="shelterbench")
    played = options["play"]
    if played and options["until"]:
        # The script up to the part named; the rest of the game is not played.
        with open(played) as f:
            lines = f.readlines()
        cut = next((i for i, l in enumerate(lines) if l.startswith(options["until"])), None)
        if cut is None:
            sys.exit("%s has no line beginning with %r" % (played, options["until"]))
        options["play"] = os.path.join(work, os.path.basename(played))
        with open(options["play"], "w") as f:
            f.writelines(lines[:cut])
    if (options["until"] or options["measure_from"]) and not played:
        sys.exit("--until and --measure-from need --play")
    try:
        if options["measure_from"]:
            load = os.getloadavg()
            probe = run(ostrak, dict(options, after=0.0), env, work, False)
            if probe["marked"] is None:
                sys.exit("no log line matched %r in the probe run" % options["measure_from"])
            options["after"] = probe["marked"]
            print("  (probe run, load average %.2f %.2f %.2f: %r came %.1f s after the first input)"
                  % (load + (options["measure_from"], probe["marked"])))
        print("sample shelter, %s, 1334x750, Mesa %s, headless, every frame drawn%s; measured from %.1f s after the "
              "first input"
              % ("played %s%s, scenario %s" % (os.path.basename(played), " up to %r" % options["until"]
                                               if options["until"] else "", options["scenario"])
                 if played else "new game", options["driver"],
                 (", cores " + options["prefix"][2]) if options["prefix"] else "", options["after"]))
        for round_index in range(options["runs"]):
            for uncapped in (False, True):
                load = os.getloadavg()
                r = run(ostrak, dict(options, round=round_index + 1), env, work, uncapped)
                label = "uncapped" if uncapped else "capped at 35"
                if options["runs"] > 1:
                    label = "round %d, %s" % (round_index + 1, label)
                print("  (load average before the run: %.2f %.2f %.2f)" % load)
                report(label, r)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
