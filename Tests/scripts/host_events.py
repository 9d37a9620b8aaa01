#!/usr/bin/env python3
"""Drives the host program with a script of timed platform events and checks
the messages it posts to the game thread (its --message-log).

    host_events.py OSTRAK SAMPLE_DIR

Runs headless with the null device, once with an explicit language and once
with the language taken from a pt_BR locale, SIGTERMs a run to see the close,
and checks each log line by line; a run minimised for good still ends by its
--frames.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ostrak, sample = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="hostevents")

SCRIPT = """# one of every platform event the host maps
0 click 640 360
0.2 click 320 180 right
0.3 press 100 100 middle
0.35 release 100 100 middle
0.4 key escape
0.5 text hi
0.6 focus-lost
0.7 focus-lost
0.8 focus-gained
1.0 minimise
1.2 restore
1.3 resize 640 480
1.4 memory-warning
1.6 close
"""

EXPECTED = """9 1280 720 12 0
10
28 en
39 -1.0000 -1.0000
41 0.5000 0.5000
17 0.5000 0.5000 65536
18 0.5000 0.5000 65536
41 0.2500 0.2500
17 0.2500 0.2500 65537
18 0.2500 0.2500 65537
41 0.0781 0.1389
17 0.0781 0.1389 65538
18 0.0781 0.1389 65538
26
20 104
20 105
13
23
24
14
15
16
12 640 480
27
15
11
"""


def run(arguments, env=None, stop=None):
    log = os.path.join(work, "messages.log")
    if os.path.exists(log):
        os.remove(log)
    command = [ostrak, "--headless", "--device", "null", "--documents", os.path.join(work, "docs"),
               "--data", os.path.join(sample, "packed"), "--message-log", log] + arguments
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if stop:
        stop(process, log)
    _, err = process.communicate(timeout=300)
    with open(log) as f:
        return process.returncode, f.read(), err.decode(errors="replace")


failures = []
script = os.path.join(work, "events.txt")
with open(script, "w") as f:
    f.write(SCRIPT)
code, log, err = run(["--events", script, "--language", "en", "--seconds", "0.1"])
if code != 0 or log != EXPECTED:
    failures.append("scripted run (exit %d):\n%s\nexpected:\n%s\n%s" % (code, log, EXPECTED, err[-3000:]))

# A minimise without a restore: the game runs no frames from then on, and
# those it would have run at the frame cap count toward --frames, so the
# run still ends (exit 0) about when it would have. Without the launch, whose
# views would use up the 70 frames before the minimise came.
with open(script, "w") as f:
    f.write("0.2 minimise\n")
try:
    code, log, err = run(["--events", script, "--skip-intro", "--frames", "70"])
    if code != 0 or log.splitlines()[-2:] != ["15", "11"]:
        failures.append("minimised run (exit %d):\n%s\n%s" % (code, log, err[-3000:]))
except subprocess.TimeoutExpired:
    failures.append("a run minimised for good outlived --frames 70")

# The locale names the language; a SIGTERM closes the game (pause, close).
env = dict(os.environ, LC_ALL="", LC_MESSAGES="", LANG="pt_BR.UTF-8")


def terminate_when_running(process, log):
    deadline = time.time() + 300
    while time.time() < deadline:
        if os.path.exists(log) and "39 " in open(log).read():
            break
        time.sleep(0.05)
    time.sleep(0.5)
    process.send_signal(signal.SIGTERM)


code, log, err = run(["--seconds", "200"], env=env, stop=terminate_when_running)
if code != 0 or log.splitlines()[2:3] != ["28 pt-BR"] or log.splitlines()[-2:] != ["15", "11"]:
    failures.append("SIGTERM run (exit %d):\n%s\n%s" % (code, log, err[-3000:]))

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
