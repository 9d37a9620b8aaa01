// The mobile postprocess chain at 1334 x 750 on Mesa's software rasteriser
// (glow source, glow blur, outline reconstruction, tonemap with vignette,
// outline edges), beside the single textured copy the frame had before the
// chain, and beside the same full-screen quads issued directly through GL
// with one small program. Each frame ends with a glFinish on the render
// thread. The "PlayedShape" pair is the chain as the played shelter runs it:
// the scene target at the view's size and no outlined entity, so glow
// source, two blur passes and the tonemap, beside the same four quads with
// the one-fetch program. Also the outline tiles of 1024 gathered boxes beside a plain loop
// that rasterises the same boxes into a 40 x 24 byte grid.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Standin/EGLContext_Standin.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

namespace
{
const uint32_t kWidth = 1334, kHeight = 750;

std::string SourceRoot()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

void NoSleep(uint32_t) {}

double ProcessCpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// Render thread: one frame of the named kind, finished.
void ChainFrame(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    gPostprocessManager.Run(POSTPROCESSFLAG_FULL_EFFECTS);
    renderer->GetDevice()->Finish();
}

void CopyFrame(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    static const float kWhole[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, kWhite[4] = {1, 1, 1, 1}, kZero[4] = {};
    RenderingDeviceBase* device = renderer->GetDevice();
    device->BeginPass(4, kZero, 0);
    glframe::DrawSimpleQuad(renderer, STANDARDSHADER_SIMPLE_TEXTURE, kWhole, kWhite);
    device->EndPass(4);
    device->Finish();
}

GLuint gProgram = 0, gTargets[3] = {}, gTextures[3] = {};
bool gPlayedShape = false;
void PlainFrame(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    RenderingDeviceOpenGLESiOS* device = static_cast<RenderingDeviceOpenGLESiOS*>(renderer->GetDevice());
    static const float kQuad[16] = {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1};
    static const GLushort kIndices[6] = {0, 1, 2, 0, 2, 3};
    glUseProgram(gProgram);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, kQuad);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Glow source, two blur passes at the effect size; outline target,
    // tonemap and edges at the scene and screen sizes.
    const uint32_t ew = kWidth / 4, eh = kHeight / 4;
    struct Pass
    {
        GLuint Target;
        GLuint Source;
        uint32_t W, H;
    };
    const Pass passes[6] = {{gTargets[1], gTextures[0], ew, eh}, {gTargets[2], gTextures[1], ew, eh},
                            {gTargets[1], gTextures[2], ew, eh}, {gTargets[0], gTextures[1], kWidth / 2, kHeight / 2},
                            {device->GetDefaultFramebuffer(), gTextures[0], kWidth, kHeight},
                            {device->GetDefaultFramebuffer(), gTextures[0], kWidth, kHeight}};
    // The played shape: glow source, two blur passes, one full-screen pass.
    static const int kPlayedPasses[4] = {0, 1, 2, 4}, kAllPasses[6] = {0, 1, 2, 3, 4, 5};
    const int* order = gPlayedShape ? kPlayedPasses : kAllPasses;
    const int count = gPlayedShape ? 4 : 6;
    for (int i = 0; i < count; ++i)
    {
        const Pass& p = passes[order[i]];
        glBindFramebuffer(GL_FRAMEBUFFER, p.Target);
        glViewport(0, 0, GLsizei(p.W), GLsizei(p.H));
        glBindTexture(GL_TEXTURE_2D, p.Source);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
    }
    glDisableVertexAttribArray(0);
    glFinish();
    // The device's caches no longer know the GL state.
    device->ForgetContextState();
    device->ResetTextures();
}

void PlainSetUp(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    gProgram = glCreateProgram();
    glAttachShader(gProgram, compile(GL_VERTEX_SHADER, "attribute vec4 P; varying vec2 uv;"
                                                       "void main() { uv = P.zw; gl_Position = vec4(P.xy, 0.0, 1.0); }"));
    glAttachShader(gProgram, compile(GL_FRAGMENT_SHADER, "precision mediump float; uniform sampler2D T; varying vec2 uv;"
                                                         "void main() { gl_FragColor = texture2D(T, uv); }"));
    glBindAttribLocation(gProgram, 0, "P");
    glLinkProgram(gProgram);
    // The scene texture: half the view's size, or the view's size as played.
    const uint32_t scene = gPlayedShape ? 1 : 2;
    const uint32_t sizes[3][2] = {{kWidth / scene, kHeight / scene}, {kWidth / 4, kHeight / 4}, {kWidth / 4, kHeight / 4}};
    for (int i = 0; i < 3; ++i)
    {
        glGenTextures(1, &gTextures[i]);
        glBindTexture(GL_TEXTURE_2D, gTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(sizes[i][0]), GLsizei(sizes[i][1]), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &gTargets[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, gTargets[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gTextures[i], 0);
    }
}

void PlainTearDown(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    glDeleteFramebuffers(3, gTargets);
    glDeleteTextures(3, gTextures);
    glDeleteProgram(gProgram);
}

enum FrameKind
{
    FRAME_CHAIN,
    FRAME_COPY,
    FRAME_PLAIN_GL
};

void RunFrames(benchmark::State& state, FrameKind kind, bool playedShape = false)
{
    gPlayedShape = playedShape;
    glframe::FrameRig rig;
    if (!rig.Start(SourceRoot(), kWidth, kHeight, playedShape ? 1.0f : 0.5f))
    {
        state.SkipWithError(rig.Error.c_str());
        rig.Stop();
        return;
    }
    gBrenilRenderer.SetClock(nullptr, NoSleep);
    gSceneParameters.Init();
    gPostprocessManager.Init();
    gBrenilRenderer.CreateDeviceStates();
    gBrenilRenderer.FlushTasks(true);
    // Outlines over a third of the screen (none in the played shape);
    // vignette on; glow on (defaults).
    if (!playedShape)
        gPostprocessManager.MarkOutlineTiles(BoundingBox4(Vector(-0.3f, -0.3f, 0, 1), Vector(0.3f, 0.4f, 0, 1)),
                                             Matrix::ONE, 0x6);
    gBrenilRenderer.BeginCall([](BrenilRenderer*, uint32_t, RenderTaskStream&) {
        gPostprocessManager.BuildTileIndices();
        gSceneParameters.GetCurrentParams()->Postprocess.VignetteStart = 0.6f;
        gSceneParameters.GetCurrentParams()->Postprocess.VignetteEnd = 1.2f;
    }, 0, 0);
    if (kind == FRAME_PLAIN_GL)
        gBrenilRenderer.BeginCall(PlainSetUp, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    const RenderTaskCallHandler handler = kind == FRAME_CHAIN ? ChainFrame : kind == FRAME_COPY ? CopyFrame : PlainFrame;
    // The process's CPU time beside the wall time: on a shared machine the
    // rasteriser threads' work varies much less than the time they wait.
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state)
    {
        gBrenilRenderer.BeginCall(handler, 0, 0);
        gBrenilRenderer.FlushTasks(true);
    }
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpuBefore) / double(std::max<int64_t>(1, state.iterations()));
    if (kind == FRAME_PLAIN_GL)
        gBrenilRenderer.BeginCall(PlainTearDown, 0, 0);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    gBrenilRenderer.ReleaseDeviceStates();
    gBrenilRenderer.FlushTasks(true);
    gPostprocessManager.Close();
    gPostprocessManager.ClearOutlineState();
    gSceneParameters.LoadLightmaps(nullptr, 255);
    gSceneParameters.Close();
    rig.Stop();
}

void BM_MobileChain1334x750(benchmark::State& state) { RunFrames(state, FRAME_CHAIN); }
void BM_SingleCopyPass1334x750(benchmark::State& state) { RunFrames(state, FRAME_COPY); }
void BM_PlainGLQuads1334x750(benchmark::State& state) { RunFrames(state, FRAME_PLAIN_GL); }
BENCHMARK(BM_MobileChain1334x750)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleCopyPass1334x750)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGLQuads1334x750)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_MobileChainPlayedShape1334x750(benchmark::State& state) { RunFrames(state, FRAME_CHAIN, true); }
void BM_PlainGLQuadsPlayedShape1334x750(benchmark::State& state) { RunFrames(state, FRAME_PLAIN_GL, true); }
BENCHMARK(BM_MobileChainPlayedShape1334x750)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGLQuadsPlayedShape1334x750)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- Outline tiles ---------------------------------------------------------

// Contexts whose outline query answers group 1 and 2 bits in turn.
class OutlinedContext : public EntityRenderingContext
{
public:
    uint32_t GetDrawFlags(uint32_t) const override { return Bits; }
    uint32_t Bits = 2;
};

std::vector<OutlinedContext*> MakeContexts()
{
    std::vector<OutlinedContext*> contexts;
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 1024; ++i)
    {
        OutlinedContext* context = new OutlinedContext();
        context->Bits = (i & 1) ? 2u : 4u;
        const float x = next() * 1.8f - 0.9f, y = next() * 1.8f - 0.9f, s = 0.02f + next() * 0.1f;
        context->LocalBounds = BoundingBox4(Vector(-s, -s, 0.5f, 1), Vector(s, s, 0.5f, 1));
        context->World = Matrix::ONE;
        context->World.v[3] = Vector(x, y, 0.0f, 1.0f);
        contexts.push_back(context);
    }
    return contexts;
}

void BM_GatherOutlines1024(benchmark::State& state)
{
    std::vector<OutlinedContext*> contexts = MakeContexts();
    std::vector<GatheredObject> list;
    for (OutlinedContext* c : contexts)
        list.push_back(GatheredObject{c, 0x200});
    PostprocessManager* manager = new PostprocessManager();
    // GatherOutlines takes the view-projection of the running renderer; here
    // the same steps run under an identity camera: clear, mark every entry
    // through its outline query, build the quads.
    for (auto _ : state)
    {
        manager->ClearOutlineState();
        for (const GatheredObject& entry : list)
        {
            const uint32_t bits = entry.Context->GetDrawFlags(entry.RenderFlags);
            if (bits & 0xFF)
                manager->MarkOutlineTiles(entry.Context->LocalBounds, entry.Context->World, bits);
        }
        manager->BuildTileIndices();
        benchmark::DoNotOptimize(manager->TileQuadCounts[0]);
    }
    delete manager;
    for (OutlinedContext* c : contexts)
        delete c;
}
BENCHMARK(BM_GatherOutlines1024);

void BM_PlainTileRaster1024(benchmark::State& state)
{
    std::vector<OutlinedContext*> contexts = MakeContexts();
    uint8_t grid[24][40];
    for (auto _ : state)
    {
        std::memset(grid, 0, sizeof(grid));
        for (OutlinedContext* c : contexts)
        {
            const Vector& p = c->World.v[3];
            const float x0 = p.x + c->LocalBounds.Min.x, x1 = p.x + c->LocalBounds.Max.x;
            const float y0 = p.y + c->LocalBounds.Min.y, y1 = p.y + c->LocalBounds.Max.y;
            const int r0 = int(std::floor((y0 * 0.5f + 0.5f) * 24)), r1 = int(std::ceil((y1 * 0.5f + 0.5f) * 24));
            const int k0 = int(std::floor((x0 * 0.5f + 0.5f) * 40)), k1 = int(std::ceil((x1 * 0.5f + 0.5f) * 40));
            for (int r = std::max(r0, 0); r < std::min(r1, 24); ++r)
                for (int k = std::max(k0, 0); k < std::min(k1, 40); ++k)
                    grid[r][k] |= uint8_t(c->Bits);
        }
        benchmark::DoNotOptimize(grid);
    }
    for (OutlinedContext* c : contexts)
        delete c;
}
BENCHMARK(BM_PlainTileRaster1024);
}  // namespace
