#include <gtest/gtest.h>

#include <string>

#include "Core/Matrix.h"
#include "Engine/Sound/SoundEngine.h"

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
    sound.Start();
    EXPECT_TRUE(sound.IsRunning());
    EXPECT_STREQ(sound.GetName(), "SoundEngine");
    sound.StopSound(0xFFFFFFFFu, 0, 0.8f);
    sound.SetListener(Matrix());
    sound.FadeMasterVolume(0, 1.0f, 0.0f);
    sound.SetChannelFrequencyRatio(-1, 1.0f, 0.5f, 0);
    sound.SetChannelFrequencyRatio(15, 1.0f, 0.5f, 0);
    testing::internal::CaptureStderr();
    sound.SetChannelFrequencyRatio(16, 1.0f, 0.5f, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SetChannelVolume - channel 16 out of range"),
              std::string::npos);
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
}
