#!/usr/bin/env python3
"""Runs the game host on the OpenGL ES device (Mesa's software rasteriser)
under gdb, stops it at its exit system call (after every static destructor
and the libraries' teardown) and checks that only the main thread is left:
the GL driver's rasteriser threads must not live on into the exit, where
the libraries they use are being torn down beneath them.

  host_exit_threads.py HOST
Exits 77 (skipped) where gdb is not installed, unless CI is set.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    host = sys.argv[1]
    if not shutil.which("gdb"):
        print("gdb is not installed")
        return 1 if os.environ.get("CI") else 77
    documents = tempfile.mkdtemp(prefix="brenil_exit_threads_")
    try:
        run = subprocess.run(["gdb", "-q", "-batch", "-ex", "catch syscall exit_group", "-ex", "run",
                              "-ex", "info threads", "--args", host, "--frames", "20", "--device", "gles",
                              "--headless", "--size", "320x180", "--documents", documents],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    finally:
        shutil.rmtree(documents, ignore_errors=True)
    out = run.stdout.decode("utf-8", "replace")
    if "on the OpenGL ES device; engine closed" not in out:
        print("the host did not run on the OpenGL ES device:\n" + out[-3000:])
        return 1
    listing = out[out.find("Catchpoint 1 (call to syscall exit_group)"):]
    threads = re.findall(r"^\*?\s+\d+\s+Thread 0x[0-9a-f]+ \(LWP \d+\) \"([^\"]*)\"", listing, re.M)
    if not threads:
        print("no thread listing at the exit:\n" + out[-3000:])
        return 1
    if len(threads) != 1:
        print("threads alive at the exit: %s" % ", ".join(threads))
        return 1
    print("only the main thread (%s) reaches the exit" % threads[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
