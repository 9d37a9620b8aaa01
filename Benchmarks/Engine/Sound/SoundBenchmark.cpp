// Sound decoding and posting, each beside a reference doing the same job:
// Ogg Vorbis through OggVorbisDecoder beside a bare Tremor ov_read loop on
// the same memory; MS-ADPCM decoding beside a memcpy of the output size;
// play commands posted from two threads beside a mutex-guarded memcpy ring.
#include <benchmark/benchmark.h>

#include <tremor/ivorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Sound/OGGStream.h"
#include "Engine/Sound/SoundEngine.h"

namespace
{
const double TwoPi = 6.283185307179586;

// 60 s of a stereo 44.1 kHz chord, encoded by oggenc once per run.
const std::string& SixtySecondsOfOgg()
{
    static std::string ogg;
    // The text is kept for the whole process, so both Vorbis benchmarks decode the same bytes and
    // oggenc runs once. A failure returns the string still empty; callers must test for that, and
    // the next call starts the work again.
    if (!ogg.empty())
        return ogg;
    const char* wavPath = "/tmp/brenil_sound_bench.wav";
    const char* oggPath = "/tmp/brenil_sound_bench.ogg";
    const uint32_t rate = 44100, frames = rate * 60;
    // Samples are interleaved, left then right: 2,646,000 frames make 5,292,000 values.
    std::vector<int16_t> pcm(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        // The two amplitudes add up to at most 13000 here and 12000 on the right, well inside the
        // 16-bit range, so the casts cannot overflow.
        pcm[2 * i] = int16_t(9000 * std::sin(TwoPi * 440 * t) + 4000 * std::sin(TwoPi * 554.4 * t));
        pcm[2 * i + 1] = int16_t(9000 * std::sin(TwoPi * 659.3 * t) + 3000 * std::sin(TwoPi * 97 * t));
    }
    FILE* f = std::fopen(wavPath, "wb");
    if (!f)
        return ogg;
    // A stereo frame of 16-bit samples takes 4 bytes, so dataSize is 10,584,000. The RIFF size
    // leaves out its own 8-byte header: 36 is "WAVE" (4), the whole fmt chunk (24) and the data
    // chunk's header (8).
    const uint32_t dataSize = frames * 4, riffSize = 36 + dataSize, fmtSize = 16, byteRate = rate * 4;
    const uint16_t tag = 1, channels = 2, align = 4, bits = 16;
    std::fwrite("RIFF", 1, 4, f);
    // The numbers go out as they lie in memory, while WAV wants little-endian fields, so this
    // relies on a little-endian host.
    std::fwrite(&riffSize, 4, 1, f);
    std::fwrite("WAVEfmt ", 1, 8, f);
    std::fwrite(&fmtSize, 4, 1, f);
    std::fwrite(&tag, 2, 1, f);
    std::fwrite(&channels, 2, 1, f);
    std::fwrite(&rate, 4, 1, f);
    std::fwrite(&byteRate, 4, 1, f);
    std::fwrite(&align, 2, 1, f);
    std::fwrite(&bits, 2, 1, f);
    std::fwrite("data", 1, 4, f);
    std::fwrite(&dataSize, 4, 1, f);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
    const std::string command = std::string("oggenc -Q -o ") + oggPath + " " + wavPath;
    if (std::system(command.c_str()) != 0)
        return ogg;
    f = std::fopen(oggPath, "rb");
    if (!f)
        return ogg;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        ogg.append(buffer, n);
    std::fclose(f);
    std::remove(wavPath);
    std::remove(oggPath);
    return ogg;
}

void BM_OggVorbisDecoder(benchmark::State& state)
{
    const std::string& ogg = SixtySecondsOfOgg();
    if (ogg.empty())
    {
        state.SkipWithError("oggenc missing");
        return;
    }
    std::vector<char> out(16384);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        // Decoding drains the input, so each pass builds a new input and decoder over the same
        // bytes. Their setup is therefore part of the measured time, as ov_open_callbacks is in
        // the Tremor loop.
        MemoryChunkInput input;
        input.AppendChunk(ogg.data(), static_cast<uint32_t>(ogg.size()));
        OggVorbisDecoder decoder(&input);
        decoder.Open();
        uint32_t n;
        // A return of 0 ends the pass; any other value is the number of bytes written to the
        // buffer, which may be less than was asked for.
        while ((n = decoder.Decode(out.data(), 16384)) > 0)
            bytes += n;
    }
    // The rate counts decoded PCM, not compressed input. The Tremor benchmark counts the same way,
    // which makes the two figures comparable.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_OggVorbisDecoder)->Unit(benchmark::kMillisecond);

// Read position over a borrowed string, which must outlive the OggVorbis_File reading from it.
// Offset never passes the string's size.
struct MemorySource
{
    const std::string* Data;
    size_t Offset;
};

// An fread-style callback for Tremor. It returns bytes, which equals fread's item count when size
// is 1, and returns 0 once the data is used up.
size_t ReadMemory(void* destination, size_t size, size_t count, void* source)
{
    MemorySource& s = *static_cast<MemorySource*>(source);
    // Clamping keeps the unsigned subtraction from wrapping on the next call. With 100 bytes of
    // data and Offset at 90, a request for 4096 gives 10, and the one after it gives 0.
    const size_t n = std::min(size * count, s.Data->size() - s.Offset);
    std::memcpy(destination, s.Data->data() + s.Offset, n);
    s.Offset += n;
    return n;
}

void BM_TremorOvRead(benchmark::State& state)
{
    const std::string& ogg = SixtySecondsOfOgg();
    if (ogg.empty())
    {
        state.SkipWithError("oggenc missing");
        return;
    }
    std::vector<char> out(16384);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        MemorySource source{&ogg, 0};
        OggVorbis_File file;
        // Without a seek callback Tremor treats the source as a plain stream and reads it straight
        // through. Without a close callback, ov_clear leaves the MemorySource alone.
        ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
            break;
        int section = 0;
        long n;
        // ov_read gives 0 at the end and a negative value on an error or a gap in the data, so n
        // has to be signed; either one ends the pass.
        while ((n = ov_read(&file, out.data(), 16384, &section)) > 0)
            bytes += static_cast<uint64_t>(n);
        ov_clear(&file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TremorOvRead)->Unit(benchmark::kMillisecond);

// 10 s of mono MS-ADPCM blocks of 70 bytes (plausible headers, varied data).
const std::string& AdpcmBlocks()
{
    static std::string blocks;
    if (blocks.empty())
    {
        uint32_t seed = 12345;
        // A 70-byte mono block holds 128 samples: two in the 7-byte header and two in each of the
        // 63 bytes after it. 220500 / 128 rounds down to 1722 blocks.
        const int count = 22050 * 10 / 128;
        for (int b = 0; b < count; ++b)
        {
            std::string block(70, '\0');
            // The first byte selects one of the format's seven standard predictor pairs, so it has
            // to stay within 0 to 6.
            block[0] = static_cast<char>(b % 7);
            // Low byte of the 16-bit step; the high byte and the two starting samples keep the
            // zeros the block was filled with.
            block[1] = 64;  // step 64
            for (int i = 7; i < 70; ++i)
            {
                // A fixed seed gives the same blocks on every run. The unsigned multiplication
                // wraps by definition, and the top byte is taken because the low bits of such a
                // generator repeat after short periods.
                seed = seed * 1664525u + 1013904223u;
                block[i] = static_cast<char>(seed >> 24);
            }
            blocks += block;
        }
    }
    return blocks;
}

void BM_AdpcmDecoder(benchmark::State& state)
{
    const std::string& blocks = AdpcmBlocks();
    SoundFormat format;
    format.Channels = 1;
    format.SampleRate = 22050;
    // Must match the block length built in AdpcmBlocks, or headers would be read from the middle
    // of the data.
    format.BlockAlign = 70;
    std::vector<char> out(16384);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        MemoryChunkInput input;
        input.AppendChunk(blocks.data(), static_cast<uint32_t>(blocks.size()));
        AdpcmDecoder decoder(format, &input);
        uint32_t n;
        while ((n = decoder.Decode(out.data(), 16384)) > 0)
            bytes += n;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_AdpcmDecoder)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheAdpcmOutput(benchmark::State& state)
{
    // Each 70-byte block decodes to 128 samples of 2 bytes, so 1722 blocks give 440,832 bytes, the
    // amount copied per pass.
    const size_t total = AdpcmBlocks().size() / 70 * 256;
    std::vector<char> source(total, 1), out(16384);
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        for (size_t offset = 0; offset < total; offset += 16384)
        {
            // The last piece is shorter: after 26 full copies 14,848 bytes remain.
            const size_t n = std::min<size_t>(16384, total - offset);
            std::memcpy(out.data(), source.data() + offset, n);
            // Makes the compiler assume the copied bytes are read; otherwise it could drop copies
            // that the next one overwrites.
            benchmark::ClobberMemory();
            bytes += n;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyOfTheAdpcmOutput)->Unit(benchmark::kMicrosecond);

// A sound thread without a device, consuming the posts.
SoundEngine* gBenchSound = nullptr;

// Both threads run this function, but only thread 0 creates and deletes the engine. The library
// holds all threads at a barrier on entering and on leaving the timed loop, so the other thread
// neither sees the pointer before it is set nor uses it after the delete.
void BM_PlaySoundPosts(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        gBenchSound = new SoundEngine();
        // The opener has to be in place before Start; returning null keeps audio hardware out of
        // the measurement.
        gBenchSound->SetDeviceOpener([](const ALCint**) -> ALCdevice* { return nullptr; });
        gBenchSound->Start();
    }
    SoundParamWrapper params;
    for (auto _ : state)
        benchmark::DoNotOptimize(gBenchSound->PlaySound("Sounds/Footstep.ogg", &params, "Footstep"));
    // Each thread reports its own iterations and the library adds them up, so the rate is for both
    // threads together.
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        gBenchSound->Shutdown();
        delete gBenchSound;
        gBenchSound = nullptr;
    }
}
BENCHMARK(BM_PlaySoundPosts)->Threads(2)->UseRealTime();

// The same 96-byte payload into a 64 KiB ring under one mutex, read by nobody.
std::mutex gRingMutex;
char gRing[65536];
// Offset of the next record, read and changed only under gRingMutex.
size_t gRingHead = 0;

void BM_MutexMemcpyRing(benchmark::State& state)
{
    char record[96];
    std::memset(record, 7, sizeof(record));
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(gRingMutex);
        // Records are never split across the end. 682 of them fill 65,472 bytes; the next would
        // end at 65,568, past the 65,536 available, so it goes to offset 0 and the last 64 bytes
        // stay unused.
        if (gRingHead + sizeof(record) > sizeof(gRing))
            gRingHead = 0;
        std::memcpy(gRing + gRingHead, record, sizeof(record));
        gRingHead += sizeof(record);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexMemcpyRing)->Threads(2)->UseRealTime();
}  // namespace
