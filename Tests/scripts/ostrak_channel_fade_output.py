#!/usr/bin/env python3
"""The music channel's fades through OpenAL Soft's wave-file writer.

The probe plays a looping 440 Hz tone (written here with Python's wave
module) on mixer channel 6 and has the music director fade the channel to
0.5 over 2 s and, 1 s later, back to 1 over 2 s. A new fade starts from the
previous fade's target, not from the level reached: the level falls from 1
to 0.75, drops to 0.5 and rises to 1 at 3 s after the first fade.

The written samples are cut into 50 ms windows; each window's RMS against
the tone's steady RMS is the heard channel level. Only where the first fade
starts in the file is fitted (the device's latency); the second fade's time
comes from the probe, and the whole shape from the model below.

  ostrak_channel_fade_output.py PROBE
"""
import io
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
WINDOW = 0.05
TONE_HZ = 440.0
TONE_AMPLITUDE = 0.5


def write_tone(path):
    # 2 s hold a whole number of cycles, so the loop joins without a click.
    frames = int(RATE * 2.0)
    samples = [int(round(TONE_AMPLITUDE * 32767 * math.sin(2 * math.pi * TONE_HZ * i / RATE)))
               for i in range(frames)]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % frames, *samples))


def model(t, first, second):
    """The channel level at t seconds of the file, fades asked at first and
    second: 1 -> 0.5 over 2 s, then 0.5 (the previous target) -> 1 over 2 s."""
    if t < first:
        return 1.0
    if t < second:
        return 1.0 + (0.5 - 1.0) * min((t - first) / 2.0, 1.0)
    return 0.5 + (1.0 - 0.5) * min((t - second) / 2.0, 1.0)


def window_model(start, first, second, steps=20):
    # The RMS of a window over a changing level: the root of the mean square.
    total = 0.0
    for k in range(steps):
        level = model(start + (k + 0.5) * WINDOW / steps, first, second)
        total += level * level
    return math.sqrt(total / steps)


def read_levels(path):
    with open(path, "rb") as f:
        raw = bytearray(f.read())
    # OpenAL Soft writes the extensible format (tag 0xFFFE) with a PCM
    # sub-format, which this Python's wave module does not take: the plain
    # PCM tag reads the same samples.
    if raw[12:16] == b"fmt " and struct.unpack_from("<H", raw, 20)[0] == 0xFFFE:
        if raw[44:46] != b"\x01\x00":
            raise ValueError("not PCM samples")
        struct.pack_into("<H", raw, 20, 1)
    with wave.open(io.BytesIO(bytes(raw)), "rb") as w:
        channels = w.getnchannels()
        if w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise ValueError("unexpected format: %d bytes at %d Hz" % (w.getsampwidth(), w.getframerate()))
        data = w.readframes(w.getnframes())
    count = len(data) // 2
    values = struct.unpack("<%dh" % count, data[:count * 2])
    mono = [sum(values[i:i + channels]) / channels / 32768.0 for i in range(0, count - channels + 1, channels)]
    n = int(RATE * WINDOW)
    return [math.sqrt(sum(x * x for x in mono[i:i + n]) / n) for i in range(0, len(mono) - n + 1, n)]


def main():
    probe = sys.argv[1]
    root = tempfile.mkdtemp(prefix="brenil_channel_fade_")
    try:
        sounds = os.path.join(root, "sounds")
        os.makedirs(sounds)
        write_tone(os.path.join(sounds, "Tone.wav"))
        output = os.path.join(root, "out.wav")
        config = os.path.join(root, "alsoft.conf")
        with open(config, "w") as f:
            f.write("[general]\ndrivers = wave\nfrequency = %d\nchannels = stereo\nsample-type = int16\n"
                    "[wave]\nfile = %s\n" % (RATE, output))
        env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=config)
        run = subprocess.run([probe, sounds, "Tone.wav"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=env, timeout=120)
        out = run.stdout.decode("utf-8", "replace")
        if run.returncode != 0 or not os.path.exists(output):
            print("probe: exit %d, output %s" % (run.returncode, os.path.exists(output)))
            print(out + run.stderr.decode("utf-8", "replace")[-3000:])
            return 1
        asked = {}
        for line in out.splitlines():
            words = line.split()
            if words[:2] == ["fade", "6"]:
                asked[words[2]] = float(words[-2])
        levels = read_levels(output)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    if set(asked) != {"0.5", "1"}:
        print("the probe did not report its two fades:\n" + out)
        return 1
    gap = asked["1"] - asked["0.5"]
    steady_windows = [x for x in levels[4:int(asked["0.5"] / WINDOW) - 2] if x > 0]
    if len(levels) * WINDOW < asked["1"] + 2.5 or len(steady_windows) < 5:
        print("too little sound written: %.2f s" % (len(levels) * WINDOW))
        return 1
    steady = sorted(steady_windows)[len(steady_windows) // 2]
    heard = [x / steady for x in levels]

    # Where the first fade lies in the file: near the probe's time, shifted
    # by the device's latency; the best fit of the model's shape.
    def error(first):
        return sum((heard[i] - window_model(i * WINDOW, first, first + gap)) ** 2
                   for i in range(len(heard)) if first - 0.5 <= i * WINDOW <= first + gap + 2.5)
    guesses = [asked["0.5"] - 0.4 + k * 0.005 for k in range(161)]
    first = min(guesses, key=error)
    second = first + gap
    print("steady level %.4f; fades asked at %.3f s and %.3f s, the first found at %.3f s of the file" %
          (steady, asked["0.5"], asked["1"], first))

    problems = []
    worst = 0.0
    for i, level in enumerate(heard):
        t = i * WINDOW
        if not first - 0.5 <= t <= second + 2.5:
            continue
        # The window holding the drop back to 0.5 mixes both levels.
        if t <= second < t + WINDOW:
            continue
        expected = window_model(t, first, second)
        worst = max(worst, abs(level - expected))
        if abs(level - expected) > 0.04:
            problems.append("at %.2f s after the first fade: level %.3f, model %.3f" % (t - first, level, expected))
    print("largest difference from the model: %.3f" % worst)

    def at(seconds):
        return heard[int((first + seconds) / WINDOW)]
    before = at(gap - 0.075)
    after = at(gap + 0.075)
    end = sum(at(gap + 2.1 + 0.05 * k) for k in range(6)) / 6
    print("before the second fade %.3f (0.75), after it %.3f (0.5), at the end %.3f (1)" % (before, after, end))
    if abs(before - 0.75) > 0.04:
        problems.append("the first fade does not reach 0.75 after 1 s")
    if abs(after - 0.5) > 0.05:
        problems.append("the second fade does not start from the first fade's target")
    if abs(end - 1.0) > 0.03:
        problems.append("the second fade does not end at full level")
    if abs(first - asked["0.5"]) > 0.3:
        problems.append("the first fade lies %.2f s from where it was asked" % (first - asked["0.5"]))
    for p in problems[:20]:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
