#include "Engine/Framework/BrenilEngine.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "Core/BoundingBox4.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/Matrix.h"
#include "Core/Memory.h"
#include "Core/PhysicalFileReader.h"
#include "Engine/Behaviour/SequenceActionFactory.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Renderer/AnimationBuffer.h"
#include "Engine/Framework/BaseCamera.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/CameraServices.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneParametersTemplate.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIFontTable.h"
#include "iPhone/PlatformEnvironment.h"

BrenilEngine gBrenilEngine;

namespace
{
const uint8_t kChannel = 2;
const uint32_t FAILURE_PAUSE_MS = 1000;

void SleepMilliseconds(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BrenilEngine::PauseFunction gFailurePause = SleepMilliseconds;

// The data folders in mount-bit order, then the texture variants and
// "sequenced"; a container's index in the file reader is its position here.
const char* const CONTAINER_NAMES[] = {"animations", "common", "scenes", "sounds", "templates", "voices",
                                       "videos", "textures", "textures-pvr", "textures-ati", "textures-s3",
                                       "sequenced"};

struct ContainerMount
{
    uint32_t Bit;
    const char* MountPoint;
    uint32_t Container;  // index into CONTAINER_NAMES
};

const ContainerMount CONTAINER_MOUNTS[] = {
    {MOUNTFLAG_ANIMATIONS, "animations", 0}, {MOUNTFLAG_COMMON, "common", 1}, {MOUNTFLAG_SCENES, "scenes", 2},
    {MOUNTFLAG_SOUNDS, "sounds", 3},         {MOUNTFLAG_TEMPLATES, "templates", 4}, {MOUNTFLAG_VOICES, "voices", 5},
    {MOUNTFLAG_VIDEOS, "videos", 6},         {MOUNTFLAG_TEXTURES, "textures", 8},
};

// Directory mounts after "animations", in bit order from bit 1.
const ContainerMount DIRECTORY_MOUNTS[] = {
    {MOUNTFLAG_COMMON, "common", 1}, {MOUNTFLAG_SCENES, "scenes", 2},     {MOUNTFLAG_SOUNDS, "sounds", 3},
    {MOUNTFLAG_TEMPLATES, "templates", 4}, {MOUNTFLAG_VOICES, "voices", 5}, {MOUNTFLAG_VIDEOS, "videos", 6},
    {MOUNTFLAG_TEXTURES, "textures", 7},   {MOUNTFLAG_SEQUENCED, "sequenced", 11},
};

const uint32_t CONTAINER_HASH_MULTIPLIER = 0x5BD1E995;
const uint32_t CONTAINER_EXTRA_FILES = 8;

bool MountDataDirectory(const char* root, const char* mountPoint, const char* folder)
{
    char path[FILESYSTEM_MAX_PATH];
    const int length = std::snprintf(path, sizeof(path), "%s/%s", root, folder);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path))
        return false;
    return FileSystem::MountDirectory(mountPoint, path);
}

// The cameras' view of the engine once it runs: the renderer takes the camera
// set-up, the engine keeps the camera list, the sound thread the listener and
// the game the frame-rate requests.
class EngineCameraServices : public CameraServices
{
public:
    void SetCamera(const Matrix& view, const Matrix& projection, const Matrix& third, Matrix& outInvView,
                   Matrix& outInvViewProjection) override
    {
        // The renderer keeps the game-side camera (derived matrices, planes,
        // box) that gathering culls against, then sends it on.
        gBrenilRenderer.SetCamera(view, projection, third);
        const GameCameraState& camera = gBrenilRenderer.GetGameCamera();
        outInvView = camera.CameraToWorld;
        outInvViewProjection = camera.InverseViewProjection;
    }
    void SetViewportParameters(float zNear, float zFar, float fov, float aspect) override
    {
        gBrenilRenderer.SetViewportParameters(zNear, zFar, fov, aspect);
    }
    void SetCameraScale(float scale) override { gBrenilRenderer.SetCameraScale(scale); }
    void RegisterCamera(BaseCamera* camera) override { EngineRendering::RegisterCamera(camera); }
    void UnregisterCamera(BaseCamera* camera) override { EngineRendering::UnregisterCamera(camera); }
    void SetSoundListener(const Matrix& transform) override
    {
        if (gSoundEngine.IsRunning())
            gSoundEngine.SetListener(transform);
    }
    // A camera that moves fast (the approach mode) asks the game for a
    // smooth frame rate, as a touch does.
    void RequestFrameRate(float rate, float duration) override { gGame.RequestFrameRate(rate, duration); }
};

EngineCameraServices gEngineCameraServices;

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(CountedMalloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// What the renderer asks of the engine while it runs. The render-target hooks
// run on the render thread with the delegate the render thread was given.
void OnRenderTargetsCreated(GameDelegate* gameDelegate, uint32_t, uint32_t, uint32_t, uint32_t)
{
    if (gameDelegate)
        gameDelegate->OnRenderTargetsCreated();
}

void OnRenderTargetsReleased(GameDelegate* gameDelegate)
{
    if (gameDelegate)
        gameDelegate->OnRenderTargetsReleased();
}

// The delegate's passes of the scene's gathered rendering.
void OnGatheringStage(GameDelegate* gameDelegate, uint32_t stage)
{
    switch (stage)
    {
    case GATHERINGSTAGE_BEGIN:
        gameDelegate->OnRenderFrameBegin();
        break;
    case GATHERINGSTAGE_AFTER_GBUFFER:
        gameDelegate->OnGBufferPass();
        break;
    case GATHERINGSTAGE_AFTER_COMPOSE:
        gameDelegate->OnLightingPass();
        break;
    case GATHERINGSTAGE_AFTER_OPAQUE:
        gameDelegate->OnRenderSceneDone();
        break;
    case GATHERINGSTAGE_BEFORE_FORWARD:
        gameDelegate->OnForwardPass();
        break;
    case GATHERINGSTAGE_END:
        gameDelegate->OnRenderFrameEnd();
        break;
    default:
        break;
    }
}

// Game thread: a new screen layout reaches the game's delegate through the Game.
void OnScreenLayoutChanged(const ScreenLayout&)
{
    if (GameDelegate* gameDelegate = gGame.GetDelegate())
        gameDelegate->OnRenderDeviceChanged();
}

// The debug shader pair: the plain "SimpleShader", or its vertex-colour variant.
bool GetSimpleShaders(bool vertexColor, ShaderObject*& vertexShader, ShaderObject*& pixelShader)
{
    const ShaderDefinition& definition =
        gShaderManager.StandardShaderDefinitions[vertexColor ? STANDARDSHADER_SIMPLE_VERTEX_COLOR : STANDARDSHADER_SIMPLE];
    if (!definition.VertexShader || !definition.PixelShader)
        return false;
    vertexShader = definition.VertexShader;
    pixelShader = definition.PixelShader;
    return true;
}

// Only the engine thread writes render tasks: a flush asked for on any other
// thread is left to the engine thread's next one.
void FlushRendererTasks(bool wait)
{
    if (PlatformIsSameThread(PlatformGetCurrentThread(), gBrenilEngine.GetEngineThread()))
        gBrenilRenderer.FlushTasks(wait);
}

void InsertRendererSyncPoint() { gBrenilRenderer.InsertSyncPoint(); }

// The postprocess chain draws the ambient occlusion over the light buffer.
void RenderSSAO(const SceneParametersWrapper&) { gPostprocessManager.RenderSSAO(); }

// The renderer's hooks the engine fills; those of the platform (drawable size,
// context) stay as the platform set them.
void InstallRendererHooks(bool install)
{
    BrenilRendererHooks hooks = BrenilRenderer::GetHooks();
    hooks.ScreenLayoutChanged = install ? &OnScreenLayoutChanged : nullptr;
    hooks.RenderTargetsCreated = install ? &OnRenderTargetsCreated : nullptr;
    hooks.RenderTargetsReleased = install ? &OnRenderTargetsReleased : nullptr;
    hooks.GetSimpleShaders = install ? &GetSimpleShaders : nullptr;
    hooks.RenderSSAO = install ? &RenderSSAO : nullptr;
    hooks.GatheringStage = install ? &OnGatheringStage : nullptr;
    BrenilRenderer::SetHooks(hooks);
    ResourceManager::SetRendererFlush(install ? &FlushRendererTasks : nullptr);
    ProjectConfig::SetRendererSyncPointHandler(install ? &InsertRendererSyncPoint : nullptr);
}

// The clocks that stamp scene-parameter blends, as render task 34 carries them.
int64_t SceneParameterClock(uint32_t clock)
{
    switch (clock)
    {
    case SCENEPARAMCLOCK_SYSTEM:
        return gEngineTimer.GetSystemTime().Ticks;
    case SCENEPARAMCLOCK_GAMEPLAY:
        return gGame.SmoothGameplayTimer.GetGameTime().Ticks;
    default:
        return gGame.SmoothGameTimer.GetGameTime().Ticks;
    }
}
}  // namespace

BrenilEngine::~BrenilEngine()
{
    BR_ASSERT(!ProjectName);
    BR_ASSERT(!ConfigObject);
    BR_ASSERT(!ScriptCallScheduler);
    Cameras.Reset();
}

void BrenilEngine::SetFailurePause(PauseFunction pause) { gFailurePause = pause ? pause : SleepMilliseconds; }

void BrenilEngine::CreateScriptScheduler()
{
    if (!ScriptCallScheduler)
        ScriptCallScheduler = new ScriptScheduler();
}

void BrenilEngine::ReleaseScriptScheduler()
{
    delete ScriptCallScheduler;
    ScriptCallScheduler = nullptr;
}

bool BrenilEngine::FailInit()
{
    gFailurePause(FAILURE_PAUSE_MS);
    Close();
    return false;
}

bool BrenilEngine::Init(void* windowHandle, const char* projectName, EngineConfig* config, bool startLua,
                        uint32_t rendererOption)
{
    // A second start would take over services that already run.
    if (!BR_CHECK(!ConfigObject && !Initialized && "Engine already started"))
        return false;
    if (!projectName || !*projectName || !BR_CHECK(config))
        return FailInit();

    EngineThread = PlatformGetCurrentThread();
    CoreInit(config);
    ConfigObject = config;
    ProjectName = CopyText(projectName);
    CameraServices::Install(&gEngineCameraServices);

    GameConsole::Init(nullptr);
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    GameConsole::Print(0, kChannel, "Current time: %02d/%02d/%04d %02d:%d:%02d", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    GameConsole::Print(0, kChannel, "Initializing engine...");
    GameConsole::Print(0, kChannel, "System memory: %u MB", GetSystemMemoryMB());

    PhysicalFileReader::Get().Start();

    // Player data lives in the documents directory; without one nothing is kept.
    char documents[FILESYSTEM_MAX_PATH];
    if (GetDocumentsDirectory(documents, sizeof(documents)))
        FileSystem::MountDirectory(EngineConfig::FILE_DIRECTORY, documents);

    PlatformConfigLoaded = config->LoadPlatformSettings();
    config->OnPlatformConfigLoaded();

    if (!MountFileSystems(MOUNTMASK_STARTUP))
        return FailInit();
    if (!LoadProjectConfigFile())
        return FailInit();

    const bool binaryData = config->IsStandaloneBuild();
    // This platform's devices make their own surface: no window handle reaches them.
    (void)windowHandle;
    InstallRendererHooks(true);
    if (!gBrenilRenderer.Init(0, binaryData && config->FullScreenMode, rendererOption != 0))
        return FailInit();

    if (!PlatformConfigLoaded)
        gProjectConfig.CopyLanguageSettings(*config);
    gBrenilRenderer.SetSceneLightingMode(1);
    // Textures come once the renderer runs; a missing texture folder is no failure.
    MountFileSystems(MOUNTFLAG_TEXTURES);

    gResourceManager.Init(binaryData);
    gStringManager = new StringManager();
    if (startLua)
        gLua.Init();
    const uint64_t animationBytes = static_cast<uint64_t>(gProjectConfig.GetAnimationBufferKB()) * 1024u;
    gAnimationBuffer.Init(animationBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(animationBytes));
    gTemplateManager.Init(binaryData);
    CreateScriptScheduler();

    if (!gShaderManager.Init(binaryData))
        return FailInit();
    gPostprocessManager.Init();
    gBrenilRenderer.CreateDeviceStates();
    gVideoEngine.Init();
    SceneParameters::SetBinaryDataMode(binaryData);
    SceneParameters::SetClockSource(SceneParameterClock);
    gSceneParameters.Init();

    // The start waits until the sound thread has run its initialisation.
    gSoundEngine.Start();
    gSoundEngine.Flush();

    const float range = gProjectConfig.GetWorldRange();
    gEntityManager.Init(BoundingBox4(Vector(-range, -25.0f, -range), Vector(range, 200.0f, range)),
                        gProjectConfig.GetWorldCell());

    gProfiler.Init(binaryData ? config->InGameProfilers : config->EditorProfilers);
    if (!binaryData)
        gLua.ExecuteFile("EditorMain", "common/scripts", true);
    gEngineTimer.Reset();

    BR_ASSERT(!SystemFont);
    if (binaryData)
    {
        gStringManager->LoadCompiled();
        // The faces and sizes of the UI fonts come with the compiled strings.
        UIFontTable::LoadConfig();
    }
    else
        gStringManager->LoadSource();

    // Everything loaded so far stays for the whole run.
    gResourceManager.AddFlagsToClasses(0xFFFFFFFFu, 1);

    // The UI's scene parameters come from the project's template; the
    // renderer-side scene parameters select them once they exist.
    if (!gProjectConfig.UISceneParamTemplate.IsZero())
    {
        EntityTemplate* uiParams = gTemplateManager.FindTemplateByGUID(gProjectConfig.UISceneParamTemplate, true);
        if (uiParams && uiParams->GetType() == ENTITY_SCENEPARAMBOX)
            static_cast<SceneParametersTemplate*>(uiParams)->ApplyAsUIParams();
    }

    Initialized = true;
    GameConsole::Print(0, kChannel, "Engine successfully initialized");
    return true;
}

bool BrenilEngine::MountFileSystems(uint32_t mask)
{
    GameConsole::Print(1, kChannel, "Mounting internal file system: 0x%X", mask);
    EngineConfig* config = ConfigObject;
    const char* root = config && config->RepositoryPath && *config->RepositoryPath ? config->RepositoryPath
                                                                                    : GetBundlePath();
    bool result = true;
    if (config && config->UsesPackedData())
    {
        const uint32_t containerMask = mask & ~MOUNTFLAG_TEXTURE_VARIANTS;
        for (const ContainerMount& mount : CONTAINER_MOUNTS)
        {
            if (!(containerMask & mount.Bit))
                continue;
            char path[FILESYSTEM_MAX_PATH];
            const int length = std::snprintf(path, sizeof(path), "%s/%s.dat", root, CONTAINER_NAMES[mount.Container]);
            const bool mounted = length > 0 && static_cast<size_t>(length) < sizeof(path) &&
                                 FileSystem::MountContainer(mount.MountPoint, path, mount.Container,
                                                            CONTAINER_HASH_MULTIPLIER, CONTAINER_EXTRA_FILES);
            if (!mounted)
                result = false;
        }
    }
    else
    {
        const bool binaryData = config && config->IsStandaloneBuild();
        if (binaryData)
        {
            if (mask & MOUNTFLAG_ANIMATIONS)
                result = MountDataDirectory(root, "animations", "animations");
        }
        else
        {
            // Editable data: the root itself is mounted too.
            if (mask & MOUNTFLAG_COMMON)
                result = FileSystem::MountDirectory("MainDataDir", root);
            if ((mask & MOUNTFLAG_ANIMATIONS) && !MountDataDirectory(root, "animations", "animations"))
                result = false;
        }
        for (const ContainerMount& mount : DIRECTORY_MOUNTS)
            if ((mask & mount.Bit) && !MountDataDirectory(root, mount.MountPoint, CONTAINER_NAMES[mount.Container]))
                result = false;
    }
    std::snprintf(DataRootPath, sizeof(DataRootPath), "%s", root);
    GameConsole::Print(1, kChannel, "Mounted (ok:%d)", result ? 1 : 0);
    return result;
}

bool BrenilEngine::LoadProjectConfigFile()
{
    GameConsole::Print(1, kChannel, "BrenilEngine::LoadProjectConfigFile");
    gProjectConfig.ResetShaderNames();
    bool result = false;
    if (ConfigObject && ConfigObject->IsStandaloneBuild() &&
        FileSystem::FileExists(ProjectConfig::FILE_NAME, nullptr, ProjectConfig::FILE_DIRECTORY))
    {
        result = gProjectConfig.LoadProjectSettingsFile();
        ConfigObject->RepairVolumes(gProjectConfig);
    }
    if (GameDelegate* gameDelegate = gBrenilRenderer.GetGameDelegate())
        gameDelegate->OnProjectConfigLoaded();
    gProjectConfig.FinishLoading();
    return result;
}

void BrenilEngine::Tick(const GameTimer& smoothGameTimer, const GameTimer& smoothGameplayTimer, bool uiFrame,
                        float smoothGameStep, float smoothGameplayStep)
{
    const Time& systemTime = gEngineTimer.GetSystemTime();
    gBrenilRenderer.ScheduleFrame(systemTime.Ticks, gEngineTimer.GetElapsedSystemTime(),
                                  smoothGameTimer.GetGameTime().Ticks, smoothGameStep,
                                  smoothGameplayTimer.GetGameTime().Ticks, smoothGameplayStep, uiFrame ? 1u : 0u);
    gAnimationBuffer.Swap();
    if (ScriptCallScheduler)
        ScriptCallScheduler->Run(systemTime);
    gLua.GarbageCollect(false);
    gSequenceSystem.Update();
}

bool BrenilEngine::SaveConfig()
{
    return ConfigObject && ConfigObject->SavePlatformSettings();
}

bool BrenilEngine::ActivateExternalBrowser(const char*) { return false; }

void BrenilEngine::Close()
{
    GameConsole::Print(1, kChannel, "BrenilEngine closing...");
    if (Initialized)
        gWalkMapVisualizer.Close();
    // The UI property bindings, the shared text parameters and the UI font
    // definitions are released here once they exist.
    delete gStringManager;
    gStringManager = nullptr;
    gDefaultReplacementContainer.Clear(true);
    UIFontTable::Close();
    if (SystemFont)
    {
        SystemFont->Release();
        SystemFont = nullptr;
    }

    // A camera leaves the list as it is destroyed; take it off first.
    while (!Cameras.IsEmpty())
    {
        BaseCamera* camera = Cameras.Last();
        Cameras.Remove(Cameras.Size() - 1);
        delete camera;
    }
    Cameras.Reset();

    const bool rendererRunning = gBrenilRenderer.IsThreadInterfaceInitialized();
    if (rendererRunning)
        gBrenilRenderer.FlushTasks(true);
    if (gEntityManager.IsInitialized())
        gEntityManager.Clear();
    gTemplateManager.Close();
    if (rendererRunning)
        gBrenilRenderer.FlushTasks(true);

    ReleaseScriptScheduler();
    // The sequences first: no script-defined action may outlive its class.
    gSequenceSystem.Clear();
    gSequenceActionFactory.Clear();
    gSoundEntriesContainer.RemoveAllSoundEntries();
    // The decoder goes to the sound thread to be freed: before its shutdown.
    gVideoEngine.Close();

    gAnimationBuffer.Close();
    gLua.Close();
    gProfiler.Close();
    // The configuration object may not outlive the engine: the profiler
    // forgets its enabled set.
    gProfiler.SetEnabledSet(nullptr);
    gSoundEngine.Shutdown();
    gSceneParameters.Close();
    if (gPostprocessManager.IsInitialized())
        gPostprocessManager.Close();

    if (gResourceManager.IsRunning())
    {
        gResourceManager.EvictResources(0xFFFFFFFDu, 0, 0, 0);
        gResourceManager.Flush();
    }
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        gBrenilRenderer.FlushTasks(true);
        // An element whose delete action ended in the last frames still
        // holds its font.
        gBrenilRenderer.ReleaseDeletedUIElements();
        gBrenilRenderer.ReleaseDeviceStates();
        gBrenilRenderer.FlushTasks(true);
    }
    if (gShaderManager.IsInitialized())
        gShaderManager.Close();
    if (ConfigObject)
        ConfigObject->ConsoleHistory.History.Reset();

    gResourceManager.Close();
    gBrenilRenderer.Close();
    InstallRendererHooks(false);
    gProjectConfig.ReleaseData();
    PhysicalFileReader::Get().Stop();

    GameConsole::Print(1, kChannel, "BrenilEngine closed");
    CoreShutdown();
    CameraServices::Install(nullptr);

    MemoryFree(ProjectName);
    ProjectName = nullptr;
    ConfigObject = nullptr;
    Initialized = false;
    PlatformConfigLoaded = false;
    DataRootPath[0] = 0;
}
