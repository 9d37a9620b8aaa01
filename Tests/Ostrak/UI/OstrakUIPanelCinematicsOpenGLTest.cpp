// The "Cinematics" panel with the video engine on Mesa: a sequence's video
// step lasts as long as the clip the panel started, whatever else the engine
// played before (a script may keep a clip looping on the HUD).
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Engine/Sound/VideoEngine.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/UI/UIVideoOpenGLFixture.h"

namespace
{
class OstrakUIPanelCinematicsOpenGLTest : public UIVideoOpenGLFixture
{
};

OstrakIntroSequenceEntry Step(uint32_t type, const char* data)
{
    OstrakIntroSequenceEntry entry;
    entry.Type = type;
    entry.Data = NameString(data);
    return entry;
}
}  // namespace

TEST_F(OstrakUIPanelCinematicsOpenGLTest, AVideoStepPlaysItsOwnClipEvenWhileAnotherLoops)
{
    ASSERT_NO_FATAL_FAILURE(Begin(160, 120));
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -c:v libtheora -pix_fmt yuv420p " + Dir + "/Loop.ogv");
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=0.5 -c:v libtheora -pix_fmt yuv420p " + Dir +
           "/Clip.ogv");
    // The HUD's clip loops: on its own it never ends.
    gVideoEngine.Play("Loop", "videos", false, true, 0.0f);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_TRUE(gVideoEngine.IsPlaying());

    DynArray<OstrakIntroSequenceEntry> sequence;
    sequence.Add(Step(OstrakIntroSequenceEntry::TYPE_VIDEO, "Clip"));
    OstrakUIPanelCinematics panel;
    panel.Init(nullptr, nullptr);
    OstrakUIPanelCinematicsParams params;
    params.Silent = true;
    params.Sequence = &sequence;
    params.Skippable = true;
    panel.Open(&params);
    EXPECT_FALSE(panel.IsStepRunning()) << "the looping clip is not the panel's";

    const int32_t plays = gVideoEngine.GetPlayCount();
    std::string log = TestSupport::Stderr([&] {
        panel.Update();
        GameConsole::Flush();
    });
    EXPECT_EQ(panel.GetIndex(), 1);
    EXPECT_EQ(gVideoEngine.GetPlayCount(), plays + 1);
    EXPECT_TRUE(panel.IsStepRunning());
    EXPECT_NE(log.find("OstrakUIPanelCinematics: video Clip"), std::string::npos) << log;

    // The clip ends by itself; the next update ends the sequence and closes.
    ASSERT_TRUE(UpdateUntil([] { return !gVideoEngine.IsPlaying(); }));
    EXPECT_FALSE(panel.IsStepRunning());
    log = TestSupport::Stderr([&] {
        panel.Update();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("OstrakUIPanelCinematics: sequence of 1 step(s) done"), std::string::npos) << log;
    OstrakUIPanel::ClearCloseState();
}

// Closing the panel stops only its own clip: a video the engine plays for
// someone else goes on.
TEST_F(OstrakUIPanelCinematicsOpenGLTest, ClosingLeavesAClipItDidNotStart)
{
    ASSERT_NO_FATAL_FAILURE(Begin(160, 120));
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -c:v libtheora -pix_fmt yuv420p " + Dir + "/Loop.ogv");
    DynArray<OstrakIntroSequenceEntry> sequence;
    sequence.Add(Step(OstrakIntroSequenceEntry::TYPE_COOLDOWN, ""));
    OstrakUIPanelCinematics panel;
    panel.Init(nullptr, nullptr);
    OstrakUIPanelCinematicsParams params;
    params.Silent = true;
    params.Sequence = &sequence;
    panel.Open(&params);
    gVideoEngine.Play("Loop", "videos", false, true, 0.0f);
    const int32_t stops = gVideoEngine.GetStopCount();
    panel.BeginClose(nullptr);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_TRUE(gVideoEngine.IsPlaying());
    EXPECT_EQ(gVideoEngine.GetStopCount(), stops);
    OstrakUIPanel::ClearCloseState();
    gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(true);
}
