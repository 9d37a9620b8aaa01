#!/usr/bin/env python3
"""The played sample shelter at 1334x750 on Mesa's software rasteriser,
headless: frames per second, the game thread's and the render thread's CPU
milliseconds per frame, the seconds from launch to the first playable frame
(the "Game" state entered in the shelter after a new game) and the peak
resident memory of the process.

    sample_shelter_benchmark.py OSTRAK [SHORT_SECONDS LONG_SECONDS] [--driver llvmpipe|softpipe]

Two runs of a new game, a short and a long one: the steady figures are the
long run's frames and thread times less the short run's, so that start-up,
loading and shutdown, alike in both, drop out. Thread times come from
/proc/PID/task/*/stat, read every 20 ms while the game runs (the game thread
is the unnamed one beside the main thread, the render thread "Renderer",
Mesa's rasteriser its "llvmpipe-N" workers); the renderer presents at most
35 frames a second;
the peak memory is the process's maximum resident set (wait4's rusage).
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

TICKS = os.sysconf("SC_CLK_TCK")


def thread_times(pid):
    """{(tid, name): cpu seconds} of the process's threads."""
    times = {}
    root = "/proc/%d/task" % pid
    try:
        tids = os.listdir(root)
    except OSError:
        return times
    for tid in tids:
        try:
            with open("%s/%s/stat" % (root, tid)) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        times[(int(tid), name)] = (int(fields[11]) + int(fields[12])) / TICKS
    return times


def main():
    args = sys.argv[1:]
    driver = "llvmpipe"
    if "--driver" in args:
        i = args.index("--driver")
        driver = args[i + 1]
        del args[i:i + 2]
    ostrak = args[0]
    short = float(args[1]) if len(args) > 1 else 10.0
    long = float(args[2]) if len(args) > 2 else 30.0
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER=driver, ALSOFT_DRIVERS="null")
    work = tempfile.mkdtemp(prefix="shelterbench")
    try:
        a = run(ostrak, short, env, work)
        b = run(ostrak, long, env, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    frames = b["frames"] - a["frames"]
    seconds = b["seconds"] - a["seconds"]
    print("sample shelter, new game, 1334x750, Mesa %s, headless" % driver)
    print("  steady frames per second:       %.1f (%d frames in %.1f s)" % (frames / seconds, frames, seconds))
    print("  game thread CPU per frame:      %.2f ms" % ((b["game"] - a["game"]) / frames * 1000.0))
    print("  render thread CPU per frame:    %.2f ms" % ((b["render"] - a["render"]) / frames * 1000.0))
    print("  Mesa's rasteriser threads:      %.2f ms" % ((b["raster"] - a["raster"]) / frames * 1000.0))
    print("  whole process CPU per frame:    %.2f ms" % ((b["whole"] - a["whole"]) / frames * 1000.0))
    print("  launch to first playable frame: %.2f s (short run %.2f s)" % (b["playable"], a["playable"]))
    print("  peak resident memory:           %.1f MiB (short run %.1f MiB)" % (b["peak_mib"], a["peak_mib"]))


def run(ostrak, seconds, env, work):
    """One new game of `seconds`; the child stays unreaped until wait4 collects its usage."""
    documents = os.path.join(work, "documents-%s" % seconds)
    launched = time.monotonic()
    process = subprocess.Popen([ostrak, "--new-game", "--seconds", str(seconds), "--device", "gles", "--headless",
                                "--size", "1334x750", "--documents", documents],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    playable = [None]
    closing = [None]

    def read_log():
        for raw in process.stderr:
            line = raw.decode("utf-8", "replace")
            if playable[0] is None and line.startswith("Game state entered in scene"):
                playable[0] = time.monotonic() - launched
            match = re.search(r"Ostrak: (\d+) frames in ([\d.]+) s", line)
            if match:
                closing[0] = (int(match.group(1)), float(match.group(2)))

    reader = threading.Thread(target=read_log)
    reader.start()
    last = {}
    while True:
        # WNOWAIT: the child stays a zombie, so wait4 still gets its usage.
        state = os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        if state is not None:
            break
        # Per thread the latest time: threads that ended keep their last one.
        last.update(thread_times(process.pid))
        time.sleep(0.02)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    reader.join()
    if not closing[0] or playable[0] is None:
        sys.exit("the host did not play (exit %d)" % process.returncode)
    game = sum(t for (tid, name), t in last.items() if name == "Ostrak" and tid != process.pid)
    render = sum(t for (tid, name), t in last.items() if name == "Renderer")
    raster = sum(t for (tid, name), t in last.items() if name.startswith(("llvmpipe", "softpipe")))
    whole = sum(last.values())
    return {"frames": closing[0][0], "seconds": closing[0][1], "game": game, "render": render,
            "raster": raster, "whole": whole,
            "playable": playable[0], "peak_mib": usage.ru_maxrss / 1024.0}


if __name__ == "__main__":
    main()
