#!/usr/bin/env python3
"""Runs the game headless on the sample data and reads its last frame with
Tesseract: the sample HUD's texts must be legible. The log must list the
font table between its two markers.

Usage: ostrak_screenshot_text.py <Ostrak> <work dir> <text>...
Exit status 0 when every text is read from the screenshot.
"""
import os
import subprocess
import sys


def read_text(shot, big, texts=(), crop=None, psm="11", passes=3):
    """What Tesseract reads in the frame `shot` (scratch image `big`; `crop`
    an ImageMagick geometry "WxH+X+Y" of the part to read); stops early once
    every one of `texts` has been read, and after `passes` readings."""
    # Tesseract reads small UI text better three times larger. Light text
    # on a dark box among coloured HUD quads can defeat its page analysis,
    # so the frame is also read as a black-on-white mask of its bright
    # pixels (each colour channel in turn); a text counts when any reading
    # holds it.
    ocr = ""
    # A fourth reading, for the smallest text: each pixel made a block of
    # four by four, whose hard edges keep a nine-pixel face's letters apart
    # where smoothing runs an "o" into a "u".
    variants = [["-resize", "300%"]] + [["-channel", c, "-separate", "+channel", "-threshold", "60%", "-negate",
                                          "-resize", "200%"] for c in ("G", "R")] + [["-scale", "400%"]]
    # One thread: Tesseract's own threads crawl on a machine whose cores are
    # all busy.
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    for variant in variants[:passes]:
        subprocess.run(["convert", shot] + (["-crop", crop, "+repage"] if crop else []) + variant + [big], check=True)
        # A HUD is scattered text, not a page: sparse-text segmentation finds
        # each label wherever it sits.
        ocr += subprocess.run(["tesseract", big, "-", "--psm", psm], capture_output=True, text=True,
                              env=env).stdout + "\n"
        if texts and all(t in ocr for t in texts):
            break
    return ocr


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    game, work, texts = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    shot = os.path.join(work, "frame.png")
    big = os.path.join(work, "frame3x.png")
    for path in (shot, big):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    # The first morning's story intro is left first: the shelter's texts
    # are read without it.
    play = os.path.join(work, "shot.play")
    with open(play, "w") as f:
        f.write("wait-for element BUTTON_OK 600\nkey escape\nwait 30\n")
    run = subprocess.run([game, "--scene", "SampleShelter", "--play", play, "--frames", "2000", "--device", "gles",
                          "--size", "640x360", "--headless", "--documents", os.path.join(work, "documents"),
                          "--screenshot", shot],
                         capture_output=True, text=True, env=env, timeout=600)
    if run.returncode != 0 or not os.path.exists(shot):
        print(run.stdout[-4000:], run.stderr[-4000:])
        return 1
    log = run.stdout + run.stderr
    begin, end = log.find("=== Available fonts BEGIN ==="), log.find("=== Available fonts END ===")
    if begin < 0 or end < begin or "[dejavusans]" not in log[begin:end]:
        print("no font table in the log:\n" + log[-4000:])
        return 1
    ocr = read_text(shot, big, texts)
    missing = [t for t in texts if t not in ocr]
    if missing:
        print("not read: %s\nTesseract read:\n%s" % (missing, ocr))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
