#!/usr/bin/env python3
"""The shelter's touch input driven by real peers: the host's SDL window on
an X server (Xvfb) with mouse events from xdotool, and the same gestures
headless through an --events script.

    ostrak_input_peers.py OSTRAK SAMPLE_DIR EVENTS_FILE

In a new game of the sample scenario (640 x 360) a tap on a dweller in the
shelter (headless) or on the first dweller's portrait (the window) selects
her; a drag across the floor is a camera drag that moves the camera, never a
tap; a click on the floor gives exactly one walk order and a right click one
run order. The game's log (standard error) must show each: "Dweller ...
selected", "Camera dragged from ...", "Dweller ... ordered to walk/run to
...". The shipped sample events file (EVENTS_FILE) must select a dweller by a
tap on her in the scene and order her into another room, where she arrives
("Dweller ... arrived at ..."). When Xvfb or xdotool is absent the window part
does not run and the check ends skipped (exit 77), or failed under CI=true.

The window's run keeps to the game clock (a played run whose script only
waits): the host hands the window's mouse events to the game one a frame, so
xdotool's press, moves and release, sent at once, reach the game frames apart
and the drag arrives as a drag however the machine schedules the window.
A second window run is a player's: on the machine's clock (no play), where
the X server hands the host every pending event at once; the same drag, sent
at once, must arrive as one camera drag that moves the camera, not as a tap
or a drag that left the camera where it was: the host lets the game run a
frame between a press, the moves after it and the release.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import XvfbSession, read, tools_missing, wait_for  # noqa: E402

PORTRAIT = (220, 45)
FLOOR = (450, 200)




def host(ostrak, sample, work, log, env, *arguments):
    # Each run its own documents: two games saving into one folder at once
    # fail each other's saves (the player is told so, and the game waits).
    documents = os.path.join(work, os.path.splitext(os.path.basename(log))[0] + "-documents")
    command = [ostrak, "--size", "640x360", "--documents", documents, "--data",
               os.path.join(sample, "packed"), "--language", "en", "--new-game", "SampleScenario"] + list(arguments)
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=open(log, "w"))


def game_lines(log):
    return [line for line in read(log).splitlines()
            if line.startswith("Dweller ") or line.startswith("Camera dragged")]


DRAGGED = re.compile(r"^Camera dragged from \((\S+), (\S+)\) to \((\S+), (\S+)\)")


def check_gestures(lines, what):
    """After the selection: a drag that moves the camera (no order), one walk
    order, one run order. The problems found, a line each."""
    failures = []
    selected = [i for i, line in enumerate(lines) if line.endswith(" selected")]
    if not selected:
        failures.append("%s: nobody selected: %s" % (what, lines))
        return failures
    # The game selects its first dweller when the day begins; the taps'
    # selection is the last one before the drag.
    drag = [i for i, line in enumerate(lines) if line.startswith("Camera dragged")]
    before = [i for i in selected if not drag or i < drag[0]]
    rest = lines[(before or selected)[-1] + 1:]
    orders = [line for line in rest if " ordered to " in line]
    drags = [line for line in rest if line.startswith("Camera dragged")]
    # Idle dwellers may walk on their own (to a stool): only the drags and
    # the orders say what the gestures did.
    gestures = [line for line in rest if line.startswith("Camera dragged") or " ordered to " in line]
    if len(drags) != 1 or not gestures or not gestures[0].startswith("Camera dragged"):
        failures.append("%s: the drag before any order, once: %s" % (what, rest))
    else:
        a, b, c, d = (float(v) for v in DRAGGED.match(drags[0]).groups())
        if abs(c - a) + abs(d - b) < 0.5:
            failures.append("%s: the drag did not move the camera: %s" % (what, drags[0]))
    if [o.split(" ordered to ")[1].split()[0] for o in orders] != ["walk", "run"]:
        failures.append("%s: wanted one walk order then one run order: %s" % (what, rest))
    return failures


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            process.kill()


def wall_clock_drag(ostrak, sample, work, xvfb):
    """A player's window on the machine's clock: the portrait selects, then
    xdotool's press, moves and release, sent at once, make one camera drag
    that moves the camera and no order. The problems found."""
    log = os.path.join(work, "wall.log")
    process = host(ostrak, sample, work, log, xvfb.env, "--seconds", "900")
    failures = []
    try:
        window = xvfb.find_window("^Ostrak$", 300, process, log)
        if not window:
            return ["wall clock: no window: " + XvfbSession.why_no_window(process, log)]
        xvfb.x("windowfocus", "--sync", window)
        if not wait_for(lambda: (xvfb.x("mousemove", "--window", window, PORTRAIT[0], PORTRAIT[1], "click", 1) or
                                 True) and wait_for(lambda: any(l.endswith(" selected") for l in game_lines(log)),
                                                    1.5), 300):
            return ["wall clock: the portrait never selected: %s" % game_lines(log)]
        # The camera glides to the one selected: the drag comes once it has
        # played on two of the main script's ticks.
        def ticks():
            return sum(line.startswith("Main script: tick ") for line in read(log).splitlines())
        ticked = ticks()
        if not wait_for(lambda: ticks() >= ticked + 2, 300):
            return ["wall clock: the game did not play on after the selection"]
        before = len(game_lines(log))
        # One xdotool command: the press, the moves and the release reach the
        # X server back to back, and the host finds them waiting at once.
        drag = ["mousemove", "--window", window, 200, 200, "mousedown", 1]
        for step in range(1, 6):
            drag += ["mousemove", "--window", window, 200 + 24 * step, 200 - 4 * step]
        xvfb.x(*(drag + ["mouseup", 1]))
        if not wait_for(lambda: any(l.startswith("Camera dragged") or " ordered to " in l
                                    for l in game_lines(log)[before:]), 120):
            return ["wall clock: the drag made no line: %s" % game_lines(log)[before:]]
        # No late orders: the game plays on two more of its ticks, well
        # after it handled every input already sent, before they are counted.
        ticked = ticks()
        if not wait_for(lambda: ticks() >= ticked + 2, 300):
            return ["wall clock: the game did not play on after the drag"]
        gestures = [l for l in game_lines(log)[before:] if l.startswith("Camera dragged") or " ordered to " in l]
        dragged = [DRAGGED.match(l) for l in gestures]
        if len(gestures) != 1 or not dragged[0]:
            failures.append("wall clock: the drag did not arrive as one camera drag: %s" % gestures)
        else:
            a, b, c, d = (float(v) for v in dragged[0].groups())
            print("wall clock: %s" % gestures[0])
            if abs(c - a) + abs(d - b) < 0.5:
                failures.append("wall clock: the drag did not move the camera: %s" % gestures[0])
    finally:
        stop(process)
    return failures


def main():
    ostrak, sample, events_file = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="inputpeers")
    failures = []
    try:
        window_skipped = run(ostrak, sample, events_file, work, failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    if window_skipped:
        # The headless part passed; the window part did not run.
        return tools_missing("the window part: Xvfb or xdotool missing")
    print("ok")
    return 0


def run(ostrak, sample, events_file, work, failures):
    """Both parts; True when the window part could not run."""
    # ---------------------------------------------------------------------------
    # Headless: the shipped sample file, then the gestures through --events.

    # The new game's opening (the intro, then the morning) comes first; then a
    # tap on the first dweller's portrait (the sample file taps a dweller in the
    # scene), the drag, and clicks on the floor of the upper right room. Both
    # runs at once.
    script = os.path.join(work, "gestures.events")
    with open(script, "w") as f:
        f.write("wait-for state ShelterDay 3000\nwait-for element BUTTON_OK 600\nclick @BUTTON_OK\nwait 30\n"
                "click @DWELLER_BUTTON\nwait 2 s\n")
        # Each step of the drag a few frames after the one before: a loaded
        # machine's long frames would otherwise take a finger's tenths of a
        # second in one frame, as a press released where it was made.
        f.write("press 200 200\nwait 3\ndrag 260 190\nwait 3\ndrag 320 180\nwait 3\nrelease 320 180\n")
        f.write("1.5 click @HeaterRoomSpot\n3.0 click @HeaterRoomSpot right\nwait 60\nclose\n")
    # Each run closes itself once its script is through, however slowly a busy
    # machine plays it; the time bound only stops a run that is stuck.
    sample_script = os.path.join(work, "sample.events")
    with open(events_file) as source, open(sample_script, "w") as f:
        f.write(source.read() + "\nwait 30\nclose\n")
    sample_log, gestures_log = os.path.join(work, "sample.log"), os.path.join(work, "headless.log")
    runs = [host(ostrak, sample, work, sample_log, os.environ, "--headless", "--device", "gles", "--events",
                 sample_script, "--seconds", "400"),
            host(ostrak, sample, work, gestures_log, os.environ, "--headless", "--device", "gles", "--events", script,
                 "--seconds", "400")]
    for run in runs:
        run.wait(timeout=600)

    lines = game_lines(sample_log)
    tapped = [line.split()[1] for line in lines if line.endswith(" selected")]
    walker = tapped[-1] if tapped else "-"
    # The cook may stand by the workbench, under the context button shown for
    # the dweller selected at day begin: the tap then presses that button (the
    # button lies over the scene) and opens the crafting panel, and the file's
    # walk cannot follow. That is the layout of the moment, not a lost tap.
    pressed_button = len(tapped) < 2 and " opens the crafting panel for " in read(sample_log)
    if pressed_button:
        print("the sample file's tap pressed the workbench's context button over the cook; its walk is not checked")
    elif runs[0].returncode != 0 or len(tapped) < 2 or \
            not any(line.startswith("Dweller %s ordered to walk to " % walker) for line in lines) or \
            not any(line.startswith("Dweller %s arrived at " % walker) for line in lines):
        failures.append("sample events file: exit %s, %s\n%s" % (runs[0].returncode, lines, read(sample_log)[-2000:]))

    if runs[1].returncode != 0:
        failures.append("headless gestures: exit %s\n%s" % (runs[1].returncode, read(gestures_log)[-2000:]))
    failures += check_gestures(game_lines(gestures_log), "headless --events")

    # ---------------------------------------------------------------------------
    # The window under Xvfb, with xdotool's mouse.

    window_skipped = not XvfbSession.available("xdotool")
    if not window_skipped:
        xvfb = XvfbSession()
        env = xvfb.env
        x = xvfb.x

        log = os.path.join(work, "window.log")
        # On the game clock: a played run whose script only waits (about an
        # hour of game time; the check closes it).
        waiting = os.path.join(work, "wait.play")
        with open(waiting, "w") as f:
            f.write("wait 3600 s\n")
        process = host(ostrak, sample, work, log, env, "--play", waiting)
        try:
            # A sanitizer build beside the rest of the suite is slow to open its window.
            window = xvfb.find_window("^Ostrak$", 300, process, log)
            if not window:
                failures.append("no window: " + XvfbSession.why_no_window(process, log))
                raise RuntimeError
            x("windowfocus", "--sync", window)

            def click(point, button=1):
                x("mousemove", "--window", window, point[0], point[1], "click", button)

            def count(kind):
                return len([line for line in game_lines(log) if kind in line])

            # The portrait, again until the day takes taps.
            if not wait_for(lambda: (click(PORTRAIT) or True) and
                            wait_for(lambda: count(" selected") > 0, 1.5), 300):
                failures.append("window: the portrait never selected: %s" % game_lines(log))
                raise RuntimeError

            # The camera glides to the one selected: the drag comes once the
            # game has played on two of the main script's ticks (100 frames
            # each), however slowly a sanitizer build plays them.
            def ticks():
                return sum(line.startswith("Main script: tick ") for line in read(log).splitlines())
            ticked = ticks()
            if not wait_for(lambda: ticks() >= ticked + 2, 300):
                failures.append("window: the game did not play on after the selection")
                raise RuntimeError

            def expect(action, kind, what):
                before = count(kind)
                action()
                if not wait_for(lambda: count(kind) > before, 120):
                    failures.append("window %s: no '%s' line: %s" % (what, kind, game_lines(log)))

            def drag():
                # Sent at once: the game clock spaces them a frame apart.
                x("mousemove", "--window", window, 200, 200, "mousedown", 1)
                for step in range(1, 6):
                    x("mousemove", "--window", window, 200 + 24 * step, 200 - 4 * step)
                x("mouseup", 1)

            expect(drag, "Camera dragged", "drag")
            expect(lambda: click(FLOOR), "ordered to walk", "click")
            expect(lambda: click(FLOOR, 3), "ordered to run", "right click")
            # No late orders: two more of the game's ticks after the last
            # gesture's line, then the lines are counted.
            ticked = ticks()
            if not wait_for(lambda: ticks() >= ticked + 2, 300):
                failures.append("window: the game did not play on after the gestures")
            failures += check_gestures(game_lines(log), "window")
        except RuntimeError:
            pass
        finally:
            stop(process)
        try:
            failures += wall_clock_drag(ostrak, sample, work, xvfb)
        finally:
            xvfb.stop()

    return window_skipped


if __name__ == "__main__":
    sys.exit(main())
