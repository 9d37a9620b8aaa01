// The OpenGL ES device over the offscreen view on Mesa: what Init logs against
// what the driver advertises, the render targets as complete framebuffers of
// their sizes, the pass table against the GL state it leaves, group markers,
// and presentation that hands the finished frame over before the discards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Standin/EAGLView_Standin.h"
#include "Standin/EGLContext_Standin.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// The sizes differ per kind so that a target made with another kind's size fails the measurement.
// Scene and effect sizes are also smaller than the screen, so a full-screen viewport on one of
// their targets would show up too.
const uint32_t kScreenWidth = 96, kScreenHeight = 64;
const uint32_t kSceneWidth = 80, kSceneHeight = 48;
const uint32_t kEffectWidth = 24, kEffectHeight = 16;

// A device whose view has a 96 x 64 drawable; targets of distinct sizes per kind.
class OpenGLESViewDeviceTest : public ::testing::Test
{
protected:
    // The register is built and the drawable sized before Init, because Init creates the view's
    // framebuffer from the drawable and logs its size. A skip returns with Device still null. The
    // ASSERT at the end stops the test body from running on a device that did not start.
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        gShaderUniformRegister.Build();
        EAGLViewStandin::SetDrawableSize(kScreenWidth, kScreenHeight);
        Device = new RenderingDeviceOpenGLESiOS();
        gltest::CapturedLog log;
        const bool ok = Device->Init();
        InitLog = log.Take();
        ASSERT_TRUE(ok) << InitLog;
    }
    void TearDown() override
    {
        // TearDown runs even after SetUp skipped, and then there is no device and none of the
        // shared state below was touched. After a failed Init the pointer is set, so that device
        // is still closed and deleted.
        if (!Device)
            return;
        // The targets are GL objects, so they are released while the device and its context are
        // still open.
        Device->ReleaseRenderTargets();
        Device->Close();
        delete Device;
        Device = nullptr;
        // The view's size, capture switch and last frame are static and outlive this fixture. They
        // are put back here so that the next test does not inherit a 96 x 64 drawable or a
        // captured image.
        EAGLViewStandin::SetDrawableSize(0, 0);
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        EAGLViewStandin::ClearLastFrame();
        gShaderUniformRegister.Clear();
    }

    // The three flags choose which targets exist, while the sizes stay the same for each call. The
    // auxiliary size is half the screen, 48 x 32, and the viewport covers the whole screen. Tests
    // that need another size change the returned copy before passing it on.
    DeviceSettings Settings(bool fse, bool outlines, bool fakeShadows)
    {
        DeviceSettings settings;
        settings.EnableFSE = fse;
        settings.EnableOutlines = outlines;
        settings.EnableFakeShadows = fakeShadows;
        settings.ScreenWidth = kScreenWidth;
        settings.ScreenHeight = kScreenHeight;
        settings.SceneWidth = kSceneWidth;
        settings.SceneHeight = kSceneHeight;
        settings.EffectWidth = kEffectWidth;
        settings.EffectHeight = kEffectHeight;
        settings.AuxiliaryWidth = kScreenWidth / 2;
        settings.AuxiliaryHeight = kScreenHeight / 2;
        settings.ViewportWidth = kScreenWidth;
        settings.ViewportHeight = kScreenHeight;
        return settings;
    }

    // Settings go in first because the targets are created from them. The returned text covers the
    // creation alone. Nothing is released here, so a test that builds a second set calls
    // ReleaseRenderTargets beforehand.
    std::string CreateTargets(const DeviceSettings& settings)
    {
        Device->SetDeviceSettings(settings);
        gltest::CapturedLog log;
        Device->CreateRenderTargets();
        return log.Take();
    }

    static GLint Integer(GLenum name)
    {
        // GL leaves the variable alone when it rejects a name, so the zero start gives a defined
        // result in that case.
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // The size of the framebuffer's colour image: cleared, then read one
    // pixel wider and higher; reads outside the image leave the bytes alone.
    static std::pair<uint32_t, uint32_t> MeasuredSize(uint32_t frameBuffer, uint32_t guessWidth, uint32_t guessHeight)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        // A scissor box or a masked channel would leave part of the image unwhitened and make it
        // measure too small. These calls go around the device and leave the framebuffer bound and
        // the clear colour white.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The extra column and row reveal an image that is too large. With a guess of 80 x 48 the
        // read covers 81 x 49: an 80-wide image gives 80, a 40-wide one gives 40, and anything
        // wider gives 81, which fails the comparison.
        const uint32_t w = guessWidth + 1, h = guessHeight + 1;
        // The buffer starts at zero because pixels outside the image are not written. Those zeros
        // are what ends the two counting loops.
        std::vector<uint8_t> pixels(size_t(w) * h * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        uint32_t width = 0, height = 0;
        // Width is counted along the first row and height down the first column, using the red
        // byte of each pixel. The bounds w and h keep the loops inside the buffer when the image
        // is larger than the guess.
        while (width < w && pixels[width * 4] == 255)
            ++width;
        while (height < h && pixels[size_t(height) * w * 4] == 255)
            ++height;
        return {width, height};
    }

    // Zero means that nothing is attached: the variable keeps its initial 0 if GL refuses to name
    // an object for an empty attachment point. The framebuffer stays bound afterwards.
    static GLuint AttachedName(uint32_t frameBuffer, GLenum attachment)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        return GLuint(name);
    }

    // Name 0 is refused explicitly, because binding 0 selects the default framebuffer, whose
    // status says nothing about a target that was never created.
    static bool Complete(uint32_t frameBuffer)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        return frameBuffer && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    RenderingDeviceOpenGLESiOS* Device = nullptr;
    // Init runs once, in SetUp, so its text is kept here for the tests that compare it with the
    // driver.
    std::string InitLog;
};

// Returns the rest of the line after the first occurrence of the prefix. In "Maximum vertex
// attributes: 16" followed by a newline, the result is "16". Without a closing newline the count
// is huge and substr stops at the end of the log. An absent prefix gives a text that matches no
// expected value, so the comparison fails readably.
std::string LineAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find(prefix);
    if (at == std::string::npos)
        return "(missing)";
    const size_t start = at + prefix.size();
    return log.substr(start, log.find('\n', start) - start);
}
}  // namespace

TEST_F(OpenGLESViewDeviceTest, InitLogsWhatTheDriverAdvertises)
{
    // These queries need a current context, which Init in SetUp left behind. The expected values
    // come straight from GL, so the test holds on any driver rather than for one fixed renderer.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(LineAfter(InitLog, "GL renderer: "), renderer);
    EXPECT_STREQ(Device->GetRendererName(), renderer);
    EXPECT_EQ(LineAfter(InitLog, "GL extensions "), extensions) << "the whole string on one line";
    EXPECT_EQ(LineAfter(InitLog, "Maximum texture size: "), std::to_string(Integer(GL_MAX_TEXTURE_SIZE)));
    EXPECT_EQ(LineAfter(InitLog, "Maximum vertex attributes: "), std::to_string(Integer(GL_MAX_VERTEX_ATTRIBS)));
    const GLint units = Integer(GL_MAX_TEXTURE_IMAGE_UNITS);
    EXPECT_EQ(LineAfter(InitLog, "Maximum pixel shader samplers: "), std::to_string(units));
    // The log reports the driver's number while the device caps its own count. With 32 units the
    // log says 32 and SamplerCount is 16; with 8 both are 8.
    EXPECT_EQ(Device->SamplerCount, uint32_t(std::min<GLint>(units, 16)));
    EXPECT_EQ(LineAfter(InitLog, "Number of vertex shader uniforms: "),
              std::to_string(Integer(GL_MAX_VERTEX_UNIFORM_VECTORS)));

    // Each probe says what the driver's own list says, token by token.
    std::set<std::string> tokens;
    // Splitting at white space compares whole names. A plain substring search would take
    // GL_EXT_sRGB_write_control for GL_EXT_sRGB.
    std::istringstream split(extensions);
    for (std::string token; split >> token;)
        tokens.insert(token);
    // Line stops just before the verdict, so LineAfter returns "found" or "not found" alone. Flag
    // is the device's own answer, which lets one row tie together the driver's list, the member
    // and the log.
    struct Probe
    {
        const char* Name;
        const char* Line;
        const char* Found;
        const char* Missing;
        bool Flag;
    };
    const Probe probes[] = {
        {"GL_EXT_discard_framebuffer", "Discard extension ", "found", "not found", Device->HasDiscardExtension},
        {"GL_EXT_sRGB", "SRGB extension ", "found", "not found", Device->HasSRGBExtension},
        {"GL_OES_packed_depth_stencil", "Packed depth stencil extension ", "found", "not found",
         Device->HasPackedDepthStencilExtension},
        {"GL_EXT_blend_minmax", "MinMax blend extension ", "found", "not found", Device->HasMinMaxBlendExtension},
        {"GL_EXT_shader_framebuffer_fetch", "Depth based softness ", "supported", "not supported",
         Device->HasFramebufferFetchExtension},
    };
    for (const Probe& probe : probes)
    {
        const bool advertised = tokens.count(probe.Name) != 0;
        EXPECT_EQ(probe.Flag, advertised) << probe.Name;
        EXPECT_EQ(LineAfter(InitLog, probe.Line), advertised ? probe.Found : probe.Missing) << probe.Name;
    }
    // Six lines are checked, one per stage and precision. The first letter picks the GL enum: 'V'
    // is the vertex stage, 'l' low, 'm' medium, otherwise high. A range of 127 and 127 must appear
    // as "127,127]" after the opening bracket, which is part of the prefix.
    for (const char* stage : {"VSH", "PSH"})
        for (const char* precision : {"lowp", "mediump", "highp"})
        {
            const std::string line = std::string(stage) + " " + precision + " float range: [";
            GLint range[2] = {-1, -1}, bits = 0;
            glGetShaderPrecisionFormat(stage[0] == 'V' ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                       precision[0] == 'l' ? GL_LOW_FLOAT : precision[0] == 'm' ? GL_MEDIUM_FLOAT : GL_HIGH_FLOAT,
                                       range, &bits);
            EXPECT_EQ(LineAfter(InitLog, line), std::to_string(range[0]) + "," + std::to_string(range[1]) + "]") << line;
        }
    // The view's drawable became its framebuffer, which the device draws to.
    EXPECT_NE(InitLog.find("Framebuffer size: 96x64"), std::string::npos) << InitLog;
    // A device without a drawable reports framebuffer 0, so a nonzero name shows that the view
    // supplied one.
    EXPECT_NE(Device->GetDefaultFramebuffer(), 0u);
    EXPECT_EQ(Device->GetDefaultFramebuffer(), EAGLViewStandin::GetFramebuffer());
    EXPECT_TRUE(Complete(Device->GetDefaultFramebuffer()));
}

TEST_F(OpenGLESViewDeviceTest, ANewDisplayModeGivesTheViewAFramebufferOfTheDrawablesSize)
{
    // Larger, then smaller than the drawable the device started with.
    const std::pair<uint32_t, uint32_t> sizes[] = {{144, 96}, {40, 24}};
    // The drawable is resized before the mode change, and the framebuffer name is read again after
    // it because the old name may no longer be valid. Growing and shrinking catch different
    // errors: a kept 96-wide image measures 96 instead of 144, and a kept 144-wide one measures 41
    // instead of 40.
    for (const auto& size : sizes)
    {
        EAGLViewStandin::SetDrawableSize(size.first, size.second);
        Device->SetDisplayMode(0, size.first, size.second, 0);
        const uint32_t view = Device->GetDefaultFramebuffer();
        EXPECT_TRUE(Complete(view)) << size.first;
        const auto measured = MeasuredSize(view, size.first, size.second);
        EXPECT_EQ(measured.first, size.first);
        EXPECT_EQ(measured.second, size.second);
    }
}

TEST_F(OpenGLESViewDeviceTest, RenderTargetsAreCompleteFramebuffersOfTheirKindsSizes)
{
    const std::string log = CreateTargets(Settings(true, true, true));
    EXPECT_NE(log.find("EnableFSE:1"), std::string::npos) << log;
    EXPECT_TRUE(Device->IsFSEEnabled());
    // Depth says whether the target must have the shared depth buffer attached; where it is false,
    // the attachment must be empty.
    struct Target
    {
        const char* Name;
        uint32_t FrameBuffer;
        GLTexture* Texture;
        uint32_t Width, Height;
        bool Depth;
    };
    const Target targets[] = {
        {"pre-effect", Device->PreFSEFrameBuffer, Device->PreFSETexture, kSceneWidth, kSceneHeight, true},
        {"post-effect", Device->PostFSEFrameBuffer, Device->PostFSETexture, kScreenWidth, kScreenHeight, false},
        {"outline", Device->OutlineFrameBuffer, Device->OutlineTexture, kSceneWidth, kSceneHeight, true},
        {"glow 0", Device->GlowFrameBuffers[0], Device->GlowTextures[0], kEffectWidth, kEffectHeight, false},
        {"glow 1", Device->GlowFrameBuffers[1], Device->GlowTextures[1], kEffectWidth, kEffectHeight, false},
        {"glow 2", Device->GlowFrameBuffers[2], Device->GlowTextures[2], kEffectWidth, kEffectHeight, false},
        {"blur 0", Device->BlurFrameBuffers[0], Device->BlurTextures[0], kEffectWidth, kEffectHeight, false},
        {"blur 1", Device->BlurFrameBuffers[1], Device->BlurTextures[1], kEffectWidth, kEffectHeight, false},
    };
    std::vector<GLuint> frameBuffers;
    for (const Target& target : targets)
    {
        // A null texture ends the test here, since its ResourceId is read two lines further on.
        ASSERT_NE(target.Texture, nullptr) << target.Name;
        EXPECT_TRUE(Complete(target.FrameBuffer)) << target.Name;
        // The colour attachment has to be the very texture the device holds, because later passes
        // sample that texture to read what was drawn.
        EXPECT_EQ(AttachedName(target.FrameBuffer, GL_COLOR_ATTACHMENT0), target.Texture->ResourceId) << target.Name;
        const auto size = MeasuredSize(target.FrameBuffer, target.Width, target.Height);
        EXPECT_EQ(size.first, target.Width) << target.Name;
        EXPECT_EQ(size.second, target.Height) << target.Name;
        const GLuint depth = AttachedName(target.FrameBuffer, GL_DEPTH_ATTACHMENT);
        EXPECT_EQ(depth, target.Depth ? Device->DepthRenderBuffer : 0u) << target.Name;
        if (target.Depth)
        {
            // With the packed extension one renderbuffer serves both depth and stencil, so both
            // attachment points name the same object. Without it the stencil has a renderbuffer of
            // its own.
            EXPECT_EQ(AttachedName(target.FrameBuffer, GL_STENCIL_ATTACHMENT),
                      Device->HasPackedDepthStencilExtension ? Device->DepthRenderBuffer : Device->StencilRenderBuffer);
        }
        frameBuffers.push_back(target.FrameBuffer);
    }
    // The second blur target is the one offered for reading, as it holds the result of the last
    // blur pass.
    EXPECT_EQ(Device->GetBlurTexture(), Device->BlurTextures[1]);
    // One depth buffer for the scene and outline targets.
    EXPECT_NE(Device->DepthRenderBuffer, 0u);

    // The one-channel fake-shadow target exists exactly when the driver renders to it.
    if (Device->FakeShadowsTexture)
    {
        EXPECT_TRUE(Complete(Device->FakeShadowsFrameBuffer));
        EXPECT_NE(log.find("8-bit framebuffer supported. Shadow rendering performance will improve."), std::string::npos);
        frameBuffers.push_back(Device->FakeShadowsFrameBuffer);
    }
    else
    {
        EXPECT_EQ(Device->FakeShadowsFrameBuffer, 0u);
        EXPECT_EQ(log.find("8-bit framebuffer supported"), std::string::npos);
    }

    // The names are copied while the members still hold them. After the release and the finish the
    // members are cleared, and GL can then be asked about the old objects only through these
    // copies.
    const GLuint depth = Device->DepthRenderBuffer;
    const GLuint blur = Device->BlurTextures[1]->ResourceId;
    Device->ReleaseRenderTargets();
    for (GLuint frameBuffer : frameBuffers)
        EXPECT_FALSE(glIsFramebuffer(frameBuffer));
    // The textures and the depth buffer are spares until a finish.
    EXPECT_TRUE(glIsRenderbuffer(depth));
    EXPECT_TRUE(glIsTexture(blur));
    // Finish is what really deletes the spares. Until then the names stay valid, which is why the
    // same two checks expect true before this call and false after it.
    Device->Finish();
    EXPECT_FALSE(glIsRenderbuffer(depth));
    EXPECT_FALSE(glIsTexture(blur));
    EXPECT_EQ(Device->PreFSETexture, nullptr);
    EXPECT_EQ(Device->PostFSEFrameBuffer, 0u);
    EXPECT_EQ(Device->OutlineTexture, nullptr);
    EXPECT_EQ(Device->GlowFrameBuffers[2], 0u);
    EXPECT_EQ(Device->BlurTextures[1], nullptr);
    EXPECT_EQ(Device->DepthRenderBuffer, 0u);
    EXPECT_EQ(Device->StencilRenderBuffer, 0u);
    EXPECT_EQ(Device->FakeShadowsTexture, nullptr);
}

// A reset recreates the targets from the spares of the release (the same
// texture and depth names; targets of one size and format are alike); a
// change of size makes new ones of the new size, and the spares nothing took
// are gone.
TEST_F(OpenGLESViewDeviceTest, RecreatedTargetsReuseTheReleasedOnesOfTheirSize)
{
    CreateTargets(Settings(true, true, false));
    // Names are gathered in a set because targets of one size may swap textures on recreation.
    // What counts is which names come back, not which member holds each.
    auto names = [this]() {
        std::set<GLuint> all = {Device->PreFSETexture->ResourceId, Device->PostFSETexture->ResourceId,
                                Device->OutlineTexture->ResourceId};
        for (GLTexture* texture : Device->GlowTextures)
            all.insert(texture->ResourceId);
        for (GLTexture* texture : Device->BlurTextures)
            all.insert(texture->ResourceId);
        return all;
    };
    const std::set<GLuint> first = names();
    const GLuint scene = Device->PreFSETexture->ResourceId, post = Device->PostFSETexture->ResourceId;
    const GLuint depth = Device->DepthRenderBuffer;
    // A texture another holder keeps is not the device's to reuse.
    GLTexture* held = Device->GlowTextures[0];
    // The extra reference keeps the texture alive through the release. Its name therefore stays
    // taken, and a new texture cannot receive it by chance, which the count of zero below relies
    // on.
    held->AddRef();
    const GLuint heldName = held->ResourceId;

    Device->ReleaseRenderTargets();
    CreateTargets(Settings(true, true, false));
    std::set<GLuint> again = names();
    EXPECT_EQ(Device->PreFSETexture->ResourceId, scene);
    EXPECT_EQ(Device->PostFSETexture->ResourceId, post);
    EXPECT_EQ(Device->DepthRenderBuffer, depth);
    EXPECT_EQ(again.count(heldName), 0u);
    std::set<GLuint> reused;
    for (GLuint name : again)
        if (first.count(name))
            reused.insert(name);
    // Each name comes back except the held one, which a new texture replaces. With eight names in
    // the first set, seven are found again.
    EXPECT_EQ(reused.size(), first.size() - 1);
    EXPECT_TRUE(Complete(Device->PreFSEFrameBuffer));
    EXPECT_EQ(AttachedName(Device->PreFSEFrameBuffer, GL_DEPTH_ATTACHMENT), depth);
    EXPECT_TRUE(glIsTexture(heldName));
    // The test gives up its reference only after checking that the texture outlived the device's
    // use of it.
    held->Release();

    DeviceSettings smaller = Settings(true, true, false);
    // Halving the scene size to 40 x 24 affects the targets of that size and their depth buffer.
    // The post-effect target follows the screen size, so its texture is still expected to be
    // reused.
    smaller.SceneWidth = kSceneWidth / 2;
    smaller.SceneHeight = kSceneHeight / 2;
    Device->ReleaseRenderTargets();
    CreateTargets(smaller);
    EXPECT_NE(Device->PreFSETexture->ResourceId, scene);
    EXPECT_FALSE(glIsTexture(scene));
    EXPECT_EQ(Device->PostFSETexture->ResourceId, post);
    EXPECT_FALSE(glIsRenderbuffer(depth));
    // The guess is deliberately the old size: a leftover 80 x 48 image would measure as such,
    // while the new one ends at 40 x 24.
    const auto size = MeasuredSize(Device->PreFSEFrameBuffer, kSceneWidth, kSceneHeight);
    EXPECT_EQ(size.first, kSceneWidth / 2);
    EXPECT_EQ(size.second, kSceneHeight / 2);
    EXPECT_TRUE(Complete(Device->PreFSEFrameBuffer));
}

TEST_F(OpenGLESViewDeviceTest, WithoutEffectsTheDepthBufferMovesToThePostEffectTarget)
{
    const std::string log = CreateTargets(Settings(false, true, false));
    EXPECT_NE(log.find("EnableFSE:0"), std::string::npos) << log;
    EXPECT_FALSE(Device->IsFSEEnabled());
    EXPECT_EQ(Device->PreFSETexture, nullptr);
    EXPECT_EQ(Device->PreFSEFrameBuffer, 0u);
    ASSERT_NE(Device->OutlineTexture, nullptr) << "outlines alone keep the outline target";
    EXPECT_TRUE(Complete(Device->OutlineFrameBuffer));
    // Without effects the scene is not drawn to a target of its own. The depth buffer belongs to
    // the post-effect target instead, so the outline target must be complete with colour alone.
    EXPECT_EQ(AttachedName(Device->OutlineFrameBuffer, GL_DEPTH_ATTACHMENT), 0u);
    EXPECT_NE(Device->DepthRenderBuffer, 0u);
    EXPECT_EQ(AttachedName(Device->PostFSEFrameBuffer, GL_DEPTH_ATTACHMENT), Device->DepthRenderBuffer);
    EXPECT_TRUE(Complete(Device->PostFSEFrameBuffer));
    EXPECT_EQ(Device->FakeShadowsTexture, nullptr);

    // Neither effects nor outlines: no outline target.
    Device->ReleaseRenderTargets();
    CreateTargets(Settings(false, false, false));
    EXPECT_EQ(Device->OutlineTexture, nullptr);
    EXPECT_EQ(Device->OutlineFrameBuffer, 0u);
    EXPECT_NE(Device->PostFSETexture, nullptr);
}

TEST_F(OpenGLESViewDeviceTest, EachPassBindsItsTargetViewportAndTextures)
{
    CreateTargets(Settings(true, true, false));
    const uint32_t view = Device->GetDefaultFramebuffer();
    const GLuint pre = Device->PreFSETexture->ResourceId, post = Device->PostFSETexture->ResourceId;
    const GLuint glow0 = Device->GlowTextures[0]->ResourceId, glow1 = Device->GlowTextures[1]->ResourceId;
    const GLuint blur0 = Device->BlurTextures[0]->ResourceId, outline = Device->OutlineTexture->ResourceId;
    // Textures lists the names expected on stages 0 to 2, with 0 for an empty stage. Clears tells
    // whether BeginPass wipes the target or keeps what is there.
    struct Row
    {
        uint32_t Pass;
        uint32_t FrameBuffer;
        uint32_t Width, Height;
        bool Clears;
        GLuint Textures[3];
    };
    // The rows show how images flow. The glow goes from the scene into glow 0, on to glow 1 and
    // back to glow 0; the blur goes from the post-effect image into blur 0 and then blur 1. No row
    // reads the texture it draws to, which would be a feedback loop with undefined results in GL.
    const Row rows[] = {
        {2, Device->PreFSEFrameBuffer, kSceneWidth, kSceneHeight, true, {0, 0, 0}},
        {3, Device->OutlineFrameBuffer, kSceneWidth, kSceneHeight, true, {0, 0, 0}},
        {4, view, kScreenWidth, kScreenHeight, true, {pre, glow0, outline}},
        {6, Device->PostFSEFrameBuffer, kScreenWidth, kScreenHeight, true, {pre, glow0, outline}},
        {7, view, kScreenWidth, kScreenHeight, true, {post, 0, 0}},
        {8, Device->GlowFrameBuffers[0], kEffectWidth, kEffectHeight, true, {pre, 0, 0}},
        {9, Device->GlowFrameBuffers[1], kEffectWidth, kEffectHeight, true, {glow0, 0, 0}},
        {10, Device->GlowFrameBuffers[0], kEffectWidth, kEffectHeight, true, {glow1, 0, 0}},
        {11, Device->BlurFrameBuffers[0], kEffectWidth, kEffectHeight, true, {post, 0, 0}},
        {12, Device->BlurFrameBuffers[1], kEffectWidth, kEffectHeight, true, {blur0, 0, 0}},
        {14, Device->OutlineFrameBuffer, kSceneWidth, kSceneHeight, true, {0, 0, 0}},
        {16, view, kScreenWidth, kScreenHeight, false, {0, 0, 0}},
        {25, view, kScreenWidth, kScreenHeight, true, {0, 0, 0}},
        {26, view, kScreenWidth, kScreenHeight, true, {0, 0, 0}},
    };
    // Four different values reveal swapped channels. As bytes they are 51, 102, 153 and 204, for
    // example 0.2 * 255 = 51, and these are the numbers compared further down.
    const float clearColor[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Pass);
        // Leave a texture on a stage that no pass uses, and a mark in the target.
        Device->SetTexture(5, Device->GlowTextures[2], 7);
        glBindFramebuffer(GL_FRAMEBUFFER, row.FrameBuffer);
        // The mark is magenta, with green at 0. Green tells the two outcomes apart: 0 means the
        // mark survived, while the clear colour would give 102.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The device skips calls whose state it believes is already set. After direct GL calls
        // that belief is stale, and BeginPass could leave out a bind or a clear colour it needs.
        Device->ForgetContextState();  // the mark went around the device

        Device->BeginPass(row.Pass, clearColor, 0);
        EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), row.FrameBuffer);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(GLuint(viewport[2]), row.Width);
        EXPECT_EQ(GLuint(viewport[3]), row.Height);
        // Pass 3 is judged by the depth-stencil state it selects, the other clearing passes by the
        // depth test being off. Pass 16 clears nothing and is not checked for either.
        if (row.Pass == 3)
        {
            EXPECT_EQ(Device->GetCurrentDepthStencilState(), Device->GetNoStencilDepthStencilState(0, 1));
        }
        else if (row.Clears)
        {
            EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        }

        // The read comes from the framebuffer that BeginPass left bound, so it also shows that the
        // clear reached the pass's own target.
        uint8_t pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (!row.Clears)
            EXPECT_EQ(pixel[1], 0) << "left as it was";
        else if (row.Pass == 25)
            EXPECT_EQ(pixel[0] + pixel[1] + pixel[2] + pixel[3], 0) << "cleared to zero whatever the colour";
        else
        {
            EXPECT_NEAR(pixel[0], 51, 1);
            EXPECT_NEAR(pixel[1], 102, 1);
            EXPECT_NEAR(pixel[2], 153, 1);
            EXPECT_NEAR(pixel[3], 204, 1);
        }

        const GLint activeStage = Integer(GL_ACTIVE_TEXTURE);  // the device's, put back below
        // Going up to stage 5 takes in the texture left there before the pass, which BeginPass
        // must have unbound.
        for (GLuint stage = 0; stage < 6; ++stage)
        {
            glActiveTexture(GL_TEXTURE0 + stage);
            const GLuint expected = stage < 3 ? row.Textures[stage] : 0;
            EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), expected) << "stage " << stage;
            // Wrap and filter settings belong to the bound texture. With nothing bound, the
            // queries would describe GL's default texture instead.
            if (!expected)
                continue;
            // Flags 7: clamped in u and v, linear filtering.
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
            EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
            EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
            EXPECT_EQ(value, GL_LINEAR);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
            EXPECT_EQ(value, GL_LINEAR);
        }
        glActiveTexture(GLenum(activeStage));
        Device->EndPass(row.Pass);
    }

    // A pass without a row only unbinds the textures.
    Device->SetTexture(0, Device->GlowTextures[2], 7);
    // This framebuffer is bound by hand so that the check can see whether BeginPass touches the
    // binding.
    glBindFramebuffer(GL_FRAMEBUFFER, Device->BlurFrameBuffers[0]);
    Device->BeginPass(19, clearColor, 0);
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), Device->BlurFrameBuffers[0]);
    const GLint activeStage = Integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    glActiveTexture(GLenum(activeStage));
    Device->EndPass(19);
}

// The frame of the post-effect copy, twice: the second sets only the clear
// colours that differ and binds the textures its pass reads; sampler
// parameters, masks, clear depth and stencil, viewports and the framebuffer
// binding query are already as the context has them.
TEST_F(OpenGLESViewDeviceTest, ARepeatedFrameSetsOnlyWhatItChanges)
{
    CreateTargets(Settings(true, true, false));
    // The two passes clear to different colours, so the clear colour must change within each
    // frame. That is why glClearColor is not among the functions expected to have no calls.
    const float sceneColor[4] = {0, 0, 1, 1}, viewColor[4] = {0, 0, 0, 0};
    auto frame = [&] {
        Device->BeginFrame(nullptr);
        Device->BeginPass(2, sceneColor, 0);
        Device->EndPass(2);
        Device->BeginPass(4, viewColor, 0);
        Device->EndPass(4);
        Device->ResetTextures();
    };
    // The first frame fills the device's record of the context, and its calls are dropped by the
    // reset. Only the second frame is counted.
    frame();
    GL::ResetCallCounts();
    frame();
    for (GL::Function f : {GL::FUNCTION_TexParameteri, GL::FUNCTION_ColorMask, GL::FUNCTION_DepthMask,
                           GL::FUNCTION_StencilMask, GL::FUNCTION_ClearDepthf, GL::FUNCTION_ClearStencil,
                           GL::FUNCTION_Enable, GL::FUNCTION_Disable, GL::FUNCTION_GetIntegerv, GL::FUNCTION_UseProgram})
        EXPECT_EQ(GL::GetCallCount(f), 0u) << "function " << f;
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Clear), 3u);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_BindFramebuffer), 3u) << "none, the scene target, the view";
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_BindTexture), 6u) << "three stages bound, three unbound";

    // What the context really holds after the cached frame.
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), Device->GetDefaultFramebuffer());
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The frame ended by unbinding its textures, so the pass is begun once more to have its inputs
    // bound for the checks. Reading the context matters here, because a count of zero would also
    // result from skipping a call that was needed.
    Device->BeginPass(4, viewColor, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), Device->PreFSETexture->ResourceId);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    Device->EndPass(4);
}

TEST_F(OpenGLESViewDeviceTest, WithoutAPreEffectTargetPass2DrawsToTheLetterboxedView)
{
    DeviceSettings settings = Settings(false, false, false);
    settings.UseLetterboxViewport = 1;
    // The box is centred in the 96 x 64 screen: 8 pixels on either side leave 80, and 4 above and
    // below leave 56.
    settings.ViewportX = 8;
    settings.ViewportY = 4;
    settings.ViewportWidth = 80;
    settings.ViewportHeight = 56;
    CreateTargets(settings);
    const float clearColor[4] = {0, 1, 0, 1};
    Device->BeginPass(2, clearColor, 0);
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), Device->GetDefaultFramebuffer());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{8, 4, 80, 56}));
    Device->EndPass(2);
}

TEST_F(OpenGLESViewDeviceTest, PassesPushAndPopTheirGroupMarkers)
{
    // Declared first so that it covers the whole test, including the assertions that passes 1 and
    // 30 raise near the end.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ RenderingDeviceOpenGLES.cpp", "pass<_countof(PassNames)"};
    CreateTargets(Settings(true, true, false));
    const float clearColor[4] = {0, 0, 0, 0};
    GL::ResetCallCounts();
    Device->BeginPass(16, clearColor, 0);
    Device->EndPass(16);
    Device->BeginPass(20, clearColor, 0);  // no name: an empty label
    Device->EndPass(20);
    // The unnamed pass pushes and pops like the named one, so the markers stay balanced whether or
    // not a label exists.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_PushGroupMarkerEXT), 2u);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_PopGroupMarkerEXT), 2u);
    EXPECT_STREQ(RenderingDeviceOpenGLESiOS::PassNames[0], "Forward scene geometry");
    EXPECT_STREQ(RenderingDeviceOpenGLESiOS::PassNames[6], "Glow vertical blut");
    EXPECT_STREQ(RenderingDeviceOpenGLESiOS::PassNames[17], "Ambient cube");
    EXPECT_STREQ(RenderingDeviceOpenGLESiOS::PassNames[18], "");

    // Passes 0 and 1 and numbers past the table are reported; nothing is pushed for the latter.
    gltest::CapturedLog log;
    Device->BeginPass(1, clearColor, 0);
    Device->EndPass(1);
    Device->BeginPass(30, clearColor, 0);
    Device->EndPass(30);
    const std::string text = log.Take();
    EXPECT_NE(text.find("false"), std::string::npos) << text;
    EXPECT_NE(text.find("pass<_countof(PassNames)"), std::string::npos) << text;
    // The counts run on from the two above. Pass 1 is reported but still pushes its marker, giving
    // three; pass 30 adds nothing, and its EndPass must not pop either.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_PushGroupMarkerEXT), 3u);
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_PopGroupMarkerEXT), 3u);
}

TEST_F(OpenGLESViewDeviceTest, PresentHandsTheFrameOverBeforeDiscardingIt)
{
    CreateTargets(Settings(true, true, false));
    // Capture has to be on before Present, or there would be no frame to copy back below.
    EAGLViewStandin::SetFrameCaptureEnabled(true);
    const float clearColor[4] = {0, 0, 0, 0};
    Device->BeginFrame(nullptr);
    Device->BeginPass(7, clearColor, 0);  // the view, cleared
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Device->EndPass(7);
    glBindFramebuffer(GL_FRAMEBUFFER, Device->PreFSEFrameBuffer);  // present binds the view itself

    GL::ResetCallCounts();
    // The counter is shared by the whole process, so the test compares against its value just
    // before the call.
    const uint32_t presented = EAGLViewStandin::GetPresentedFrameCount();
    EXPECT_TRUE(Device->Present(0));
    EXPECT_EQ(EAGLViewStandin::GetPresentedFrameCount(), presented + 1);
    // The order matters because a discard leaves the contents undefined. Depth and stencil can go
    // before the frame is handed over, but the colour only afterwards.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DiscardFramebufferEXT), Device->HasDiscardExtension ? 2u : 0u)
        << "depth and stencil before, everything after";
    std::vector<uint8_t> frame;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(frame, width, height));
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);
    // The indexing below depends on this size, four bytes per pixel. The orange clear should read
    // 255, about 128 (0.5 * 255 = 127.5, hence the tolerance) and 0, and the last byte of the
    // buffer is an alpha of 255.
    ASSERT_EQ(frame.size(), size_t(width) * height * 4);
    EXPECT_EQ(frame[0], 255);
    EXPECT_NEAR(frame[1], 128, 1);
    EXPECT_EQ(frame[2], 0);
    EXPECT_EQ(frame[frame.size() - 1], 255);

    // A view hook that binds a framebuffer of its own: the view's is bound
    // again for the discards, without asking the context what is bound.
    struct HookTarget
    {
        static void BindOther(uint32_t, uint32_t, uint32_t, void* user)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, *static_cast<uint32_t*>(user));
        }
    };
    uint32_t other = Device->PreFSEFrameBuffer;
    EAGLViewStandin::SetPresentHook(HookTarget::BindOther, &other);
    GL::ResetCallCounts();
    EXPECT_TRUE(Device->Present(0));
    EAGLViewStandin::SetPresentHook(nullptr, nullptr);
    // The count is checked before the test makes its own query of the binding, so that query
    // cannot be mistaken for one made by Present.
    EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_GetIntegerv), 0u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), Device->GetDefaultFramebuffer());
}

// This test stays outside the fixture because it needs a device started with no drawable.
// Framebuffer 0 marks that state. Present logs the refusal but returns true, so a caller cannot
// learn of it from the result.
TEST(OpenGLESDeviceWithoutViewTest, ARefusedPresentIsLoggedAndStillAnswersTrue)
{
    if (!EGLContextStandin::IsAvailable())
        GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    EAGLViewStandin::SetDrawableSize(0, 0);
    RenderingDeviceOpenGLESiOS device;
    ASSERT_TRUE(device.Init());
    EXPECT_EQ(device.GetDefaultFramebuffer(), 0u);
    gltest::CapturedLog log;
    EXPECT_TRUE(device.Present(0));
    const std::string text = log.Take();
    EXPECT_NE(text.find("Cannot present render buffer"), std::string::npos) << text;
    device.Close();
}

// A headless view that draws only the frames it reads back: an unseen frame
// draws nothing into the view or the targets the frame fills and uses up
// itself, but still into the blur targets, whose image later frames show;
// a captured frame is seen and drawn whole.
TEST_F(OpenGLESViewDeviceTest, AnUnseenFrameDrawsOnlyIntoTheTargetsKeptFromFrameToFrame)
{
    CreateTargets(Settings(true, true, false));
    EAGLViewStandin::SetUnseenFramesDrawn(false);
    struct PassCase
    {
        uint32_t Pass;
        const char* Target;
        bool KeptFromFrameToFrame;
    };
    const PassCase cases[] = {{2, "scene", false},  {4, "view", false},  {6, "post-effect", false},
                              {8, "glow", false},   {9, "glow 2", false}, {11, "blur", true},
                              {12, "blur 2", true}};
    const float clearColor[4] = {0, 0, 0, 0};
    for (bool captured : {false, true})
    {
        EAGLViewStandin::SetFrameCaptureEnabled(captured);
        EXPECT_EQ(Device->IsFrameSeen(), captured);
        // The device does not act on IsFrameSeen by itself here: the answer is handed back through
        // SetFrameUnseen, before BeginFrame, and holds for the passes that follow.
        Device->SetFrameUnseen(!Device->IsFrameSeen());
        Device->BeginFrame(nullptr);
        for (const PassCase& c : cases)
        {
            GL::ResetCallCounts();
            Device->BeginPass(c.Pass, clearColor, 0);
            Device->DrawPrimitive(PRIMITIVE_TRIANGLES, 0, 1);  // no program: draws nothing either way
            Device->EndPass(c.Pass);
            // Unseen, pass 2 expects no calls and pass 11 expects one; captured, both expect one.
            // The same number applies to the clear and to the draw call.
            const uint32_t expected = captured || c.KeptFromFrameToFrame ? 1u : 0u;
            EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_Clear), expected)
                << "pass " << c.Pass << " into the " << c.Target << " target, " << (captured ? "captured" : "unseen");
            EXPECT_EQ(GL::GetCallCount(GL::FUNCTION_DrawArrays), expected)
                << "pass " << c.Pass << " into the " << c.Target << " target, " << (captured ? "captured" : "unseen");
        }
        const uint32_t drawn = EAGLViewStandin::GetDrawnFrameCount();
        EXPECT_TRUE(Device->Present(0));
        // The flag is cleared after Present so that it does not carry over into the next round.
        Device->SetFrameUnseen(false);
        EXPECT_EQ(EAGLViewStandin::GetDrawnFrameCount(), drawn + (captured ? 1u : 0u));
    }
    // TearDown does not put this switch back, so the test does it itself; otherwise later tests
    // would run with unseen frames left undrawn.
    EAGLViewStandin::SetUnseenFramesDrawn(true);
    EXPECT_TRUE(Device->IsFrameSeen()) << "a view that draws every frame";
}
