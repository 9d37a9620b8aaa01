// Particles drawn by the OpenGL ES device on Mesa with the project's
// "Particle" shaders: one camera-facing quad covers the pixels its corners
// project to, and a system too large for the frame's buffer is skipped while
// the next one still draws.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
const uint32_t kSize = 128;

void PlaceParticles(ParticleSystemContext* c, const std::vector<Vector>& positions)
{
    c->TimeBase = c->ContextTime;
    for (uint32_t i = 0; i < positions.size(); ++i)
    {
        Particle p{};
        p.BirthTime = -0.5f;
        p.DeathTime = 10.0f;
        p.InverseLife = 0.1f;
        p.Position[0] = positions[i].x;
        p.Position[1] = positions[i].y;
        p.Position[2] = positions[i].z;
        c->ParticleAt(c->RunStart + i) = p;
    }
    c->LiveCount = uint32_t(positions.size());
}
}  // namespace

TEST(ParticleSystemOpenGL, QuadsCoverTheirProjectionAndOversizedSystemsAreSkipped)
{
    if (!EGLContextStandin::IsAvailable())
        GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    const uint32_t savedRendered = gProjectConfig.MaxRenderedParticles;
    gProjectConfig.MaxRenderedParticles = 4;  // 320 bytes a frame
    glframe::FrameRig rig;
    testing::internal::CaptureStderr();
    const bool started = rig.Start(BRENIL_SOURCE_DIR, kSize, kSize, 1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    gProjectConfig.MaxRenderedParticles = savedRendered;
    ASSERT_TRUE(started) << rig.Error << "\n" << log;
    // Identity camera: clip space is world space.
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);

    // Opaque white quads of 0.5 x 0.5 around the particle (no texture:
    // the untextured sampler reads black, so the colour comes out black).
    ParticleSystem d;
    d.BlendingMode = BLEND_NONE;
    d.AlphaTestMode = PARTICLEALPHATEST_NONE;
    d.Fog = false;
    d.SpawnRate = 0.0f;
    d.Shape = Vector(0.5f, 0.5f, 0.0f, 0.0f);
    d.Anchor = Vector(0.25f, 0.75f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        d.NodeSizes[i] = 1.0f;
        d.NodeColors[i] = HDRColor(255, 255, 255, 255, 1.0f);
    }
    d.TextureFileName.Set("");
    testing::internal::CaptureStderr();
    d.CreatePipelineState(false);
    const std::string shaderLog = testing::internal::GetCapturedStderr();
    ASSERT_NE(d.GetVertexShaderResource(), nullptr) << shaderLog;
    ParticleSystemContext* big = ParticleSystemContext::Construct(d, Matrix::ONE, 0, 0);
    ParticleSystemContext* small = ParticleSystemContext::Construct(d, Matrix::ONE, 0, 0);
    gBrenilRenderer.FlushTasks(true);

    std::vector<uint8_t> pixels;
    bool pipelines = false;
    int32_t bigOffset = 0;
    gltest::OnRenderThread([&] {
        pipelines = big->GetPipelineState() && small->GetPipelineState();
        RenderingDeviceOpenGLESiOS* device = rig.Device();
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        device->BeginPass(2, kWhite, 0);
        // Five particles do not fit into four quads' room: none is drawn.
        PlaceParticles(big, {Vector(-0.8f, 0.8f, 0.5f, 1), Vector(-0.7f, 0.8f, 0.5f, 1), Vector(-0.6f, 0.8f, 0.5f, 1),
                             Vector(-0.5f, 0.8f, 0.5f, 1), Vector(-0.4f, 0.8f, 0.5f, 1)});
        bigOffset = ParticleSystemContext::Fill(big, Matrix::ONE);
        ParticleSystemContext::Draw(big, Matrix::ONE);
        PlaceParticles(small, {Vector(0.2f, -0.1f, 0.5f, 1)});
        ParticleSystemContext::Draw(small, Matrix::ONE);
        pixels.assign(size_t(kSize) * kSize * 4, 0);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->EndPass(2);
        big->Destroy();
        small->Destroy();
    });
    // The definition's shaders go back before the resource manager closes.
    d.ReleaseTextures();
    rig.Stop();
    if (EGLContextStandin::SetCurrentContext())
    {
        gltest::RestoreDefaultGLState();
        EGLContextStandin::ClearCurrentContext();
    }
    ASSERT_TRUE(pipelines);
    EXPECT_EQ(bigOffset, -1);

    // The pixel rectangle the four corners project to, computed by Python
    // from the quad's description: centre (0.2, -0.1), 0.5 x 0.5, anchor
    // (0.25, 0.75), the height running down the screen (axis 2 is minus the
    // camera's up), identity camera, 128 x 128 pixels, rows from the bottom.
    int status = 0;
    const std::string rectangle = TestSupport::RunCommand(
        "python3 -c \"cx, cy, w, h, ax, ay, n = 0.2, -0.1, 0.5, 0.5, 0.25, 0.75, 128\n"
        "xs = [cx + o * w for o in (-ax, 1 - ax, 1 - ax, -ax)]\n"
        "ys = [cy - o * h for o in (-ay, -ay, 1 - ay, 1 - ay)]\n"
        "px = lambda v: (v + 1) * 0.5 * n\n"
        "print(px(min(xs)), px(max(xs)), px(min(ys)), px(max(ys)))\"",
        &status);
    ASSERT_EQ(status, 0) << rectangle;
    float left = 0, right = 0, bottom = 0, top = 0;
    ASSERT_EQ(std::sscanf(rectangle.c_str(), "%f %f %f %f", &left, &right, &bottom, &top), 4) << rectangle;
    uint32_t minX = kSize, maxX = 0, minY = kSize, maxY = 0, dark = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (pixels[(size_t(y) * kSize + x) * 4] < 128)
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                ++dark;
            }
    ASSERT_GT(dark, 0u) << "the small system is drawn";
    EXPECT_NEAR(float(minX), left, 1.0f);
    EXPECT_NEAR(float(maxX + 1), right, 1.0f);
    EXPECT_NEAR(float(minY), bottom, 1.0f);
    EXPECT_NEAR(float(maxY + 1), top, 1.0f);
    EXPECT_EQ(dark, (maxX - minX + 1) * (maxY - minY + 1)) << "a filled rectangle";
}

// A two-frame texture (red left half, green right half) with "Cycle": a
// particle at age 0.25 shows frame trunc(0.25 x 2) = 0, one at age 0.75
// frame 1. The same context draws the same after the render targets are
// released and made again (the application's trip to the background), its
// spawning switch kept.
TEST(ParticleSystemOpenGL, FramesFollowTheAgeAndSurviveADeviceReset)
{
    if (!EGLContextStandin::IsAvailable())
        GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    glframe::FrameRig rig;
    testing::internal::CaptureStderr();
    const bool started = rig.Start(BRENIL_SOURCE_DIR, kSize, kSize, 1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << rig.Error << "\n" << log;
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);

    ParticleSystem d;
    d.BlendingMode = BLEND_NONE;
    d.AlphaTestMode = PARTICLEALPHATEST_NONE;
    d.Fog = false;
    d.SpawnRate = 5.0f;
    d.Shape = Vector(0.5f, 0.5f, 0.0f, 0.0f);
    d.TextureFramesX = 2;
    d.AnimationMode = PARTICLEANIMATION_CYCLE;
    for (int i = 0; i < 4; ++i)
    {
        d.NodeSizes[i] = 1.0f;
        d.NodeColors[i] = HDRColor(255, 255, 255, 255, 1.0f);
    }
    d.TextureFileName.Set("");
    testing::internal::CaptureStderr();
    d.CreatePipelineState(false);
    const std::string shaderLog = testing::internal::GetCapturedStderr();
    ASSERT_NE(d.GetPixelShaderResource(), nullptr) << shaderLog;
    ParticleSystemContext* c = ParticleSystemContext::Construct(d, Matrix::ONE, 0, 0);
    c->Restart();
    gBrenilRenderer.FlushTasks(true);

    DeviceTexture* texture = nullptr;
    const auto draw = [&](std::vector<uint8_t>& pixels, bool& pipeline) {
        gltest::OnRenderThread([&] {
            RenderingDeviceOpenGLESiOS* device = rig.Device();
            if (!texture)
            {
                // 4 x 2 texels, B G R A: red on the left half, green on the right.
                uint8_t texels[32];
                for (int i = 0; i < 8; ++i)
                {
                    const bool right = (i % 4) >= 2;
                    const uint8_t bgra[4] = {0, uint8_t(right ? 255 : 0), uint8_t(right ? 0 : 255), 255};
                    std::memcpy(texels + i * 4, bgra, 4);
                }
                device->CreateTexture(texture, 4, 2, 1, 21, false);
                device->SetTextureData(texture, 0, 0, 4, 2, 16, texels, sizeof(texels));
            }
            c->Texture = texture;
            pipeline = c->GetPipelineState() != nullptr;
            static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            device->BeginPass(2, kBlack, 0);
            c->TimeBase = c->ContextTime;
            const float ages[2] = {0.25f, 0.75f};
            const float xs[2] = {-0.5f, 0.5f};
            for (uint32_t i = 0; i < 2; ++i)
            {
                Particle p{};
                p.BirthTime = -ages[i];
                p.DeathTime = 1.0f - ages[i];
                p.InverseLife = 1.0f;
                p.Position[0] = xs[i];
                p.Position[2] = 0.5f;
                c->ParticleAt(c->RunStart + i) = p;
            }
            c->LiveCount = 2;
            ParticleRendering::BytesUsed = 0;
            ParticleSystemContext::Draw(c, Matrix::ONE);
            pixels.assign(size_t(kSize) * kSize * 4, 0);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            device->EndPass(2);
        });
    };
    std::vector<uint8_t> before, after;
    bool pipelineBefore = false, pipelineAfter = false;
    draw(before, pipelineBefore);
    gBrenilRenderer.ReleaseRenderTargets();
    gBrenilRenderer.RecreateRenderTargets();
    gBrenilRenderer.FlushTasks(true);
    draw(after, pipelineAfter);
    const bool spawning = c->IsSpawning();
    gltest::OnRenderThread([&] {
        c->Texture = nullptr;
        c->Destroy();
        BrenilRenderer::SafeRelease(texture);
    });
    // The definition's shaders go back before the resource manager closes.
    d.ReleaseTextures();
    rig.Stop();
    if (EGLContextStandin::SetCurrentContext())
    {
        gltest::RestoreDefaultGLState();
        EGLContextStandin::ClearCurrentContext();
    }
    ASSERT_TRUE(pipelineBefore);
    EXPECT_TRUE(pipelineAfter);
    EXPECT_TRUE(spawning) << "the spawning switch is kept";
    // Quad centres: x -0.5 and 0.5 in clip space, y 0.
    const auto at = [](const std::vector<uint8_t>& pixels, float clipX) {
        const uint32_t x = uint32_t((clipX + 1.0f) * 0.5f * kSize), y = kSize / 2;
        const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    for (const std::vector<uint8_t>* pixels : {&before, &after})
    {
        EXPECT_EQ(at(*pixels, -0.5f), (std::vector<int>{255, 0, 0})) << "age 0.25: frame 0, the red half";
        EXPECT_EQ(at(*pixels, 0.5f), (std::vector<int>{0, 255, 0})) << "age 0.75: frame 1, the green half";
    }
}
