// The engine's threads from start to close: a start-up on the sample data,
// engine steps that feed the render thread while the camera services post
// to the renderer and the sound thread, and a close that stops them all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/PhysicalFileReader.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Sound/SoundEngine.h"
#include "iPhone/PlatformEnvironment.h"

using namespace ContainerTestSupport;

namespace
{
// Answers true to IsStandaloneBuild whatever the base class would say. The test fills in
// RepositoryPath itself, so the engine gets the sample data directory from this object.
class BinaryDirectoryConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return true; }
};

// Returns at once whatever duration it is given, so a failure pause cannot hold up the test run.
void NoPause(uint32_t) {}

TEST(BrenilEngineThreadTest, StepsRunAgainstLiveThreadsAndCloseStopsThem)
{
#ifndef BRENIL_SAMPLE_DATA_DIR
    GTEST_SKIP() << "no sample data in this build";
#else
    const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data";
    struct stat st;
    // One compiled file stands for the whole data set. The check comes before any global is
    // touched, so a skip here has nothing to put back.
    if (stat((data + "/common/Project.ConfigBin").c_str(), &st) != 0)
        GTEST_SKIP() << "compiled sample data not built";
    const std::string temp = MakeTempDir();
    ASSERT_FALSE(temp.empty());
    SetDocumentsDirectory(temp.c_str());
    SetBundlePath(temp.c_str());
    BrenilEngine::SetFailurePause(NoPause);
    // These globals outlive the test, so their values are kept here and written back at the end
    // for other tests in the same process.
    const float savedRange = gProjectConfig.WorldRange, savedCell = gProjectConfig.WorldCell;
    const uint32_t savedMask = gProjectConfig.LanguageMask;
    const uint8_t savedLighting = SceneLightingModeSet;

    BinaryDirectoryConfig config;
    RTTIOwnedText::Assign(config.RepositoryPath, data.c_str());
    // Capture has to begin before Init, because the start-up message checked at the end is looked
    // for in this text.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(gBrenilEngine.Init(nullptr, "Ostrak", &config, true, 0));

    // The due time is the current system time, so the call is already due when the loop makes its
    // first step. It leaves a Lua global behind as proof that it ran.
    gBrenilEngine.GetScriptCallScheduler()->ScheduleScript(nullptr, "engineCallRan = 'yes'",
                                                            gEngineTimer.GetSystemTime(), SCRIPTCALL_SYSTEMTIME, 0.0f);
    GameTimer smoothGame, smoothGameplay;
    const Matrix view = Matrix::ONE, projection = Matrix::ONE;
    Matrix invView, invViewProjection;
    // Taken after Init, so tasks executed during start-up do not count towards the later
    // comparison.
    const uint32_t executedBefore = gBrenilRenderer.GetExecutedTaskCounter();
    for (int step = 0; step < 20; ++step)
    {
        gEngineTimer.Tick(false);
        // Both timers get a fixed 0.1f per step, however long the loop really takes.
        smoothGame.Tick(0.1f);
        smoothGameplay.Tick(0.1f);
        CameraServices::Get().SetCamera(view, projection, Matrix::ONE, invView, invViewProjection);
        CameraServices::Get().SetSoundListener(view);
        // The flag alternates: true on steps 0, 2, up to 18 and false on the odd ones, ten of
        // each.
        gBrenilEngine.Tick(smoothGame, smoothGameplay, step % 2 == 0, 0.1f, 0.1f);
        gResourceManager.Flush();
    }
    // The queue is flushed before the counter is read; otherwise tasks posted by the last steps
    // could still be waiting.
    gBrenilRenderer.FlushTasks(true);
    EXPECT_GT(gBrenilRenderer.GetExecutedTaskCounter(), executedBefore);
    // The engine's scheduler ran the due call during a step.
    EXPECT_EQ(gLua.Execute("assert(engineCallRan == 'yes')"), 1);

    // Close comes before the capture ends, so the closing message is in the log too.
    gBrenilEngine.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Engine successfully initialized"), std::string::npos) << log;
    EXPECT_NE(log.find("BrenilEngine closed"), std::string::npos) << log;
    // The terms are joined with "or", so a single thread still running fails the check.
    EXPECT_FALSE(gBrenilRenderer.IsRunning() || gResourceManager.IsRunning() || gSoundEngine.IsRunning() ||
                 PhysicalFileReader::Get().IsRunning() || GameConsole::IsRunning());

    BrenilEngine::SetFailurePause(nullptr);
    SetDocumentsDirectory("");
    SetBundlePath(nullptr);
    gProjectConfig.WorldRange = savedRange;
    gProjectConfig.WorldCell = savedCell;
    gProjectConfig.LanguageMask = savedMask;
    gProjectConfig.ResetShaderNames();
    SceneLightingModeSet = savedLighting;
    // The directory goes last, once the engine is closed and the paths no longer point to it.
    RemoveTree(temp);
#endif
}
}  // namespace
