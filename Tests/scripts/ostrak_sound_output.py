#!/usr/bin/env python3
"""The played game's sound as the host records it: a new
game in the sample shelter, minimised after a while (the master volume
fades to 0 and the sound stops), restored (the master volume fades back in
from 0 over 1 s) and closed. The written samples must hold
  - the shelter's music all along: its 110 Hz drone in nearly every tenth
    of a second from its start (with the shelter) to the minimise;
  - the shelter's ambience: its 275 Hz hum, absent at first and playing
    once the day has begun;
  - the footsteps of a dweller sent walking: bursts of their 3150 Hz scuff,
    at least four, with quiet between them;
  - the wind outside: gusts of its 1046.5 Hz tone, each 6 to 10 s of game
    time after the one before (the ambient sound's random pauses);
  - silence where the master fade starts again after the restore (the
    level near 0, then rising), and the music back at its level a second
    later.
A second game, played at the same time, has the cook play the workshop's
guitar: the log tells her tune's sound on channel 3, and the samples hold its
740 Hz tone while the music's drone is paused, the drone before and after.

  ostrak_sound_output.py HOST

The sound is the host's recording (--record-audio) of a run on the game
clock: one run of samples, with exact silence for the frames the game spent
minimised, which splits it. (A file of OpenAL Soft 1.19's wave writer, which
stops on a paused device by writing its header sizes and goes on writing
right after the RIFF size when the device resumes, is still read as before.)
"""
import concurrent.futures
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 44100
# Played by the host: once the shelter's day has begun a dweller is selected
# and sent walking upstairs (her steps); the minimise comes once the game has
# run a while (frames and seconds of the game clock), the restore and the
# close so many seconds of it later.
PLAY = ("wait-for state ShelterDay 6000\nwait-for element BUTTON_OK 600\ntap @BUTTON_OK\nwait 30\nwait-for element DWELLER_BUTTON 300\ntap @DWELLER_BUTTON\n"
        "wait 10\ntap @HeaterRoomSpot\nwait-for state DwellerWalking 300\nwait 12 s\nwait 240\nminimise\n"
        "wait 1.5 s\nrestore\nwait 2.5 s\nwait 60\nclose\n")


# The cook (the dweller the portrait button selects) plays the guitar for
# three seconds of game time, then the game runs on a little.
GUITAR_PLAY = ("wait-for state ShelterDay 6000\nwait-for element BUTTON_OK 600\ntap @BUTTON_OK\nwait 30\n"
               "wait-for element DWELLER_BUTTON 300\ntap @DWELLER_BUTTON\nwait 10\n"
               "wait-for element Guitar:SampleGuitarAction 600\ntap @Guitar:SampleGuitarAction\n"
               "wait-for state DwellerBusy 300\nwait-for state DwellerIdle 3000\nwait 2 s\nclose\n")
GUITAR_LOG = re.compile(r"plays GuitarCalm on the guitar \(sound [1-9]\d*, channel 3\)")


def play(host, text):
    """Plays the script with the wave writer; (exit status, stderr text,
    the written file's bytes or None)."""
    root = tempfile.mkdtemp(prefix="brenil_sound_out_")
    try:
        output = os.path.join(root, "out.wav")
        script = os.path.join(root, "sound.play")
        with open(script, "w") as f:
            f.write(text)
        env = dict(os.environ, ALSOFT_DRIVERS="null")
        run = subprocess.run([host, "--new-game", "--device", "null", "--headless", "--play", script, "--documents",
                              os.path.join(root, "documents"), "--uncapped", "--record-audio", output],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=600)
        raw = None
        if os.path.exists(output):
            with open(output, "rb") as f:
                raw = f.read()
        return run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace"), raw
    finally:
        shutil.rmtree(root, ignore_errors=True)


def guitar_problems(status, log, raw):
    """What the guitar run got wrong."""
    if status != 0 or raw is None:
        stops = [line for line in log.splitlines() if "stopped at line" in line]
        return ["guitar run: exit %d, output %s: %s" % (status, raw is not None, stops or log[-3000:])]
    problems = []
    if not GUITAR_LOG.search(log):
        problems.append("the guitar's tune was not started on channel 3")
    # One run of samples: the data chunk after the 68-byte header.
    data = raw[68:]
    data = data[:len(data) // 4 * 4]
    samples = np.frombuffer(data, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1) / 32768.0
    tenths = windows(samples, 0.1)
    tone = [band(x, 740.0) for x in tenths]
    drone = [band(x, 110.0) for x in tenths]
    loud = max(tone) if tone else 0.0
    playing = [i for i, t in enumerate(tone) if t > 0.3 * loud]
    if loud < 0.01 or len(playing) < 10:
        return problems + ["the guitar's tone is not heard (level %.4f in %d tenths)" % (loud, len(playing))]
    first, last = playing[0], playing[-1]
    # Before the tune, from the music's start with the shelter on.
    start = next((i for i, d in enumerate(drone[:first]) if d > 0.4 * max(drone[:first])), first) if first else 0
    before = float(np.median(drone[start:first])) if first - start > 10 else 0.0
    after = float(np.median(drone[last + 1:])) if last + 10 < len(drone) else 0.0
    # The middle of the tune, clear of the pause's fades at its ends.
    inner = drone[first + (last - first) // 4:last - (last - first) // 4 + 1]
    during = float(np.median(inner))
    print("guitar: tone %.4f from %.1f s to %.1f s; drone %.4f before, %.4f during, %.4f after" %
          (loud, first * 0.1, last * 0.1, before, during, after))
    if before < 0.01 or after < 0.01:
        problems.append("no music heard around the guitar's tune")
    elif during > 0.2 * min(before, after):
        problems.append("the music is not paused while the guitar plays")
    return problems


def band(x, frequency):
    t = np.arange(len(x)) / RATE
    return abs(np.sum(x * np.exp(-2j * np.pi * frequency * t))) / len(x) * 2


def windows(samples, seconds):
    n = int(RATE * seconds)
    return [samples[i:i + n] for i in range(0, len(samples) - n + 1, n)]


def rms(x):
    return float(np.sqrt(np.mean(x * x)))


def split_runs(raw):
    """(before the minimise, after the restore) as mono floats."""
    def pcm(data):
        data = data[:len(data) // 4 * 4]
        return np.frombuffer(data, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1) / 32768.0

    if raw[8:12] == b"WAVE":
        with wave.open(io.BytesIO(raw)) as w:
            samples = pcm(w.readframes(w.getnframes()))
        # The host's recording holds the background's silence, exact zeros
        # for as long as the game was minimised: the longest such run.
        silent = np.concatenate(([False], samples == 0.0, [False]))
        edges = np.flatnonzero(np.diff(silent.astype(np.int8)))
        gaps = list(zip(edges[::2], edges[1::2]))
        if gaps:
            start, end = max(gaps, key=lambda g: g[1] - g[0])
            if end - start >= RATE // 2:
                return samples[:start], samples[end:]
        # One run: the restore is where the level falls to near silence.
        levels = [rms(x) for x in windows(samples, 0.02)]
        steady = float(np.median(levels))
        quiet = [i for i, level in enumerate(levels) if i * 0.02 > 2.0 and level < 0.2 * steady]
        if not quiet:
            return samples, np.zeros(0)
        cut = int(quiet[0] * 0.02 * RATE)
        return samples[:cut], samples[cut:]
    after_size = struct.unpack_from("<I", raw, 4)[0]
    data_start = 68  # RIFF, WAVE, the 40-byte extensible format chunk, "data"
    before_start = max(data_start, 8 + after_size)
    before_start += (-(before_start - data_start)) % 4
    return pcm(raw[before_start:]), pcm(raw[8:8 + after_size])


def main():
    host = sys.argv[1]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        walk = pool.submit(play, host, PLAY)
        guitar = pool.submit(play, host, GUITAR_PLAY)
        status, log, raw = walk.result()
        guitar_run = guitar.result()
    if status != 0 or raw is None:
        print("host: exit %d, output %s" % (status, raw is not None))
        print(log[-3000:])
        return 1
    before, after = split_runs(raw)

    problems = []
    print("%.2f s before the minimise, %.2f s after the restore" % (len(before) / RATE, len(after) / RATE))
    if len(before) < 3 * RATE or len(after) < 1.5 * RATE:
        print("too little sound written")
        return 1
    # Music: the drone in nearly every tenth of a second from its start on
    # (the recording starts with the game; the music begins with the
    # shelter, once its scene has loaded), and that start within the first
    # half.
    tenths = windows(before, 0.1)
    drone = [band(x, 110.0) for x in tenths]
    level = float(np.median(drone))
    start = next((i for i, d in enumerate(drone) if d > 0.4 * level), len(drone))
    playing = sum(1 for d in drone[start:] if d > 0.4 * level)
    print("music: drone %.4f from %.1f s, in %d of %d tenths" % (level, start / 10.0, playing, len(tenths) - start))
    if level < 0.01 or start > len(tenths) // 2 or playing < 0.95 * (len(tenths) - start):
        problems.append("the music is not playing all along")
    # The shelter's ambience: its 275 Hz hum fades in once the day begins
    # and plays on to the minimise.
    hum = [band(x, 275.0) for x in tenths]
    hum_start = float(np.median(hum[:10]))
    hum_end = float(np.median(hum[-20:]))
    print("ambience: hum %.4f in the first second, %.4f in the last two" % (hum_start, hum_end))
    if hum_end < 0.005 or hum_start > 0.5 * hum_end:
        problems.append("the shelter's ambience does not fade in")
    # Steps: separate bursts of the scuff, quiet between them.
    scuff = [band(x, 3150.0) > 0.01 for x in tenths]
    bursts = sum(1 for i, s in enumerate(scuff) if s and (i == 0 or not scuff[i - 1]))
    print("steps: %d bursts in %d of %d tenths" % (bursts, sum(scuff), len(tenths)))
    if bursts < 4 or sum(scuff) > 0.6 * len(tenths):
        problems.append("no footsteps heard")
    # The wind: gusts apart by the ambient sound's pauses (6 s + 4 s x u).
    wind = [band(x, 1046.5) for x in tenths]
    loud = max(wind)
    blowing = [w > 0.3 * loud for w in wind]
    onsets = [i * 0.1 for i, b in enumerate(blowing) if b and (i == 0 or not blowing[i - 1])]
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    print("wind: gusts at %s s (level %.4f)" % (", ".join("%.1f" % t for t in onsets), loud))
    if loud < 0.01 or len(onsets) < 2:
        problems.append("fewer than two gusts of wind")
    # The sound is written frame by frame on the game clock, so a gap is the
    # pause drawn (6 to 10 s of game time from one gust's start to the
    # next), the next gust starting in the first logic step (0.1 s) past its
    # time, each onset read to the tenth of a second it falls in.
    elif any(not 6.0 - 0.1 <= g <= 10.0 + 0.1 + 0.1 for g in gaps):
        problems.append("gusts of wind not 6 to 10 s apart: %s" % gaps)
    # The master fade after the restore: silence first, then rising.
    steady = float(np.median([rms(x) for x in windows(before, 0.02)]))
    start = [rms(x) for x in windows(after[:int(0.3 * RATE)], 0.02)]
    quietest = min(start)
    later = float(np.median([band(x, 110.0) for x in windows(after[int(1.2 * RATE):], 0.1)]))
    print("master fade: quietest %.4f against %.4f, then %.4f; drone %.4f again" %
          (quietest, steady, start[-1], later))
    if quietest > 0.1 * steady:
        problems.append("not silent where the master fade starts")
    if start[-1] < 2 * quietest:
        problems.append("the master fade does not rise")
    if abs(later - level) > 0.25 * level:
        problems.append("the music does not come back to its level")
    problems += guitar_problems(*guitar_run)
    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
