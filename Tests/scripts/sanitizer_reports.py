#!/usr/bin/env python3
"""The sanitizer build still reports each kind of fault it is there for, at
the optimisation level the test command builds it with: a probe built with
the tree's flags (SanitizerFaults.cpp) runs one fault per case, and each run
must exit non-zero with the sanitizer's report naming the fault and the
probe's source line; the case without a fault must run clean.

    sanitizer_reports.py PROBE
"""
import re
import subprocess
import sys

# (case, the report's words)
CASES = [
    (0, r"runtime error: signed integer overflow"),
    (1, r"ERROR: AddressSanitizer: heap-buffer-overflow"),
    (2, r"ERROR: AddressSanitizer: heap-use-after-free"),
    (3, r"ERROR: AddressSanitizer: stack-use-after-scope"),
    (4, r"runtime error: shift exponent \d+ is too large"),
    (5, r"runtime error: member call on null pointer"),
    (6, r"runtime error: .* is outside the range of representable values of type 'int'"),
    (7, r"runtime error: store to misaligned address"),
    (8, r"ERROR: LeakSanitizer: detected memory leaks"),
    (9, r"runtime error: index \d+ out of bounds for type 'int ?\[4\]'"),
]
SOURCE_LINE = re.compile(r"SanitizerFaults\.cpp:\d+")


def run(probe, case):
    env = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0", "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
           "PATH": "/usr/bin:/bin"}
    done = subprocess.run([probe, str(case)], capture_output=True, text=True, env=env, timeout=60)
    return done.returncode, done.stdout + done.stderr


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    probe = sys.argv[1]
    failures = []
    for case, words in CASES:
        code, output = run(probe, case)
        if code == 0 or not re.search(words, output) or not SOURCE_LINE.search(output):
            failures.append("case %d: exit %d, wanted a report of '%s' at a source line:\n%s" %
                            (case, code, words, output[-1500:]))
    code, output = run(probe, 10)
    if code != 0:
        failures.append("the probe without a fault exited %d:\n%s" % (code, output[-1500:]))
    for failure in failures:
        print("FAIL:", failure)
    print("%d fault kinds reported" % (len(CASES) - len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
