#!/usr/bin/env python3
"""A guest that floods the chat from its first moment, against a hosting
game on loopback UDP (the hostile peer of ostrak_hostile_peers.py, which
floods only at the close).

    ostrak_chat_flood.py OSTRAK SAMPLE_DIR WORK_DIR

The host starts a new game with --multiplayer host:PORT and writes every
FRAME_EVERY-th frame (its log's "Ostrak: frame N written" lines). A Python
peer completes the join and at once sends chat lines as fast as it can,
forty to an unreliable datagram, and goes on after it has been dropped.
Then:
  - the host keeps its frames: frame lines go on through the flood;
  - a few of the peer's lines reach the chat, no more than its allowance
    (CHAT_BURST, then CHAT_PER_SECOND a second), and the peer is dropped as
    a flooder ("Player disconnected: 1");
  - SIGTERM during the flood ends the host within CLOSE_BOUND seconds, to
    its last line, with exit 0.
Every wait is for a log line or an exit; the limits only guard a hang.
"""
import os
import re
import signal
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_hostile_peers import MAGIC, DATA, BODY_CHAT, Peer, count, free_port, read, wait_for_count  # noqa

FRAME_EVERY = 35
CHAT_BURST = 8
CHAT_PER_SECOND = 4
CLOSE_BOUND = 1.0
FRAME = re.compile(r"Ostrak: frame (\d+) written")


class Flood(Peer):
    def chat_datagram(self, lines=40):
        """One datagram of `lines` chat lines, sent unreliably: no sequence
        the host would wait on, so every datagram that arrives is read."""
        units = ("flood line %d" % self.seq).encode("utf-16-le")
        body = bytes([BODY_CHAT, 0]) + struct.pack("<H", len(units) // 2) + units
        self.send(MAGIC + bytes([DATA]) + (struct.pack("<H", len(body)) + body) * lines)
        self.seq += 1

    def flood(self, stop):
        """Floods until `stop` is set (a thread of its own: the flood goes on
        while the checks read the log and while the host closes)."""
        while not stop.is_set():
            for _ in range(50):
                try:
                    self.chat_datagram()
                except OSError:
                    pass  # the kernel's buffer is full: the next round sends more
            self.answer()


def frames(path):
    return [int(m.group(1)) for m in (FRAME.search(l) for l in read(path)) if m]


def main():
    ostrak, sample, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    shots = os.path.join(work, "frames")
    os.makedirs(shots, exist_ok=True)
    port = free_port()
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    log_path = os.path.join(work, "host.log")
    host = subprocess.Popen([ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
                             os.path.join(work, "host"), "--size", "320x180", "--device", "gles",
                             "--screenshots", shots, "--every", str(FRAME_EVERY), "--new-game", "SampleScenario",
                             "--seconds", "900", "--multiplayer", "host:%d" % port],
                            stdout=open(log_path, "w"), stderr=subprocess.STDOUT, env=env)
    problems = []
    try:
        if not wait_for_count(host, log_path, r"^Hosted: 0$", 1):
            return report(["the host never hosted"], log_path)
        flood = Flood(port, "Flood")
        if not flood.handshake():
            return report(["the flooding peer could not join"], log_path)
        flood.sock.setblocking(False)
        started = time.monotonic()
        before = frames(log_path)
        # The flood from the peer's first moment on, to the host's exit;
        # meanwhile the host is to drop the peer and write frames (within a
        # minute).
        stop = threading.Event()
        flooding = threading.Thread(target=flood.flood, args=(stop,))
        flooding.start()
        while time.monotonic() - started < 60 and host.poll() is None:
            time.sleep(0.5)
            if count(log_path, r"^Player disconnected: 1$") and len(frames(log_path)) >= len(before) + 3:
                break
        flooded = time.monotonic() - started
        after = frames(log_path)
        if len(after) < len(before) + 3:
            problems.append("%d frame lines in %.1f s of flooding" % (len(after) - len(before), flooded))
        if not count(log_path, r"floods the chat"):
            problems.append("the host did not name the flooding peer")
        if not count(log_path, r"^Player disconnected: 1$"):
            problems.append("the flooding peer was not dropped")
        chats = count(log_path, r"^Chat: Flood: ")
        if chats < 1 or chats > CHAT_BURST + CHAT_PER_SECOND * flooded + 1:
            problems.append("%d of the peer's lines reached the chat in %.1f s" % (chats, flooded))
        # The close during the flood.
        host.send_signal(signal.SIGTERM)
        asked, asked_wall = time.monotonic(), time.time()
        try:
            host.wait(60)
        except subprocess.TimeoutExpired:
            pass
        stop.set()
        flooding.join()
        flood.close()
        took = None
        if host.poll() is None:
            problems.append("the host did not close during the flood")
        else:
            # To the host's last line: the kernel's teardown of a sanitizer
            # build's memory after it is not the host's doing.
            took = os.path.getmtime(log_path) - asked_wall
            if took > CLOSE_BOUND:
                problems.append("the host took %.2f s from SIGTERM to its last line" % took)
            if host.returncode != 0:
                problems.append("host exit %d" % host.returncode)
        print("%.1f s of flooding: %d frame lines, %d chat lines; closed %s" %
              (flooded, len(after) - len(before), chats,
               "in %.2f s" % took if host.poll() is not None else "not at all"))
    finally:
        if host.poll() is None:
            host.kill()
            host.wait()
        if "stop" in locals():
            stop.set()
            flooding.join()
    return report(problems, log_path)


def report(problems, log_path):
    if problems:
        print("FAILED: " + "; ".join(problems))
        print("\n".join(read(log_path)[-40:]))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
