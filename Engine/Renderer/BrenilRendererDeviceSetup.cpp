// Bringing the device up and down and sizing what it draws into: the screen
// layout (game thread), render tasks 2 to 6, 11 and 12 (render thread), the
// device settings record and the render targets.
#include <unistd.h>

#include <algorithm>

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Renderer/BrenilRenderer.h"

#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/UIRenderGathering.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Graphics/InstancingManager.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Scene/ResourceManager.h"

namespace
{
// Callers test a member before they call it, so a null one simply switches that callback off.
BrenilRendererHooks gHooks;

const char* QualityName(uint32_t level) { return level < 5 ? gQualityLevelNames[level] : "?"; }

// Takes the pointer by reference so that it can be cleared after Release. A second call on the
// same slot then finds null and does nothing.
template <class T>
void ReleaseAndForget(T*& object)
{
    if (object)
    {
        object->Release();
        object = nullptr;
    }
}
}  // namespace

void BrenilRenderer::SetHooks(const BrenilRendererHooks& hooks) { gHooks = hooks; }

const BrenilRendererHooks& BrenilRenderer::GetHooks() { return gHooks; }

// ---------------------------------------------------------------------------
// Game thread

void BrenilRenderer::SetInitialScreenSize(uint32_t width, uint32_t height, uint32_t osMajor, uint32_t osMinor)
{
    GameConsole::Print(1, 5, "SetInitialScreenSize sx:%d sy:%d verHi:%d verLo:%d", width, height, osMajor, osMinor);
    // Fills the game thread's layout and the render thread's one directly, with no render task
    // between them. InitDX reads CurrentLayout for its first display mode, so the sizes must be
    // here before it runs.
    for (ScreenLayout* layout : {&ComputedLayout, &CurrentLayout})
    {
        layout->BackBufferWidth = layout->ViewportWidth = width;
        layout->BackBufferHeight = layout->ViewportHeight = height;
    }
    OSVersion[0] = osMajor;
    OSVersion[1] = osMinor;
}

// Merges the engine config and the project config into the input of the layout computation.
// ApplyMobileQuality writes its quality level and scale into the same engine config, so layouts
// computed after it pick up the choice made for the device.
ScreenLayoutSettings BrenilRenderer::GetScreenLayoutSettings()
{
    ScreenLayoutSettings settings;
    if (const EngineConfig* config = GetEngineConfig())
    {
        const RendererConfigContainer& renderer = config->RendererConfig;
        settings.QualityLevel = renderer.GFXQualityLevel;
        settings.ShadowMapSize = renderer.ShadowMapSize;
        settings.EnableShadowMap = renderer.EnableShadowMap;
        settings.EnableShadowMapFiltering = renderer.EnableShadowMapFiltering;
        settings.GPUSync = renderer.GPUSync;
        settings.VSync = renderer.VSync;
        settings.EnableOutlines = renderer.EnableOutlines;
        settings.SemiResolutionScreenScale = renderer.SemiResolutionScreenScale;
    }
    const ProjectConfig& project = gProjectConfig;
    settings.FilterKernelSize = project.FilterKernelSize;
    settings.DepthBias = project.DepthBias;
    settings.SlopeDepthBias = project.SlopeDepthBias;
    settings.UseCascadedShadowMaps = project.UseCascadedShadowMaps;
    settings.Outlines = project.Outlines;
    settings.FakeShadows = project.FakeShadows;
    settings.PostUpscaleDepthStencil = project.PostUpscaleDepthStencil;
    settings.EffectSoftnessDistance = project.EffectSoftnessDistance;
    settings.DeviceAspectRatio = project.DeviceAspectRatio;
    CoreConfig* core = GetCoreConfig();
    settings.StandaloneBuild = core && core->IsStandaloneBuild();
    return settings;
}

// The :: in the call selects the free function. Plain lookup would stop at this member, which has
// the same name but takes no settings.
void BrenilRenderer::ComputeScreenLayout(uint32_t width, uint32_t height, bool allowScaling, bool scaledResolution,
                                         ScreenLayout& layout)
{
    ::ComputeScreenLayout(GetScreenLayoutSettings(), width, height, allowScaling, scaledResolution, layout);
}

// Settles pending work first, then computes the layout on this thread and sends a copy to
// ExecuteChangeScreenLayout on the render thread. CurrentLayout is left alone here; it changes
// when the task runs.
void BrenilRenderer::ChangeScreenResolution(uint32_t deviceParameter, uint32_t width, uint32_t height, bool allowScaling,
                                            bool scaledResolution)
{
    if (!ThreadInterfaceInitialized)
        return;
    FlushTasks(true);
    if (gResourceManager.IsRunning())
        gResourceManager.Flush();
    // Polls every 30 ms until the executed count equals the queued count, so no job counted there
    // is still outstanding when the layout changes.
    while (QueuedJobCounter.load(std::memory_order_acquire) != ExecutedJobCounter.load(std::memory_order_acquire))
        usleep(30000);
    ComputeScreenLayout(width, height, allowScaling, scaledResolution, ComputedLayout);
    // The callback sees the new layout before the render thread does, while the targets in use
    // still have the old sizes.
    if (gHooks.ScreenLayoutChanged)
        gHooks.ScreenLayoutChanged(ComputedLayout);
    // The payload is the 4-byte parameter followed by the raw bytes of the layout.
    // ExecuteChangeScreenLayout reads them in this order and with the same size constant, so both
    // ends have to change together.
    BeginTaskWriter(RENDERTASK_CHANGE_SCREEN_LAYOUT, 4 + RENDERTASK_SCREEN_LAYOUT_SIZE)
        .Put(deviceParameter)
        .PutBytes(&ComputedLayout, RENDERTASK_SCREEN_LAYOUT_SIZE);
    FlushTasks(true);
}

int BrenilRenderer::GetDisplayModes(uint32_t& width, uint32_t& height)
{
    BR_ASSERT(DummyDisplayModes.Size()>0);
    return FindDisplayMode(DummyDisplayModes, width, height);
}

// ---------------------------------------------------------------------------
// Resource helpers

DeviceVertexBuffer* BrenilRenderer::CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t mode, const void* data)
{
    (void)mode;  // the pool; both devices keep their own copy
    // Of usage, bit 0x200 alone matters: 0x208 passes true and 0x108 passes false. Without a
    // device the result is null, and so is the buffer a caller stores.
    return Device ? Device->CreateVertexBuffer(data, size, (usage & 0x200u) != 0) : nullptr;
}

DeviceIndexBuffer* BrenilRenderer::CreateIndexBuffer(uint32_t size, uint32_t usage, uint32_t mode, const void* data)
{
    (void)mode;
    return Device ? Device->CreateIndexBuffer(data, size, (usage & 0x200u) != 0) : nullptr;
}

// ---------------------------------------------------------------------------
// Render thread: device start and shutdown

void BrenilRenderer::InitDX(uint32_t deviceParameter, bool scaledResolution, bool deviceFlag)
{
    (void)scaledResolution, (void)deviceFlag;
    GameConsole::Print(1, 5, "BrenilRenderer::_InitDX");
    DeviceParameter = deviceParameter;
    // A new device starts without a scene look: no value of an earlier run,
    // nor a texture of its device, carries over.
    SceneValues = RendererSceneValues();
    // The context has to be current on this thread before Device->Init, the first device call of
    // the start.
    if (gHooks.MakeContextCurrent)
        gHooks.MakeContextCurrent();
    uint32_t drawableWidth = CurrentLayout.BackBufferWidth, drawableHeight = CurrentLayout.BackBufferHeight;
    if (gHooks.GetDrawableSize)
        gHooks.GetDrawableSize(drawableWidth, drawableHeight);
    BuildDisplayModes(drawableWidth, drawableHeight, DummyDisplayModes);

    const bool ok = Device && Device->Init();
    // A failed start leaves through the return below with no lists, shapes or targets made, but
    // Device may still be set; CloseDX then cleans up what is left.
    D3DInitOk.store(ok, std::memory_order_release);
    if (!ok)
        return;
    AllocateGatheringLists();
    ParticleRendering::InitDevice();
    // Chosen anew for every start: a device of an earlier run decides nothing
    // here; a view whose drawable is not sRGB said so before the start.
    NoSRGB = (Flags & RENDERERFLAG_NO_SRGB) || !Device->SupportsSRGB();
    // Stays at 3 on devices that are not mobile; ChooseBestResolutionMode replaces it on the
    // others.
    TextureResolutionMode = 3;
    if (Device->IsMobileDevice())
    {
        // ApplyMobileQuality has to come first: it sets the ResolutionScale that
        // ChooseBestResolutionMode divides by.
        ApplyMobileQuality();
        ChooseBestResolutionMode();
    }

    Device->SetDisplayMode(0, CurrentLayout.BackBufferWidth, CurrentLayout.BackBufferHeight, 0);
    ResetDevice(deviceParameter);
    ResetRenderState(false);

    D3DInitOk.store(true, std::memory_order_release);
    StatisticsTime = Now();
    StatisticsIdleTotal = GetIdleTotal().Ticks;
    ResetDevice(deviceParameter);
}

// Asks ChooseMobileQuality with the model name, the renderer name and the longer screen side, then
// puts the result into the engine config and both layouts. Writing both keeps the render thread's
// layout and the game thread's one in step.
void BrenilRenderer::ApplyMobileQuality()
{
    const uint32_t maxSide = std::max(CurrentLayout.BackBufferWidth, CurrentLayout.BackBufferHeight);
    const char* renderer = Device->GetRendererName();
    const MobileQualityChoice choice =
        ChooseMobileQuality(gProjectConfig.AndroidDeviceConfig, Device->GetDeviceModelName(), renderer, maxSide);
    EngineConfig* config = GetEngineConfig();

    if (choice.Matched)
    {
        // Levels above 4 are cut to 4, the last one with a name: a table entry of 7 gives 4.
        // Without a match the quality level stays as it was.
        const uint32_t quality = std::min(choice.Quality, 4u);
        if (config)
            config->RendererConfig.GFXQualityLevel = quality;
        ComputedLayout.QualityLevel = CurrentLayout.QualityLevel = quality;
    }
    // A factor that cannot divide keeps the full resolution.
    const float factor = choice.Matched && choice.ScreenScaleFactor > 0.0f ? choice.ScreenScaleFactor : 1.0f;
    if (choice.LookedUpRenderer)
        GameConsole::Print(1, 5, "Renderer: %s, quality level: %s, screen scale factor: %f", renderer ? renderer : "",
                           QualityName(CurrentLayout.QualityLevel), static_cast<double>(factor));
    // The choice holds a factor, the layout a divisor, hence the inverse: a factor of 0.5 gives a
    // scale of 2.0. With no match the scale is 1.0, which also overwrites the scale the config
    // held.
    const float scale = 1.0f / factor;
    if (config)
        config->RendererConfig.SemiResolutionScreenScale = scale;
    ComputedLayout.ResolutionScale = CurrentLayout.ResolutionScale = scale;
}

void BrenilRenderer::ChooseBestResolutionMode()
{
    const uint32_t maxSide = std::max(CurrentLayout.BackBufferWidth, CurrentLayout.BackBufferHeight);
    const float scale = CurrentLayout.ResolutionScale > 0.0f ? CurrentLayout.ResolutionScale : 1.0f;
    // With a 2400 x 1080 back buffer and a scale of 2.0 the side is 1200, so the texture mode
    // follows the scaled size, not the full one. The cast drops any fraction.
    const uint32_t side = static_cast<uint32_t>(static_cast<float>(maxSide) / scale);
    const uint32_t memory = GetSystemMemoryMB();
    TextureResolutionMode = ChooseTextureResolutionMode(gProjectConfig.MobileTextureConfig, side, memory);
    GameConsole::Print(1, 5, "MaxSide:%d MemSize:%d ReqMemSizeMult:%f BestResMode:%d", side, memory,
                       static_cast<double>(MOBILE_TEXTURE_MEMORY_MULTIPLIER), TextureResolutionMode);
}

// Drops shapes and targets, resets the device, then makes them anew. Device must exist: InitDX
// comes here after a successful Init, and ExecuteChangeScreenLayout tests it first.
void BrenilRenderer::ResetDevice(uint32_t deviceParameter)
{
    ResetInProgress = true;
    ResetRenderState(true);
    // Shapes and targets are released before the reset, so none of them is held across it.
    // CreateRenderTargets releases targets once more, so the RenderTargetsReleased callback runs
    // twice in one reset and must accept that.
    ReleasePredefinedShapes();
    ReleaseRenderTargetsNow();
    // An empty back buffer skips the device reset. CreateRenderTargets then also stops after
    // handing over the settings, so no targets exist until a later layout has a size.
    if (CurrentLayout.BackBufferWidth && CurrentLayout.BackBufferHeight)
        Device->ResetDevice(deviceParameter);  // between two UI hooks that have nothing to do here
    PresentFailed.store(false, std::memory_order_release);
    CreateRenderTargets();
    CreatePredefinedShapes();
    ResetRenderState(false);
    ResetInProgress = false;
}

// Takes the device down in dependency order: jobs first, then lists and particles, then the
// objects made from the device, and the device last. The null test lets it run after a start that
// had no device.
void BrenilRenderer::CloseDX()
{
    GameConsole::Print(1, 2, "_CloseDX waiting for jobs");
    // Queued jobs may still use or delete renderer objects, so they finish while the device is
    // alive.
    DrainCreationQueue();
    GameConsole::Print(1, 2, "_CloseDX all jobs complete");
    GameConsole::Print(1, 2, "_CloseDX Delete arrays");
    BR_ASSERT(!GatheringActive && "!_RenderGatheringActive");
    FreeGatheringLists();
    ParticleRendering::CloseDevice();
    GameConsole::Print(1, 2, "_CloseDX closing device");
    if (Device)
    {
        // Whatever render task 4 did not drop (it is not sent when start-up
        // failed half way) goes now, so the device closes clean.
        ReleasePredefinedShapes();
        ReleaseRenderTargetsNow();
        ReleaseDeviceStatesNow();
        Device->Close();
        // The device goes with the thread that alone touched it.
        delete Device;
        Device = nullptr;
    }
    D3DInitOk.store(false, std::memory_order_release);
    GameConsole::Print(1, 2, "_CloseDX All done!!!");
}

// ---------------------------------------------------------------------------
// Render targets

void BrenilRenderer::CreateRenderTargets()
{
    const ScreenLayout& layout = CurrentLayout;
    GameConsole::Print(1, 2, "Creating RTs [bb = %u x %u]", layout.BackBufferWidth, layout.BackBufferHeight);
    // Stays false until the parts below exist. The return for an empty back buffer leaves it
    // false.
    RenderTargetsCreated = false;
    // The postprocess chain, the instancing manager and the game drop theirs
    // before the device does.
    gPostprocessManager.ReleaseRenderTargets();
    delete Instancing;
    Instancing = nullptr;
    if (gHooks.RenderTargetsReleased)
        gHooks.RenderTargetsReleased(State.Delegate);
    Device->ReleaseRenderTargets();

    const bool mobile = Device->IsMobileDevice();
    const uint32_t quality = layout.QualityLevel;
    DeviceSettings settings;
    settings.SRGB = Device->SupportsSRGB();
    // Off for one case alone: a mobile device at quality 0.
    settings.EnableFSE = !mobile || quality > 0;
    settings.EnableOutlines = 1;
    settings.SecondaryFlag = 1;
    settings.EnableFakeShadows = 0;
    // Quality 3 sets both flags, quality 2 only QualityAbove1, quality 1 neither. Simplified
    // lighting is the complement of QualityAbove1, except that a non-zero visualization mode turns
    // it on at any quality.
    settings.QualityAbove2 = quality > 2;
    settings.QualityAbove1 = quality > 1;
    settings.SimplifiedLighting = quality < 2 || State.VisualizationMode != 0;
    // The trilinear switch travels in the layout field named Reserved, so that field is not free
    // for other use.
    settings.AllowTrilinearFiltering = layout.Reserved;
    settings.ScreenScale = layout.ResolutionScale;
    settings.AspectRatio = layout.TargetAspectRatio;
    settings.ShadowMapSize = layout.ShadowMapSize;
    settings.CascadedShadows = layout.CascadedShadowMaps;
    settings.UseLetterboxViewport = layout.TargetAspectRatio > 0.0f;
    settings.ScreenWidth = layout.BackBufferWidth;
    settings.ScreenHeight = layout.BackBufferHeight;
    // Quarter size applies to mobile widths above 1024: 1920 x 1080 gives 480 x 270 there and 960
    // x 540 elsewhere. Odd sizes round down, so 1081 / 2 is 540.
    const uint32_t effectDivisor = mobile && layout.BackBufferWidth > 1024 ? 4 : 2;
    settings.EffectWidth = layout.BackBufferWidth / effectDivisor;
    settings.EffectHeight = layout.BackBufferHeight / effectDivisor;
    settings.AuxiliaryWidth = layout.BackBufferWidth / 2;
    settings.AuxiliaryHeight = layout.BackBufferHeight / 2;
    settings.SceneWidth = layout.RenderWidth;
    settings.SceneHeight = layout.RenderHeight;
    settings.ViewportX = layout.ViewportX;
    settings.ViewportY = layout.ViewportY;
    settings.ViewportWidth = layout.ViewportWidth;
    settings.ViewportHeight = layout.ViewportHeight;
    Device->SetDeviceSettings(settings);

    if (!layout.BackBufferWidth || !layout.BackBufferHeight)
        return;
    Device->CreateRenderTargets();
    // The instancing manager lives as long as the render targets.
    BR_ASSERT(!Instancing && "!_InstancingManager");
    Instancing = new InstancingManager(this);
    gPostprocessManager.CreateRenderTargets();
    RenderTargetsCreated = true;
    if (gHooks.RenderTargetsCreated)
        gHooks.RenderTargetsCreated(State.Delegate, layout.RenderWidth, layout.RenderHeight, layout.BackBufferWidth,
                                    layout.BackBufferHeight);
}

// Users of the targets let go before the device does. It may run with no device, in which case the
// device's own release is skipped.
void BrenilRenderer::ReleaseRenderTargetsNow()
{
    RenderTargetsCreated = false;
    gPostprocessManager.ReleaseRenderTargets();
    delete Instancing;
    Instancing = nullptr;
    if (gHooks.RenderTargetsReleased)
        gHooks.RenderTargetsReleased(State.Delegate);
    if (Device)
        Device->ReleaseRenderTargets();
}

void BrenilRenderer::OnRenderTargetsLost(bool released)
{
    // Repeated notices of the same state are ignored, so two releases in a row do not run the
    // teardown twice.
    if (RenderTargetsReleased == released)
        return;
    RenderTargetsReleased = released;
    if (!Device)
        return;
    if (released)
    {
        ReleasePredefinedShapes();
        ReleaseRenderTargetsNow();
        // Nothing may be pending while the application is in the background.
        Device->Finish();
    }
    else
    {
        CreateRenderTargets();
        CreatePredefinedShapes();
    }
}

void BrenilRenderer::ExecuteChangeScreenLayout(RenderTaskStream& stream)
{
    const uint32_t deviceParameter = stream.Get<uint32_t>();
    // Read into a local first, so a payload that is too short leaves CurrentLayout as it was.
    ScreenLayout layout;
    if (!stream.Read(&layout, RENDERTASK_SCREEN_LAYOUT_SIZE))
        return;
    // Kept even with no device, because InitDX takes its sizes from CurrentLayout.
    CurrentLayout = layout;
    DeviceParameter = deviceParameter;
    if (!Device)
        return;
    Device->SetDisplayMode(0, CurrentLayout.BackBufferWidth, CurrentLayout.BackBufferHeight, 0);
    ResetDevice(deviceParameter);
}

// ---------------------------------------------------------------------------
// Device-dependent states (render tasks 3 and 4)

void BrenilRenderer::CreateDeviceStatesNow()
{
    if (!Device)
        return;
    // The postprocess chain, the font displays, the profiler's drawing and
    // the UI batching create their own states first.
    gPostprocessManager.CreateDeviceStates();
    gProfiler.InitRenderingThread();
    struct StateRow
    {
        DeviceDepthStencilState** Slot;
        const char* Name;
        DepthStencilStateDesc Desc;
    };
    const uint8_t keep = STENCILOP_KEEP;
    // Rows with three keep operations leave the stencil value unchanged. AlphaStencil alone has a
    // replace operation, and it is the one row with the value 0x10.
    const StateRow rows[] = {
        {&DSDeferredLighting[0], "!_DSDeferredLighting[i]", {DEPTHFUNC_ALWAYS, DEPTHFUNC_EQUAL, 0, 0, 0, keep, keep, keep}},
        {&DSDeferredLighting[1], "!_DSDeferredLighting[i]", {DEPTHFUNC_LESSEQUAL, DEPTHFUNC_EQUAL, 0, 0, 0, keep, keep, keep}},
        {&DSCompose, "!_DSCompose", {DEPTHFUNC_ALWAYS, DEPTHFUNC_EQUAL, 0, 0, 0, keep, keep, keep}},
        {&DSGBuffer, "!_DSGBuffer", {DEPTHFUNC_LESSEQUAL, DEPTHFUNC_ALWAYS, 0, 0, 0, keep, keep, keep}},
        {&AlphaStencil, "!_AlphaStencil", {DEPTHFUNC_ALWAYS, DEPTHFUNC_NOTEQUAL, 0, 0x10, 0x10, keep, keep, STENCILOP_REPLACE}},
    };
    for (const StateRow& row : rows)
    {
        BR_ASSERT_INFO(!*row.Slot, row.Name);
        ReleaseAndForget(*row.Slot);  // an existing state is replaced, not leaked
        *row.Slot = Device->GetDepthStencilState(row.Desc);
    }

    VertexDeclarationDesc light;
    light.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    light.Strides[0] = 12;
    ReleaseAndForget(LightVertexDeclaration);
    LightVertexDeclaration = Device->GetVertexDeclaration(light);

    VertexDeclarationDesc compose;
    compose.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    // Texture coordinates start at byte 12, behind three 4-byte floats; two more floats make the
    // stride 12 + 8 = 20.
    compose.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_FLOAT2, 0, VERTEXUSAGE_TEXCOORD, 0};
    compose.Strides[0] = 20;
    ReleaseAndForget(ComposeVertexDeclaration);
    ComposeVertexDeclaration = Device->GetVertexDeclaration(compose);
    MeshTemplateRenderingData::CreateGatheringDeviceStates();
    UIRenderGathering::CreateVertexDeclaration();
    UIRenderGathering::CreateDeviceStates();
    FontDisplay::Init();
    // The light pipeline states and, on devices that are not mobile, the
    // deferred composition come with the light pass and its shader tables.
}

void BrenilRenderer::ReleaseDeviceStatesNow()
{
    if (!Device)
        return;
    ReleaseAndForget(DSDeferredLighting[0]);
    ReleaseAndForget(DSDeferredLighting[1]);
    ReleaseAndForget(DSCompose);
    ReleaseAndForget(DSGBuffer);
    ReleaseAndForget(AlphaStencil);
    ReleaseAndForget(LightVertexDeclaration);
    ReleaseAndForget(ComposeVertexDeclaration);
    MeshTemplateRenderingData::ReleaseGatheringDeviceStates();
    UIRenderGathering::ReleaseDeviceStates();
    FontDisplay::Shutdown();
    // The profiler and the postprocess chain were set up first in CreateDeviceStatesNow and go
    // last here.
    gProfiler.CloseRenderingThread();
    gPostprocessManager.ReleaseDeviceStates();
}
