// Sound resources loaded by the resource loader thread from a mounted
// "sounds" folder: WAVE files written by Python's wave module and by ffmpeg,
// MS-ADPCM files of the project's sound compiler, Ogg files, and the sound
// memory pool. PCM buffers go to a real OpenAL Soft loopback device.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/ResourceSound.h"
#include "Engine/Sound/SoundEngine.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
// Runs sound files through the loader and checks what each becomes: an OpenAL buffer for PCM,
// compressed bytes kept in the pool for ADPCM and Ogg, or a resource with format 0. A test first
// calls StartWithPool, which mounts a fresh temporary folder and starts the sound engine and then
// the resource manager, both process-wide objects. Fixture files are then written to that folder,
// Load brings them in and keeps a reference, and ReleaseAll drops the references and evicts. The
// last test needs none of this: it hands hand-built RIFF images straight to ParseWave.
class ResourceSoundTest : public testing::Test
{
protected:
    void StartWithPool(uint32_t poolMB, SoundEngine::BufferDataStaticFunction bufferDataStatic = nullptr)
    {
        // Set before Start so that the engine comes up with the override in place; TearDown clears
        // it after Shutdown.
        gSoundEngine.SetBufferDataStaticOverride(bufferDataStatic);
        SavedPoolMB = gProjectConfig.SoundPoolMB;
        gProjectConfig.SoundPoolMB = poolMB;
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_rsnd_");
        // Both assertions stand before the stderr capture: a failed one returns from here, and
        // gtest aborts if TearDown opens a second capture while one is still open.
        ASSERT_FALSE(Dir.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        testing::internal::CaptureStderr();
        gSoundEngine.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
        gSoundEngine.Start();
        gResourceManager.Init(true);
        // A pool left by an earlier manager in this process has its own size.
        if (gSoundMemoryPool.GetSize() != (poolMB << 20) && !gSoundMemoryPool.GetFirstChunk()->IsUsed())
        {
            gSoundMemoryPool.Stop();
            gSoundMemoryPool.Start(poolMB);
        }
        testing::internal::GetCapturedStderr();
    }
    // Takes things down in the reverse of StartWithPool: the loader closes while the sound engine
    // still runs, and the opener and the override are cleared once the engine is down. The folder
    // is deleted after it has been unmounted.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gResourceManager.Close();
        gSoundEngine.Shutdown();
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetBufferDataStaticOverride(nullptr);
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        // Dir stays empty when no temporary folder could be made; there is then nothing to remove.
        if (!Dir.empty())
            TestSupport::RemoveTree(Dir);
        // Puts back the value that StartWithPool saved, so that call has to come first in a test
        // of this fixture.
        gProjectConfig.SoundPoolMB = SavedPoolMB;
    }
    // Loads the sound on the loader thread; Log receives what was printed.
    ResourceSound* Load(const char* name)
    {
        // The reference taken here is the one that ReleaseAll gives back; loading a name twice
        // stores and releases it twice.
        Resource* r = gResourceManager.GetResource(RESOURCECLASS_SOUND, name, 0, true, 0);
        if (!r)
            return nullptr;
        // Log is replaced on each call, so checks on it belong right after the Load they concern.
        // The loader is flushed before the console, so that messages printed during loading are in
        // the captured text.
        Log = TestSupport::Stderr([&] {
            r->EnsureLoaded(true);
            gResourceManager.Flush();
            GameConsole::Flush();
        });
        Held.push_back(r);
        // The cast holds because the resource was requested with RESOURCECLASS_SOUND.
        return static_cast<ResourceSound*>(r);
    }
    void ReleaseAll()
    {
        for (Resource* r : Held)
            r->Release();
        // Emptied so that a second call does not release the same references again.
        Held.clear();
        TestSupport::Stderr([] {
            // The class mask has one bit set, so other resource classes are not named for
            // eviction. The flush that follows lets the loader finish before a test reads the live
            // buffer count.
            gResourceManager.EvictResources(1u << RESOURCECLASS_SOUND, 0, 0, 0);
            gResourceManager.Flush();
        });
    }
    // A path on disk, for the fixture scripts; Load takes the bare name, which is looked up
    // through the mount.
    std::string Path(const char* name) const { return Dir + "/" + name; }

    std::string Dir;
    std::string Log;
    std::vector<Resource*> Held;
    uint32_t SavedPoolMB = 0;
};
}  // namespace

TEST_F(ResourceSoundTest, WaveFilesLoadAsPcmBuffersOrFailSilently)
{
    StartWithPool(4);
    TestSupport::RunTestScript("sound_fixtures.py", "wav " + Path("Stereo.wav") + " 2 22050 5000");
    // The extension is in capitals, so the loader must recognise it without regard to case.
    TestSupport::RunTestScript("sound_fixtures.py", "wav " + Path("X.WAV") + " 1 11025 300");
    const bool haveFfmpeg = SoundTest::HaveTool("ffmpeg");
    if (haveFfmpeg)
    {
        // ffmpeg's default writer puts a "LIST" chunk between "fmt " and "data".
        const std::string source = " -f lavfi -i sine=frequency=440:duration=0.2 -ac 2 -c:a pcm_s16le ";
        TestSupport::RunCommand("ffmpeg -v error -y" + source + Path("Listed.wav"));
        // With the bitexact flag ffmpeg leaves out its "LIST" chunk, so this file and Listed.wav
        // come from the same source and differ in the layout of their header.
        TestSupport::RunCommand("ffmpeg -v error -y" + source + "-fflags +bitexact " + Path("Plain.wav"));
    }

    ResourceSound* stereo = Load("Stereo.wav");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->GetState(), static_cast<uint32_t>(RESOURCESTATE_LOADED));
    EXPECT_EQ(stereo->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_PCM));
    EXPECT_NE(Log.find("Playing WAV sound file. This is a real waste of precious RAM!"), std::string::npos);
    EXPECT_EQ(stereo->GetWaveFormat().Channels, 2);
    EXPECT_EQ(stereo->GetWaveFormat().SampleRate, 22050u);
    ASSERT_NE(stereo->GetALBuffer(), 0u);
    // OpenAL buffer queries need a current context on the calling thread. The values are read into
    // locals, so the context can be given up before they are checked.
    ASSERT_TRUE(gSoundEngine.BindContextToCurrentThread(5000));
    ALint channels = 0, bits = 0, frequency = 0, size = 0;
    alGetBufferi(stereo->GetALBuffer(), AL_CHANNELS, &channels);
    alGetBufferi(stereo->GetALBuffer(), AL_BITS, &bits);
    alGetBufferi(stereo->GetALBuffer(), AL_FREQUENCY, &frequency);
    alGetBufferi(stereo->GetALBuffer(), AL_SIZE, &size);
    SoundEngine::UnbindContextFromCurrentThread();
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(frequency, 22050);
    // 5000 frames of two 16-bit channels take 4 bytes each, 20000 bytes in all.
    EXPECT_EQ(size, 5000 * 4);
    // OpenAL copied the samples: the pool chunk is given back.
    EXPECT_EQ(stereo->GetData(), nullptr);

    ResourceSound* capitals = Load("X.WAV");
    ASSERT_NE(capitals, nullptr);
    EXPECT_EQ(capitals->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_PCM));

    if (haveFfmpeg)
    {
        ResourceSound* listed = Load("Listed.wav");
        ASSERT_NE(listed, nullptr);
        // The extra chunk makes the load fail without a message, unlike the odd ADPCM file in a
        // later test, which is reported as unsupported.
        EXPECT_EQ(listed->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_NONE));
        EXPECT_EQ(listed->GetALBuffer(), 0u);
        EXPECT_EQ(Log.find("Unsupported"), std::string::npos) << Log;
        ResourceSound* plain = Load("Plain.wav");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_PCM));
    }
    // None of these three names exists in the folder. Each still yields a resource object, with
    // format 0, rather than a null pointer.
    EXPECT_EQ(Load("Missing.wav")->GetFormat(), 0u);
    EXPECT_EQ(Load("Noise.mp3")->GetFormat(), 0u);
    EXPECT_EQ(Load("NoExtension")->GetFormat(), 0u);

    // Stereo.wav and X.WAV hold a buffer each, and Plain.wav adds a third where ffmpeg is present,
    // hence a lower bound.
    EXPECT_GE(ResourceSound::GetLiveBufferCount(), 2u);
    ReleaseAll();
    EXPECT_EQ(ResourceSound::GetLiveBufferCount(), 0u);
}

namespace
{
// Atomic because the upload may happen on the loader thread while the test thread reads the count.
std::atomic<int> gStaticUploads{0};
// Stands in for the static-buffer extension: counts, then copies after all.
void CountingBufferDataStatic(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei frequency)
{
    ++gStaticUploads;
    alBufferData(buffer, format, data, size, frequency);
}
}  // namespace

TEST_F(ResourceSoundTest, WithStaticBuffersThePcmStaysInThePool)
{
    StartWithPool(4, CountingBufferDataStatic);
    TestSupport::RunTestScript("sound_fixtures.py", "wav " + Path("Mono.wav") + " 1 22050 1000");
    gStaticUploads = 0;
    ResourceSound* mono = Load("Mono.wav");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_PCM));
    EXPECT_EQ(gStaticUploads.load(), 1);
    EXPECT_NE(mono->GetData(), nullptr);  // OpenAL plays from the chunk
    // 1000 mono frames of 16 bits are 2000 bytes.
    EXPECT_EQ(mono->GetDataSize(), 2000u);
    ReleaseAll();
}

TEST_F(ResourceSoundTest, AdpcmAndOggStayCompressed)
{
    StartWithPool(4);
    // "Beep.wav" loads from "Beep.adpcm"; "Odd.wav" has a block align whose
    // decoded block does not divide the 16 KiB decode requests.
    TestSupport::RunTestScript("sound_fixtures.py", "adpcm " + Path("Beep.adpcm") + " 1 22050 70 2560");
    // A mono MS-ADPCM block of 70 bytes decodes to (70 - 7) * 2 + 2 = 128 samples or 256 bytes,
    // and 16384 / 256 is exactly 64. A block of 71 bytes gives 130 samples or 260 bytes, which
    // leaves a remainder.
    TestSupport::RunTestScript("sound_fixtures.py", "adpcm " + Path("Odd.adpcm") + " 1 22050 71 2560");
    TestSupport::RunTestScript("sound_fixtures.py", "bytes " + Path("Tune.ogg") + " 3000 7");

    ResourceSound* beep = Load("Beep.wav");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_ADPCM));
    // The requested name ends in .wav, but the data came from the .adpcm file, so the warning
    // about PCM files must not appear.
    EXPECT_EQ(Log.find("Playing WAV sound file"), std::string::npos);
    EXPECT_EQ(beep->GetALBuffer(), 0u);
    EXPECT_EQ(beep->GetWaveFormat().BlockAlign, 70);
    EXPECT_EQ(beep->GetWaveFormat().BitsPerSample, 4);
    EXPECT_EQ(beep->GetWaveFormat().ExtraSize, 0);
    // 2560 samples make 20 blocks of 128, and 20 * 70 is 1400 bytes.
    EXPECT_EQ(beep->GetDataSize(), 2560u / 128u * 70u);
    ASSERT_NE(beep->GetData(), nullptr);

    ResourceSound* odd = Load("Odd.wav");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetFormat(), 0u);
    // The 2 is the wave format tag of MS-ADPCM.
    EXPECT_NE(Log.find("Unsupported wave format: 2"), std::string::npos) << Log;

    ResourceSound* tune = Load("Tune.ogg");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->GetFormat(), static_cast<uint32_t>(ResourceSound::FORMAT_OGG));
    EXPECT_EQ(tune->GetDataSize(), 3000u);
    // The file is kept byte for byte. The explicit length matters, since a zero byte would
    // otherwise end the string early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tune->GetData()), 3000),
              TestSupport::ReadFile(Path("Tune.ogg")));

    // The pool dump names the chunks' owners.
    const std::string dump = TestSupport::Stderr([] {
        gSoundEngine.LogSoundMemoryPool();
        gResourceManager.Flush();
        GameConsole::Flush();
    });
    EXPECT_NE(dump.find("Dump of memory pool of size 4194304 and alignment 16"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Chunk: "), std::string::npos);
    EXPECT_NE(dump.find("[Tune.ogg]"), std::string::npos);
    EXPECT_NE(dump.find("High watermark: "), std::string::npos);
    ReleaseAll();
}

TEST_F(ResourceSoundTest, APoolTooSmallReportsOutOfSoundMemory)
{
    StartWithPool(1);
    // 2097152 bytes are 2 MiB, twice the whole pool, so the allocation fails however empty the
    // pool is.
    TestSupport::RunTestScript("sound_fixtures.py", "bytes " + Path("Big.ogg") + " 2097152 3");
    ResourceSound* big = Load("Big.ogg");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetFormat(), 0u);
    EXPECT_NE(Log.find("Out of sound memory. Please doublecheck that you're using ADPCM compression"),
              std::string::npos)
        << Log;
    ReleaseAll();
}

namespace
{
// A RIFF WAVE image: "fmt " of length f (16 bytes of format, then zeros),
// then "data" claiming `claimed` bytes, followed by `actual` bytes.
std::string Wave(uint32_t f, uint32_t claimed, uint32_t actual, const char* middle = "")
{
    // Copies the integer as it lies in memory, which gives the little-endian order of RIFF on a
    // little-endian machine.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // PCM, two channels, 22050 Hz, 88200 bytes per second (22050 * 4), 4 bytes per frame, 16 bits
    // per sample.
    std::string fmt = u16(1) + u16(2) + u32(22050) + u32(88200) + u16(4) + u16(16);
    // Cuts as well as pads: a length of 14 drops the bits per sample, a length of 18 adds two zero
    // bytes.
    fmt.resize(f, '\0');
    std::string body = "WAVEfmt " + u32(f) + fmt + middle + "data" + u32(claimed) + std::string(actual, 'x');
    // The RIFF size leaves out its own 8-byte header: the plain case has a body of 44 bytes in a
    // file of 52.
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}
}  // namespace

TEST(ResourceSoundWave, OnlyWhatLiesInsideTheFileIsAccepted)
{
    struct Case
    {
        const char* What;
        std::string File;
        bool Accepted;
    };
    const std::string good = Wave(16, 8, 8);
    std::string smallRiff = good;
    // Bytes 4 to 7 hold the RIFF size. It becomes 3, too small even for the word "WAVE".
    smallRiff[4] = 3;
    smallRiff[5] = smallRiff[6] = smallRiff[7] = 0;
    std::string hugeFmt = good;
    // Bytes 16 to 19 hold the length of the format chunk. Added to an offset in 32 bits,
    // 0xFFFFFFFF would wrap round to a small number, and so would a data size of 0xFFFFFFF0: with
    // the samples at offset 44 the sum would be 28.
    hugeFmt[16] = hugeFmt[17] = hugeFmt[18] = hugeFmt[19] = '\xff';
    const Case cases[] = {
        {"plain", good, true},
        {"fmt of 18 bytes", Wave(18, 8, 8), true},
        {"no samples", Wave(16, 0, 0), true},
        {"fmt shorter than 16", Wave(14, 8, 8), false},
        {"data size past the end", Wave(16, 9, 8), false},
        {"data size near 4 GiB", Wave(16, 0xFFFFFFF0u, 8), false},
        {"fmt length near 4 GiB", hugeFmt, false},
        {"LIST chunk before data", Wave(16, 8, 8, "LIST\4\0\0\0INFO"), false},
        {"RIFF size below 4", smallRiff, false},
        {"not RIFF", "RIFX" + good.substr(4), false},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), false},
    };
    for (const Case& c : cases)
    {
        WaveFormat format;
        uint32_t offset = 0, size = 0;
        const bool accepted = ResourceSound::ParseWave(reinterpret_cast<const uint8_t*>(c.File.data()),
                                                       static_cast<uint32_t>(c.File.size()), format, offset, size);
        EXPECT_EQ(accepted, c.Accepted) << c.What;
        if (accepted)
        {
            // Summed in 64 bits, so that the check itself cannot wrap.
            EXPECT_LE(uint64_t(offset) + size, c.File.size()) << c.What;
            EXPECT_EQ(format.Channels, 2) << c.What;
            EXPECT_EQ(format.ExtraSize, 0) << c.What;
        }
    }
    // Every cut of a good file is refused, never read past.
    for (size_t length = 0; length < good.size(); ++length)
    {
        const std::string cut = good.substr(0, length);
        // The vector holds exactly the cut bytes, with no terminator behind them as in a string,
        // so a memory checker can notice a read past the end. The longest cut, 51 bytes, claims 8
        // sample bytes and has 7.
        std::vector<uint8_t> exact(cut.begin(), cut.end());
        WaveFormat format;
        uint32_t offset = 0, size = 0;
        EXPECT_FALSE(ResourceSound::ParseWave(exact.data(), static_cast<uint32_t>(exact.size()), format, offset, size))
            << length;
    }
}
