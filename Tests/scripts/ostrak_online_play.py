#!/usr/bin/env python3
"""Plays the shipped Online.play headless twice and checks what reached the
network, read back by an HTTP recorder of our own on loopback.

    ostrak_online_play.py OSTRAK SAMPLE_DIR WORK_DIR

1. With the analytics and push servers named by a --config file (the
   recorder on 127.0.0.1, test digest suffixes and key, the sample device
   token): exit 0; the recorder holds one push GET equal to the reference
   path of online_reference.py, a "NewGame" POST (the scenario played and
   the dwellers it starts with) and a "DayEnd" POST with "day": 1, each body
   the reference JSON form of its object and signed with its digest; the
   game's log shows "Request complete: 1" once for each record, and no
   secret of the file.
2. A setting that could redirect a request (a server naming a path) stops
   the host with exit 2 before anything starts, naming the setting only.
3. Without a server (a --config file that names none): exit 0, no request
   logged, and the game plays the same (the same script lines of the
   records, the same states reached).
"""
import hashlib
import concurrent.futures
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

SUFFIX = "sample-suffix-16"
KEY = "0123456789abcdef"
REGISTER = "reg-suf09"
REMOVE = "remove-suf12"
TOKEN = "".join("%02X" % ((i * 37 + 11) % 256) for i in range(32))
PRODUCT = "VLMK"


def start_recorder(work):
    port_file = os.path.join(work, "port")
    log_file = os.path.join(work, "requests.log")
    recorder = subprocess.Popen([sys.executable, os.path.join(HERE, "http_recorder.py"), port_file, log_file],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(600):
        if os.path.exists(port_file):
            break
        time.sleep(0.1)
    with open(port_file) as f:
        port = int(f.read().split()[0])
    return recorder, port, log_file


def run(ostrak, sample, work, name, config):
    """Plays Online.play with the settings file CONFIG (its header's FILE)."""
    command = play_command(ostrak, sample, work, "Online.play", ["--device", "null", "--frames", "20000"],
                           fill={"FILE": config}, documents=os.path.join(work, "documents-" + name))
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    for variable in list(env):
        if variable.startswith("OSTRAK_"):
            del env[variable]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, name + ".log"), "w") as f:
        f.write(log)
    return done.returncode, log


def reference(kind, *arguments):
    return subprocess.run([sys.executable, os.path.join(HERE, "online_reference.py"), kind] + list(arguments),
                          capture_output=True, text=True, check=True).stdout.strip()


def check_record(request, problems):
    """The body is its object's reference form and x its digest; returns the object."""
    body = request["body"]
    try:
        record = json.loads(body)
    except ValueError:
        problems.append("a POST body that is not JSON: %r" % body)
        return None
    one_line = os.path.join(WORK, "one-request.log")
    with open(one_line, "w") as f:
        f.write(json.dumps(request) + "\n")
    answer = reference("analytics", one_line, SUFFIX, json.dumps(record))
    if answer != "ok":
        problems.append("%s: %s" % (record.get("tableName"), answer))
    return record


def script_lines(log):
    return [line.split("Online script: ", 1)[1] for line in log.splitlines() if "Online script: " in line]


def main():
    global WORK
    ostrak, sample, WORK = sys.argv[1:4]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    problems = []
    recorder, port, requests_log = start_recorder(WORK)
    try:
        server = "127.0.0.1:%d" % port
        config = os.path.join(WORK, "online.config")
        with open(config, "w") as f:
            f.write("# loopback recorder and test values\n"
                    "AnalyticsServer = %s\nAnalyticsSuffix = %s\nPushServer = %s\nPushKey = %s\n"
                    "PushRegisterSuffix = %s\nPushRemoveSuffix = %s\nPushToken = %s\n"
                    % (server, SUFFIX, server, KEY, REGISTER, REMOVE, TOKEN))
        # The run without servers (a file that names none) plays beside the
        # one with them.
        serverless = os.path.join(WORK, "serverless.config")
        with open(serverless, "w") as f:
            f.write("# no server: nothing is sent\n")
        with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
            offline = pool.submit(run, ostrak, sample, WORK, "offline", serverless)
            code, log = run(ostrak, sample, WORK, "online", config)
            quiet_code, quiet = offline.result()
        if code != 0:
            problems.append("the run with servers ended with %d" % code)
        requests = []
        if os.path.exists(requests_log):
            with open(requests_log) as f:
                requests = [json.loads(line) for line in f if line.strip()]
        gets = [r for r in requests if r["method"] == "GET"]
        posts = [r for r in requests if r["method"] == "POST"]
        expected_path = reference("push", TOKEN, KEY, REGISTER, PRODUCT)
        if [r["path"] for r in gets] != [expected_path]:
            problems.append("push GETs %s, expected one %s" % ([r["path"] for r in gets], expected_path))
        records = [check_record(r, problems) for r in posts]
        records = [r for r in records if r]
        new_games = [r for r in records if r["tableName"] == "NewGame"]
        day_ends = [r for r in records if r["tableName"] == "DayEnd"]
        if len(new_games) != 1:
            problems.append("%d NewGame records" % len(new_games))
        else:
            n = new_games[0]
            if (n["stringValues"] or {}).get("scenario") != "SampleScenario" or \
                    not (n["intValues"] or {}).get("dwellers", 0) > 0:
                problems.append("NewGame %s" % n)
        if not any((r["intValues"] or {}).get("day") == 1 for r in day_ends):
            problems.append("no DayEnd record of day 1: %s" % day_ends)
        for r in day_ends:
            values = r["intValues"] or {}
            if not {"day", "stock", "dwellersAlive"} <= set(values):
                problems.append("DayEnd %s" % r)
        completed = log.count("Request complete: 1")
        if completed != len(posts) or completed < 2:
            problems.append("%d \"Request complete: 1\" lines for %d records" % (completed, len(posts)))
        for secret in (SUFFIX, KEY, REGISTER, REMOVE):
            if secret in log:
                problems.append("the log holds the secret %s" % secret)

        # A server that names a path is refused before anything starts,
        # without echoing the value.
        bad = os.path.join(WORK, "bad.config")
        with open(bad, "w") as f:
            f.write("PushServer = evil.example/steal?x=\n")
        bad_code, bad_log = run(ostrak, sample, WORK, "bad-config", bad)
        if bad_code != 2 or "PushServer" not in bad_log or "steal" in bad_log:
            problems.append("a refused setting: exit %d, %r" % (bad_code, bad_log[-300:]))

        if quiet_code != 0:
            problems.append("the run without servers ended with %d" % quiet_code)
        problems += promise_problems("Online.play", log.splitlines())
        for name, text in (("with servers", log), ("without servers", quiet)):
            problems += ["the run %s: %s" % (name, fault) for fault in log_faults(text.splitlines())]
        for line in quiet.splitlines():
            if re.search(r"Request to send|Request complete|Server Connection Error|\[Push\] Request", line):
                problems.append("without a server: " + line)
        if script_lines(quiet) != script_lines(log) or not script_lines(log):
            problems.append("the records' script lines differ: %s / %s" % (script_lines(log), script_lines(quiet)))
        for state in ("played through",):
            if state not in log or state not in quiet:
                problems.append("a run did not play through")
    finally:
        recorder.send_signal(signal.SIGTERM)
        recorder.wait(timeout=30)
    if problems:
        print("\n".join(problems))
        return 1
    print("ok: one push registration, %d records, the run without servers sends nothing" % len(posts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
