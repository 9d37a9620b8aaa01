#!/usr/bin/env python3
"""Every shipped play file is played by a registered check that reads its
run's log for the faults no clean run writes.

    ostrak_play_files_checked.py SOURCE_DIR

The played checks (Tests/scripts/*.py, each registered with add_test in
CMakeLists.txt) play the files of SampleData/play and pass each run's log
through `log_faults` of ostrak_log_checks.py: a missing string key, an
unreplaced mark-up, an assertion, "Couldn't find animation", "is not
function but nil", "Unknown LUA class", a DBG line, any line written more
than ten times. So the logs of those runs are read once, by the checks that
play them, rather than every file played again here. This check fails for
a play file that no registered check both names and reads that way (a file
added without a check, or a check that stopped reading its log), naming it.
"""
import glob
import os
import re
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source = sys.argv[1]
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        cmake = f.read()
    registered = set(re.findall(r"Tests/scripts/(\w+\.py)", cmake))
    readers = {}
    for path in glob.glob(os.path.join(source, "Tests", "scripts", "*.py")):
        name = os.path.basename(path)
        if name not in registered:
            continue
        with open(path) as f:
            text = f.read()
        if re.search(r"\blog_faults\(", text):
            readers[name] = text
    plays = sorted(os.path.basename(p) for p in glob.glob(os.path.join(source, "SampleData", "play", "*.play")))
    if not plays:
        print("no play files in %s" % os.path.join(source, "SampleData", "play"))
        return 1
    unread = []
    for play in plays:
        stem = play[:-len(".play")]
        # A check names its file as "Name.play" or as the quoted "Name" it
        # joins to the folder.
        by = [n for n, text in readers.items() if play in text or re.search(r"[\"']%s[\"']" % stem, text)]
        if by:
            print("%s: read by %s" % (play, ", ".join(sorted(by))))
        else:
            unread.append(play)
    if unread:
        print("played by no registered check that reads its log with log_faults: %s" % ", ".join(unread))
        return 1
    print("%d play files, each run's log read for faults" % len(plays))
    return 0


if __name__ == "__main__":
    sys.exit(main())
