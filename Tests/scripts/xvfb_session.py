"""A private X server (Xvfb) for the host checks that open a real window.

    from xvfb_session import XvfbSession, tools_missing
    if not XvfbSession.available("xdotool"):
        sys.exit(tools_missing("Xvfb or xdotool missing"))
    xvfb = XvfbSession()          # starts Xvfb on a display it picks itself
    process = subprocess.Popen([...], env=xvfb.env)
    window = xvfb.find_window("^Ostrak$", 300)
    xvfb.x("mousemove", "--window", window, 10, 20, "click", 1)
    xvfb.stop()

The server tells the display it took through a pipe (-displayfd), so checks
running side by side never fight over a display number.
"""
import os
import shutil
import subprocess
import time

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
                                        "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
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

    def find_window(self, class_pattern, seconds):
        """The first window of the class (a regular expression), waited for up
        to `seconds` (a sanitizer build beside a loaded suite is slow to open
        its window); 0 when none came."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = self.x("search", "--class", class_pattern)
            if found:
                return int(found.split()[0])
            time.sleep(0.1)
        return 0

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
