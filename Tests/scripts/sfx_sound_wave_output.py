#!/usr/bin/env python3
"""An effect's sound element through OpenAL Soft's wave-file writer.

The probe updates an effect whose sound element plays the looping entry
"Hum" (the channel-fade check's 440 Hz tone, written with Python's wave
module; its entry table by the independent sound_table_writer.py) while
its start envelope is 1, from 0 to 1 s; when the envelope drops the element
fades the sound out over 0.3 s. The written samples are cut into 50 ms
windows: their RMS against the tone's steady RMS is the heard level. The
effect and the sound engine's mixer both run on the device clock (the
seconds of sound mixed, which the writer has written), and the probe
reports that clock before each of its three updates and once the sound
thread has handled it (the sound holds its source; the mixer has been
brought up to the clock), so the times hold however late a busy machine
runs the writer's mixing thread (this probe's device runs on the machine's
clock), which then mixes what it missed at once, or the sound thread:

- silence before the first update, the tone from it on (its onset from
  the clock before the update to three windows past the clock once the
  sound had started);
- the tone at full level until the envelope drops;
- silence once the 0.3 s fade after the envelope's update is over: no
  sooner than 0.15 s after that update and by the clock read once the
  sound thread has handled the first update after the fade.

  sfx_sound_wave_output.py PROBE
"""
import json
import os
import re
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
            m = re.match(r"^(first update|envelope down|fade over) \S+ at \S+ s, mixed (\S+) to (\S+) s$", line)
            if m:
                times[m.group(1).split()[0]] = (float(m.group(2)), float(m.group(3)))
        levels = read_levels(output)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    if set(times) != {"first", "envelope", "fade"} or min(min(t) for t in times.values()) < 0.0:
        print("the probe did not report its updates with the device clock:\n" + out)
        return 1
    loud = [i for i, x in enumerate(levels) if x > 0.5 * max(levels)]
    if not loud:
        print("no tone in the written file (%d windows)" % len(levels))
        return 1
    steady = sorted(levels[i] for i in loud)[len(loud) // 2]
    onset = loud[0] * WINDOW
    (first_from, first_to), (down_from, _), (_, fade_to) = times["first"], times["envelope"], times["fade"]
    failures = []
    # The tone starts with what was mixed once the first update was asked
    # for, and in the device's first mix after its source started.
    if not first_from - WINDOW <= onset <= first_to + 3 * WINDOW:
        failures.append("the tone starts at %.2f s of the file, the first update was mixed from %.2f to %.2f s" %
                        (onset, first_from, first_to))
    if any(x > 0.05 * steady for i, x in enumerate(levels) if (i + 1) * WINDOW <= first_from):
        failures.append("sound before the first update")
    for i, x in enumerate(levels):
        t = i * WINDOW
        if onset + 2 * WINDOW <= t and t + WINDOW <= down_from - WINDOW and x < 0.8 * steady:
            failures.append("%.2f s: level %.2f of the tone's while the envelope is up" % (t, x / steady))
        if t >= fade_to + 0.15 + 2 * WINDOW and x > 0.05 * steady:
            failures.append("%.2f s: level %.2f of the tone's after the fade" % (t, x / steady))
    quiet = [i * WINDOW for i, x in enumerate(levels) if i * WINDOW > onset and x <= 0.05 * steady]
    silent = quiet[0] if quiet else None
    print("onset %.2f s (first update mixed %.2f to %.2f s), envelope down mixed from %.2f s, fade over by %.2f s, "
          "silent at %s s" % (onset, first_from, first_to, down_from, fade_to, "%.2f" % silent if quiet else "-"))
    # The fade takes 0.3 s: silence comes no sooner than 0.15 s after the
    # envelope's update and by the time its end was handled.
    if silent is None or not down_from + 0.15 <= silent <= fade_to + 0.15:
        failures.append("silence from %s s of the file, not about 0.3 s after the envelope's update" % silent)
    if failures:
        print("\n".join(failures[:20]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
