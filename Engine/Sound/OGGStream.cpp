/*
 * Turns compressed sound into 16-bit PCM on request: a caller asks a decoder for a number of
 * bytes, and the decoder pulls what it needs from its input. The inputs only move forward, so
 * decoded data can't be read again through the same input. The Vorbis decoder needs a successful
 * Open, which also fills in the format, and lets Tremor fetch data through ReadCallback. The ADPCM
 * decoder has its format from construction and expands one fixed-size block at a time, each with
 * its own starting state.
 */
#include "Engine/Sound/OGGStream.h"

#include <climits>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/StreamingFileReader.h"

// ---------------------------------------------------------------------------
// Inputs

void MemoryChunkInput::AppendChunk(const void* data, uint32_t length)
{
    if (length)
        Chunks.Add(Chunk{static_cast<const uint8_t*>(data), length});
}

// A read may span chunks, and used-up chunks leave the list. With chunks of 3 and 5 bytes, a read
// of 6 takes the first whole and 3 bytes of the second, which keeps 2.
uint32_t MemoryChunkInput::Read(void* destination, uint32_t length)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < length && Chunks.Size() > 0)
    {
        Chunk& chunk = Chunks[0];
        const uint32_t n = chunk.Length < length - done ? chunk.Length : length - done;
        std::memcpy(out + done, chunk.Data, n);
        done += n;
        chunk.Data += n;
        chunk.Length -= n;
        if (chunk.Length == 0)
            Chunks.Remove(0);
    }
    return done;
}

uint32_t StreamingReaderInput::Read(void* destination, uint32_t length)
{
    return Reader ? Reader->Read(destination, length) : 0;
}

ALenum SoundFormatToALFormat(const SoundFormat& format)
{
    if (format.Channels == 1 && format.BitsPerSample == 8)
        return AL_FORMAT_MONO8;
    if (format.Channels == 1 && format.BitsPerSample == 16)
        return AL_FORMAT_MONO16;
    if (format.Channels == 2 && format.BitsPerSample == 8)
        return AL_FORMAT_STEREO8;
    if (format.Channels == 2 && format.BitsPerSample == 16)
        return AL_FORMAT_STEREO16;
    return 0;
}

// ---------------------------------------------------------------------------
// Ogg Vorbis

OggVorbisDecoder::OggVorbisDecoder(AudioDecoderInput* input) : AudioDecoder(input)
{
    // The destructor clears Stream even when Open never ran, so it must start out zeroed.
    std::memset(&Stream, 0, sizeof(Stream));
}

OggVorbisDecoder::~OggVorbisDecoder() { ov_clear(&Stream); }

// Follows fread's parameters but returns bytes, which is the same number when size is 1. Returning
// 0 tells Tremor that the data has ended.
size_t OggVorbisDecoder::ReadCallback(void* destination, size_t size, size_t count, void* source)
{
    OggVorbisDecoder* decoder = static_cast<OggVorbisDecoder*>(source);
    const size_t wanted = size * count;
    if (!decoder->Input || wanted == 0)
        return 0;
    const uint32_t length = wanted > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(wanted);
    return decoder->Input->Read(destination, length);
}

bool OggVorbisDecoder::Open()
{
    // A repeated Open first frees the earlier stream. Opened stays false until the format is
    // accepted, so Decode yields nothing after a failure.
    ov_clear(&Stream);
    std::memset(&Stream, 0, sizeof(Stream));
    Opened = false;
    // Read only: no seek, close or tell, so the stream is read forward.
    ov_callbacks callbacks = {&OggVorbisDecoder::ReadCallback, nullptr, nullptr, nullptr};
    // The decoder passes itself as the data source, and ReadCallback casts it back.
    if (ov_open_callbacks(this, &Stream, nullptr, 0, callbacks) != 0)
    {
        ov_clear(&Stream);
        std::memset(&Stream, 0, sizeof(Stream));
        return false;
    }
    const vorbis_info* info = ov_info(&Stream, -1);
    // The rate is signed in Tremor, so it is checked before the conversion to unsigned below.
    if (!info || info->channels < 1 || info->channels > 255 || info->rate <= 0)
    {
        ov_clear(&Stream);
        std::memset(&Stream, 0, sizeof(Stream));
        return false;
    }
    Format.FormatTag = 1;
    Format.Channels = static_cast<uint16_t>(info->channels);
    Format.SampleRate = static_cast<uint32_t>(info->rate);
    // Two bytes per sample and channel: stereo at 44100 Hz gives a block align of 4 and 176400
    // bytes per second.
    Format.BlockAlign = static_cast<uint16_t>(2 * info->channels);
    Format.AverageBytesPerSecond = Format.SampleRate * Format.BlockAlign;
    Format.BitsPerSample = 16;
    Format.Extra = 0;
    Opened = true;
    return true;
}

uint32_t OggVorbisDecoder::Decode(void* destination, uint32_t length)
{
    if (!Opened)
        return 0;
    char* out = static_cast<char*>(destination);
    uint32_t done = 0;
    // One ov_read call may return far less than asked for, so it is repeated until the buffer is
    // full.
    while (done < length)
    {
        const uint32_t rest = length - done;
        int bitstream = 0;
        const long n = ov_read(&Stream, out + done, rest > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(rest),
                               &bitstream);
        // Zero is the end of the stream and a negative value an error; both end the decoding with
        // the bytes written so far.
        if (n <= 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

// ---------------------------------------------------------------------------
// Microsoft ADPCM

namespace
{
// The coefficients are scaled by 256, which ExpandNibble divides out again: predictor 1 gives 2 x
// Sample1 - Sample2.
const int32_t AdaptCoeff1[7] = {256, 512, 0, 192, 240, 460, 392};
const int32_t AdaptCoeff2[7] = {0, -256, 0, 64, 0, -208, -232};
// Step factors, also scaled by 256 and indexed by the unsigned nibble: 230 shrinks the step, 307
// and above enlarge it.
const int32_t AdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                     768, 614, 512, 409, 307, 230, 230, 230};

// The running state of one channel within a block; Sample1 is the latest sample and Sample2 the
// one before it.
struct AdpcmChannel
{
    int32_t Coeff1;
    int32_t Coeff2;
    int32_t Delta;
    int32_t Sample1;
    int32_t Sample2;
};

// Little-endian and signed: the bytes FE FF give -2.
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Adds the signed nibble times the step to a prediction from the last two samples, then adapts the
// step. With coefficients 256 and 0, Sample1 100 and Delta 16, nibble 9 counts as -7: the sample
// is 100 - 112 = -12 and the new step 614 x 16 / 256 = 38.
int16_t ExpandNibble(AdpcmChannel& c, uint32_t nibble)
{
    const int32_t signedNibble = (nibble & 8) ? static_cast<int32_t>(nibble) - 16 : static_cast<int32_t>(nibble);
    int64_t predictor = (static_cast<int64_t>(c.Sample1) * c.Coeff1 + static_cast<int64_t>(c.Sample2) * c.Coeff2) / 256;
    predictor += static_cast<int64_t>(signedNibble) * c.Delta;
    if (predictor < -32768)
        predictor = -32768;
    else if (predictor > 32767)
        predictor = 32767;
    c.Sample2 = c.Sample1;
    c.Sample1 = static_cast<int32_t>(predictor);
    // The step grows without bound in corrupt data; keep the products in range.
    int64_t delta = (static_cast<int64_t>(AdaptationTable[nibble]) * c.Delta) >> 8;
    // Without this floor the step could shrink to zero, and later nibbles would no longer change
    // the sound.
    if (delta < 16)
        delta = 16;
    if (delta > INT_MAX / 768)
        delta = INT_MAX / 768;
    c.Delta = static_cast<int32_t>(delta);
    return static_cast<int16_t>(predictor);
}

// Writes the low byte first on any host and moves the caller's pointer on by one sample.
void PutSample(uint8_t*& out, int32_t sample)
{
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(sample));
    out[0] = static_cast<uint8_t>(u & 0xFF);
    out[1] = static_cast<uint8_t>(u >> 8);
    out += 2;
}
}  // namespace

AdpcmDecoder::AdpcmDecoder(const SoundFormat& waveFormat, AudioDecoderInput* input) : AudioDecoder(input)
{
    // BlockAlign keeps the compressed block size, which Decode uses as the length of its reads.
    Format = waveFormat;
    Format.FormatTag = 1;
    Format.BitsPerSample = 16;
}

uint32_t AdpcmDecoder::DecodedBlockSize(uint16_t channels, uint16_t blockAlign)
{
    if ((channels != 1 && channels != 2) || blockAlign <= 7u * channels || blockAlign >= MAX_BLOCK)
        return 0;
    // Per channel, the 7 header bytes give two samples (4 bytes), and each byte after the header
    // gives two more. A mono block of 70 bytes gives 4 + 63 x 4 = 256, the same as 4 x 70 - 24.
    return 4u * blockAlign - 24u * channels;
}

bool AdpcmDecoder::IsSupportedFormat(uint16_t channels, uint16_t blockAlign, uint32_t requestSize)
{
    const uint32_t unit = DecodedBlockSize(channels, blockAlign);
    // The test for zero comes first, as it guards the division.
    return unit != 0 && requestSize % unit == 0;
}

uint32_t AdpcmDecoder::Decode(void* destination, uint32_t length)
{
    const uint16_t channels = Format.Channels;
    const uint16_t blockAlign = Format.BlockAlign;
    const uint32_t unit = DecodedBlockSize(channels, blockAlign);
    if (!BR_CHECK(unit != 0 && length % unit == 0 &&
                  "bufSize%uncompressedBlockSize==0 && blockSize<sizeof(tmpBuffer)") ||
        !Input)
        return 0;
    uint8_t block[MAX_BLOCK];
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < length)
    {
        const uint32_t got = Input->Read(block, blockAlign);
        // An incomplete block at the end of the data is not decoded.
        if (got < blockAlign)
        {
            BR_ASSERT_INFO(got == 0, "ds==0");
            break;
        }
        AdpcmChannel state[2];
        const uint8_t* p = block;
        bool corrupt = false;
        for (uint32_t c = 0; c < channels; ++c)
        {
            const uint8_t predictor = p[c];
            // Checked before use because the byte from the data indexes the coefficient tables,
            // which have 7 entries.
            if (predictor > 6)
            {
                corrupt = true;
                break;
            }
            state[c].Coeff1 = AdaptCoeff1[predictor];
            state[c].Coeff2 = AdaptCoeff2[predictor];
        }
        if (!BR_CHECK(!corrupt && "predictor>=0 && predictor<=6"))
            break;
        // After the predictor bytes the header holds the steps, then Sample1, then Sample2, each
        // as 16 bits per channel.
        p += channels;
        for (uint32_t c = 0; c < channels; ++c)
            state[c].Delta = ReadS16(p + 2 * c);
        p += 2 * channels;
        for (uint32_t c = 0; c < channels; ++c)
            state[c].Sample1 = ReadS16(p + 2 * c);
        p += 2 * channels;
        for (uint32_t c = 0; c < channels; ++c)
            state[c].Sample2 = ReadS16(p + 2 * c);
        p += 2 * channels;
        uint8_t* blockOut = out + done;
        // Sample2 is the older of the two, so it is written first.
        for (uint32_t c = 0; c < channels; ++c)
            PutSample(blockOut, state[c].Sample2);
        for (uint32_t c = 0; c < channels; ++c)
            PutSample(blockOut, state[c].Sample1);
        const uint8_t* end = block + blockAlign;
        for (; p < end; ++p)
        {
            // Mono: two samples per byte; stereo: one left, one right.
            PutSample(blockOut, ExpandNibble(state[0], *p >> 4));
            // For mono, channels - 1 is 0, so both nibbles advance the same state, and the high
            // one must go first.
            PutSample(blockOut, ExpandNibble(state[channels - 1], *p & 0x0F));
        }
        // Counted only once the block is complete, so a corrupt block adds nothing to the result.
        done += unit;
    }
    return done;
}
