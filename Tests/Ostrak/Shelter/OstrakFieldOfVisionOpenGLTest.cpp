// The field of vision's render-thread half on Mesa: the dark rooms' quads
// drawn by the OpenGL ES device into a framebuffer of the test's own, read
// back with glReadPixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
const int kSize = 64;
// GL_RGBA8_OES: eight bits a channel (Mesa has the extension).
const GLenum kRGBA8 = 0x8058;

bool TestSimpleShaders(bool vertexColor, ShaderObject*& vertexShader, ShaderObject*& pixelShader)
{
    const ShaderDefinition& d =
        gShaderManager.StandardShaderDefinitions[vertexColor ? STANDARDSHADER_SIMPLE_VERTEX_COLOR : STANDARDSHADER_SIMPLE];
    vertexShader = d.VertexShader;
    pixelShader = d.PixelShader;
    return vertexShader && pixelShader;
}

class OstrakFieldOfVisionOpenGLTest : public ::testing::Test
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

    // Runs a command as the render thread would get it from the task buffer.
    static void Command(OstrakFieldOfVision& overlay, uint32_t opcode, const std::vector<uint8_t>& payload = {})
    {
        RenderTaskStream stream(payload.data(), static_cast<uint32_t>(payload.size()));
        overlay.ExecuteRenderCommand(opcode, stream);
    }
    static std::vector<uint8_t> QuadsPayload(const std::vector<float>& corners)
    {
        const uint32_t count = static_cast<uint32_t>(corners.size() / 8);
        float* data = nullptr;
        if (count)
        {
            data = static_cast<float*>(CountedMalloc(corners.size() * sizeof(float)));
            std::memcpy(data, corners.data(), corners.size() * sizeof(float));
        }
        std::vector<uint8_t> payload(12);
        const uint64_t pointer = reinterpret_cast<uintptr_t>(data);
        std::memcpy(payload.data(), &count, 4);
        std::memcpy(payload.data() + 4, &pointer, 8);
        return payload;
    }

    glframe::FrameRig Rig;
};

// Render thread: a framebuffer of the test's own, cleared to grey, with the
// camera seeing the plane y = 2 from above: x and z from -10 to 10 fill the
// viewport.
struct Target
{
    GLuint Frame = 0, Color = 0, Depth = 0;
    Target()
    {
        glGenFramebuffers(1, &Frame);
        glGenRenderbuffers(1, &Color);
        glGenRenderbuffers(1, &Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, Color);
        glRenderbufferStorage(GL_RENDERBUFFER, kRGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, Frame);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, Depth);
    }
    ~Target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &Frame);
        glDeleteRenderbuffers(1, &Color);
        glDeleteRenderbuffers(1, &Depth);
    }
    void Clear()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, Frame);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<int> Pixel(int x, int y) const
    {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
};

void LookDownAtThePlane()
{
    // Row vectors: clip x = x / 10, clip y = z / 10, depth 0.5 everywhere.
    Matrix view = Matrix::ONE;
    view.v[0] = Vector(0.1f, 0.0f, 0.0f, 0.0f);
    view.v[1] = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    view.v[2] = Vector(0.0f, 0.1f, 0.0f, 0.0f);
    view.v[3] = Vector(0.0f, 0.0f, 0.5f, 1.0f);
    gBrenilRenderer.SetCameraMatrices(view, Matrix::ONE, Matrix::ONE, false);
    gBrenilRenderer.UpdatePerFrameUniforms();
    gBrenilRenderer.GetDevice()->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
}

bool Near(const std::vector<int>& pixel, int r, int g, int b)
{
    const int tolerance = 1;
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}
}  // namespace

TEST_F(OstrakFieldOfVisionOpenGLTest, DarkRoomsAreDrawnInTheRoomColourAndOnlyThere)
{
    OstrakFieldOfVision overlay;
    // Two dark rooms: x -10..0, z -10..0 and x 5..10, z 5..10.
    const std::vector<float> quads = {-10, -10, 0, -10, 0, 0, -10, 0, 5, 5, 10, 5, 10, 10, 5, 10};
    std::vector<std::vector<int>> opaque, blended, none;
    OnRenderThread([&] {
        Command(overlay, OstrakFieldOfVision::COMMAND_CREATE_RESOURCES);
        Command(overlay, OstrakFieldOfVision::COMMAND_SET_ROOM_QUADS, QuadsPayload(quads));
        EXPECT_EQ(overlay.GetRoomQuadCount(), 2);
        Target target;
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        const int samples[4][2] = {{16, 16}, {56, 56}, {48, 16}, {40, 40}};  // in, in, out, out
        target.Clear();
        LookDownAtThePlane();
        overlay.DrawRoomQuads(Vector(0.2f, 0.4f, 0.6f, 1.0f));
        for (const auto& s : samples)
            opaque.push_back(target.Pixel(s[0], s[1]));
        target.Clear();
        LookDownAtThePlane();
        overlay.DrawRoomQuads(Vector(0.0f, 0.0f, 0.0f, 0.5f));
        for (const auto& s : samples)
            blended.push_back(target.Pixel(s[0], s[1]));
        // No quads: nothing is drawn.
        Command(overlay, OstrakFieldOfVision::COMMAND_SET_ROOM_QUADS, QuadsPayload({}));
        target.Clear();
        LookDownAtThePlane();
        overlay.DrawRoomQuads(Vector(1.0f, 0.0f, 0.0f, 1.0f));
        none.push_back(target.Pixel(16, 16));
        Command(overlay, OstrakFieldOfVision::COMMAND_RELEASE_RESOURCES);
        EXPECT_FALSE(overlay.HasDeviceResources());
    });
    ASSERT_EQ(opaque.size(), 4u);
    EXPECT_TRUE(Near(opaque[0], 51, 102, 153)) << opaque[0][0] << " " << opaque[0][1] << " " << opaque[0][2];
    EXPECT_TRUE(Near(opaque[1], 51, 102, 153));
    EXPECT_TRUE(Near(opaque[2], 128, 128, 128));
    EXPECT_TRUE(Near(opaque[3], 128, 128, 128));
    // Alpha below 1 blends over what is there.
    EXPECT_TRUE(Near(blended[0], 64, 64, 64)) << blended[0][0];
    EXPECT_TRUE(Near(blended[2], 128, 128, 128));
    EXPECT_TRUE(Near(none[0], 128, 128, 128));
}

// The overlay's darkness in the alpha of the glow target: outside the
// viewer's polygon the fill's alpha, inside it none, over a dark room at
// least the room colour's alpha; the glow's colour is never touched (the
// polygon's green does not reach it). In the shelter only the rooms darken.
TEST_F(OstrakFieldOfVisionOpenGLTest, DarknessIsTheFillOutsideThePolygonAndTheRoomsAlphaOverThem)
{
    OstrakFieldOfVision overlay;
    // A dark room at x 5..10, z 5..10.
    const std::vector<float> quads = {5, 5, 10, 5, 10, 10, 5, 10};
    auto snapshot = [](float range) {
        auto* s = new OstrakFieldOfVision::Snapshot();
        s->Eye = Vector(0.0f, 0.0f, 0.0f, 1.0f);
        s->Range = range;  // the polygon is the square of half-size 3 x range
        std::vector<uint8_t> payload(8);
        const uint64_t pointer = reinterpret_cast<uintptr_t>(s);
        std::memcpy(payload.data(), &pointer, 8);
        return payload;
    };
    // Samples (x, z): seen; unseen; seen inside the room; unseen inside it.
    const float points[4][2] = {{-2, 2}, {-8, 8}, {5.5f, 5.5f}, {9, 9}};
    std::vector<std::vector<int>> location, shelter, noViewer;
    OnRenderThread([&] {
        Command(overlay, OstrakFieldOfVision::COMMAND_CREATE_RESOURCES);
        Command(overlay, OstrakFieldOfVision::COMMAND_SET_ROOM_QUADS, QuadsPayload(quads));
        Target target;
        auto run = [&](bool inShelter, float range, std::vector<std::vector<int>>& out) {
            Command(overlay, OstrakFieldOfVision::COMMAND_SET_POSTPROCESS, {1, uint8_t(inShelter ? 1 : 0)});
            Command(overlay, OstrakFieldOfVision::COMMAND_SNAPSHOT, snapshot(range));
            glBindFramebuffer(GL_FRAMEBUFFER, target.Frame);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0.25f, 0.5f, 0.75f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            LookDownAtThePlane();
            overlay.Draw(0.8f);
            overlay.DrawRoomQuads(Vector(0.0f, 0.0f, 0.0f, 0.5f), true);
            for (const auto& p : points)
            {
                uint8_t rgba[4] = {};
                glReadPixels(int((p[0] / 10.0f + 1.0f) * 0.5f * kSize), int((p[1] / 10.0f + 1.0f) * 0.5f * kSize), 1, 1,
                             GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                out.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
            }
        };
        run(false, 2.0f, location);
        run(true, 2.0f, shelter);
        run(false, 0.0f, noViewer);
        Command(overlay, OstrakFieldOfVision::COMMAND_RELEASE_RESOURCES);
        EXPECT_FALSE(overlay.HasDeviceResources());
    });
    ASSERT_EQ(location.size(), 4u);
    const int expected[3][4] = {{0, 204, 128, 204}, {0, 0, 128, 128}, {0, 0, 128, 128}};
    const std::vector<std::vector<int>>* runs[3] = {&location, &shelter, &noViewer};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
        {
            const std::vector<int>& pixel = (*runs[r])[i];
            EXPECT_TRUE(Near(pixel, 64, 128, 191)) << "run " << r << " sample " << i << ": " << pixel[0] << " "
                                                   << pixel[1] << " " << pixel[2];
            EXPECT_NEAR(pixel[3], expected[r][i], 1) << "run " << r << " sample " << i;
        }
}
