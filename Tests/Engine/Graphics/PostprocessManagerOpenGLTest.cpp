// The mobile postprocess chain on Mesa: the project's GaussBlur, GlowSource,
// MobilePostprocess and MobilePostprocessOutlines shaders drawing into the
// OpenGL ES device's targets, read back and compared with the numpy chain of
// Tests/scripts/postprocess_reference.py; the orientation of every target;
// the pass order of the blurred-image refresh asked for from Lua; and the
// outline target rebuilt from stencil bits.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Tests/Engine/Graphics/PostprocessReference.h"
#include "Tests/Support/TestFiles.h"

using gltest::OnRenderThread;

namespace
{
// The reference command lines below repeat these sizes as the literals 256 144 and 128 72, so a
// change here has to be made there too.
const uint32_t kWidth = 256, kHeight = 144;  // effect targets 128 x 72

// The passes the chain begins, in order (render thread; read after a call).
std::vector<uint32_t> gPasses;

// The device the fixture's factory creates. It draws just as its base does and also notes the
// number of each pass, so that tests can check the order of passes.
class PassRecordingDevice : public RenderingDeviceOpenGLESiOS
{
public:
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override
    {
        // Scene passes sent by DrawScene land in the same list, so a test that looks at the order
        // clears it on the render thread right before the Run it is interested in.
        gPasses.push_back(pass);
        RenderingDeviceOpenGLESiOS::BeginPass(pass, clearColor, index);
    }
};

// Tightly packed RGBA bytes in the row order glReadPixels delivers. The files exchanged with the
// reference script are these bytes with no header, so both sides have to know the size beforehand.
struct Image
{
    uint32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // bottom row first

    // Turns a row counted from the top into the stored order. In a 256 x 144 image, At(16, 20)
    // reads row 123, which starts the pixel at byte (123 * 256 + 16) * 4 = 126016. Both
    // coordinates have to lie inside the image.
    const uint8_t* At(uint32_t x, uint32_t yFromTop) const { return &Rgba[(size_t(Height - 1 - yFromTop) * Width + x) * 4]; }
    bool Write(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Rgba.data()), std::streamsize(Rgba.size()));
        return bool(out);
    }
    // Returns false when the file cannot be opened or holds fewer than w * h * 4 bytes. Extra
    // bytes at the end go unnoticed. The buffer has its full size either way, with zeros where
    // nothing was read.
    bool Read(const std::string& path, uint32_t w, uint32_t h)
    {
        Width = w;
        Height = h;
        Rgba.assign(size_t(w) * h * 4, 0);
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(Rgba.data()), std::streamsize(Rgba.size()));
        return bool(in);
    }
};

// Render thread: the colour image of a framebuffer.
Image ReadFrameBuffer(uint32_t frameBuffer, uint32_t w, uint32_t h)
{
    Image image;
    image.Width = w;
    image.Height = h;
    image.Rgba.assign(size_t(w) * h * 4, 0);
    // The old binding is put back after the read, because tests read targets between the manager's
    // own draws on the same context.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    // Rows must follow each other without padding, since At computes offsets from Width * 4 alone.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return image;
}

// The largest difference over the colour channels (alpha too when asked).
int MaxDifference(const Image& a, const Image& b, bool alpha)
{
    // Only the length both images share is compared, so an empty image gives 0 and would pass a
    // tolerance check. Callers have to make sure that the sizes agree.
    int worst = 0;
    for (size_t i = 0; i < a.Rgba.size() && i < b.Rgba.size(); ++i)
    {
        // Every fourth byte is alpha. The tonemap tests leave it out and compare only the colour.
        if (!alpha && i % 4 == 3)
            continue;
        worst = std::max(worst, std::abs(int(a.Rgba[i]) - int(b.Rgba[i])));
    }
    return worst;
}

// The tests drop the returned text: the results arrive in the files named in the arguments, and
// the check on reading those files catches a run that wrote nothing.
std::string Reference(const std::string& arguments) { return PostprocessReference::Run(arguments); }

// Starts a whole renderer for each test with one fixed look, which ChainParameters repeats for the
// reference script. Tests send a scene, run the chain on the render thread and read the targets
// back. One test calls TearDown and SetUp itself to start again from another shader tree, so the
// pair has to work more than once on the same object.
class PostprocessManagerOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves Started false, so TearDown returns without touching a renderer that was
        // not started.
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        // The process id keeps the files of test processes that run at the same time apart.
        Prefix = "/tmp/brenil_postprocess_" + std::to_string(getpid()) + "_";
        // Set before Start, so that the device made there is the recording one.
        Rig.Factory = []() -> RenderingDeviceBase* { return new PassRecordingDevice(); };
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(SourceRoot, kWidth, kHeight, 1.0f);
        if (started)
        {
            // Quads are given in clip space.
            gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
            gSceneParameters.Init();
            gPostprocessManager.Init();
            gBrenilRenderer.CreateDeviceStates();
            // Waits until the work queued by the Init calls is done; only then does the log hold
            // every shader message it is searched for below.
            gBrenilRenderer.FlushTasks(true);
        }
        // The console has to write out what it still holds while stderr is captured, or late
        // messages would escape the search for shader errors.
        GameConsole::Flush();
        Log = testing::internal::GetCapturedStderr();
        Started = started;  // the tear-down stops what started, whatever fails below
        ASSERT_TRUE(started) << Rig.Error << "\n" << Log;
        ASSERT_EQ(Log.find("Cannot load shader"), std::string::npos) << Log;
        // Slots 32, 33 and 39 are the tonemap variants that the tests expect in LastTonemapSlot. A
        // slot that cannot be used stops the test here with the log, instead of showing up later
        // as an image difference.
        for (uint32_t slot : {0u, 1u, 15u, 32u, 33u, 35u, 37u, 39u})
            ASSERT_TRUE(gPostprocessManager.IsSlotUsable(slot)) << slot << "\n" << Log;
        Device = Rig.Device();
        // A known look: every value of the tonemap away from its neutral value.
        OnRenderThread([&] {
            // The parameters belong to the render thread, where Run reads them, so they are
            // changed there as well.
            SceneParametersWrapper* set = gSceneParameters.GetCurrentParams();
            ASSERT_NE(set, nullptr);
            ScenePostprocessParams& p = set->Postprocess;
            p.NonGlowColor = Vector(0.9f, 0.85f, 0.8f, 1.0f);
            p.GlowColor = Vector(1.0f, 0.5f, 0.25f, 1.0f);
            p.Exposition = 1.1f;
            p.TopColor = Vector(0.05f, 0.0f, 0.0f, 0.0f);
            p.BottomColor = Vector(0.0f, 0.0f, 0.06f, 0.0f);
            // This value and the next stand in ChainParameters as Contrast and Saturation,
            // DeviceValues[2] as SquareContrast, and the two GlowValues as Threshold and Softness.
            // An edit on one side only makes the reference images differ.
            p.ContrastValues[2] = 1.1f;
            p.ContrastValues[3] = 0.8f;
            p.DeviceValues[2] = 0.2f;
            p.DeviceValues[3] = 1.0f;
            p.VignetteStart = 0.3f;
            p.VignetteEnd = 0.9f;
            p.VignetteAspect = 0.8f;
            p.GlowValues[0] = 0.5f;
            p.GlowValues[1] = 2.0f;
        });
    }

    void TearDown() override
    {
        if (!Started)
            return;
        testing::internal::CaptureStderr();
        // The device states go first and the flush waits for them, before the managers close and
        // the rig stops the renderer beneath them.
        gBrenilRenderer.ReleaseDeviceStates();
        gBrenilRenderer.FlushTasks(true);
        gPostprocessManager.Close();
        // The manager is a global that outlives the test. Marks, outline colours and refresh
        // requests left in it would change the passes and the image of the next test.
        gPostprocessManager.ClearOutlineState();
        gPostprocessManager.OutlineParameters = OutlineParams();
        gPostprocessManager.BlurRefreshRequested = gPostprocessManager.BlurRefreshContinuous = 0;
        gSceneParameters.LoadLightmaps(nullptr, 255);
        gSceneParameters.Close();
        // The scene values the parameters left in the global renderer.
        OnRenderThread([] { gBrenilRenderer.GetSceneValues() = RendererSceneValues(); });
        Rig.Stop();
        // The chain's blend, mask and stencil states must not reach the next
        // test through the process's one context.
        if (EGLContextStandin::SetCurrentContext())
        {
            gltest::RestoreDefaultGLState();
            EGLContextStandin::ClearCurrentContext();
        }
        testing::internal::GetCapturedStderr();
        // A name can be in the list more than once, since the quality loop asks for the same files
        // twice. The second removal then finds nothing, and its result is ignored.
        for (const std::string& file : Files)
            std::remove(file.c_str());
    }

    // Notes the path before the file exists, so that TearDown removes it even when an assertion
    // ends the test early.
    std::string File(const std::string& name)
    {
        Files.push_back(Prefix + name);
        return Files.back();
    }

    // The scene: dark, a bright square, a red square at the top left.
    static void DrawScene(uint32_t pass)
    {
        static const float kDark[4] = {0.1f, 0.12f, 0.15f, 1.0f};
        glframe::SendBeginPass(pass, kDark);
        // Rectangles are left, top, right, bottom in clip space, with y up. On the 256 x 144 view
        // this one covers about x 115 to 166 and y 50 to 101 from the top; the red corner below
        // covers x 0 to 51 and y 0 to 43.
        static const float kSquare[4] = {-0.1f, 0.3f, 0.3f, -0.4f};
        static const float kBright[4] = {1.0f, 0.95f, 0.9f, 1.0f};
        glframe::SendQuad(STANDARDSHADER_SIMPLE, kSquare, kBright);
        static const float kCorner[4] = {-1.0f, 1.0f, -0.6f, 0.4f};
        static const float kRed[4] = {0.9f, 0.0f, 0.0f, 1.0f};
        glframe::SendQuad(STANDARDSHADER_SIMPLE, kCorner, kRed);
        glframe::SendEndPass(pass);
        // Tests read the target straight afterwards from the render thread, so the drawing has to
        // be complete on return.
        gBrenilRenderer.FlushTasks(true);
    }

    // Writes the look set in SetUp as JSON for the reference script and returns the file's path.
    // The string in extra is pasted in before the closing brace, so it must be empty or begin with
    // a comma. Only GlowBoost is derived from the quality: 1.0 above 1, otherwise 1.2.
    std::string ChainParameters(const std::string& pre, bool glow, uint32_t quality, const std::string& glowOut,
                                const std::string& viewOut, const std::string& extra = std::string())
    {
        float v1 = 0, v2 = 0;
        // The script receives the engine's own vignette terms, so an error in them would not show
        // in the image comparison; TonemapVariantsAndUniforms checks them against fixed numbers.
        PostprocessManager::ComputeVignette(0.3f, 0.9f, v1, v2);
        char json[2048];
        // The nine digits of %.9g are enough to read a float back unchanged, so rounding in the
        // text adds nothing to the differences measured.
        std::snprintf(json, sizeof(json),
                      "{\"Pre\": \"%s\", \"W0\": %u, \"H0\": %u, \"EW\": %u, \"EH\": %u, \"SW\": %u, \"SH\": %u, "
                      "\"Threshold\": 0.5, \"Softness\": 2.0, \"Quality\": %u, \"Glow\": %s, \"GlowOut\": \"%s\", "
                      "\"ViewOut\": \"%s\", \"NonGlow\": [0.9, 0.85, 0.8], \"Glow\": [1.0, 0.5, 0.25], "
                      "\"GlowBoost\": %s, \"Exposition\": 1.1, \"Top\": [0.05, 0, 0], \"Bottom\": [0, 0, 0.06], "
                      "\"Saturation\": 0.8, \"Contrast\": 1.1, \"SquareContrast\": 0.2, \"VignetteAspect\": 0.8, "
                      "\"V1\": %.9g, \"V2\": %.9g%s}",
                      pre.c_str(), kWidth, kHeight, kWidth / 2, kHeight / 2, kWidth, kHeight, quality,
                      glow ? "true" : "false", glowOut.c_str(), viewOut.c_str(), quality > 1 ? "1.0" : "1.2", v1, v2,
                      extra.c_str());
        const std::string path = File("chain.json");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the script opens it.
        std::ofstream(path) << json;
        return path;
    }

    glframe::FrameRig Rig;
    std::string SourceRoot = BRENIL_SOURCE_DIR;  // where the rig compiles the shader families from
    bool Started = false;
    RenderingDeviceOpenGLESiOS* Device = nullptr;
    std::string Log;
    std::string Prefix;
    std::vector<std::string> Files;
};
}  // namespace

TEST_F(PostprocessManagerOpenGLTest, ScreenBlurEqualsTheReferenceOfBothPasses)
{
    DrawScene(6);  // into the post-effect target
    Image source, blurred;
    OnRenderThread([&] {
        // Read before the blur, as it is the input the script has to start from.
        source = ReadFrameBuffer(Device->PostFSEFrameBuffer, kWidth, kHeight);
        gPostprocessManager.BlurScreenQuad(1, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
        blurred = ReadFrameBuffer(Device->BlurFrameBuffers[1], kWidth / 2, kHeight / 2);
        EXPECT_EQ(gPostprocessManager.GetBlurTexture(), Device->BlurTextures[1]);
        // Taken as scale and offset, the two numbers belong together: 0 to 1 becomes -0.01 to
        // 1.01, and the centre stays where it is, as 0.5 * 1.02 - 0.01 = 0.5.
        EXPECT_FLOAT_EQ(Device->BlurImageTransform[0], 1.02f);
        EXPECT_FLOAT_EQ(Device->BlurImageTransform[3], -0.01f);
    });
    const std::string sourceFile = File("source.raw"), blurredFile = File("blurred.raw");
    ASSERT_TRUE(source.Write(sourceFile));
    Reference("blur '" + sourceFile + "' 256 144 128 72 1.0 2.0 '" + blurredFile + "'");
    Image expected;
    ASSERT_TRUE(expected.Read(blurredFile, kWidth / 2, kHeight / 2));
    EXPECT_LE(MaxDifference(blurred, expected, true), 2);
    // The blur did something: the bright square's edge is soft.
    EXPECT_GT(MaxDifference(blurred, Image{kWidth / 2, kHeight / 2, std::vector<uint8_t>(blurred.Rgba.size(), 0)}, false),
              100);
}

TEST_F(PostprocessManagerOpenGLTest, GlowAndTonemapEqualTheReferenceChain)
{
    for (uint32_t quality : {2u, 1u})
    {
        SCOPED_TRACE(quality);
        Rig.Config.RendererConfig.GFXQualityLevel = quality;
        // The size does not change; the call is made so that the renderer takes up the quality
        // just written, which the next line verifies before anything is drawn.
        gBrenilRenderer.ChangeScreenResolution(0, kWidth, kHeight, true, false);
        ASSERT_EQ(gBrenilRenderer.GetCurrentScreenLayout().QualityLevel, quality);
        DrawScene(2);
        Image pre, glow, view;
        float boost = 0;
        uint32_t slot = 0, sceneFlags = 0;
        DeviceTexture* scene = nullptr;
        OnRenderThread([&] {
            // The scene is saved before Run, so that the script works on the very pixels this
            // frame starts from, including their rounding to 8 bits.
            pre = ReadFrameBuffer(Device->PreFSEFrameBuffer, kWidth, kHeight);
            gPostprocessManager.Run(0);  // no outline pass
            // Asked for right after Run, while stage 0 still has the texture and the sampler flags
            // of the tonemap's draw.
            scene = Device->GetStageTexture(0, &sceneFlags);
            glow = ReadFrameBuffer(Device->GlowFrameBuffers[0], kWidth / 2, kHeight / 2);
            view = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
            // Index 19 is the last component of the fifth four-float vector in the block.
            boost = gPostprocessManager.LastTonemapPixelBlock[4 * 4 + 3];
            slot = gPostprocessManager.LastTonemapSlot;
        });
        EXPECT_EQ(slot, 33u);
        // The scene target has the view's size: the tonemap read it by point,
        // and the reference below reads it at texel centres.
        EXPECT_EQ(scene, Device->PreFSETexture);
        EXPECT_EQ(sceneFlags & SAMPLER_FILTER_MASK, uint32_t(SAMPLER_FILTER_POINT));
        EXPECT_FLOAT_EQ(boost, quality > 1 ? 1.0f : 1.2f);
        const std::string preFile = File("pre.raw"), glowOut = File("glow.raw"), viewOut = File("view.raw");
        ASSERT_TRUE(pre.Write(preFile));
        const std::string parameters = ChainParameters(preFile, true, quality, glowOut, viewOut);
        Reference("chain '" + parameters + "'");
        Image expectedGlow, expectedView;
        ASSERT_TRUE(expectedGlow.Read(glowOut, kWidth / 2, kHeight / 2));
        ASSERT_TRUE(expectedView.Read(viewOut, kWidth, kHeight));
        EXPECT_LE(MaxDifference(glow, expectedGlow, false), 3);
        EXPECT_LE(MaxDifference(view, expectedView, false), 3);
        // The glow is there: the bright square's surroundings are lit.
        EXPECT_GT(glow.At(kWidth / 4 + 6, kHeight / 4)[0], 20);
    }
    Rig.Config.RendererConfig.GFXQualityLevel = 2;
    gBrenilRenderer.ChangeScreenResolution(0, kWidth, kHeight, true, false);
}

// The variant with zoom blur and RGB shift (slot 39): the shift follows the
// camera scale, the zoom pulls four fetches toward the centre.
TEST_F(PostprocessManagerOpenGLTest, ZoomBlurAndRGBShiftEqualTheReference)
{
    const float cameraScale = 12.0f, strength = 8.0f, blurred = 0.4f, source = 0.6f;
    gBrenilRenderer.SetCameraScale(cameraScale);
    DrawScene(2);
    gBrenilRenderer.SetCameraScale(cameraScale);
    // The scale is set through the renderer's tasks; without the wait, Run could still see the old
    // one and choose another slot.
    gBrenilRenderer.FlushTasks(true);
    Image pre, view;
    uint32_t slot = 0, sceneFlags = 0;
    OnRenderThread([&] {
        ScenePostprocessParams& p = gSceneParameters.GetCurrentParams()->Postprocess;
        p.ZoomBlurStrength = strength;
        p.ZoomBlurBlurredRatio = blurred;
        p.ZoomBlurSourceRatio = source;
        pre = ReadFrameBuffer(Device->PreFSEFrameBuffer, kWidth, kHeight);
        gPostprocessManager.Run(0);
        Device->GetStageTexture(0, &sceneFlags);
        view = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        slot = gPostprocessManager.LastTonemapSlot;
        // Set back within the same lambda, so that no later frame of this test is zoomed.
        p.ZoomBlurStrength = 0.0f;
    });
    // Put back before the assertions, because a failing ASSERT leaves the test and the global
    // renderer would keep the scale.
    gBrenilRenderer.SetCameraScale(0.0f);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_EQ(slot, 39u);
    // The shifted and zoomed fetches fall between texels: read linearly.
    EXPECT_EQ(sceneFlags & SAMPLER_FILTER_MASK, uint32_t(SAMPLER_FILTER_LINEAR));
    const std::string preFile = File("pre.raw"), glowOut = File("glow.raw"), viewOut = File("view.raw");
    ASSERT_TRUE(pre.Write(preFile));
    // With a scale of 12, r is 0.01111. The horizontal shift is multiplied by 144 / 256, giving
    // 0.00625, so that it is the same distance in pixels both ways: 0.00625 * 256 = 1.6 and
    // 0.01111 * 144 = 1.6. The zoom term is 8 * -0.005 = -0.04.
    const float r = cameraScale / 1080.0f;
    char extra[256];
    std::snprintf(extra, sizeof(extra), ", \"Shift\": [%.9g, %.9g], \"Zoom\": [%.9g, %.9g, %.9g]",
                  r * float(kHeight) / float(kWidth), r, strength * -0.005f, blurred, source);
    Reference("chain '" + ChainParameters(preFile, true, 2, glowOut, viewOut, extra) + "'");
    Image expectedView;
    ASSERT_TRUE(expectedView.Read(viewOut, kWidth, kHeight));
    EXPECT_LE(MaxDifference(view, expectedView, false), 3);
}

namespace
{
// A source tree whose shader sources are the shipped ones without their
// "precision highp float;" lines: the pixel shaders at the default medium
// precision of Common.glh, as the postprocess passes were written before.
std::string MediumPrecisionCopy(const std::string& root)
{
    namespace fs = std::filesystem;
    // The root must be a fresh one: making the Tools link throws when that name already exists.
    const fs::path source = fs::path(BRENIL_SOURCE_DIR) / "SampleData/common/Shaders";
    const fs::path target = fs::path(root) / "SampleData/common/Shaders";
    fs::create_directories(target);
    // Only the shaders are copied. The link lets the new root also serve for whatever is looked up
    // under Tools.
    fs::create_directory_symlink(fs::path(BRENIL_SOURCE_DIR) / "Tools", fs::path(root) / "Tools");
    // The iterator yields a directory before its contents, so the target directory exists by the
    // time its files are written.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source))
    {
        const fs::path out = target / fs::relative(entry.path(), source);
        if (entry.is_directory())
        {
            fs::create_directories(out);
            continue;
        }
        std::ifstream in(entry.path());
        std::ofstream copy(out);
        std::string line;
        // The comparison in the loop is for the whole line, so an indented precision statement, or
        // one with anything behind it, is copied like any other text.
        while (std::getline(in, line))
            if (line != "precision highp float;")
                copy << line << "\n";
    }
    return root;
}
}  // namespace

// The passes' pixel shaders run at full precision, which Mesa's software
// rasteriser computes without converting to and from half floats: the image
// of a scene of many colours (glow above the threshold, vignette, contrast,
// outlines of two groups) is the one the medium-precision shaders drew,
// within two of 255 per channel.
TEST_F(PostprocessManagerOpenGLTest, FullPrecisionPassesDrawTheMediumPrecisionImage)
{
    // Called once for each start of the renderer. It reaches Device through the fixture, so the
    // second call uses the device that the new SetUp stored.
    auto frame = [&]() {
        static const float kDark[4] = {0.1f, 0.12f, 0.15f, 1.0f};
        glframe::SendBeginPass(2, kDark);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 9; ++j)
            {
                // A grid of 16 x 9 cells of 16 x 16 pixels each, so the edges of the cells fall on
                // pixel borders. The first cell is -1, 1, -0.875, 0.778.
                const float rect[4] = {-1.0f + i / 8.0f, 1.0f - j / 4.5f, -1.0f + (i + 1) / 8.0f, 1.0f - (j + 1) / 4.5f};
                // Red grows with the column, green with the row, and blue jumps from cell to cell:
                // for i = 3 and j = 2 it is (21 + 6) % 11 = 5, hence 0.5.
                const float color[4] = {i / 15.0f, j / 8.0f, float((i * 7 + j * 3) % 11) / 10.0f, 1.0f};
                glframe::SendQuad(STANDARDSHADER_SIMPLE, rect, color);
            }
        glframe::SendEndPass(2);
        gBrenilRenderer.FlushTasks(true);
        Image view;
        OnRenderThread([&] {
            // Stencil bits 1 and 3 under two rectangles, marked for outlines.
            static const float kRects[2][4] = {{-0.6f, 0.5f, -0.1f, -0.3f}, {0.2f, 0.2f, 0.7f, -0.6f}};
            static const float kGrey[4] = {0.4f, 0.4f, 0.4f, 1.0f};
            glBindFramebuffer(GL_FRAMEBUFFER, Device->PreFSEFrameBuffer);
            Device->SetViewportForRenderTarget(RENDERTARGET_SCENE);
            for (uint32_t k = 0; k < 2; ++k)
            {
                DepthStencilStateDesc desc;
                // Masks 2 and 8 are bits 1 and 3. The reference value is 255 and the operation
                // replaces, so the mask alone decides which bit is set, and the others keep their
                // value. The tiles are marked below with 0x0A, the sum of both masks.
                desc.StencilWriteMask = uint8_t(k == 0 ? 2 : 8);
                desc.PassOp = STENCILOP_REPLACE;
                DeviceDepthStencilState* state = Device->GetDepthStencilState(desc);
                Device->SetStencilReference(255);
                Device->SetDepthStencilState(state);
                glframe::DrawSimpleQuad(&gBrenilRenderer, STANDARDSHADER_SIMPLE, kRects[k], kGrey);
                // The state is taken off the device before its reference is given back, so that
                // the device is not left with a released state.
                Device->SetDepthStencilState(nullptr);
                state->Release();
            }
            gPostprocessManager.OutlineParameters.ColorHostile = HDRColor(255, 51, 25, 255, 1.0f);
            gPostprocessManager.OutlineParameters.ColorFriendly = HDRColor(25, 255, 76, 204, 1.0f);
            gPostprocessManager.ClearOutlineState();
            // The box spans clip space from -1 to 1 under an identity matrix, so it covers the
            // whole view. Marks come after the clearing and before BuildTileIndices, and Run comes
            // last.
            gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-1, -1, 0, 1), Vector(1, 1, 0, 1)), Matrix::ONE, 0x0A);
            gPostprocessManager.BuildTileIndices();
            gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
            view = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        });
        return view;
    };
    const Image full = frame();
    const std::string root = Prefix + "medium";
    MediumPrecisionCopy(root);
    // The shader families are compiled at the start, so a new source root only has an effect after
    // a full stop and start. The framework's own TearDown at the end then stops the second
    // renderer.
    TearDown();
    SourceRoot = root;
    SetUp();
    const Image medium = frame();
    // Done before the assertions, so that a failure leaves no tree behind. The Tools entry is
    // removed as a link; remove_all does not follow it into the real directory.
    std::filesystem::remove_all(root);
    // MaxDifference looks only at the shared length, so the sizes are checked on their own first.
    ASSERT_EQ(full.Rgba.size(), medium.Rgba.size());
    EXPECT_LE(MaxDifference(full, medium, false), 2);
    // The image is no flat colour: the quads, their glow and the edges show.
    EXPECT_GT(MaxDifference(full, Image{kWidth, kHeight, std::vector<uint8_t>(full.Rgba.size(), 0)}, false), 200);
}

TEST_F(PostprocessManagerOpenGLTest, TonemapVariantsAndUniforms)
{
    // One look and the tonemap slot it has to lead to. In the last row 0.1 of green is the only
    // glow colour, which is enough for slot 33 instead of 32. In the first row the black glow also
    // overrides the zoom and the camera scale.
    struct Case
    {
        Vector Glow;
        float Zoom, CameraScale;
        uint32_t Slot;
    };
    const Case cases[] = {
        {Vector(0, 0, 0, 1), 0.5f, 3.0f, 32},  // black glow: no glow, no zoom, no shift
        {Vector(1, 1, 1, 1), 0.5f, 3.0f, 39},
        {Vector(0, 0.1f, 0, 1), 0.0f, 0.0f, 33},
    };
    for (const Case& c : cases)
    {
        gBrenilRenderer.SetCameraScale(c.CameraScale);
        // Creation-queue calls wait for every task written before them.
        gBrenilRenderer.FlushTasks(true);
        uint32_t slot = 0;
        std::vector<float> vertex, pixel;
        std::vector<uint32_t> passes;
        OnRenderThread([&] {
            SceneParametersWrapper* set = gSceneParameters.GetCurrentParams();
            set->Postprocess.GlowColor = c.Glow;
            set->Postprocess.ZoomBlurStrength = c.Zoom;
            set->Postprocess.VignetteStart = 0.0f;
            set->Postprocess.VignetteEnd = 0.1f;
            gPasses.clear();
            gPostprocessManager.Run(0);
            passes = gPasses;
            slot = gPostprocessManager.LastTonemapSlot;
            // Copied out on the render thread, because the next Run fills the manager's blocks
            // again. The 44 floats are eleven vectors of four.
            vertex.assign(gPostprocessManager.LastTonemapVertexBlock, gPostprocessManager.LastTonemapVertexBlock + 44);
            pixel.assign(gPostprocessManager.LastTonemapPixelBlock, gPostprocessManager.LastTonemapPixelBlock + 44);
        });
        EXPECT_EQ(slot, c.Slot);
        const bool glow = c.Slot != 32;
        EXPECT_EQ(std::count(passes.begin(), passes.end(), 8u), glow ? 1 : 0);
        EXPECT_EQ(passes.back(), 4u);
        // Vignette 0 / 0.1 / 0.8.
        EXPECT_FLOAT_EQ(pixel[20], -5.0f);
        EXPECT_FLOAT_EQ(pixel[21], 10.0f);
        // Two scales and two offsets from the aspect 0.8: 2 * 0.8, 2 / 0.8, -0.8 and -1 / 0.8.
        // Applied to coordinates from 0 to 1 they give -0.8 to 0.8 across and -1.25 to 1.25 down,
        // so the middle of the view comes out at 0.
        const float vignette[4] = {1.6f, 2.5f, -0.8f, -1.25f};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(vertex[24 + size_t(i)], vignette[i]) << i;
        if (c.Slot == 39)
        {
            // The same formulas as in the zoom test: r is 0.002778, the horizontal shift 0.002778
            // * 0.5625 = 0.0015625, and the zoom term 0.5 * -0.005 = -0.0025.
            const float r = 3.0f / 1080.0f;
            EXPECT_FLOAT_EQ(vertex[20], r * float(kHeight) / float(kWidth));
            EXPECT_FLOAT_EQ(vertex[21], r);
            EXPECT_FLOAT_EQ(vertex[8], 0.5f * -0.005f);
        }
    }
    gBrenilRenderer.SetCameraScale(0.0f);
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(PostprocessManagerOpenGLTest, TheTopLeftStaysTopLeftOnEveryPath)
{
    // Probes one point and its mirror image near the bottom: (12, 14) and (12, 129) in the view,
    // (6, 7) and (6, 64) in the blur target. The red square covers only the upper one, so an image
    // flipped on its way fails both conditions. The wide limits leave room for the tonemap and the
    // blur.
    auto redAtTopLeft = [](const Image& image) {
        const uint8_t* topLeft = image.At(image.Width / 20, image.Height / 10);
        const uint8_t* bottomLeft = image.At(image.Width / 20, image.Height - 1 - image.Height / 10);
        return topLeft[0] > 100 && topLeft[1] < 60 && bottomLeft[0] < 60;
    };
    DrawScene(2);
    Image direct, refreshed, image, blur;
    // Both runs read the one scene drawn above, so any difference between their images comes from
    // the refresh alone.
    OnRenderThread([&] {
        // No vignette over the corner.
        gSceneParameters.GetCurrentParams()->Postprocess.VignetteStart = 0.0f;
        gSceneParameters.GetCurrentParams()->Postprocess.VignetteEnd = 0.1f;
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
        direct = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        gPostprocessManager.BlurRefreshContinuous = 1;
        gPostprocessManager.BlurRefreshSigma = 1.0f;
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
        // Switched off in the same lambda, so that no other frame refreshes the image.
        gPostprocessManager.BlurRefreshContinuous = 0;
        refreshed = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        image = ReadFrameBuffer(Device->PostFSEFrameBuffer, kWidth, kHeight);
        blur = ReadFrameBuffer(Device->BlurFrameBuffers[1], kWidth / 2, kHeight / 2);
    });
    EXPECT_TRUE(redAtTopLeft(direct));
    EXPECT_TRUE(redAtTopLeft(refreshed));
    EXPECT_TRUE(redAtTopLeft(blur));
    // A refreshing frame shows on the screen the very image it blurs, pixel
    // for pixel, and the one a frame without the refresh shows.
    EXPECT_EQ(MaxDifference(refreshed, image, true), 0);
    EXPECT_EQ(MaxDifference(refreshed, direct, true), 0);
}

TEST_F(PostprocessManagerOpenGLTest, RefreshRequestsFromLuaOrderThePasses)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    gBrenilRenderer.FlushTasks(true);
    // A black glow keeps the glow pass, number 8, out of the lists, which leaves the refresh as
    // the only thing that varies.
    OnRenderThread([&] { gSceneParameters.GetCurrentParams()->Postprocess.GlowColor = Vector(0, 0, 0, 1); });
    auto frame = [&]() {
        // The script's calls are tasks; the frame below waits for them.
        gBrenilRenderer.FlushTasks(true);
        std::vector<uint32_t> passes;
        OnRenderThread([&] {
            // Cleared and copied in the same render thread call as the Run, so the list holds the
            // passes of this one frame.
            gPasses.clear();
            gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
            passes = gPasses;
        });
        return passes;
    };
    EXPECT_EQ(gLua.Execute("gPostprocessManager:RequestBlurredImageRefresh(2)"), 1);
    // The image has the view's size: the screen gets the tonemap again
    // (pass 4) rather than the image's copy (pass 7).
    EXPECT_EQ(frame(), (std::vector<uint32_t>{6, 11, 12, 9, 10, 4}));
    // A single request is used up by one frame: this second frame must not begin pass 6 again.
    const std::vector<uint32_t> after = frame();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), 4u);
    EXPECT_EQ(std::count(after.begin(), after.end(), 6u), 0);

    EXPECT_EQ(gLua.Execute("gPostprocessManager:EnableBlurredImageRefreshing(true)"), 1);
    // The lasting refresh needs no new request, so two frames in a row have to show it. Passes 9
    // and 10, which the single request with 2 had, do not appear here.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frame(), (std::vector<uint32_t>{6, 11, 12, 4})) << i;
    EXPECT_EQ(gLua.Execute("gPostprocessManager:EnableBlurredImageRefreshing(false)"), 1);
    EXPECT_EQ(frame().back(), 4u);
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(PostprocessManagerOpenGLTest, OutlinesComeFromTheStencilBitsAndEdgeTheImage)
{
    // Four quads, each writing one stencil bit (1 to 4) into the scene.
    DrawScene(2);
    OnRenderThread([&] {
        static const float kRects[4][4] = {
            {-0.8f, -0.2f, -0.5f, -0.7f}, {-0.3f, -0.2f, 0.0f, -0.7f}, {0.2f, 0.6f, 0.5f, 0.1f}, {0.6f, -0.2f, 0.9f, -0.7f}};
        static const float kGrey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        // Bound by hand and not through a pass, so nothing is cleared and the quads are added to
        // the scene already drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, Device->PreFSEFrameBuffer);
        Device->SetViewportForRenderTarget(RENDERTARGET_SCENE);
        for (uint32_t bit = 1; bit <= 4; ++bit)
        {
            DepthStencilStateDesc desc;
            // Masks 2, 4, 8 and 16 in turn, each letting the reference value 255 set just its own
            // bit. Together they are 0x1E, the value the tiles are marked with below.
            desc.StencilWriteMask = uint8_t(1u << bit);
            desc.PassOp = STENCILOP_REPLACE;
            DeviceDepthStencilState* state = Device->GetDepthStencilState(desc);
            Device->SetStencilReference(255);
            Device->SetDepthStencilState(state);
            glframe::DrawSimpleQuad(&gBrenilRenderer, STANDARDSHADER_SIMPLE, kRects[bit - 1], kGrey);
            Device->SetDepthStencilState(nullptr);
            state->Release();
        }
    });

    Image base, outline, final, unmarkedGroups;
    uint32_t draws = 0;
    std::vector<uint32_t> plainPasses, outlinedPasses, noGroupPasses;
    // Starts as the opposite of the expected result, like the count below, so the checks pass only
    // if the manager's values were really copied.
    bool noGroupTargetDrawn = true;
    uint32_t noGroupDraws = 1;
    OnRenderThread([&] {
        gPostprocessManager.ClearOutlineState();
        gPasses.clear();
        // Taken before the tiles are marked. This image is the background for the script's edges
        // and the measure for the frame without outline groups.
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);  // nothing marked: the plain image
        plainPasses = gPasses;
        base = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-1, -1, 0, 1), Vector(1, 1, 0, 1)), Matrix::ONE, 0x1E);
        gPostprocessManager.BuildTileIndices();
        gPasses.clear();
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
        outlinedPasses = gPasses;
        draws = gPostprocessManager.LastOutlineDrawCount;
        // Read before the next ClearOutlineState, as the later comparison needs the stencil groups
        // of this frame.
        outline = ReadFrameBuffer(Device->OutlineFrameBuffer, kWidth, kHeight);
        final = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        // Tiles marked only with bits of no outline group: the outline target
        // is neither cleared nor redrawn, and the edges it still holds from
        // the frame before are not drawn.
        gPostprocessManager.ClearOutlineState();
        // 0x21 is bits 0 and 5, both outside the four group bits 1 to 4, so there are marked tiles
        // but no group to draw.
        gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-1, -1, 0, 1), Vector(1, 1, 0, 1)), Matrix::ONE, 0x21);
        gPostprocessManager.BuildTileIndices();
        gPasses.clear();
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
        noGroupPasses = gPasses;
        noGroupTargetDrawn = gPostprocessManager.LastOutlineTargetDrawn;
        noGroupDraws = gPostprocessManager.LastOutlineDrawCount;
        unmarkedGroups = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
        // Marks the groups again for the RenderOutlines calls at the end of the test, which would
        // otherwise find no group in the tiles.
        gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-1, -1, 0, 1), Vector(1, 1, 0, 1)), Matrix::ONE, 0x1E);
        gPostprocessManager.BuildTileIndices();
    });
    // The outline target's pass only when a group is marked.
    EXPECT_EQ(std::count(plainPasses.begin(), plainPasses.end(), 14u), 0);
    EXPECT_EQ(std::count(outlinedPasses.begin(), outlinedPasses.end(), 14u), 1);
    EXPECT_EQ(std::count(noGroupPasses.begin(), noGroupPasses.end(), 14u), 0);
    EXPECT_FALSE(noGroupTargetDrawn);
    EXPECT_EQ(noGroupDraws, 0u);
    EXPECT_EQ(MaxDifference(unmarkedGroups, base, false), 0);
    // Group 1 green, 2 red, 3 blue, 4 alpha; nothing outside the quads.
    struct Probe
    {
        float X, Y;  // clip
        uint8_t Rgba[4];
    };
    // The first four points are the centres of the four quads in the order of their bits; the last
    // lies above all of them.
    const Probe probes[] = {{-0.65f, -0.45f, {0, 255, 0, 0}},
                            {-0.15f, -0.45f, {255, 0, 0, 0}},
                            {0.35f, 0.35f, {0, 0, 255, 0}},
                            {0.75f, -0.45f, {0, 0, 0, 255}},
                            {0.0f, 0.9f, {0, 0, 0, 0}}};
    for (const Probe& p : probes)
    {
        // Clip to pixels with y counted from the top: the first probe gives x = 0.175 * 256 =
        // 44.8, cut to 44, and y = 0.725 * 144 = 104.4, cut to 104.
        const uint32_t x = uint32_t((p.X * 0.5f + 0.5f) * kWidth), y = uint32_t((0.5f - p.Y * 0.5f) * kHeight);
        const uint8_t* got = outline.At(x, y);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got[c], p.Rgba[c]) << p.X << "," << p.Y << " channel " << c;
    }
    EXPECT_EQ(draws, 1u);

    const std::string outlineFile = File("outline.raw"), baseFile = File("base.raw"), out = File("edges.raw");
    ASSERT_TRUE(outline.Write(outlineFile));
    ASSERT_TRUE(base.Write(baseFile));
    // This test sets no outline colours, so the three triples have to equal the defaults, which
    // TearDown restores after a test that changed them.
    Reference("edges '" + outlineFile + "' 256 144 '" + baseFile + "' 256 144 1,0,0 0,1,0 0,0,1 0.5 '" + out + "'");
    Image expected;
    ASSERT_TRUE(expected.Read(out, kWidth, kHeight));
    EXPECT_LE(MaxDifference(final, expected, false), 3);
    EXPECT_GT(MaxDifference(final, base, false), 100) << "the edges are drawn";

    // A viewport of 1025 pixels or more draws the edges twice, the second
    // time a whole pixel out.
    float offsets[2][4] = {};
    OnRenderThread([&] {
        static const float kZero[4] = {};
        for (int i = 0; i < 2; ++i)
        {
            Device->BeginPass(4, kZero, 0);
            // Only the recorded width is changed; the target keeps its 256 pixels. That is enough
            // to test both sides of the limit without a large target.
            Device->CurrentViewportSizeX = i == 0 ? 1024 : 1025;
            gPostprocessManager.RenderOutlines(true, false, false);
            // Packs the counts into decimal digits. The value is 1 from the check above, then 11
            // after one draw at 1024, then 112 after two draws at 1025.
            draws = draws * 10 + gPostprocessManager.LastOutlineDrawCount;
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            // Reads the uniform from the program still in use after the last draw. For the wide
            // viewport that is the second draw, hence a whole pixel, 1 / 1025, and not the half
            // pixel seen at 1024.
            glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "OutlineUVOffset"), offsets[i]);
            Device->EndPass(4);
        }
    });
    EXPECT_EQ(draws, 112u);
    EXPECT_FLOAT_EQ(offsets[0][0], 0.5f / 1024.0f);
    EXPECT_FLOAT_EQ(offsets[1][0], 1.0f / 1025.0f);
    EXPECT_FLOAT_EQ(offsets[1][3], -1.0f / float(kHeight));
}

namespace
{
// A game's overlay in the glow target's alpha: its left half fully dark, and
// the dark colour handed to the tonemap.
class DarkLeftHalfDelegate : public GameDelegate
{
public:
    bool WantsGlowPass() override { return true; }
    void OnGlowSourceRendered() override
    {
        // The size comes from GL, so the half is right for whatever target the manager has bound
        // at this moment.
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // glClear ignores the viewport but obeys the scissor box and the colour mask. The two
        // together limit the clear to the left half and to alpha, so the glow colours stay as they
        // were drawn.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, viewport[2] / 2, viewport[3]);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Without this the passes that follow would write nothing but alpha.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (!scissor)
            glDisable(GL_SCISSOR_TEST);
    }
    // Puts the dark colour into the fourth vector of the pixel block. As bytes it is 51, 25.5 and
    // 12.75, which the test expects as 51, 26 and 13 with a tolerance of 2.
    void AdjustPostprocessParams(Vector*, Vector* pixel) override { pixel[3] = Vector(0.2f, 0.1f, 0.05f, 1.0f); }
};
}  // namespace

// The glow target's alpha darkens the picture toward the colour the game
// hands in; where it is 0 (what the glow source leaves) the picture is the
// one without a game's overlay.
TEST_F(PostprocessManagerOpenGLTest, TheGlowAlphaDarkensTowardTheGamesColour)
{
    DarkLeftHalfDelegate overlay;
    Image plain, darkened;
    DrawScene(2);
    OnRenderThread([&] {
        gPostprocessManager.Run(0);
        plain = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
    });
    gBrenilRenderer.SetGameDelegate(&overlay);
    // The same scene is sent again, so the overlay is the only difference between the two images.
    DrawScene(2);
    OnRenderThread([&] {
        gPostprocessManager.Run(0);
        darkened = ReadFrameBuffer(Device->GetDefaultFramebuffer(), kWidth, kHeight);
    });
    // The overlay is a local object. The flush makes sure that the render thread has let go of it
    // before the test returns and destroys it.
    gBrenilRenderer.SetGameDelegate(nullptr);
    gBrenilRenderer.FlushTasks(true);
    for (uint32_t y : {20u, 72u, 120u})
    {
        // Column 16 is in the darkened half. At y = 20 it is inside the red square, yet the dark
        // colour must come out there too, since an alpha of 1 replaces the picture completely.
        // Columns 200 and 240 are in the other half, where alpha is 0.
        const uint8_t* left = darkened.At(16, y);
        EXPECT_NEAR(left[0], 51, 2) << y;
        EXPECT_NEAR(left[1], 26, 2) << y;
        EXPECT_NEAR(left[2], 13, 2) << y;
        for (uint32_t x : {200u, 240u})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(darkened.At(x, y)[c], plain.At(x, y)[c], 2) << x << " " << y;
    }
}
