// The standard postprocess chain on Mesa, through an OpenGL ES device that
// calls itself a full (not mobile) device: the lookup tables uploaded into
// their textures and read back against the numpy rows of
// Tests/scripts/postprocess_reference.py, the order and indices of the
// chain's passes, the values of the FXAA, RGB-shift, zoom-blur, tonemap and
// ambient-occlusion passes. The project ships no standard shader family, so
// those passes draw nothing and only their values are checked; the glow
// passes draw with the project's shaders.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Graphics/OpenGLResources.h"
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
const uint32_t kWidth = 256, kHeight = 144;

// (pass, index) of every BeginPass, in order (render thread).
std::vector<std::pair<uint32_t, uint32_t>> gStandardPasses;

class FullDevice : public RenderingDeviceOpenGLESiOS
{
public:
    // Only the passes both chains share are loaded: the standard families
    // are not in the project's shader set.
    FullDevice() { SupportedPostprocessPaths = 0; }
    bool IsMobileDevice() override { return false; }
    bool SupportsExtraPostprocessEffect() override { return true; }
    void BeginPass(uint32_t pass, const float clearColor[4], uint32_t index) override
    {
        gStandardPasses.emplace_back(pass, index);
        RenderingDeviceOpenGLESiOS::BeginPass(pass, clearColor, index);
    }
};

// Render thread: the texels of a one-row RGBA texture, in memory order B, G,
// R, A as the lookup rows are built.
std::vector<uint8_t> ReadLookupRow(DeviceTexture* texture, uint32_t width)
{
    std::vector<uint8_t> rgba(size_t(width) * 4, 0);
    const GLTexture* own = static_cast<const GLTexture*>(texture);
    if (!own || !own->ResourceId)
        return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, own->ResourceId, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(width), 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &frameBuffer);
    if (!complete)
        return {};
    for (size_t i = 0; i < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

std::string Reference(const std::string& arguments) { return PostprocessReference::Run(arguments); }

class PostprocessStandardChainOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        Dir = TestSupport::MakeTempDir("brenil_standard_gl");
        Rig.Factory = []() -> RenderingDeviceBase* { return new FullDevice(); };
        Rig.Config.RendererConfig.GFXQualityLevel = 3;
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(BRENIL_SOURCE_DIR, kWidth, kHeight, 1.0f);
        if (started)
        {
            gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
            gSceneParameters.Init();
            gPostprocessManager.Init();
            gBrenilRenderer.CreateDeviceStates();
            gBrenilRenderer.FlushTasks(true);
        }
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        Started = started;
        ASSERT_TRUE(started) << Rig.Error << "\n" << log;
        ASSERT_TRUE(gPostprocessManager.IsSlotUsable(POSTPROCESSSLOT_GLOW_SOURCE)) << log;
        ASSERT_TRUE(gPostprocessManager.IsSlotUsable(POSTPROCESSSLOT_GAUSS_BLUR)) << log;
        ASSERT_EQ(gBrenilRenderer.GetCurrentScreenLayout().QualityLevel, 3u);
    }

    void TearDown() override
    {
        if (Started)
        {
            testing::internal::CaptureStderr();
            gBrenilRenderer.ReleaseDeviceStates();
            gBrenilRenderer.FlushTasks(true);
            gPostprocessManager.Close();
            gSceneParameters.LoadLightmaps(nullptr, 255);
            gSceneParameters.Close();
            OnRenderThread([] { gBrenilRenderer.GetSceneValues() = RendererSceneValues(); });
            Rig.Stop();
            if (EGLContextStandin::SetCurrentContext())
            {
                gltest::RestoreDefaultGLState();
                EGLContextStandin::ClearCurrentContext();
            }
            testing::internal::GetCapturedStderr();
        }
        if (!Dir.empty())
            TestSupport::RunCommand("rm -rf '" + Dir + "'");
    }

    std::string WriteTable(const char* name, const Vector* table, uint32_t count)
    {
        const std::string path = Dir + "/" + name;
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(&table[0].x, sizeof(float), size_t(count) * 4, file);
            std::fclose(file);
        }
        return path;
    }

    std::vector<uint8_t> ReferenceRow(const char* name, const Vector* table, uint32_t count)
    {
        const std::string out = Dir + "/" + name + ".row";
        Reference("lut " + std::to_string(count) + " '" + WriteTable(name, table, count) + "' " + std::to_string(count) +
                  " '" + out + "'");
        std::vector<uint8_t> bytes(size_t(count) * 4, 0);
        if (FILE* file = std::fopen(out.c_str(), "rb"))
        {
            EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
            std::fclose(file);
        }
        return bytes;
    }

    glframe::FrameRig Rig;
    bool Started = false;
    std::string Dir;
};
}  // namespace

TEST_F(PostprocessStandardChainOpenGLTest, LookupTablesReachTheirTexturesAndThePassesCountDown)
{
    static Vector tone[SCENEPARAMS_TONEMAPPING_ENTRIES], color[SCENEPARAMS_COLORLOOKUP_ENTRIES];
    for (uint32_t i = 0; i < SCENEPARAMS_TONEMAPPING_ENTRIES; ++i)
    {
        const float t = float(i) / 1023.0f;
        tone[i] = Vector(t * 1.2f - 0.1f, std::sqrt(t), 1.0f - t, 1.0f);
    }
    for (uint32_t i = 0; i < SCENEPARAMS_COLORLOOKUP_ENTRIES; ++i)
    {
        const float t = float(i) / 63.0f;
        color[i] = Vector(t * t, 0.5f, t, 0.5f * t);
    }

    std::vector<std::pair<uint32_t, uint32_t>> passes;
    std::vector<uint8_t> toneRow, colorRow;
    float rgbShift[8] = {}, zoom[12] = {}, fxaa[28] = {}, vertex[72] = {}, pixel[56] = {};
    uint32_t slot = 0, firstCurrent = 0, secondCurrent = 0;
    bool dirtyAfter = true;
    OnRenderThread([&] {
        SceneParametersWrapper* set = gSceneParameters.GetCurrentParams();
        ASSERT_NE(set, nullptr);
        ScenePostprocessParams& p = set->Postprocess;
        std::copy(tone, tone + SCENEPARAMS_TONEMAPPING_ENTRIES, p.ToneMapping);
        std::copy(color, color + SCENEPARAMS_COLORLOOKUP_ENTRIES, p.ColorLookup);
        p.FXAAEnabled = true;
        p.ZoomBlurStrength = 0.4f;
        p.ZoomBlurBlurredRatio = 0.7f;
        p.ZoomBlurSourceRatio = 0.3f;
        for (float& v : p.ColorShift)
            v = 0.25f;
        p.ColorMultipliers[1] = Vector(0.5f, 1.0f, 1.0f, 1.0f);
        p.TopColor = Vector(0.2f, 0.4f, 0.6f, 0.0f);
        p.ContrastValues[0] = 1.3f;  // local contrast on

        ASSERT_NE(gPostprocessManager.ToneLookup.Textures[0], nullptr);
        ASSERT_NE(gPostprocessManager.ColorLookup.Textures[1], nullptr);
        firstCurrent = gPostprocessManager.ToneLookup.Current;
        // An outlined object over the whole screen, in group 1.
        gPostprocessManager.ClearOutlineState();
        gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-1, -1, 0, 1), Vector(1, 1, 0, 1)), Matrix::ONE, 0x02);
        gPostprocessManager.BuildTileIndices();
        gStandardPasses.clear();
        gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS | POSTPROCESSFLAG_FXAA_ALLOWED);
        gPostprocessManager.ClearOutlineState();
        passes = gStandardPasses;
        secondCurrent = gPostprocessManager.ToneLookup.Current;
        dirtyAfter = gPostprocessManager.ToneLookup.Dirty || gPostprocessManager.ColorLookup.Dirty;
        toneRow = ReadLookupRow(gPostprocessManager.ToneLookup.Textures[gPostprocessManager.ToneLookup.Current], 1024);
        colorRow = ReadLookupRow(gPostprocessManager.ColorLookup.Textures[gPostprocessManager.ColorLookup.Current], 64);
        slot = gPostprocessManager.LastStandardSlot;
        std::copy(gPostprocessManager.LastRGBShiftBlocks, gPostprocessManager.LastRGBShiftBlocks + 8, rgbShift);
        std::copy(gPostprocessManager.LastZoomBlurBlocks, gPostprocessManager.LastZoomBlurBlocks + 12, zoom);
        std::copy(gPostprocessManager.LastFXAABlock, gPostprocessManager.LastFXAABlock + 28, fxaa);
        std::copy(gPostprocessManager.LastStandardVertexBlock, gPostprocessManager.LastStandardVertexBlock + 72, vertex);
        std::copy(gPostprocessManager.LastStandardPixelBlock, gPostprocessManager.LastStandardPixelBlock + 56, pixel);
    });

    // The outline target from the stencil (a group is marked), the glow
    // source, two glow blurs, then the final pass with its count of passes
    // and FXAA, RGB shift and two zoom-blur passes counting down.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {14, 0}, {8, 0}, {9, 0}, {10, 0}, {9, 0}, {10, 0}, {4, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}};
    EXPECT_EQ(passes, expected);
    EXPECT_NE(firstCurrent, secondCurrent);
    EXPECT_FALSE(dirtyAfter);

    // Both rows as uploaded equal the reference rows.
    const std::vector<uint8_t> toneExpected = ReferenceRow("tone", tone, 1024);
    const std::vector<uint8_t> colorExpected = ReferenceRow("color", color, 64);
    ASSERT_EQ(toneRow.size(), toneExpected.size()) << "the tone lookup texture cannot be read back";
    ASSERT_EQ(colorRow.size(), colorExpected.size()) << "the colour lookup texture cannot be read back";
    int worst = 0;
    for (size_t i = 0; i < toneRow.size(); ++i)
        worst = std::max(worst, std::abs(int(toneRow[i]) - int(toneExpected[i])));
    for (size_t i = 0; i < colorRow.size(); ++i)
        worst = std::max(worst, std::abs(int(colorRow[i]) - int(colorExpected[i])));
    EXPECT_EQ(worst, 0);

    // Full effects, local contrast and FXAA: variant 1 + 2 + 8.
    EXPECT_EQ(slot, 16u + 11u);
    EXPECT_FLOAT_EQ(vertex[12], 0.1f);  // top colour x no-blur correction
    EXPECT_FLOAT_EQ(vertex[13], 0.4f);
    EXPECT_FLOAT_EQ(vertex[52], 0.5f);  // ScreenNeutralColor
    EXPECT_FLOAT_EQ(pixel[8], 1.3f);    // LocalContrastParams
    // RGB shift: d = 0 + 0.25, s = 2 h1 / 1080 d over the screen size.
    const float s = 2.0f * float(kHeight) / 1080.0f * 0.25f;
    EXPECT_FLOAT_EQ(rgbShift[0], 1.0f);
    EXPECT_FLOAT_EQ(rgbShift[4], s / float(kWidth));
    EXPECT_FLOAT_EQ(rgbShift[5], s / float(kHeight));
    // Zoom blur: the second UV term divides the viewport width.
    EXPECT_FLOAT_EQ(zoom[1], float(kWidth) / float(kHeight));
    EXPECT_FLOAT_EQ(zoom[4], 0.4f * -0.005f);
    EXPECT_FLOAT_EQ(zoom[8], 0.7f);
    EXPECT_FLOAT_EQ(zoom[9], 0.3f);
    EXPECT_FLOAT_EQ(fxaa[0], 1.0f / float(kWidth));
    EXPECT_FLOAT_EQ(fxaa[13], 8.0f / float(kHeight));

    // Without full effects: one final pass, the plain variant.
    OnRenderThread([&] {
        gStandardPasses.clear();
        gPostprocessManager.Run(0);
        passes = gStandardPasses;
        slot = gPostprocessManager.LastStandardSlot;
    });
    EXPECT_EQ(passes, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}}));
    EXPECT_EQ(slot, 16u);
}

TEST_F(PostprocessStandardChainOpenGLTest, AmbientOcclusionPreparesWithTheLayoutsHeight)
{
    std::vector<std::pair<uint32_t, uint32_t>> passes;
    float block[36] = {}, blur[12] = {}, p0 = 0, p1 = 0;
    OnRenderThread([&] {
        ScenePostprocessParams& p = gSceneParameters.GetCurrentParams()->Postprocess;
        p.SSAORadius = 12.0f;
        p.SSAOIntensity = 0.8f;
        p.SSAOColor = Vector(0.2f, 0.3f, 0.4f, 1.0f);
        p.SSAODecreaseWithLighting = 0.6f;
        // The light buffer's passes draw over the screen's viewport.
        static_cast<RenderingDeviceOpenGLESiOS*>(gBrenilRenderer.GetDevice())->SetViewportForRenderTarget(RENDERTARGET_SCREEN);
        gStandardPasses.clear();
        gPostprocessManager.RenderSSAO();
        passes = gStandardPasses;
        std::copy(gPostprocessManager.LastSSAOPrepareBlock, gPostprocessManager.LastSSAOPrepareBlock + 36, block);
        std::copy(gPostprocessManager.LastSSAOBlurBlock, gPostprocessManager.LastSSAOBlurBlock + 12, blur);
        p0 = gBrenilRenderer.GetCameraState().Projection.v[0].x;
        p1 = gBrenilRenderer.GetCameraState().Projection.v[1].y;
    });
    // No SSAO family: the prepare pass begins and draws nothing, the blur
    // passes need both of theirs.
    EXPECT_EQ(passes, (std::vector<std::pair<uint32_t, uint32_t>>{{21, 0}}));
    char arguments[160];
    std::snprintf(arguments, sizeof(arguments), "ssao %u 12 0.8 %u %u %.9g %.9g", kHeight, kWidth, kHeight, p0, p1);
    const std::vector<double> expected = PostprocessReference::Numbers(Reference(arguments));
    ASSERT_EQ(expected.size(), 36u);
    for (size_t i = 0; i < 36; ++i)
        EXPECT_NEAR(block[i], expected[i], 1e-6 + std::fabs(expected[i]) * 1e-5) << i;
    EXPECT_FLOAT_EQ(blur[2], 0.6f);
    EXPECT_FLOAT_EQ(blur[4], 0.8f);
    EXPECT_FLOAT_EQ(blur[10], 0.4f);
}
