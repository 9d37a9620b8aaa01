#!/usr/bin/env python3
"""Counts the passed and failed tests of the given build folders: the
GoogleTest cases of each shard from their XML results, plus the CTest tests
that are not shards (whole-program runs) and shards that died before writing
their results, from <build>-ctest.log (and <build>-ctest-rerun.log, whose
results replace the first run's for the tests it ran again). Prints
"passed failed".

With --first the first run counts alone: a test that failed and then
passed when run again counts as failed (CI=true).

With --failures BUILD LABEL it prints instead, under LABEL, the test cases
that failed in BUILD's first run and their messages, and the CTest tests
that failed without GoogleTest results. With --skipped BUILD... it prints
the tests that did not run (GoogleTest skips, with their reason, and CTest
"Not Run" tests), one a line, and exits 1 when there was one; skipped tests
count neither as passed nor as failed."""
import glob, os, re, sys, xml.etree.ElementTree as ET

STATUS = re.compile(r"Test +#\d+: (\S+) \.+\**\s*(Passed|Failed|\S.*?)\s+[\d.]+ sec")


def ctest_statuses(build, first=False):
    statuses = {}
    for name in ("-ctest.log",) if first else ("-ctest.log", "-ctest-rerun.log"):
        try:
            log = open(build + name, errors="replace").read()
        except OSError:
            continue
        for m in STATUS.finditer(log):
            statuses[m.group(1)] = m.group(2)
    return statuses


def count(builds, first=False):
    passed = failed = 0
    for build in builds:
        results = build + "/test-results"
        if first and os.path.isdir(build + "/test-results-first"):
            results = build + "/test-results-first"
        for path in glob.glob(results + "/*.xml"):
            root = ET.parse(path).getroot()
            tests, fails, errs = (int(root.get(k, 0)) for k in ("tests", "failures", "errors"))
            skipped = sum(1 for c in root.iter("testcase") if c.get("result") == "skipped" or c.find("skipped") is not None)
            passed += tests - fails - errs - skipped
            failed += fails + errs
        # CTest tests that are not shards (whole-program runs) and shards that
        # died before writing their results.
        for name, status in ctest_statuses(build, first).items():
            if status == "Skipped":
                continue
            if ".shard" in name:
                if status != "Passed":
                    failed += 1
            elif status == "Passed":
                passed += 1
            else:
                failed += 1
    print(passed, failed)


def failures(build, label):
    results = build + "/test-results-first"
    if not os.path.isdir(results):
        results = build + "/test-results"
    lines = []
    for path in sorted(glob.glob(results + "/*.xml")):
        shard = os.path.basename(path)[:-4]
        for case in ET.parse(path).getroot().iter("testcase"):
            problems = case.findall("failure") + case.findall("error")
            if not problems:
                continue
            lines.append("  %s: %s.%s" % (shard, case.get("classname"), case.get("name")))
            for problem in problems:
                text = (problem.get("message") or problem.text or "").strip().splitlines()
                lines.extend("      " + t for t in text[:12])
                if len(text) > 12:
                    lines.append("      ... (%d more lines)" % (len(text) - 12))
    try:
        log = open(build + "-ctest.log", errors="replace").read()
    except OSError:
        log = ""
    for m in STATUS.finditer(log):
        name, status = m.group(1), m.group(2)
        if status != "Passed" and not os.path.exists("%s/%s.xml" % (results, name)):
            lines.append("  %s: %s (no test results written); the end of its output:" % (name, status))
            # --output-on-failure prints the output right after the status line.
            block = log[m.end():].split("\n")
            end = next((i for i, t in enumerate(block) if STATUS.search(t) or t.startswith("      Start ")), len(block))
            lines.extend("      " + t for t in block[:end][-15:])
        elif status != "Passed" and ".shard" not in name:
            lines.append("  %s: %s" % (name, status))
    print("== %s in %s:" % (label, build))
    print("\n".join(lines) if lines else "  (no details recorded)")


def skipped(builds):
    found = 0
    for build in builds:
        for path in sorted(glob.glob(build + "/test-results/*.xml")):
            for case in ET.parse(path).getroot().iter("testcase"):
                if case.get("result") == "skipped" or case.find("skipped") is not None:
                    note = case.find("skipped")
                    reason = (note.get("message") or note.text or "") if note is not None else ""
                    reason = " ".join(reason.split())[:200]
                    print("skipped: %s %s.%s%s" % (build, case.get("classname"), case.get("name"),
                                                  ": " + reason if reason else ""))
                    found += 1
        for name, status in sorted(ctest_statuses(build).items()):
            if status == "Skipped":
                print("skipped: %s %s" % (build, name))
                found += 1
    return 1 if found else 0


if len(sys.argv) == 4 and sys.argv[1] == "--failures":
    failures(sys.argv[2], sys.argv[3])
elif len(sys.argv) > 1 and sys.argv[1] == "--skipped":
    sys.exit(skipped(sys.argv[2:]))
elif len(sys.argv) > 1 and sys.argv[1] == "--first":
    count(sys.argv[2:], first=True)
else:
    count(sys.argv[1:])
