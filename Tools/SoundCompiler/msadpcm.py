"""Microsoft ADPCM (WAVE format tag 2) encoder: 16-bit PCM to RIFF WAVE files
with whole blocks of a chosen block align. Each block tries the seven standard
predictors and keeps the one with the smallest error."""
import struct

COEFF1 = (256, 512, 0, 192, 240, 460, 392)
COEFF2 = (0, -256, 0, 64, 0, -208, -232)
ADAPTATION = (230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230)


def _trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def samples_per_block(block_align, channels):
    return (block_align - 7 * channels) * 2 // channels + 2


class _Channel:
    __slots__ = ("c1", "c2", "delta", "s1", "s2")

    def expand(self, nibble):
        signed = nibble - 16 if nibble & 8 else nibble
        predictor = _trunc_div(self.s1 * self.c1 + self.s2 * self.c2, 256) + signed * self.delta
        predictor = max(-32768, min(32767, predictor))
        self.s2, self.s1 = self.s1, predictor
        self.delta = max(16, (ADAPTATION[nibble] * self.delta) >> 8)
        return predictor

    def encode(self, sample):
        predicted = _trunc_div(self.s1 * self.c1 + self.s2 * self.c2, 256)
        err = sample - predicted
        q = int(round(err / self.delta))
        q = max(-8, min(7, q))
        nibble = q & 0x0F
        self.expand(nibble)
        return nibble


def _encode_channel(samples, predictor):
    """Nibbles and squared error of one channel's block (samples[0], [1] in the header)."""
    ch = _Channel()
    ch.c1, ch.c2 = COEFF1[predictor], COEFF2[predictor]
    first_diff = abs(samples[1] - samples[0]) if len(samples) > 1 else 0
    ch.delta = max(16, min(0x7FFF, first_diff // 2))
    start_delta = ch.delta
    ch.s2, ch.s1 = samples[0], samples[1]
    nibbles, error = [], 0
    for s in samples[2:]:
        n = ch.encode(s)
        nibbles.append(n)
        error += (s - ch.s1) ** 2
    return nibbles, error, start_delta


def encode(pcm, channels, block_align):
    """pcm: list of interleaved int16 samples. Returns the data chunk bytes."""
    per_block = samples_per_block(block_align, channels)
    frames = len(pcm) // channels
    out = bytearray()
    for start in range(0, frames, per_block):
        chans = []
        for c in range(channels):
            block = [pcm[(start + i) * channels + c] if start + i < frames else 0 for i in range(per_block)]
            best = None
            for p in range(7):
                nibbles, error, delta = _encode_channel(block, p)
                if best is None or error < best[1]:
                    best = (nibbles, error, delta, p, block)
            chans.append(best)
        header = bytearray()
        header += bytes(c[3] for c in chans)
        for c in chans:
            header += struct.pack("<h", c[2])
        for c in chans:
            header += struct.pack("<h", c[4][1])
        for c in chans:
            header += struct.pack("<h", c[4][0])
        out += header
        if channels == 1:
            nib = chans[0][0]
            for i in range(0, len(nib), 2):
                out.append((nib[i] << 4) | nib[i + 1])
        else:
            for left, right in zip(chans[0][0], chans[1][0]):
                out.append((left << 4) | right)
        assert len(out) % block_align == 0
    return bytes(out)


def write_wave(path, pcm, channels, rate, block_align):
    """A RIFF WAVE file of MS-ADPCM blocks: "fmt " (50 bytes) right before "data"."""
    data = encode(pcm, channels, block_align)
    per_block = samples_per_block(block_align, channels)
    fmt = struct.pack("<HHIIHH", 2, channels, rate, rate * block_align // per_block, block_align, 4)
    fmt += struct.pack("<HHH", 32, per_block, 7)
    for c1, c2 in zip(COEFF1, COEFF2):
        fmt += struct.pack("<hh", c1, c2)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
