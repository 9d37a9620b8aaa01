#!/usr/bin/env python3
"""A content creator's mistakes in a copy of the sample data, each built by
the data build (Tools/DataCompiler/build_data.py) over a last good build:

  - a misspelt property name, a misspelt value name and a malformed number
    in an XML record, an XML syntax error and a Lua syntax error: each fails
    the build (exit status not 0) with one "FILE:LINE: error:" line naming
    the file of the copy and the line of the mistake;
  - the last good build is left as it was (its packed files byte for byte),
    and the game still runs on it.

  data_build_mistakes.py COMPILER FONT_COMPILER HOST SOURCE SAMPLE_DIR
SOURCE is the sample's sources (SampleData); SAMPLE_DIR the build's compiled
sample ("data" and "packed"), copied as the last good build.
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "DataCompiler", "build_data.py")
COOLDOWN = '<Prop Name="IntroMessageCooldown" Value="0.300000" />'
# (what, file, text, its replacement, line of the mistake, words of the message)
MISTAKES = [
    ("misspelt property name", "common/OstrakMainConfig.bin.xml", COOLDOWN,
     COOLDOWN.replace("IntroMessage", "IntroMesage"), 22, 'has no property "IntroMesageCooldown"'),
    ("misspelt value name", "templates/Props/Terminal.template.xml", 'Value="Face"', 'Value="Fase"', 8,
     'has no value named "Fase"'),
    ("malformed number", "common/OstrakMainConfig.bin.xml", COOLDOWN, COOLDOWN.replace("0.300000", "0.3O0000"), 22,
     '"0.3O0000" is not a value of its kind'),
    ("XML syntax error", "common/OstrakMainConfig.bin.xml", COOLDOWN, COOLDOWN.replace(" />", " </Prop>"), 22,
     "Error reading Attributes"),
    ("Lua syntax error", "common/scripts/Main.lua", "\n", "\nlocal broken = = 1\n", 2,
     "unexpected symbol near '='"),
]


def packed_files(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


def main():
    compiler, fonts, host, source, sample = sys.argv[1:6]
    work = tempfile.mkdtemp(prefix="brenil_data_mistakes_")
    failures = []
    try:
        # The last good build, as the run command left it.
        out = os.path.join(work, "build")
        shutil.copytree(os.path.join(sample, "packed"), os.path.join(out, "packed"))
        shutil.copytree(os.path.join(sample, "data"), os.path.join(out, "data"))
        good = packed_files(os.path.join(out, "packed"))
        for what, relative, text, replacement, line, words in MISTAKES:
            copy = os.path.join(work, "source")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(source, copy)
            path = os.path.join(copy, relative)
            with open(path) as f:
                content = f.read()
            if text not in content:
                failures.append("%s: %r is not in %s any more" % (what, text, relative))
                continue
            with open(path, "w") as f:
                f.write(content.replace(text, replacement, 1))
            done = subprocess.run([sys.executable, BUILD, "--compiler", compiler, "--font-compiler", fonts, copy, out],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
            err = done.stderr.decode("utf-8", "replace")
            named = [l for l in err.splitlines() if re.match(r"^%s:%d(:\d+)?: error: " % (re.escape(path), line), l)]
            print("%s: exit %d; %s" % (what, done.returncode, named[0] if named else "no line names it"))
            if done.returncode == 0:
                failures.append("%s: the build went through" % what)
            if not named or words not in named[0]:
                failures.append("%s: no \"%s:%d: error: ...%s\" line:\n%s" % (what, path, line, words, err[-2000:]))
            if packed_files(os.path.join(out, "packed")) != good or any(
                    not filecmp.cmp(os.path.join(sample, "packed", f), os.path.join(out, "packed", f), shallow=False)
                    for f in good):
                failures.append("%s: the last good build was changed" % what)
        run = subprocess.run([host, "--data", os.path.join(out, "packed"), "--documents", os.path.join(work, "docs"),
                              "--headless", "--device", "null", "--frames", "5"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, timeout=300)
        print("the game on the last good build: exit %d" % run.returncode)
        if run.returncode != 0:
            failures.append("the game does not run on the last good build:\n%s" %
                            run.stderr.decode("utf-8", "replace")[-2000:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
