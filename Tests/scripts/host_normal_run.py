#!/usr/bin/env python3
"""What a player meets in a plain run of the sample, headless and played on
the game clock (so the frames counted are the same on any machine):

  - the main menu's Quit ends the application: a tap on it ends the run
    with exit 0 within a second of the game's frames (35), though the play
    script would wait 700 frames more;
  - a new game's first half minute logs none of the lines that report a
    fault the run does not have: the container mount's "More than
    MAX_CONTAINER_FILE_NUM container files required" (the engine asks for
    more extra files than a mount holds at every mount) and the sound
    loader's "Playing WAV sound file" (the sample ships its short sounds as
    MS-ADPCM).

  host_normal_run.py HOST SAMPLE_DIR
SAMPLE_DIR holds "packed" (the compiled containers).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

NOISE = ["More than MAX_CONTAINER_FILE_NUM container files required", "Playing WAV sound file"]


def play(host, sample, work, name, steps, *options):
    script = os.path.join(work, name + ".play")
    with open(script, "w") as f:
        f.write("\n".join(steps) + "\n")
    command = [host, "--data", os.path.join(sample, "packed"), "--documents", os.path.join(work, name),
               "--headless", "--device", "null", "--skip-intro", "--play", script] + list(options)
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def main():
    host, sample = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="brenil_normal_run_")
    failures = []
    try:
        status, log = play(host, sample, work, "quit",
                           ["wait-for element BUTTON_QUIT 3000", "tap @BUTTON_QUIT", "wait 700"], "--frames", "3000")
        asked = re.search(r"^Ostrak: the game asked to end \(Quit\) at frame (\d+)", log, re.M)
        closed = re.search(r"^Ostrak: (\d+) frames in ", log, re.M)
        if status != 0:
            failures.append("the menu's Quit: exit %d, not 0" % status)
        if "gGame::Quit" not in log:
            failures.append("the menu's Quit was not tapped")
        if not asked or not closed:
            failures.append("the run did not end on the menu's Quit")
        elif int(closed.group(1)) - int(asked.group(1)) > 35:
            failures.append("the game ran %d frames after its Quit" % (int(closed.group(1)) - int(asked.group(1))))
        if "played through" in log:
            failures.append("the play went on after the Quit to its end")
        print("the menu's Quit: exit %d; %s" % (status, asked.group(0) if asked else "no end on the Quit"))

        status, log = play(host, sample, work, "newgame", ["wait 1000"], "--new-game", "SampleScenario")
        if status != 0:
            failures.append("the new game: exit %d, not 0" % status)
        for line in NOISE:
            count = log.count(line)
            print("the new game: %d line(s) \"%s\"" % (count, line))
            if count:
                failures.append("%d line(s) \"%s\"" % (count, line))
        if failures:
            print(log[-3000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
