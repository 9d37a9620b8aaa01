// Frame set-up over a recording device: the camera on both threads, the
// drawing projection of devices with symmetric clip depth, the per-frame
// uniform blocks, depth bias, cull mode, polygon offset, texture binding,
// scene begin and end, and debug shapes with their transforms and pipelines.
#include <cmath>
#include <cstring>
#include <string>

#include "Core/Timer.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"
#include "Support/ExpectedAssertions.h"

using namespace RendererTestSupport;

namespace
{
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Looks up the byte offset of a uniform in the registered list. An unknown name records a
// non-fatal failure and yields 0, so the calling test runs on and may then report mismatches read
// from the start of the block as well.
int32_t Offset(const ShaderUniformList& list, const char* name)
{
    for (const ShaderUniformDefinition& uniform : list)
        if (uniform.Name == name)
            return uniform.Offset;
    ADD_FAILURE() << name << " is not registered";
    return 0;
}

// Reads a T out of raw uniform bytes. The copy goes through memcpy because a byte vector promises
// no alignment for T; a block that is too short is reported, and the second check keeps the copy
// from reading past its end.
template <class T>
T At(const std::vector<uint8_t>& block, size_t offset)
{
    T value;
    EXPECT_LE(offset + sizeof(T), block.size());
    if (offset + sizeof(T) <= block.size())
        std::memcpy(&value, block.data() + offset, sizeof(T));
    return value;
}

// Compares all four components, w included. A tolerance of 0 demands equal values, which the tests
// use where data should arrive as a plain copy instead of being computed again.
void ExpectNear(const Vector& a, const Vector& b, float tolerance, const char* what)
{
    SCOPED_TRACE(what);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

void ExpectNear(const Matrix& a, const Matrix& b, float tolerance, const char* what)
{
    SCOPED_TRACE(what);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.v[r][c], b.v[r][c], tolerance) << "element " << r << "," << c;
}


class BrenilRendererTasksTest : public RendererFixture
{
protected:
    // Shared camera: ten units in front of the origin on the negative z side and two up, looking
    // at the origin, with near distance 1 and far distance 100. Several expected numbers below,
    // such as 1/100, follow from these distances.
    void MakeCamera()
    {
        Eye = Vector(0.0f, 2.0f, -10.0f, 1.0f);
        View.LoadLookAtLH(Eye, Vector(0.0f, 0.0f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
        Projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    }
    Vector Eye;
    Matrix View, Projection;
};

// Rebuilds the eight frustum corners independently of the renderer, by sending the corners of the
// clip volume back through the inverse view-projection, then checks the planes and the box against
// them.
TEST_F(BrenilRendererTasksTest, GameSideFrustumPlanesAndBox)
{
    Start(1334, 750);
    MakeCamera();
    gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
    gBrenilRenderer.FlushTasks(true);
    const GameCameraState& camera = gBrenilRenderer.GetGameCamera();

    // Mul applies its right operand first: a point goes through View and then through Projection.
    Matrix viewProjection;
    viewProjection.Mul(Projection, View);
    Matrix inverse;
    inverse.InverseFrom(viewProjection);
    Vector corners[8];
    int n = 0;
    // Depth is the outermost loop, so corners 0 to 3 are the near ones and 4 to 7 the far ones;
    // the plane check below depends on this order. Depth runs from 0 to 1 here because the game
    // side keeps the projection it was given.
    for (float z : {0.0f, 1.0f})
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                corners[n++].SetTransformedHomogen(inverse, Vector(x, y, z, 1.0f));
    for (int i = 0; i < 8; ++i)
    {
        // Plane normals point inwards, so a corner gives zero or more on each of the six planes.
        // The small negative margin absorbs rounding for corners that lie exactly on a plane.
        for (int p = 0; p < 6; ++p)
            EXPECT_GE(camera.FrustumPlanes[p].Dot4(corners[i]), -1e-3f) << "corner " << i << " plane " << p;
        // Near corners lie on plane 0, far corners on plane 1.
        EXPECT_NEAR(camera.FrustumPlanes[i < 4 ? 0 : 1].Dot4(corners[i]), 0.0f, 1e-3f);
        // The box has to enclose the corners on each axis; the test does not ask for the tightest
        // box.
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_LE(camera.FrustumBox.Min[k], corners[i][k] + 1e-3f);
            EXPECT_GE(camera.FrustumBox.Max[k], corners[i][k] - 1e-3f);
        }
    }
    // The origin is what the camera looks at, so it lies strictly inside. The other point has z =
    // -20, ten units behind the eye at z = -10, and must fail the near plane.
    const Vector origin(0.0f, 0.0f, 0.0f, 1.0f), behind(0.0f, 2.0f, -20.0f, 1.0f);
    for (int p = 0; p < 6; ++p)
        EXPECT_GT(camera.FrustumPlanes[p].Dot4(origin), 0.0f);
    EXPECT_LT(camera.FrustumPlanes[0].Dot4(behind), 0.0f);
    // Row 3 of a matrix holds its translation, which for camera-to-world is the eye position.
    ExpectNear(camera.CameraToWorld.v[3], Eye, 1e-4f, "camera position");

    // The render thread keeps the planes it was sent.
    EXPECT_EQ(std::memcmp(gBrenilRenderer.GetCameraState().FrustumPlanes, camera.FrustumPlanes,
                          sizeof(camera.FrustumPlanes)),
              0);
}

// On a device whose clip depth runs from -1 to 1, the projection sent with depth 0 to 1 must be
// remapped as 2 * z - 1 before drawing. The test follows that matrix into the device's per-frame
// data and into the vertex and pixel blocks.
TEST_F(BrenilRendererTasksTest, SymmetricClipDevicesDrawWithDepthMovedToMinusOneToOne)
{
    gAnswers.SymmetricClipDepth = true;
    gAnswers.UnitDepthScale = false;
    Start(1334, 750);
    MakeCamera();
    // Three different times in whole seconds, so that a swapped time would show: FrameTime below
    // must hold 3 and 5, the first and second of them.
    const int64_t second = Timer::TicksPerSecondInteger;
    gBrenilRenderer.ScheduleFrame(3 * second, 0.1f, 5 * second, 0.1f, 7 * second, 0.1f, 1);
    gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
    gBrenilRenderer.FlushTasks(true);
    const RenderCameraState& camera = gBrenilRenderer.GetCameraState();

    // Points at view depth 1 and 100 sit on the near and far planes. After the division by w they
    // must land on -1 and 1; the projection as sent would put the near point at 0.
    Vector nearPoint, farPoint;
    nearPoint.SetTransformedHomogen(camera.DrawingProjection, Vector(0.0f, 0.0f, 1.0f, 1.0f));
    farPoint.SetTransformedHomogen(camera.DrawingProjection, Vector(0.0f, 0.0f, 100.0f, 1.0f));
    EXPECT_NEAR(nearPoint.z, -1.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z, 1.0f, 1e-5f);
    // The reciprocal of the far distance 100. The same 0.01 comes back in GlobalDepthScaling
    // below, where its third component is 1 / (0.01 * 2.5) = 40.
    EXPECT_NEAR(camera.DepthScale, 1.0f / 100.0f, 1e-6f);
    EXPECT_FALSE(camera.Mirrored);

    // What the device computes its automatic uniforms from.
    const PerFrameUniformData& frame = Device()->GetPerFrameData();
    ExpectNear(frame.View, View, 0.0f, "M0");
    ExpectNear(frame.CameraToWorld.v[3], Eye, 1e-4f, "M1 position");
    ExpectNear(frame.Projection, camera.BiasedProjection, 0.0f, "M3");
    // Multiplying the two matrices and comparing with the identity tests the inverse without
    // needing a second inversion routine to compare against.
    Matrix product;
    product.Mul(frame.InvProjection, frame.Projection);
    ExpectNear(product, Matrix::ONE, 1e-4f, "M4 is the inverse of M3");
    Matrix expectedViewProjection;
    expectedViewProjection.Mul(camera.DrawingProjection, View);
    ExpectNear(frame.ViewProjection, expectedViewProjection, 1e-6f, "M5");

    // "GlobalVertexPerFrame".
    const RecordedUniforms* vertex = gLog.LastUniforms(false, UNIFORMFREQUENCY_PER_FRAME);
    // A fatal check, because the lines after it dereference the pointer.
    ASSERT_NE(vertex, nullptr);
    const ShaderUniformList& v = gShaderUniformRegister.GetGlobalVertexPerFrame();
    ExpectNear(At<Matrix>(vertex->Data, Offset(v, "ViewProjMatrix")), frame.ViewProjection, 0.0f, "ViewProjMatrix");
    ExpectNear(At<Matrix>(vertex->Data, Offset(v, "ViewMatrix")), View, 0.0f, "ViewMatrix");
    // The camera-to-world rows come directly after the 64 bytes of ViewMatrix, at +64, +80 and
    // +96. The matrix is transposed, so three rows carry the rotation and the position; the fourth
    // would be the constant 0, 0, 0, 1.
    for (int row = 0; row < 3; ++row)
        ExpectNear(At<Vector>(vertex->Data, Offset(v, "ViewMatrix") + 64 + 16 * row), frame.CameraToWorldT.v[row], 0.0f,
                   "camera-to-world rows");
    ExpectNear(At<Vector>(vertex->Data, Offset(v, "WorldSpaceEyePosition")), Eye, 1e-4f, "eye");
    ExpectNear(At<Vector>(vertex->Data, Offset(v, "FrameTime")), Vector(3, 5, 0, 0), 1e-4f, "frame time");
    // Effect softness distance 2.5 of the project settings.
    ExpectNear(At<Vector>(vertex->Data, Offset(v, "GlobalDepthScaling")), Vector(0.01f, 0, 1.0f / (0.01f * 2.5f), 0),
               1e-3f, "depth scaling");
    ExpectNear(At<Vector>(vertex->Data, Offset(v, "GlobalFogParams")), Vector(0, 1, 0, 0), 0.0f, "fog off");
    // The third column of the view matrix: its dot product with a world position whose w is 1
    // gives the view depth.
    ExpectNear(At<Vector>(vertex->Data, Offset(v, "ViewZVector")),
               Vector(View.v[0].z, View.v[1].z, View.v[2].z, View.v[3].z), 0.0f, "view z");

    // "GlobalPixelPerFrame" with the depth decoding of a symmetric device.
    const RecordedUniforms* pixel = gLog.LastUniforms(true, UNIFORMFREQUENCY_PER_FRAME);
    ASSERT_NE(pixel, nullptr);
    const ShaderUniformList& p = gShaderUniformRegister.GetGlobalPixelPerFrame();
    // Stored depth d in 0 to 1 means clip depth 2 * d - 1 here, so the unprojected w is m[2][3] *
    // (2 * d - 1) + m[3][3], regrouped as a factor and an offset for d. With near 1 and far 100
    // these are about -0.99 and 1: d = 0 gives 1, which is 1/near, and d = 1 gives 0.01, which is
    // 1/far.
    const Matrix& m4 = frame.InvProjection;
    ExpectNear(At<Vector>(pixel->Data, Offset(p, "GlobalPosDecodingParams")),
               Vector(m4.v[0][0], m4.v[1][1], 2.0f * m4.v[2][3], m4.v[3][3] - m4.v[2][3]), 1e-6f, "decoding");
    ExpectNear(At<Vector>(pixel->Data, Offset(p, "ShadowParams")), Vector(1.0f, 1.0f / 2048, 2048, 0.1f), 1e-6f,
               "shadow");
    ExpectNear(At<Vector>(pixel->Data, Offset(p, "GlobalFogColor")), Vector(0, 0, 0, 1), 0.0f, "fog colour");
    ExpectNear(At<Vector>(pixel->Data, Offset(p, "SunFrontColor")), Vector(0, 0, 0, 0), 0.0f, "not uploaded here");
}

// Counterpart of the symmetric case: the projection must arrive unchanged, hence the zero
// tolerance, and the depth scale stays 1.
TEST_F(BrenilRendererTasksTest, OtherDevicesDrawWithTheSentProjection)
{
    Start(1334, 750);
    MakeCamera();
    gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
    gBrenilRenderer.FlushTasks(true);
    ExpectNear(gBrenilRenderer.GetCameraState().DrawingProjection, Projection, 0.0f, "drawing projection");
    EXPECT_FLOAT_EQ(gBrenilRenderer.GetCameraState().DepthScale, 1.0f);
}

// The bias goes into element [2][2] of the projection. As w equals the view depth, a change there
// shifts the final depth by the same amount at each distance: a bias of 0.5 adds 0.5 * -0.0002 =
// -0.0001, slightly nearer.
TEST_F(BrenilRendererTasksTest, DepthBiasMovesTheProjectionAndIsUploadedOnlyOnChange)
{
    Start(1334, 750);
    MakeCamera();
    Matrix third;
    third.LoadUniformScale(1.0f);
    gBrenilRenderer.SetCamera(View, Projection, third);
    gBrenilRenderer.FlushTasks(true);
    const float unbiased = gBrenilRenderer.GetCameraState().BiasedProjection.v[2][2];
    // Cleared after the camera upload, so the counts below contain only uploads caused by the
    // bias.
    gLog.Clear();
    OnRenderThread([](BrenilRenderer& r) { r.SetDepthBias(0.5f); });
    EXPECT_FLOAT_EQ(gBrenilRenderer.GetCameraState().BiasedProjection.v[2][2], unbiased + 0.5f * -0.0002f);
    EXPECT_EQ(gLog.Count("SetVertexShaderUniforms 0"), 1);
    ExpectNear(Device()->GetPerFrameData().Projection, gBrenilRenderer.GetCameraState().BiasedProjection, 0.0f,
               "the device has the biased projection");
    // The log is not cleared in between, so a count that stays at 1 shows that the second call
    // returned without an upload.
    OnRenderThread([](BrenilRenderer& r) { r.SetDepthBias(0.5f); });
    EXPECT_EQ(gLog.Count("SetVertexShaderUniforms 0"), 1) << "the same bias uploads nothing";
    OnRenderThread([](BrenilRenderer& r) { r.ResetRenderState(false); });
    EXPECT_FLOAT_EQ(gBrenilRenderer.GetCameraState().BiasedProjection.v[2][2], unbiased) << "a reset drops the bias";
}

// Nine calls give seven log entries: the repeated mode and the invalid 7 reach no device call.
// Negative zero compares equal to zero, so the second polygon offset switches the offset off. The
// reset itself logs only the depth mask, and the last SetCullMode(0) is sent although 0 was
// already the mode.
TEST_F(BrenilRendererTasksTest, CullModePolygonOffsetAndRenderStateReset)
{
    Start(640, 360);
    gLog.Clear();
    OnRenderThread([](BrenilRenderer& r) {
        r.SetCullMode(0x404);
        r.SetCullMode(0x404);  // cached
        r.SetCullMode(7);      // not a face: ignored
        r.SetCullMode(0x405);
        r.SetCullMode(0);
        r.SetPolygonOffset(0.5f, 2.0f);
        r.SetPolygonOffset(0.0f, -0.0f);
        r.ResetRenderState(false);
        r.SetCullMode(0);  // the cache was forgotten
    });
    const std::vector<std::string> expected = {"SetCullMode 2",
                                               "SetCullMode 1",
                                               "SetCullMode 0",
                                               "SetPolygonOffset 1 131072 131072",
                                               "SetPolygonOffset 0 0 0",
                                               "SetDepthMask 1",
                                               "SetCullMode 0"};
    EXPECT_EQ(gLog.Calls, expected);
}

// The logged number combines filtering and clamping. 0x6 clamps both directions and gives 4 + 1 +
// 2 = 7; 0x802 clamps u alone and gives 4 + 1 = 5 while trilinear is unavailable, or 8 + 1 = 9
// once sRGB is supported.
TEST_F(BrenilRendererTasksTest, TextureBindingFlags)
{
    gAnswers.SRGB = false;
    Start(640, 360);
    // Static, so that the lambda below can use it without a capture.
    static DeviceTexture replacement;
    gLog.Clear();
    OnRenderThread([](BrenilRenderer& r) {
        r.BindTexture(0, nullptr, 0x808);   // keep the filtering, only clamp (none here)
        r.BindTexture(1, nullptr, 0x6);     // clamp u and v, linear
        r.BindTexture(2, nullptr, 0x802);   // trilinear needs sRGB support: linear
        r.BindTexture(3, nullptr, 0x1000);  // no replacement set: as given
        r.GetSceneValues().ReplacementTexture = &replacement;
        r.BindTexture(4, nullptr, 0x1000);
        // Taken out again at once, so the scene values do not keep pointing at the test's texture.
        r.GetSceneValues().ReplacementTexture = nullptr;
    });
    const std::vector<std::string> expected = {"SetTexture 0 none 12", "SetTexture 1 none 7", "SetTexture 2 none 5",
                                               "SetTexture 3 none 4", "SetTexture 4 set 4"};
    EXPECT_EQ(gLog.Calls, expected);
    // The renderer is closed and started again so that the second half runs with the changed sRGB
    // answer.
    gBrenilRenderer.Close();

    gAnswers.SRGB = true;
    Start(640, 360);
    gLog.Clear();
    OnRenderThread([](BrenilRenderer& r) { r.BindTexture(2, nullptr, 0x802); });
    EXPECT_EQ(gLog.Calls, std::vector<std::string>({"SetTexture 2 none 9"}));
    replacement.ReferenceCount = 0;  // never handed to a device
}

// With its second argument true, BeginScene opens a clearing pass, black when standalone and grey
// 0.25 otherwise, and EndScene closes it. With false no pass appears. In both cases the 16 texture
// stages are unbound before EndFrame, each with plain linear filtering (4).
TEST_F(BrenilRendererTasksTest, SceneBeginAndEnd)
{
    for (bool standalone : {false, true})
    {
        SCOPED_TRACE(standalone);
        Config.Standalone = standalone;
        Start(640, 360);
        gLog.Clear();
        gBrenilRenderer.BeginScene(nullptr, true);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.BeginScene(nullptr, false);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.FlushTasks(true);
        std::vector<std::string> expected = {"BeginFrame",
                                             standalone ? "BeginPass 16 0 0 0 0 0" : "BeginPass 16 0.25 0.25 0.25 0 0",
                                             "EndPass 16"};
        for (int stage = 0; stage < 16; ++stage)
            expected.push_back("SetTexture " + std::to_string(stage) + " none 4");
        expected.push_back("EndFrame");
        expected.push_back("BeginFrame");
        for (int stage = 0; stage < 16; ++stage)
            expected.push_back("SetTexture " + std::to_string(stage) + " none 4");
        expected.push_back("EndFrame");
        EXPECT_EQ(gLog.Calls, expected);
        // Closed in each round, so that the next Start picks up the other Standalone setting.
        gBrenilRenderer.Close();
    }
}

// Of the two draws only the triangle fan reaches the device: 5 vertices make 3 triangles.
// Primitive type 2 and blend mode 10 are refused with an assertion, which is why both texts are
// announced as expected first.
TEST_F(BrenilRendererTasksTest, DirectDrawRefusesUnknownPrimitives)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"blendMode<_countof(RefractionBlendParams)", "false @ BrenilRendererTasks.cpp"};
    Start(640, 360);
    gLog.Clear();
    testing::internal::CaptureStderr();
    OnRenderThread([](BrenilRenderer& r) {
        r.DrawIndexedDirect(2, 4, 0, 1);
        r.DrawIndexedDirect(PRIMITIVE_TRIANGLEFAN, 5, 3, 3);
        r.SetRefractionBlend(10);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gLog.Calls, std::vector<std::string>({"DrawIndexedPrimitive 6 5 3 3"}));
    EXPECT_TRUE(Contains(log, "blendMode<_countof(RefractionBlendParams)")) << log;
}

// One shared unit cube is scaled and moved onto the box by the matrix in the per-draw block, so
// the geometry is the same for each box: 8 corners of 12 bytes are 96, and 12 edges of two 16-bit
// indices are 48.
TEST_F(BrenilRendererTasksTest, WireBoxThroughItsTransform)
{
    UseFakeSimpleShaders();
    Start(640, 360);
    MakeCamera();
    gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
    BoundingBox4 box(Vector(1, 2, 3, 1), Vector(2, 4, 6, 1));
    Matrix world;
    world.LoadTranslationXYZ(10, 0, 0);
    const float color[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    // Lets the camera's own device calls finish before the log is cleared; otherwise they would
    // mix with those of the box.
    gBrenilRenderer.FlushTasks(true);
    gLog.Clear();
    gBrenilRenderer.DrawDebugBox(box, world, color);
    gBrenilRenderer.FlushTasks(true);
    const std::vector<std::string> expected = {"ApplyDepthStencilState 2 1",
                                               "SetCullMode 0",
                                               "SetVertexAndIndexBuffers stride=12 vb=96 ib=48",
                                               "SetPipelineState",
                                               "SetVertexShaderUniforms 2 96",
                                               "DrawIndexedPrimitive 1 8 0 12"};
    ASSERT_EQ(gLog.Calls.size(), expected.size());
    // Only the beginning of each entry is compared, so trailing details may vary. A missing
    // pipeline would pass this too, hence the separate check for "none" after the loop.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(gLog.Calls[i].rfind(expected[i], 0), 0u) << gLog.Calls[i];
    EXPECT_NE(gLog.Calls[3], "SetPipelineState none");

    OnRenderThread([](BrenilRenderer& r) { EXPECT_NE(r.GetSimplePipeline(SIMPLEPIPELINE_TRANSLUCENT_BOX), nullptr); });

    // The block: the world-view-projection of the unit cube placed on the box.
    const RecordedUniforms* block = gLog.LastUniforms(false, UNIFORMFREQUENCY_PER_DRAW_CALL);
    ASSERT_NE(block, nullptr);
    // Layout of the 96-byte block: the matrix at 0, the mapping at 64 and the colour at 80.
    const Matrix wvp = At<Matrix>(block->Data, 0);
    Vector corner, expectedCorner;
    // The unit corner (1, 1, 1) must land where the box maximum (2, 4, 6) lands after the move by
    // 10 in x, which is (12, 4, 6). Both sides are compared with their w.
    corner.SetTransformed(wvp, Vector(1, 1, 1, 1));
    expectedCorner.SetTransformed(Device()->GetPerFrameData().ViewProjection, Vector(12, 4, 6, 1));
    ExpectNear(corner, expectedCorner, 1e-3f, "unit corner to box maximum");
    ExpectNear(At<Vector>(block->Data, 64), Vector(1, 1, 0, 0), 0.0f, "mapping");
    ExpectNear(At<Vector>(block->Data, 80), Vector(0.25f, 0.5f, 0.75f, 0.5f), 0.0f, "colour");
}

// Mirroring the view reverses the winding of triangles on screen, so the face to cull has to swap.
// The flag and the cull byte cancel out: equal values give mode 2, different ones give mode 1.
TEST_F(BrenilRendererTasksTest, SolidShapesCullByTheMirroredFlag)
{
    UseFakeSimpleShaders();
    Start(640, 360);
    MakeCamera();
    const float color[4] = {1, 1, 1, 1};
    BoundingBox4 box(Vector(0, 0, 0, 1), Vector(1, 1, 1, 1));
    struct
    {
        bool Mirror, CullByte;
        const char* Cull;
    } cases[] = {{false, false, "SetCullMode 2"}, {false, true, "SetCullMode 1"}, {true, true, "SetCullMode 2"},
                 {true, false, "SetCullMode 1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Mirror << c.CullByte);
        Matrix view = View;
        if (c.Mirror)
        {
            // Negating x after the view transform makes the view left-right reversed, which the
            // renderer has to detect from the matrix itself.
            Matrix flip;
            flip.LoadScale3(-1, 1, 1);
            view.Mul(flip, View);
        }
        gBrenilRenderer.SetCamera(view, Projection, Matrix::ONE);
        // Forgets the cached cull mode, so the draw logs its mode whatever the previous case left
        // set. It runs before the log is cleared, which keeps its own calls out of the counts.
        OnRenderThread([](BrenilRenderer& r) { r.ResetRenderState(false); });
        gLog.Clear();
        gBrenilRenderer.DrawDebugBoxEx(box, Matrix::ONE, color, c.CullByte, false);
        gBrenilRenderer.FlushTasks(true);
        EXPECT_EQ(gBrenilRenderer.GetCameraState().Mirrored, c.Mirror);
        EXPECT_EQ(gLog.Count(c.Cull), 1);
        EXPECT_EQ(gLog.Count("DrawIndexedPrimitive 4 8 0 12"), 1);
    }
    // The depth byte off tests nothing: no-stencil mode 0.
    gLog.Clear();
    gBrenilRenderer.DrawDebugBoxEx(box, Matrix::ONE, color, false, true);
    gBrenilRenderer.DrawDebugBoxEx(box, Matrix::ONE, color, false, false);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Matching("ApplyDepthStencilState"),
              std::vector<std::string>({"ApplyDepthStencilState 2 1", "ApplyDepthStencilState 0 1"}));
}

// The shader hook is installed before Start, and the simple pipelines must all exist right after
// it, before anything is drawn.
TEST_F(BrenilRendererTasksTest, SimplePipelinesAndTheLightGizmos)
{
    BrenilRendererHooks hooks;
    hooks.GetSimpleShaders = FakeSimpleShaders;
    BrenilRenderer::SetHooks(hooks);
    Start(640, 360);
    for (uint32_t i = 0; i < SIMPLEPIPELINE_COUNT; ++i)
        EXPECT_NE(gBrenilRenderer.GetSimplePipeline(i), nullptr) << i;
    ShaderObject* vertexShader = nullptr;
    ShaderObject* pixelShader = nullptr;
    // The comparison needs the hook to hand out the same shader objects on each call with the same
    // flag.
    FakeSimpleShaders(true, vertexShader, pixelShader);
    EXPECT_EQ(gBrenilRenderer.GetSimplePipeline(SIMPLEPIPELINE_AXES)->VertexShader, vertexShader);

    BoundingBox4 box(Vector(0, 0, 0, 1), Vector(1, 1, 1, 1));
    // The choice between opaque and blended allows for rounding: an alpha of 0.9999995 still
    // counts as opaque, while 0.999 blends.
    const float nearlyOpaque[4] = {1, 1, 1, 0.9999995f}, translucent[4] = {1, 1, 1, 0.999f};
    const float color[4] = {1, 0, 0, 1};
    gLog.Clear();
    gBrenilRenderer.DrawDebugBox(box, Matrix::ONE, nearlyOpaque);
    gBrenilRenderer.DrawDebugBox(box, Matrix::ONE, translucent);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Matching("SetPipelineState"),
              std::vector<std::string>({"SetPipelineState blend=0", "SetPipelineState blend=1"}));

    // A spot light whose radii are equal draws the rim twice at one size.
    gLog.Clear();
    // The second draw uses the same 145 vertices but 40 lines fewer, 128 instead of 168.
    gBrenilRenderer.DrawDebugSpotLight(Matrix::ONE, color, 2.0f, 2.0f, 45.0f);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Matching("DrawIndexedPrimitive"),
              std::vector<std::string>({"DrawIndexedPrimitive 1 145 0 168", "DrawIndexedPrimitive 1 145 0 128"}));
    ASSERT_EQ(gLog.Uniforms.size(), 2u);
    ExpectNear(gLog.Uniforms[0].ObjectMatrix, gLog.Uniforms[1].ObjectMatrix, 1e-6f, "same size");
    EXPECT_NEAR(gLog.Uniforms[0].ObjectMatrix.v[0][0], 2.0f, 1e-5f) << "tan 45 times the radius";

    // A short tube with a thin inner radius draws the inner tube with no length.
    gLog.Clear();
    gBrenilRenderer.DrawDebugTubeLight(Matrix::ONE, color, 0.1f, 2.0f, 0.5f);
    gBrenilRenderer.FlushTasks(true);
    ASSERT_EQ(gLog.Uniforms.size(), 2u);
    // The outer tube is drawn first and keeps its length of 0.5; the inner one follows with radius
    // 0.1. The point light below goes the other way, with the outer radius second.
    EXPECT_FLOAT_EQ(gLog.Uniforms[0].ObjectMatrix.v[2][2], 0.5f);
    EXPECT_FLOAT_EQ(gLog.Uniforms[1].ObjectMatrix.v[2][2], 0.0f);
    EXPECT_FLOAT_EQ(gLog.Uniforms[1].ObjectMatrix.v[0][0], 0.1f);
    EXPECT_EQ(gLog.Count("DrawIndexedPrimitive 1 258 0 272"), 2);

    // Point light: both radii; marker: sphere then tube; grid without indices.
    gLog.Clear();
    gBrenilRenderer.DrawDebugPointLight(Matrix::ONE, color, 1.0f, 3.0f);
    gBrenilRenderer.DrawDebugLightMarker(Matrix::ONE, color);
    // The grid task is written by hand; its 80 bytes are the 64 of the matrix and the 16 of the
    // colour, and must match what is put in.
    gBrenilRenderer.BeginTaskWriter(RENDERTASK_DEBUG_GRID, 80).Put(Matrix::ONE).PutBytes(color, 16);
    gBrenilRenderer.DrawDebugAxes(Matrix::ONE, false);
    gBrenilRenderer.DrawDebugFlag(Matrix::ONE, color, false);
    gBrenilRenderer.FlushTasks(true);
    const std::vector<std::string> draws = {"DrawIndexedPrimitive 1 384 0 384", "DrawIndexedPrimitive 1 384 0 384",
                                            "DrawIndexedPrimitive 1 242 0 496", "DrawIndexedPrimitive 1 258 0 272",
                                            "DrawPrimitive 1 0 2048",           "DrawIndexedPrimitive 1 12 0 9",
                                            "DrawIndexedPrimitive 4 101 0 194"};
    // "Draw" matches indexed and plain draws alike, so the list shows the order of all shapes. The
    // uniform entries follow it: 0 and 1 are the point light, 2 the marker's sphere and 3 its
    // tube.
    std::vector<std::string> seen = gLog.Matching("Draw");
    EXPECT_EQ(seen, draws);
    EXPECT_FLOAT_EQ(gLog.Uniforms[1].ObjectMatrix.v[1][1], 3.0f) << "outer radius second";
    // The marker's tube: 0.05 wide, 2 long, moved back by one.
    EXPECT_FLOAT_EQ(gLog.Uniforms[3].ObjectMatrix.v[2][2], 2.0f);
    // The step back by one is taken in the tube's own space before the scale of 2 along z, so it
    // appears as -2 here.
    EXPECT_FLOAT_EQ(gLog.Uniforms[3].ObjectMatrix.v[3][2], -2.0f);
    EXPECT_EQ(gLog.Count("SetPipelineState blend=1"), 1) << "the grid blends";
}

// Position and uv are each given as two opposite corners. Vertex 0 takes the first pair of both
// and vertex 2 the second, and the two triangles share the diagonal between them. The stride of 20
// is three position floats and two uv floats.
TEST_F(BrenilRendererTasksTest, ScreenQuadCorners)
{
    Start(640, 360);
    gLog.Clear();
    OnRenderThread([](BrenilRenderer& r) {
        const float position[4] = {-1, 1, 1, -1};
        const float uv[4] = {0, 0, 0.5f, 1};
        r.DrawScreenQuad(position, uv);
    });
    EXPECT_EQ(gLog.Calls, std::vector<std::string>({"SetUserVerticesAndIndices stride=20 v0=-1,1,0,0,0 "
                                                    "v2=1,-1,0,0.5,1 i=0,1,2,0,2,3",
                                                    "DrawIndexedPrimitive 4 4 0 2"}));
    // The greater key compares as -1, so sorting with this function puts larger keys first; equal
    // keys give 0.
    const uint8_t larger[8] = {9, 0, 0, 0, 0, 0, 0, 0}, smaller[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BrenilRenderer::CompareGatherKeys(larger, smaller), -1);
    EXPECT_EQ(BrenilRenderer::CompareGatherKeys(smaller, larger), 1);
    EXPECT_EQ(BrenilRenderer::CompareGatherKeys(larger, larger), 0);
}
}  // namespace
