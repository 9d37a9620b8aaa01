// The engine object: brings every engine service up in a fixed order on the
// game thread, mounts the data, loads the project settings, runs the engine's
// part of each logic step and tears everything down again in reverse order.
// One global instance; the platform game thread calls Init once and Close
// once, Game::Init runs after Init and Game::Close before Close.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/FileSystem.h"
#include "Core/Platform.h"

class BaseCamera;
class EngineConfig;
class GameTimer;
class Resource;
class ScriptScheduler;

// Bits of BrenilEngine::MountFileSystems, one per data folder.
enum : uint32_t
{
    MOUNTFLAG_ANIMATIONS = 0x1,
    MOUNTFLAG_COMMON = 0x2,
    MOUNTFLAG_SCENES = 0x4,
    MOUNTFLAG_SOUNDS = 0x8,
    MOUNTFLAG_TEMPLATES = 0x10,
    MOUNTFLAG_VOICES = 0x20,
    MOUNTFLAG_VIDEOS = 0x40,
    MOUNTFLAG_TEXTURES = 0x80,
    MOUNTFLAG_TEXTURE_VARIANTS = 0x700,
    MOUNTFLAG_SEQUENCED = 0x800,
    // Start-up: everything but the textures and "sequenced".
    MOUNTMASK_STARTUP = 0xFFFFF77F,
};

class BrenilEngine
{
public:
    BrenilEngine() = default;
    // At exit: Close must have run ("!ProjectName", "!ConfigObject",
    // "!ScriptCallScheduler").
    ~BrenilEngine();

    BrenilEngine(const BrenilEngine&) = delete;
    BrenilEngine& operator=(const BrenilEngine&) = delete;

    // Starts every engine service on the calling thread, which becomes the
    // engine thread. The configuration object is not owned and must outlive
    // Close. A failing step pauses 1 s, runs Close and returns false.
    bool Init(void* windowHandle, const char* projectName, EngineConfig* config, bool startLua, uint32_t rendererOption);
    // Mounts the data folders of the mask, as containers in packed-data mode,
    // else as directories; false when one of them failed.
    bool MountFileSystems(uint32_t mask);
    // Reads "Project.ConfigBin" from "common" (binary-data mode only); true
    // only when it was read.
    bool LoadProjectConfigFile();
    // Stops whatever runs, in reverse order; safe after a partial Init.
    void Close();
    // The engine's part of one logic step: the renderer's frame data, the
    // animation buffer, the engine's script calls and a Lua collector step.
    void Tick(const GameTimer& smoothGameTimer, const GameTimer& smoothGameplayTimer, bool uiFrame,
              float smoothGameStep, float smoothGameplayStep);
    // Writes the configuration object to "iPhoneConfig" in "project".
    bool SaveConfig();
    EngineConfig* GetConfig() const { return ConfigObject; }
    // Opening a web browser does nothing on this platform.
    bool ActivateExternalBrowser(const char* url);

    // The rendering camera list, kept through EngineRendering. A camera joins
    // at creation and leaves when it is destroyed; Close destroys those still
    // listed.
    const DynArray<BaseCamera*>& GetCameras() const { return Cameras; }

    bool IsInitialized() const { return Initialized; }
    const char* GetProjectName() const { return ProjectName; }
    const char* GetDataRootPath() const { return DataRootPath; }
    ThreadId GetEngineThread() const { return EngineThread; }
    // Whether "iPhoneConfig" loaded during the last Init.
    bool IsPlatformConfigLoaded() const { return PlatformConfigLoaded; }

    // Created during Init, released by Close.
    void CreateScriptScheduler();
    void ReleaseScriptScheduler();
    ScriptScheduler* GetScriptCallScheduler() const { return ScriptCallScheduler; }

    // The pause after a failed start (1000 ms); tests shorten it. Null
    // restores the real sleep.
    typedef void (*PauseFunction)(uint32_t milliseconds);
    static void SetFailurePause(PauseFunction pause);

private:
    friend class EngineRendering;

    bool FailInit();

    DynArray<BaseCamera*> Cameras;  // owned
    EngineConfig* ConfigObject = nullptr;
    char* ProjectName = nullptr;  // owned
    ThreadId EngineThread = 0;
    ScriptScheduler* ScriptCallScheduler = nullptr;  // owned
    bool Initialized = false;
    bool PlatformConfigLoaded = false;
    char DataRootPath[FILESYSTEM_MAX_PATH] = {};
    Resource* SystemFont = nullptr;  // one reference
};

extern BrenilEngine gBrenilEngine;
