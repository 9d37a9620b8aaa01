// 500 meshes a frame on Mesa's software rasteriser: the sample terminal,
// 500 mesh rendering contexts in a 25 x 20 grid, gathered through render tasks
// 41, 64 and 42 and drawn by the OpenGL ES device with the scene's lightmap
// and probes, then postprocessed and presented at 640 x 360 (the time per
// frame; "scene_ms" is the render thread's time from the gathering window to
// a finish after its last draw).
// Beside it, the reference: the same draws issued directly through GL on the
// render thread with a hand-written program (world, view-projection, mapping
// and colour uniforms, the draw call's texture on unit 0, one glDrawElements
// per draw call) out of the mesh's own vertex and index buffers, into the
// same cleared scene target, up to a finish ("scene_ms" and the time).
// "covered" is the share of pixels that differ from the clear colour.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/OpenGLResources.h"
#include "Engine/Graphics/RenderingDeviceOpenGLBase.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshEntityRenderingContext.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
const uint32_t kWidth = 640, kHeight = 360;
const int kColumns = 25, kRows = 20, kMeshes = kColumns * kRows;
const float kClear[4] = {0.25f, 0.25f, 0.25f, 1.0f};

std::string SourceRoot()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

void NoSleep(uint32_t) {}

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Share of the pixels that differ from the clear colour: both benchmarks must
// show the meshes, not an empty view.
double CoveredShareOf(const std::vector<uint8_t>& rgba)
{
    size_t covered = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (std::abs(int(rgba[i + 1]) - 64) > 3)
            ++covered;
    return rgba.empty() ? 0.0 : double(covered) / double(rgba.size() / 4);
}

// Render-thread time of the engine's scene pass: from the gathering window's
// opening to a finish after its last draw.
double gSceneSeconds = 0.0;
double gSceneStart = 0.0;  // render thread only
void SceneStartHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { gSceneStart = NowSeconds(); }
void SceneEndHandler(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    renderer->GetDevice()->Finish();
    gSceneSeconds += NowSeconds() - gSceneStart;
}

// A render-thread call of a std::function (the benchmark's own, no test framework).
std::function<void(BrenilRenderer*)> gRenderWork;
void RenderWorkHandler(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    if (gRenderWork)
        gRenderWork(renderer);
}
void OnRenderThread(std::function<void(BrenilRenderer*)> work)
{
    gRenderWork = std::move(work);
    gBrenilRenderer.BeginCall(RenderWorkHandler, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gRenderWork = nullptr;
}

// The renderer on Mesa with the sample data set, the sample scene's lighting,
// and 500 contexts of the sample terminal in front of the camera.
class MeshScene
{
public:
    bool Start(std::string& error)
    {
        if (!Rig.Start(SourceRoot(), kWidth, kHeight, 1.0f))
        {
            error = Rig.Error;
            return false;
        }
        FileSystem::UnmountAll();
        const std::string data = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/";
        for (const char* folder : {"common", "templates", "scenes", "textures", "animations"})
            if (!FileSystem::MountDirectory(folder, (data + folder).c_str()))
            {
                error = std::string("cannot mount ") + folder;
                return false;
            }
        FileSystem::MountDirectory("locals", (SourceRoot() + "/SampleData/common/Shaders/Sources").c_str());
        gTemplateManager.Init(true);
        TemplatesStarted = true;
        gSceneParameters.Init();
        gSceneParameters.LoadLightmaps("SampleShelter", 255);
        Template = static_cast<MeshTemplate*>(gTemplateManager.FindTemplateByName("Props/Terminal", true));
        gBrenilRenderer.FlushTasks(false);
        gResourceManager.Flush();
        gBrenilRenderer.FlushTasks(true);
        if (!Template || !(Data = Template->GetRenderingData(0)))
        {
            error = "the sample terminal did not load";
            return false;
        }
        gBrenilRenderer.SetSceneLightingMode(1);
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.SetClock(nullptr, NoSleep);

        Owner = new MeshEntity();
        Owner->SetTemplate(Template, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT | ENTITYCREATION_NOGUIDGENERATION);
        for (int i = 0; i < kMeshes; ++i)
        {
            MeshEntityRenderingContext* context = new MeshEntityRenderingContext(
                0, Owner, Template, CONTEXTRENDERFLAG_NOGRID, Data, 0, -1, Vector(1, 1, 1, 1),
                LightmapMapping(Vector(0.5f, 0.5f, 0.25f, 0.25f), 0));
            Matrix world;
            world.LoadTranslationXYZ((float(i % kColumns) - kColumns * 0.5f) * 0.8f, 0.0f, float(i / kColumns) * 0.8f);
            Matrix inverse;
            inverse.InverseFrom(world);
            context->SetTransform(world, inverse, false, Template->StaticBoundingBox);
            Contexts.push_back(context);
            Worlds.push_back(world);
        }
        View.LoadLookAtLH(Vector(0.0f, 9.0f, -9.0f, 1.0f), Vector(0.0f, 0.0f, 6.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f));
        Projection.LoadPerspectiveFovLH(60.0f, float(kWidth) / float(kHeight), 0.5f, 100.0f);
        gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
        gBrenilRenderer.FlushTasks(true);
        return true;
    }

    void Stop()
    {
        for (MeshEntityRenderingContext* context : Contexts)
            context->Release();
        Contexts.clear();
        gBrenilRenderer.FlushTasks(true);
        delete Owner;
        Owner = nullptr;
        if (TemplatesStarted)
        {
            gSceneParameters.LoadLightmaps(nullptr, 255);
            gSceneParameters.Close();
            gTemplateManager.Close();
            gBrenilRenderer.ReleaseDeviceStates();
            gBrenilRenderer.FlushTasks(true);
        }
        TemplatesStarted = false;
        Rig.Stop();
    }

    // One frame: set-up, the scene pass (`drawScene` sends it), postprocess,
    // present; waits until the render thread has finished it.
    void Frame(int frame, const std::function<void()>& drawScene)
    {
        const int64_t ticks = int64_t(double(frame) / 30.0 * Timer::TicksPerSecond);
        gBrenilRenderer.ScheduleFrame(ticks, 0.03f, ticks, 0.03f, ticks, 0.03f, 1);
        gBrenilRenderer.SetCamera(View, Projection, Matrix::ONE);
        gBrenilRenderer.BeginScene(nullptr, false);
        drawScene();
        gBrenilRenderer.RunPostprocess(0);
        gBrenilRenderer.EndScene();
        gBrenilRenderer.BeginCall(FinishHandler, 0, 0);
        gBrenilRenderer.Present(0);
        gBrenilRenderer.FlushTasks(true);
    }

    void SendGatheredScene()
    {
        const Vector clear(kClear[0], kClear[1], kClear[2], kClear[3]);
        gBrenilRenderer.BeginCall(SceneStartHandler, 0, 0);
        gBrenilRenderer.BeginGathering();
        const uint32_t flags = Owner->GetEnforcedRenderingFlags() | 0x40;
        for (MeshEntityRenderingContext* context : Contexts)
            gBrenilRenderer.RegisterRenderObject(context, flags);
        gBrenilRenderer.RenderGathered(&clear, 0);
        gBrenilRenderer.BeginCall(SceneEndHandler, 0, 0);
    }

    static void FinishHandler(BrenilRenderer* renderer, uint32_t, RenderTaskStream&) { renderer->GetDevice()->Finish(); }

    // The share of covered pixels of one captured frame.
    double CoveredShare(int frame, const std::function<void()>& drawScene)
    {
        EAGLViewStandin::SetFrameCaptureEnabled(true);
        Frame(frame, drawScene);
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        if (!EAGLViewStandin::CopyLastFrame(rgba, width, height) || !width || !height)
            return 0.0;
        return CoveredShareOf(rgba);
    }

    glframe::FrameRig Rig;
    bool TemplatesStarted = false;
    MeshTemplate* Template = nullptr;
    MeshTemplateRenderingData* Data = nullptr;
    MeshEntity* Owner = nullptr;
    std::vector<MeshEntityRenderingContext*> Contexts;
    std::vector<Matrix> Worlds;
    Matrix View, Projection;
};

void BM_Renderer500GatheredMeshes(benchmark::State& state)
{
    MeshScene scene;
    std::string error;
    if (!scene.Start(error))
    {
        state.SkipWithError(error.c_str());
        scene.Stop();
        return;
    }
    int frame = 0;
    scene.Frame(frame++, [&] { scene.SendGatheredScene(); });  // textures resident
    state.counters["covered"] = scene.CoveredShare(frame++, [&] { scene.SendGatheredScene(); });
    GL::ResetCallCounts();
    gSceneSeconds = 0.0;
    for (auto _ : state)
        scene.Frame(frame++, [&] { scene.SendGatheredScene(); });
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = kMeshes;
    // Counted on the render thread; read after its last frame finished.
    state.counters["gl_draws"] = double(GL::GetCallCount(GL::FUNCTION_DrawElements)) / double(state.iterations());
    state.counters["scene_ms"] = gSceneSeconds / double(state.iterations()) * 1000.0;
    scene.Stop();
}
BENCHMARK(BM_Renderer500GatheredMeshes)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- Reference: the same draws straight through GL ---------------------------

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

struct PlainMeshProgram
{
    GLuint Program = 0;
    GLint ViewProjection = -1, Model = -1, Mapping = -1, Color = -1, Texture = -1;

    void Create()
    {
        const char* vertexSource =
            "uniform mat4 ViewProjMatrix; uniform mat4 ModelMatrix; uniform vec4 MappingTransform;"
            "attribute vec3 Position; attribute vec2 UV0; varying vec2 uv;"
            "void main() { uv = UV0 * MappingTransform.xy + MappingTransform.zw;"
            " gl_Position = ViewProjMatrix * (ModelMatrix * vec4(Position, 1.0)); }";
        const char* pixelSource =
            "precision mediump float; uniform sampler2D Texture0; uniform vec4 DiffuseColor; varying vec2 uv;"
            "void main() { gl_FragColor = texture2D(Texture0, uv) * DiffuseColor; }";
        Program = glCreateProgram();
        glAttachShader(Program, Compile(GL_VERTEX_SHADER, vertexSource));
        glAttachShader(Program, Compile(GL_FRAGMENT_SHADER, pixelSource));
        glBindAttribLocation(Program, VERTEXATTRIB_POSITION, "Position");
        glBindAttribLocation(Program, VERTEXATTRIB_UV0, "UV0");
        glLinkProgram(Program);
        ViewProjection = glGetUniformLocation(Program, "ViewProjMatrix");
        Model = glGetUniformLocation(Program, "ModelMatrix");
        Mapping = glGetUniformLocation(Program, "MappingTransform");
        Color = glGetUniformLocation(Program, "DiffuseColor");
        Texture = glGetUniformLocation(Program, "Texture0");
    }
};

// Render thread: the scene pass of the reference, timed up to a finish, with
// the share of covered pixels read back when asked. GL is left as the draws
// leave it: no device draw follows in this benchmark.
double gPlainSceneSeconds = 0.0;
double gPlainCovered = -1.0;
bool gPlainReadBack = false;
void DrawPlainScene(BrenilRenderer* renderer, MeshScene& scene, const PlainMeshProgram& plain)
{
    const double start = NowSeconds();
    RenderingDeviceBase* device = renderer->GetDevice();
    device->BeginPass(2, kClear, 0);
    device->SetCullMode(CULLMODE_BACK);
    MeshTemplateRenderingData* data = scene.Data;
    const GLVertexDeclaration* declaration = static_cast<const GLVertexDeclaration*>(data->VertexDeclaration);
    const GLVertexBuffer* vertices = static_cast<const GLVertexBuffer*>(data->PrimaryVertexBuffer);
    const GLIndexBuffer* indices = static_cast<const GLIndexBuffer*>(data->PrimaryIndexBuffer);
    glUseProgram(plain.Program);
    glBindBuffer(GL_ARRAY_BUFFER, vertices->ResourceId);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->ResourceId);
    const GLsizei stride = GLsizei(declaration->Desc.Strides[0]);
    for (uint32_t location : {uint32_t(VERTEXATTRIB_POSITION), uint32_t(VERTEXATTRIB_UV0)})
    {
        const GLVertexAttribute& a = declaration->Attributes[0][location];
        glVertexAttribPointer(location, a.Components, a.Type, a.Normalized ? GL_TRUE : GL_FALSE, stride,
                              reinterpret_cast<const void*>(uintptr_t(a.Offset)));
        glEnableVertexAttribArray(location);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(plain.Texture, 0);
    Matrix viewProjection;
    viewProjection.Mul(scene.Projection, scene.View);
    glUniformMatrix4fv(plain.ViewProjection, 1, GL_FALSE, &viewProjection.v[0].x);
    DynArray<MeshTemplateDrawCallDefinition>& calls = data->ShaderPresetDefinitions[0].DrawCallDefinitions;
    for (const Matrix& world : scene.Worlds)
    {
        glUniformMatrix4fv(plain.Model, 1, GL_FALSE, &world.v[0].x);
        for (MeshTemplateDrawCallDefinition& call : calls)
        {
            const DeviceTexture* texture = call.TextureValues.Size() ? call.TextureValues[0]._TextureInterface : nullptr;
            glBindTexture(GL_TEXTURE_2D, texture ? static_cast<const GLTexture*>(texture)->ResourceId : 0);
            const Vector& mapping = call.MappingTransform();
            glUniform4f(plain.Mapping, mapping.x, mapping.y, mapping.z, mapping.w);
            const Vector& color = call.DiffuseColor();
            glUniform4f(plain.Color, color.x, color.y, color.z, color.w);
            glDrawElements(GL_TRIANGLES, GLsizei(call.PrimitiveCount * 3), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(call.StartIndex) * 2));
        }
    }
    glFinish();
    // The GL state changed around the device: its caches forget what they knew.
    static_cast<RenderingDeviceOpenGLBase*>(device)->ForgetContextState();
    gPlainSceneSeconds += NowSeconds() - start;
    if (gPlainReadBack)
    {
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, GLsizei(kWidth), GLsizei(kHeight), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gPlainCovered = CoveredShareOf(rgba);
    }
}

void BM_PlainGL500Meshes(benchmark::State& state)
{
    MeshScene scene;
    std::string error;
    if (!scene.Start(error))
    {
        state.SkipWithError(error.c_str());
        scene.Stop();
        return;
    }
    int frame = 0;
    scene.Frame(frame++, [&] { scene.SendGatheredScene(); });  // textures resident
    PlainMeshProgram plain;
    OnRenderThread([&](BrenilRenderer*) { plain.Create(); });
    auto drawScene = [&](BrenilRenderer* renderer) { DrawPlainScene(renderer, scene, plain); };
    gPlainReadBack = true;
    OnRenderThread(drawScene);
    gPlainReadBack = false;
    gPlainSceneSeconds = 0.0;
    // The scene pass alone: the device's GL state is the draws' from here on.
    for (auto _ : state)
        OnRenderThread(drawScene);
    // GL's defaults again for the devices of later benchmarks in this process.
    OnRenderThread([&](BrenilRenderer*) {
        glDeleteProgram(plain.Program);
        glUseProgram(0);
        glDisableVertexAttribArray(VERTEXATTRIB_POSITION);
        glDisableVertexAttribArray(VERTEXATTRIB_UV0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LESS);
        glStencilMask(~0u);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    });
    state.counters["covered"] = gPlainCovered;
    state.counters["scene_ms"] = gPlainSceneSeconds / double(state.iterations()) * 1000.0;
    state.counters["meshes"] = kMeshes;
    scene.Stop();
}
BENCHMARK(BM_PlainGL500Meshes)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

#endif
