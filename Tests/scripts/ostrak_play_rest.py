#!/usr/bin/env python3
"""Plays Rest.play headless: the first day in the shelter, nobody ordered.

    ostrak_play_rest.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log:
  - exit 0; both stools were given their rest action;
  - the first two rests ("<dweller> rests on <stool>") are two different
    dwellers on the two stools: each found a stool the other had not
    reserved (the sample's third dweller waits until a stool is free);
  - a stool never holds two dwellers: each rest on it ends before the next
    begins there, and every rest that began also ended.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play  # noqa: E402

REST = re.compile(r"Main script: (\S+) rests on (\S+)$")
ENDED = re.compile(r"Main script: the rest on (\S+) ends$")


def main():
    ostrak, sample, work = sys.argv[1:4]
    returncode, lines = play(ostrak, sample, work, "SampleScenario", "Rest.play")
    problems = []
    if returncode != 0:
        problems.append("exit status %d" % returncode)
    for stool in ("Stool01", "Stool02"):
        if "Main script: %s offers a rest" % stool not in lines:
            problems.append("%s was not given its rest action" % stool)
    rests = []
    seated = {}
    for line in lines:
        begun, ended = REST.search(line), ENDED.search(line)
        if begun:
            dweller, stool = begun.groups()
            rests.append((dweller, stool))
            if stool in seated:
                problems.append("%s sits on %s beside %s" % (dweller, stool, seated[stool]))
            seated[stool] = dweller
        elif ended:
            if seated.pop(ended.group(1), None) is None:
                problems.append("a rest on %s ends that never began" % ended.group(1))
    first = rests[:2]
    if len(first) != 2 or len(set(d for d, _ in first)) != 2 or set(s for _, s in first) != {"Stool01", "Stool02"}:
        problems.append("expected two dwellers on the two stools first, saw %r" % rests)
    if seated:
        problems.append("rests never ended: %r" % seated)
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "play.log"))
        return 1
    print("rests: %s" % ", ".join("%s on %s" % r for r in rests))
    return 0


if __name__ == "__main__":
    sys.exit(main())
