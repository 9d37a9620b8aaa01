#!/usr/bin/env python3
"""Two host processes in one multiplayer session over loopback UDP.

    ostrak_play_multiplayer.py OSTRAK SAMPLE_DIR WORK_DIR

The server plays <sample>/play/MainRoad.play with --multiplayer host:PORT.
Once its log shows "Hosted: 0", a headless client starts a new game with
--multiplayer join:127.0.0.1:PORT. The server's delegate script greets each
new day in the chat; the client's log must show the composed line of a day
that began after it joined. The server exits 0 when its play is through;
the client is then asked to close (SIGTERM) and must exit 0 as well.
Neither log holds a warning or an error line. Every wait is for a log line
or an exit, never for a time.

Entity replication: the server's courier marker follows the focused dweller
(position, heading and body animation); the client makes its proxy from the
template, and the positions it shows must lie on the path the server set
as its network steps sampled it: within one quantisation step of the
position encoding of a chord between two positions the server set at most a
network step apart (the proxy slides from one received sample to the next);
its body must play the walk the server's plays. Once joined the client waves to the server through a
replicated method, which the server logs with the sender's peer.

The swarm: the server replicates 256 markers that move every frame, so
each network step carries a record of every one; the client must hold all
of them as live proxies at once. Both hosts log each network step (the
server's frame time, the step's entity records and the monotonic time,
which the two processes share): every step the client received is one the
server sent, in order, none left out, with the same records; each step
arrived within one step of its sending: before the server had sent two
more, or (when the server sent several at once, behind a busy moment of
its own) within one network step's time; neither side's socket dropped a
datagram.
"""
import math
import os
import re
import xml.etree.ElementTree as ElementTree
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import fault_lines, in_order  # noqa: E402
from ostrak_wall_clock_run import wall_clock_faults  # noqa: E402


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


SHOWN = re.compile(r"^Courier shown at (-?[\d.]+) (-?[\d.]+) (-?[\d.]+) yaw (-?[\d.]+)$")
SET = re.compile(r"^Courier set at (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)$")


def path(lines, pattern):
    return [tuple(float(v) for v in m.groups()) for m in (pattern.match(l) for l in lines) if m]


def distance_to_segment(p, a, b):
    ab = [b[i] - a[i] for i in range(3)]
    ap = [p[i] - a[i] for i in range(3)]
    length2 = sum(c * c for c in ab)
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, sum(ab[i] * ap[i] for i in range(3)) / length2))
    return math.sqrt(sum((ap[i] - t * ab[i]) ** 2 for i in range(3)))


# The frames a network step (0.1 s) spans on the game clock (35 frames a
# second), rounded up: the samples a chord of the proxy joins were set at
# most this many frames apart.
STEP_FRAMES = 4


def path_problems(server_path, client_path, step):
    """The client's shown positions against the server's: the proxy slides
    along the chords between the positions sampled at the server's network
    steps, each received within one step of the position encoding. The
    server logs every position it sets (each frame's, when it moved), so a
    sample pair is any two of them at most STEP_FRAMES apart."""
    chords = [(server_path[i], server_path[j]) for i in range(len(server_path))
              for j in range(i + 1, min(i + STEP_FRAMES, len(server_path) - 1) + 1)]
    distances = sorted(min(distance_to_segment(point[:3], a[:3], b[:3]) for a, b in chords)
                       for point in client_path)
    if distances[-1] > step + 0.0002:  # the log's last digit
        return ["the client's courier strays %.4f m from the chords of the server's path (allowed %.4f)" %
                (distances[-1], step)]
    return []


def courier_problems(sample, server_lines, client_lines):
    problems = []
    server_path, client_path = path(server_lines, SET), path(client_lines, SHOWN)
    if len(server_path) < 5:
        return ["the server showed no courier path"]
    if len(client_path) < 5:
        return ["the client showed no courier path"]
    # The step of the 16-bit position encoding over the world box (the
    # project's "World range" r: x and z over 2r, y over -25..200).
    source = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "SampleData")
    project = os.path.join(source, "common", "Project.ConfigBin.xml")
    world = 100.0
    if os.path.exists(project):
        for prop in ElementTree.parse(project).iter("Prop"):
            if prop.get("Name") == "World range":
                world = float(prop.get("Value"))
    step = max(2 * world, 225.0) / 65535.0
    problems += path_problems(server_path, client_path, step)
    # The walk animation's index: the body's animations by name order.
    body = os.path.join(source, "templates", "Chars", "DwellerBody.template.xml")
    names = sorted(p.get("Value") for p in ElementTree.parse(body).iter("Prop") if p.get("Name") == "Name")
    walk = names.index("walk")
    if not any(l == "Courier plays animation %d" % walk for l in server_lines):
        problems.append("the server's courier source never walked")
    if not any(l == "Courier plays animation %d" % walk for l in client_lines):
        problems.append("the client's courier proxy never played the walk")
    return problems


STEP_SENT = re.compile(r"^Multiplayer: step (-?\d+) sent with (\d+) records at (\d+)$")
STEP_ARRIVED = re.compile(r"^Multiplayer: step (-?\d+) arrived with (\d+) records at (\d+)$")
SESSION_END = re.compile(r"^Multiplayer: session ends; (\d+) datagrams sent, (\d+) resent, (\d+) dropped by the kernel$")
SWARM = 256
STEP_MICROSECONDS = 100000  # one network step


def steps(lines, pattern):
    return [tuple(int(v) for v in m.groups()) for m in (pattern.match(l) for l in lines) if m]


def swarm_problems(server_lines, client_lines):
    """The swarm's steps: returns the problems and the figures measured."""
    problems = []
    if "Swarm created: %d markers" % SWARM not in server_lines:
        problems.append("the server made no swarm")
    if "Swarm replicated: %d markers live" % SWARM not in client_lines:
        problems.append("the client never held the %d swarm markers" % SWARM)
    sent, arrived = steps(server_lines, STEP_SENT), steps(client_lines, STEP_ARRIVED)
    if not arrived:
        return problems + ["the client received no network step"], ""
    times = [t for t, _, _ in sent]
    if arrived[0][0] not in times:
        return problems + ["the client received step %d, which the server never sent" % arrived[0][0]], ""
    first = times.index(arrived[0][0])
    expected = sent[first:first + len(arrived)]
    if [(t, n) for t, n, _ in arrived] != [(t, n) for t, n, _ in expected]:
        wrong = next(i for i in range(len(arrived)) if i >= len(expected) or arrived[i][:2] != expected[i][:2])
        return problems + ["the client's step %d (%d records) is not the server's %s" %
                           (arrived[wrong][0], arrived[wrong][1],
                            "step %d (%d records)" % expected[wrong][:2] if wrong < len(expected) else "end")], ""
    full = sum(1 for _, n, _ in arrived if n >= SWARM)
    if full < 50:
        problems.append("only %d steps carried the swarm's records" % full)
    # The steps the server had sent after each one when it arrived.
    sent_at = [m for _, _, m in sent]
    worst_lag, worst_ms = 0, 0.0
    for i, (t, n, at) in enumerate(arrived):
        index = first + i
        later = sum(1 for m in sent_at[index + 1:] if m < at)
        worst_lag = max(worst_lag, later)
        worst_ms = max(worst_ms, (at - sent_at[index]) / 1000.0)
        if later > 1 and at - sent_at[index] > STEP_MICROSECONDS:
            problems.append("step %d (%d records) arrived %.1f ms after it was sent, when the server had sent %d more"
                            % (t, n, (at - sent_at[index]) / 1000.0, later))
            break
    for name, lines in (("server", server_lines), ("client", client_lines)):
        ends = [tuple(int(v) for v in m.groups()) for m in (SESSION_END.match(l) for l in lines) if m]
        if not ends:
            problems.append("the %s logged no session end" % name)
        elif ends[-1][2] != 0:
            problems.append("the %s's socket dropped %d datagrams" % (name, ends[-1][2]))
    resends = sum(int(SESSION_END.match(l).group(2)) for l in server_lines + client_lines if SESSION_END.match(l))
    figures = "%d steps received, %d with the swarm; latest arrival %.1f ms after the send, %d step(s) behind; %d resends" % (
        len(arrived), full, worst_ms, worst_lag, resends)
    return problems, figures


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
        # The server plays on the game clock; the client, which has no play,
        # on the machine's, where the story intro's resync notice is the
        # video engine doing its work (wall_clock_faults says why).
        for name, lines, patterns, faults_of in (
                ("server", server_lines, [r"^Hosted: 0$", r"^Player connecting: 1$", r"^Player connected: 1$",
                                          r"^Spectator waved: peer 1$", r"^Chat: Host: Day \d+ begins$",
                                          r"played through"], fault_lines),
                ("client", client_lines, [r"^Joined: 0$", r"^Courier proxy created: mid \d+$",
                                          r"^Chat: Host: Day \d+ begins$"], wall_clock_faults)):
            missing = in_order(lines, patterns)
            if missing:
                problems.append(name + " log: " + missing)
            if any("script errors" in l and not re.search(r"\b0 script errors", l) for l in lines):
                problems.append(name + " log reports script errors")
            faults = faults_of(lines)
            if faults:
                problems.append("%s log: %d warning or error line(s): %s" % (name, len(faults), faults[:5]))
        problems += courier_problems(sample, server_lines, client_lines)
        swarm, figures = swarm_problems(server_lines, client_lines)
        problems += swarm
        if figures:
            print(figures)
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
