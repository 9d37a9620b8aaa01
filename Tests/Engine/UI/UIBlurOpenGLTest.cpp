// Blur panes on Mesa: each pane shows the device's blur image at its own
// screen position (the image is half the screen's size), with the
// saturation shader greying it; showing a pane asks the postprocess chain
// for a fresh blurred image.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/RenderingDeviceOpenGLES.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/UI/UIPicture.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"

using gltest::OnRenderThread;

namespace
{
class UIBlurOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    UIBlur* Pane(float x, float y, float w, float h, float saturation)
    {
        UIBlur* blur = new UIBlur();
        blur->SetSizeXY(w, h);
        blur->SetPositionXYZ(x, y, 0.0f);
        blur->SetLinearColorRGBA(1, 1, 1, 1);
        blur->SetSaturation(saturation);
        Screen->AddChild(blur);
        return blur;
    }
    // The blur image as the postprocess chain leaves it (rows from the
    // bottom of the screen): the left half red, the right half green, the
    // lower quarter of the screen blue across.
    void FillBlurImage()
    {
        OnRenderThread([] {
            RenderingDeviceOpenGLES* device = static_cast<RenderingDeviceOpenGLES*>(gBrenilRenderer.GetDevice());
            ASSERT_TRUE(device && device->GetBlurTexture());
            uint32_t w = 0, h = 0;
            device->GetRenderTargetSize(RENDERTARGET_EFFECT, w, h);
            GLint previous = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_FRAMEBUFFER, device->BlurFrameBuffers[1]);
            glViewport(0, 0, GLsizei(w), GLsizei(h));
            glEnable(GL_SCISSOR_TEST);
            const struct
            {
                GLint X, Y;
                GLsizei W, H;
                GLfloat R, G, B;
            } kRegions[3] = {{0, 0, GLsizei(w / 2), GLsizei(h), 1, 0, 0},
                             {GLint(w / 2), 0, GLsizei(w - w / 2), GLsizei(h), 0, 1, 0},
                             {0, 0, GLsizei(w), GLsizei(h / 4), 0, 0, 1}};
            for (const auto& r : kRegions)
            {
                glScissor(r.X, r.Y, r.W, r.H);
                glClearColor(r.R, r.G, r.B, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        });
    }
};

const std::vector<int> kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
                       kNothing = {0, 0, 0, 0};
}  // namespace

TEST_F(UIBlurOpenGLTest, PanesShowTheBlurImageAtTheirScreenPosition)
{
    Start(640, 480);
    FillBlurImage();
    Pane(20.0f, 20.0f, 100.0f, 100.0f, 1.0f);     // top left: red
    Pane(500.0f, 20.0f, 100.0f, 100.0f, 1.0f);    // top right: green
    Pane(20.0f, 400.0f, 100.0f, 60.0f, 1.0f);     // bottom left: blue
    Pane(270.0f, 150.0f, 100.0f, 100.0f, 1.0f);   // across the middle: both halves
    Pane(500.0f, 200.0f, 100.0f, 100.0f, 0.0f);   // saturation 0: green turned grey
    Pane(20.0f, 200.0f, 100.0f, 100.0f, 0.5f);    // saturation 0.5: red half greyed
    Frame();

    EXPECT_EQ(At(70, 70), kRed);
    EXPECT_EQ(At(550, 70), kGreen);
    EXPECT_EQ(At(70, 430), kBlue);
    EXPECT_EQ(At(300, 200), kRed);
    EXPECT_EQ(At(340, 200), kGreen);
    // Luminance of pure green, 0.587, in every channel.
    const std::vector<int> grey = At(550, 250);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(grey[c], 150, 2) << c;
    // Half way between red and its luminance 0.299.
    const std::vector<int> half = At(70, 250);
    EXPECT_NEAR(half[0], 166, 2);
    EXPECT_NEAR(half[1], 38, 2);
    EXPECT_NEAR(half[2], 38, 2);
    // Outside the panes the UI pass stays clear.
    EXPECT_EQ(At(200, 70), kNothing);
    EXPECT_EQ(At(450, 430), kNothing);
}

TEST_F(UIBlurOpenGLTest, ShowingAPaneRequestsAFreshBlurredImage)
{
    Start(640, 480);
    UIBlur* blur = Pane(20.0f, 20.0f, 100.0f, 100.0f, 1.0f);
    gBrenilRenderer.FlushTasks(true);
    OnRenderThread([] { gPostprocessManager.BlurRefreshRequested = 0; });
    blur->Show();
    gBrenilRenderer.FlushTasks(true);
    uint8_t requested = 0;
    float sigma = 0.0f;
    OnRenderThread([&] {
        requested = gPostprocessManager.BlurRefreshRequested;
        sigma = gPostprocessManager.BlurRefreshSigma;
        // The chain of this test never runs: leave no request behind.
        gPostprocessManager.BlurRefreshRequested = 0;
        gPostprocessManager.BlurRefreshSigma = 0.0f;
    });
    EXPECT_EQ(requested, 1);
    EXPECT_FLOAT_EQ(sigma, 2.0f);
}
