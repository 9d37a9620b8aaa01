#!/usr/bin/env python3
"""Plays IdleNeeds.play headless: the first day of "SampleLeanTimes", nobody
ordered.

    ostrak_play_idle_needs.py OSTRAK SAMPLE_DIR WORK_DIR

Checked in the log:
  - exit 0; the game started "SampleLeanTimes";
  - the dwellers' needs branch said a hungry dweller goes to eat, then a
    dweller sat down to eat at the storage and the meal was consumed with
    its hunger level going down ("Item consumed: <dweller> uses one <food>
    ... Hungry <before> -> <after>");
  - no dweller was ordered anywhere before that meal.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import play  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402

NEED = "Dweller needs: a hungry dweller goes to eat"
SITS = re.compile(r"Main script: (\S+) sits down to eat at the Storage$")
MEAL = re.compile(r"Item consumed: (\S+) uses one (\S+) from the shelter's stock, (\d+) left; Hungry (\S+) -> ([-0-9.]+)")
ORDER = re.compile(r"Dweller \S+ ordered to ")


def main():
    ostrak, sample, work = sys.argv[1:4]
    returncode, lines = play(ostrak, sample, work, "IdleNeeds.play", timeout=600)
    problems = log_faults(lines) + promise_problems("IdleNeeds.play", lines)
    if returncode != 0:
        problems.append("exit status %d" % returncode)
    if not any(line.endswith("Game start: new game SampleLeanTimes") for line in lines):
        problems.append("the game did not start SampleLeanTimes")
    need = next((i for i, line in enumerate(lines) if line.endswith(NEED)), None)
    meal = None
    if need is None:
        problems.append("no dweller went to eat by itself")
    else:
        eater = None
        for i in range(need + 1, len(lines)):
            sits = SITS.search(lines[i])
            if sits and eater is None:
                eater = sits.group(1)
            found = MEAL.search(lines[i])
            if found and eater is not None and found.group(1) == eater:
                meal = (i, found.groups())
                break
        if meal is None:
            problems.append("after the need, no dweller sat down and ate (eater %r)" % eater)
        else:
            _, (who, food, left, before, after) = meal
            if not float(after) < float(before):
                problems.append("%s's hunger did not go down: %s -> %s" % (who, before, after))
            orders = [line for line in lines[:meal[0]] if ORDER.search(line)]
            if orders:
                problems.append("orders before the meal: %r" % orders[:3])
    if problems:
        print("\n".join(problems))
        print("log kept in %s" % os.path.join(work, "play.log"))
        return 1
    print("%s ate one %s on its own (%s left), hunger %s -> %s" % meal[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
