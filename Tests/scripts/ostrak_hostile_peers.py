#!/usr/bin/env python3
"""A hosting game among hostile peers on loopback UDP.

    ostrak_hostile_peers.py OSTRAK SAMPLE_DIR WORK_DIR

The host starts a new game with --multiplayer host:PORT. A Python socket
plays the hostile peers, one after another:

  1. strays: five bytes without the magic, a join cut short, a join of
     another protocol version. None takes the guest's place: a real game
     joins next ("Joined: 0") and is then killed with SIGKILL;
  2. the vanished guest: the host drops it once after its silence and a
     real game joins again, then leaves with SIGTERM;
  3. a silent guest: a Python peer completes the join and then answers
     nothing; it is dropped, and what the host sent it meanwhile is counted
     (bounded); a real game joins again and leaves;
  4. a chat flood at close: a Python peer named with markup joins and sends
     chat lines with markup as fast as it can while the host is asked to
     close (SIGTERM), which must end it with exit 0 within a second of the
     signal (CLOSE_BOUND): the game's close, the engine's and the
     multiplayer session's after it together, to the host's last line.

The host's resident memory stays bounded, and the HTML log in the host's
documents folder, read with the standard HTML parser, holds no element but
the log's own, with the peer's name and text in it as text.
Every wait is for a log line, a datagram or an exit; the limits only guard
against a hang.
"""
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import time
from html.parser import HTMLParser

MAGIC = b"BRMP"
VERSION = 2
JOIN, ACCEPT, REFUSE, RELIABLE, ACK, DATA, BYE, CHALLENGE, PING = range(1, 10)
BODY_CHAT = 1
HOSTILE_NAME = "<img src=x onerror=alert(1)>"
HOSTILE_TEXT = "<script>alert(1)</script>"
# SIGTERM to the host's last line (written as main returns) during the chat
# flood, as the close must take at most: the game's close, the engine's and
# the multiplayer session's after it. What follows the last line is not the
# host's: a sanitizer build's leak check and the kernel's release of its
# memory, which take another 0.15 to 0.4 s and grow with the machine's load.
# Measured in the sanitizer build on eight cores under a load of 12 to 33:
# 0.24 to 0.50 s to the engine's close, 0.52 to 0.79 s to the exit.
CLOSE_BOUND = 1.0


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
               os.path.join(work, name), "--size", "320x180", "--device", "null"] + arguments
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=env), log_path


def read(path):
    with open(path, errors="replace") as f:
        return f.read().splitlines()


def count(path, pattern):
    return sum(1 for line in read(path) if re.search(pattern, line))


def wait_for_count(process, path, pattern, number, limit=600):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if count(path, pattern) >= number:
            return True
        if process.poll() is not None:
            return count(path, pattern) >= number
        time.sleep(0.1)
    return False


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Peer:
    """A hostile participant speaking the loopback match's wire form."""

    def __init__(self, port, name):
        self.host = ("127.0.0.1", port)
        self.name = name.encode()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.2)
        self.seq = 0
        self.received = 0

    def send(self, data):
        self.sock.sendto(data, self.host)

    def join(self, cookie=0, version=VERSION):
        self.send(MAGIC + bytes([JOIN]) + struct.pack("<HI", version, cookie) + self.name)

    def receive(self):
        try:
            data, _ = self.sock.recvfrom(65536)
        except socket.timeout:
            return None
        self.received += 1
        return data

    def handshake(self, limit=30):
        """Joins through the challenge; True once accepted."""
        end = time.monotonic() + limit
        self.join()
        while time.monotonic() < end:
            data = self.receive()
            if data is None:
                self.join()
                continue
            if data[:4] != MAGIC or len(data) < 5:
                continue
            if data[4] == CHALLENGE:
                self.join(struct.unpack("<I", data[5:9])[0])
            elif data[4] == ACCEPT:
                return True
            elif data[4] == REFUSE:
                return False
        return False

    def chat(self, text):
        units = text.encode("utf-16-le")
        body = bytes([BODY_CHAT, 0]) + struct.pack("<H", len(units) // 2) + units
        self.send(MAGIC + bytes([RELIABLE]) + struct.pack("<I", self.seq) + struct.pack("<H", len(body)) + body)
        self.seq += 1

    def answer(self):
        """Acknowledges what arrived (a well-behaved peer's part)."""
        while True:
            try:
                data, _ = self.sock.recvfrom(65536)
            except (socket.timeout, BlockingIOError):
                return
            if data[:5] == MAGIC + bytes([RELIABLE]):
                seq = struct.unpack("<I", data[5:9])[0]
                self.send(MAGIC + bytes([ACK]) + struct.pack("<I", seq + 1))

    def close(self):
        self.sock.close()


class PageElements(HTMLParser):
    LOG_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "h1", "font", "br", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.foreign = []
        self.text = []

    def handle_starttag(self, tag, attrs):
        if tag not in self.LOG_ELEMENTS:
            self.foreign.append(tag)

    def handle_data(self, data):
        self.text.append(data)


def page_problems(path):
    problems = []
    if not os.path.exists(path):
        return ["no HTML log at %s" % path]
    with open(path, "rb") as f:
        page = f.read().decode("cp1250", errors="replace")
    parser = PageElements()
    parser.feed(page)
    parser.close()
    if parser.foreign:
        problems.append("the HTML log holds elements of its lines: %s" % sorted(set(parser.foreign)))
    text = "".join(parser.text)
    line = "Chat: %s: %s" % (HOSTILE_NAME, HOSTILE_TEXT)
    if line not in text:
        problems.append("the HTML log does not show the chat line as text")
    return problems


def main():
    ostrak, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    port = free_port()
    started = time.time()
    host, host_log = start(ostrak, sample, work, "host",
                           ["--new-game", "SampleScenario", "--seconds", "900", "--multiplayer", "host:%d" % port])
    problems = []
    guests = []
    joins = [0]

    def real_join(tag):
        guest, guest_log = start(ostrak, sample, work, "guest-%d" % len(guests),
                                 ["--new-game", "SampleScenario", "--seconds", "900",
                                  "--multiplayer", "join:127.0.0.1:%d" % port])
        guests.append(guest)
        if not wait_for_count(guest, guest_log, r"^Joined: 0$", 1):
            problems.append("no real game joined %s (%s)" % (tag, (read(guest_log) or ["-"])[-1]))
            return None
        joins[0] += 1
        if not wait_for_count(host, host_log, r"^Player connected: 1$", joins[0], 60):
            problems.append("the host did not connect the real game %s" % tag)
        return guest

    def leaves(number, tag, limit=60):
        if not wait_for_count(host, host_log, r"^Player disconnected: 1$", number, limit):
            problems.append("the host did not free the guest's place %s" % tag)
            return False
        return True

    try:
        if not wait_for_count(host, host_log, r"^Hosted: 0$", 1):
            return report(["the host never hosted"])
        rss_start = rss_kib(host.pid)

        # 1. Strays: no header, a join cut short, a join of another version.
        stray = Peer(port, "Stray")
        stray.send(b"\0\0\0\0\1")
        stray.send(MAGIC + bytes([JOIN]) + b"\2")
        stray.join(version=VERSION + 7)
        # The refusal comes when the host's thread gets to it: a loaded
        # machine may take longer than one receive's wait.
        refused = None
        end = time.monotonic() + 30
        while refused is None and time.monotonic() < end:
            refused = stray.receive()
        if not refused or refused[:5] != MAGIC + bytes([REFUSE]):
            problems.append("a join of another version was not refused")
        stray.close()
        if not wait_for_count(host, host_log, r"dropped a packet of 5 bytes without a header", 1, 30):
            problems.append("the stray datagram was not logged")
        guest = real_join("after the strays")

        # 2. The vanished guest: killed without a goodbye.
        if guest:
            guest.send_signal(signal.SIGKILL)
            guest.wait()
            if leaves(1, "of the killed game") and count(host_log, r"silent for [\d.]+ s, dropped") != 1:
                problems.append("the host did not log the vanished guest's drop once")
        guest = real_join("after the vanished guest")
        if guest:
            guest.send_signal(signal.SIGTERM)
            if guest.wait(timeout=120) != 0:
                problems.append("a real guest's exit %d" % guest.returncode)
            leaves(2, "of the guest that left")

        # 3. The silent guest: joins, then never answers.
        silent = Peer(port, "Silent")
        if not silent.handshake():
            problems.append("the silent peer could not join")
        else:
            before = silent.received
            end = time.monotonic() + 60
            while time.monotonic() < end:
                silent.receive()
                if count(host_log, r"^Player disconnected: 1$") >= 3 or host.poll() is not None:
                    break
            leaves(3, "of the silent guest", 30)
            sent = silent.received - before
            # Keepalives, the entity records and their resends backing off:
            # a few hundred datagrams at most, where resending every 100 ms
            # would send the whole window fifty times.
            if sent > 400:
                problems.append("the host sent the silent guest %d datagrams" % sent)
            gone = [l for l in read(host_log) if "Multiplayer: peer 1 gone" in l]
            if not gone:
                problems.append("the host did not report what it sent the silent guest")
        silent.close()
        guest = real_join("after the silent guest")
        if guest:
            guest.send_signal(signal.SIGTERM)
            guest.wait(timeout=120)
            leaves(4, "of the last real guest")

        # 4. A chat flood while the host closes.
        flood = Peer(port, HOSTILE_NAME)
        if not flood.handshake():
            problems.append("the flooding peer could not join")
        else:
            flood.sock.setblocking(False)
            end = time.monotonic() + 60
            while count(host_log, re.escape("Chat: " + HOSTILE_NAME)) < 1 and time.monotonic() < end:
                flood.chat(HOSTILE_TEXT)
                flood.answer()
                time.sleep(0.01)
            for _ in range(2000):
                flood.chat(HOSTILE_TEXT)
            rss_end = rss_kib(host.pid)
            if rss_end - rss_start > 200 * 1024:
                problems.append("the host grew by %d KiB among the hostile peers" % (rss_end - rss_start))
            asked = time.monotonic()
            asked_wall = time.time()
            host.send_signal(signal.SIGTERM)
            engine_closed = None
            looked = 0.0
            while host.poll() is None and time.monotonic() - asked < 60:
                for _ in range(50):
                    flood.chat(HOSTILE_TEXT)
                # The log is long by now: read at most every 20 ms.
                if engine_closed is None and time.monotonic() - looked >= 0.02:
                    looked = time.monotonic()
                    if count(host_log, r"^BrenilEngine closed$"):
                        engine_closed = looked
                time.sleep(0.002)
            ended = time.monotonic()
            if host.poll() is None:
                problems.append("the host did not close during a chat flood")
            else:
                # The whole close, from the signal to the host's last line
                # (its log's last write): the multiplayer session's part
                # after the engine's, which a peer's flood once held up for
                # half a minute, among it.
                took = os.path.getmtime(host_log) - asked_wall
                closed = "%.2f s" % (engine_closed - asked) if engine_closed else "-"
                print("SIGTERM to the host's last line during the chat flood: %.2f s (the engine closed after %s, "
                      "the process ended after %.2f s)" % (took, closed, ended - asked))
                if took > CLOSE_BOUND:
                    problems.append("the host took %.2f s from SIGTERM to its last line during a chat flood (the "
                                    "engine closed after %s)" % (took, closed))
                if host.returncode != 0:
                    problems.append("host exit %d" % host.returncode)
        flood.close()
        problems += page_problems(os.path.join(work, "host", "ConsoleOutput.html"))
        stale = os.path.join(sample, "packed", "ConsoleOutput.html")
        if os.path.exists(stale) and os.path.getmtime(stale) >= started:
            problems.append("a log was written into the data folder")
    finally:
        for p in [host] + guests:
            if p.poll() is None:
                p.kill()
                p.wait()
    return report(problems)


def report(problems):
    if problems:
        print("FAILED: " + "; ".join(problems))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
