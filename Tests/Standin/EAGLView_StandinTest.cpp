// The offscreen view on Mesa: its framebuffer is complete at the drawable
// size, with the stencil and the colour format its flags ask for where the
// context offers them, presenting captures the frame before anything
// discards it, and the captured frame is written as a PNG, at the size the
// frame was drawn for.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Core/GameConsole.h"
#include "Standin/EAGLView_Standin.h"
#include "Standin/EGLContext_Standin.h"

namespace
{
// The tests on this fixture drive EAGLViewStandin through its static calls, so its settings
// outlive any one test: set-up makes the main context current and drains old errors, and tear-down
// puts the settings back. A test sets size and flags, makes the framebuffer, draws with plain GL
// and presents, then checks the attachments, the captured frame, the hook's record or the log.
// Size and flags are set before the framebuffer is made, and capture is switched on before the
// present whose frame is wanted.
class EAGLViewStandinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp with Current still false. GoogleTest then leaves out the
        // test body but still runs TearDown, which is why TearDown needs the flag.
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        ASSERT_TRUE(EAGLViewStandin::MakeMainContextCurrent());
        Current = true;
        // The main context is the process's: an error an earlier test left
        // pending on it is not this test's.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    void TearDown() override
    {
        if (!Current)
            return;
        // The framebuffer goes first and the context last, because GL names can only be deleted
        // while their context is current.
        EAGLViewStandin::DestroyFramebuffer();
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        // The hook's user pointer is a HookRecord on the test body's stack, gone by now, so the
        // hook must not stay set for a later test's present.
        EAGLViewStandin::SetPresentHook(nullptr, nullptr);
        EAGLViewStandin::SetStencilEnabled(true);
        EAGLViewStandin::SetSRGBDrawable(false);
        EAGLViewStandin::SetDrawableSize(0, 0);
        EAGLViewStandin::ClearLastFrame();
        EGLContextStandin::ClearCurrentContext();
    }

    // Reads one property of an attachment of the framebuffer currently bound, so the caller binds
    // that first. The result is 0 where nothing is attached, and -1 if the renderbuffer query
    // wrote nothing. The renderbuffer asked about is left bound.
    static GLint AttachmentSize(GLenum attachment, GLenum what)
    {
        // A GL query that raises an error leaves its output alone, so a missing attachment reads
        // as name 0 whether the context reports 0 or an error.
        GLint name = 0, value = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (!name)
            return 0;
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, what, &value);
        return value;
    }

    bool Current = false;
};

// glClear obeys the scissor test, so with a scissor box set this fills just that box; the capture
// test colours single rows this way.
void ClearTo(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}
}  // namespace

TEST_F(EAGLViewStandinTest, TheFramebufferIsCompleteAtTheDrawableSize)
{
    struct Case
    {
        bool Stencil;
        GLint DepthBits, StencilBits;
    };
    // The second case runs without destroying the first framebuffer, so it also covers making one
    // over another with different flags. Depth is a lower bound, since GL may give more bits than
    // asked for, while stencil must match exactly: 0 means no stencil attachment at all.
    for (const Case& c : {Case{true, 24, 8}, Case{false, 16, 0}})
    {
        EAGLViewStandin::SetStencilEnabled(c.Stencil);
        EAGLViewStandin::SetDrawableSize(133, 75);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
        // Flushed while stderr is still captured, so that a line the console holds back lands in
        // this log and not after it.
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Framebuffer size: 133x75"), std::string::npos) << log;

        ASSERT_NE(EAGLViewStandin::GetFramebuffer(), 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, EAGLViewStandin::GetFramebuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(AttachmentSize(GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER_WIDTH), 133);
        EXPECT_EQ(AttachmentSize(GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER_HEIGHT), 75);
        EXPECT_EQ(AttachmentSize(GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER_WIDTH), 133);
        EXPECT_GE(AttachmentSize(GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER_DEPTH_SIZE), c.DepthBits);
        EXPECT_EQ(AttachmentSize(GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER_STENCIL_SIZE), c.StencilBits);
        uint32_t width = 0, height = 0;
        EAGLViewStandin::GetDrawableSize(width, height);
        EXPECT_EQ(width, 133u);
        EXPECT_EQ(height, 75u);
    }

    // Destroying leaves no names; a drawable without a size makes none.
    const GLuint framebuffer = EAGLViewStandin::GetFramebuffer();
    // The names are kept because the getters return 0 after the destroy. glIsFramebuffer is true
    // only for a name that has been bound, which the loop above did, so a false answer below means
    // it was really deleted.
    const GLuint color = EAGLViewStandin::GetColorRenderbuffer();
    EAGLViewStandin::DestroyFramebuffer();
    EXPECT_EQ(EAGLViewStandin::GetFramebuffer(), 0u);
    EXPECT_EQ(EAGLViewStandin::GetColorRenderbuffer(), 0u);
    EXPECT_EQ(EAGLViewStandin::GetDepthRenderbuffer(), 0u);
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsRenderbuffer(color));
    // One zero side is enough for creation to be refused, even with the other at 75.
    EAGLViewStandin::SetDrawableSize(0, 75);
    EXPECT_FALSE(EAGLViewStandin::CreateFramebuffer());
    EXPECT_EQ(EAGLViewStandin::GetFramebuffer(), 0u);
    EXPECT_FALSE(EAGLViewStandin::PresentRenderbuffer()) << "nothing to present";
}

namespace
{
struct HookRecord
{
    uint32_t Calls = 0;
    uint32_t Framebuffer = 0, Width = 0, Height = 0;
    uint8_t Pixel[4] = {};
};
// Runs inside the present and reads the bottom-left pixel of whatever framebuffer is bound then,
// so it shows that the drawn contents are still there when the hook is called. Calls adds up over
// presents; the other fields hold the last one.
void RecordPresent(uint32_t framebuffer, uint32_t width, uint32_t height, void* user)
{
    HookRecord* record = static_cast<HookRecord*>(user);
    ++record->Calls;
    record->Framebuffer = framebuffer;
    record->Width = width;
    record->Height = height;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, record->Pixel);
}
}  // namespace

TEST_F(EAGLViewStandinTest, PresentingCapturesTheFrameTopRowFirstAndRunsTheHook)
{
    EAGLViewStandin::SetDrawableSize(4, 2);
    ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, EAGLViewStandin::GetFramebuffer());
    glViewport(0, 0, 4, 2);

    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    HookRecord record;
    EAGLViewStandin::SetPresentHook(RecordPresent, &record);

    // Without capturing nothing is kept.
    ClearTo(0, 0, 1, 1);
    // The count runs on across tests, so only its difference over one present is checked.
    const uint32_t before = EAGLViewStandin::GetPresentedFrameCount();
    EXPECT_TRUE(EAGLViewStandin::PresentRenderbuffer());
    EXPECT_EQ(EAGLViewStandin::GetPresentedFrameCount(), before + 1);
    EXPECT_FALSE(EAGLViewStandin::CopyLastFrame(frame, width, height));
    EXPECT_EQ(record.Calls, 1u);
    EXPECT_EQ(record.Framebuffer, EAGLViewStandin::GetFramebuffer());
    EXPECT_EQ(record.Width, 4u);
    EXPECT_EQ(record.Height, 2u);
    // The frame was cleared to blue, so byte 2 of the RGBA pixel is 255 if the hook saw it.
    EXPECT_EQ(record.Pixel[2], 255);

    // The bottom row red, the top row green (GL rows count from the bottom).
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1);
    ClearTo(1, 0, 0, 1);
    glScissor(0, 1, 4, 1);
    // Alpha 0 here tells the two outputs apart: the captured bytes keep it, the PNG does not.
    ClearTo(0, 1, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_TRUE(EAGLViewStandin::PresentRenderbuffer());
    ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(frame, width, height));
    // Rows are packed without padding: 4 by 2 pixels of 4 bytes make 32.
    ASSERT_EQ(frame.size(), 4u * 2u * 4u);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    const std::vector<uint8_t> green = {0, 255, 0, 0}, red = {255, 0, 0, 255};
    // The first four bytes are the top-left pixel, from GL row 1, and the last four the
    // bottom-right one, from GL row 0. Without the flip the two colours would change places.
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), green) << "top row first";
    EXPECT_EQ(std::vector<uint8_t>(frame.end() - 4, frame.end()), red);
    EXPECT_EQ(record.Calls, 2u);

    // The file holds the same frame for an independent reader, opaque as
    // the view's layer shows it: the green row's alpha 0 is not seen.
    const std::string path = "/tmp/brenil_view_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(EAGLViewStandin::WriteLastFramePng(path.c_str()));
    // The trailing numbers are two x y positions, 0 0 for the top-left pixel and 3 1 for the
    // bottom-right. The expected output is the size on one line, then the RGBA of each position.
    const std::string command =
        std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/png_reader.py' '" + path + "' 0 0 3 1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char output[256] = {};
    // One byte is held back for the terminator written below, so the output is a valid string even
    // when nothing was read.
    const size_t n = std::fread(output, 1, sizeof(output) - 1, pipe);
    output[n] = 0;
    EXPECT_EQ(pclose(pipe), 0) << output;
    // Removed before the last comparison, so the file does not stay behind if the output is wrong.
    std::remove(path.c_str());
    EXPECT_STREQ(output, "4 2\n0 255 0 255\n255 0 0 255\n");

    // No frame, no file.
    EAGLViewStandin::ClearLastFrame();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(EAGLViewStandin::WriteLastFramePng(path.c_str()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No frame was captured"), std::string::npos) << log;
}

// A resize sets the drawable size on the main thread at once; the game
// thread makes the framebuffer again only when it takes the change. The
// frames drawn meanwhile are presented and captured whole, at the size they
// were drawn for, never read at the new size out of the old buffer.
TEST_F(EAGLViewStandinTest, FramesBeforeTheFramebufferIsMadeAgainKeepTheirSize)
{
    EAGLViewStandin::SetDrawableSize(4, 2);
    ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
    HookRecord record;
    EAGLViewStandin::SetPresentHook(RecordPresent, &record);
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    // The steps in turn: 6x3 is set but the buffer stays 4x2, so 32 bytes are captured; the buffer
    // is made at 6x3, giving 72 bytes; 3x5 is set, and the frame stays 6x3. The last size is
    // narrower but taller, so a read at the new size would go past the old buffer's rows.
    const struct
    {
        uint32_t Width, Height;
        bool MadeAgain;
    } steps[] = {{6, 3, false}, {6, 3, true}, {3, 5, false}};
    // The size the current buffer was made for. It follows the drawable size only in a step that
    // makes the framebuffer again.
    uint32_t drawnWidth = 4, drawnHeight = 2;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.Width) + "x" + std::to_string(step.Height) +
                     (step.MadeAgain ? " made again" : " pending"));
        EAGLViewStandin::SetDrawableSize(step.Width, step.Height);
        if (step.MadeAgain)
        {
            ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
            drawnWidth = step.Width;
            drawnHeight = step.Height;
        }
        // Bound and given its viewport in every step, since making the framebuffer again may
        // change its name and does change its size.
        glBindFramebuffer(GL_FRAMEBUFFER, EAGLViewStandin::GetFramebuffer());
        glViewport(0, 0, GLsizei(drawnWidth), GLsizei(drawnHeight));
        ClearTo(0, 1, 0, 1);
        EXPECT_TRUE(EAGLViewStandin::PresentRenderbuffer());
        ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(frame, width, height));
        EXPECT_EQ(width, drawnWidth);
        EXPECT_EQ(height, drawnHeight);
        EXPECT_EQ(record.Width, drawnWidth);
        EXPECT_EQ(record.Height, drawnHeight);
        ASSERT_EQ(frame.size(), size_t(drawnWidth) * drawnHeight * 4u);
        // The whole frame was cleared to green, so a pixel without full green did not come from
        // it.
        for (size_t i = 0; i < frame.size(); i += 4)
            ASSERT_EQ(frame[i + 1], 255) << "pixel " << i / 4 << " is not the drawn frame's";
    }
}

namespace
{
// Draws `quads` blended full-framebuffer quads: seconds of the software
// rasteriser's time in a few calls.
void DrawHeavyFrame(int quads)
{
    const char* vertexSource = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fragmentSource = "precision mediump float; void main() { gl_FragColor = vec4(0.004); }";
    const GLuint program = glCreateProgram();
    for (const auto& [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexSource},
                                       std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, fragmentSource}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; it goes away with the program at
        // the end.
        glDeleteShader(shader);
    }
    // An attribute location takes effect at the next link, so this has to come before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer below is taken as an address in client memory and not as
    // an offset into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (int i = 0; i < quads; ++i)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
}
}  // namespace

// Without a window's swap nothing held the drawing thread back: presents
// returned at once while the rasteriser was still frames behind (hundreds
// of cheap frames counted in a second, then seconds of none). A present
// returns once the frame before it is drawn.
TEST_F(EAGLViewStandinTest, AnOffscreenPresentReturnsOnceTheFrameBeforeIsDrawn)
{
    EAGLViewStandin::SetDrawableSize(1024, 1024);
    ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, EAGLViewStandin::GetFramebuffer());
    glViewport(0, 0, 1024, 1024);
    const EGLDisplay display = eglGetCurrentDisplay();
    ClearTo(0, 0, 0, 1);
    // 300 quads over 1024x1024 are about 315 million blended pixels, enough that a present which
    // did not wait would return well before they are drawn.
    DrawHeavyFrame(300);
    // The test's own fence, behind the heavy frame's commands.
    const EGLSync heavyDrawn = eglCreateSync(display, EGL_SYNC_FENCE, nullptr);
    ASSERT_NE(heavyDrawn, EGL_NO_SYNC) << "fences are offered with EGL 1.5";
    EXPECT_TRUE(EAGLViewStandin::PresentRenderbuffer());
    // The second frame is a bare clear, so any long wait in its present is for the heavy frame
    // before it.
    ClearTo(0, 0, 0, 1);
    EXPECT_TRUE(EAGLViewStandin::PresentRenderbuffer());
    EGLAttrib status = 0;
    // This reads the fence's state without waiting for it. A waiting call would make the check
    // pass whatever the present did.
    ASSERT_TRUE(eglGetSyncAttrib(display, heavyDrawn, EGL_SYNC_STATUS, &status));
    EXPECT_EQ(status, EGL_SIGNALED) << "the next present returned before the heavy frame was drawn";
    eglDestroySync(display, heavyDrawn);
    // SetUp drained older errors, so one found here was raised during this test.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A plain TEST without the fixture: the decision is made from the strings passed in, so it needs
// no context and runs on hosts where the others are skipped.
TEST(EAGLViewStandinSRGBTest, AnSRGBDrawableNeedsTheDevicesSRGBExtensionAndAWindowAColourSpace)
{
    // The extension lists must be matched by whole names: GL_EXT_sRGB_write_control begins with
    // GL_EXT_sRGB but does not offer it. The EGL list counts only for a window, so null is
    // accepted without one. A null GL list has its own reason, apart from an empty list.
    const struct
    {
        const char* GL;
        const char* EGL;
        bool Window;
        const char* Refusal;  // null: offered
    } cases[] = {
        {"GL_OES_rgb8_rgba8 GL_EXT_sRGB GL_EXT_discard_framebuffer", nullptr, false, nullptr},
        {"GL_EXT_sRGB", "EGL_KHR_gl_colorspace EGL_KHR_image_base", true, nullptr},
        {"GL_EXT_sRGB", "EGL_KHR_image_base", true, "no EGL_KHR_gl_colorspace"},
        {"GL_EXT_sRGB_write_control GL_EXT_texture_sRGB_decode", "EGL_KHR_gl_colorspace", true, "no GL_EXT_sRGB"},
        {"", nullptr, false, "no GL_EXT_sRGB"},
        {nullptr, "EGL_KHR_gl_colorspace", true, "the context's extensions are not known"},
    };
    for (const auto& c : cases)
    {
        const char* refusal = EGLContextStandin::WhyNoSRGBDrawable(c.GL, c.EGL, c.Window);
        // EXPECT_STREQ compares the text and takes two nulls as equal, so one check covers both
        // offered and refused cases.
        EXPECT_STREQ(refusal, c.Refusal) << (c.GL ? c.GL : "(null)") << " / " << (c.EGL ? c.EGL : "(null)");
    }
}

TEST_F(EAGLViewStandinTest, TheSRGBFlagMakesAnSRGBColourBufferWhereTheContextOffersOneAndSaysWhyNot)
{
    EAGLViewStandin::SetDrawableSize(4, 2);
    // Asked of the real context, so the test holds on hosts with and without sRGB buffers: it
    // expects whichever result this reason calls for. The null and false are the offscreen case.
    const char* refusal =
        EGLContextStandin::WhyNoSRGBDrawable(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), nullptr, false);
    for (bool srgb : {true, false})
    {
        // Destroyed first so that the buffer checked below was made under the new flag.
        EAGLViewStandin::DestroyFramebuffer();
        EAGLViewStandin::SetSRGBDrawable(srgb);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(EAGLViewStandin::CreateFramebuffer());
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        const bool made = srgb && !refusal;
        EXPECT_EQ(EAGLViewStandin::IsFramebufferSRGB(), made);
        const std::string notOffered = "Drawable colour format: RGBA8 (an sRGB drawable is not offered: ";
        // The refusal is appended only when sRGB was asked for and not made, where it cannot be
        // null.
        const std::string line = !srgb   ? "Drawable colour format: RGBA8"
                                 : made ? "Drawable colour format: sRGBA8"
                                        : notOffered + refusal + ")";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // The plain RGBA8 line is also the start of the refusal line, so finding it does not show
        // that no refusal was logged; this check does.
        EXPECT_EQ(log.find("not offered") != std::string::npos, srgb && !made) << log;
        // A linear half written into an sRGB buffer is stored encoded (188).
        glBindFramebuffer(GL_FRAMEBUFFER, EAGLViewStandin::GetFramebuffer());
        glViewport(0, 0, 4, 2);
        ClearTo(0.5f, 0.5f, 0.5f, 1.0f);
        uint8_t pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // A linear buffer stores 0.5 * 255 = 127.5, as 127 or 128 depending on rounding, hence the
        // tolerance of 1. The read returns the stored bytes without decoding them.
        EXPECT_NEAR(pixel[0], made ? 188 : 128, 1) << (srgb ? "sRGB asked for" : "linear");
    }
}
