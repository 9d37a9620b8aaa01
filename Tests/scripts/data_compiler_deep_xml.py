#!/usr/bin/env python3
"""Runs the data compiler over a source folder holding one XML file nested
50,000 elements deep, one element a line, and checks that the compiler
refuses it cleanly: a non-zero exit (no crash) and the error line naming the
file, the line and the column where the nesting goes past the engine's limit.

  data_compiler_deep_xml.py COMPILER
"""
import os
import shutil
import subprocess
import sys
import tempfile

DEPTH = 50000
LIMIT = 256


def main():
    compiler = sys.argv[1]
    root = tempfile.mkdtemp(prefix="brenil_deep_xml_")
    try:
        source = os.path.join(root, "source", "common")
        os.makedirs(source)
        path = os.path.join(source, "Deep.xml")
        with open(path, "w") as f:
            f.write('<Object Class="ProjectConfig">\n')
            f.write("<a>\n" * (DEPTH - 1))
            f.write("</a>\n" * (DEPTH - 1))
            f.write("</Object>\n")
        run = subprocess.run([compiler, os.path.join(root, "source"), os.path.join(root, "out")],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = run.stderr.decode("utf-8", "replace")
        # The element that goes one past the limit sits on line LIMIT + 1.
        expected = "%s:%d:1: error: elements nested more than %d deep" % (path, LIMIT + 1, LIMIT)
        if run.returncode <= 0 or expected not in err:
            print("exit %d, expected a refusal with: %s\n%s" % (run.returncode, expected, err[-2000:]))
            return 1
        print("refused: " + expected)
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
