#!/usr/bin/env python3
"""The radio on the second day, played and heard through OpenAL Soft's
wave-file writer, then the saved game continued.

  ostrak_radio_day2.py OSTRAK SAMPLE_DIR SAVED_RUN_DIR

SAVED_RUN_DIR is the work folder of a played check whose "documents" hold
a game saved as the first night ended (the arrivals' check leaves one); a
copy of them is played on.
1. `--continue --play <sample>/play/RadioDay2.play`: on day 2 a dweller
   goes to the radio's listening action, whose panel turns the radio on at
   the middle of the dial. The log shows the broadcast found for the day
   ("[OstrakRadioEvent] returning currentEvent->EventName: SampleVoiceHeard")
   and heard (its diary entry), the radio left, and day 3's morning. The
   step buttons move the dial down and up within the station's band: each
   time it rests the director plays the panel's dial on channel 0 (FM), the
   broadcast is heard again, and the radio log keeps its one record.
2. The written samples hold the station's 1320 Hz voice in one stretch of a
   few seconds (the listening: the panel stays open about 6 s) and nowhere else,
   beyond its second of close delay and its fade; the 110 Hz music, which
   the director chose that morning, is lowered meanwhile and back after.
3. `--continue` with the same documents loads day 3's save: the channel's
   broadcast is still heard ("Radio: channel SampleVoice, 1 of 1 ...").
4. What is saved reads back as it was: the arrivals' run (its log
   "arrivals.log" in SAVED_RUN_DIR) stored its last save with the hash a
   load of it makes ("Saved game: hash H stored on day D, H as a load makes
   it"), and the continued run loads it as H, the live game written again
   right after the load hashing to H as well; so does day 3's save that the
   second continued run loads.
5. Day 3's morning follows a calm night: its events log shows the calm
   night's block alone, and no dweller's row tells of a raid
   (calm_night_rows). The block's title and text are one sentence: both
   are the diary configuration's calm-night text.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_main_road import in_order  # noqa: E402
from ostrak_play_run import play_command  # noqa: E402
from ostrak_log_checks import log_faults  # noqa: E402
from ostrak_play_files_checked import promise_problems  # noqa: E402
from ostrak_sound_output import RATE, band  # noqa: E402

TENTH = 0.1


def samples(raw):
    # One run with no pause: the data chunk follows the 40-byte extensible
    # format chunk. A file cut short (no sizes written) reads to its end.
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE" or raw[12:16] != b"fmt ":
        raise ValueError("not a wave file")
    at = 12
    while at + 8 <= len(raw):
        name, size = raw[at:at + 4], struct.unpack_from("<I", raw, at + 4)[0]
        if name == b"data":
            data = raw[at + 8:]
            data = data[:len(data) // 4 * 4]
            return np.frombuffer(data, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1) / 32768.0
        at += 8 + size
    raise ValueError("no data chunk")


def run(host, sample, documents, arguments, env):
    command = [host, "--headless", "--device", "null", "--data", os.path.join(sample, "packed"), "--documents",
               documents] + arguments
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=900)
    return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace").splitlines()


STORED = re.compile(r"^Saved game: hash ([0-9a-f]{8}) stored on day (\d+), ([0-9a-f]{8}) as a load makes it$")
LOADED = re.compile(r"^Saved game: hash ([0-9a-f]{8}) loaded on day (\d+), ([0-9a-f]{8}) as read$")


def same_game(name, saving, loading):
    """The problems of a save and its load: the last save's hash and the hash
    of the game a load of it makes differ, or the first load reads another
    save or makes another game."""
    stored = [m for m in (STORED.match(l) for l in saving) if m]
    loaded = [m for m in (LOADED.match(l) for l in loading) if m]
    if not stored or not loaded:
        return ["%s: %d save(s) stored, %d load(s)" % (name, len(stored), len(loaded))]
    h, day, as_loaded = stored[-1].groups()
    live, loaded_day, read = loaded[0].groups()
    problems = []
    if h != as_loaded:
        problems.append("%s: stored as %s on day %s, a load makes %s: %s" %
                        (name, h, day, as_loaded, [l for l in saving if "differs from the save's" in l][:3]))
    if (read, live, loaded_day) != (h, h, day):
        problems.append("%s: stored %s on day %s, loaded as %s on day %s, the live game then %s: %s" %
                        (name, h, day, read, loaded_day, live, [l for l in loading if "differs from the save's" in l][:3]))
    return problems


def calm_night_rows(log):
    """Day 3's morning follows a calm night: its events log shows the calm
    night's block only, and then no dweller's row tells of a raid (a level
    that lasts repeats its text on the mornings after). The problems."""
    showings, current = [], None
    for line in log:
        if line.startswith("[EVENTS LOG] day "):
            current = {"events": [], "rows": []}
            showings.append(current)
        elif current is not None and line.startswith("[EVENTS LOG] event: "):
            current["events"].append(line[len("[EVENTS LOG] event: "):])
        elif current is not None and line.startswith("[EVENTS LOG] character: "):
            current["rows"].append(line[len("[EVENTS LOG] character: "):])
    calm = [sh for sh in showings if sh["events"] == ["The night was calm."]]
    if not calm:
        return ["no events log of a calm night: %s" % [sh["events"] for sh in showings]]
    told = [row for sh in calm for row in sh["rows"] if re.search(r"\braid\b", row, re.IGNORECASE)]
    return ["after a calm night the dwellers' rows tell of a raid: %s" % told] if told else []


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    host, sample, saved = sys.argv[1:4]
    root = tempfile.mkdtemp(prefix="brenil_radio_day2_")
    problems = []
    try:
        output = os.path.join(root, "out.wav")
        documents = os.path.join(root, "documents")
        shutil.copytree(os.path.join(saved, "documents"), documents)
        env = dict(os.environ, ALSOFT_DRIVERS="null")
        command = play_command(host, sample, root, "RadioDay2.play", ["--device", "null", "--record-audio", output],
                               documents=documents)
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=900)
        code, log = done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace").splitlines()
        if code != 0 or not os.path.exists(output):
            print("played run: exit %d, output %s" % (code, os.path.exists(output)))
            print("\n".join([l for l in log if "stopped at" in l or "ERROR" in l] + log[-20:]))
            return 1
        missing = in_order(log, [
            r"^Game start: continue",
            r"^Saved game: hash [0-9a-f]{8} loaded on day 1, ",
            r"^Day begin: morning of day 2",
            r"^Main script: \S+ listens to the radio",
            r"^\[OstrakRadioEvent\] returning currentEvent->EventName: SampleVoiceHeard",
            r"^NEW DIARY ENTRY: \[Radio\] \[SampleVoiceHeard\]",
            r"^Main script: the radio is left",
            r"^Main script: the radio action completes with",
            r"^Day begin: morning of day 3",
        ])
        if missing:
            problems.append("played run: " + missing)
        # The tuning: the director follows the dial and the band, the
        # broadcast is heard where the dial rests, and hearing it again after
        # the step buttons moved the dial adds no second log record.
        missing = in_order(log, [
            r"^Radio: tuned to 0\.500; the director plays channel 0 at 0\.500",
            r"^Radio: SampleVoice heard at 0\.500",
            r"^Radio: the log holds 1 record",
            r"^Radio: tuned to 0\.4[89]\d; the director plays channel 0 at 0\.4[89]\d",
            r"^Radio: SampleVoice heard at 0\.4[89]",
            r"^Radio: the log holds 1 record",
            r"^Radio: tuned to 0\.5[0-2]\d; the director plays channel 0 at 0\.5[0-2]\d",
            r"^Radio: SampleVoice heard at 0\.5[0-2]",
            r"^Radio: the log holds 1 record",
        ])
        if missing:
            problems.append("tuning: " + missing)
        for line in log:
            m = re.match(r"^Radio: tuned to (\S+); the director plays channel \d+ at (\S+)$", line)
            if m and m.group(1) != m.group(2):
                problems.append("the director's dial does not follow the panel's: " + line)
        if any(re.match(r"^Radio: the log holds [2-9]", line) for line in log):
            problems.append("the broadcast heard twice has two log records")
        if sum(1 for line in log if line.startswith("NEW DIARY ENTRY: [Radio] [SampleVoiceHeard]")) != 1:
            problems.append("the broadcast's diary entry is not written exactly once")
        problems += ["played run: " + fault for fault in log_faults(log) + promise_problems("RadioDay2.play", log)]
        problems += calm_night_rows(log)
        with open(os.path.join(saved, "arrivals.log")) as f:
            arrivals = f.read().splitlines()
        problems += same_game("the arrivals' save", arrivals, log)
        played = log
        with open(output, "rb") as f:
            heard = samples(f.read())

        # The continued game: day 3's save keeps the broadcast heard.
        play = os.path.join(root, "continue.play")
        with open(play, "w") as f:
            f.write("wait-for state ShelterDay 6000\nwait 10\nclose\n")
        env = dict(os.environ, ALSOFT_DRIVERS="null")
        code, log = run(host, sample, documents, ["--continue", "--play", play, "--uncapped"], env)
        kept = [l for l in log if l.startswith("Radio: channel SampleVoice,")]
        print("continued: " + (kept[-1] if kept else "no radio line"))
        if code != 0 or not any(l.startswith("Game start: continue") for l in log):
            problems.append("the continue run (exit %d) loaded nothing:\n%s" % (code, "\n".join(log[-40:])))
        elif not kept or kept[-1] != "Radio: channel SampleVoice, 1 of 1 broadcast(s) heard":
            problems.append("the continued game lost the channel's progress")
        else:
            problems += same_game("day 3's save", played, log)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    n = int(RATE * TENTH)
    tenths = [heard[i:i + n] for i in range(0, len(heard) - n + 1, n)]
    voice = np.array([band(x, 1320.0) for x in tenths])
    music = np.array([band(x, 110.0) for x in tenths])
    print("%.1f s written; voice at most %.4f, music at most %.4f" % (len(heard) / RATE, voice.max(), music.max()))
    loud = voice.max()
    on = [i for i, v in enumerate(voice) if v > 0.5 * loud]
    if loud < 0.01 or not on:
        problems.append("the station's voice is never heard")
    else:
        first, last = on[0], on[-1]
        span = (last - first + 1) * TENTH
        print("voice from %.1f s to %.1f s (%.1f s)" % (first * TENTH, (last + 1) * TENTH, span))
        # One stretch: the panel open, then the close delay and the fade.
        if len(on) < 0.9 * (last - first + 1):
            problems.append("the voice comes and goes")
        if not 5.0 <= span <= 20.0:
            problems.append("the voice lasts %.1f s, not the listening's few seconds" % span)
        elsewhere = [v for i, v in enumerate(voice) if i < first - 10 or i > last + 25]
        if max(elsewhere, default=0.0) > 0.1 * loud:
            problems.append("the voice is heard outside the listening")
        # The music: playing before, lowered while the voice plays, back after.
        before = float(np.median(music[max(0, first - 60):first - 10])) if first > 20 else 0.0
        during = float(np.median(music[first + 15:last - 5])) if last - first > 25 else before
        after = float(np.max(music[last + 30:last + 80])) if last + 80 < len(music) else 0.0
        print("music: %.4f before, %.4f while the voice plays, %.4f after" % (before, during, after))
        if before < 0.01:
            problems.append("no music before the radio")
        if during > 0.3 * before:
            problems.append("the music is not lowered while the radio plays")
        if after < 0.7 * before:
            problems.append("the music does not come back after the radio")
    for p in problems:
        print("problem: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
