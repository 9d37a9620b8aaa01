#!/usr/bin/env python3
"""Two host processes in one multiplayer session over loopback UDP.

    ostrak_play_multiplayer.py OSTRAK SAMPLE_DIR WORK_DIR

The server plays <sample>/play/MainRoad.play with --multiplayer host:PORT.
Once its log shows "Hosted: 0", a headless client starts a new game with
--multiplayer join:127.0.0.1:PORT. The server's delegate script greets each
new day in the chat; the client's log must show the composed line of a day
that began after it joined. The server exits 0 when its play is through;
the client is then asked to close (SIGTERM) and must exit 0 as well. Every
wait is for a log line or an exit, never for a time.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import in_order  # noqa: E402


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(ostrak, sample, work, name, arguments):
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    log_path = os.path.join(work, name + ".log")
    log = open(log_path, "w")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, name), "--size", "640x360", "--device", "null"] + arguments
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=env), log_path


def read(path):
    with open(path, errors="replace") as f:
        return f.read().splitlines()


def wait_for_line(process, path, pattern, limit=900):
    # The limit only guards against a hang; the wait ends on the line.
    end = time.monotonic() + limit
    while time.monotonic() < end:
        for line in read(path):
            if re.search(pattern, line):
                return line
        if process.poll() is not None:
            for line in read(path):
                if re.search(pattern, line):
                    return line
            return None
        time.sleep(0.2)
    return None


def main():
    ostrak, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    port = free_port()
    play = os.path.join(sample, "play", "MainRoad.play")
    server, server_log = start(ostrak, sample, work, "server",
                               ["--new-game", "SampleScenario", "--play", play, "--multiplayer", "host:%d" % port])
    client = None
    problems = []
    try:
        if not wait_for_line(server, server_log, r"^Hosted: 0$"):
            problems.append("the server never hosted")
            return report(problems)
        client, client_log = start(ostrak, sample, work, "client",
                                   ["--new-game", "SampleScenario", "--seconds", "1800",
                                    "--multiplayer", "join:127.0.0.1:%d" % port])
        if not wait_for_line(client, client_log, r"^Joined: 0$"):
            problems.append("the client never joined")
        code = server.wait(timeout=1800)
        if code != 0:
            problems.append("server exit %d" % code)
        # The last day greeting the server sent while the client was in.
        if not wait_for_line(client, client_log, r"^Chat: Host: Day [2-9]\d* begins$", 120):
            problems.append("the client's log has no day greeting from the server")
        client.send_signal(signal.SIGTERM)
        code = client.wait(timeout=300)
        if code != 0:
            problems.append("client exit %d" % code)
        server_lines, client_lines = read(server_log), read(client_log)
        for name, lines, patterns in (
                ("server", server_lines, [r"^Hosted: 0$", r"^Player connecting: 1$", r"^Player connected: 1$",
                                          r"^Chat: Host: Day \d+ begins$", r"played through"]),
                ("client", client_lines, [r"^Joined: 0$", r"^Chat: Host: Day \d+ begins$"])):
            missing = in_order(lines, patterns)
            if missing:
                problems.append(name + " log: " + missing)
            if any("script errors" in l and not re.search(r"\b0 script errors", l) for l in lines):
                problems.append(name + " log reports script errors")
    finally:
        for p in (server, client):
            if p and p.poll() is None:
                p.kill()
    return report(problems)


def report(problems):
    if problems:
        print("FAILED: " + "; ".join(problems))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
