#!/usr/bin/env python3
"""Runs the game host on sample data whose shelter script never returns
(`while true do end` on a tick of the played shelter) and checks that the
host still ends as asked, whatever the game thread is doing:
  - SIGTERM and SIGINT sent while the script loops end the process within
    a second of the signal (the loop has held the thread for a second
    already, so at once);
  - "--seconds 5" ends it within a second of the run's end;
  - "--frames 100", whose frames never come while the script loops, ends it
    as "--seconds" does once a hundred frames' time at the frame cap has
    passed and the loop has held the thread for FRAME_HELD seconds;
each run reports that the game thread did not answer, leaves no sanitizer
report, and the player's profile records written before are still whole
(checked by an independent reader).
A loop at load time holds the game thread before its first frame, in one
script call: in the main script's chunk ("Main.lua", run as the engine
starts) and in the shelter's scene script's chunk (run as the scene loads).
"--frames 250" ends each as it ends the loop in a tick: exit 1 with the
same reason, once the frames' time has passed and the loop has held the
thread for FRAME_HELD seconds.
The checks allow up to BOUND seconds where the host takes one, measured to
the host's last line, written as it ends. These runs are on the machine's
clock (a signal, --seconds and --frames at the cap are wall-clock limits),
where a loaded machine delays the watcher's 20 ms polls, not that line.
The process must be gone within a minute: the kernel's teardown of a
sanitizer build's memory (half a gigabyte) takes a second on two cores with
eight busy loops and more on a saturated machine.
A host that waits for the game thread never ends and fails it.

  ostrak_stuck_script.py HOST SAMPLE_DIR
SAMPLE_DIR holds "data" (the compiled folders) and "packed" (the containers).
"""
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
PROFILE = "iPhoneProfiles"
RECORDS = ["iPhoneDefUser/narrelgamelog_cloud_release", "iPhoneDefUser/narrelgamehistory_cloud_release",
           "iPhoneDefUser/narrelachievements_cloud_release", "iPhoneDefUser/narrelsavedgames_cloud_release"]
MARK = "Stuck check: the shelter script loops for ever"
LOAD_MARK = "Stuck check: a script loops at load time"
LOAD_FRAMES = 250
LOAD_LOOP = """
SampleData.Log("%s")
while true do end
""" % LOAD_MARK
BOUND = 3.0
LIMIT = 5.0
FRAMES = 100
FRAME_CAP = 35.0
FRAME_HELD = 5.0

STUCK_TICK = """
local stuckTicks = 0
local tickBeforeStuck = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    tickBeforeStuck(self)
    stuckTicks = stuckTicks + 1
    if stuckTicks == 3 then
        SampleData.Log("%s")
        while true do end
    end
end
""" % MARK


def stuck_data(root, sample):
    packed = os.path.join(root, "stuck", "packed")
    shutil.copytree(os.path.join(sample, "packed"), packed)
    scenes = os.path.join(root, "stuck", "scenes")
    shutil.copytree(os.path.join(sample, "data", "scenes"), scenes)
    with open(os.path.join(scenes, "SampleShelter.lua"), "a") as f:
        f.write(STUCK_TICK)
    subprocess.run([sys.executable, WRITER, scenes, os.path.join(packed, "scenes.dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return packed


def held_run_problems(returncode, err):
    """What a run that a held game thread ended does wrong: it exits 1 with
    the watcher's reason, and without a sanitizer report."""
    problems = []
    if returncode != 1:
        problems.append("exit %s" % returncode)
    if "did not answer the close" not in err:
        problems.append("no message on the held game thread")
    if "AddressSanitizer" in err or "runtime error:" in err:
        problems.append("sanitizer report")
    return problems


def load_stuck_data(root, sample, folder, script):
    """The packed data with a loop at the end of the chunk of `script` in
    the container `folder`."""
    packed = os.path.join(root, "load-" + folder, "packed")
    shutil.copytree(os.path.join(sample, "packed"), packed)
    source = os.path.join(root, "load-" + folder, folder)
    shutil.copytree(os.path.join(sample, "data", folder), source)
    with open(os.path.join(source, script), "a") as f:
        f.write(LOAD_LOOP)
    subprocess.run([sys.executable, WRITER, source, os.path.join(packed, folder + ".dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return packed


def load_time_cases(host, sample, root):
    """Loops at load time end by --frames; the failed labels."""
    failures = []
    for label, folder, script in [("a loop in Main.lua", "common", os.path.join("scripts", "Main.lua")),
                                  ("a loop in the scene's chunk", "scenes", "SampleShelter.lua")]:
        data = load_stuck_data(root, sample, folder, script)
        documents = os.path.join(root, "documents-load-" + folder)
        run = Run([host, "--scene", "SampleShelter", "--device", "null", "--headless", "--data", data,
                   "--documents", documents, "--frames", str(LOAD_FRAMES)], LOAD_MARK)
        problems = []
        looped = run.wait_for_mark(300)
        ended = run.wait(120 if looped else 1)
        if not looped:
            problems.append("the script never looped")
        elif ended is None:
            problems.append("still running two minutes after the loop began")
        elif ended - run.mark_time > LOAD_FRAMES / FRAME_CAP + FRAME_HELD + BOUND:
            problems.append("ended %.1f s after the loop began" % (ended - run.mark_time))
        err = run.log()
        problems += held_run_problems(run.process.returncode, err)
        took = "" if not looped or ended is None else " (ended %.2f s after the loop began)" % (ended - run.mark_time)
        print("--frames %d, %s: %s%s" % (LOAD_FRAMES, label, "; ".join(problems) if problems else "ok", took))
        if problems:
            failures.append(label)
            print(err[-4000:])
    return failures


def record_reads(path):
    out = subprocess.run([sys.executable, os.path.join(HERE, "gamer_profile_fixture.py"), "read", path],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    fields = out.stdout.decode().split()
    return out.returncode == 0 and len(fields) > 4 and fields[4] == "1"


class Run:
    """The host with its standard error read as it comes, each line timed."""

    def __init__(self, args, mark=MARK):
        self.mark = mark
        self.started = time.monotonic()
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.lines = []
        self.mark_time = None
        self.end_time = None  # when the host's last line came: it has decided to end
        self.reader = threading.Thread(target=self.read)
        self.reader.start()

    def read(self):
        for raw in self.process.stderr:
            line = raw.decode("utf-8", "replace")
            self.lines.append(line)
            if self.mark_time is None and self.mark in line:
                self.mark_time = time.monotonic()
            if self.end_time is None and "the process ends without it" in line:
                self.end_time = time.monotonic()

    def wait_for_mark(self, timeout):
        end = time.monotonic() + timeout
        while self.mark_time is None and time.monotonic() < end and self.process.poll() is None:
            time.sleep(0.05)
        return self.mark_time is not None

    def wait(self, timeout):
        """The moment the host ended, as its last line shows it (the kernel's
        teardown of the process's memory after that, half a gigabyte in a
        sanitizer build, takes seconds more on a saturated machine and is
        not the host's doing); None when it did not end within `timeout`."""
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            self.reader.join()
            return None
        reaped = time.monotonic()
        self.reader.join()
        return self.end_time if self.end_time is not None else reaped

    def log(self):
        return "".join(self.lines)


def main():
    host, sample = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="brenil_stuck_script_")
    failures = []
    try:
        # A played game leaves the profile's records and a save.
        played = os.path.join(root, "played")
        run = subprocess.run([host, "--new-game", "--frames", "150", "--device", "null", "--headless", "--data",
                              os.path.join(sample, "packed"), "--documents", played],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        missing = [r for r in RECORDS if not record_reads(os.path.join(played, r))]
        if run.returncode != 0 or missing:
            print("the played game: exit %d, records not whole: %s" % (run.returncode, missing))
            print(run.stderr.decode("utf-8", "replace")[-3000:])
            return 1
        data = stuck_data(root, sample)

        cases = [("SIGTERM", signal.SIGTERM, []), ("SIGINT", signal.SIGINT, []),
                 ("--seconds %g" % LIMIT, None, ["--seconds", "%g" % LIMIT]),
                 ("--frames %d" % FRAMES, None, ["--frames", "%d" % FRAMES])]
        reach = 0.0  # the latest any signal case's loop began after its launch
        for label, sig, limit in cases:
            if limit and limit[0] == "--seconds" and reach > LIMIT - 1.0:
                # On the machine's clock a loaded machine may not reach the
                # shelter's script within the limit, and the run then ends as
                # any run does: the limit is one the loop begins within:
                # twice the latest start seen.
                loaded = float(math.ceil(2.0 * reach))
                print("the loop began %.1f s after launch; --seconds %g instead" % (reach, loaded))
                label, limit = "--seconds %g" % loaded, ["--seconds", "%g" % loaded]
            # The run's end in seconds: a frame limit's frames at the cap.
            run_limit = None if not limit else float(limit[1]) if limit[0] == "--seconds" else \
                float(limit[1]) / FRAME_CAP
            documents = os.path.join(root, "documents-" + label.strip("-").replace(" ", "-"))
            shutil.copytree(played, documents)
            before = {r: open(os.path.join(documents, r), "rb").read() for r in RECORDS}
            run = Run([host, "--scene", "SampleShelter", "--device", "null", "--headless", "--data", data,
                       "--documents", documents] + (limit or ["--frames", "1000000"]))
            problems = []
            took = ""
            if not run.wait_for_mark(300):
                problems.append("the script never looped")
            elif sig is not None:
                reach = max(reach, run.mark_time - run.started)
                # Let the loop hold the thread, then ask the host to end.
                time.sleep(1.0)
                moment = time.monotonic()
                run.process.send_signal(sig)
                ended = run.wait(60)
                took = "" if ended is None else " (ended %.2f s after the signal)" % (ended - moment)
                if ended is None:
                    problems.append("still running a minute after %s" % label)
                elif ended - moment > BOUND:
                    problems.append("ended %.1f s after %s" % (ended - moment, label))
            else:
                # The run's clock starts before the game thread does, so its
                # end lies between the launch plus the limit and the loop's
                # first sign plus the limit.
                ended = run.wait(120)
                took = "" if ended is None else " (ended %.2f s after launch, the loop from %.2f s)" % (
                    ended - run.started, run.mark_time - run.started)
                # A frame limit's time may pass before the loop begins: the
                # run then ends FRAME_HELD seconds into the loop.
                if limit[0] == "--seconds" and run.mark_time - run.started >= run_limit:
                    problems.append("the loop began after the run's end (%.1f s)" % (run.mark_time - run.started))
                if ended is None:
                    problems.append("still running two minutes after the run's end")
                elif ended - run.mark_time > max(run_limit, FRAME_HELD if limit[0] == "--frames" else 1.0) + \
                        BOUND:
                    problems.append("ended %.1f s after the loop began" % (ended - run.mark_time))
                elif ended - run.started < run_limit:
                    problems.append("ended before its limit, after %.1f s" % (ended - run.started))
            if run.process.returncode is None:
                run.process.kill()
                run.wait(10)
            err = run.log()
            problems += held_run_problems(run.process.returncode, err)
            for record in RECORDS:
                path = os.path.join(documents, record)
                if not record_reads(path):
                    problems.append("%s not whole afterwards" % record)
                elif open(path, "rb").read() != before[record]:
                    problems.append("%s changed" % record)
            print("%s: %s%s" % (label, "; ".join(problems) if problems else "ok", took))
            if problems:
                failures.append(label)
                print(err[-4000:])
        failures += load_time_cases(host, sample, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
