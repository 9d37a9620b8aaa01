#!/usr/bin/env python3
"""Runs the game headless on the sample data with a phone and a tablet device
model, each starting a new game, and reads the last frames with the
independent PNG reader: the small HUD layout ("UI/Phones/HudUI") draws its
clock's dial (its rim) where its recipe puts it on the phone, the large layout
("UI/HudUI") its temperature icon on the tablet, and neither draws the
other's quad, nor the white 64 x 64 quad that a container of the recipes
with neither a colour nor the transparent flag draws (the HUD's parent sits
at the design space's origin). Neither run fails to load a resource or a
panel's recipe, closes with one still referenced or fails an assertion. The
HUD's design space is 1280 x 720, drawn at 0.4 into the 640 x 360 frame
inside the device's safe area.

Usage: ostrak_hud_layouts.py <Ostrak> <work dir>
Exit status 0 when every check holds.
"""
import concurrent.futures
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Device model, the design-space origin in the frame.
RUNS = [("iPhone10,3", (69, 33)), ("iPad13,5", (64, 36))]
SCALE = 0.4


def pixel(shot, x, y):
    out = subprocess.run([sys.executable, os.path.join(HERE, "png_reader.py"), shot, str(x), str(y)],
                         capture_output=True, text=True, check=True).stdout.split("\n")
    return [int(v) for v in out[1].split()]


def to_frame(origin, x, y):
    return int(origin[0] + SCALE * x), int(origin[1] + SCALE * y)


def is_cyan(p):
    return p[1] > 2 * p[0] + 10 and p[2] > 2 * p[0] + 10


def is_white(p):
    return min(p[:3]) > 230


def is_rim(p):
    """The small clock's rim: a warm grey (dimmed, as the last frame shows
    the story intro over the HUD)."""
    return p[0] >= 10 and p[0] >= p[2] + 5 and p[1] >= p[2] + 3


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    game, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    def play(model):
        """The model's new game; its last frame, or None after printing why."""
        shot = os.path.join(work, model.replace(",", "_") + ".png")
        if os.path.exists(shot):
            os.remove(shot)
        documents = os.path.join(work, "documents-" + model.replace(",", "_"))
        run = subprocess.run([game, "--frames", "500", "--device", "gles", "--size", "640x360", "--headless",
                              "--model", model, "--documents", documents, "--new-game", "--screenshot", shot],
                             capture_output=True, text=True, env=env, timeout=600)
        if run.returncode != 0 or not os.path.exists(shot):
            return None, "%s %s %s" % (model, run.stdout[-4000:], run.stderr[-4000:])
        log = run.stdout + run.stderr
        if "Main script: 0 script errors" not in log:
            return None, "%s script errors:\n%s" % (model, log[-4000:])
        # A new game loads every picture its HUD asks for and closes with no
        # resource left referenced.
        # The first of them in the log is shown, with what led to it.
        found = sorted((log.find(fault), fault) for fault in
                       ("Resource loading failed", "Assertion failed", "ResourceManager not closed") if fault in log)
        if found:
            at, fault = found[0]
            start = max(0, at - 2000)
            return None, "%s logged %r:\n%s" % (model, fault, log[start:start + 4000])
        # Every panel the game state builds finds its recipe and root (the
        # crafting screen's recipe comes with its panel).
        missing = [line for line in log.splitlines()
                   if re.search(r"(Recipe|Subrecipe) \[[^\]]*\] not found", line) and "CraftingUI" not in line]
        if missing:
            return None, "%s missing recipes:\n%s" % (model, "\n".join(missing))
        return shot, None

    # The devices' games are independent: both play at once.
    shots = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(RUNS)) as pool:
        for (model, _), (shot, problem) in zip(RUNS, pool.map(play, [model for model, _ in RUNS])):
            if problem:
                print(problem)
                return 1
            shots[model] = shot

    phone_model, phone_origin = RUNS[0]
    tablet_model, tablet_origin = RUNS[1]
    # The small clock's dial: a disc of 80 round (1180, 80) with a light rim
    # between 33 and 38 units from its centre; read at eight points on the
    # rim, most of which show it (the drawn rim is two pixels wide).
    rim = [to_frame(phone_origin, 1180 + 35.5 * math.cos(a * math.pi / 4), 80 + 35.5 * math.sin(a * math.pi / 4))
           for a in range(8)]
    # The large layout's temperature icon: 48 x 48 at (960, 40).
    icon = to_frame(tablet_origin, 960 + 24, 40 + 24)
    for model, expected in ((phone_model, True), (tablet_model, False)):
        shown = sum(1 for point in rim if is_rim(pixel(shots[model], *point)))
        if (shown >= 5) != expected:
            print("%s: %d of the small clock's 8 rim points show its rim, expected %s" %
                  (model, shown, "5 or more" if expected else "fewer"))
            return 1
    checks = [
        (tablet_model, icon, is_cyan, True), (phone_model, icon, is_cyan, False),
        (phone_model, to_frame(phone_origin, 8, 8), is_white, False),
        (tablet_model, to_frame(tablet_origin, 8, 8), is_white, False),
    ]
    failed = 0
    for model, point, test, expected in checks:
        p = pixel(shots[model], *point)
        if test(p) != expected:
            print("%s at %s: %s, expected %s%s" % (model, point, p, "" if expected else "no ", test.__name__[3:]))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
