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
