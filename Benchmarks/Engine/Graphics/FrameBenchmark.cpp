// Frames through the renderer, the OpenGL ES device and the offscreen view at
// 1334 x 750 on Mesa's software rasteriser: the scene (two quads of the Simple
// shader) into the half-resolution pre-effect target, the textured copy to the
// view, presentation. The present's frame-rate cap is taken out. Counters
// split a frame between the game thread (writing the tasks, waiting for its
// frame slot) and the render thread (executing them up to a glFinish).
// Beside it, the reference: the same GL work issued directly on one thread
// with a hand-written program pair, no renderer, no task stream.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <time.h>

#include "Engine/Graphics/OpenGLCalls.h"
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

const char* const kGLFunctionNames[] = {
#define BR_GL_FUNCTION_NAME(ret, name, params, args, ...) #name,
    BR_GL_CORE_FUNCTIONS(BR_GL_FUNCTION_NAME) BR_GL_EXTENSION_FUNCTIONS(BR_GL_FUNCTION_NAME)
#undef BR_GL_FUNCTION_NAME
};

// With BRENIL_BENCH_GL_CALLS set, the GL calls of a frame by function.
void DumpGLCalls(double frames)
{
    if (!std::getenv("BRENIL_BENCH_GL_CALLS"))
        return;
    for (uint32_t f = 0; f < GL::FUNCTION_COUNT; ++f)
        if (const uint32_t count = GL::GetCallCount(static_cast<GL::Function>(f)))
            std::printf("  gl%-28s %8.2f per frame\n", kGLFunctionNames[f], count / frames);
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Render-thread time of the frames: from the first task of a frame to a
// finish after its last draw.
std::atomic<double> gRenderBusy{0.0};
std::atomic<double> gRenderCpu{0.0};
double gRenderFrameStart = 0.0;  // render thread only
double gRenderFrameCpuStart = 0.0;
void FrameStartHandler(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    gRenderFrameStart = NowSeconds();
    gRenderFrameCpuStart = ThreadCpuSeconds();
}
void FrameEndHandler(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    renderer->GetDevice()->Finish();
    gRenderBusy.store(gRenderBusy.load() + (NowSeconds() - gRenderFrameStart));
    gRenderCpu.store(gRenderCpu.load() + (ThreadCpuSeconds() - gRenderFrameCpuStart));
}

void BM_RendererFrame1334x750(benchmark::State& state)
{
    glframe::FrameRig rig;
    if (!rig.Start(SourceRoot(), kWidth, kHeight, 0.5f))
    {
        state.SkipWithError(rig.Error.c_str());
        rig.Stop();
        return;
    }
    gBrenilRenderer.SetClock(nullptr, NoSleep);
    gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
    double sending = 0.0, waiting = 0.0;
    gRenderBusy.store(0.0);
    gRenderCpu.store(0.0);
    gBrenilRenderer.FlushTasks(true);
    GL::ResetCallCounts();
    for (auto _ : state)
    {
        const double start = NowSeconds();
        gBrenilRenderer.BeginCall(FrameStartHandler, 0, 0);
        gBrenilRenderer.SetCamera(Matrix::ONE, Matrix::ONE, Matrix::ONE);
        glframe::SendTwoPassFrame();
        gBrenilRenderer.BeginCall(FrameEndHandler, 0, 0);
        gBrenilRenderer.FlushTasks(false);
        const double sent = NowSeconds();
        gBrenilRenderer.WaitForFrameSlot(1);
        waiting += NowSeconds() - sent;
        sending += sent - start;
    }
    gBrenilRenderer.FlushTasks(true);
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["game_send_ms"] = sending / frames * 1000.0;
    state.counters["game_wait_ms"] = waiting / frames * 1000.0;
    state.counters["render_ms"] = gRenderBusy.load() / frames * 1000.0;
    state.counters["render_cpu_ms"] = gRenderCpu.load() / frames * 1000.0;
    // Counted on the render thread; read after its last frame finished.
    state.counters["gl_calls"] = GL::GetTotalCallCount() / frames;
    DumpGLCalls(frames);
    rig.Stop();
}
BENCHMARK(BM_RendererFrame1334x750)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- Reference: the same frame in plain GL ---------------------------------

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void BM_PlainGLFrame1334x750(benchmark::State& state)
{
    if (!EGLContextStandin::SetCurrentContext())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const char* vertexSource =
        "attribute vec3 Position; attribute vec2 UV0; varying vec2 uv;"
        "void main() { uv = UV0; gl_Position = vec4(Position, 1.0); }";
    const char* colorSource = "precision mediump float; uniform vec4 Color; void main() { gl_FragColor = Color; }";
    const char* copySource =
        "precision mediump float; uniform sampler2D Texture0; varying vec2 uv;"
        "void main() { gl_FragColor = texture2D(Texture0, uv); }";
    GLuint programs[2];
    for (int i = 0; i < 2; ++i)
    {
        programs[i] = glCreateProgram();
        glAttachShader(programs[i], Compile(GL_VERTEX_SHADER, vertexSource));
        glAttachShader(programs[i], Compile(GL_FRAGMENT_SHADER, i == 0 ? colorSource : copySource));
        glBindAttribLocation(programs[i], 0, "Position");
        glBindAttribLocation(programs[i], 1, "UV0");
        glLinkProgram(programs[i]);
    }
    const GLint colorLocation = glGetUniformLocation(programs[0], "Color");
    glUseProgram(programs[1]);
    glUniform1i(glGetUniformLocation(programs[1], "Texture0"), 0);

    // The context is the one the renderer used before: every state the frame
    // depends on is set here, so that no leftover (culling, a scissor, another
    // texture stage) makes the reference draw less than the renderer.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint attributeCount = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributeCount);
    for (GLint i = 2; i < attributeCount; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));

    // The half-size scene target with depth, the view with colour and depth-stencil.
    GLuint sceneTexture = 0, sceneBuffer = 0, sceneDepth = 0, view = 0, viewColor = 0, viewDepth = 0;
    glGenTextures(1, &sceneTexture);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth / 2, kHeight / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &sceneBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth / 2, kHeight / 2);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    glGenFramebuffers(1, &view);
    glBindFramebuffer(GL_FRAMEBUFFER, view);
    glGenRenderbuffers(1, &viewColor);
    glBindRenderbuffer(GL_RENDERBUFFER, viewColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewColor);
    glGenRenderbuffers(1, &viewDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth);

    const float whole[20] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1, -1, -1, 0, 0, 1};
    const float left[20] = {-1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -1, 0, 1, 1, -1, -1, 0, 0, 1};
    const GLushort indices[6] = {0, 1, 2, 0, 2, 3};
    auto quad = [&](const float* vertices) {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, vertices);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, vertices + 3);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    };
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneBuffer);
        glViewport(0, 0, kWidth / 2, kHeight / 2);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(programs[0]);
        glUniform4f(colorLocation, 1, 0, 0, 1);
        quad(whole);
        glUniform4f(colorLocation, 0, 1, 0, 1);
        quad(left);
        glBindFramebuffer(GL_FRAMEBUFFER, view);
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(programs[1]);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        quad(whole);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The picture of the renderer's frame: green on the left, red on the right.
    GLubyte leftPixel[4] = {}, rightPixel[4] = {};
    glReadPixels(kWidth / 4, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, leftPixel);
    glReadPixels(kWidth * 3 / 4, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rightPixel);
    if (leftPixel[0] != 0 || leftPixel[1] != 255 || leftPixel[2] != 0 || rightPixel[0] != 255 || rightPixel[1] != 0 ||
        rightPixel[2] != 0)
        state.SkipWithError("the direct frame did not draw the renderer's picture");
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &sceneBuffer);
    glDeleteFramebuffers(1, &view);
    const GLuint renderbuffers[3] = {sceneDepth, viewColor, viewDepth};
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteTextures(1, &sceneTexture);
    for (GLuint program : programs)
        glDeleteProgram(program);
    EGLContextStandin::ClearCurrentContext();
}
BENCHMARK(BM_PlainGLFrame1334x750)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace
