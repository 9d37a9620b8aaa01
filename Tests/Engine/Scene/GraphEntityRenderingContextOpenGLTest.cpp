// Graph entities drawn by the OpenGL ES device on Mesa with the project's
// "Graph" shaders, read back with glReadPixels: a two-way link between two
// nodes is one band and two arrows in the template's wireframe colour, only
// while paths are shown for debugging; curve pieces follow their Catmull-Rom
// chain; the shared buffers come and go with the renderer's predefined
// shapes.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

namespace
{
const int kSize = 128;
// World units to pixels: x and z from -10 to 10 fill the viewport.
const float kPixelsPerUnit = kSize / 20.0f;

class GraphEntityOpenGLTest : public ::testing::Test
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
        Started = true;
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        // The render grid's task goes before any call waits on the render thread.
        gBrenilRenderer.FlushTasks(true);
    }
    void TearDown() override
    {
        if (!Started)
            return;
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gBrenilRenderer.FlushTasks(true);
        // The template's shaders go before the resource manager closes.
        Graphs.reset();
        testing::internal::GetCapturedStderr();
        if (EngineConfig* config = GetEngineConfig())
            config->RenderPathfinderDebug = false;
        Rig.Stop();
        if (EGLContextStandin::SetCurrentContext())
        {
            gltest::RestoreDefaultGLState();
            EGLContextStandin::ClearCurrentContext();
        }
    }

    // A graph of two nodes at x = -4 and x = 4 linked both ways, rebuilt.
    GraphEntityRenderingContext* MakeGraph(bool debugShown)
    {
        GetEngineConfig()->RenderPathfinderDebug = debugShown;
        Graphs->LoadShaders();
        auto* graph = static_cast<GraphEntity*>(gEntityManager.CreateEntity(Graphs.get(), nullptr, Matrix::ONE, 0));
        Matrix at;
        at.LoadTranslation(Vector(-4, 0, 0, 1));
        auto* a = static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, graph, at, 0));
        at.LoadTranslation(Vector(4, 0, 0, 1));
        auto* b = static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, graph, at, 0));
        a->AddConnection(b);
        b->AddConnection(a);
        graph->Rebuild();
        gBrenilRenderer.FlushTasks(true);
        return dynamic_cast<GraphEntityRenderingContext*>(graph->GetRenderingContext());
    }

    // Draws the context seen from above into a grey target: RGB rows from
    // the bottom.
    std::vector<uint8_t> Draw(GraphEntityRenderingContext* context)
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        gltest::OnRenderThread([&] {
            static const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
            Rig.Device()->BeginPass(2, kGrey, 0);
            Matrix view = Matrix::ONE;
            view.v[0] = Vector(0.1f, 0.0f, 0.0f, 0.0f);
            view.v[1] = Vector(0.0f, 0.0f, 0.0f, 0.0f);
            view.v[2] = Vector(0.0f, 0.1f, 0.0f, 0.0f);
            view.v[3] = Vector(0.0f, 0.0f, 0.5f, 1.0f);
            gBrenilRenderer.SetCameraMatrices(view, Matrix::ONE, Matrix::ONE, false);
            gBrenilRenderer.UpdatePerFrameUniforms();
            Rig.Device()->SetViewport(0, 0, kSize, kSize, 0.0f, 1.0f);
            context->Draw(Matrix::ONE);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            Rig.Device()->EndPass(2);
        });
        return pixels;
    }

    // The pixel under the world point (x, z).
    static const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float z)
    {
        const int px = int(std::floor(kSize / 2 + x * kPixelsPerUnit));
        const int py = int(std::floor(kSize / 2 + z * kPixelsPerUnit));
        return &pixels[(size_t(py) * kSize + px) * 4];
    }

    glframe::FrameRig Rig;
    bool Started = false;
    FlagTemplate Flags;
    std::unique_ptr<GraphTemplate> Graphs = std::make_unique<GraphTemplate>();
};
}  // namespace

TEST_F(GraphEntityOpenGLTest, ATwoWayLinkIsOneBandAndTwoArrowsInTheWireframeColour)
{
    bool shared = false;
    gltest::OnRenderThread([&] { shared = GraphEntityRendering::HasDeviceResources(); });
    EXPECT_TRUE(shared);

    GraphEntityRenderingContext* context = MakeGraph(true);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->IsDrawn());
    EXPECT_EQ(context->GetGeometry().StraightPieces.Size(), 1);
    EXPECT_EQ(context->GetGeometry().Arrows.Size(), 2);
    bool states[GRAPHSHADER_COUNT] = {};
    gltest::OnRenderThread([&] {
        for (uint32_t i = 0; i < GRAPHSHADER_COUNT; ++i)
            states[i] = context->HasPipelineState(i);
    });
    EXPECT_TRUE(states[GRAPHSHADER_STRAIGHT] && states[GRAPHSHADER_CURVE] && states[GRAPHSHADER_ARROW]);

    const std::vector<uint8_t> pixels = Draw(context);
    const Vector colour = Graphs->WireframeColor.ToLinearVector();
    auto isWireframe = [&](const uint8_t* p) {
        return std::abs(p[0] - colour.x * 255.0f) <= 1.5f && std::abs(p[1] - colour.y * 255.0f) <= 1.5f &&
               std::abs(p[2] - colour.z * 255.0f) <= 1.5f;
    };
    auto isGrey = [](const uint8_t* p) { return p[0] == 128 && p[1] == 128 && p[2] == 128; };
    // The band: width 1 across the link from x = -4 to 4.
    for (float x : {-3.5f, -2.0f, 2.0f, 3.5f})
    {
        EXPECT_TRUE(isWireframe(At(pixels, x, 0.0f))) << x;
        EXPECT_TRUE(isWireframe(At(pixels, x, 0.35f))) << x;
        EXPECT_TRUE(isGrey(At(pixels, x, 0.7f))) << x;
        EXPECT_TRUE(isGrey(At(pixels, x, -0.7f))) << x;
    }
    EXPECT_TRUE(isGrey(At(pixels, 4.6f, 0.0f)));
    EXPECT_TRUE(isGrey(At(pixels, -4.6f, 0.0f)));
    // The arrows, twice the band's width at their base: the forward one from
    // x = 0.1 to its tip at 1.1, the backward one from -0.1 to -1.1.
    for (float side : {1.0f, -1.0f})
    {
        EXPECT_TRUE(isWireframe(At(pixels, side * 0.3f, 0.7f))) << side;
        EXPECT_TRUE(isWireframe(At(pixels, side * 0.3f, -0.7f))) << side;
        EXPECT_TRUE(isGrey(At(pixels, side * 1.5f, 0.7f))) << side;
        EXPECT_TRUE(isGrey(At(pixels, side * 0.9f, 0.7f))) << side;  // past the slope
    }
    // Nothing but the two colours.
    int other = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        other += !isWireframe(&pixels[i]) && !isGrey(&pixels[i]) ? 1 : 0;
    EXPECT_EQ(other, 0);
}

TEST_F(GraphEntityOpenGLTest, GraphsAreDrawnOnlyWhilePathsAreShown)
{
    GraphEntityRenderingContext* context = MakeGraph(false);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->IsDrawn());
    const std::vector<uint8_t> pixels = Draw(context);
    int grey = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        grey += pixels[i] == 128 && pixels[i + 1] == 128 && pixels[i + 2] == 128 ? 1 : 0;
    EXPECT_EQ(grey, kSize * kSize);

    // The shared buffers go with the predefined shapes.
    bool held = true;
    gltest::OnRenderThread([&] {
        gBrenilRenderer.ReleasePredefinedShapes();
        held = GraphEntityRendering::HasDeviceResources();
        gBrenilRenderer.CreatePredefinedShapes();
    });
    EXPECT_FALSE(held);
}

TEST_F(GraphEntityOpenGLTest, CurvePiecesFollowTheirCatmullRomChain)
{
    GetEngineConfig()->RenderPathfinderDebug = true;
    Graphs->LoadShaders();
    // A chain through four points in the plane, path distances in w.
    DynArray<Vector> points;
    points.Add(Vector(-8, 0, 0, 0));
    points.Add(Vector(-3, 0, 5, 7));
    points.Add(Vector(3, 0, -5, 19));
    points.Add(Vector(8, 0, 0, 26));
    GraphGeometry geometry;
    geometry.AddCurveChain(points, nullptr, nullptr, false, false, false);
    ASSERT_EQ(geometry.CurvePieces.Size(), 3);
    auto* context = new GraphEntityRenderingContext(0, nullptr, Graphs.get(), geometry);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_TRUE(context->IsDrawn());
    const std::vector<uint8_t> pixels = Draw(context);
    context->Release();
    gBrenilRenderer.FlushTasks(true);

    const Vector colour = Graphs->WireframeColor.ToLinearVector();
    auto isWireframe = [&](const uint8_t* p) {
        return std::abs(p[0] - colour.x * 255.0f) <= 1.5f && std::abs(p[1] - colour.y * 255.0f) <= 1.5f &&
               std::abs(p[2] - colour.z * 255.0f) <= 1.5f;
    };
    // The centre line of each piece, from the closed form of the uniform
    // Catmull-Rom segment (ends repeated), lies under the band; the straight
    // chords between the points do not, where the curve bulges away.
    for (int s = 0; s < 3; ++s)
    {
        const Vector& p0 = points[s > 0 ? s - 1 : 0];
        const Vector& p1 = points[s];
        const Vector& p2 = points[s + 1];
        const Vector& p3 = points[s + 2 <= 3 ? s + 2 : 3];
        for (float t : {0.15f, 0.5f, 0.85f})
        {
            const float t2 = t * t, t3 = t2 * t;
            auto at = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
            };
            const float x = at(p0.x, p1.x, p2.x, p3.x), z = at(p0.z, p1.z, p2.z, p3.z);
            EXPECT_TRUE(isWireframe(At(pixels, x, z))) << "piece " << s << " at " << t << ": " << x << ", " << z;
        }
    }
    EXPECT_EQ(geometry.Arrows.Size(), 0) << "the context took the arrow";
    // Nothing far from the chain.
    for (const auto& far : {std::pair<float, float>{-8, 8}, {8, -8}, {0, 8}, {-6, -6}})
        EXPECT_FALSE(isWireframe(At(pixels, far.first, far.second))) << far.first << ", " << far.second;
}
