// Shared pieces of the OpenGL device tests: a device on the test's own thread
// with the shared context current there, shader objects around compiled
// device shaders, a full-screen quad and read-back of framebuffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Graphics/OpenGLCalls.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Standin/EGLContext_Standin.h"

namespace gltest
{
// A shader object that owns a device shader compiled on this thread.
class TestShaderObject : public ShaderObject
{
public:
    explicit TestShaderObject(DeviceShader* shader) : ShaderObject(nullptr) { Shader = shader; }
    ~TestShaderObject() override
    {
        if (Shader)
            Shader->Release();
        Shader = nullptr;
    }
    void Create(char*& code, uint32_t codeSize) override { (void)code, (void)codeSize; }
    // The device shader was released elsewhere (on the render thread).
    void Forget() { Shader = nullptr; }
};

// Position (three floats) and UV0 (two floats), 20 bytes a vertex: the layout
// of the device's full-screen quad.
inline VertexDeclarationDesc QuadDeclaration()
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = 20;
    return desc;
}

const char kQuadVertexShader[] =
    "attribute vec3 Position;\n"
    "attribute vec2 UV0;\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    uv = UV0;\n"
    "    gl_Position = vec4(Position, 1.0);\n"
    "}\n";

const char kTexturePixelShader[] =
    "precision highp float;\n"
    "uniform sampler2D Texture0;\n"
    "varying vec2 uv;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(Texture0, uv);\n"
    "}\n";

// The uniform group the tests' pipeline states name.
const char kTestGroup[] = "GLTest";

// The process has one GL context, which every device of every test uses in
// turn: the fixed-function state a test or its device changed goes back to
// GL's defaults before the context passes on. Needs the context current.
inline void RestoreDefaultGLState()
{
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_SCISSOR_TEST, GL_STENCIL_TEST})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonOffset(0.0f, 0.0f);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// A device of the platform layer on the test's thread. The uniform register
// holds the engine's table plus the test group; render targets have the
// sizes given to UseSizes.
class OpenGLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        gShaderUniformRegister.Build();
        gShaderUniformRegister.OpenBlock("GLTestVertexPerObject");
        Device = new RenderingDeviceOpenGLESiOS();
        ASSERT_TRUE(Device->Init());
        UseSizes(64, 64);
        Device->CreateRenderTargets();
        GL::ResetCallCounts();
    }

    void TearDown() override
    {
        if (!Device)
            return;
        for (TestShaderObject* shader : Shaders)
            delete shader;
        Shaders.clear();
        Device->ReleaseRenderTargets();
        Device->Close();
        RestoreDefaultGLState();
        delete Device;
        Device = nullptr;
        gShaderUniformRegister.Clear();
    }

    // Every render-target kind gets this size.
    void UseSizes(uint32_t width, uint32_t height)
    {
        DeviceSettings settings;
        settings.ScreenWidth = settings.SceneWidth = settings.EffectWidth = settings.AuxiliaryWidth = width;
        settings.ScreenHeight = settings.SceneHeight = settings.EffectHeight = settings.AuxiliaryHeight = height;
        settings.ViewportWidth = width;
        settings.ViewportHeight = height;
        Device->SetDeviceSettings(settings);
    }

    TestShaderObject* VertexShader(const char* source, const char* name = "test.vsh")
    {
        Shaders.push_back(new TestShaderObject(Device->CreateVertexShader(name, source, uint32_t(std::strlen(source)))));
        return Shaders.back();
    }
    TestShaderObject* PixelShader(const char* source, const char* name = "test.psh")
    {
        Shaders.push_back(new TestShaderObject(Device->CreatePixelShader(name, source, uint32_t(std::strlen(source)))));
        return Shaders.back();
    }

    // A pipeline state of the quad declaration; the caller releases it.
    DevicePipelineState* PipelineState(TestShaderObject* vertexShader, TestShaderObject* pixelShader,
                                       uint32_t blendMode = BLEND_NONE, const char* group = kTestGroup)
    {
        PipelineStateDesc desc;
        desc.VertexShader = vertexShader;
        desc.PixelShader = pixelShader;
        desc.BlendMode = blendMode;
        return Device->GetPipelineState(desc, QuadDeclaration(), NameString(group));
    }

    // Draws the full-screen quad with the state into a new kind-0 target of
    // the current sizes and reads it back (RGBA, bottom row first).
    std::vector<uint8_t> DrawQuad(DevicePipelineState* state, uint32_t width, uint32_t height)
    {
        UseSizes(width, height);
        GLRenderTarget* target = static_cast<GLRenderTarget*>(Device->CreateRenderTarget(21, false, RENDERTARGET_SCENE));
        GL::BindFramebuffer(GL_FRAMEBUFFER, target->GetFrameBuffer());
        Device->SetViewport(0, 0, width, height, 0.0f, 1.0f);
        Device->SetPipelineState(state);
        DeviceVertexDeclaration* declaration = Device->GetVertexDeclaration(QuadDeclaration());
        Device->SetVertexBuffers(declaration, Device->GetFullRangeQuadVertexBuffer(), nullptr, 0, 0);
        Device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4, 0, 2);
        std::vector<uint8_t> pixels = ReadPixels(target->GetFrameBuffer(), width, height);
        declaration->Release();
        target->Release();
        return pixels;
    }

    static std::vector<uint8_t> ReadPixels(uint32_t frameBuffer, uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        GL::BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        GL::PixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    RenderingDeviceOpenGLESiOS* Device = nullptr;
    std::vector<TestShaderObject*> Shaders;
};

// Console lines written while a scope runs (errors and assertions included).
class CapturedLog
{
public:
    CapturedLog() { testing::internal::CaptureStderr(); }
    std::string Take()
    {
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
};

// ---------------------------------------------------------------------------
// The renderer over the OpenGL device: the render thread holds the context.

// One texture upload as the device was asked for it.
struct Upload
{
    uint32_t Level, Face, Width, Height, RowPitch, Size;
    const void* Data;
};

// The platform device that also lists its texture uploads.
class RecordingGLDevice : public RenderingDeviceOpenGLESiOS
{
public:
    void SetTextureData(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width, uint32_t height,
                        uint32_t rowPitch, const void* data, uint32_t size) override
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Uploads().push_back(Upload{level, face, width, height, rowPitch, size, data});
        }
        RenderingDeviceOpenGLESiOS::SetTextureData(texture, level, face, width, height, rowPitch, data, size);
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Upload>& Uploads()
    {
        static std::vector<Upload> uploads;
        return uploads;
    }
    static std::vector<Upload> TakeUploads()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<Upload> taken;
        taken.swap(Uploads());
        return taken;
    }
};

// Runs a function on the render thread through the creation queue and waits.
class RenderThreadCall : public BrenilRendererStreamingInterface
{
public:
    explicit RenderThreadCall(std::function<void()> body) : BrenilRendererStreamingInterface(false, true, false), Body(std::move(body)) {}
    ~RenderThreadCall() override { Wait(); }
    uint32_t GetCost() override { return 0; }
    bool Execute() override
    {
        Body();
        return true;
    }

private:
    std::function<void()> Body;
};

inline void OnRenderThread(std::function<void()> body)
{
    RenderThreadCall call(std::move(body));
    call.Submit(true);
}

// RGBA of one level of one face of a 2D or cube texture, bottom row first
// (render thread).
inline std::vector<uint8_t> ReadTextureLevel(DeviceTexture* texture, uint32_t level, uint32_t face, uint32_t width,
                                             uint32_t height)
{
    const GLTexture* own = static_cast<const GLTexture*>(texture);
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
    GLuint frameBuffer = 0;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                           own->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, own->ResourceId,
                           GLint(level));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &frameBuffer);
    return pixels;
}

class TestEngineConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return false; }
};

// The renderer started over a RecordingGLDevice for a 64 x 64 back buffer.
class OpenGLRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EGLContextStandin::IsAvailable())
            GTEST_SKIP() << "EGL cannot create an OpenGL ES context on this host";
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        ConfigSet = true;
        BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RecordingGLDevice(); });
        BeforeStart();
        testing::internal::CaptureStderr();
        gBrenilRenderer.SetInitialScreenSize(64, 64, 12, 0);
        const bool started = gBrenilRenderer.Init(0, false, false);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << log;
        RecordingGLDevice::TakeUploads();
        Started = true;
    }
    void TearDown() override
    {
        if (Started)
            gBrenilRenderer.Close();
        Started = false;
        BrenilRenderer::SetDeviceFactory(nullptr);
        if (ConfigSet)
            SetCoreConfig(PreviousConfig);
        ConfigSet = false;
    }
    // Called before the renderer starts (project settings and the like).
    virtual void BeforeStart() {}

    RenderingDeviceOpenGLESiOS* Device() const { return static_cast<RenderingDeviceOpenGLESiOS*>(gBrenilRenderer.GetDevice()); }

    TestEngineConfig Config;
    CoreConfig* PreviousConfig = nullptr;
    bool ConfigSet = false;
    bool Started = false;
};

// ---------------------------------------------------------------------------
// Texture files from the independent writer (Tests/scripts/texture_file_writer.py).

struct TextureFileLevel
{
    uint32_t Entry, Face, Width, Height, Offset, Size;
    uint8_t Texel[4];  // B, G, R, A as the file holds it
};

class TextureFiles
{
public:
    // Writes the files into a new directory once per process.
    static TextureFiles& Get()
    {
        static TextureFiles files;
        return files;
    }
    const std::string& Directory() const { return Root; }
    std::string Path(const std::string& name) const { return Root + "/textures/" + name + ".texture"; }
    std::vector<TextureFileLevel> Levels(const std::string& name) const
    {
        std::vector<TextureFileLevel> levels;
        for (const auto& line : Manifest)
            if (line.first == name)
                levels.push_back(line.second);
        return levels;
    }
    const TextureFileLevel* Find(const std::string& name, uint32_t entry, uint32_t face) const
    {
        for (const auto& line : Manifest)
            if (line.first == name && line.second.Entry == entry && line.second.Face == face)
                return &line.second;
        return nullptr;
    }
    // The file's bytes in a CountedMalloc block (null when missing).
    uint8_t* Load(const std::string& name, uint32_t& size) const
    {
        size = 0;
        FILE* file = std::fopen(Path(name).c_str(), "rb");
        if (!file)
            return nullptr;
        std::fseek(file, 0, SEEK_END);
        size = uint32_t(std::ftell(file));
        std::fseek(file, 0, SEEK_SET);
        uint8_t* data = static_cast<uint8_t*>(CountedMalloc(size));
        if (std::fread(data, 1, size, file) != size)
            size = 0;
        std::fclose(file);
        return data;
    }
    bool Ok() const { return Written; }

private:
    TextureFiles()
    {
        char pattern[] = "/tmp/brenil_gltex_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        Root = pattern;
        const std::string command =
            std::string("python3 ") + BRENIL_TEST_SCRIPTS_DIR + "/texture_file_writer.py '" + Root + "'";
        if (std::system(command.c_str()) != 0)
            return;
        FILE* manifest = std::fopen((Root + "/manifest.txt").c_str(), "r");
        if (!manifest)
            return;
        char name[128];
        TextureFileLevel level;
        unsigned t[4];
        while (std::fscanf(manifest, "%127s %u %u %u %u %u %u %u %u %u %u", name, &level.Entry, &level.Face, &level.Width,
                           &level.Height, &level.Offset, &level.Size, &t[0], &t[1], &t[2], &t[3]) == 11)
        {
            for (int i = 0; i < 4; ++i)
                level.Texel[i] = uint8_t(t[i]);
            Manifest.emplace_back(name, level);
        }
        std::fclose(manifest);
        Written = !Manifest.empty();
    }
    ~TextureFiles()
    {
        if (!Root.empty())
            std::system(("rm -rf '" + Root + "'").c_str());
    }

    std::string Root;
    std::vector<std::pair<std::string, TextureFileLevel>> Manifest;
    bool Written = false;
};

// The RGBA that a format-21 texel of the file samples as.
inline std::vector<uint8_t> SampledTexel(const TextureFileLevel& level)
{
    return {level.Texel[2], level.Texel[1], level.Texel[0], level.Texel[3]};
}
}  // namespace gltest
