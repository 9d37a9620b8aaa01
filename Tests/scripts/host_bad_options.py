#!/usr/bin/env python3
"""Runs the game host with one bad option each and checks what a user gets:
a clear message on standard error (or the usage on standard output for
--help) and the exit status, never a run that goes on as if nothing were
wrong:
  - an unknown option is named alone, not glued to the option after it;
  - --help prints the usage on standard output and exits 0;
  - a negative or endless frame count, a size beyond any device, a number
    that is not one;
  - a documents "folder" that is a file, a script or settings "file" that
    is a folder, a launch tap of no seconds;
  - a binary file given as a play script: its bytes are shown escaped;
  - a scenario the data does not hold: refused, naming those there are;
  - a refused option gets its one line and a pointer to --help, never the
    usage, and a value may follow its option after "=";
  - a data folder that is missing or empty: one line naming it;
  - --version prints the game's version on standard output.

  host_bad_options.py HOST SAMPLE_DIR
SAMPLE_DIR holds "packed" (the compiled containers).
"""
import os
import shutil
import subprocess
import sys
import tempfile


def run(host, args, timeout=300):
    done = subprocess.run([host] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return done.returncode, done.stdout, done.stderr


def main():
    host, sample = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="brenil_bad_options_")
    failures = []
    try:
        documents = os.path.join(root, "documents")
        a_file = os.path.join(root, "a-file")
        with open(a_file, "w") as f:
            f.write("not a folder\n")
        binary_play = os.path.join(root, "binary.play")
        with open(binary_play, "wb") as f:
            f.write(b"\x89PNG\x1a\x00\x00\x00IHDR\x1b[2J\xff\xfe\n")
        data = ["--data", os.path.join(sample, "packed"), "--documents", documents]
        headless = ["--device", "null", "--headless"]

        empty = os.path.join(root, "empty")
        os.mkdir(empty)
        missing = os.path.join(root, "missing")
        pointer = "Try 'Ostrak --help' for the options.\n"
        # (label, arguments, exit status, text the message holds, where, text it must not hold)
        cases = [
            ("value after =", data + ["--frames=abc"], 2, "Bad value of --frames: abc\n" + pointer, "stderr", None),
            ("value of no option", data + ["--headless=yes"], 2, "--headless takes no value\n" + pointer, "stderr",
             None),
            ("word that is no option", data + ["frames"], 2, "Unknown option frames\n" + pointer, "stderr", None),
            ("--version", ["--version"], 0, "Ostrak ", "stdout", None),
            ("good values after =", data + ["--frames=2", "--device=null", "--headless"], 0,
             "Ostrak: the run's limit came during the launch (2 views", "stderr", None),
            ("missing data folder", ["--data", missing, "--documents", documents], 2,
             "The data folder %s cannot be read: No such file or directory\n" % missing, "stderr", None),
            ("empty data folder", ["--data", empty, "--documents", documents], 2,
             "The data folder %s holds no data containers (.dat files)\n" % empty, "stderr", None),
            ("unknown option before another", ["--bogus", "--documents", documents], 2,
             "Unknown option --bogus\n", "stderr", "--bogus --documents"),
            ("unknown option last", data + ["--bogus"], 2, "Unknown option --bogus\n", "stderr", None),
            ("--help", ["--help"], 0, "Usage: Ostrak", "stdout", None),
            ("negative frame count", data + ["--frames", "-5"], 2, "Bad value of --frames: -5\n", "stderr", None),
            ("frame count beyond the counter", data + ["--frames", "4294967296"], 2,
             "Bad value of --frames: 4294967296\n", "stderr", None),
            ("endless seconds", data + ["--seconds", "inf"], 2, "Bad value of --seconds: inf\n", "stderr", None),
            ("size beyond any device", data + ["--size", "99999x99999"], 2,
             "Bad value of --size: 99999x99999 (WxH, each from 2 to 16384)", "stderr", None),
            ("size with a negative side", data + ["--size", "-640x480"], 2, "Bad value of --size: -640x480",
             "stderr", None),
            ("size of one pixel", data + ["--size", "1x1"], 2, "Bad value of --size: 1x1 (WxH, each from 2 to 16384)",
             "stderr", None),
            ("size one pixel high", data + ["--size", "640x1"], 2, "Bad value of --size: 640x1", "stderr", None),
            ("size one pixel wide", data + ["--size", "1x360"], 2, "Bad value of --size: 1x360", "stderr", None),
            ("documents folder that is a file", ["--data", os.path.join(sample, "packed"), "--documents", a_file],
             2, "The documents folder %s is not a folder" % a_file, "stderr", None),
            ("binary play file", data + headless + ["--play", binary_play], 2,
             "Bad event script %s: line 1: unknown event: \\x89PNG\\x1A\\x00\\x00\\x00IHDR\\x1B[2J\\xFF\\xFE\n"
             % binary_play, "stderr", None),
            ("events script that is a folder", data + headless + ["--events", root], 2,
             "Bad value of --events: %s (a folder, not a file)\n" % root, "stderr", None),
            ("play file that is a folder", data + headless + ["--play", root], 2,
             "Bad value of --play: %s (a folder, not a file)\n" % root, "stderr", None),
            ("settings file that is a folder", data + headless + ["--config", root], 2,
             "Bad value of --config: %s (a folder, not a file)\n" % root, "stderr", None),
            ("launch tap without seconds", data + headless + ["--launch-tap", ""], 2,
             "--launch-tap takes seconds (0 to 3600), at most 16 times\n", "stderr", None),
            ("unknown scenario", data + headless + ["--new-game", "NoSuchScenario", "--frames", "600"], 1,
             'Ostrak: --new-game refused: no scenario "NoSuchScenario"; the scenarios are: ', "stderr", None),
        ]
        for label, args, code, text, where, absent in cases:
            status, out, err = run(host, args)
            shown = (out if where == "stdout" else err).decode("utf-8", "replace")
            problems = []
            if status != code:
                problems.append("exit %d, not %d" % (status, code))
            if text not in shown:
                problems.append("no %r on standard %s" % (text, "output" if where == "stdout" else "error"))
            if absent and absent in err.decode("utf-8", "replace"):
                problems.append("%r in the message" % absent)
            # Whatever was given, the messages before the game starts are
            # plain text (a run's log may hold the game's own UTF-8 texts).
            raw = [] if code == 1 else [b for b in err if b >= 0x7F or (b < 0x20 and b not in (0x0A, 0x09))]
            if raw:
                problems.append("raw bytes on standard error: %r" % bytes(raw[:8]))
            # What went wrong before the game started is said in one line,
            # with the pointer to --help after an option's: not the usage, nor
            # the engine's lines.
            lines = err.decode("utf-8", "replace").splitlines()
            if code == 2 and not (len(lines) == 1 or (len(lines) == 2 and lines[1] == pointer.strip())):
                problems.append("%d lines on standard error, not the one reason" % len(lines))
            if label.startswith("unknown option") and pointer not in shown:
                problems.append("no pointer to --help")
            if label == "unknown scenario":
                # The scenarios named are the data's: the sample's among them.
                refusal = next((l for l in shown.splitlines() if "--new-game refused" in l), "")
                if "SampleScenario" not in refusal.split("the scenarios are: ")[-1]:
                    problems.append("the sample scenario not named")
            if "AddressSanitizer" in shown or "runtime error:" in shown:
                problems.append("sanitizer report")
            first = next((line for line in err.decode("utf-8", "replace").splitlines() if line.strip()), "")
            print("%s: exit %d%s; %s" % (label, status, "" if not problems else " (" + "; ".join(problems) + ")",
                                         first if where == "stderr" else "usage on standard output"))
            if problems:
                failures.append(label)
                print(shown[-3000:])
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
