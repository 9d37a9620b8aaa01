// The fixture of UI tests on Mesa: a renderer on the OpenGL ES device through
// the frame rig, the project's UI size set to the view's, one UIScreen, and
// frames drawn (the UI pass cleared to transparent black), presented and
// captured. Everything it changes is restored at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIScreen.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

class UIScreenOpenGLFixture : public ::testing::Test
{
protected:
    // Derived fixtures go on only when !IsSkipped(). The UI size is saved
    // first: the tear-down restores it on skipped tests too.
    void SetUp() override
    {
        SavedWidth = gProjectConfig.UIScreenWidth;
        SavedHeight = gProjectConfig.UIScreenHeight;
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    }
    void TearDown() override
    {
        if (Screen)
        {
            Screen->Release();
            gBrenilRenderer.FlushTasks(true);
        }
        BeforeRigStop();
        Rig.Stop();
        // The render thread's context is the process's one: the clip stack's
        // stencil and colour-mask states must not reach the next test.
        if (EGLContextStandin::SetCurrentContext())
        {
            gltest::RestoreDefaultGLState();
            // The next test's render thread takes the context again.
            EGLContextStandin::ClearCurrentContext();
        }
        gProjectConfig.UIScreenWidth = SavedWidth;
        gProjectConfig.UIScreenHeight = SavedHeight;
    }
    // What a test started besides the renderer, closed before it stops.
    virtual void BeforeRigStop() {}
    void Start(uint32_t width, uint32_t height)
    {
        gProjectConfig.UIScreenWidth = float(width);
        gProjectConfig.UIScreenHeight = float(height);
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(BRENIL_SOURCE_DIR, width, height, 1.0f);
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << Rig.Error << "\n" << log;
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.FlushTasks(true);
        Width = width;
        Height = height;
        Screen = new UIScreen();
    }
    // One frame: the view cleared to black, the screen drawn, presented and
    // captured.
    void Frame()
    {
        static const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        EAGLViewStandin::SetFrameCaptureEnabled(true);
        gBrenilRenderer.BeginScene(nullptr, false);
        glframe::SendBeginPass(25, kClear);
        Screen->RenderWithTimes(float(Width), float(Height), Time(0), Time(0), Vector(0.0f, 0.0f, 0.0f, 0.0f));
        glframe::SendEndPass(25);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.Present(0);
        gBrenilRenderer.FlushTasks(true);
        ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(Pixels, FrameWidth, FrameHeight));
        ASSERT_EQ(FrameWidth, Width);
    }
    // RGBA at (x, y), y from the top.
    std::vector<int> At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &Pixels[(size_t(y) * FrameWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    glframe::FrameRig Rig;
    UIScreen* Screen = nullptr;
    uint32_t Width = 0, Height = 0, FrameWidth = 0, FrameHeight = 0;
    std::vector<uint8_t> Pixels;
    float SavedWidth = 0.0f, SavedHeight = 0.0f;
};
