// The video engine on Mesa: the renderer at a view size, a folder of clips
// made by ffmpeg (libtheora) mounted as "videos", the sound engine on the
// loopback device for the decoders' sound side, and the frame updates the
// game's render step posts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Core/FileSystem.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoEngine.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"

class UIVideoOpenGLFixture : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        UIScreenOpenGLFixture::SetUp();
        if (IsSkipped())
            return;
        if (!SoundTest::HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg makes the clips";
        Dir = TestSupport::MakeTempDir("brenil_uivideo_");
        testing::internal::CaptureStderr();
        // The decoder's sound side and its deletion run on the sound thread.
        gSoundEngine.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
        gSoundEngine.Start();
        testing::internal::GetCapturedStderr();
        SoundStarted = true;
    }
    // The renderer at a view size, the clips' folder and the video engine.
    void Begin(uint32_t width, uint32_t height)
    {
        ASSERT_NO_FATAL_FAILURE(Start(width, height));
        ASSERT_TRUE(FileSystem::MountDirectory("videos", Dir.c_str()));
        gVideoEngine.Init();
        gBrenilRenderer.FlushTasks(true);
        VideoStarted = true;
    }
    void TearDown() override
    {
        UIScreenOpenGLFixture::TearDown();
        if (!Dir.empty())
            TestSupport::RemoveTree(Dir);
    }
    // The decoder goes before the sound engine it plays through.
    void BeforeRigStop() override
    {
        if (VideoStarted)
        {
            gVideoEngine.Close();
            gBrenilRenderer.FlushTasks(true);
        }
        if (SoundStarted)
        {
            testing::internal::CaptureStderr();
            gSoundEngine.Shutdown();
            gSoundEngine.SetDeviceOpener(nullptr);
            testing::internal::GetCapturedStderr();
        }
    }
    void Ffmpeg(const std::string& arguments)
    {
        int status = 0;
        TestSupport::RunCommand("ffmpeg -v error -y " + arguments, &status);
        ASSERT_EQ(status, 0) << arguments;
    }
    // Frame updates as the game's render step posts them, until `done`.
    template <class F>
    bool UpdateUntil(F done)
    {
        for (int i = 0; i < 400; ++i)
        {
            gVideoEngine.RequestFrameUpdate();
            gBrenilRenderer.FlushTasks(true);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string Dir;
    bool SoundStarted = false;
    bool VideoStarted = false;
};
