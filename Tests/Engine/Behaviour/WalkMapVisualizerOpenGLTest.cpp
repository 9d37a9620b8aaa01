// The walk-map visualiser on Mesa: the path's points drawn by the OpenGL ES
// device with the project's "Simple" shaders, read back with glReadPixels. OpenGL ES has no fixed point
// size, so the size reaches the vertex program as a uniform.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
const int kSize = 64;

bool TestSimpleShaders(bool vertexColor, ShaderObject*& vertexShader, ShaderObject*& pixelShader)
{
    const ShaderDefinition& d =
        gShaderManager.StandardShaderDefinitions[vertexColor ? STANDARDSHADER_SIMPLE_VERTEX_COLOR : STANDARDSHADER_SIMPLE];
    vertexShader = d.VertexShader;
    pixelShader = d.PixelShader;
    return vertexShader && pixelShader;
}

class WalkMapVisualizerOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(BRENIL_SOURCE_DIR, kSize, kSize, 1.0f);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << Rig.Error << "\n" << log;
        BrenilRendererHooks hooks = BrenilRenderer::GetHooks();
        hooks.GetSimpleShaders = &TestSimpleShaders;
        BrenilRenderer::SetHooks(hooks);
    }
    void TearDown() override { Rig.Stop(); }

    glframe::FrameRig Rig;
};

float* CopyPoints(const std::vector<float>& xyz)
{
    auto* block = static_cast<float*>(CountedMalloc(xyz.size() * sizeof(float)));
    std::memcpy(block, xyz.data(), xyz.size() * sizeof(float));
    return block;
}
}  // namespace

TEST_F(WalkMapVisualizerOpenGLTest, PathPointsAreRedSquaresOfSizeSeven)
{
    WalkMapVisualizer visualizer;
    // Two points on pixel centres: world (0.15625, 0, 0.15625) lands on the window
    // point (32.5, 32.5), world (-4.84375, 0, 5.15625) on (16.5, 48.5).
    const std::vector<float> path = {0.15625f, 0, 0.15625f, -4.84375f, 0, 5.15625f};
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    OnRenderThread([&] {
        // Seen from above into a grey target: world x and z from -10 to 10
        // fill the viewport, every point at depth 0.5.
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        static const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->BeginPass(2, kGrey, 0);
        Matrix view = Matrix::ONE;
        view.v[0] = Vector(0.1f, 0.0f, 0.0f, 0.0f);
        view.v[1] = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        view.v[2] = Vector(0.0f, 0.1f, 0.0f, 0.0f);
        view.v[3] = Vector(0.0f, 0.0f, 0.5f, 1.0f);
        gBrenilRenderer.SetCameraMatrices(view, Matrix::ONE, Matrix::ONE, false);
        gBrenilRenderer.UpdatePerFrameUniforms();
        device->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
        visualizer.Execute(device, WalkMapVisualizer::OPERATION_PATH, CopyPoints(path), 2);
        visualizer.Execute(device, WalkMapVisualizer::OPERATION_DRAW, nullptr, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->EndPass(2);
        visualizer.Execute(device, WalkMapVisualizer::OPERATION_SAMPLES, nullptr, 0);
        EXPECT_FALSE(visualizer.HasBuffers());
    });
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize * 4);
    // A point of size 7 centred on the centre of pixel c covers the pixels
    // c - 3 ... c + 3 on both axes.
    auto expectedRed = [](int x, int y) {
        const int centres[2][2] = {{32, 32}, {16, 48}};
        for (const auto& c : centres)
            if (x >= c[0] - 3 && x <= c[0] + 3 && y >= c[1] - 3 && y <= c[1] + 3)
                return true;
        return false;
    };
    int red = 0, wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
            const bool isRed = p[0] == 255 && p[1] == 0 && p[2] == 0;
            const bool isGrey = p[0] == 128 && p[1] == 128 && p[2] == 128;
            red += isRed ? 1 : 0;
            if (expectedRed(x, y) ? !isRed : !isGrey)
                ++wrong;
        }
    EXPECT_EQ(red, 2 * 49);
    EXPECT_EQ(wrong, 0);
}
