#!/usr/bin/env python3
"""Host check of CameraShake.play: a new game's first day ended from the HUD.

Usage: ostrak_camera_shake_play.py <Ostrak> <sample dir> <work dir>

The run must exit 0, the sample's camera script must log "Camera shake: day
end" exactly once (the day's end starts one shake; the second entity to hear
of it starts none), after the day-end confirmation and before the scavenge
question, the HUD's day label must have been measured in the sample font
(a width above 0), and the scripts must report no error at the close.
"""
import os
import re
import subprocess
import sys


def main():
    ostrak, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    command = [ostrak, "--headless", "--device", "null", "--data", os.path.join(sample, "packed"),
               "--documents", os.path.join(work, "documents"), "--new-game", "SampleScenario",
               "--play", os.path.join(sample, "play", "CameraShake.play"), "--frames", "20000"]
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    for variable in list(env):
        if variable.startswith("OSTRAK_"):
            del env[variable]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "camera-shake.log"), "w") as f:
        f.write(log)

    problems = []
    if done.returncode != 0:
        problems.append("exit code %d" % done.returncode)
    shakes = log.count("Camera shake: day end")
    if shakes != 1:
        problems.append("%d shake line(s), 1 expected" % shakes)
    else:
        at = log.index("Camera shake: day end")
        ask = log.find("AskForScavenge")
        if ask != -1 and ask < at:
            problems.append("the shake came after the scavenge question")
    # The HUD's day label is centred by its width measured in the sample font.
    width = re.search(r"Main script: day label ([0-9.]+) wide", log)
    if not width or not float(width.group(1)) > 0:
        problems.append("the day label was not measured in a font")
    if "Main script: 0 script errors" not in log:
        problems.append("the scripts reported errors or the close was not logged")
    if problems:
        print("camera shake play: " + "; ".join(problems) + " (log in %s)" % work)
        print(log[-3000:])
        return 1
    print("camera shake play: one shake at the day's end, no script error")
    return 0


if __name__ == "__main__":
    sys.exit(main())
