// Mesh rendering on Mesa through the real render thread and the OpenGL ES
// device: the sample terminal gathered by its mesh rendering context (render
// tasks 41, 64 and 42), lit by the sample scene's lightmap, light probes and
// default sun, with its scrolling screen, and brightened by an effect's
// light; and outline groups in the stencil buffer.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshEntityRenderingContext.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

using gltest::OnRenderThread;

namespace
{
const uint32_t kWidth = 160, kHeight = 120;
const float kClear[4] = {0.25f, 0.25f, 0.25f, 1.0f};

struct Frame
{
    std::vector<uint8_t> Rgba;
    uint32_t Width = 0, Height = 0;
    const uint8_t* At(int x, int y) const { return &Rgba[(size_t(y) * Width + size_t(x)) * 4]; }
    // Mean of red, green and blue over a square around (x, y).
    float Mean(int x, int y, int radius = 2) const
    {
        float sum = 0.0f;
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const uint8_t* p = At(x + dx, y + dy);
                sum += float(p[0]) + float(p[1]) + float(p[2]);
                n += 3;
            }
        return sum / float(n);
    }
};

class MeshEntityRenderingContextOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        const bool started = Rig.Start(BRENIL_SOURCE_DIR, kWidth, kHeight, 1.0f);
        std::string log = testing::internal::GetCapturedStderr();
        if (!started)
        {
            Rig.Stop();
            // Only a host without OpenGL ES skips; any other failure of the
            // rig is one of the code under test.
            if (!EGLContextStandin::IsAvailable())
                GTEST_SKIP() << Rig.Error;
            FAIL() << Rig.Error << "\n" << log;
        }
        Started = true;
        // The sample data set in place of the rig's folders; shader sources
        // from the source tree.
        FileSystem::UnmountAll();
        const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
        for (const char* folder : {"common", "templates", "scenes", "textures", "animations"})
            ASSERT_TRUE(FileSystem::MountDirectory(folder, (data + folder).c_str())) << folder;
        ASSERT_TRUE(FileSystem::MountDirectory(
            "locals", (std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Sources").c_str()));
        testing::internal::CaptureStderr();
        gTemplateManager.Init(true);
        gSceneParameters.Init();
        gSceneParameters.LoadLightmaps("SampleShelter", 255);
        Template = static_cast<MeshTemplate*>(gTemplateManager.FindTemplateByName("Props/Terminal", true));
        gBrenilRenderer.FlushTasks(false);
        gResourceManager.Flush();
        gBrenilRenderer.FlushTasks(true);
        GameConsole::Flush();
        log = testing::internal::GetCapturedStderr();
        ASSERT_NE(Template, nullptr) << log;
        Data = Template->GetRenderingData(0);
        ASSERT_NE(Data, nullptr);
        ASSERT_NE(gSceneParameters.GetLightmap(0), nullptr) << log;
        gBrenilRenderer.SetSceneLightingMode(1);
        gBrenilRenderer.CreateDeviceStates();

        Entity = new MeshEntity();
        Entity->SetTemplate(Template, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT | ENTITYCREATION_NOGUIDGENERATION);
        Context = new MeshEntityRenderingContext(0, Entity, Template, CONTEXTRENDERFLAG_NOGRID, Data, 0, -1,
                                                 Vector(1, 1, 1, 1),
                                                 LightmapMapping(Vector(0.5f, 0.5f, 0.25f, 0.25f), 0));
        Context->SetTransform(Matrix::ONE, Matrix::ONE, false, Template->StaticBoundingBox);
        Eye = Vector(1.4f, 2.2f, -2.2f, 1.0f);
        View.LoadLookAtLH(Eye, Vector(0.0f, 0.6f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
        Projection.LoadPerspectiveFovLH(50.0f, float(kWidth) / float(kHeight), 0.5f, 50.0f);
        gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
        EAGLViewStandin::SetFrameCaptureEnabled(true);
        gBrenilRenderer.FlushTasks(true);
    }
    void TearDown() override
    {
        if (!Started)
            return;
        if (Context)
            Context->Release();
        gBrenilRenderer.FlushTasks(true);
        delete Entity;
        testing::internal::CaptureStderr();
        gSceneParameters.LoadLightmaps(nullptr, 255);
        gSceneParameters.Close();
        gTemplateManager.Close();
        gBrenilRenderer.ReleaseDeviceStates();
        gBrenilRenderer.FlushTasks(true);
        // The lighting mode and the scene's look outlive the renderer: the
        // defaults come back for the tests that follow.
        gBrenilRenderer.SetSceneLightingMode(0);
        Rig.Stop();
        gBrenilRenderer.GetSceneValues() = RendererSceneValues();
        testing::internal::GetCapturedStderr();
        // The context is the process's: the outline test's stencil and depth
        // states must not reach the next test's device, which starts from
        // the defaults.
        if (EGLContextStandin::SetCurrentContext())
        {
            gltest::RestoreDefaultGLState();
            EGLContextStandin::ClearCurrentContext();
        }
    }

    // One gathered frame at time `seconds` of clock A (with an effect
    // gathered beside the mesh when given).
    Frame Render(float seconds, EntityRenderingContext* effect = nullptr, bool withMesh = true)
    {
        const int64_t ticks = int64_t(double(seconds) * Timer::TicksPerSecond);
        gBrenilRenderer.ScheduleFrame(ticks, 0.03f, ticks, 0.03f, ticks, 0.03f, 1);
        gBrenilRenderer.BeginScene(nullptr, false);
        gBrenilRenderer.BeginGathering();
        if (withMesh)
            gBrenilRenderer.RegisterRenderObject(Context, Entity->GetEnforcedRenderingFlags() | 0x40);
        if (effect)
            gBrenilRenderer.RegisterRenderObject(effect, GATHERFLAG_TRANSPARENT);
        const Vector clear(kClear[0], kClear[1], kClear[2], kClear[3]);
        gBrenilRenderer.RenderGathered(&clear, 0);
        gBrenilRenderer.RunPostprocess(0);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.Present(0);
        gBrenilRenderer.FlushTasks(true);
        Frame frame;
        EXPECT_TRUE(EAGLViewStandin::CopyLastFrame(frame.Rgba, frame.Width, frame.Height));
        return frame;
    }

    // Where a world point lands on the screen (top row 0).
    void Project(const Vector& p, int& x, int& y) const
    {
        Matrix viewProjection;
        viewProjection.Mul(Projection, View);
        const Vector clip = viewProjection.RowTimes(Vector(p.x, p.y, p.z, 1.0f));
        x = int((clip.x / clip.w + 1.0f) * 0.5f * float(kWidth));
        y = int((1.0f - clip.y / clip.w) * 0.5f * float(kHeight));
    }

    glframe::FrameRig Rig;
    bool Started = false;
    MeshTemplate* Template = nullptr;
    MeshTemplateRenderingData* Data = nullptr;
    MeshEntity* Entity = nullptr;
    MeshEntityRenderingContext* Context = nullptr;
    Vector Eye;
    Matrix View, Projection;
};

int CountDiffering(const Frame& a, const Frame& b, int threshold)
{
    int n = 0;
    for (size_t i = 0; i + 3 < a.Rgba.size() && i + 3 < b.Rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.Rgba[i + size_t(c)]) - int(b.Rgba[i + size_t(c)])) > threshold)
            {
                ++n;
                break;
            }
    return n;
}
}  // namespace

TEST_F(MeshEntityRenderingContextOpenGLTest, TheSampleTerminalIsLitTintedAndScrolls)
{
    const Frame frame = Render(10.0f);
    ASSERT_EQ(frame.Width, kWidth);
    // Background where the mesh is not; the mesh differs from it.
    const uint8_t* corner = frame.At(2, 2);
    EXPECT_NEAR(corner[0], 64, 2);
    int cx, cy;
    Project(Vector(0.0f, 0.6f, -0.2f, 1.0f), cx, cy);
    int meshPixels = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (std::abs(int(frame.At(int(x), int(y))[1]) - 64) > 3)
                ++meshPixels;
    EXPECT_GT(meshPixels, 200);
    EXPECT_GT(std::fabs(frame.Mean(cx, cy) - 64.0f), 3.0f);

    // The face that meets the default sun more squarely loses more light when
    // the sun goes dark (both faces show the same texture and lightmap texels).
    const Vector inverseSun = [] {
        Vector d = SceneParametersWrapper::DirectionFromAngles(0.0f, 45.0f);
        return Vector(-d.x, -d.y, -d.z, 0.0f);
    }();
    struct Face
    {
        Vector Centre, Normal;
    };
    const Face faces[3] = {{Vector(0.0f, 1.2f, 0.0f, 1.0f), Vector(0, 1, 0, 0)},
                           {Vector(0.0f, 0.6f, -0.2f, 1.0f), Vector(0, 0, -1, 0)},
                           {Vector(0.3f, 0.6f, 0.0f, 1.0f), Vector(1, 0, 0, 0)}};
    int lit = 0, unlit = 0;
    for (int i = 1; i < 3; ++i)
    {
        if (faces[i].Normal.Dot3(inverseSun) > faces[lit].Normal.Dot3(inverseSun))
            lit = i;
        if (faces[i].Normal.Dot3(inverseSun) < faces[unlit].Normal.Dot3(inverseSun))
            unlit = i;
    }
    ASSERT_NE(lit, unlit);
    SceneParametersTemplate night;
    night.AffectsSun = true;
    night.LightPitch = 45.0f;
    night.Color = HDRColor(0, 0, 0, 255, 1.0f);
    SceneParametersWrapper dark;
    dark.Init(night, true);
    gSceneParameters.SetParams(&dark, 0, 0.0f);
    const Frame sunless = Render(10.0f);
    gSceneParameters.SetParams(nullptr, 0, 0.0f);
    gBrenilRenderer.FlushTasks(true);
    int lx, ly, ux, uy;
    Project(faces[lit].Centre, lx, ly);
    Project(faces[unlit].Centre, ux, uy);
    const float litLoss = frame.Mean(lx, ly, 1) - sunless.Mean(lx, ly, 1);
    const float unlitLoss = frame.Mean(ux, uy, 1) - sunless.Mean(ux, uy, 1);
    EXPECT_GT(litLoss, unlitLoss + 10.0f) << lit << " against " << unlit;
    EXPECT_GT(frame.Mean(lx, ly, 1), 8.0f);

    // Half the colour, half the pixel values.
    Context->SetColorMultiplier(Vector(0.5f, 0.5f, 0.5f, 1.0f));
    const Frame half = Render(10.0f);
    int compared = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            const uint8_t* full = frame.At(int(x), int(y));
            if (std::abs(int(full[1]) - 64) <= 3 || full[1] < 8)
                continue;
            const uint8_t* p = half.At(int(x), int(y));
            for (int c = 0; c < 3; ++c)
            {
                // A channel the full colour saturated has no half.
                if (full[c] >= 250)
                    continue;
                EXPECT_NEAR(float(p[c]), float(full[c]) * 0.5f, 2.0f) << x << "," << y << " channel " << c;
                ++compared;
            }
        }
    EXPECT_GT(compared, 100);
    Context->SetColorMultiplier(Vector(1, 1, 1, 1));

    // The screen scrolls by 0.25 a second: frames a second apart differ, and
    // four seconds later (one whole texture) the picture is the same again.
    const Frame a = Render(11.0f);
    const Frame b = Render(12.0f);
    const Frame c = Render(16.0f);
    EXPECT_GT(CountDiffering(a, b, 8), 20);
    EXPECT_LT(CountDiffering(b, c, 2), 4);
}

// An effect's point light beside the terminal's +X face brightens that face
// (mobile meshes take the frame's lights through their ambient cube), and
// leaves the face turned away from it as it was.
TEST_F(MeshEntityRenderingContextOpenGLTest, AnEffectLightBrightensTheLitTerminal)
{
    const Frame plain = Render(10.0f);
    SFXDefinition definition;
    auto* light = new SFXPointLightElementDefinition();
    light->Range.ConstantValue = Vector(3.0f, 1.0f, 0.0f, 0.0f);
    light->Color.ConstantValue = HDRColor(255, 255, 255, 255, 1.0f);
    definition.ElementDefinitions.Add(light);
    definition.OnAfterDeserialize(0);
    Matrix at = Matrix::ONE;
    at.v[3] = Vector(1.3f, 0.6f, 0.0f, 1.0f);
    auto* effect = new SFXContext(nullptr, nullptr, 0);
    effect->Init(&definition, at, false, 0);
    effect->Start();
    gBrenilRenderer.FlushTasks(true);
    OnRenderThread([&] {
        effect->SetRenderWorldMatrix(at);
        effect->UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, 0.01f, 0.0f);
    });
    const Frame lit = Render(10.0f, effect);
    effect->Release();
    gBrenilRenderer.FlushTasks(true);
    definition.ForEachElementDefinition(true);

    int fx, fy, bx, by;
    Project(Vector(0.3f, 0.6f, 0.0f, 1.0f), fx, fy);   // the +X face, towards the light
    Project(Vector(0.0f, 0.6f, -0.2f, 1.0f), bx, by);  // the -Z face, across from it
    EXPECT_GT(lit.Mean(fx, fy, 1), plain.Mean(fx, fy, 1) + 10.0f);
    EXPECT_NEAR(lit.Mean(bx, by, 1), plain.Mean(bx, by, 1), 2.0f);
}

// An effect whose mesh element names the terminal draws the terminal where
// the effect stands, in the effect's pass, without any mesh entity.
TEST_F(MeshEntityRenderingContextOpenGLTest, AnEffectsMeshElementDrawsItsMesh)
{
    const Frame entity = Render(10.0f);
    SFXDefinition definition;
    auto* element = new SFXMeshElementDefinition();
    element->MeshTemplate = Template->GUID;
    definition.ElementDefinitions.Add(element);
    definition.OnAfterDeserialize(0);
    ASSERT_EQ(element->GetMeshTemplate(), Template);
    auto* effect = new SFXContext(nullptr, nullptr, 0);
    effect->Init(&definition, Matrix::ONE, false, 0);
    effect->Start();
    gBrenilRenderer.FlushTasks(true);
    OnRenderThread([&] {
        effect->SetRenderWorldMatrix(Matrix::ONE);
        effect->UpdateOnRenderThread(0.0, 0.0, 0.0, 0.0f, 0.01f, 0.0f);
    });
    const auto* mesh = static_cast<const SFXMeshElementContext*>(effect->GetElementContext(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->RenderingData.Get(), Data);
    EXPECT_EQ(mesh->BoundsMax, Template->StaticBoundingBox.Max);
    const Frame drawn = Render(10.0f, effect, false);
    effect->Release();
    gBrenilRenderer.FlushTasks(true);
    definition.ForEachElementDefinition(true);

    // The same pixels differ from the background in both frames.
    int both = 0, onlyEntity = 0, onlyEffect = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
        {
            const bool a = std::abs(int(entity.At(int(x), int(y))[1]) - 64) > 3;
            const bool b = std::abs(int(drawn.At(int(x), int(y))[1]) - 64) > 3;
            both += a && b ? 1 : 0;
            onlyEntity += a && !b ? 1 : 0;
            onlyEffect += b && !a ? 1 : 0;
        }
    EXPECT_GT(both, 200);
    EXPECT_LT(onlyEntity + onlyEffect, both / 10) << onlyEntity << " " << onlyEffect;
}

TEST_F(MeshEntityRenderingContextOpenGLTest, OutlineGroupsReachTheStencilBuffer)
{
    // Two terminals side by side, written as outline groups 2 and 3, then
    // full-screen quads that pass only where stencil bit 2 or 3 is set.
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    OnRenderThread([&] {
        RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
        static const float kBlack[4] = {0, 0, 0, 1};
        device->BeginPass(16, kBlack, 0);
        device->SetStencilReference(255);
        for (int i = 0; i < 2; ++i)
        {
            MeshDrawParams params;
            params.World.LoadTranslationXYZ(i ? 0.45f : -0.45f, 0.0f, 0.0f);
            params.Technique = 0x40000008;
            params.OutlineEnabled = 1;
            params.OutlineIndex = 2 + i;
            MeshTemplateRenderingData::GatherDrawCalls(Data, params);
        }
        const struct
        {
            uint8_t Bit;
            float Color[4];
        } tests[2] = {{4, {1, 0, 0, 1}}, {8, {0, 1, 0, 1}}};
        for (const auto& t : tests)
        {
            DepthStencilStateDesc desc;
            desc.DepthFunc = DEPTHFUNC_ALWAYS;
            desc.StencilFunc = DEPTHFUNC_EQUAL;
            desc.StencilReadMask = t.Bit;
            DeviceDepthStencilState* state = device->GetDepthStencilState(desc);
            device->SetDepthStencilState(state);
            device->SetStencilReference(t.Bit);
            gBrenilRenderer.SetCullMode(0);
            static const float kWhole[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
            glframe::DrawSimpleQuad(&gBrenilRenderer, STANDARDSHADER_SIMPLE, kWhole, t.Color);
            device->SetDepthStencilState(nullptr);
            if (state)
                state->Release();
        }
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = uint32_t(viewport[2]);
        height = uint32_t(viewport[3]);
        rgba.resize(size_t(width) * height * 4);
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        device->EndPass(16);
    });
    ASSERT_EQ(width, kWidth);
    auto pixel = [&](const Vector& p) {
        int x, y;
        Project(p, x, y);
        y = int(height) - 1 - y;  // glReadPixels starts at the bottom row
        if (x < 0 || y < 0 || x >= int(width) || y >= int(height) || rgba.size() < size_t(width) * height * 4)
            return std::vector<int>{-1, -1, -1};
        const uint8_t* q = &rgba[(size_t(y) * width + size_t(x)) * 4];
        return std::vector<int>{q[0], q[1], q[2]};
    };
    EXPECT_EQ(pixel(Vector(-0.45f, 0.6f, -0.2f, 1.0f)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(Vector(0.45f, 0.6f, -0.2f, 1.0f)), (std::vector<int>{0, 255, 0}));
    // A corner of the screen, away from both meshes, passes neither test.
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2]}), (std::vector<int>{0, 0, 0}));
}

#endif
