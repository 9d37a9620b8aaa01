// Sound instances heard on an OpenAL Soft loopback device: the test moves the
// mixer clock in 10 ms steps, lets the sound thread update its instances at
// each step and renders that step's 441 frames itself, so what is measured
// is what the instances fed to OpenAL. After each render the MP3 player's
// audio queue calls back for the buffers played, as the platform's would
// once they had been heard. Tones are written by Python's wave module, Ogg
// files by oggenc.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/PlatformClock.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundSourcePool.h"
#include "Standin/AudioToolbox_Standin.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
ALCdevice* gRecordingDevice = nullptr;

ALCdevice* OpenRecordingLoopback(const ALCint** attributes)
{
    gRecordingDevice = SoundTest::OpenLoopbackDevice(attributes);
    return gRecordingDevice;
}

class SoundInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedPoolMB = gProjectConfig.SoundPoolMB;
        gProjectConfig.SoundPoolMB = 8;
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_sinst_");
        ASSERT_FALSE(Dir.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        Ticks = static_cast<int64_t>(100 * Timer::TicksPerSecond);
        SoundTest::FakeTicks().store(Ticks);
        testing::internal::CaptureStderr();
        gSoundEngine.SetDeviceOpener(OpenRecordingLoopback);
        gSoundEngine.SetClock(SoundTest::FakeClock);
        gSoundEngine.Start();
        // Whatever an earlier user of the process left, the sounds play at full volume.
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gResourceManager.Init(true);
        if (gSoundMemoryPool.GetSize() != (8u << 20) && !gSoundMemoryPool.GetFirstChunk()->IsUsed())
        {
            gSoundMemoryPool.Stop();
            gSoundMemoryPool.Start(8);
        }
        // The listener at the origin, whatever an earlier user left queued.
        gSoundEngine.SetListener(Matrix::ONE);
        Read();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(State.HasContext);
    }
    void TearDown() override
    {
        PlatformReleaseGameClock();
        testing::internal::CaptureStderr();
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        Read();
        // Put back while the thread runs: posted to a stopped thread, the
        // volumes would wait for its next start and be counted there.
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gResourceManager.Close();
        gSoundEngine.Shutdown();
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
        gProjectConfig.SoundPoolMB = SavedPoolMB;
        gRecordingDevice = nullptr;
    }
    const SoundEngine::MixerState& Read()
    {
        gSoundEngine.ReadMixerState(State);
        return State;
    }
    // A mono tone in the sounds folder.
    void Tone(const char* name, double seconds, double frequency = 1000.0, double amplitude = 0.5)
    {
        TestSupport::RunTestScript("sound_fixtures.py", "tone-wav " + Dir + "/" + name + " 1 44100 " +
                                                            std::to_string(seconds) + " " +
                                                            std::to_string(frequency) + " " +
                                                            std::to_string(amplitude));
    }
    // Updates without moving the clock until the instance holds a source
    // (its sound loaded), or the condition holds.
    template <class F>
    bool WaitFor(F condition)
    {
        return TestSupport::Eventually([&] {
            Read();
            return condition();
        });
    }
    bool WaitForSources(uint32_t taken)
    {
        return WaitFor([&] { return SoundEngine::SOURCE_COUNT - State.FreeSources >= taken; });
    }
    // Moves the clock by the steps and renders each; returns the mid signal
    // (the mean of both channels), which a source's side does not empty.
    std::vector<float> Play(double seconds)
    {
        std::vector<float> left;
        const int steps = static_cast<int>(std::lround(seconds * 100));
        const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gRecordingDevice, "alcRenderSamplesSOFT"));
        int16_t frames[441 * 2];
        for (int i = 0; i < steps; ++i)
        {
            Ticks += Timer::TicksPerSecondInteger / 100;
            SoundTest::FakeTicks().store(Ticks);
            Read();
            render(gRecordingDevice, frames, 441);
            AudioQueueStandin::CallBackPlayedBuffers();
            for (int f = 0; f < 441; ++f)
                left.push_back((frames[f * 2] + frames[f * 2 + 1]) / 65536.0f);
        }
        return left;
    }
    // On the held game clock a streaming reader's open is waited for where
    // it is asked about (the MP3 player's first update), so the music starts
    // in the step that played it however long the loader takes to open the
    // file. Released at the tear-down.
    static void HoldGameClock() { PlatformHoldGameClock(PlatformGetAbsoluteTime()); }
    static double Rms(const std::vector<float>& pcm, double from, double to)
    {
        const size_t a = static_cast<size_t>(from * 44100), b = static_cast<size_t>(to * 44100);
        double sum = 0;
        for (size_t i = a; i < b && i < pcm.size(); ++i)
            sum += pcm[i] * pcm[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
    }
    // RMS of a sound played with these parameters, measured over 0.1-0.4 s.
    double PlayedRms(const char* name, const SoundParamWrapper& params)
    {
        const uint32_t id = gSoundEngine.PlaySound(name, &params, nullptr);
        EXPECT_TRUE(WaitForSources(1));
        const double rms = Rms(Play(0.5), 0.1, 0.4);
        gSoundEngine.StopSound(id, 0, 0.0f);
        Read();
        return rms;
    }

    std::string Dir;
    SoundEngine::MixerState State;
    int64_t Ticks = 0;
    uint32_t SavedPoolMB = 0;
};
}  // namespace

TEST_F(SoundInstanceTest, VolumesChannelsAndClassesScaleWhatIsHeard)
{
    Tone("Tone.wav", 1.0);
    SoundParamWrapper params;
    const double full = PlayedRms("Tone.wav", params);
    ASSERT_GT(full, 0.05);
    params.Volume = 0.5f;
    EXPECT_NEAR(PlayedRms("Tone.wav", params) / full, 0.5, 0.015);

    gSoundEngine.SetChannelVolume(3, 0.5f, 0.0f, 0);
    gSoundEngine.ApplyVolumes(0.8f, 1.0f, 1.0f);
    params.Volume = 1.0f;
    params.Channel = 3;
    EXPECT_NEAR(PlayedRms("Tone.wav", params) / full, 0.4, 0.012);
    gSoundEngine.SetChannelVolume(3, 1.0f, 0.0f, 0);
    gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
}

TEST_F(SoundInstanceTest, LoopsDelaysAndStopFades)
{
    Tone("Short.wav", 0.25);
    SoundParamWrapper params;
    params.LoopCount = 3;
    gSoundEngine.PlaySound("Short.wav", &params, nullptr);
    ASSERT_TRUE(WaitForSources(1));
    std::vector<float> pcm = Play(1.2);
    // Three lengths (0.75 s) of sound, then silence and the instance gone.
    EXPECT_GT(Rms(pcm, 0.05, 0.7), 0.1);
    EXPECT_LT(Rms(pcm, 0.8, 1.2), 0.001);
    EXPECT_EQ(State.Instances, 0u);

    params.LoopCount = 1;
    Tone("Long.wav", 4.0);
    // Loaded first, so that the delay is all that holds the sound back.
    params.Flags = SOUNDSTARTFLAG_JUSTLOAD;
    gSoundEngine.PlaySound("Long.wav", &params, nullptr);
    ASSERT_TRUE(WaitFor([&] { return State.Instances == 0; }));
    params.Flags = 0;
    params.StartDelay = 2.0f;
    gSoundEngine.PlaySound("Long.wav", &params, nullptr);
    // Loaded but waiting: no source until the delay has passed.
    ASSERT_TRUE(WaitFor([&] { return State.Instances == 1; }));
    pcm = Play(2.3);
    EXPECT_LT(Rms(pcm, 0.0, 1.98), 0.001);
    EXPECT_GT(Rms(pcm, 2.05, 2.3), 0.1);

    // A stop with a 0.5 s fade: silent within the fade and one tick.
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.5f);
    pcm = Play(0.8);
    EXPECT_GT(Rms(pcm, 0.0, 0.2), 0.05);
    EXPECT_LT(Rms(pcm, 0.52, 0.8), 0.001);
    EXPECT_EQ(State.Instances, 0u);
}

TEST_F(SoundInstanceTest, DistanceAttenuatesCullsAndParksEndlessSounds)
{
    Tone("Tone.wav", 1.0);
    SoundParamWrapper params;
    params.FullVolumeRange = 3.0f;
    params.ZeroVolumeRange = 0.0f;
    auto at = [](float x) {
        Matrix m = Matrix::ONE;
        m.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        return m;
    };
    auto heardAt = [&](float x) {
        EntityAudioStub* stub = new EntityAudioStub(at(x));
        stub->PlaySound("Tone.wav", &params, nullptr);
        EXPECT_TRUE(WaitForSources(1));
        const double rms = Rms(Play(0.5), 0.1, 0.4);
        stub->Release();
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        Read();
        return rms;
    };
    const double near = heardAt(2.0f);
    ASSERT_GT(near, 0.01);
    EXPECT_NEAR(heardAt(4.5f) / near, 0.5, 0.03);
    EXPECT_LT(heardAt(7.0f) / near, 0.01);

    // R = 6: a one-shot beyond 1.8 R is dropped at its first update, unless important.
    EntityAudioStub* far = new EntityAudioStub(at(11.0f));
    far->PlaySound("Tone.wav", &params, nullptr);
    EXPECT_EQ(Read().Instances, 0u);
    params.Flags = SOUNDSTARTFLAG_IMPORTANT;
    far->PlaySound("Tone.wav", &params, nullptr);
    EXPECT_TRUE(WaitForSources(1));
    far->Release();
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    ASSERT_EQ(Read().Instances, 0u);

    // An endless sound parks as a placeholder past 1.2 R and comes back with its id within 1.1 R.
    params.Flags = 0;
    params.LoopCount = 0;
    EntityAudioStub* emitter = new EntityAudioStub(at(6.0f));
    const uint32_t id = emitter->PlaySound("Tone.wav", &params, nullptr);
    ASSERT_TRUE(WaitForSources(1));
    emitter->SetTransform(at(7.8f));
    Read();
    EXPECT_EQ(State.ZombieInstances, 1u);
    EXPECT_EQ(State.Instances, 0u);
    const std::string log = TestSupport::Stderr([&] {
        gSoundEngine.LogActiveSoundInstances();
        Read();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("000 l:1 Zombie"), std::string::npos) << log;
    emitter->SetTransform(at(6.9f));  // between 1.1 R and 1.2 R: stays parked
    EXPECT_EQ(Read().ZombieInstances, 1u);
    emitter->SetTransform(at(6.5f));
    Read();
    EXPECT_EQ(State.ZombieInstances, 0u);
    EXPECT_EQ(State.Instances, 1u);
    gSoundEngine.StopSound(id, 0, 0.0f);
    EXPECT_EQ(Read().Instances, 0u);
    emitter->Release();
}

TEST_F(SoundInstanceTest, LimitsAndFileLists)
{
    Tone("A.wav", 0.3, 500.0);
    Tone("B.wav", 0.3, 1500.0);
    const bool haveOggenc = SoundTest::HaveTool("oggenc");
    if (haveOggenc)
        TestSupport::RunCommand("oggenc -Q -o " + Dir + "/C.ogg " + Dir + "/A.wav");

    // Endless streams: the 9th non-music and the 5th music stream are refused.
    SoundParamWrapper stream;
    stream.Flags = SOUNDSTARTFLAG_STREAMED;
    stream.LoopCount = 0;
    std::string log = TestSupport::Stderr([&] {
        for (int i = 0; i < 9; ++i)
            gSoundEngine.PlaySound("Missing.ogg", &stream, nullptr);
        stream.Flags |= SOUNDSTARTFLAG_MUSIC;
        for (int i = 0; i < 5; ++i)
            gSoundEngine.PlaySound("Music.ogg", &stream, nullptr);
        Read();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Too many streamed sound sources [Missing.ogg]"), std::string::npos);
    EXPECT_NE(log.find("Too many streamed sound sources [Music.ogg]"), std::string::npos);
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    Read();

    // Sources run out at 64: the 65th decoded sound cannot start.
    SoundParamWrapper endless;
    endless.LoopCount = 0;
    for (int i = 0; i < 64; ++i)
        gSoundEngine.PlaySound("A.wav", &endless, nullptr);
    ASSERT_TRUE(WaitForSources(64));
    EXPECT_EQ(State.LiveSources, 64u);
    log = TestSupport::Stderr([&] {
        gSoundEngine.PlaySound("A.wav", &endless, nullptr);
        Read();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Unable to start playback of A.wav"), std::string::npos) << log;
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    EXPECT_EQ(Read().FreeSources, SoundEngine::SOURCE_COUNT);
    // A source given back is deleted, not kept for the next sound.
    EXPECT_EQ(State.LiveSources, 0u);

    if (haveOggenc)
    {
        log = TestSupport::Stderr([&] {
            gSoundEngine.PlaySound("A.wav;C.ogg", nullptr, nullptr);
            WaitFor([&] { return State.Instances == 0; });
            GameConsole::Flush();
        });
        EXPECT_NE(log.find("Cannot loop files of different format (A.wav vs C.ogg)"), std::string::npos) << log;
    }

    // Of "A.wav;B.wav" with the intro flag, A plays first: 500 Hz crosses zero
    // 1000 times a second, 1500 Hz three times as often.
    SoundParamWrapper intro;
    intro.Flags = SOUNDSTARTFLAG_INTROFIRST;
    intro.LoopCount = 2;
    gSoundEngine.PlaySound("A.wav;B.wav", &intro, nullptr);
    ASSERT_TRUE(WaitForSources(1));
    const std::vector<float> pcm = Play(0.7);
    auto crossings = [&](double from, double to) {
        int n = 0;
        for (size_t i = static_cast<size_t>(from * 44100) + 1; i < static_cast<size_t>(to * 44100); ++i)
            n += (pcm[i - 1] < 0) != (pcm[i] < 0);
        return n / (to - from);
    };
    EXPECT_NEAR(crossings(0.05, 0.25), 1000.0, 60.0);
    EXPECT_NEAR(crossings(0.35, 0.55), 3000.0, 150.0);
}

namespace
{
// The best scale-fitted signal-to-noise ratio (dB) of `heard` against
// `reference` over lags up to maxLag, compared on `length` samples.
double AlignedSnr(const std::vector<float>& heard, const std::vector<float>& reference, size_t start, size_t length,
                  int maxLag)
{
    double best = -1e9;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double hr = 0, rr = 0, hh = 0;
        for (size_t i = start; i < start + length; ++i)
        {
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || static_cast<size_t>(j) >= reference.size() || i >= heard.size())
                continue;
            hr += heard[i] * reference[static_cast<size_t>(j)];
            rr += reference[static_cast<size_t>(j)] * reference[static_cast<size_t>(j)];
            hh += heard[i] * heard[i];
        }
        if (rr <= 0 || hh <= 0)
            continue;
        // Residual of the best scaled fit.
        const double scale = hr / rr;
        const double noise = hh - scale * hr;
        const double snr = 10.0 * std::log10((scale * scale * rr) / (noise > 1e-12 ? noise : 1e-12));
        best = std::max(best, snr);
    }
    return best;
}

std::vector<float> ReadS16(const std::string& bytes)
{
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
    {
        int16_t v;
        std::memcpy(&v, bytes.data() + 2 * i, 2);
        out[i] = v / 32768.0f;
    }
    return out;
}
}  // namespace

TEST_F(SoundInstanceTest, Mp3MusicMatchesAReferenceDecoder)
{
    if (!SoundTest::HaveTool("lame") || !SoundTest::HaveTool("ffmpeg"))
        GTEST_SKIP() << "lame and ffmpeg make and check the files";
    TestSupport::RunTestScript("sound_fixtures.py", "wav " + Dir + "/Source.wav 1 44100 88200");
    TestSupport::RunCommand("lame --quiet -b 128 " + Dir + "/Source.wav " + Dir + "/Cbr.mp3");
    TestSupport::RunCommand("lame --quiet -V2 " + Dir + "/Source.wav " + Dir + "/Vbr.mp3");
    HoldGameClock();
    for (const char* name : {"Cbr.mp3", "Vbr.mp3"})
    {
        const std::vector<float> reference = ReadS16(
            TestSupport::RunCommand("ffmpeg -v error -i " + Dir + "/" + name + " -f s16le -ac 1 -ar 44100 -"));
        ASSERT_GT(reference.size(), 80000u);
        SoundParamWrapper params;
        params.Flags = SOUNDSTARTFLAG_IPHONEMP3;
        gSoundEngine.PlaySound(name, &params, nullptr);
        ASSERT_TRUE(WaitFor([&] { return State.Instances == 1; }));
        const std::vector<float> heard = Play(2.6);
        // Rough alignment by the onsets, then the best lag near it.
        auto onset = [](const std::vector<float>& pcm) {
            size_t i = 0;
            while (i < pcm.size() && std::fabs(pcm[i]) < 0.02f)
                ++i;
            return static_cast<long>(i);
        };
        const long shift = onset(heard) - onset(reference);
        std::vector<float> shifted(heard.begin() + std::max(0L, shift), heard.end());
        EXPECT_GE(AlignedSnr(shifted, reference, 22050, 22050, 1500), 60.0) << name;
        if (const char* dump = std::getenv("BRENIL_DUMP_MP3"))
        {
            FILE* f = std::fopen(dump, "wb");
            std::fwrite(heard.data(), 4, heard.size(), f);
            std::fclose(f);
        }
        // Played once, then gone.
        EXPECT_TRUE(WaitFor([&] { return State.Instances == 0; })) << name;
    }
}

TEST_F(SoundInstanceTest, Mp3SoundsReplaceEachOtherLoopAndRestartAfterAnInterruption)
{
    if (!SoundTest::HaveTool("lame"))
        GTEST_SKIP() << "lame makes the files";
    Tone("One.wav", 1.0, 500.0, 0.5);
    TestSupport::RunCommand("lame --quiet -b 128 " + Dir + "/One.wav " + Dir + "/One.mp3");
    HoldGameClock();
    SoundParamWrapper params;
    params.Flags = SOUNDSTARTFLAG_IPHONEMP3;
    params.LoopCount = 0;
    gSoundEngine.PlaySound("One.mp3", &params, nullptr);
    ASSERT_TRUE(WaitFor([&] { return State.Instances == 1; }));
    const uint32_t second = gSoundEngine.PlaySound("One.mp3", &params, nullptr);
    EXPECT_EQ(Read().Instances, 1u);

    auto peak = [](const std::vector<float>& pcm, double from, double to) {
        float p = 0.0f;
        for (size_t i = static_cast<size_t>(from * 44100); i < static_cast<size_t>(to * 44100) && i < pcm.size(); ++i)
            p = std::max(p, std::fabs(pcm[i]));
        return p;
    };
    // Endless: sound well past the file's one second.
    std::vector<float> pcm = Play(2.5);
    const float full = peak(pcm, 0.2, 0.9);
    EXPECT_GT(full, 0.1f);
    EXPECT_GT(peak(pcm, 1.3, 2.4), 0.9f * full);
    EXPECT_EQ(State.Instances, 1u);

    // At half volume through an interruption: it starts again, at that volume.
    gSoundEngine.SetVolume(second, 0.5f, 0.0f, 0, 0);
    Play(0.1);
    gSoundEngine.Suspend();
    gSoundEngine.Resume();
    ASSERT_TRUE(WaitFor([&] { return State.Instances == 1; }));
    pcm = Play(1.0);
    EXPECT_NEAR(peak(pcm, 0.2, 0.9) / full, 0.5, 0.05);
}

TEST_F(SoundInstanceTest, EmitterAndEntryLimitsCountLiveSounds)
{
    Tone("Tone.wav", 1.0);
    SoundParamWrapper params;
    params.Flags = SOUNDSTARTFLAG_NOATTENUATION;
    params.LoopCount = 0;
    params.EmitterSoundsLimit = 1;
    EntityAudioStub* a = new EntityAudioStub(Matrix::ONE);
    EntityAudioStub* b = new EntityAudioStub(Matrix::ONE);
    a->PlaySound("Tone.wav", &params, "Door");
    a->PlaySound("Tone.wav", &params, "Door");  // the same emitter: dropped
    b->PlaySound("Tone.wav", &params, "door");  // another emitter plays
    EXPECT_EQ(Read().Instances, 2u);
    EXPECT_EQ(a->CountPlaying("DOOR"), 1u);
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    Read();
    EXPECT_EQ(a->CountPlaying("Door"), 0u);
    a->PlaySound("Tone.wav", &params, "Door");  // room again once the first is gone
    EXPECT_EQ(Read().Instances, 1u);
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);

    // The entry's own limit counts every emitter.
    params.EmitterSoundsLimit = 0;
    params.PlayedSoundsLimit = 2;
    for (EntityAudioStub* stub : {a, b, a})
        stub->PlaySound("Tone.wav", &params, "Bell");
    EXPECT_EQ(Read().Instances, 2u);
    EXPECT_EQ(gSoundEngine.CountPlayingByEntry("bell"), 2u);
    a->Release();
    b->Release();
    gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
    Read();
    EXPECT_EQ(gSoundEngine.CountPlayingByEntry("bell"), 0u);
}

TEST_F(SoundInstanceTest, PlaylistStreamsPlayInOrderAndWrap)
{
    if (!SoundTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc makes the files";
    Tone("A.wav", 0.3, 500.0);
    Tone("B.wav", 0.3, 1500.0);
    TestSupport::RunCommand("oggenc -Q -o " + Dir + "/A.ogg " + Dir + "/A.wav");
    TestSupport::RunCommand("oggenc -Q -o " + Dir + "/B.ogg " + Dir + "/B.wav");
    SoundParamWrapper params;
    params.Flags = SOUNDSTARTFLAG_STREAMED | SOUNDSTARTFLAG_PLAYLIST;
    params.LoopCount = 0;
    gSoundEngine.PlaySound("A.ogg;B.ogg", &params, nullptr);
    ASSERT_TRUE(WaitForSources(1));
    const std::vector<float> pcm = Play(1.0);
    auto crossings = [&](double from, double to) {
        int n = 0;
        for (size_t i = static_cast<size_t>(from * 44100) + 1; i < static_cast<size_t>(to * 44100); ++i)
            n += (pcm[i - 1] < 0) != (pcm[i] < 0);
        return n / (to - from);
    };
    EXPECT_NEAR(crossings(0.05, 0.25), 1000.0, 60.0);
    EXPECT_NEAR(crossings(0.35, 0.55), 3000.0, 150.0);
    EXPECT_NEAR(crossings(0.65, 0.85), 1000.0, 60.0);
    // The dump names the file streaming now, not the list.
    const std::string log = TestSupport::Stderr([&] {
        gSoundEngine.LogActiveSoundInstances();
        Read();
        GameConsole::Flush();
    });
    const size_t line = log.find("000 l:1 ");
    ASSERT_NE(line, std::string::npos) << log;
    const std::string named = log.substr(line + 8, 5);
    EXPECT_TRUE(named == "A.ogg" || named == "B.ogg") << log;
    EXPECT_EQ(log.find("A.ogg;B.ogg"), std::string::npos) << log;
}

// A mixer that falls behind renders a long stretch in one go, with no update
// of the sound thread in between (OpenAL Soft's wave writer catching up on a
// loaded machine does this): an endless stereo stream keeps sounding through
// half a second of it, where two 16 KiB buffers hold under 0.2 s. A decoded
// Ogg sound is fed the same way and is checked alike.
TEST_F(SoundInstanceTest, StreamsKeepSoundingThroughAMixerBurst)
{
    if (!SoundTest::HaveTool("oggenc"))
        GTEST_SKIP() << "oggenc makes the files";
    TestSupport::RunTestScript("sound_fixtures.py", "tone-wav " + Dir + "/Drone.wav 2 44100 3.0 440.0 0.5");
    TestSupport::RunCommand("oggenc -Q -o " + Dir + "/Drone.ogg " + Dir + "/Drone.wav");
    const LPALCRENDERSAMPLESSOFT render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gRecordingDevice, "alcRenderSamplesSOFT"));
    for (const uint32_t flags : {uint32_t(SOUNDSTARTFLAG_STREAMED), 0u})
    {
        SCOPED_TRACE(flags ? "streamed" : "decoded");
        SoundParamWrapper params;
        params.Flags = flags;
        params.LoopCount = 0;
        const uint32_t id = gSoundEngine.PlaySound("Drone.ogg", &params, nullptr);
        ASSERT_TRUE(WaitForSources(1));
        Play(0.05);
        // Half a second at once, the sound thread left out.
        std::vector<int16_t> frames(22050 * 2);
        render(gRecordingDevice, frames.data(), 22050);
        std::vector<float> pcm;
        for (size_t f = 0; f < 22050; ++f)
            pcm.push_back((frames[f * 2] + frames[f * 2 + 1]) / 65536.0f);
        for (int i = 0; i < 10; ++i)
            EXPECT_GT(Rms(pcm, 0.05 * i, 0.05 * (i + 1)), 0.1) << "silent at " << 0.05 * i << " s into the burst";
        // Updated again, it carries on without a glitch.
        testing::internal::CaptureStderr();
        const std::vector<float> after = Play(0.3);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_GT(Rms(after, 0.0, 0.3), 0.1);
        EXPECT_EQ(log.find("Glitch on sound source"), std::string::npos) << log;
        gSoundEngine.StopSound(id, 0, 0.0f);
        Read();
    }
}

namespace
{
// What the sound thread heard at the last frame it rendered on the game
// clock: the sources taken and the loudest sample of the frame.
std::atomic<uint32_t> gSourcesTakenAtFrame{0};
std::atomic<int> gPeakOfFrame{0};

void RenderFrame(ALCdevice* device)
{
    const LPALCRENDERSAMPLESSOFT render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    int16_t frame[1260 * 2];
    render(device, frame, 1260);
    int peak = 0;
    for (const int16_t sample : frame)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    gPeakOfFrame.store(peak);
    const SoundSourcePool* pool = gSoundEngine.GetSourcePool();
    gSourcesTakenAtFrame.store(pool ? SoundEngine::SOURCE_COUNT - pool->GetFreeCount() : 0);
}

class SoundOnTheGameClockTest : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        gSoundEngine.SetFrameRenderer(RenderFrame);
        SoundInstanceTest::SetUp();
        PlatformHoldGameClock(PlatformGetAbsoluteTime());
    }
    void TearDown() override
    {
        PlatformReleaseGameClock();
        SoundInstanceTest::TearDown();
        gSoundEngine.SetFrameRenderer(nullptr);
    }
};
}  // namespace

// On the game clock a frame's sound depends on the plays of the frames, not
// on how soon the loader got to their data: a sound played in a frame whose
// data the loader loads only later still sounds in that frame's render.
TEST_F(SoundOnTheGameClockTest, ASoundStartsInTheFrameThatPlayedItHoweverLateItsDataLoads)
{
    Tone("Late.wav", 1.0);
    SoundTest::LoaderHold hold(std::chrono::milliseconds(300));
    SoundParamWrapper params;
    gSoundEngine.PlaySound("Late.wav", &params, nullptr);
    gSoundEngine.SettleFrame();
    hold.LetGo();
    EXPECT_EQ(gSourcesTakenAtFrame.load(), 1u) << "the sound did not start in the frame that played it";
    EXPECT_GT(gPeakOfFrame.load(), 8000) << "the frame that played the sound is silent";
}
