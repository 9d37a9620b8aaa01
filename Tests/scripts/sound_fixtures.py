#!/usr/bin/env python3
"""Sound test fixtures, written independently of the engine.

    sound_fixtures.py play-record <id> <name> [<entry name>]
        hex of the sound thread's play command payload with default parameters
    sound_fixtures.py wav <path> <channels> <rate> <frames>
        a 16-bit PCM WAVE file (Python's wave module) of a two-tone signal
    sound_fixtures.py sine-wav <path> <channels> <rate> <seconds>
        a near full-scale 16-bit sine (source for oggenc)
    sound_fixtures.py adpcm <path> <channels> <rate> <block align> <frames>
        an MS-ADPCM WAVE file made by the project's sound compiler
    sound_fixtures.py bytes <path> <count> <seed>
        count pseudo-random bytes
"""
import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "Tools", "SoundCompiler"))

DEFAULTS = struct.pack("<IIffIIfffffIII", 0, 0, 1.0, 1.0, 0, 1, 3.0, 0.0, 1.0, 0.0, 0.0, 65536, 0, 0)


def play_record(sound_id, name, entry=""):
    e = entry.encode()
    n = name.encode()
    return struct.pack("<I", sound_id) + DEFAULTS + struct.pack("<II", len(e), len(n)) + e + n + b"\0"


def signal(channels, rate, frames, freqs=(440.0, 660.0), amp=0.45):
    pcm = []
    for i in range(frames):
        for c in range(channels):
            v = amp * math.sin(2 * math.pi * freqs[c % len(freqs)] * i / rate)
            v += 0.2 * math.sin(2 * math.pi * 97.0 * (c + 1) * i / rate)
            pcm.append(max(-32768, min(32767, int(round(v * 32767)))))
    return pcm


def write_wav(path, channels, rate, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))


def main():
    cmd = sys.argv[1]
    a = sys.argv[2:]
    if cmd == "play-record":
        print(play_record(int(a[0]), a[1], a[2] if len(a) > 2 else "").hex())
    elif cmd == "wav":
        channels, rate, frames = int(a[1]), int(a[2]), int(a[3])
        write_wav(a[0], channels, rate, signal(channels, rate, frames))
    elif cmd == "sine-wav":
        channels, rate, seconds = int(a[1]), int(a[2]), float(a[3])
        frames = int(rate * seconds)
        pcm = []
        for i in range(frames):
            for c in range(channels):
                pcm.append(int(round(0.9 * 32767 * math.sin(2 * math.pi * (440.0 + 110.0 * c) * i / rate))))
        write_wav(a[0], channels, rate, pcm)
    elif cmd == "tone-wav":
        # tone-wav PATH CHANNELS RATE SECONDS FREQUENCY AMPLITUDE: a pure tone.
        channels, rate, seconds = int(a[1]), int(a[2]), float(a[3])
        freq, amp = float(a[4]), float(a[5])
        pcm = []
        for i in range(int(rate * seconds)):
            v = int(round(amp * 32767 * math.sin(2 * math.pi * freq * i / rate)))
            pcm.extend([v] * channels)
        write_wav(a[0], channels, rate, pcm)
    elif cmd == "adpcm":
        import msadpcm
        channels, rate, block_align, frames = int(a[1]), int(a[2]), int(a[3]), int(a[4])
        msadpcm.write_wave(a[0], signal(channels, rate, frames), channels, rate, block_align)
    elif cmd == "bytes":
        rng = random.Random(int(a[2]))
        with open(a[0], "wb") as f:
            f.write(bytes(rng.getrandbits(8) for _ in range(int(a[1]))))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
