#!/usr/bin/env python3
"""Plays a night at the sample location headless, once as shipped and once
with the field-of-vision overlay turned off in the main parameters, and
checks the overlay in the last frames.

    ostrak_location_field_of_vision.py OSTRAK SAMPLE_DIR WORK_DIR

SAMPLE_DIR holds "data" (the compiled folders), "packed" (the containers)
and "play". The night is the sample's NoiseRings.play: the first day is
ended, the first dweller goes scavenging at the sample location, walks to
the north crate's tap spot and back into the entrance room (both walks
arrive: the location has its walking graph) and stays while the noise
rings of its steps end. The
location's rat walks from x 5 to 9 and back on the ground floor (its log
lines give where it arrives). The
overlay-off data is the shipped one with the "DrawFieldOfVision" byte of the
compiled main parameters cleared (found by reading the file with the key
table of the independent writer ostrak_main_config_writer.py, which also
gives the "Dark color") and the "common" container packed again.

Both runs play the file with its header's options: they start at 640 x
360 (the frames of the day cost little to write) and the play resizes the
window to 960 x 540 once at the location, so the room quads are released
and submitted again with every entity's rendering resources before the
frames are taken. The run with the overlay writes every second frame and
its log as "on.log" in WORK_DIR, which the noise rings' check
(ostrak_noise_rings.py) reads. The run without the overlay needs only its
last frame. Both play on the game clock, uncapped. The frames
are read by the independent PNG reader png_reader.py. Where the
scene lies on screen comes from the two arrivals the game logs (world x and
screen point on the ground floor); a world unit is as many pixels upwards
as sideways. Checked, with the overlay on:
  - the upper rooms (not entered, hidden by the floor between) are the dark
    colour; without the overlay they are not;
  - the lit picture around the scavenger is not the dark colour and is the
    one drawn without the overlay;
  - the south crate's room, not entered but seen through the doorways, is
    the picture without the overlay moved toward the dark colour by one
    darkness (the room quad's alpha), the same at every point.
"""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ostrak_main_config_writer as config  # noqa: E402
import png_reader  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402

WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
SIZE = (960, 540)
RAT_REACHED = re.compile(r"^Location rat: reached ([\d.]+) \(\d+\) at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\)$")
# The play starts smaller (its header's size) and comes to SIZE at the
# location: the room quads, released with every entity's rendering
# resources around the resolution change, must be drawn again.
RESIZE = "\nresize %d %d\n" % SIZE
ARRIVAL = re.compile(r"^Dweller \S+ arrived at \((\S+), (\S+)\), on screen at \((\S+), (\S+)\)")
# Every channel within this of the dark colour counts as the dark colour;
# the lit picture lies farther than FAR from it.
NEAR = 4
FAR = 30


def read_main_config(path):
    """The compiled main parameters: {key: (offset, value)} for plain keys."""
    data = open(path, "rb").read()
    (size,) = struct.unpack_from("<I", data, 0)
    if size != len(data) - 4:
        raise ValueError("size %d, file of %d bytes" % (size, len(data)))
    at = 4
    marker, version = struct.unpack_from("<II", data, at)
    if (marker, version) != (config.MARKER, config.VERSION):
        raise ValueError("not a version-%d main parameters body" % config.VERSION)
    at += 8

    def name():
        nonlocal at
        at += 1
        if data[at - 1] == 0:
            return ""
        end = data.index(b"\0", at)
        text, at = data[at:end].decode("utf-8"), end + 1
        return text

    def unpack(layout):
        nonlocal at
        values = struct.unpack_from(layout, data, at)
        at += struct.calcsize(layout)
        return values

    fixed = {"f": "<f", "b": "<B", "i": "<i", "u": "<I", "v": "<4f", "c": "<4Bf"}
    found = {}
    for _n, key, kind, _default, _since in config.KEYS:
        start = at
        if kind in fixed:
            values = unpack(fixed[kind])
            found[key] = (start, values[0] if len(values) == 1 else values)
        elif kind == "n":
            found[key] = (start, name())
        else:
            (count,) = unpack("<I")
            for _ in range(count):
                if kind == "ln":
                    name()
                elif kind == "lu":
                    unpack("<I")
                elif kind == "lq":
                    unpack("<I")
                    name()
                    name()
                elif kind == "lw":
                    unpack("<4f")
                elif kind == "lj":
                    name()
                    for _list in range(2):
                        (influences,) = unpack("<I")
                        for _ in range(influences):
                            name()
                            unpack("<fI")
                else:
                    raise ValueError(kind)
    if at != len(data):
        raise ValueError("%d bytes left after the last key" % (len(data) - at))
    return found


def overlay_off_data(sample, work):
    """The containers with the compiled main parameters' overlay switch
    cleared; returns the packed folder and the dark colour."""
    common = os.path.join(work, "common")
    packed = os.path.join(work, "packed")
    shutil.copytree(os.path.join(sample, "data", "common"), common)
    shutil.copytree(os.path.join(sample, "packed"), packed)
    path = os.path.join(common, "OstrakMainConfig.bin")
    keys = read_main_config(path)
    offset, draw = keys["DrawFieldOfVision"]
    if draw != 1:
        raise ValueError("the shipped main parameters leave the overlay off at locations")
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(b"\0")
    if read_main_config(path)["DrawFieldOfVision"][1] != 0:
        raise ValueError("the switch did not clear")
    subprocess.run([sys.executable, WRITER, common, os.path.join(packed, "common.dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return packed, keys["Dark color"][1]


def start(ostrak, sample, data, work, name, extra=()):
    """Starts NoiseRings.play with its header's options on DATA."""
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env["HOME"] = os.path.join(work, name + "-home")
    os.makedirs(env["HOME"])
    shot = os.path.join(work, name + ".png")
    command = play_command(ostrak, sample, work, "NoiseRings.play",
                           ["--device", "gles", "--frames", "30000", "--screenshot", shot] + list(extra), data=data,
                           documents=os.path.join(work, name + "-documents"))
    out = open(os.path.join(work, name + ".log"), "w")
    return subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=env), out


def finish(run, work, name):
    process, out = run
    try:
        code = process.wait(timeout=600)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        out.close()
    with open(os.path.join(work, name + ".log")) as f:
        return code, f.read().splitlines()


def check_log(code, log, overlay):
    # Off, the overlay keeps no room quads.
    state = "on at a location, 5" if overlay else "off at a location, 0"
    wanted = [r"^Main script: switching to scene SampleLocation",
              r"^Field of vision: %s dark room\(s\) of 5$" % state,
              r"^Ostrak shelter graph: \d+ walking nodes, 5 rooms, 3 levels$",
              r"^Changing screen resolution to %dx%d$" % SIZE,
              r"the script .* played through"]
    at = 0
    for pattern in wanted:
        while at < len(log) and not re.search(pattern, log[at]):
            at += 1
        if at == len(log):
            return "exit %d; missing, in order: %s\n%s" % (code, pattern, "\n".join(log[-30:]))
    # The walks at the location (in the shelter before it, idle dwellers
    # may walk to a stool).
    there = next(i for i, line in enumerate(log) if re.search(wanted[0], line))
    arrivals = [tuple(float(v) for v in m.groups()) for m in (ARRIVAL.match(line) for line in log[there:]) if m]
    if len(arrivals) != 2:
        return "the two walks did not arrive: %s" % arrivals
    if abs(arrivals[0][0] + 3.0) > 0.5 or abs(arrivals[1][0] + 9.0) > 0.5:
        return "the walks arrived at x %.2f and %.2f, sent to -3 and -9" % (arrivals[0][0], arrivals[1][0])
    # The location's rat: the script character controller walks it from x 5
    # to 9 and back while the scavenger walks.
    # It runs on the ground floor: its feet on the slab's top (z 0.1), in
    # the middle of the floor's depth (y 0).
    rat = [line for line in log[there:] if line.startswith("Location rat: ")]
    reached = [RAT_REACHED.match(line) for line in rat]
    ends = {float(m.group(1)) for m in reached if m}
    if not rat or rat[0] != "Location rat: sets off from 5.0 for 9.0" or ends != {5.0, 9.0}:
        return "the rat did not walk from x 5 to 9 and back: %s" % rat[:6]
    off = [m.group(0) for m in reached if m and (abs(float(m.group(3))) > 0.02 or abs(float(m.group(4)) - 0.1) > 0.02)]
    if off:
        return "the rat runs off the floor: %s" % off[:3]
    return arrivals


def screen_mapping(arrivals):
    """World (x, z) of the ground floor's plane to a pixel."""
    (x1, z1, u1, v1), (x2, _z2, u2, _v2) = arrivals
    scale = (u1 - u2) * SIZE[0] / (x1 - x2)
    if scale < 10:
        raise ValueError("the location spans %.1f pixels a unit" % scale)

    def pixel(x, z):
        return int(round(u1 * SIZE[0] + (x - x1) * scale)), int(round(v1 * SIZE[1] - (z - z1) * scale))
    return pixel


def colour(rows, point):
    x, y = point
    if not (0 <= x < SIZE[0] and 0 <= y < SIZE[1]):
        raise ValueError("point %s off the frame" % (point,))
    return tuple(rows[y][x * 4:x * 4 + 3])


def distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(sample, "play", "NoiseRings.play")) as f:
        if RESIZE not in f.read():
            print("NoiseRings.play does not resize the window at the location as this check expects")
            return 1
    off_data, dark = overlay_off_data(sample, work)
    dark = dark[:3]

    os.makedirs(os.path.join(work, "on-frames"))
    runs = {"on": start(ostrak, sample, os.path.join(sample, "packed"), work, "on",
                        ["--screenshots", os.path.join(work, "on-frames"), "--every", "2"]),
            "off": start(ostrak, sample, off_data, work, "off")}
    frames, mappings = {}, {}
    for name, run in runs.items():
        code, log = finish(run, work, name)
        arrivals = check_log(code, log, name == "on")
        promised = promise_problems("NoiseRings.play", log) if name == "on" else []
        if promised:
            print("the on run: %s" % "; ".join(promised))
            return 1
        if isinstance(arrivals, str) or code != 0:
            print("the %s run: %s" % (name, arrivals if isinstance(arrivals, str) else "exit %d" % code))
            return 1
        mappings[name] = arrivals
        width, height, rows = png_reader.read(os.path.join(work, name + ".png"))
        if (width, height) != SIZE:
            print("the %s frame is %dx%d" % (name, width, height))
            return 1
        frames[name] = rows
    # Both runs end with the scavenger at one place under one camera.
    if any(abs(a - b) > 0.01 for p, q in zip(mappings["on"], mappings["off"]) for a, b in zip(p, q)):
        print("the runs' arrivals differ: %s, %s" % (mappings["on"], mappings["off"]))
        return 1
    pixel = screen_mapping(mappings["on"])
    failures = []

    # The upper rooms: x -10.9 to 0 and 0 to 11.1, z 4 to 8.
    for x in (-9.0, -6.0, -2.5, 2.5, 6.0, 9.0):
        for z in (5.0, 6.0, 7.0):
            at = pixel(x, z)
            on, off = colour(frames["on"], at), colour(frames["off"], at)
            if distance(on, dark) > NEAR or distance(off, dark) <= FAR:
                failures.append("upper room at (%g, %g), pixel %s: %s with the overlay, %s without, dark %s"
                                % (x, z, at, on, off, dark))

    # Around the scavenger, who stands at x -9 of the entrance room (x -10.9
    # to -5), beside its figure.
    for x in (-10.3, -7.8, -6.5):
        for z in (0.8, 2.0, 3.2):
            at = pixel(x, z)
            on, off = colour(frames["on"], at), colour(frames["off"], at)
            if distance(on, dark) <= FAR or distance(on, off) > NEAR:
                failures.append("entrance room at (%g, %g), pixel %s: %s with the overlay, %s without"
                                % (x, z, at, on, off))

    # The south crate's room (x 0.5 to 11.1), seen below the lintels: one
    # darkness moves every point from the plain picture toward the dark.
    samples = []
    for x in (2.5, 5.0, 7.5, 10.0):
        for z in (0.7, 1.4):
            at = pixel(x, z)
            on, off = colour(frames["on"], at), colour(frames["off"], at)
            if distance(off, dark) <= FAR:
                failures.append("south room at (%g, %g), pixel %s: %s without the overlay is dark" % (x, z, at, off))
            samples.append((x, z, at, on, off))
    pairs = [(o - d, n - d) for _x, _z, _at, on, off in samples for n, o, d in zip(on, off, dark) if o - d > FAR]
    darkness = None
    if not pairs:
        failures.append("the south room is dark without the overlay")
    else:
        # Least squares for on - dark = (1 - darkness) (off - dark).
        keep = sum(o * n for o, n in pairs) / sum(o * o for o, _n in pairs)
        darkness = 1.0 - keep
        if not 0.5 <= darkness <= 0.95:
            failures.append("the south room's darkness is %.3f" % darkness)
        for x, z, at, on, off in samples:
            expected = tuple(d + keep * (o - d) for o, d in zip(off, dark))
            if distance(on, expected) > NEAR:
                failures.append("south room at (%g, %g), pixel %s: %s with the overlay, %s expected (darkness %.3f)"
                                % (x, z, at, on, tuple(round(e) for e in expected), darkness))
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("field of vision at the sample location: dark colour %s, room darkness %.3f" % (dark, darkness))
    return 0


if __name__ == "__main__":
    sys.exit(main())
