// A renderer over the OpenGL ES device and the offscreen view, with the
// project's shaders built from their sources: the rig of the frame tests and
// the frame benchmark (no test framework in here). Also render-thread calls
// that open and close passes and draw quads with the project's "Simple"
// shaders.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/Matrix.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Graphics/RenderingDeviceOpenGLESiOS.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Standin/EAGLView_Standin.h"
#include "Standin/EGLContext_Standin.h"

namespace glframe
{
class FrameEngineConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return false; }
};

// Render thread: the "Simple" pipeline of a standard shader over the screen
// quad declaration, one quad in clip space {left, top, right, bottom} with
// the colour, texture coordinates 0..1.
inline void DrawSimpleQuad(BrenilRenderer* renderer, uint32_t standardShader, const float rect[4], const float color[4])
{
    RenderingDeviceBase* device = renderer->GetDevice();
    const ShaderDefinition& shaders = gShaderManager.StandardShaderDefinitions[standardShader];
    DeviceVertexDeclaration* declaration = renderer->GetScreenQuadDeclaration();
    if (!device || !declaration || !shaders.VertexShader || !shaders.PixelShader)
        return;
    PipelineStateDesc desc;
    desc.VertexShader = shaders.VertexShader;
    desc.PixelShader = shaders.PixelShader;
    DevicePipelineState* state = device->GetPipelineState(desc, declaration->Desc, NameString("Simple"));
    device->SetPipelineState(state);
    // "SimpleVertexPerDrawCall": ModelViewProjMatrix, MappingTransform, DiffuseColor.
    alignas(16) float block[24] = {};
    block[16] = block[17] = 1.0f;
    std::memcpy(block + 20, color, 16);
    static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
    const Matrix world = Matrix::ONE;
    device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_DRAW_CALL, block, sizeof(block), kAutos, &world);
    static const float kTexCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    renderer->DrawScreenQuad(rect, kTexCoords);
    if (state)
        state->Release();
}

inline void DrawQuadHandler(BrenilRenderer* renderer, uint32_t standardShader, RenderTaskStream& stream)
{
    float rect[4], color[4];
    stream.Read(rect, 16);
    stream.Read(color, 16);
    if (!stream.HasFailed())
        DrawSimpleQuad(renderer, standardShader, rect, color);
}

// Argument: the pass, with bit 31 for its end.
inline void PassHandler(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    float color[4];
    stream.Read(color, 16);
    RenderingDeviceBase* device = renderer->GetDevice();
    if (!device || stream.HasFailed())
        return;
    if (argument & 0x80000000u)
        device->EndPass(argument & 0x7FFFFFFFu);
    else
        device->BeginPass(argument, color, 0);
}

// Game thread: the calls above as render tasks.
inline void SendQuad(uint32_t standardShader, const float rect[4], const float color[4])
{
    gBrenilRenderer.BeginCall(DrawQuadHandler, standardShader, 32).PutBytes(rect, 16).PutBytes(color, 16);
}
inline void SendBeginPass(uint32_t pass, const float color[4])
{
    gBrenilRenderer.BeginCall(PassHandler, pass, 16).PutBytes(color, 16);
}
inline void SendEndPass(uint32_t pass)
{
    static const float kZero[4] = {};
    gBrenilRenderer.BeginCall(PassHandler, pass | 0x80000000u, 16).PutBytes(kZero, 16);
}

// The frame of the tests and the benchmark: the scene into the pre-effect
// target (a red screen, its left half green), then copied to the view through
// the textured "Simple" shader, then presented.
inline void SendTwoPassFrame()
{
    static const float kClear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float kWhole[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static const float kLeft[4] = {-1.0f, 1.0f, 0.0f, -1.0f};
    static const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gBrenilRenderer.BeginScene(nullptr, false);
    SendBeginPass(2, kClear);
    SendQuad(STANDARDSHADER_SIMPLE, kWhole, kRed);
    SendQuad(STANDARDSHADER_SIMPLE, kLeft, kGreen);
    SendEndPass(2);
    SendBeginPass(4, kClear);
    SendQuad(STANDARDSHADER_SIMPLE_TEXTURE, kWhole, kWhite);
    SendEndPass(4);
    gBrenilRenderer.EndScene();
    gBrenilRenderer.Present(0);
}

// The renderer over the OpenGL ES device with a view of the given drawable
// size, the layout computed for it (with the resolution scale), and the
// project's shaders compiled on the render thread.
class FrameRig
{
public:
    // False, with `Error` saying why, when any step fails.
    bool Start(const std::string& sourceRoot, uint32_t width, uint32_t height, float resolutionScale)
    {
        if (!EGLContextStandin::IsAvailable())
            return Fail("EGL cannot create an OpenGL ES context on this host");
        char pattern[] = "/tmp/brenil_glframe_XXXXXX";
        if (!mkdtemp(pattern))
            return Fail("no temporary folder");
        Root = pattern;
        const std::string sources = sourceRoot + "/SampleData/common/Shaders/Sources";
        const std::string command = "python3 '" + sourceRoot + "/Tools/ShaderDefCompiler/shaderdefc.py' '" + sourceRoot +
                                    "/SampleData/common/Shaders/Shaders.json' -o '" + Root +
                                    "/Common/Shaders/Shaders.DefBin' --sources '" + sources + "' > /dev/null 2>&1";
        mkdir((Root + "/textures").c_str(), 0777);
        if (std::system(command.c_str()) != 0)
            return Fail("the shader definition compiler failed");
        FileSystem::UnmountAll();
        if (!FileSystem::MountDirectory("Common", (Root + "/Common").c_str()) ||
            !FileSystem::MountDirectory("textures", (Root + "/textures").c_str()) ||
            !FileSystem::MountDirectory("locals", sources.c_str()))
            return Fail("cannot mount the shader folders");

        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        ConfigSet = true;
        EAGLViewStandin::SetDrawableSize(width, height);
        BrenilRendererHooks hooks;
        hooks.GetDrawableSize = EAGLViewStandin::GetDrawableSize;
        BrenilRenderer::SetHooks(hooks);
        if (Factory)
            BrenilRenderer::SetDeviceFactory(Factory);
        else
            BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceOpenGLESiOS(); });
        gBrenilRenderer.SetInitialScreenSize(width, height, 12, 0);
        if (!gBrenilRenderer.Init(0, false, false))
            return Fail("the renderer did not start");
        RendererStarted = true;
        gResourceManager.Init(true);
        ResourcesStarted = true;
        Config.RendererConfig.SemiResolutionScreenScale = resolutionScale;
        gBrenilRenderer.ChangeScreenResolution(0, width, height, true, resolutionScale < 1.0f);
        if (!gShaderManager.Init(true))
            return Fail("the shader manager did not start");
        gBrenilRenderer.FlushTasks(true);
        return true;
    }

    void Stop()
    {
        if (gShaderManager.IsInitialized())
            gShaderManager.Close();
        if (ResourcesStarted)
            gResourceManager.Close();
        if (RendererStarted)
            gBrenilRenderer.Close();
        ResourcesStarted = RendererStarted = false;
        BrenilRenderer::SetDeviceFactory(nullptr);
        BrenilRenderer::SetHooks(BrenilRendererHooks());
        gBrenilRenderer.SetClock(nullptr, nullptr);
        EAGLViewStandin::SetDrawableSize(0, 0);
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        EAGLViewStandin::ClearLastFrame();
        if (ConfigSet)
            SetCoreConfig(PreviousConfig);
        ConfigSet = false;
        FileSystem::UnmountAll();
        if (!Root.empty())
            std::system(("rm -rf '" + Root + "'").c_str());
        Root.clear();
    }

    RenderingDeviceOpenGLESiOS* Device() const
    {
        return static_cast<RenderingDeviceOpenGLESiOS*>(gBrenilRenderer.GetDevice());
    }

    std::string Error;
    FrameEngineConfig Config;
    // A device of the test's own (derived from the OpenGL ES device); none:
    // the plain device.
    BrenilRenderer::DeviceFactory Factory = nullptr;

private:
    bool Fail(const char* why)
    {
        Error = why;
        return false;
    }

    std::string Root;
    CoreConfig* PreviousConfig = nullptr;
    bool ConfigSet = false;
    bool RendererStarted = false;
    bool ResourcesStarted = false;
};
}  // namespace glframe
