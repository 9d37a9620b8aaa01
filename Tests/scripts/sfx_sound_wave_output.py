#!/usr/bin/env python3
"""An effect's sound element through OpenAL Soft's wave-file writer.

The probe updates an effect whose sound element plays the looping entry
"Hum" (the channel-fade check's 440 Hz tone, written with Python's wave
module; its entry table by the independent sound_table_writer.py) while its start envelope is
1, from 0 to 1 s; when the envelope drops the element fades the sound out
over 0.3 s. The written samples are cut into 50 ms windows: their RMS
against the tone's steady RMS is the heard level. Where the device's
latency puts the file's start is fitted once, from the tone's onset; the
rest comes from the probe's clock:

- silence before the first update, the tone from it on;
- the tone at full level until the envelope drops;
- silence from about 1.3 s after the first update.

  sfx_sound_wave_output.py PROBE
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The tone and the reading of the wave writer's file are the channel-fade
# check's: the same 22050 Hz tone, the same 50 ms windows.
from ostrak_channel_fade_output import WINDOW, RATE, read_levels, write_tone  # noqa: E402


def main():
    probe = sys.argv[1]
    root = tempfile.mkdtemp(prefix="brenil_sfx_sound_")
    try:
        sounds = os.path.join(root, "sounds")
        os.makedirs(sounds)
        write_tone(os.path.join(sounds, "Hum.wav"))
        entries = os.path.join(root, "entries.json")
        with open(entries, "w") as f:
            json.dump([{"name": "Hum", "lists": [{"sounds": ["Hum.wav"]}], "2d": True, "loop": True}], f)
        subprocess.run([sys.executable, os.path.join(HERE, "sound_table_writer.py"),
                        os.path.join(sounds, "SoundTable.bin"), entries], check=True)
        output = os.path.join(root, "out.wav")
        config = os.path.join(root, "alsoft.conf")
        with open(config, "w") as f:
            f.write("[general]\ndrivers = wave\nfrequency = %d\nchannels = stereo\nsample-type = int16\n"
                    "[wave]\nfile = %s\n" % (RATE, output))
        env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=config)
        run = subprocess.run([probe, sounds], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
        out = run.stdout.decode("utf-8", "replace")
        if run.returncode != 0 or not os.path.exists(output):
            print("probe: exit %d, output %s" % (run.returncode, os.path.exists(output)))
            print(out + run.stderr.decode("utf-8", "replace")[-3000:])
            return 1
        times = {}
        for line in out.splitlines():
            words = line.split()
            if words[:2] == ["first", "update"]:
                times["first"] = float(words[-2])
            elif words[:2] == ["envelope", "down"]:
                times["down"] = float(words[-2])
        levels = read_levels(output)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    if set(times) != {"first", "down"}:
        print("the probe did not report its updates:\n" + out)
        return 1
    loud = [i for i, x in enumerate(levels) if x > 0.5 * max(levels)]
    if not loud:
        print("no tone in the written file (%d windows)" % len(levels))
        return 1
    steady = sorted(levels[i] for i in loud)[len(loud) // 2]
    onset = loud[0] * WINDOW
    # The file's clock runs behind the probe's by the device's latency.
    latency = onset - times["first"]
    failures = []
    if not -0.1 <= latency <= 0.4:
        failures.append("the tone starts %.2f s after the first update" % latency)
    if any(x > 0.05 * steady for x in levels[:max(0, loud[0] - 1)]):
        failures.append("sound before the first update")
    down = times["down"] + latency
    for i, x in enumerate(levels):
        t = i * WINDOW
        if onset + 2 * WINDOW <= t and t + WINDOW <= down - WINDOW and x < 0.8 * steady:
            failures.append("%.2f s: level %.2f of the tone's while the envelope is up" % (t, x / steady))
        if t >= down + 0.3 + 3 * WINDOW and x > 0.05 * steady:
            failures.append("%.2f s: level %.2f of the tone's after the fade" % (t, x / steady))
    quiet = [i * WINDOW for i, x in enumerate(levels) if i * WINDOW > onset and x <= 0.05 * steady]
    silent_from = quiet[0] - onset if quiet else None
    print("onset %.2f s (latency %.2f s), envelope down at %.2f s, silent %.2f s after the onset"
          % (onset, latency, down, silent_from if silent_from is not None else -1))
    if silent_from is None or not 1.15 <= silent_from <= 1.55:
        failures.append("silence from %s s after the tone's onset, not about 1.3 s" % silent_from)
    if failures:
        print("\n".join(failures[:20]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
