// The OpenGL ES layer on Mesa: the extension probe and its log, the limits,
// and the settings it keeps.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

TEST(RenderingDeviceOpenGLESExtensionTest, OnlyWholeTokensCount)
{
    struct Case
    {
        const char* List;
        const char* Name;
        bool Found;
    };
    const Case cases[] = {
        {"GL_A GL_EXT_sRGB GL_B", "GL_EXT_sRGB", true},
        {"GL_EXT_sRGB", "GL_EXT_sRGB", true},
        {"GL_A GL_EXT_sRGB", "GL_EXT_sRGB", true},
        {"GL_EXT_sRGB_write_control GL_A", "GL_EXT_sRGB", false},  // a token that continues after the name
        {"GL_XGL_EXT_sRGB", "GL_EXT_sRGB", false},
        {"GL_EXT_sRG", "GL_EXT_sRGB", false},
        {"", "GL_EXT_sRGB", false},
        {nullptr, "GL_EXT_sRGB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderingDeviceOpenGLES::HasExtension(c.List, c.Name), c.Found) << (c.List ? c.List : "(none)");
}

TEST(RenderingDeviceOpenGLESTest, InitLogsTheProbeAndTheLimits)
{
    if (!EGLContextStandin::IsAvailable())
        GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    RenderingDeviceOpenGLESiOS device;
    EXPECT_EQ(device.SupportedPostprocessPaths, 2u);
    gltest::CapturedLog log;
    ASSERT_TRUE(device.Init());
    const std::string text = log.Take();
    // Mesa has these extensions, but not the sRGB one.
    for (const char* line : {"GL renderer: llvmpipe", "GL extensions GL_", "Maximum texture size: ",
                             "Maximum vertex attributes: ", "Maximum pixel shader samplers: ", "Discard extension found",
                             "SRGB extension not found", "Packed depth stencil extension found",
                             "MinMax blend extension found", "Depth based softness supported",
                             "Number of binary shader formats: ", "Number of vertex shader uniforms: ",
                             "VSH lowp float range: [", "PSH lowp float range: [", "VSH mediump float range: [",
                             "PSH mediump float range: [", "VSH highp float range: [", "PSH highp float range: ["})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(device.SamplerCount, 16u) << "the driver offers more; the device serves 16";
    EXPECT_FALSE(device.SupportsSRGB());
    EXPECT_TRUE(device.SupportsMinMaxBlend());
    EXPECT_TRUE(device.SupportsDepthBasedSoftness());
    EXPECT_TRUE(device.IsMobileDevice());
    EXPECT_FALSE(device.HasUnitDepthScale());
    EXPECT_TRUE(device.FlipsTextureY());
    EXPECT_TRUE(device.UsesSymmetricClipDepth());
    EXPECT_STRNE(device.GetRendererName(), "");

    // Without the sRGB extension the settings lose SRGB; no quality above 1, no shadow maps.
    DeviceSettings settings;
    settings.SRGB = 1;
    settings.QualityAbove1 = settings.QualityAbove2 = 1;
    settings.ShadowMapSize = 1024;
    settings.ScreenWidth = 640;
    device.SetDeviceSettings(settings);
    EXPECT_EQ(device.GetDeviceSettings().SRGB, 0);
    EXPECT_EQ(device.GetDeviceSettings().QualityAbove1, 0);
    EXPECT_EQ(device.GetDeviceSettings().QualityAbove2, 0);
    EXPECT_EQ(device.GetDeviceSettings().ShadowMapSize, 0u);
    EXPECT_EQ(device.GetDeviceSettings().ScreenWidth, 640u);
    device.Close();
}

// The noise of the game's rendering hook, against values worked out by hand
// from its hash (n = x ^ (x << 13), low 31 bits of n(n^2 15731 + 789221) +
// 1376312589) and its smoothing.
TEST(IntegerNoiseTest, HashSmoothingAndOctaves)
{
    IntegerNoiseGenerator noise;
    EXPECT_FLOAT_EQ(noise.Frequency, 1.0f);
    EXPECT_FLOAT_EQ(noise.Amplitude, 1.0f);
    EXPECT_FLOAT_EQ(noise.Persistence, 0.5f);
    EXPECT_EQ(noise.OctaveCount, 8u);
    EXPECT_FLOAT_EQ(noise.Scale, 0.03125f);

    struct HashCase
    {
        int32_t X;
        float Value;
    };
    for (const HashCase& c : {HashCase{0, -0.28179098f}, HashCase{1, -0.22637305f}, HashCase{-1, 0.90012629f},
                              HashCase{2, 0.29363288f}, HashCase{7, 0.12306252f}})
        EXPECT_NEAR(IntegerNoise1(noise, c.X), c.Value, 1e-6f) << c.X;

    // At an integer: the value smoothed with its neighbours; between two, a
    // linear blend of both.
    EXPECT_NEAR(IntegerNoise2(noise, 0.0f), 0.02754282f, 1e-6f);
    EXPECT_NEAR(IntegerNoise2(noise, 2.25f), 0.04225911f, 1e-6f);

    // Octaves at x = 32 (scale 1/32): Noise2(1), then half of Noise2(2).
    noise.OctaveCount = 0;
    EXPECT_FLOAT_EQ(IntegerNoise3(noise, 32.0f), 0.0f);
    noise.OctaveCount = 1;
    EXPECT_NEAR(IntegerNoise3(noise, 32.0f), -0.11022605f, 1e-6f);
    noise.OctaveCount = 2;
    EXPECT_NEAR(IntegerNoise3(noise, 32.0f), -0.09726261f, 1e-6f);
}
