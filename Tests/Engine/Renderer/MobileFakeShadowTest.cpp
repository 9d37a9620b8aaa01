// The mobile fake shadow: the quads of one character's definition (body and
// head bones, shifted away from the sun, faded by the scene's strengths),
// the capacity of the buffers, and the quads drawn over a floor on Mesa.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"
#include "Engine/Renderer/MobileFakeShadow.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Tests/Support/TestFiles.h"

namespace
{
// Buffers without a device: Init needs the render thread's device, the
// arithmetic only the arrays.
struct FakeShadowBuffers : MobileFakeShadow
{
    FakeShadowBuffers()
    {
        Capacity = QUAD_CAPACITY;
        _VertexData = new FakeShadowVertex[QUAD_CAPACITY * 4];
        _VertexData2 = new FakeShadowVertex[QUAD_CAPACITY * 4];
    }
    ~FakeShadowBuffers()
    {
        delete[] _VertexData;
        delete[] _VertexData2;
        _VertexData = _VertexData2 = nullptr;
    }
};

MeshFakeShadowDefinition Definition()
{
    MeshFakeShadowDefinition d;
    d.Enabled = true;
    d.BodyMapping = Vector(0.0f, 0.0f, 0.5f, 0.5f);
    d.BodyScaleOffset = Vector(2.0f, 2.0f, 0.5f, 0.5f);  // a 2 x 2 quad centred on the origin
    d.BodyPivotY = 1.0f;
    d.BodyMaxShadowOffset = 0.5f;
    d.HeadAMapping = Vector(0.5f, 0.0f, 1.0f, 0.5f);
    d.HeadAScaleOffset = Vector(0.5f, 0.5f, 0.5f, 0.5f);
    d.HeadAMaxShadowOffset = 10.0f;
    return d;
}
}  // namespace

TEST(MobileFakeShadowTest, BodyQuadIsShiftedAwayFromTheSun)
{
    FakeShadowBuffers shadow;
    const MeshFakeShadowDefinition d = Definition();
    const Vector sun = SceneParametersWrapper::DirectionFromAngles(60.0f, 30.0f);
    int status = 0;
    const std::string reference = TestSupport::RunCommand(
        std::string("python3 '") + BRENIL_TEST_SCRIPTS_DIR + "/postprocess_reference.py' shift 60 30 1 0.5", &status);
    ASSERT_EQ(status, 0) << reference;
    float sx = 0, sy = 0, sz = 0;
    ASSERT_EQ(std::sscanf(reference.c_str(), "%f %f %f", &sx, &sy, &sz), 3);
    EXPECT_NEAR(sx, 0.433013f, 1e-5);
    EXPECT_NEAR(sz, 0.25f, 1e-5);

    Matrix object = Matrix::ONE;
    object.v[3] = Vector(10.0f, 0.0f, 20.0f, 1.0f);
    shadow.RenderWithLight(object, Matrix::ONE, nullptr, 0, d, 0.5f, sun, 0.8f, 1.0f);
    ASSERT_EQ(shadow.QuadCounts[0], 1u);
    const FakeShadowVertex* v = shadow.GetVertices(0);
    // Corners (0,1), (1,1), (1,0), (0,0) of the unit square, centred, doubled,
    // lying in XZ, shifted, placed.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float uv[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].X, 10.0f + corners[i][0] + 0.433013f, 1e-5) << i;
        EXPECT_NEAR(v[i].Y, 0.0f, 1e-6) << i;
        EXPECT_NEAR(v[i].Z, 20.0f + corners[i][1] + 0.25f, 1e-5) << i;
        EXPECT_EQ(v[i].U, uv[i][0]) << i;
        EXPECT_EQ(v[i].V, uv[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].Opacity, 0.4f) << i;
    }
}

TEST(MobileFakeShadowTest, HeadsBuffersCapacityAndOpacity)
{
    const Vector sun(0.0f, -1.0f, 0.0f, 0.0f);  // straight down: no shift
    // Bone 0 turns a quarter about Y and is scaled by 2 (the scale goes).
    float bones[12] = {0, 0, 2, 0, 0, 2, 0, 0, -2, 0, 0, 0};
    {
        FakeShadowBuffers shadow;
        MeshFakeShadowDefinition d = Definition();
        shadow.RenderWithLight(Matrix::ONE, Matrix::ONE, bones, 1, d, 1.0f, sun, 1.0f, 1.0f);
        EXPECT_EQ(shadow.QuadCounts[0], 1u) << "bone index -1: the body only";

        d.WorkIndices[0] = 0;
        d.WorkA = Vector(3.0f, 1.7f, 4.0f, 1.0f);
        d.WorkFlag = 1;  // buffer 1
        shadow.RenderWithLight(Matrix::ONE, Matrix::ONE, bones, 1, d, 1.0f, sun, 1.0f, 1.0f);
        EXPECT_EQ(shadow.QuadCounts[1], 2u);
        const FakeShadowVertex* head = shadow.GetVertices(1) + 4;
        // The head quad is 0.5 wide around (3, 0, 4), turned by the bone.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(std::fabs(head[i].X - 3.0f), 0.25f, 1e-5) << i;
            EXPECT_NEAR(std::fabs(head[i].Z - 4.0f), 0.25f, 1e-5) << i;
            EXPECT_NEAR(head[i].Y, 0.0f, 1e-6) << i;
        }
        EXPECT_EQ(head[0].U, 0.5f);
        EXPECT_EQ(head[1].U, 1.0f);
        // An index outside the palette draws no head.
        d.WorkIndices[0] = 1;
        shadow.RenderWithLight(Matrix::ONE, Matrix::ONE, bones, 1, d, 1.0f, sun, 1.0f, 1.0f);
        EXPECT_EQ(shadow.QuadCounts[1], 3u);
    }
    {
        FakeShadowBuffers shadow;
        const MeshFakeShadowDefinition d = Definition();
        for (int i = 0; i < 130; ++i)
            shadow.RenderWithLight(Matrix::ONE, Matrix::ONE, nullptr, 0, d, 1.0f, sun, 1.0f, 1.0f);
        EXPECT_EQ(shadow.QuadCounts[0], 128u) << "the 129th quad is dropped";
    }
    struct OpacityCase
    {
        float Strength, Factor, Fake, Opacity;
    };
    for (const OpacityCase& c : {OpacityCase{2.0f, 1.0f, 1.0f, 1.0f}, OpacityCase{0.5f, 0.5f, 0.5f, 0.125f},
                                 OpacityCase{-1.0f, 1.0f, 1.0f, 0.0f}, OpacityCase{0.0f, 1.0f, 1.0f, 0.0f}})
    {
        FakeShadowBuffers shadow;
        shadow.RenderWithLight(Matrix::ONE, Matrix::ONE, nullptr, 0, Definition(), c.Factor, sun, c.Strength, c.Fake);
        EXPECT_FLOAT_EQ(shadow.GetVertices(0)[0].Opacity, c.Opacity) << c.Strength;
    }
    // Light along the ground never reaches it: the quad stays unshifted.
    FakeShadowBuffers flat;
    flat.RenderWithLight(Matrix::ONE, Matrix::ONE, nullptr, 0, Definition(), 1.0f, Vector(1, 0, 0, 0), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(flat.GetVertices(0)[0].X, -1.0f);
}

TEST(MobileFakeShadowTest, TheQuadsDarkenTheFloorOnMesa)
{
    if (!EGLContextStandin::IsAvailable())
        GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
    const bool savedFakeShadows = gProjectConfig.FakeShadows;
    gProjectConfig.FakeShadows = true;  // loads the fake-shadow shaders
    glframe::FrameRig rig;
    testing::internal::CaptureStderr();
    const bool started = rig.Start(BRENIL_SOURCE_DIR, 128, 128, 1.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    gProjectConfig.FakeShadows = savedFakeShadows;
    ASSERT_TRUE(started) << rig.Error << "\n" << log;
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    gBrenilRenderer.FlushTasks(true);

    std::vector<uint8_t> pixels;
    uint32_t countsAfter = 99;
    bool pipeline = false;
    // The renderer's start made the fake shadow's resources (fake shadows
    // on) before the rig had loaded the shaders: they are made again now,
    // with the pipelines.
    gltest::OnRenderThread([&] {
        gMobileFakeShadow.Release();
        gMobileFakeShadow.Init();
        pipeline = gMobileFakeShadow.FakeShadowPipelineA != nullptr;
        RenderingDeviceOpenGLESiOS* device = rig.Device();
        static const float kFloor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->BeginPass(2, kFloor, 0);
        // The quads lie in XZ; this object matrix stands them in the screen plane.
        Matrix upright = Matrix::ONE;
        upright.v[1] = Vector(0, 0, 1, 0);
        upright.v[2] = Vector(0, 1, 0, 0);
        MeshFakeShadowDefinition d = Definition();
        d.BodyScaleOffset = Vector(1.0f, 1.0f, 0.5f, 0.5f);  // clip -0.5..0.5
        gMobileFakeShadow.RenderWithLight(upright, Matrix::ONE, nullptr, 0, d, 1.0f, Vector(0, -1, 0, 0), 0.8f, 1.0f);
        gMobileFakeShadow.DrawQuads();
        countsAfter = gMobileFakeShadow.QuadCounts[0] + gMobileFakeShadow.QuadCounts[1];
        pixels.assign(128 * 128 * 4, 0);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->EndPass(2);
        gMobileFakeShadow.Release();
    });
    rig.Stop();
    // The minimum blending must not reach the next test's context.
    if (EGLContextStandin::SetCurrentContext())
    {
        gltest::RestoreDefaultGLState();
        EGLContextStandin::ClearCurrentContext();
    }
    ASSERT_TRUE(pipeline);
    EXPECT_EQ(countsAfter, 0u);
    auto grey = [&](uint32_t x, uint32_t y) { return int(pixels[(size_t(y) * 128 + x) * 4]); };
    EXPECT_LT(grey(64, 64), 100) << "under the quad";
    EXPECT_NEAR(grey(4, 4), 128, 2) << "beside it";
    EXPECT_NEAR(grey(64, 120), 128, 2);
}
