// The per-user settings of the running program: input, volumes, languages,
// graphics quality, controls, key binds, console history and a few debugging
// switches. One reflected object, saved to and loaded from "iPhoneConfig"
// in "project"; the platform builds it and the engine only points to it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/CoreConfig.h"
#include "Core/DynArray.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/StringHistoryContainer.h"

class ProjectConfig;

// Input modes; each has its own control list.
enum : uint32_t
{
    INPUTMODE_GAMEPAD = 0,
    INPUTMODE_MOUSE = 1,
    INPUTMODE_KEYBOARD = 2,
    INPUTMODE_DIPAD = 3,
    INPUTMODE_TOUCH = 4,
    INPUTMODE_MAX = 6,
};

// Values of "Subtitle mode".
enum : uint8_t
{
    SUBTITLEMODE_DEFAULT = 0,
    SUBTITLEMODE_ON = 1,
    SUBTITLEMODE_OFF = 2,
};

// Values of "GFX quality level".
enum : uint32_t
{
    GFXQUALITY_ULTRALOW = 0,
    GFXQUALITY_LOW = 1,
    GFXQUALITY_MEDIUM = 2,
    GFXQUALITY_HIGH = 3,
    GFXQUALITY_VERYHIGH = 4,
};

// The graphics settings, embedded in the configuration.
class RendererConfigContainer : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(RendererConfigContainer)

public:
    // A change of "GFX quality level", or of everything (null), re-applies
    // the graphics settings through the installed handler.
    void OnPropertyChanged(const char* propertyName) override;
    // The graphics-settings re-application (render targets, materials,
    // particle pipelines, effect contexts, screen resolution); none by default.
    typedef void (*ApplySettingsHandler)();
    static void SetApplySettingsHandler(ApplySettingsHandler handler);
    static ApplySettingsHandler GetApplySettingsHandler();

    uint32_t GFXQualityLevel = GFXQUALITY_MEDIUM;
    bool GPUSync = true;
    bool VSync = true;
    bool DisplayShadowDebugInfo = false;
    bool DisplayEntityNames = false;
    bool DisplayShadowCascadesDebug = false;
    bool EnableShadowMap = true;
    bool EnableShadowMapFiltering = true;
    bool EnableFullScreenEffects = true;
    bool EnableRefraction = true;
    bool EnableOutlines = true;
    uint32_t ShadowMapSize = 2048;
    float SemiResolutionScreenScale = 1.0f;
    float Brightness = 0.5f;
};

// A console command bound to a key code.
struct KeyBindDef
{
    RTTI_DECLARE_RECORD(KeyBindDef)

    KeyBindDef() = default;
    KeyBindDef(const KeyBindDef& other);
    KeyBindDef& operator=(const KeyBindDef& other);
    ~KeyBindDef();

    uint32_t KeyCode = 0;
    char* CommandString = nullptr;  // owned
};

// The primary and secondary key or button code of one control.
struct ControlEntry
{
    RTTI_DECLARE_RECORD(ControlEntry)

    uint32_t Primary = 0;
    uint32_t Secondary = 0;
};

class EngineConfig : public CoreConfig
{
    RTTI_DECLARE_CLASS(EngineConfig)

public:
    // The file the settings live in, with the flags that add the layout
    // signature and the CRC.
    static constexpr const char* FILE_NAME = "iPhoneConfig";
    static constexpr const char* FILE_EXTENSION = "bin";
    static constexpr const char* FILE_DIRECTORY = "project";
    static constexpr uint32_t FILE_FLAGS = SERIALIZATIONFLAG_LAYOUTCHECK;

    EngineConfig();
    ~EngineConfig() override;
    EngineConfig(const EngineConfig&) = delete;
    EngineConfig& operator=(const EngineConfig&) = delete;

    // Packed containers instead of directories.
    virtual bool UsesPackedData() { return false; }
    virtual bool IsHDMode() { return true; }
    // A build that runs on prebuilt data only (the dialogues from
    // "Dialogues.bin", not derived from the string table).
    virtual bool IsShippingBuild() { return false; }
    // Called right after "iPhoneConfig" was tried, loaded or not.
    virtual void OnPlatformConfigLoaded() {}

    // A file that does not load (missing, foreign layout, CRC mismatch,
    // truncated or malformed data) leaves every setting as it was.
    bool LoadFromSolidFile(const char* path, const char* extension, const char* directory, uint32_t flags) override;
    // "iPhoneConfig" in "project" with signature and CRC.
    bool LoadPlatformSettings() { return LoadFromSolidFile(FILE_NAME, FILE_EXTENSION, FILE_DIRECTORY, FILE_FLAGS); }
    bool SavePlatformSettings() { return SaveToSolidFile(FILE_NAME, FILE_EXTENSION, FILE_DIRECTORY, FILE_FLAGS); }

    // After the project settings are read: a volume outside 0..1 takes the
    // project's default (so the first start gets the project's volumes).
    void RepairVolumes(const ProjectConfig& project);

    // Keeps "Key binds" sorted by key code, one entry per code: a command
    // replaces or inserts, none removes.
    void BindKey(uint32_t keyCode, const char* command);
    void RemoveAllKeyBinds();

    // Control lists of the six input modes; modes 6 and above are reported.
    void RemoveAllControls(uint32_t mode);
    // 0 and 0 past the end of the list.
    void GetControl(uint32_t mode, int index, uint32_t& primary, uint32_t& secondary) const;
    // The list grows to index + 1 entries (new ones zero) when short.
    void SetPrimaryControl(uint32_t mode, int index, uint32_t code);
    void SetSecondaryControl(uint32_t mode, int index, uint32_t code);
    const DynArray<ControlEntry>& GetControlList(uint32_t mode) const;

    // "UserGUID" goes through these.
    const SimpleGUID* GetUserGUID() const { return &UserGUID; }
    void SetUserGUID(const SimpleGUID* guid) { UserGUID = *guid; }

    char* RepositoryPath = nullptr;  // owned; unset: the bundle directory
    float MouseSensitivity = 1.0f;
    bool InvertMouse = false;
    uint32_t InputMode = INPUTMODE_TOUCH;
    bool XControllerVibrations = true;
    bool SteamControllerInEditor = false;
    bool FullScreenMode = true;
    RendererConfigContainer RendererConfig;
    // 0..1; -1 until chosen, then the project's default.
    float MusicVolume = -1.0f;
    float SFXVolume = -1.0f;
    float VoiceVolume = -1.0f;
    uint32_t Port = 9876;
    bool EnableCloud = true;
    uint32_t TextLanguage = 15;  // a language slot; 15: no explicit choice
    uint32_t VoiceLanguage = 1;
    uint8_t SubtitleMode = SUBTITLEMODE_DEFAULT;
    bool RenderTriggers = false;
    bool RenderPathfinderDebug = false;
    char* ActiveConfigurationProfiles = nullptr;  // owned
    bool TryToLoadFromMobileSubdir = false;
    SimpleGUID UserGUID;
    bool UserGUIDEstablished = false;
    char* PhysXDebuggerIP = nullptr;  // owned
    bool RichBTDebugOutput = false;
    // One list per input mode; only the first four are settings that are saved.
    DynArray<ControlEntry> ControlDefinition[INPUTMODE_MAX];
    uint32_t ControlEstablished = 0;
    bool ConsoleShowCommands = false;
    DynArray<KeyBindDef> KeyBinds;
    StringHistoryContainer ConsoleHistory;
    uint32_t InGameProfilers[3] = {};
    uint32_t EditorProfilers[3] = {};
    uint32_t CustomParam[4] = {};
    uint32_t PushNotifications = 0;

private:
    DynArray<ControlEntry>* ControlList(uint32_t mode);
};

// The engine's configuration object (the one the core was started with), or
// null when there is none or it is not an EngineConfig.
EngineConfig* GetEngineConfig();
