"""A private X server (Xvfb) for the host checks that open a real window.

    from xvfb_session import XvfbSession, tools_missing
    if not XvfbSession.available("xdotool"):
        sys.exit(tools_missing("Xvfb or xdotool missing"))
    xvfb = XvfbSession()          # starts Xvfb on a display it picks itself
    process = subprocess.Popen([...], env=xvfb.env, stderr=open(log, "w"))
    window = xvfb.find_window("^Ostrak$", 300, process, log)
    if not window:
        failures.append("no window: " + XvfbSession.why_no_window(process, log))
    xvfb.x("mousemove", "--window", window, 10, 20, "click", 1)
    xvfb.stop()

The server tells the display it took through a pipe (-displayfd), so checks
running side by side never fight over a display number. It never resets
(-noreset): an X server resets when its last set-up client leaves, and the
reset closes the connections still in their set-up, so a host starting while
a check's xdotool came and went found its display closed on it and ran
without a window.

    xvfb_session.py

checks that: a connection still in its set-up is answered after another
client came and went (exit 77 when Xvfb or xdotool is absent, 1 under CI=true).
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import time

# What the host says when it opens no window and plays on without one.
HEADLESS = "running headless"

# The exit status of a check that did not run; CTest reports the window
# checks with it as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def tools_missing(note):
    """The exit status of a check whose tools are missing: skipped, except on
    CI (CI=true), whose image has them, where their absence is a failure."""
    if os.environ.get("CI") == "true":
        print("failed: %s, and CI=true has them" % note)
        return 1
    print("skipped: " + note)
    return SKIPPED


def read(path):
    """A log file's text so far ("" before it exists)."""
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_for(condition, seconds=60):
    """True once `condition()` holds, False after `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


class XvfbSession:
    SCREEN = "1024x768x24"

    @staticmethod
    def available(*tools):
        """True when Xvfb and the given tools are on the path."""
        return all(shutil.which(tool) for tool in ("Xvfb",) + tools)

    def __init__(self, screen=SCREEN):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten",
                                        "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)

    def x(self, *arguments):
        """Runs xdotool on this display; its output."""
        return subprocess.run(["xdotool"] + [str(a) for a in arguments], env=self.env, capture_output=True,
                              text=True, timeout=60).stdout.strip()

    def find_window(self, pattern, seconds, host=None, host_log=None, field="--class"):
        """The first window whose class (field "--class") or name ("--name")
        matches the regular expression, once it is mapped (the focus can be
        given only to a mapped window), waited for up to `seconds` (a
        sanitizer build beside a loaded suite is slow to open its window); 0
        when none came, at once when the host process `host` ended or its
        standard error `host_log` says it runs without a window."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = self.x("search", "--onlyvisible", field, pattern)
            if found:
                return int(found.split()[0])
            if (host is not None and host.poll() is not None) or (host_log and HEADLESS in read(host_log)):
                return 0
            time.sleep(0.1)
        return 0

    @staticmethod
    def why_no_window(host, host_log, lines=30):
        """Whether the host still runs, what it said of its window, and how
        its standard error ends."""
        text = read(host_log).splitlines()
        said = [line for line in text if HEADLESS in line]
        return "host %s%s; its log ends:\n%s" % ("running" if host.poll() is None else "exit %d" % host.returncode,
                                                 " (%s)" % said[0] if said else "", "\n".join(text[-lines:]))

    def answers_a_connection_in_set_up(self):
        """True when a connection made before another client came and went
        is still answered when it sends its set-up."""
        path = "/tmp/.X11-unix/X" + self.display[1:]
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(60)
            connection.connect(path)
            self.x("getmouselocation")
            try:
                # Little-endian, protocol 11.0, no authorisation.
                connection.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
                return connection.recv(8)[:1] == b"\x01"
            except OSError:
                return False

    def stop(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


if __name__ == "__main__":
    if not XvfbSession.available("xdotool"):
        sys.exit(tools_missing("Xvfb or xdotool missing"))
    with XvfbSession() as session:
        if not session.answers_a_connection_in_set_up():
            print("the X server closed a connection in its set-up when another client left")
            sys.exit(1)
    print("ok")
