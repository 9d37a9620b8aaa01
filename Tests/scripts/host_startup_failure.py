#!/usr/bin/env python3
"""Runs the game host on copies of the compiled sample data spoiled in one
way each and checks that a failed start-up ends with a non-zero exit and
the reason on standard error:
  - "Main.lua" raises an error as it runs (its text, with the script's
    name and line, stands on standard error at once, not only in the log);
  - the scenes container is empty, so the first scene is missing.
The unspoiled data must still exit 0.

  host_startup_failure.py HOST SAMPLE_DIR
SAMPLE_DIR holds "data" (the compiled folders) and "packed" (the containers).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E


def run_host(host, data, documents):
    run = subprocess.run([host, "--frames", "20", "--device", "null", "--data", data, "--documents", documents],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return run.returncode, run.stderr.decode("utf-8", "replace")


def main():
    host, sample = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="brenil_host_start_")
    failures = []
    try:
        # Main.lua that fails as it runs: the common container packed again.
        broken_main = os.path.join(root, "main")
        shutil.copytree(os.path.join(sample, "packed"), broken_main)
        common = os.path.join(root, "common")
        shutil.copytree(os.path.join(sample, "data", "common"), common)
        with open(os.path.join(common, "scripts", "Main.lua"), "w") as f:
            f.write('error("start-up check: Main.lua fails")\n')
        subprocess.run([sys.executable, WRITER, common, os.path.join(broken_main, "common.dat"),
                        "--seed", hex(SEED)], check=True, stdout=subprocess.DEVNULL)

        # No scenes at all: an index of no entries and an empty data file.
        no_scene = os.path.join(root, "noscene")
        shutil.copytree(os.path.join(sample, "packed"), no_scene)
        with open(os.path.join(no_scene, "scenes.dat"), "wb"):
            pass
        with open(os.path.join(no_scene, "scenes.idx"), "wb") as f:
            f.write(struct.pack("<BBBII", 0, 0, 1, 0, SEED))

        cases = [("sample data", os.path.join(sample, "packed"), 0, None),
                 ("failing Main.lua", broken_main, 1, 'start-up failed: "Main.lua" failed'),
                 ("failing Main.lua's line", broken_main, 1,
                  "Ostrak: script error in 'Main': [string \"Main\"]:1: start-up check: Main.lua fails\n"),
                 ("missing scene", no_scene, 1, "start-up failed: scene not loaded")]
        for label, data, code, message in cases:
            status, err = run_host(host, data, os.path.join(root, "documents-" + label.replace(" ", "-").replace("'", "")))
            ok = (status == 0) if code == 0 else (status > 0 and message in err)
            print("%s: exit %d%s" % (label, status, "" if ok else " (unexpected)"))
            if not ok:
                failures.append(label)
                print(err[-3000:])
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
