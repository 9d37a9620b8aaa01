// The audio decoders against standard tools: Ogg Vorbis files made by
// oggenc and decoded by oggdec (libvorbis, floating point) beside Tremor's
// integer decoding; MS-ADPCM files made by the project's sound compiler and
// decoded by ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Sound/OGGStream.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Sound/SoundEngine.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// Owns a scratch directory for one test and deletes the tree in its destructor, so the files also
// go when a failed ASSERT returns from the test early. Paths built with the slash operator are
// valid only while the object lives.
class TempDir
{
public:
    TempDir() : Path(TestSupport::MakeTempDir("brenil_sound_")) {}
    ~TempDir() { TestSupport::RemoveTree(Path); }
    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
};

// Counts the reads a decoder makes.
class CountingInput : public AudioDecoderInput
{
public:
    // Keeps its own copy of the bytes, so a temporary such as a substr result can be passed in.
    explicit CountingInput(const std::string& bytes) : Bytes(bytes) {}
    uint32_t Read(void* destination, uint32_t length) override
    {
        ++Reads;
        Requested.push_back(length);
        // Offset never passes the end of Bytes, so the subtraction cannot wrap. The last read may
        // be short, and later ones return 0.
        const size_t n = std::min<size_t>(length, Bytes.size() - Offset);
        std::memcpy(destination, Bytes.data() + Offset, n);
        Offset += n;
        return static_cast<uint32_t>(n);
    }
    std::string Bytes;
    size_t Offset = 0;
    uint32_t Reads = 0;
    std::vector<uint32_t> Requested;
};

// Everything the decoder gives in requests of `request` bytes.
std::string DecodeAll(AudioDecoder& decoder, uint32_t request)
{
    // A result shorter than the request is taken as the end of the stream, so the decoder has to
    // fill every earlier request completely. When the total is an exact multiple of the request,
    // one more call returning 0 ends the loop.
    std::string out;
    std::vector<char> buffer(request);
    for (;;)
    {
        const uint32_t n = decoder.Decode(buffer.data(), request);
        out.append(buffer.data(), n);
        if (n < request)
            return out;
    }
}

// Compares 16-bit samples over the shorter of the two strings, so a length mismatch goes unnoticed
// here and the caller has to check sizes itself.
double SignalToNoiseDb(const std::string& reference, const std::string& decoded)
{
    const size_t count = std::min(reference.size(), decoded.size()) / 2;
    double signal = 0, noise = 0;
    for (size_t i = 0; i < count; ++i)
    {
        int16_t a, b;
        // Copied bytewise because a char buffer promises no alignment for int16_t.
        std::memcpy(&a, reference.data() + 2 * i, 2);
        std::memcpy(&b, decoded.data() + 2 * i, 2);
        signal += double(a) * a;
        noise += double(a - b) * (a - b);
    }
    // Identical data has zero noise and would divide by zero, so it gets a fixed 200 dB, above any
    // threshold used here.
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}
}  // namespace

TEST(AudioDecoderInputs, MemoryChunksAreReadInOrder)
{
    const char ten[] = "0123456789";
    const char twenty[] = "abcdefghijklmnopqrst";
    MemoryChunkInput input;
    input.AppendChunk(ten, 10);
    input.AppendChunk(ten, 0);  // nothing
    input.AppendChunk(twenty, 20);
    EXPECT_EQ(input.GetChunkCount(), 2u);
    char out[32] = {};
    // Takes all 10 bytes of the first chunk and 15 of the second. The used-up chunk leaves the
    // list and the other shrinks to its remaining 5 bytes, which the next read returns as a short
    // count.
    EXPECT_EQ(input.Read(out, 25), 25u);
    EXPECT_EQ(std::string(out, 25), "0123456789abcdefghijklmno");
    ASSERT_EQ(input.GetChunkCount(), 1u);
    EXPECT_EQ(input.GetChunkLength(0), 5u);
    EXPECT_EQ(input.Read(out, 25), 5u);
    EXPECT_EQ(input.Read(out, 25), 0u);

    // An input that was given no reader reports end of data.
    StreamingReaderInput none;
    EXPECT_EQ(none.Read(out, 4), 0u);
}

TEST(AudioDecoderInputs, OpenALFormats)
{
    struct Case
    {
        uint16_t Channels, Bits;
        ALenum Format;
    };
    // The last three rows have no matching OpenAL format: 4-bit samples, three channels and zero
    // channels must all give 0.
    const Case cases[] = {{1, 8, 0x1100}, {1, 16, 0x1101}, {2, 8, 0x1102}, {2, 16, 0x1103},
                          {1, 4, 0},      {3, 16, 0},      {0, 16, 0}};
    for (const Case& c : cases)
    {
        SoundFormat f;
        f.Channels = c.Channels;
        f.BitsPerSample = c.Bits;
        EXPECT_EQ(SoundFormatToALFormat(f), c.Format) << c.Channels << "x" << c.Bits;
    }
}

TEST(OggVorbisDecoder, DecodesLikeTheReferenceDecoder)
{
    if (!SoundTest::HaveTool("oggenc") || !SoundTest::HaveTool("oggdec"))
        GTEST_SKIP() << "vorbis-tools missing (scripts/install-deps.sh)";
    TempDir dir;
    TestSupport::RunTestScript("sound_fixtures.py", "sine-wav " + (dir / "sine.wav") + " 2 44100 2.5");
    int status = 0;
    TestSupport::RunCommand("oggenc -Q -q 6 -o " + (dir / "sine.ogg") + " " + (dir / "sine.wav"), &status);
    ASSERT_EQ(status, 0);
    // Raw output carries no WAV header, so the file holds samples only: 2.5 s x 44100 frames x 4
    // bytes = 441000 bytes.
    TestSupport::RunCommand("oggdec -Q -b 16 -R -o " + (dir / "sine.raw") + " " + (dir / "sine.ogg"), &status);
    ASSERT_EQ(status, 0);
    const std::string ogg = TestSupport::ReadFile(dir / "sine.ogg");
    const std::string reference = TestSupport::ReadFile(dir / "sine.raw");
    ASSERT_FALSE(ogg.empty());
    ASSERT_EQ(reference.size(), 2.5 * 44100 * 4);

    // The file in three chunks, as pool memory could hand it over.
    MemoryChunkInput input;
    // The cuts at 1000 and 6000 bytes ignore Ogg page boundaries, so the decoder has to get data
    // that runs across chunks.
    input.AppendChunk(ogg.data(), 1000);
    input.AppendChunk(ogg.data() + 1000, 5000);
    input.AppendChunk(ogg.data() + 6000, static_cast<uint32_t>(ogg.size() - 6000));
    OggVorbisDecoder decoder(&input);
    char scratch[16];
    EXPECT_EQ(decoder.Decode(scratch, sizeof(scratch)), 0u);  // not opened
    ASSERT_TRUE(decoder.Open());
    const SoundFormat& format = decoder.GetFormat();
    EXPECT_EQ(format.FormatTag, 1);
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.SampleRate, 44100u);
    EXPECT_EQ(format.BlockAlign, 4);
    // 44100 frames of 4 bytes each, two channels of 16 bits.
    EXPECT_EQ(format.AverageBytesPerSecond, 176400u);
    EXPECT_EQ(format.BitsPerSample, 16);
    const std::string decoded = DecodeAll(decoder, ResourceSound::DECODE_REQUEST);
    EXPECT_EQ(decoded.size(), reference.size());
    // Integer and floating-point decoding round differently, so the bytes need not match. 80 dB
    // allows noise of about one ten-thousandth of the signal's amplitude.
    EXPECT_GE(SignalToNoiseDb(reference, decoded), 80.0);

    // Not Ogg at all, or cut off inside the headers: Open fails.
    MemoryChunkInput garbage;
    garbage.AppendChunk("RIFF....WAVEfmt ", 16);
    OggVorbisDecoder bad(&garbage);
    EXPECT_FALSE(bad.Open());
    MemoryChunkInput cut;
    cut.AppendChunk(ogg.data(), 200);
    OggVorbisDecoder truncated(&cut);
    EXPECT_FALSE(truncated.Open());
}

TEST(AdpcmDecoder, DecodesLikeFfmpeg)
{
    if (!SoundTest::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing (scripts/install-deps.sh)";
    struct Case
    {
        // A mono block has a 7-byte header that holds two samples, then two samples per byte: 70
        // bytes give 2 + 63 x 2 = 128 frames. In stereo the header is 14 bytes and each further
        // byte is one frame: 76 bytes give 2 + 62 = 64.
        int Channels, BlockAlign, Frames;
    };
    // Frames: whole blocks, so that both decoders see the same data.
    const Case cases[] = {{1, 70, 128 * 120}, {1, 134, 256 * 40}, {2, 76, 64 * 200}, {2, 140, 128 * 70}};
    TempDir dir;
    for (const Case& c : cases)
    {
        const std::string path = dir / ("t" + std::to_string(c.Channels) + "_" + std::to_string(c.BlockAlign) + ".wav");
        TestSupport::RunTestScript("sound_fixtures.py", "adpcm " + path + " " + std::to_string(c.Channels) +
                                                            " 22050 " + std::to_string(c.BlockAlign) + " " +
                                                            std::to_string(c.Frames));
        const std::string file = TestSupport::ReadFile(path);
        const std::string reference = TestSupport::RunCommand("ffmpeg -v error -i " + path + " -f s16le -");
        ASSERT_EQ(reference.size(), size_t(c.Frames) * c.Channels * 2) << path;

        WaveFormat wave;
        uint32_t offset = 0, size = 0;
        ASSERT_TRUE(ResourceSound::ParseWave(reinterpret_cast<const uint8_t*>(file.data()),
                                             static_cast<uint32_t>(file.size()), wave, offset, size));
        EXPECT_EQ(wave.FormatTag, 2);
        EXPECT_EQ(wave.BlockAlign, c.BlockAlign);
        SoundFormat format;
        format.Channels = wave.Channels;
        format.SampleRate = wave.SampleRate;
        format.BlockAlign = wave.BlockAlign;
        MemoryChunkInput input;
        // Only the wave's data goes in, from the offset and size that ParseWave found; the decoder
        // expects blocks from the first byte.
        input.AppendChunk(file.data() + offset, size);
        AdpcmDecoder decoder(format, &input);
        ASSERT_TRUE(decoder.Open());
        EXPECT_EQ(decoder.GetFormat().FormatTag, 1);
        EXPECT_EQ(decoder.GetFormat().BitsPerSample, 16);
        const std::string decoded = DecodeAll(decoder, ResourceSound::DECODE_REQUEST);
        // ADPCM decoding is integer arithmetic, so the output must equal the reference bit for
        // bit, unlike the Vorbis test.
        EXPECT_TRUE(decoded == reference) << path << ": " << decoded.size() << " bytes beside " << reference.size();
    }
}

TEST(AdpcmDecoder, ReadsWholeBlocksAndStopsAtBadData)
{
    // The texts belong to the three kinds of bad input below, in order: a predictor above 6, a
    // short last block, and a request or layout that does not work out in whole blocks.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "!corrupt && \"predictor>=0 && predictor<=6\"",
        "got == 0",
        "unit != 0 && length % unit == 0 && \"bufSize%uncompressedBlockSize==0 && blockSize<sizeof(tmpBuffer)\""};
    // 64 mono blocks of 70 bytes (predictor 0, step 16, silence).
    std::string blocks;
    for (int i = 0; i < 70; ++i)
    {
        std::string block(70, '\0');
        block[1] = 16;
        blocks += block;
    }
    SoundFormat mono;
    mono.Channels = 1;
    mono.SampleRate = 22050;
    mono.BlockAlign = 70;
    CountingInput input(blocks);
    AdpcmDecoder decoder(mono, &input);
    std::vector<char> out(16384);
    // The sound's chunk read counts the decoded bytes for the profiler; the
    // decoder itself counts none, or they would count twice.
    const uint32_t countedBefore = gSoundBytesDecoded.load();
    // Each 70-byte block decodes to 256 bytes, so 16384 bytes use 64 blocks and leave six of the
    // 70 unread.
    EXPECT_EQ(decoder.Decode(out.data(), 16384), 16384u);
    EXPECT_EQ(gSoundBytesDecoded.load(), countedBefore);
    // One read per block, each of exactly the block's size: the decoder does not read ahead.
    EXPECT_EQ(input.Reads, 64u);
    for (uint32_t r : input.Requested)
        EXPECT_EQ(r, 70u);

    // Predictor 7 in the third block: two blocks come out, then the stream ends.
    std::string corrupt = blocks.substr(0, 70 * 4);
    // Byte 140 is 2 x 70, the predictor byte that opens the third block. The two blocks before it
    // give 2 x 256 = 512 bytes.
    corrupt[140] = 7;
    CountingInput bad(corrupt);
    AdpcmDecoder badDecoder(mono, &bad);
    TestSupport::Stderr([&] {
        EXPECT_EQ(badDecoder.Decode(out.data(), 16384), 512u);
        GameConsole::Flush();
    });

    // A short last block ends decoding with the whole blocks before it.
    CountingInput shortInput(blocks.substr(0, 70 * 3 + 20));
    AdpcmDecoder shortDecoder(mono, &shortInput);
    TestSupport::Stderr([&] {
        // Three whole blocks give 3 x 256 = 768 bytes; the 20 bytes left over add nothing.
        EXPECT_EQ(shortDecoder.Decode(out.data(), 16384), 768u);
        GameConsole::Flush();
    });

    // Requests that are not whole blocks, and layouts outside the format, decode nothing.
    SoundFormat wide = mono;
    wide.BlockAlign = 300;
    CountingInput any(blocks);
    AdpcmDecoder wideDecoder(wide, &any);
    TestSupport::Stderr([&] {
        // 1000 is not a multiple of 256. This decoder still has six blocks to read, so the 0 comes
        // from the refused request and not from the end of the data.
        EXPECT_EQ(decoder.Decode(out.data(), 1000), 0u);
        EXPECT_EQ(wideDecoder.Decode(out.data(), 16384), 0u);
        GameConsole::Flush();
    });
    // The layout is refused before the input is touched.
    EXPECT_EQ(any.Reads, 0u);
    EXPECT_EQ(AdpcmDecoder::DecodedBlockSize(1, 70), 256u);
    EXPECT_EQ(AdpcmDecoder::DecodedBlockSize(2, 140), 512u);
    EXPECT_EQ(AdpcmDecoder::DecodedBlockSize(3, 140), 0u);
    // 14 bytes are just the stereo header, with no data after it.
    EXPECT_EQ(AdpcmDecoder::DecodedBlockSize(2, 14), 0u);
    EXPECT_EQ(AdpcmDecoder::DecodedBlockSize(1, 256), 0u);
    EXPECT_TRUE(AdpcmDecoder::IsSupportedFormat(2, 76, 16384));
    // 71 mono bytes decode to 130 samples, or 260 bytes, and 16384 leaves a remainder of 4. The
    // stereo layout above decodes to 256 bytes, which divides it evenly.
    EXPECT_FALSE(AdpcmDecoder::IsSupportedFormat(1, 71, 16384));
}
