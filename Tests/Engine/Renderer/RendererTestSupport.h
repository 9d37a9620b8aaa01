// A renderer started over a recording device: the test plays the game thread,
// runs work on the render thread through deferred calls and reads what the
// device was asked after each waiting flush.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/CoreInit.h"
#include "Engine/Graphics/ShaderObject.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Support/RecordingRenderingDevice.h"

namespace RendererTestSupport
{
// The answers of the next recording device.
struct DeviceAnswers
{
    bool Init = true;
    bool Mobile = false;
    bool SRGB = true;
    bool SymmetricClipDepth = false;
    bool UnitDepthScale = true;
    const char* Model = nullptr;
    const char* Renderer = nullptr;
};

inline RecordingLog gLog;
inline DeviceAnswers gAnswers;
inline std::function<void(BrenilRenderer&)> gRenderThreadWork;

inline RenderingDeviceBase* MakeRecordingDevice()
{
    RecordingRenderingDevice* device = new RecordingRenderingDevice(&gLog);
    device->InitResult = gAnswers.Init;
    device->Mobile = gAnswers.Mobile;
    device->SRGB = gAnswers.SRGB;
    device->SymmetricClipDepth = gAnswers.SymmetricClipDepth;
    device->UnitDepthScale = gAnswers.UnitDepthScale;
    device->ModelName = gAnswers.Model;
    device->RendererName = gAnswers.Renderer;
    return device;
}

inline void RunWork(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    if (gRenderThreadWork)
        gRenderThreadWork(*renderer);
}

class TestEngineConfig : public EngineConfig
{
public:
    bool IsStandaloneBuild() override { return Standalone; }
    bool Standalone = false;
};

// Stand-ins for the debug shader pair, which the debug shapes need to draw
// at all; the recording device never looks inside them.
inline bool FakeSimpleShaders(bool vertexColor, ShaderObject*& vertexShader, ShaderObject*& pixelShader)
{
    // Shader objects without a resource: pipeline states read their owner.
    static ShaderObject* fakeShaders[4] = {new VertexShaderObject(nullptr), new PixelShaderObject(nullptr),
                                           new VertexShaderObject(nullptr), new PixelShaderObject(nullptr)};
    vertexShader = fakeShaders[vertexColor ? 2 : 0];
    pixelShader = fakeShaders[vertexColor ? 3 : 1];
    return true;
}

// Installs them until the fixture's tear-down restores the default hooks.
inline void UseFakeSimpleShaders()
{
    BrenilRendererHooks hooks;
    hooks.GetSimpleShaders = FakeSimpleShaders;
    BrenilRenderer::SetHooks(hooks);
}

class RendererFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog = RecordingLog();
        gAnswers = DeviceAnswers();
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        BrenilRenderer::SetDeviceFactory(MakeRecordingDevice);
        BrenilRenderer::SetHooks(BrenilRendererHooks());
    }
    void TearDown() override
    {
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
            gBrenilRenderer.Close();
        gRenderThreadWork = nullptr;
        BrenilRenderer::SetDeviceFactory(nullptr);
        BrenilRenderer::SetHooks(BrenilRendererHooks());
        SetCoreConfig(PreviousConfig);
    }

    // Starts the renderer for a back buffer; the console lines of the start.
    std::string Start(uint32_t width, uint32_t height)
    {
        testing::internal::CaptureStderr();
        gBrenilRenderer.SetInitialScreenSize(width, height, 12, 0);
        const bool ok = gBrenilRenderer.Init(0, false, false);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << log;
        return log;
    }

    // Runs `work` on the render thread and waits for it.
    void OnRenderThread(std::function<void(BrenilRenderer&)> work)
    {
        gRenderThreadWork = std::move(work);
        gBrenilRenderer.BeginCall(RunWork, 0, 0);
        gBrenilRenderer.FlushTasks(true);
        gRenderThreadWork = nullptr;
    }

    RecordingRenderingDevice* Device() const
    {
        return static_cast<RecordingRenderingDevice*>(gBrenilRenderer.GetDevice());
    }

    TestEngineConfig Config;
    CoreConfig* PreviousConfig = nullptr;
};
}  // namespace RendererTestSupport
