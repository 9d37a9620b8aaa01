#!/usr/bin/env python3
"""Sound compiler: makes the sample sounds from a readable manifest of tones.

    sound_compiler.py <manifest.json> <output dir> [--remove-source]

The manifest lists sounds, each a sum of sine tones with a fade in and out:
    {"sounds": [{"name": "Chime", "format": "ogg", "channels": 2, "rate": 44100,
                 "seconds": 0.8, "fade": 0.05, "tones": [[660, 0.3], [990, 0.2]]}]}
A sound may instead (or as well) list "notes", [start, seconds, frequency,
amplitude] each with its own short fade, to make a tune.
Formats: "ogg" (Ogg Vorbis through oggenc, <name>.ogg), "wav" (16-bit PCM
RIFF WAVE, <name>.wav) and "adpcm" (MS-ADPCM RIFF WAVE with "block_align",
<name>.adpcm, which the engine loads for the name <name>.wav)."""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msadpcm  # noqa: E402


def synthesize(sound):
    rate = int(sound.get("rate", 22050))
    channels = int(sound.get("channels", 1))
    seconds = float(sound["seconds"])
    fade = float(sound.get("fade", 0.02))
    tones = sound.get("tones", [])
    notes = sound.get("notes", [])
    frames = int(rate * seconds)
    pcm = []
    for i in range(frames):
        t = i / rate
        envelope = min(1.0, t / fade if fade > 0 else 1.0, (seconds - t) / fade if fade > 0 else 1.0)
        value = sum(amp * math.sin(2 * math.pi * freq * t) for freq, amp in tones) * envelope
        for start, length, freq, amp in notes:
            if start <= t < start + length:
                local = t - start
                shape = min(1.0, local / 0.01, (length - local) / 0.05)
                value += amp * shape * envelope * math.sin(2 * math.pi * freq * t)
        sample = max(-32768, min(32767, int(round(value * 32767))))
        for c in range(channels):
            # A slight pan keeps stereo channels distinct.
            pcm.append(sample if c == 0 else int(sample * 0.8))
    return pcm, channels, rate


def write_pcm_wave(path, pcm, channels, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))


def compile_sound(sound, out_dir):
    pcm, channels, rate = synthesize(sound)
    name = sound["name"]
    kind = sound["format"]
    if kind == "wav":
        write_pcm_wave(os.path.join(out_dir, name + ".wav"), pcm, channels, rate)
    elif kind == "adpcm":
        msadpcm.write_wave(os.path.join(out_dir, name + ".adpcm"), pcm, channels, rate, int(sound["block_align"]))
    elif kind == "ogg":
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, name + ".wav")
            write_pcm_wave(source, pcm, channels, rate)
            subprocess.run(["oggenc", "-Q", "-q", str(sound.get("quality", 3)), "--serial", "1",
                            "-o", os.path.join(out_dir, name + ".ogg"), source], check=True)
    else:
        raise SystemExit("unknown sound format %r for %s" % (kind, name))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        raise SystemExit(__doc__)
    manifest, out_dir = args
    with open(manifest) as f:
        sounds = json.load(f)["sounds"]
    os.makedirs(out_dir, exist_ok=True)
    for sound in sounds:
        compile_sound(sound, out_dir)
    if "--remove-source" in sys.argv:
        os.remove(manifest)


if __name__ == "__main__":
    main()
