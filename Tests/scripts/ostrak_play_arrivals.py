#!/usr/bin/env python3
"""Plays Arrivals.play headless on the sample data and checks its log and
frames.

    ostrak_play_arrivals.py OSTRAK SAMPLE_DIR WORK_DIR

1. Exit 0 and the script played through.
1a. The first morning's cheer: "Main script: A cheers B up", then the
   "CheerUp" lines with their speakers and roles (A as Giver, B as Taker);
   frames show each line's bubble (a light box) in turn, Tesseract reads the
   localised lines in them.
2. The first day's settler: a dweller talks with it through its
   "NPCSpeechAction"; the log shows cutscene mode on, its three lines in
   order with the times they start, the second line started by the tap
   before it was due (more than 1 s early), cutscene mode off and the talk
   over; a frame of each line shows it in a bubble (Tesseract), the
   settler's lines as well as the dweller's. The talk's close-up frames
   both speakers: their feet and heads (logged by the scene script) lie in
   the frame and their figures are drawn there; the bubbles carry tails
   under their frames, pointing down at their speakers.
3. The next morning the "DayLog" panel opens the events log, which tells of
   the night's raid and has one line per dweller: every one tells of
   hunger, and the two the raid hurt tell of their wounds; its OK button
   closes it and the day log after it.
4. Frames (the independent PNG reader): while the events log shows, its
   panel lies inside the frame and holds light text on its dark ground, and
   Tesseract reads the dwellers' names and the wounds in it; a frame of the
   talk shows the HUD hidden (cutscene), a frame of the day before and after
   shows it.
5. No run of pure black frames longer than a second besides the dark the
   game's flow holds (ostrak_frame_checks.long_black): the intro clip, the
   morning's dark and the day number follow one another.
6. The flow's status lines lie on their plates, no speech bubble drawn
   across them (status_line_on_plate); just after the first morning's
   story intro no HUD notice shows (notices_unlit).
"""
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ostrak_frame_checks  # noqa: E402
import ostrak_screenshot_text  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
import png_reader  # noqa: E402
from ostrak_play_run import play_command, stop_context  # noqa: E402

SIZE = (640, 360)
EVERY = 5
# The events log's panel in a 640 x 360 frame (the recipe's 1000 x 600 panel
# at the centre of its 1280 x 720 layout), the part of it where its blocks
# scroll, and the HUD's clock box at the top right.
BOX = (70, 30, 570, 330)
PANE = (82, 65, 558, 285)
CLOCK = (556, 12, 624, 92)
FRAME = re.compile(r"^Ostrak: frame (\d+) written$")


def run(ostrak, sample, work):
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    shots = os.path.join(work, "shots")
    os.makedirs(shots)
    command = play_command(ostrak, sample, work, "Arrivals.play", ["--screenshots", shots, "--every", str(EVERY)])
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "arrivals.log"), "w") as f:
        f.write(log)
    return done.returncode, log.splitlines(), shots


def index_of(log, pattern, start=0):
    for i in range(start, len(log)):
        if re.search(pattern, log[i]):
            return i
    return -1


def check_talk(log):
    begin = index_of(log, r"^Main script: \S+ talks with Settler\*\d+ for [\d.]+ s$")
    if begin < 0:
        return "no dweller talked with the settler", None
    on = index_of(log, r"^\[NPC SPEECH\] cutscene mode on$", begin)
    lines = []
    at = on
    for n, text in enumerate(("Settler_1", "Dweller_1", "Settler_2")):
        said = index_of(log, r"^cfg->Dialogue\[i\]\.SpeechText: Dialogues/Settler/%s$" % text, at)
        started = index_of(log, r"^\[NPC SPEECH\] line %d \(due at ([\d.]+) s\) starts after ([\d.]+) s" % n, at)
        if on < 0 or said < 0 or started < said:
            return "line %d (%s) was not spoken in order after cutscene mode began" % (n, text), None
        m = re.search(r"due at ([\d.]+) s\) starts after ([\d.]+) s", log[started])
        lines.append((float(m.group(1)), float(m.group(2))))
        at = started + 1
    off = index_of(log, r"^\[NPC SPEECH\] cutscene mode off$", at)
    over = index_of(log, r"^Main script: the talk with Settler\*\d+ is over$", off if off >= 0 else at)
    if off < 0 or over < 0:
        return "cutscene mode did not end with the talk", None
    if not (lines[0][1] < 0.5 and lines[1][0] - lines[1][1] > 1.0):
        return "no line was skipped by the tap: %s" % lines, None
    return None, (on, off)


def check_day_log(log):
    start = index_of(log, r"^\[DAY LOG\] opened on day 2 \(events log\)$")
    if start < 0:
        return "the second morning opened no day log", None
    shown = index_of(log, r"^\[EVENTS LOG\] day \d+ from \d\d:\d\d: \d+ entries$", start)
    closed = index_of(log, r"^\[DAY LOG\] closed$", shown if shown >= 0 else start)
    if shown < 0 or closed < 0:
        return "the DayLog panel did not open the events log and close after it", None
    if index_of(log, r"^\[EVENTS LOG\] event: ", shown) < 0:
        return "the events log told of no event of the night", None
    texts = [l[len("[EVENTS LOG] character: "):] for l in log[shown:closed]
             if l.startswith("[EVENTS LOG] character: ")]
    if len(texts) != 3:
        return "expected one line for each of the 3 dwellers: %s" % texts, None
    hunger = [t for t in texts if "hungry" in t or "Hunger" in t]
    wounds = [t for t in texts if "wound" in t]
    if len(hunger) != 3 or len(wounds) != 2:
        return "the lines do not tell of everyone's hunger and the raid's two wounded: %s" % texts, None
    return None, (shown, closed, texts)


def frames_between(log, first, last):
    return [int(m.group(1)) for m in (FRAME.match(l) for l in log[first:last]) if m]


def image(shots, frame):
    path = os.path.join(shots, "frame-%06d.png" % frame)
    return (png_reader.read(path), path) if os.path.exists(path) else (None, path)


def pixels(img, box):
    width, _, rows = img
    step = len(rows[0]) // width
    x0, y0, x1, y1 = box
    return [tuple(rows[y][x * step:x * step + 3]) for y in range(y0, y1) for x in range(x0, x1)]


def check_box(shots, frames, work, names):
    for frame in frames:
        img, path = image(shots, frame)
        if img is None:
            continue
        if (img[0], img[1]) != SIZE:
            return "frame %d is %dx%d" % (frame, img[0], img[1])
        inside = pixels(img, BOX)
        dark = sum(1 for p in inside if max(p) < 40)
        light = sum(1 for p in inside if p[0] > 150 and p[1] > 130)
        # Mostly the panel's dark ground, with the blocks' light text on it.
        if dark < len(inside) // 2 or light < 200:
            return "frame %d: the events log's panel holds %d dark and %d light pixels" % (frame, dark, light)
        ocr = ostrak_screenshot_text.read_text(path, os.path.join(work, "daylog3x.png"), names + ["wounded"],
                                               crop="%dx%d+%d+%d" % (PANE[2] - PANE[0], PANE[3] - PANE[1], PANE[0],
                                                                     PANE[1]), psm="6")
        missing = [n for n in names + ["wounded"] if n not in ocr]
        if missing:
            return "frame %d: Tesseract did not read %s in the events log: %s" % (frame, missing, ocr[:1000])
        return None
    return "no frame was written while the events log showed"


def hud_shown(img):
    # The clock's dark face with its light digits.
    return sum(1 for p in pixels(img, CLOCK) if max(p) < 25) > 1500


CHEER_LINES = (("Giver", "Chin up. We will make it."), ("Taker", "Thank you. I needed that."))


def bubble_box(img):
    """The bounding box of the speech bubble's light frame: rows and columns
    that hold a run of its near-white pixels (the stove's smoke holds few)."""
    width, height, rows = img
    step = len(rows[0]) // width
    def is_light(p):
        return p[0] > 200 and p[1] > 190 and p[2] > 160

    light = [[is_light(rows[y][x * step:x * step + 3]) for x in range(width)] for y in range(height)]
    ys = [y for y in range(height) if sum(light[y]) >= 60]
    if len(ys) < 10:
        return None
    xs = [x for x in range(width) if sum(light[y][x] for y in ys) >= 8]
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def bubble_reading(shots, work, frames, text, widest, psm):
    """The first of the frames whose speech bubble (no wider than `widest`)
    Tesseract reads `text` in; None when none does."""
    for frame in frames:
        img, path = image(shots, frame)
        box = img and bubble_box(img)
        if not box or box[2] - box[0] > widest:
            continue
        crop = "%dx%d+%d+%d" % (box[2] - box[0], box[3] - box[1], box[0], box[1])
        ocr = ostrak_screenshot_text.read_text(path, os.path.join(work, "bubble3x.png"), [text], crop=crop, psm=psm)
        # Tesseract often reads the font's plain capital I as a bar; a line
        # may wrap in the bubble.
        if letters(text) in letters(ocr.replace("|", "I")):
            return frame
    return None


def letters(text):
    """The words of the text, in lower case, without punctuation."""
    return " ".join(re.sub(r"[^a-z ]", " ", text.lower()).split())


# The settler's talk: its lines, in order, with their speakers' roles.
SETTLER_LINES = (("Settler_1", "Evening. I have walked all the way from the bridge."),
                 ("Dweller_1", "You look frozen. Come closer to the stove."),
                 ("Settler_2", "Thank you. I will not stay long, I promise."))


def check_talk_bubbles(log, shots, work):
    """Each line of the settler's talk shows in a bubble while it lasts,
    the settler's own lines as well as the dweller's (Tesseract)."""
    starts = [index_of(log, r"^cfg->Dialogue\[i\]\.SpeechText: Dialogues/Settler/%s$" % name) for name, _ in
              SETTLER_LINES]
    for n, (name, text) in enumerate(SETTLER_LINES):
        last = starts[n + 1] if n + 1 < len(starts) else index_of(log, r"^\[NPC SPEECH\] cutscene mode off$")
        frames = frames_between(log, starts[n], last)
        if bubble_reading(shots, work, frames[1:12], text, 400, "6") is None:
            return "no frame of the settler's talk shows the line %s in a bubble: \"%s\" (frames %s)" % (
                name, text, frames[:12])
    return None


def check_bubble_tails(log, shots):
    """The talk's bubbles point at their speakers: in at least three of
    four frames of the talk that show a bubble, a tail hangs under the
    widest one's lower edge (ostrak_frame_checks.bubble_tail)."""
    start = index_of(log, r"^cfg->Dialogue\[i\]\.SpeechText: Dialogues/Settler/Settler_1$")
    end = index_of(log, r"^\[NPC SPEECH\] cutscene mode off$", start)
    seen = {}
    for frame in frames_between(log, start, end):
        path = os.path.join(shots, "frame-%06d.png" % frame)
        if os.path.exists(path):
            tail = ostrak_frame_checks.bubble_tail(ostrak_frame_checks.colour_frame(path))
            if tail is not None:
                seen[frame] = tail
    if len(seen) < 4 or sum(seen.values()) < 0.75 * len(seen):
        return "the talk's bubbles show no tail: %s" % sorted(seen.items())[:12]
    return None


def check_cheer(log, shots, work):
    start = index_of(log, r"^Main script: (\S+) cheers (\S+) up$")
    if start < 0:
        return "the first morning has no cheer"
    giver, taker = re.match(r"^Main script: (\S+) cheers (\S+) up$", log[start]).groups()
    said = []
    at = start
    for (role, _), speaker in zip(CHEER_LINES, (giver, taker)):
        i = index_of(log, r"^Conversation CheerUp: %s says Dialogues/CheerUp/%s_1 as %s$" %
                     (re.escape(speaker), role, role), at)
        if i < 0:
            return "%s did not say the cheer's %s line after the cheer began" % (speaker, role)
        said.append(i)
        at = i + 1
    for n, (role, text) in enumerate(CHEER_LINES):
        # The line's own bubble, once the one before has faded.
        frames = frames_between(log, said[n], said[n + 1] if n + 1 < len(said) else said[n] + 400)
        found = bubble_reading(shots, work, frames[2:], text, 220, "7")
        if found is None:
            return "no frame shows the %s's bubble with \"%s\" read by Tesseract" % (role, text)
    # Where the two bubbles stand is not compared: the partners may stand
    # side by side, and their bubbles then take the same place above them.
    return None


CLOSE_UP = re.compile(r"^Main script: in the talk's close-up (\S+) stands on screen from \(([-\d.]+), ([-\d.]+)\) "
                      r"to \(([-\d.]+), ([-\d.]+)\)$")


def check_close_up(log, shots):
    """The talk's close-up frames both speakers: the scene script logs where
    each one's feet and head are on the screen once the camera has come
    close; both lie inside the frame, and in the frame written next each
    one's figure is drawn there (pixels unlike the frame's background, the
    wall's grey, along the line from feet to head)."""
    lines = [(i, m) for i, m in enumerate(CLOSE_UP.match(l) for l in log) if m]
    if len(lines) != 2:
        return "%d speakers' places logged in the talk's close-up, not 2" % len(lines)
    frames = frames_between(log, lines[-1][0], len(log))
    img = image(shots, frames[0])[0] if frames else None
    if img is None:
        return "no frame after the talk's close-up"
    width, height, rows = img
    step = len(rows[0]) // width
    every = [tuple(rows[y][x * step:x * step + 3]) for y in range(0, height, 4) for x in range(0, width, 4)]
    background = sorted(every)[len(every) // 2]
    drawn = {}
    for _, m in lines:
        name = m.group(1)
        feet_u, feet_v, head_u, head_v = (float(m.group(k)) for k in range(2, 6))
        if not all(0.02 <= c <= 0.98 for c in (feet_u, feet_v, head_u, head_v)):
            return "%s stands off the close-up: from (%.3f, %.3f) to (%.3f, %.3f)" % (name, feet_u, feet_v, head_u,
                                                                                     head_v)
        x = int(round((feet_u + head_u) / 2 * width))
        box = (x - 6, int(head_v * height), x + 6, int(feet_v * height))
        drawn[name] = sum(max(abs(a - b) for a, b in zip(p, background)) > 30 for p in pixels(img, box))
    print("the talk's close-up (frame %d): figure pixels along each speaker %s" % (frames[0], drawn))
    hidden = [name for name, count in drawn.items() if count < 60]
    if hidden:
        return "the talk's close-up (frame %d) does not show %s" % (frames[0], hidden)
    return None


def check_hud(shots, log, on, off):
    during = [f for f in frames_between(log, on, off)][1:-1]
    before = frames_between(log, max(0, on - 400), on)[-3:-1]
    if not during or not before:
        return "no frames around the talk"
    for frame in during:
        img, _ = image(shots, frame)
        if img is not None and hud_shown(img):
            return "frame %d of the talk shows the HUD's clock (no cutscene)" % frame
    if not any(hud_shown(image(shots, f)[0]) for f in before if image(shots, f)[0] is not None):
        return "the frames before the talk show no HUD clock"
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    code, log, shots = run(ostrak, sample, work)
    problems = log_faults(log) + promise_problems("Arrivals.play", log)
    if code != 0 or not any("Arrivals.play played through" in l for l in log):
        problems.append("exit %d, the script did not play through: %s" % (code, stop_context(log)))
    else:
        why = check_cheer(log, shots, work)
        if why:
            problems.append(why)
        why, talk = check_talk(log)
        if why:
            problems.append(why)
        else:
            why = (check_hud(shots, log, *talk) or check_close_up(log, shots) or check_talk_bubbles(log, shots, work) or
                   check_bubble_tails(log, shots))
            if why:
                problems.append(why)
        why, day = check_day_log(log)
        if why:
            problems.append(why)
        else:
            shown, closed, texts = day
            names = [t.split()[0] for t in texts]
            # The night's raid shows over the log first, as its major event;
            # the log's own frames come once that is left.
            major = index_of(log, r"^\[MAJOR EVENT\] closed$", shown)
            first = major if shown < major < closed else shown
            why = check_box(shots, frames_between(log, first, closed)[1:], work, names)
            if why:
                problems.append(why)
        dark = ostrak_frame_checks.long_black(log, ostrak_frame_checks.FrameStore(shots), EVERY)
        if dark:
            problems.append("pure black frames for more than a second: from frame to frame %s" % dark)
        # The status lines lie on their plates; nobody knocks at the first
        # morning, so no notice shows.
        problems += ostrak_frame_checks.status_line_on_plate(
            log, lambda n: os.path.join(shots, "frame-%06d.png" % n))
        problems += ostrak_frame_checks.notices_unlit(log, ostrak_frame_checks.FrameStore(shots))
        if any("Script error" in l for l in log):
            problems.append("script errors: %s" % [l for l in log if "Script error" in l][:5])
    if problems:
        print("\n".join(problems))
        print("log: %s" % os.path.join(work, "arrivals.log"))
        return 1
    print("the morning's cheer, the settler's talk and the next morning's events log played as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
