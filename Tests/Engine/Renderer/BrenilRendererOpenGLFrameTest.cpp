// Whole frames through the renderer, the OpenGL ES device and the offscreen
// view on Mesa: render targets sized by the computed screen layout, the
// project's Simple shaders drawing into the scene target, the copy to the
// view, presentation and the captured pixels; and the frame set-up helpers
// read back from the GL state.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
const uint32_t kWidth = 1334, kHeight = 750;

// Starts the complete rig for each test at a screen scale of 0.5 and keeps what the start printed.
// A host without an OpenGL ES context skips the tests instead of failing them.
class BrenilRendererOpenGLFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(BRENIL_SOURCE_DIR, kWidth, kHeight, 0.5f);
        // The console may still hold lines back, so it is flushed before the capture ends;
        // otherwise they would be absent from Log.
        GameConsole::Flush();
        Log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << Rig.Error << "\n" << Log;
    }
    // Googletest runs this even if SetUp skipped or failed, so Stop also has to accept a rig that
    // was not started.
    void TearDown() override { Rig.Stop(); }

    // Has to be called on the render thread, where the GL context is current. The result stays 0
    // if GL rejects the name.
    static GLint Integer(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    glframe::FrameRig Rig;
    std::string Log;
};

// The size of a framebuffer's colour image, measured by reading one pixel
// past each edge after a clear (reads outside the image leave bytes alone).
std::pair<uint32_t, uint32_t> MeasuredSize(uint32_t frameBuffer, uint32_t guessWidth, uint32_t guessHeight)
{
    // The caller's framebuffer binding is put back at the end, but the colour mask, clear colour
    // and pack alignment keep the values set here, and the image is left white.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // A channel that is masked off would keep its old content through the clear and spoil the
    // count.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One pixel more than expected, so that an image that is too large shows up too. With a guess
    // of 333, 334 pixels are read: an image 333 wide leaves the last at 0 and yields 333, a wider
    // one yields 334. Larger sizes are not told apart.
    const uint32_t w = guessWidth + 1, h = guessHeight + 1;
    std::vector<uint8_t> row(size_t(w) * 4, 0), column(size_t(h) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
    glReadPixels(0, 0, 1, GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, column.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    uint32_t width = 0, height = 0;
    // The red byte is enough: the clear made it 255 inside the image, and outside it keeps the 0
    // from the vector.
    while (width < w && row[width * 4] == 255)
        ++width;
    while (height < h && column[height * 4] == 255)
        ++height;
    return {width, height};
}
}  // namespace

TEST_F(BrenilRendererOpenGLFrameTest, RenderTargetsFollowTheComputedScreenLayout)
{
    const ScreenLayout& layout = gBrenilRenderer.GetCurrentScreenLayout();
    ASSERT_EQ(layout.BackBufferWidth, kWidth);
    ASSERT_EQ(layout.BackBufferHeight, kHeight);
    // The rig's scale of 0.5 gives a scene of 667 x 375, while the back buffer keeps its full
    // size.
    EXPECT_EQ(layout.RenderWidth, kWidth / 2);
    EXPECT_EQ(layout.RenderHeight, kHeight / 2);
    EXPECT_NE(Log.find("Framebuffer size: 1334x750"), std::string::npos) << Log;

    RenderingDeviceOpenGLESiOS* device = Rig.Device();
    struct Target
    {
        const char* Name;
        uint32_t FrameBuffer;
        uint32_t Width, Height;
    };
    std::vector<Target> targets;
    bool fse = false;
    // Framebuffer names and the GL queries need the context, so the table is filled and checked
    // within one render thread task.
    OnRenderThread([&] {
        fse = device->IsFSEEnabled();
        // Effects at a quarter on a mobile device wider than 1024 pixels.
        targets = {
            {"view", device->GetDefaultFramebuffer(), kWidth, kHeight},
            {"pre-effect", device->PreFSEFrameBuffer, layout.RenderWidth, layout.RenderHeight},
            {"post-effect", device->PostFSEFrameBuffer, kWidth, kHeight},
            {"outline", device->OutlineFrameBuffer, layout.RenderWidth, layout.RenderHeight},
            {"glow", device->GlowFrameBuffers[2], kWidth / 4, kHeight / 4},
            {"blur", device->BlurFrameBuffers[1], kWidth / 4, kHeight / 4},
        };
        for (Target& target : targets)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, target.FrameBuffer);
            // Checked before measuring, since clearing and reading an incomplete framebuffer is a
            // GL error and would give a misleading size.
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << target.Name;
            const auto size = MeasuredSize(target.FrameBuffer, target.Width, target.Height);
            EXPECT_EQ(size.first, target.Width) << target.Name;
            EXPECT_EQ(size.second, target.Height) << target.Name;
        }
    });
    EXPECT_TRUE(fse) << "the quality level in the settings turns the full-screen effects on";
}

TEST_F(BrenilRendererOpenGLFrameTest, AWholeFrameReachesTheViewWithTheDrawnColours)
{
    // Capture has to be on before the frame is sent, as the view keeps pixels for CopyLastFrame
    // just for captured frames.
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    // The counter covers earlier frames too, so the test checks for one more than before.
    const uint32_t presented = EAGLViewStandin::GetPresentedFrameCount();
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    glframe::SendTwoPassFrame();
    gBrenilRenderer.FlushTasks(true);
    // The flush above waits for the frame, so exactly one presentation must have been added by
    // now.
    EXPECT_EQ(EAGLViewStandin::GetPresentedFrameCount(), presented + 1);
    EXPECT_FALSE(gBrenilRenderer.HasPresentFailed());

    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(frame, width, height));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    auto pixel = [&](uint32_t x, uint32_t y) {
        // Four bytes a pixel, rows one after another without padding: pixel (2, 1) of this frame
        // starts at byte (1334 + 2) * 4 = 5344.
        const uint8_t* p = &frame[(size_t(y) * width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> green = {0, 255, 0, 255}, red = {255, 0, 0, 255};
    // Samples rows 2, 375 and 747 at columns 2, 333, 1000 and 1331. The points close to the edges
    // catch a picture that does not fill the view, the middle ones a wrong split between the green
    // left and the red right half.
    for (uint32_t y : {2u, kHeight / 2, kHeight - 3})
    {
        EXPECT_EQ(pixel(2, y), green) << y;
        EXPECT_EQ(pixel(kWidth / 4, y), green) << y;
        EXPECT_EQ(pixel(kWidth * 3 / 4, y), red) << y;
        EXPECT_EQ(pixel(kWidth - 3, y), red) << y;
    }

    // The same frame as a PNG for an independent reader.
    const std::string path = "/tmp/brenil_frame_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(EAGLViewStandin::WriteLastFramePng(path.c_str()));
    // The script is given two points, (10, 375) in the green half and (1300, 375) in the red, and
    // prints the image size followed by one colour a line.
    const std::string command = std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/png_reader.py' '" + path +
                                "' 10 375 1300 375";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char output[256] = {};
    // Reads one byte less than the array holds, which leaves room for the terminator.
    const size_t n = std::fread(output, 1, sizeof(output) - 1, pipe);
    output[n] = 0;
    // Closing the pipe waits for the script to end, so the file can be removed afterwards.
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::remove(path.c_str());
    EXPECT_STREQ(output, "1334 750\n0 255 0 255\n255 0 0 255\n");
}

TEST_F(BrenilRendererOpenGLFrameTest, FrameSetUpHelpersLeaveTheirGLState)
{
    OnRenderThread([&] {
        struct CullCase
        {
            uint32_t Face;
            bool Enabled;
            GLint Mode;
        };
        // 7 is no face: the state stays as the row before left it.
        for (const CullCase& c : {CullCase{0x405, true, GL_BACK}, CullCase{0x404, true, GL_FRONT},
                                  CullCase{7, true, GL_FRONT}, CullCase{0, false, GL_FRONT}})
        {
            // The order of the rows matters because each starts from the state the last one left.
            // 0 turns culling off but does not touch the mode, which therefore still reads
            // GL_FRONT.
            gBrenilRenderer.SetCullMode(c.Face);
            EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, c.Enabled) << c.Face;
            EXPECT_EQ(Integer(GL_CULL_FACE_MODE), c.Mode) << c.Face;
        }

        gBrenilRenderer.SetPolygonOffset(2.0f, 0.5f);
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
        GLfloat factor = 0, units = 0;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        // The second argument becomes the factor, 0.5 * 65536 = 32768, and the first the units, 2
        // * 262144 = 524288, the reverse of the order in glPolygonOffset.
        EXPECT_FLOAT_EQ(factor, 0.5f * 65536.0f);
        EXPECT_FLOAT_EQ(units, 2.0f * 262144.0f);
        gBrenilRenderer.SetPolygonOffset(0.0f, -0.0f);
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << "the sign of zero does not count";

        // Depth writes are turned off first, so that the reset has something to restore.
        glDepthMask(GL_FALSE);
        gBrenilRenderer.ResetRenderState(false);
        EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    });

    // The depth bias reaches the matrix the Simple shader draws with.
    auto drawnMatrix = [](float bias, std::vector<float>& matrix, Matrix& expected) {
        // Sets the bias, draws one quad and reads the matrix back from the program the draw left
        // current. All this is one task, so no other render work can change the program or the
        // camera in between.
        OnRenderThread([&] {
            gBrenilRenderer.SetDepthBias(bias);
            static const float kRect[4] = {-1, 1, 1, -1}, kColor[4] = {1, 1, 1, 1};
            RenderingDeviceOpenGLESiOS* device = static_cast<RenderingDeviceOpenGLESiOS*>(gBrenilRenderer.GetDevice());
            device->BeginPass(16, kColor, 0);
            glframe::DrawSimpleQuad(&gBrenilRenderer, STANDARDSHADER_SIMPLE, kRect, kColor);
            device->EndPass(16);
            const GLuint program = GLuint(Integer(GL_CURRENT_PROGRAM));
            const GLint location = glGetUniformLocation(program, "ModelViewProjMatrix");
            // Zeros stand in the result if the uniform is not found, so the comparison with the
            // renderer's matrix then fails.
            matrix.assign(16, 0.0f);
            if (location >= 0)
                glGetUniformfv(program, location, matrix.data());
            expected = gBrenilRenderer.GetCameraState().BiasedViewProjection;
        });
    };
    // A real perspective is needed here, as the bias is checked through the projection's depth
    // term.
    gBrenilRenderer.SetViewportParameters(1.0f, 100.0f, 60.0f, 16.0f / 9.0f);
    Matrix projection;
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    gBrenilRenderer.SetCamera(Matrix::ONE, projection, Matrix::ONE);
    gBrenilRenderer.FlushTasks(true);  // the calls below wait for the tasks written before them
    std::vector<float> plain, biased;
    Matrix plainExpected, biasedExpected;
    drawnMatrix(0.0f, plain, plainExpected);
    drawnMatrix(10.0f, biased, biasedExpected);
    ASSERT_EQ(plain.size(), 16u);
    // Whatever the upload's layout, it holds the renderer's matrix element for element.
    auto matches = [](const std::vector<float>& uploaded, const Matrix& m) {
        // Tries both readings at once: element (r, c) at r * 4 + c and at c * 4 + r. One of the
        // two has to fit for all 16 elements.
        bool direct = true, transposed = true;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                direct = direct && std::fabs(uploaded[size_t(r * 4 + c)] - m.v[r][c]) < 1e-5f;
                transposed = transposed && std::fabs(uploaded[size_t(c * 4 + r)] - m.v[r][c]) < 1e-5f;
            }
        return direct || transposed;
    };
    EXPECT_TRUE(matches(plain, plainExpected));
    EXPECT_TRUE(matches(biased, biasedExpected));
    int differing = 0;
    for (size_t i = 0; i < 16; ++i)
        differing += plain[i] != biased[i];
    EXPECT_EQ(differing, 1) << "only the depth term moves";
    // A bias of 10 moves the element [2][2] by 10 * -0.0002 = -0.002.
    EXPECT_NEAR(biasedExpected.v[2][2] - plainExpected.v[2][2], 10.0f * -0.0002f, 1e-6f);
    // The renderer is global, so the bias goes back to 0 for whatever draws next.
    OnRenderThread([] { gBrenilRenderer.SetDepthBias(0.0f); });
}

// A headless view that draws only the frames it reads back: an unseen frame
// draws nothing into the scene target or the view; one in which the kept
// blur image is to be refreshed is drawn whole, as is a captured one.
TEST_F(BrenilRendererOpenGLFrameTest, OnlyTheFramesSeenOrRefreshingTheBlurAreDrawn)
{
    EAGLViewStandin::SetUnseenFramesDrawn(false);
    struct FrameCase
    {
        const char* What;
        bool Captured;
        bool BlurRefreshing;
        bool Drawn;
    };
    // Capture and blur refresh are each switched on alone, which shows that either is enough to
    // have the frame drawn.
    const FrameCase cases[] = {{"an unseen frame", false, false, false},
                               {"an unseen frame that refreshes the blur", false, true, true},
                               {"a captured frame", true, false, true}};
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    for (const FrameCase& c : cases)
    {
        EAGLViewStandin::SetFrameCaptureEnabled(c.Captured);
        gPostprocessManager.EnableBlurredImageRefreshing(c.BlurRefreshing);
        // Lets the work of the previous row finish before the drawn-frame count is taken as the
        // starting value.
        gBrenilRenderer.FlushTasks(true);
        const uint32_t drawn = EAGLViewStandin::GetDrawnFrameCount();
        // The calls are counted on the render thread, so the reset is run there, after the flush
        // and before the frame is sent.
        OnRenderThread([] { GL::ResetCallCounts(); });
        glframe::SendTwoPassFrame();
        gBrenilRenderer.FlushTasks(true);
        uint32_t draws = 0;
        OnRenderThread([&] {
            // Both kinds of draw call are added up, so the check does not depend on which of them
            // a quad uses.
            draws = GL::GetCallCount(GL::FUNCTION_DrawElements) + GL::GetCallCount(GL::FUNCTION_DrawArrays);
        });
        EXPECT_EQ(draws, c.Drawn ? 3u : 0u) << c.What << ": two quads into the scene, one into the view";
        EXPECT_EQ(EAGLViewStandin::GetDrawnFrameCount(), drawn + (c.Drawn ? 1u : 0u)) << c.What;
    }
    // The blur switch and the view's setting are global, so both are put back after the last case.
    gPostprocessManager.EnableBlurredImageRefreshing(false);
    gBrenilRenderer.FlushTasks(true);
    EAGLViewStandin::SetUnseenFramesDrawn(true);
}
