#!/usr/bin/env python3
"""Runs the host with the local Game Center stand-in ("--game-center fake")
and a script of platform events that delivers the local player's challenge
events once the player has signed in.

    ostrak_gamecenter_challenges.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log: exit 0; each challenge event reaches the challenge
delegate the sign-in gave the challenge-event handler, which logs its kind
and message, in the order delivered.
"""
import os
import shutil
import subprocess
import sys

EVENTS = """\
2 challenge received Survive three days
challenge completed Survive three days
challenge remote-completed Outlast the winter
"""
EXPECTED = [
    "localPlayerDidReceiveChallenge with message: Survive three days",
    "localPlayerDidCompleteChallenge with message: Survive three days",
    "remotePlayerDidCompleteChallenge with message: Outlast the winter",
]


def main():
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    events = os.path.join(work, "challenges.events")
    with open(events, "w") as f:
        f.write(EVENTS)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    done = subprocess.run([ostrak, "--headless", "--device", "null", "--skip-intro", "--data",
                           os.path.join(sample, "packed"), "--documents", os.path.join(work, "documents"),
                           "--game-center", "fake", "--events", events, "--frames", "140"],
                          capture_output=True, text=True, env=env, timeout=600)
    lines = [line.strip() for line in (done.stdout + done.stderr).splitlines()]
    with open(os.path.join(work, "run.log"), "w") as f:
        f.write("\n".join(lines))
    problems = []
    if done.returncode != 0:
        problems.append("exit status %d" % done.returncode)
    seen = [line for line in lines if "Challenge with message: " in line]
    if seen != EXPECTED:
        problems.append("challenge lines %r, expected %r" % (seen, EXPECTED))
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "run.log"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
