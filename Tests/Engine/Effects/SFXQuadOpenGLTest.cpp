// Effect quads drawn by the OpenGL ES device on Mesa with the project's
// "SFXQuad" shaders: a camera-facing quad covers the pixels a Python
// projection of its corners predicts (and the same quad not turned to the
// camera, seen almost edge-on, a sliver); the two uniform blocks reach the
// program's uniforms at their registered offsets; effect lights join the
// frame's light list once a frame, up to the list's size.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/HDRColor.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const uint32_t kSize = 128;

// One quad element at (0, 0.5, 0.2) of its effect, 2 x 1, drawn opaque and
// untextured (the empty sampler reads black).
SFXQuadElementDefinition* MakeQuad(uint32_t faceCamera)
{
    auto* quad = new SFXQuadElementDefinition();
    quad->TextureFileName.Set("");
    quad->BlendingMode = BLEND_NONE;
    quad->AlphaTestMode = SFXALPHATEST_NONE;
    quad->FaceCameraMode = faceCamera;
    quad->Position.ConstantValue = Vector(0.0f, 0.5f, 0.2f, 1.0f);
    quad->Scale.ConstantValue = Vector(2.0f, 1.0f, 1.0f, 0.0f);
    return quad;
}

struct RunningEffect
{
    SFXDefinition Definition;
    SFXContext* Context = nullptr;
    explicit RunningEffect(std::initializer_list<SFXElementDefinition*> elements)
    {
        for (SFXElementDefinition* element : elements)
            Definition.ElementDefinitions.Add(element);
        Definition.OnAfterDeserialize(0);
        Context = new SFXContext(nullptr, nullptr, 0);
        Context->Init(&Definition, Matrix::ONE, false, 0);
        Context->Start();
        gBrenilRenderer.FlushTasks(true);
    }
    ~RunningEffect()
    {
        Context->Release();
        gBrenilRenderer.FlushTasks(true);
        Definition.ForEachElementDefinition(true);
    }
};

// The camera at the origin looking down +X, 90 degrees, square.
void SetCameraOnRenderThread()
{
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 0, 0, 1), Vector(1, 0, 0, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(90.0f, 1.0f, 0.1f, 100.0f);
    gBrenilRenderer.SetCameraMatrices(view, projection, Matrix::ONE, false);
    gBrenilRenderer.UpdatePerFrameUniforms();
}

class SFXQuadOpenGL : public testing::Test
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
    }
    void TearDown() override
    {
        if (!Started)
            return;
        Rig.Stop();
        if (EGLContextStandin::SetCurrentContext())
        {
            gltest::RestoreDefaultGLState();
            EGLContextStandin::ClearCurrentContext();
        }
    }

    // Draws the effect at `world` into a white target; the pixels, rows
    // from the bottom.
    std::vector<uint8_t> Draw(SFXContext* context, const Matrix& world)
    {
        std::vector<uint8_t> pixels;
        gltest::OnRenderThread([&] {
            SetCameraOnRenderThread();
            static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            Rig.Device()->BeginPass(2, kWhite, 0);
            context->SetRenderWorldMatrix(world);
            context->UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, 0.01f, 0.0f);
            context->GatherRenderTasks(Vector(1.0f, 1.0f, 1.0f, 1.0f));
            pixels.assign(size_t(kSize) * kSize * 4, 0);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            Rig.Device()->EndPass(2);
        });
        return pixels;
    }

    glframe::FrameRig Rig;
    bool Started = false;
};

struct DarkBox
{
    uint32_t MinX = kSize, MaxX = 0, MinY = kSize, MaxY = 0, Count = 0;
};

DarkBox FindDark(const std::vector<uint8_t>& pixels)
{
    DarkBox box;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (pixels[(size_t(y) * kSize + x) * 4] < 128)
            {
                box.MinX = std::min(box.MinX, x), box.MaxX = std::max(box.MaxX, x);
                box.MinY = std::min(box.MinY, y), box.MaxY = std::max(box.MaxY, y);
                ++box.Count;
            }
    return box;
}
}  // namespace

TEST_F(SFXQuadOpenGL, CameraFacingQuadCoversItsProjection)
{
    Matrix world;
    world.LoadTranslation(4.0f, 0.0f, 0.0f);
    RunningEffect facing({MakeQuad(SFXFACECAMERA_SCREEN_FULL)});
    RunningEffect edgeOn({MakeQuad(SFXFACECAMERA_NONE)});
    ASSERT_NE(static_cast<SFXQuadElementDefinition*>(facing.Definition.ElementDefinitions[0])->GetVertexShaderResource(),
              nullptr);
    const DarkBox box = FindDark(Draw(facing.Context, world));
    const DarkBox none = FindDark(Draw(edgeOn.Context, world));

    // Python's own look-at basis and perspective over the quad's corners:
    // centre (4, 0.5, 0.2), 2 x 1 along the camera's right and up.
    int status = 0;
    const std::string rectangle = TestSupport::RunCommand(
        "python3 -c \"import math\n"
        "def cross(a, b): return (a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0])\n"
        "def dot(a, b): return sum(x*y for x, y in zip(a, b))\n"
        "fwd, up = (1, 0, 0), (0, 1, 0)\n"
        "right = cross(up, fwd)\n"
        "c, n, f = (4, 0.5, 0.2), 128, 1 / math.tan(math.radians(45))\n"
        "xs, ys = [], []\n"
        "for u in (-1, 1):\n"
        "  for v in (-0.5, 0.5):\n"
        "    p = [c[i] + u * right[i] + v * up[i] for i in range(3)]\n"
        "    z = dot(p, fwd)\n"
        "    xs.append((f * dot(p, right) / z + 1) * 0.5 * n)\n"
        "    ys.append((f * dot(p, up) / z + 1) * 0.5 * n)\n"
        "print(min(xs), max(xs), min(ys), max(ys))\"",
        &status);
    ASSERT_EQ(status, 0) << rectangle;
    float left = 0, right = 0, bottom = 0, top = 0;
    ASSERT_EQ(std::sscanf(rectangle.c_str(), "%f %f %f %f", &left, &right, &bottom, &top), 4) << rectangle;
    ASSERT_GT(box.Count, 0u) << "the facing quad is drawn";
    EXPECT_NEAR(float(box.MinX), left, 1.0f);
    EXPECT_NEAR(float(box.MaxX + 1), right, 1.0f);
    EXPECT_NEAR(float(box.MinY), bottom, 1.0f);
    EXPECT_NEAR(float(box.MaxY + 1), top, 1.0f);
    EXPECT_EQ(box.Count, (box.MaxX - box.MinX + 1) * (box.MaxY - box.MinY + 1)) << "a filled rectangle";
    // Unturned, the quad stands in the plane z = 0.2 along the view
    // direction: seen nearly edge-on, a sliver between x = 3 and 5.
    ASSERT_GT(none.Count, 0u);
    EXPECT_LE(none.MaxX - none.MinX, 2u);
    EXPECT_NEAR(float(none.MinX), (1.0f - 0.2f / 3.0f) * 64.0f, 1.5f);
}

// A 4 x 2 frame grid at frame 5.25, alpha test "Greater" 0.01, tinted by its
// element colour: the program's uniforms hold what the blocks carry at the
// offsets the register gives their members.
TEST_F(SFXQuadOpenGL, UniformBlocksReachTheProgramAtTheirOffsets)
{
    SFXQuadElementDefinition* quad = MakeQuad(SFXFACECAMERA_SCREEN_FULL);
    quad->SetTextureFramesX(4);
    quad->SetTextureFramesY(2);
    quad->FrameAnimationCurve.ConstantValue = Vector(5.25f, 0.0f, 0.0f, 0.0f);
    quad->AlphaTestMode = SFXALPHATEST_GREATER;
    quad->SetPropertyFromString("Description", "Ring");
    RunningEffect effect({quad});
    effect.Context->SetElementLocalColor("Ring", Vector(0.5f, 0.25f, 1.0f, 0.75f));
    gBrenilRenderer.FlushTasks(true);

    struct Member
    {
        const char* Block;
        const char* Name;
        int32_t Offset;
        int Count;
        std::vector<float> Read;
    };
    std::vector<Member> members = {
        {"SFXQuadVertexPerObject", "MappingScale", 80, 4, {}},
        {"SFXQuadVertexPerObject", "MappingOffset", 96, 4, {}},
        {"SFXQuadVertexPerObject", "ConstantColor", 112, 4, {}},
        {"SFXQuadVertexPerObject", "ModelViewProjMatrix", 0, 16, {}},
        {"SFXQuadPixelPerObject", "AnimationFrameFactor", 0, 4, {}},
        {"SFXQuadPixelPerObject", "AlphaTest", 48, 4, {}},
    };
    Matrix expectedMvp;
    gltest::OnRenderThread([&] {
        SetCameraOnRenderThread();
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        Rig.Device()->BeginPass(2, kWhite, 0);
        Matrix world;
        world.LoadTranslation(4.0f, 0.0f, 0.0f);
        effect.Context->SetRenderWorldMatrix(world);
        effect.Context->UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, 0.01f, 0.0f);
        effect.Context->GatherRenderTasks(Vector(1.0f, 1.0f, 1.0f, 1.0f));
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        for (Member& m : members)
        {
            m.Read.assign(size_t(m.Count), -99.0f);
            const GLint location = glGetUniformLocation(GLuint(program), m.Name);
            if (location >= 0)
                glGetUniformfv(GLuint(program), location, m.Read.data());
        }
        // What the device's view-projection makes of the faced quad.
        const SFXElementContext* element = effect.Context->GetElementContext(0);
        Matrix placed, faced, centre, q;
        placed.Mul(world, element->LocalMatrix);
        Matrix::BuildFaceCamera(faced, placed, SFXFACECAMERA_SCREEN_FULL,
                                gBrenilRenderer.GetCameraState().CameraToWorld, 0.0f);
        centre.LoadTranslation(-0.5f, -0.5f, 0.0f);
        q.Mul(faced, centre);
        expectedMvp.Mul(Rig.Device()->GetPerFrameData().ViewProjection, q);
        Rig.Device()->EndPass(2);
    });

    // The register places each member where the blocks carry it.
    const ShaderUniformGroupDefinition* group = gShaderUniformRegister.GetGroupDefinition("SFXQuad", false);
    ASSERT_NE(group, nullptr);
    for (const Member& m : members)
    {
        const bool vertex = std::string(m.Block) == "SFXQuadVertexPerObject";
        int32_t offset = -1;
        for (const ShaderUniformDefinition& u : vertex ? group->VertexPerObject : group->PixelPerObject)
            if (std::string(u.Name.GetText()) == m.Name)
                offset = u.Offset;
        EXPECT_EQ(offset, m.Offset) << m.Block << " " << m.Name;
    }
    const auto near = [](const std::vector<float>& got, std::vector<float> want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " [" << i << "]";
    };
    near(members[0].Read, {0.25f, 0.5f, 0.25f, 0.5f}, "MappingScale: the frame size");
    // Frame 5 is column 1 of row 1, frame 6 column 2 of row 1.
    near(members[1].Read, {0.25f, 0.5f, 0.5f, 0.5f}, "MappingOffset");
    near(members[2].Read, {0.5f, 0.25f, 1.0f, 0.75f}, "ConstantColor: white times the element's colour");
    std::vector<float> mvp(16);
    std::memcpy(mvp.data(), &expectedMvp, 64);
    near(members[3].Read, mvp, "ModelViewProjMatrix");
    near(members[4].Read, {0.25f, 0.0f, 0.0f, 0.0f}, "AnimationFrameFactor: the blend");
    near(members[5].Read, {1.0f, -0.01f, 0.0f, 0.0f}, "AlphaTest: sign and offset");
}

// A light element joins the frame's light list in the gathering, once a
// frame however often its effect is gathered, with its colour scaled by the
// drawing alpha; a full list drops further effect lights without a message.
TEST_F(SFXQuadOpenGL, EffectLightsJoinTheFrameListUpToItsSize)
{
    const auto makeLight = [] {
        auto* light = new SFXPointLightElementDefinition();
        light->Range.ConstantValue = Vector(3.0f, 1.0f, 0.0f, 0.0f);
        light->Color.ConstantValue = HDRColor(255, 255, 255, 128, 1.0f);
        return light;
    };
    RunningEffect first({makeLight()});
    RunningEffect second({makeLight()});
    RunningEffect third({makeLight()});
    std::vector<std::unique_ptr<RendererLight>> fillers;
    for (uint32_t i = 0; i < BrenilRenderer::MAX_VISIBLE_LIGHTS; ++i)
        fillers.push_back(std::make_unique<RendererLight>(RENDERERLIGHT_POINT));
    // The gathered frame is drawn in the lighting mode the engine's start
    // sets for this platform's (mobile) devices, which have no deferred
    // passes; the mode and the colour-space switch it sets go back after.
    const uint8_t savedLightingModeSet = SceneLightingModeSet;
    gBrenilRenderer.SetSceneLightingMode(1);
    gBrenilRenderer.BeginGathering();
    gBrenilRenderer.FlushTasks(true);
    uint32_t afterFirst = 0, afterRepeat = 0, afterFull = 0;
    const RendererLight* listed = nullptr;
    Vector listedColor;
    std::string warnings;
    gltest::OnRenderThread([&] {
        for (SFXContext* c : {first.Context, second.Context, third.Context})
            c->UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, 0.01f, 0.0f);
        first.Context->GatherRenderTasks(Matrix::ONE, Vector(1, 1, 1, 1), GATHERFLAG_DEFERRED, GATHERTECHNIQUE_SOLID);
        afterFirst = gBrenilRenderer.GetVisibleLightCount();
        listed = gBrenilRenderer.GetVisibleLights()[0];
        listedColor = listed->Color;
        first.Context->GatherRenderTasks(Matrix::ONE, Vector(1, 1, 1, 1), GATHERFLAG_TRANSPARENT,
                                         GATHERTECHNIQUE_FORWARD);
        afterRepeat = gBrenilRenderer.GetVisibleLightCount();
        while (gBrenilRenderer.GetVisibleLightCount() < BrenilRenderer::MAX_VISIBLE_LIGHTS)
            gBrenilRenderer.AddVisibleLightNow(fillers[gBrenilRenderer.GetVisibleLightCount()].get());
        warnings = TestSupport::Stderr([&] {
            for (SFXContext* c : {second.Context, third.Context})
                c->GatherRenderTasks(Matrix::ONE, Vector(1, 1, 1, 1), GATHERFLAG_DEFERRED, GATHERTECHNIQUE_SOLID);
        });
        afterFull = gBrenilRenderer.GetVisibleLightCount();
    });
    gBrenilRenderer.RenderGathered(nullptr, 0);
    gBrenilRenderer.SetSceneLightingMode(0);
    gBrenilRenderer.FlushTasks(true);
    SceneLightingModeSet = savedLightingModeSet;

    const auto* element = static_cast<SFXLightElementContext*>(first.Context->GetElementContext(0));
    EXPECT_EQ(afterFirst, 1u);
    EXPECT_EQ(listed, &element->Light);
    EXPECT_FLOAT_EQ(element->InnerRadius, 1.0f);
    EXPECT_FLOAT_EQ(element->OuterRadius, 3.0f);
    EXPECT_NEAR(listedColor.x, 128.0f / 255.0f, 1e-3f) << "white scaled by the alpha";
    EXPECT_EQ(afterRepeat, 1u) << "gathered twice, listed once";
    EXPECT_EQ(afterFull, uint32_t(BrenilRenderer::MAX_VISIBLE_LIGHTS));
    EXPECT_EQ(warnings, "") << "dropped without a message";
    EXPECT_FALSE(gBrenilRenderer.IsGatheringActive());
}
