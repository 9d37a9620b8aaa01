// The scene parameters in force reach the per-frame uniforms of a real
// OpenGL ES program on Mesa: after an activation and a frame, glGetUniformfv
// reads the inverted sun direction, the always-linear sun colour and the fog
// mapping.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"

using gltest::OnRenderThread;

namespace
{
// A shader family whose program reads the three per-frame values.
const char* const kVertexSource =
    "#include \"Include/Common.glh\"\n"
    "uniform vec4 VSHSunFrontColor;\n"
    "uniform vec4 GlobalFogParams;\n"
    "attribute vec3 Position;\n"
    "varying vec4 Probe;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(Position, 1.0);\n"
    "    Probe = VSHSunFrontColor + GlobalFogParams;\n"
    "}\n";
// The output depends on the varying as well as on the sun direction. A GLSL linker may drop
// uniforms that do not affect the result, and glGetUniformLocation would then return -1 for them.
const char* const kPixelSource =
    "#include \"Include/Common.glh\"\n"
    "uniform vec4 PSHInvSunDiffuseDirection;\n"
    "varying vec4 Probe;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = Probe * 0.001 + PSHInvSunDiffuseDirection;\n"
    "}\n";

// Runs the engine over a temporary source tree that contains one extra shader family, so that the
// uniforms can be read back from a program the engine itself built and filled.
class SceneParametersOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves Tree empty. googletest still calls TearDown after a skip, and the empty
        // path tells it that there is nothing to undo.
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        // A source tree beside the real one: the project's shaders and the
        // probe family.
        Tree = TestSupport::MakeTempDir("brenil_sunprobe_");
        ASSERT_FALSE(Tree.empty());
        const std::string shaders = Tree + "/SampleData/common/Shaders";
        int status = 0;
        // Sources is copied because the probe's two files are written into it below, which keeps
        // the real tree unchanged. Tools is just linked.
        TestSupport::RunCommand("mkdir -p '" + shaders + "' && cp -r '" + std::string(BRENIL_SOURCE_DIR) +
                                    "/SampleData/common/Shaders/Sources' '" + shaders + "/' && ln -s '" +
                                    BRENIL_SOURCE_DIR + "/Tools' '" + Tree + "/Tools'",
                                &status);
        ASSERT_EQ(status, 0);
        TestSupport::RunCommand("python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                                "d['families'].append({'Name': 'SunProbe'}); json.dump(d, open(sys.argv[2], 'w'))\" '" +
                                    std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/Shaders/Shaders.json' '" +
                                    shaders + "/Shaders.json'",
                                &status);
        ASSERT_EQ(status, 0);
        TestSupport::WriteFile(shaders + "/Sources/sunprobe.vsh", kVertexSource);
        TestSupport::WriteFile(shaders + "/Sources/sunprobe.fsh", kPixelSource);

        testing::internal::CaptureStderr();
        const bool started = Rig.Start(Tree, 320, 240, 1.0f);
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << Rig.Error << "\n" << log;
        gSceneParameters.Init();
        gBrenilRenderer.FlushTasks(true);
        // The loader's shader jobs wait for every task written before them:
        // hand the chunk over before waiting for the loader.
        ASSERT_TRUE(Probe.Load("SunProbe", "", 0));
        // `false` hands the tasks over without waiting, then the resource manager's flush waits
        // for the loader. The second render flush waits for the render thread too, so both sides
        // are done before Resolve picks up the shaders.
        gBrenilRenderer.FlushTasks(false);
        gResourceManager.Flush();
        gBrenilRenderer.FlushTasks(true);
        Probe.Resolve();
        ASSERT_TRUE(Probe.IsValid());
    }
    void TearDown() override
    {
        if (Tree.empty())
            return;
        // Undoes SetUp backwards: the probe and the store let go while the renderer still runs,
        // then the rig stops, and the files go last.
        Probe.Release();
        gSceneParameters.Close();
        Rig.Stop();
        TestSupport::RemoveTree(Tree);
    }

    // One frame (render task 34), then a probe quad with fog on; the three
    // uniforms as the program holds them.
    void DrawProbe(Vector& inverseSun, Vector& sunColor, Vector& fog)
    {
        gBrenilRenderer.ScheduleFrame(0, 0.0f, 0, 0.0f, 0, 0.0f, 0);
        gBrenilRenderer.FlushTasks(true);
        OnRenderThread([&] {
            RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
            gBrenilRenderer.SetFogEnabled(true);
            static const float kColor[4] = {0, 0, 0, 1}, kRect[4] = {-1, 1, 1, -1}, kUV[4] = {0, 0, 1, 1};
            device->BeginPass(16, kColor, 0);
            PipelineStateDesc desc;
            desc.VertexShader = Probe.VertexShader;
            desc.PixelShader = Probe.PixelShader;
            // A state names a registered uniform group: the probe's own,
            // registered as the renderer registers the engine's.
            gShaderUniformRegister.GetGroupDefinition("SunProbe", true);
            DevicePipelineState* state =
                device->GetPipelineState(desc, gBrenilRenderer.GetScreenQuadDeclaration()->Desc, NameString("SunProbe"));
            device->SetPipelineState(state);
            gBrenilRenderer.DrawScreenQuad(kRect, kUV);
            // GL is asked which program the draw left current, inside the pass, so the values come
            // from the program that drew the quad.
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            const struct
            {
                const char* Name;
                Vector* Out;
            } uniforms[] = {{"PSHInvSunDiffuseDirection", &inverseSun},
                            {"VSHSunFrontColor", &sunColor},
                            {"GlobalFogParams", &fog}};
            for (const auto& u : uniforms)
            {
                const GLint location = glGetUniformLocation(GLuint(program), u.Name);
                EXPECT_GE(location, 0) << u.Name;
                // A location of -1 is an error for glGetUniformfv, so a missing uniform leaves its
                // output untouched. For a vec4 the call writes four floats from x on, which relies
                // on x, y, z and w lying next to each other in Vector.
                if (location >= 0)
                    glGetUniformfv(GLuint(program), location, &u.Out->x);
            }
            device->EndPass(16);
            if (state)
                state->Release();
            gBrenilRenderer.SetFogEnabled(false);
        });
    }

    std::string Tree;
    glframe::FrameRig Rig;
    ShaderWrapper Probe;
};

void ExpectVector(const Vector& v, const Vector& expected, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(v.w, expected.w, 1e-5f) << what;
}
}  // namespace

TEST_F(SceneParametersOpenGLTest, ActivatedLookReachesThePerFrameUniforms)
{
    SceneParametersTemplate look;
    look.AffectsSun = true;
    look.LightPitch = 30.0f;
    look.LightYaw = 45.0f;
    look.Color = HDRColor(200, 100, 50, 255, 1.5f);
    look.FogStart = 10.0f;
    look.FogEnd = 50.0f;
    SceneParametersWrapper set;
    set.Init(look, true);
    // A blend time of 0 puts the look in force without a blend. The call is queued; the frame and
    // the flush at the start of DrawProbe carry it through.
    gSceneParameters.SetParams(&set, 0, 0.0f);

    Vector inverseSun, sunColor, fog;
    DrawProbe(inverseSun, sunColor, fog);
    // The yaw comes first here and the pitch second, the reverse of the order in which the look is
    // filled in above.
    const Vector direction = SceneParametersWrapper::DirectionFromAngles(45.0f, 30.0f);
    ExpectVector(inverseSun, Vector(-direction.x, -direction.y, -direction.z, 0), "inverse sun direction");
    ExpectVector(sunColor, look.Color.ToLinearVectorAlways(), "sun colour");
    // The mapping is a scale and an offset for the distance: 1 / (50 - 10) = 0.025 and -10 / 40 =
    // -0.25. Distance 10 gives 0, 30 gives 0.5 and 50 gives 1.
    ExpectVector(fog, Vector(0.025f, -0.25f, 0, 0), "fog 10-50");

    // Equal fog ends: distance maps to 1 everywhere.
    look.FogStart = look.FogEnd = 30.0f;
    SceneParametersWrapper flat;
    flat.Init(look, true);
    gSceneParameters.SetParams(&flat, 0, 0.0f);
    DrawProbe(inverseSun, sunColor, fog);
    // Equal ends would divide by 30 - 30 = 0. A scale of 0 with an offset of 1 takes the place of
    // that division.
    ExpectVector(fog, Vector(0, 1, 0, 0), "equal fog ends");
    // Empties the queue while `set` and `flat`, which were handed over by pointer, are still in
    // scope.
    gBrenilRenderer.FlushTasks(true);
}
