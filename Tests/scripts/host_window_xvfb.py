#!/usr/bin/env python3
"""The host program in a window on a real X server (Xvfb, Mesa EGL on X11).

    host_window_xvfb.py OSTRAK SAMPLE_DIR

Clicks, keys, focus changes, unmapping (the minimised window without a window
manager) and the window manager's close request are made with xdotool and
Xlib; the host's --message-log must show the matching messages (and its log
the window's hidden and shown lines as it is unmapped and mapped again), the
window surface the game's stencil and colour format, the window must show the
scene's clear colour, and an --events script must log the same messages
windowed as headless. A run whose X server is killed ends at once
with one line and exit 1, its profile records whole; the window is found by
its plain name (xdotool search --name). Skips (exit 77 with a note) when Xvfb
is absent; fails so under CI=true.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import XvfbSession, read, tools_missing, wait_for  # noqa: E402

ostrak, sample = sys.argv[1], sys.argv[2]
if not XvfbSession.available("xdotool"):
    sys.exit(tools_missing("Xvfb or xdotool missing"))
work = tempfile.mkdtemp(prefix="hostxvfb")
failures = []

xvfb = XvfbSession()
display = xvfb.display
env = xvfb.env
x = xvfb.x




def send_close(window):
    """The window manager's close request: WM_PROTOCOLS / WM_DELETE_WINDOW."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    connection = xlib.XOpenDisplay(display.encode())
    event = ClientMessage()
    event.type = 33
    event.window = window
    event.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(connection)
    xlib.XCloseDisplay(connection)


def host(log, *arguments):
    # The sample shelter (the game starts in the menu scene otherwise): its
    # clear colour fills the window.
    command = [ostrak, "--size", "640x360", "--documents", os.path.join(work, "docs"), "--data",
               os.path.join(sample, "packed"), "--language", "en", "--scene", "SampleShelter",
               "--message-log", log] + list(arguments)
    # The host's own output goes to a file: a pipe nobody reads while it runs
    # fills up, and the host's console then waits on it.
    output = open(log + ".stderr", "w+b")
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=output)
    process.output = output
    return process


def finish(process):
    """Waits for the host (at most 300 s) and returns its standard error."""
    process.wait(timeout=300)
    process.output.seek(0)
    err = process.output.read()
    process.output.close()
    return err


try:
    log = os.path.join(work, "window.log")
    process = host(log, "--seconds", "300")
    # A sanitizer build starting beside the rest of the suite can take well
    # over a minute to open its window.
    window = xvfb.find_window("^Ostrak$", 300, process, log + ".stderr")
    if not window:
        failures.append("no window: " + XvfbSession.why_no_window(process, log + ".stderr"))
        raise RuntimeError
    if not wait_for(lambda: "39 " in read(log), 300):
        failures.append("no active mode")
        raise RuntimeError
    root = int(subprocess.run(["xwininfo", "-root"], env=env, capture_output=True, text=True).stdout
               .split("Window id:")[1].split()[0], 16)
    x("windowfocus", "--sync", window)

    def lines_after(mark):
        return read(log).splitlines()[mark:]

    def expect(action, wanted, what):
        mark = len(read(log).splitlines())
        action()
        if not wait_for(lambda: all(w in lines_after(mark) for w in wanted), 120):
            failures.append("%s: wanted %s, got %s" % (what, wanted, lines_after(mark)))

    # A click at window pixel (160, 90): touch 65536 at (0.25, 0.25). Input
    # is blocked while the first scene loads, so the first clicks may be dropped.
    wanted = ["17 0.2500 0.2500 65536", "18 0.2500 0.2500 65536"]
    wait_for(lambda: (x("mousemove", "--window", window, 160, 90, "click", 1) or True) and
             wait_for(lambda: all(w in read(log).splitlines() for w in wanted), 1), 300)
    if not all(w in read(log).splitlines() for w in wanted):
        failures.append("left click: " + read(log))
    expect(lambda: x("mousemove", "--window", window, 480, 270, "click", 3),
           ["17 0.7500 0.7500 65537", "18 0.7500 0.7500 65537"], "right click")

    # The scene's clear colour (70 grey, 77 after the sample scene look's
    # exposure of 1.1) fills the window once frames come: it shows at the
    # centre or at one of four points around it (a dweller the camera
    # follows, or its outline, may stand at the centre).
    shot = os.path.join(work, "root.png")
    geometry = x("getwindowgeometry", window)
    position = geometry.split("Position:")[1].split()[0].split(",")
    left, top = int(position[0]), int(position[1])
    points = [(320, 180), (240, 180), (400, 180), (320, 140), (320, 220)]
    probe = []

    def centre_is_grey():
        global probe
        subprocess.run(["import", "-window", "root", "-depth", "8", "PNG32:" + shot], env=env, timeout=60)
        where = [str(v) for px, py in points for v in (left + px, top + py)]
        out = subprocess.run(["python3", os.path.join(os.path.dirname(__file__), "png_reader.py"), shot] + where,
                             capture_output=True, text=True).stdout.splitlines()[1:]
        probe = [line.split()[:3] for line in out]
        return ["77", "77", "77"] in probe

    # The first morning's story intro covers the scene: once it has opened
    # (the host's console says so), Escape leaves it.
    # A second Escape while the intro closes would open the in-game menu
    # over the scene: each try waits long for the close (the window's run is
    # on the machine's clock, where a loaded machine takes longer), and a try
    # again is only for an Escape the window dropped.
    if wait_for(lambda: "[DAY LOG] opened on day 1" in read(log + ".stderr"), 300):
        for _ in range(3):
            x("key", "Escape")
            if wait_for(lambda: "[DAY LOG] closed" in read(log + ".stderr"), 30):
                break
    if not wait_for(centre_is_grey, 300):
        failures.append("window pixels %s at %s, wanted 77 77 77 at one" % (probe, points))
    # Escape last: in the shelter it opens the in-game menu over the scene.
    expect(lambda: x("key", "Escape"), ["26"], "Escape")

    expect(lambda: x("windowfocus", "--sync", root), ["13", "23"], "focus loss")
    expect(lambda: x("windowfocus", "--sync", window), ["24", "14"], "focus gain")
    # Unmapped, the window is out of sight (the platform's window-hidden
    # notification, logged) and the game goes into the background (15);
    # mapped again, it is in sight and comes to the front (16).
    def expect_window(action, message, line, what):
        before = read(log + ".stderr").count(line)
        expect(action, [message], what)
        if not wait_for(lambda: read(log + ".stderr").count(line) == before + 1, 120):
            failures.append("%s: %d lines %r, wanted %d" % (what, read(log + ".stderr").count(line), line,
                                                            before + 1))

    frame = "<MyWindow: frame = (0 0; 640 360)>"
    expect_window(lambda: x("windowunmap", "--sync", window), "15", "Window just hidden: " + frame, "iconify")
    expect_window(lambda: x("windowmap", "--sync", window), "16", "Window just shown: " + frame, "restore")

    # The window surface takes the game's stencil flag (24-bit depth, 8-bit
    # stencil), and its colour the sRGB drawable flag where the context
    # offers sRGB, or the log says why not.
    err_lines = read(log + ".stderr").splitlines()
    if not any(l.endswith("EGL window surface: 24-bit depth, 8-bit stencil") for l in err_lines):
        failures.append("no window surface with the stencil flag's depth and stencil")
    colour = [l for l in err_lines if "Drawable colour format: " in l]
    if not colour or not (colour[0].endswith("sRGBA8") or "(an sRGB drawable is not offered: " in colour[0]):
        failures.append("the window surface's colour format: %s" % colour)

    mark = len(read(log).splitlines())
    send_close(window)
    err = finish(process)
    if process.returncode != 0 or lines_after(mark)[-2:] != ["15", "11"]:
        failures.append("close: exit %s, %s\n%s" % (process.returncode, lines_after(mark),
                                                     err.decode(errors="replace")[-3000:]))

    # One script, headless and windowed: the same messages.
    script = os.path.join(work, "events.txt")
    with open(script, "w") as f:
        f.write("0 click 320 180\n0.2 key escape\n0.3 text a\n0.4 focus-lost\n0.5 focus-gained\n"
                "0.6 minimise\n0.7 restore\n0.8 close\n")
    logs = []
    for mode in (["--headless"], []):
        path = os.path.join(work, "script%d.log" % len(logs))
        run = host(path, "--events", script, "--seconds", "0.1", *mode)
        err = finish(run)
        logs.append(read(path))
        # The windowed run's messages equal the headless run's only when it
        # had its window.
        if mode == [] and b"running headless" in err:
            failures.append("the scripted windowed run had no window:\n%s" % err.decode(errors="replace")[-2000:])
        if run.returncode != 0:
            failures.append("scripted run %s exit %d\n%s" % (mode, run.returncode,
                                                               err.decode(errors="replace")[-2000:]))
    if logs[0] != logs[1] or "17 0.5000 0.5000 65536" not in logs[0]:
        failures.append("headless and windowed logs differ:\n%s\n---\n%s" % (logs[0], logs[1]))

    # A windowed run given no limit goes on while its window is open: past
    # the 300 frames its frame count once defaulted to (the launch's views
    # among them), until the window manager's close ends it with exit 0. Its
    # frames are watched as they are written, at whatever pace the machine
    # draws them.
    unbounded_log = os.path.join(work, "unbounded.stderr")
    frames = os.path.join(work, "unbounded-frames")
    output = open(unbounded_log, "w+b")
    run = subprocess.Popen([ostrak, "--documents", os.path.join(work, "unbounded-docs"), "--data",
                            os.path.join(sample, "packed"), "--size", "640x360", "--screenshots", frames, "--every",
                            "100"], env=env, stdout=subprocess.DEVNULL, stderr=output)
    run.output = output
    unbounded = xvfb.find_window("^Ostrak$", 300, run, unbounded_log)
    if not unbounded:
        failures.append("no limit: no window: " + XvfbSession.why_no_window(run, unbounded_log))
    elif not wait_for(lambda: run.poll() is not None or os.path.exists(os.path.join(frames, "frame-000400.png")),
                      600) or run.poll() is not None:
        failures.append("no limit: the run ended by itself (exit %s) before its 400th frame:\n%s" %
                        (run.poll(), read(unbounded_log)[-2000:]))
    else:
        send_close(unbounded)
        finish(run)
        print("no limit: past the 400th frame, closed: exit %d" % run.returncode)
        if run.returncode != 0:
            failures.append("no limit: the window's close ended it with exit %d" % run.returncode)

    # The X server lost under a windowed run (an X server of its own, killed):
    # one line says so and the run ends at once with exit 1; the profile's
    # records written before are still whole. The window is found by its plain
    # name on the way.
    with XvfbSession() as doomed:
        documents = os.path.join(work, "lost-docs")
        lost_log = os.path.join(work, "lost.log")
        lost_output = open(lost_log + ".stderr", "w+b")
        lost = subprocess.Popen([ostrak, "--size", "640x360", "--documents", documents, "--data",
                                 os.path.join(sample, "packed"), "--language", "en", "--new-game", "--message-log",
                                 lost_log, "--seconds", "300"], env=doomed.env, stdout=subprocess.DEVNULL,
                                stderr=lost_output)
        try:
            if not doomed.find_window("^Ostrak$", 300, lost, lost_log + ".stderr", "--name"):
                failures.append("xdotool search --name finds no window named Ostrak: " +
                                XvfbSession.why_no_window(lost, lost_log + ".stderr"))
            elif not wait_for(lambda: 'Saved game: hash' in read(lost_log + ".stderr"), 300):
                failures.append("display loss: the game never began")
            else:
                def saved_records():
                    return sorted(os.path.join(folder, name) for folder, _, names in os.walk(documents)
                                  for name in names if name.startswith("narrel") and not name.endswith(".tmp"))
                wait_for(lambda: len(saved_records()) >= 4, 60)
                records = saved_records()
                doomed.server.kill()
                moment = time.monotonic()
                doomed.server.wait()
                # The host's end is its message, written as it exits: the
                # kernel's teardown of a sanitizer build's memory after it
                # is the machine's, and the process must only be gone within
                # a minute.
                took = None
                while time.monotonic() - moment < 60:
                    exited = lost.poll() is not None
                    if took is None and "the X display was lost" in read(lost_log + ".stderr"):
                        took = time.monotonic() - moment
                    if exited:
                        break
                    time.sleep(0.01)
                if lost.poll() is None:
                    lost.kill()
                    lost.wait()
                    took = None
                lost_output.seek(0)
                err = lost_output.read().decode("utf-8", "replace").splitlines()
                at = next((i for i, line in enumerate(err) if "the X display was lost" in line), None)
                after = len(err) - at - 1 if at is not None else None
                print("display loss: exit %s, its message %s s after the loss, %s lines after it" %
                      (lost.returncode, "%.2f" % took if took is not None else "never", after))
                if took is None or took > 2.0 or lost.returncode != 1:
                    failures.append("display loss: exit %s after %s s" % (lost.returncode, took))
                if at is None or after >= 100 or sum("X display was lost" in line for line in err) != 1:
                    failures.append("display loss: no single message, or %s lines after it:\n%s" %
                                    (after, "\n".join(err[-40:])))
                profile_reader = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                              "gamer_profile_fixture.py")
                for record in records:
                    fields = subprocess.run([sys.executable, profile_reader, "read", record],
                                            capture_output=True, text=True).stdout.split()
                    if len(fields) < 5 or fields[4] != "1":
                        failures.append("display loss: %s is not whole afterwards" % record)
                if not records:
                    failures.append("display loss: the game wrote no profile records before the loss")
        finally:
            if lost.poll() is None:
                lost.kill()
                lost.wait()
            lost_output.close()
except RuntimeError:
    pass
finally:
    for p in ("process", "run"):
        if p in globals() and globals()[p].poll() is None:
            globals()[p].kill()
    xvfb.stop()
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
