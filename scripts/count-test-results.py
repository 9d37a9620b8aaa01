#!/usr/bin/env python3
"""Counts the passed and failed tests of the given build folders: the
GoogleTest cases of each shard from their XML results, plus the CTest tests
that are not shards (whole-program runs) and shards that died before writing
their results, from <build>-ctest.log. Prints "passed failed"."""
import glob, re, sys, xml.etree.ElementTree as ET
passed = failed = 0
for build in sys.argv[1:]:
    for path in glob.glob(build + "/test-results/*.xml"):
        root = ET.parse(path).getroot()
        tests, fails, errs = (int(root.get(k, 0)) for k in ("tests", "failures", "errors"))
        skipped = sum(1 for c in root.iter("testcase") if c.get("result") == "skipped" or c.find("skipped") is not None)
        passed += tests - fails - errs - skipped; failed += fails + errs
    try:
        log = open(build + "-ctest.log").read()
    except OSError:
        continue
    # CTest tests that are not shards (whole-program runs) and shards that
    # died before writing their results.
    for m in re.finditer(r"Test +#\d+: (\S+) \.+\**\s*(Passed|Failed|\S.*?)\s+[\d.]+ sec", log):
        name, status = m.group(1), m.group(2)
        if ".shard" in name:
            if status != "Passed": failed += 1
        elif status == "Passed": passed += 1
        else: failed += 1
print(passed, failed)
