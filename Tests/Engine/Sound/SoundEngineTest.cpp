// The sound engine: the commands as posted (checked against records written
// by Python's struct module), the script functions, and the sound thread on
// a real OpenAL Soft loopback device with a mixer clock moved by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Sound/SoundEngine.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// A sound engine that is never started: what it posts stays in its queue,
// where the test reads it back.
class PostingProbe : public SoundEngine
{
public:
    struct Message
    {
        uint32_t Type;
        std::string Payload;
    };
    // The next queued message, skipping padding; false when none is left.
    bool Next(Message& message)
    {
        while (Queue.BeginRead())
        {
            message.Type = Queue.GetReadType();
            message.Payload.assign(Queue.GetReadLength(), '\0');
            if (!message.Payload.empty())
                Queue.Read(&message.Payload[0], static_cast<uint32_t>(message.Payload.size()));
            Queue.EndRead();
            if (message.Type != MESSAGE_NONE)
                return true;
        }
        return false;
    }
    bool Empty()
    {
        Message m;
        return !Next(m);
    }
};

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The record the fixture script writes, as hex without its line end.
std::string ExpectedRecord(const std::string& arguments)
{
    std::string hex = TestSupport::RunTestScript("sound_fixtures.py", "play-record " + arguments);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
        hex.pop_back();
    return hex;
}

template <class T>
T Field(const std::string& payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload.data() + offset, sizeof(T));
    return value;
}
}  // namespace

TEST(SoundEnginePosting, PlayRecordsMatchAnIndependentWriter)
{
    PostingProbe probe;
    EXPECT_EQ(probe.PlaySound(nullptr, nullptr, nullptr), 0u);
    EXPECT_TRUE(probe.Empty());

    EXPECT_EQ(probe.PlaySound("a.ogg", nullptr, nullptr), 1u);
    EXPECT_EQ(probe.PlaySound("Music/b.ogg", &SoundParamWrapper::DEFAULT, "Hit"), 2u);
    PostingProbe::Message m;
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 17u);
    EXPECT_EQ(m.Payload.size(), 74u);
    EXPECT_EQ(Hex(m.Payload), ExpectedRecord("1 a.ogg"));
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(Hex(m.Payload), ExpectedRecord("2 Music/b.ogg Hit"));
    EXPECT_TRUE(probe.Empty());
}

TEST(SoundEnginePosting, ChannelsOutsideTheMixerAreRefused)
{
    struct Case
    {
        uint32_t Channel;
        bool Posted;
    };
    const Case cases[] = {{0, true}, {15, true}, {SoundEngine::ALL_CHANNELS, true}, {16, false}, {1000, false}};
    for (const Case& c : cases)
        for (int frequency = 0; frequency < 2; ++frequency)
        {
            PostingProbe probe;
            const std::string errors = TestSupport::Stderr([&] {
                if (frequency)
                    probe.SetChannelFrequencyRatio(c.Channel, 0.5f, 2.0f, 3);
                else
                    probe.SetChannelVolume(c.Channel, 0.5f, 2.0f, 3);
                GameConsole::Flush();
            });
            PostingProbe::Message m;
            ASSERT_EQ(probe.Next(m), c.Posted) << c.Channel;
            if (!c.Posted)
            {
                EXPECT_NE(errors.find("SetChannelVolume - channel " + std::to_string(c.Channel) + " out of range"),
                          std::string::npos)
                    << errors;
                continue;
            }
            EXPECT_EQ(m.Type, frequency ? 16u : 14u);
            ASSERT_EQ(m.Payload.size(), 16u);
            EXPECT_EQ(Field<uint32_t>(m.Payload, 0), c.Channel);
            EXPECT_EQ(Field<float>(m.Payload, 4), 0.5f);
            EXPECT_EQ(Field<float>(m.Payload, 8), 2.0f);
            EXPECT_EQ(Field<uint32_t>(m.Payload, 12), 3u);
        }
}

TEST(SoundEnginePosting, LocalizedVoicesStreamFromTheLanguageFolder)
{
    EngineConfig* config = GetEngineConfig();
    const uint32_t savedLanguage = config ? config->VoiceLanguage : 1;
    if (config)
        config->VoiceLanguage = 1;
    PostingProbe probe;
    SoundParamWrapper params;
    params.Volume = 0.25f;
    EXPECT_EQ(probe.PlayLocalizedVoice("x", &params), 1u);
    EXPECT_EQ(params.Flags, 3u);
    EXPECT_EQ(params.Class, static_cast<uint32_t>(SOUNDCLASS_VOICE));
    PostingProbe::Message m;
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 17u);
    EXPECT_EQ(Field<uint32_t>(m.Payload, 60), 0u);  // no entry name
    const std::string path = "Voices/English/x.ogg";
    ASSERT_EQ(Field<uint32_t>(m.Payload, 64), path.size());
    EXPECT_EQ(m.Payload.substr(68), path + '\0');
    EXPECT_EQ(Field<float>(m.Payload, 12), 0.25f);

    // DEFAULT is never written, even when handed in; a null name posts nothing.
    EXPECT_EQ(probe.PlayLocalizedVoice("y", const_cast<SoundParamWrapper*>(&SoundParamWrapper::DEFAULT)), 2u);
    EXPECT_EQ(SoundParamWrapper::DEFAULT.Flags, 0u);
    EXPECT_EQ(SoundParamWrapper::DEFAULT.Class, 0u);
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(Field<uint32_t>(m.Payload, 4), 3u);  // the posted copy says streamed, absolute path
    EXPECT_EQ(probe.PlayLocalizedVoice(nullptr, &params), 0u);

    // A name whose path does not fit the 4096-byte buffer: error, 0, nothing posted.
    const std::string longName(4090, 'v');
    const std::string errors = TestSupport::Stderr([&] {
        EXPECT_EQ(probe.PlayLocalizedVoice(longName.c_str(), nullptr), 0u);
        GameConsole::Flush();
    });
    EXPECT_NE(errors.find("voice name too long"), std::string::npos);
    EXPECT_TRUE(probe.Empty());
    if (config)
        config->VoiceLanguage = savedLanguage;
}

TEST(SoundEnginePosting, InstanceCommandPayloads)
{
    PostingProbe probe;
    probe.SetLoopFile(7, nullptr);
    probe.SetLoopFile(8, "Loop.ogg");
    probe.StopSound(SoundEngine::ALL_IDS, 0x1122334455667788ull, 0.5f);
    probe.PauseSound(9, 0.25f, 0);
    probe.SetVolume(10, 1.5f, 2.0f, 1, 42);
    probe.StopChannel(3, 0.1f);
    PostingProbe::Message m;
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 26u);
    ASSERT_EQ(m.Payload.size(), 8u);
    EXPECT_EQ(Field<uint32_t>(m.Payload, 4), 0u);
    ASSERT_TRUE(probe.Next(m));
    ASSERT_EQ(m.Payload.size(), 17u);
    EXPECT_EQ(Field<uint32_t>(m.Payload, 4), 9u);
    EXPECT_EQ(m.Payload.substr(8), std::string("Loop.ogg") + '\0');
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 18u);
    ASSERT_EQ(m.Payload.size(), 16u);
    EXPECT_EQ(Field<uint32_t>(m.Payload, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Field<uint64_t>(m.Payload, 4), 0x1122334455667788ull);  // packed: the u64 sits at offset 4
    EXPECT_EQ(Field<float>(m.Payload, 12), 0.5f);
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 20u);
    ASSERT_EQ(m.Payload.size(), 20u);
    EXPECT_EQ(Field<int32_t>(m.Payload, 16), -1);
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 24u);
    ASSERT_EQ(m.Payload.size(), 24u);
    EXPECT_EQ(Field<uint64_t>(m.Payload, 4), 42u);
    EXPECT_EQ(Field<float>(m.Payload, 12), 1.5f);
    EXPECT_EQ(Field<uint32_t>(m.Payload, 20), 1u);
    ASSERT_TRUE(probe.Next(m));
    EXPECT_EQ(m.Type, 30u);
    EXPECT_EQ(m.Payload.size(), 8u);
    EXPECT_TRUE(probe.Empty());
}

TEST(SoundEngine, ThreadRunsCommandsUntilShutdown)
{
    SoundEngine& sound = gSoundEngine;
    const uint32_t inits = sound.GetCommandCount(SoundEngine::COMMAND_INIT);
    const uint32_t volumes = sound.GetCommandCount(SoundEngine::COMMAND_CLASS_VOLUMES);
    const uint32_t stops = sound.GetCommandCount(SoundEngine::COMMAND_STOP);
    // The counts run for the whole process: an engine or game closed earlier
    // has sent frequency changes and suspends of its own.
    const uint32_t frequencies = sound.GetCommandCount(SoundEngine::COMMAND_CHANNEL_FREQUENCY);
    const uint32_t suspends = sound.GetCommandCount(SoundEngine::COMMAND_SUSPEND);
    sound.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
    sound.Start();
    EXPECT_TRUE(sound.IsRunning());
    EXPECT_STREQ(sound.GetName(), "SoundEngine");
    sound.StopSound(0xFFFFFFFFu, 0, 0.8f);
    sound.SetListener(Matrix());
    sound.FadeMasterVolume(0, 1.0f, 0.0f);
    sound.SetChannelFrequencyRatio(SoundEngine::ALL_CHANNELS, 1.0f, 0.5f, 0);
    sound.SetChannelFrequencyRatio(15, 1.0f, 0.5f, 0);
    sound.PlaySound("Missing.ogg", nullptr, "Entry");
    sound.LogActiveSoundInstances();
    sound.Suspend();  // waits, so everything before it has run
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_INIT), inits + 1);
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_CLASS_VOLUMES), volumes + 1);
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_STOP), stops + 1);
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_CHANNEL_FREQUENCY), frequencies + 2);
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_SUSPEND), suspends + 1);
    sound.Resume();
    const uint32_t shutdowns = sound.GetCommandCount(SoundEngine::COMMAND_SHUTDOWN);
    sound.Shutdown();
    EXPECT_FALSE(sound.IsRunning());
    EXPECT_EQ(sound.GetCommandCount(SoundEngine::COMMAND_SHUTDOWN), shutdowns + 1);
    sound.Shutdown();  // not running: nothing
    sound.SetDeviceOpener(nullptr);
}

TEST(SoundEngineDevice, StartUpReportsTheDeviceAndShutdownLeavesNoSources)
{
    SoundEngine sound;
    sound.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
    SoundEngine::MixerState state;
    const std::string log = TestSupport::Stderr([&] {
        sound.Start();
        sound.ReadMixerState(state);
        GameConsole::Flush();
    });
    for (const char* line : {"SoundEngine::_Init", "OpenAL sound device name: ", "OpenAL extensions:",
                             "OpenAL ALC extensions:", "ALC_EXT_thread_local_context",
                             "No alBufferDataStatic extension. Sound performance degradation possible!!!!"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(state.HasDevice);
    EXPECT_TRUE(state.HasContext);
    EXPECT_FALSE(state.HasDecodeBlockPool);
    // Sources are made when sounds take them: none before the first sound.
    EXPECT_EQ(state.LiveSources, 0u);
    EXPECT_EQ(state.FreeSources, SoundEngine::SOURCE_COUNT);
    sound.Shutdown();
    EXPECT_EQ(sound.GetSourcesLeftAtShutdown(), 0u);
}

TEST(SoundEngineDevice, WithoutADeviceTheThreadRunsOn)
{
    SoundEngine sound;
    sound.SetDeviceOpener([](const ALCint**) -> ALCdevice* { return nullptr; });
    const std::string log = TestSupport::Stderr([&] {
        sound.Start();
        sound.SetChannelVolume(2, 0.5f, 0.0f, 0);
        SoundEngine::MixerState state;
        sound.ReadMixerState(state);
        EXPECT_FALSE(state.HasDevice);
        EXPECT_FLOAT_EQ(state.ChannelVolume[2], 0.5f);
        EXPECT_FALSE(sound.BindContextToCurrentThread(1000));
        sound.Shutdown();
        GameConsole::Flush();
    });
    EXPECT_EQ(log.find("OpenAL sound device name"), std::string::npos);
}

TEST(SoundEngineDevice, TheStaticBufferEntryPointBringsTheDecodeBlockPool)
{
    SoundEngine sound;
    sound.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
    sound.SetBufferDataStaticOverride([](ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) {});
    const std::string log = TestSupport::Stderr([&] {
        sound.Start();
        SoundEngine::MixerState state;
        sound.ReadMixerState(state);
        EXPECT_TRUE(state.HasDecodeBlockPool);
        EXPECT_NE(sound.GetBufferDataStatic(), nullptr);
        sound.Shutdown();
        GameConsole::Flush();
    });
    EXPECT_EQ(log.find("No alBufferDataStatic"), std::string::npos);
}

namespace
{
class SoundEngineMixer : public testing::Test
{
protected:
    void SetUp() override
    {
        SoundTest::SetFakeSeconds(100.0);
        Sound.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
        Sound.SetClock(SoundTest::FakeClock);
        testing::internal::CaptureStderr();
        Sound.Start();
        Read();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        Sound.Shutdown();
        testing::internal::GetCapturedStderr();
    }
    const SoundEngine::MixerState& Read()
    {
        Sound.ReadMixerState(State);
        return State;
    }
    const SoundEngine::MixerState& ReadAt(double seconds)
    {
        SoundTest::SetFakeSeconds(seconds);
        return Read();
    }

    SoundEngine Sound;
    SoundEngine::MixerState State;
};
}  // namespace

// A fade starts when the sound thread takes its command: each is read back
// before the clock moves on, so that the thread has taken it at its time.
TEST_F(SoundEngineMixer, ChannelFadesFollowTheClock)
{
    Sound.SetChannelVolume(SoundEngine::ALL_CHANNELS, 0.0f, 1.0f, 0);
    Read();
    EXPECT_NEAR(ReadAt(100.5).ChannelVolume[15], 0.5f, 0.02f);
    EXPECT_NEAR(State.ChannelVolume[0], 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(ReadAt(101.5).ChannelVolume[15], 0.0f);

    // Sine ease-in-out from 0 to 1: a quarter of the way in gives 0.1464.
    Sound.SetChannelVolume(3, 1.0f, 1.0f, 3);
    Read();
    EXPECT_NEAR(ReadAt(101.75).ChannelVolume[3], 0.1464f, 0.002f);
    EXPECT_FLOAT_EQ(State.ChannelVolume[4], 0.0f);

    // Time 0 sets the value at once, and it stays.
    Sound.SetChannelVolume(5, 0.3f, 0.0f, 0);
    EXPECT_FLOAT_EQ(Read().ChannelVolume[5], 0.3f);
    EXPECT_FLOAT_EQ(ReadAt(110.0).ChannelVolume[5], 0.3f);

    Sound.SetChannelFrequencyRatio(7, 0.5f, 2.0f, 0);
    Sound.FadeMasterVolume(0, 0.0f, 4.0f);
    Sound.ApplyVolumes(0.2f, 0.4f, 0.6f);
    Read();
    ReadAt(111.0);
    EXPECT_NEAR(State.ChannelFrequencyRatio[7], 0.75f, 0.01f);
    EXPECT_NEAR(State.MasterVolume, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(State.ClassVolumes[2], 0.6f);
}

TEST_F(SoundEngineMixer, SuspendTwiceThenResumeOncePausesTheDeviceOnce)
{
    Sound.Suspend();
    Sound.Suspend();
    EXPECT_TRUE(Read().Suspended);
    Sound.Resume();
    Read();
    EXPECT_FALSE(State.Suspended);
    EXPECT_EQ(State.DevicePauses, 1u);
    EXPECT_EQ(State.DeviceResumes, 1u);
    Sound.Resume();  // not suspended: nothing
    EXPECT_EQ(Read().DeviceResumes, 1u);
}

TEST_F(SoundEngineMixer, TheMasterFadeInAfterAResumeStartsFromTheFadedOutLevel)
{
    // A deactivation fades out over 1 s and suspends at once; the activation
    // 2 s later resumes and fades in over 1 s: from silence, and from the
    // resume on, though the mixer's clock stood still while suspended.
    // The sound thread takes the resume and the fade-in in one go, as it
    // may when the game thread posts the fade-in before the thread has gone
    // round its loop: here it is held until both are posted.
    static std::atomic<bool> held;
    held = true;
    Sound.FadeMasterVolume(0, 0.0f, 1.0f);
    Sound.Suspend();
    Read();
    if (Sound.BeginFunctionCall([](Thread&, uint32_t) {
            while (held)
                std::this_thread::yield();
        }, 0, 0))
        Sound.EndMessage();
    SoundTest::SetFakeSeconds(102.0);
    Sound.BeginMessage(SoundEngine::COMMAND_RESUME, 0);  // Resume() itself waits for the thread
    Sound.EndMessage();
    Sound.FadeMasterVolume(0, 1.0f, 1.0f);
    held = false;
    EXPECT_NEAR(Read().MasterVolume, 0.0f, 0.01f);
    EXPECT_NEAR(ReadAt(102.5).MasterVolume, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(ReadAt(103.5).MasterVolume, 1.0f);
}

TEST_F(SoundEngineMixer, ListenerDepthScalesByTheScreenAspect)
{
    const bool savedScale = gProjectConfig.ScaleSoundsPositionByAspectRatio;
    const uint32_t savedWidth = gGame.ScreenWidth, savedHeight = gGame.ScreenHeight;
    Matrix camera = Matrix::ONE;
    camera.v[3] = Vector(1.0f, -2.0f, 3.0f, 1.0f);

    gProjectConfig.ScaleSoundsPositionByAspectRatio = false;
    Sound.SetListener(camera);
    Read();
    EXPECT_FLOAT_EQ(State.ListenerPosition[2], 3.0f);

    gProjectConfig.ScaleSoundsPositionByAspectRatio = true;
    gGame.ScreenWidth = 1920;
    gGame.ScreenHeight = 1080;
    Sound.SetListener(camera);
    Read();
    EXPECT_FLOAT_EQ(State.ListenerPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(State.ListenerPosition[1], -2.0f);
    EXPECT_NEAR(State.ListenerPosition[2], 3.0f * 16.0f / 9.0f, 1e-5f);

    gProjectConfig.ScaleSoundsPositionByAspectRatio = savedScale;
    gGame.ScreenWidth = savedWidth;
    gGame.ScreenHeight = savedHeight;
}
