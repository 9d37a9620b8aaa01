/*
 * Backs the global settings object that scripts use to read and change the engine's configuration.
 * Accessors fetch the configuration again on each call and cope with its absence: getters answer a
 * fixed default, and setters store nothing. A setter writes the field first and then, where the
 * change must show at once, passes it on to the sound engine, the renderer, the screen texts or
 * the game's delegate. No setter here calls SaveConfig, and the heavier graphics settings wait for
 * ApplySeriousGFXSettings. Texts handed out as char pointers mostly live in member buffers that
 * the next call of the same method overwrites.
 */
#include "Engine/Framework/LUAConfigHelper.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LegalUrlTable.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/Resource.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/ExternalAnalyticsEvent.h"
#include "iPhone/PlatformEnvironment.h"
#include "iPhone/RatePrompt.h"

// The handler functions below reach the settings through this object too, so a detected language
// takes the same path as one chosen by a script.
LUAConfigHelper gConfigHelper;

// Kept in ascending order: GetScreenMode searches from the end and falls back to index 0 as the
// smallest scale, and out-of-range indices are clamped to the two ends.
const float LUAConfigHelper::ResolutionScales[SCALE_COUNT] = {0.5f, 0.6f, 0.75f, 0.9f, 1.0f};

RTTI_IMPLEMENT_CLASS(SceneListConfig, RTTIPropertiesBase, "The scenes visited by the resource usage log")

void SceneListConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Scenes", &SceneListConfig::Scenes, 0, nullptr,
                                                                       "Scene names, in visiting order");
}

namespace
{
// Mouse buttons share one number range with keys. They take 0x10000 to 0x10005, well above
// LAST_KEY_CODE, so a single code tells which device it belongs to.
const uint32_t MOUSE_CODE_FIRST = 0x10000;
const uint32_t MOUSE_CODE_COUNT = 6;
// Inclusive: GetFirstPressedKey tests this code as well.
const uint32_t LAST_KEY_CODE = 236;

// Text ids indexed by code minus MOUSE_CODE_FIRST, so the order is fixed by the codes: 0x10003
// picks the left double click. A new button needs an entry here and a higher MOUSE_CODE_COUNT.
const char* const kMouseButtonKeys[MOUSE_CODE_COUNT] = {
    "System/MouseButtons/Left",
    "System/MouseButtons/Right",
    "System/MouseButtons/Middle",
    "System/MouseButtons/LeftDoubleClick",
    "System/MouseButtons/RightDoubleClick",
    "System/MouseButtons/MiddleDoubleClick",
};

// May be null, so each caller tests the result before using it.
GameDelegate* Delegate() { return gGame.GetDelegate(); }

// The input's name of a key, at most size - 1 characters. GameInput names
// no keys on this platform, which has no keyboard of its own.
void KeyName(uint32_t code, char* buffer, size_t size)
{
    (void)code;
    // Only the terminator is written, so AppendKeyName adds an empty text for a key. A size of 0
    // leaves the buffer untouched.
    if (size)
        buffer[0] = 0;
}

GameInput* Input() { return gGame.Input; }

// Before the sound thread runs, nothing is posted: it takes the configured
// volumes when it starts, and a queued message would run ahead of its device.
void PostVolumes(const EngineConfig& config)
{
    // ApplyVolumes takes effects, music, voice in that order, whereas SetVolumes takes music
    // first; mind this when passing values through.
    if (gSoundEngine.IsRunning())
        gSoundEngine.ApplyVolumes(config.SFXVolume, config.MusicVolume, config.VoiceVolume);
}

// The controller slot of a controller index; "any" is controller 0 here.
int ControllerSlot(uint32_t controller)
{
    // The comparison is unsigned, so a huge index, such as -1 converted to unsigned, fails it and
    // lands on slot 0 rather than indexing below the first controller.
    return controller < static_cast<uint32_t>(GamepadDevice::MAX_CONTROLLERS) ? static_cast<int>(controller) : 0;
}

// How a key-or-button query looks at one code.
enum KeyQuery
{
    KEYQUERY_DOWN,
    KEYQUERY_PRESSED,
    KEYQUERY_RELEASED,
};

// Asks the device that belongs to the mode about one stored code; modes without a case of their
// own read the keyboard and mouse. Code 0 counts as unbound and answers false, so an empty
// secondary binding never triggers.
bool QueryCode(uint32_t mode, uint32_t code, uint32_t controller, KeyQuery query)
{
    GameInput* input = Input();
    if (!input || code == 0)
        return false;
    switch (mode)
    {
    case INPUTMODE_GAMEPAD:
    // This is also the value SetInputMode clamps larger modes to, so an out-of-range input mode
    // ends up reading the gamepad.
    case INPUTMODE_MAX - 1:  // the unnamed mode reads the gamepad too
        switch (query)
        {
        case KEYQUERY_DOWN: return input->IsXControllerKeyPressed(code, controller);
        case KEYQUERY_PRESSED: return input->IsXControllerKeyPressedForTheFirstTime(code, controller);
        case KEYQUERY_RELEASED:
            // Releases are read straight from the gamepad device, which needs a real slot number.
            // That is why the controller index goes through ControllerSlot here and is passed on
            // unchanged in the two cases above.
            return gProjectConfig.EnableController &&
                   input->GetGamepadDevice().IsKeyReleasedForTheFirstTime(ControllerSlot(controller), code);
        }
        return false;
    case INPUTMODE_DIPAD:
        // No directional-pad device exists on this platform.
        return false;
    default:
        // Half open: LEMB_MIN is the first mouse code, while LEMB_MAX itself already falls through
        // to the key queries.
        if (code >= LEMB_MIN && code < LEMB_MAX)
        {
            switch (query)
            {
            case KEYQUERY_DOWN: return input->IsMouseButtonPressed(code);
            case KEYQUERY_PRESSED: return input->IsMouseButtonPressedForTheFirstTime(code);
            case KEYQUERY_RELEASED: return input->IsMouseButtonReleasedForTheFirstTime(code);
            }
            return false;
        }
        switch (query)
        {
        case KEYQUERY_DOWN: return input->IsKeyPressed(code);
        case KEYQUERY_PRESSED: return input->IsKeyPressedForTheFirstTime(code);
        case KEYQUERY_RELEASED: return false;  // keys report no releases on this platform
        }
        return false;
    }
}

// Looks up both bindings of a control entry and answers true when either of them matches the
// query. The secondary is asked only when the primary does not match.
bool QueryControl(uint32_t mode, int entry, uint32_t controller, KeyQuery query)
{
    const EngineConfig* config = GetEngineConfig();
    // A mode out of range is refused before it reaches GetControl; it is not clamped as in
    // SetInputMode.
    if (!config || mode >= INPUTMODE_MAX)
        return false;
    // Both start at 0, the unbound code, so a binding that GetControl leaves unset answers false.
    uint32_t primary = 0, secondary = 0;
    config->GetControl(mode, entry, primary, secondary);
    return QueryCode(mode, primary, controller, query) || QueryCode(mode, secondary, controller, query);
}

// The facade is the one that stores a language chosen by the detection, and
// the game's delegate hears about every change.
void StoreDetectedLanguage(uint32_t slot) { gConfigHelper.SetLanguage(slot); }
void NotifyLanguageChanged()
{
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnLanguageChanged();
}
void ApplyGraphicsSettings() { gConfigHelper.ApplySeriousGFXSettings(); }

// Its constructor registers the handlers during static initialisation. It stands after
// gConfigHelper in the same file, so that object is constructed first, and only function addresses
// are handed over at this point.
struct InstallHandlers
{
    InstallHandlers()
    {
        // The string manager and the renderer configuration call back through plain function
        // pointers, which lets them trigger the settings code without holding this object.
        StringManager::SetLanguageHandlers(&StoreDetectedLanguage, &NotifyLanguageChanged);
        RendererConfigContainer::SetApplySettingsHandler(&ApplyGraphicsSettings);
    }
} gInstallHandlers;
}  // namespace

// ---------------------------------------------------------------------------
// Platform and build

bool LUAConfigHelper::IsAndroidTVDevice() const { return ::IsAndroidTVDevice(); }
// The leading "::" selects the free function of the same name; without it the method would call
// itself without end.
bool LUAConfigHelper::IsNvidiaShieldDevice() const { return ::IsNvidiaShieldDevice(); }
bool LUAConfigHelper::IsFireTVDevice() const { return ::IsFireTVDevice(); }

const char* LUAConfigHelper::GetDistroTag() const { return gProjectConfig.DistributionTag; }

bool LUAConfigHelper::IsHDMode() const
{
    EngineConfig* config = GetEngineConfig();
    return config ? config->IsHDMode() : true;
}

float LUAConfigHelper::GetScreenPhysicalSize() const { return GetDeviceScreenPhysicalSize(); }

bool LUAConfigHelper::CheckIfFileExists(const char* name, const char* extension, const char* directory) const
{
    // A null name answers false before the file system is asked; the extension and directory are
    // passed on as given.
    return name && FileSystem::FileExists(name, extension, directory);
}

// ---------------------------------------------------------------------------
// Configuration and diagnostics

void LUAConfigHelper::SaveConfig()
{
    // The delegate runs before the write, so whatever it puts into the configuration here is part
    // of what gets saved.
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnBeforeConfigSave();
    gBrenilEngine.SaveConfig();
}

void LUAConfigHelper::EnableConsole(bool enable)
{
    // Sets a flag of the core configuration, not of the engine's; no connection is opened or
    // closed here.
    if (CoreConfig* config = GetCoreConfig())
        config->ConnectToExternalConsole = enable;
}

const char* LUAConfigHelper::GetActiveConfigurationProfiles() const
{
    const EngineConfig* config = GetEngineConfig();
    // Without a configuration this answers null rather than an empty text, so callers must be
    // ready for it.
    return config ? config->ActiveConfigurationProfiles : nullptr;
}

void LUAConfigHelper::PerformLuaFullGCCycle() { gLua.GarbageCollect(true); }

// Visits each listed scene in turn and prints the textures loaded there between a START and an END
// line. The whole walk happens inside this one call, and the game is left in the last scene of the
// list.
void LUAConfigHelper::LogResourcesUsage()
{
    SceneListConfig list;
    // Without the list file the list stays empty, and the method ends without switching scenes or
    // printing anything.
    if (FileSystem::FileExists(SceneListConfig::FILE_NAME, nullptr, SceneListConfig::FILE_DIRECTORY))
        list.LoadFromSolidFile(SceneListConfig::FILE_NAME, nullptr, SceneListConfig::FILE_DIRECTORY, 0);
    for (const NameString& scene : list.Scenes)
    {
        const char* name = scene.GetTextSafe();
        GameConsole::Print(0, 0, "changing scene to: %s", name);
        gGame.SwitchScene(name, 0, 255, nullptr);
        // One full game tick runs between the switch and the dump, so the dump shows the resources
        // as they stand after that frame.
        gGame.Tick();
        GameConsole::Print(0, 0, "===START Textures used on scene: %s ===", name);
        // The first argument is a bit mask of resource classes; the single bit limits the dump to
        // textures.
        gResourceManager.DumpResources(1u << RESOURCECLASS_TEXTURE, true);
        GameConsole::Print(0, 0, "===END Textures used on scene: %s ===", name);
    }
}

// ---------------------------------------------------------------------------
// Graphics

void LUAConfigHelper::ToggleShadows()
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    // Flipped before the renderer is called, so the resolution change that follows already works
    // with the new value.
    config->RendererConfig.EnableShadowMap = !config->RendererConfig.EnableShadowMap;
    gBrenilRenderer.ChangeScreenResolution(0, 0, 0, true, true);
}

void LUAConfigHelper::ToggleVSync()
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    config->RendererConfig.VSync = !config->RendererConfig.VSync;
    // The value is stored before the sync point is inserted; keep that order so it is in place
    // when the renderer gets there.
    gBrenilRenderer.InsertSyncPoint();
}

bool LUAConfigHelper::GetFullScreen() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->FullScreenMode : true;
}

// Only stores the wish. The screen follows when ApplySeriousGFXSettings runs, and the screen mode
// table changes only with AdjustScreenModeTableToDisplayMode.
void LUAConfigHelper::SetFullScreen(bool fullScreen)
{
    if (EngineConfig* config = GetEngineConfig())
        config->FullScreenMode = fullScreen;
}

// Takes a copy of the full screen setting that decides what a screen mode index means: an entry of
// the display mode list or one of the fixed scales. Because it is a copy, a later SetFullScreen
// does not change the meaning of indices already in use until this is called again.
void LUAConfigHelper::AdjustScreenModeTableToDisplayMode() { ScreenModesFollowFullScreen = GetFullScreen(); }

// Counts the entries of the table now in force. The display mode list can be empty, so 0 is a
// possible answer in that case.
int LUAConfigHelper::GetScreenModeCount() const
{
    if (!ScreenModesFollowFullScreen)
        return SCALE_COUNT;
    return gBrenilRenderer.GetDisplayModeList().Size();
}

// Describes an entry as a size such as "1280x720" when the display modes are in force, or as a
// percentage such as "75%" for a scale. The text is only good until the next call.
const char* LUAConfigHelper::GetScreenModeDesc(int index)
{
    // Cleared first, so a display mode index that fails the check yields an empty text and not the
    // previous description.
    ScreenModeDescBuffer[0] = 0;
    if (ScreenModesFollowFullScreen)
    {
        const DynArray<DisplayMode>& modes = gBrenilRenderer.GetDisplayModeList();
        // The string after the last && is always true; it only carries a readable text into the
        // check.
        if (!BR_CHECK(index >= 0 && index < modes.Size() && "index<_DummyDisplayModes.Size()"))
            return ScreenModeDescBuffer;
        std::snprintf(ScreenModeDescBuffer, sizeof(ScreenModeDescBuffer), "%dx%d", static_cast<int>(modes[index].Width),
                      static_cast<int>(modes[index].Height));
        return ScreenModeDescBuffer;
    }
    // Scales are clamped where display modes are refused: index -1 reads as 0 and shows "50%",
    // index 9 reads as 4 and shows "100%".
    const int scale = index < 0 ? 0 : (index >= SCALE_COUNT ? SCALE_COUNT - 1 : index);
    // The product is taken in single precision, so 0.9 shows as 90.
    const float percent = ResolutionScales[scale] * 100.0f;
    std::snprintf(ScreenModeDescBuffer, sizeof(ScreenModeDescBuffer), "%u%%", static_cast<unsigned>(percent));
    return ScreenModeDescBuffer;
}

// Turns the present state back into an index of the table in force, so a menu can mark the current
// entry.
int LUAConfigHelper::GetScreenMode() const
{
    if (ScreenModesFollowFullScreen)
    {
        if (gBrenilRenderer.GetDisplayModeList().IsEmpty())
            return 0;  // none listed before the device is set up
        // The display mode is found from the game's current screen size; the stored scale plays no
        // part in this branch.
        uint32_t width = gGame.ScreenWidth, height = gGame.ScreenHeight;
        return gBrenilRenderer.GetDisplayModes(width, height);
    }
    // From the largest scale down, a scale wins when it is strictly nearer
    // than every smaller one: ties go to the smaller scale, and a value that
    // is not a number keeps the largest.
    const float scale = GetScreenResolutionScale();
    // For a scale of 0.8, 1.0 (0.2 away) loses to 0.9 (0.1 away), which in turn loses to 0.75
    // (0.05 away). At i = 2 neither 0.6 nor 0.5 is nearer, so the answer is 2.
    for (int i = SCALE_COUNT - 1; i > 0; --i)
    {
        const float distance = std::fabs(scale - ResolutionScales[i]);
        bool wins = true;
        // The comparison must stay in this form. With a value that is not a number each test is
        // false, so the first index tried, 4, wins; a negated "less than" would let it fall
        // through to 0.
        for (int j = 0; j < i; ++j)
            if (distance >= std::fabs(scale - ResolutionScales[j]))
                wins = false;
        if (wins)
            return i;
    }
    // Reached when no larger scale won, as for 0.5 exactly or for values below the table such as
    // 0.1.
    return 0;
}

// Either table ends in the same field, SemiResolutionScreenScale: a display mode is turned into a
// width ratio, a scale is stored directly.
void LUAConfigHelper::SetScreenMode(int index)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    if (ScreenModesFollowFullScreen)
    {
        const DynArray<DisplayMode>& modes = gBrenilRenderer.GetDisplayModeList();
        if (!BR_CHECK(index >= 0 && index < modes.Size() && "index<_DummyDisplayModes.Size()"))
            return;
        // A screen width still at 0 counts as 1 to avoid dividing by zero; a listed mode with a
        // width then comes out at the cap of 1.0.
        const float screenWidth = static_cast<float>(gGame.ScreenWidth ? gGame.ScreenWidth : 1);
        const float scale = static_cast<float>(modes[index].Width) / screenWidth;
        // Only widths are compared. A 1280 wide mode on a 1920 wide screen gives about 0.667, and
        // a mode wider than the screen is held at 1.0.
        config->RendererConfig.SemiResolutionScreenScale = scale < 1.0f ? scale : 1.0f;
    }
    else
    {
        const int scale = index < 0 ? 0 : (index >= SCALE_COUNT ? SCALE_COUNT - 1 : index);
        config->RendererConfig.SemiResolutionScreenScale = ResolutionScales[scale];
    }
    gBrenilRenderer.InsertSyncPoint();
}

float LUAConfigHelper::GetScreenResolutionScale() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->RendererConfig.SemiResolutionScreenScale : 1.0f;
}

void LUAConfigHelper::SetScreenResolutionScale(float scale)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    // A value that is not a number keeps the full resolution.
    if (std::isnan(scale))
        scale = 1.0f;
    // Limits the scale to 0.1 to 1.0, so 0.05 becomes 0.1. The test above must come first, because
    // a value that is not a number fails both comparisons and would be stored unchanged. Values
    // between table entries are allowed; GetScreenMode reports the nearest one.
    config->RendererConfig.SemiResolutionScreenScale = scale < 0.1f ? 0.1f : (scale > 1.0f ? 1.0f : scale);
    gBrenilRenderer.InsertSyncPoint();
}

uint32_t LUAConfigHelper::GetGFXQualityLevel() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->RendererConfig.GFXQualityLevel : GFXQUALITY_MEDIUM;
}

// Stores the level only; shaders and render targets follow with ApplySeriousGFXSettings. Anything
// above GFXQUALITY_VERYHIGH becomes that level, including a negative number, which arrives as a
// large unsigned one.
void LUAConfigHelper::SetGFXQualityLevel(uint32_t level)
{
    if (EngineConfig* config = GetEngineConfig())
        config->RendererConfig.GFXQualityLevel = level < GFXQUALITY_VERYHIGH ? level : GFXQUALITY_VERYHIGH;
}

float LUAConfigHelper::GetBrightness() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->RendererConfig.Brightness : 0.5f;
}

void LUAConfigHelper::SetBrightness(float brightness)
{
    // Prints the value as it came in, before the clamp, so the console can show 1.4 while 1.0 is
    // used.
    GameConsole::Print(0, 2, "Brightness set to %f", static_cast<double>(brightness));
    // Testing "greater than 0" first sends a value that is not a number to 0 instead of letting it
    // through.
    const float clamped = brightness > 0.0f ? (brightness < 1.0f ? brightness : 1.0f) : 0.0f;
    if (EngineConfig* config = GetEngineConfig())
        config->RendererConfig.Brightness = clamped;
    // Outside the configuration test, so the brightness takes effect even when there is nowhere to
    // store it.
    gBrenilRenderer.SetBrightness(clamped);
}

bool LUAConfigHelper::GetOutlineState() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->RendererConfig.EnableOutlines : true;
}

void LUAConfigHelper::SetOutlineState(bool enable)
{
    if (EngineConfig* config = GetEngineConfig())
        config->RendererConfig.EnableOutlines = enable;
}

void LUAConfigHelper::EnableFrontToBackSorting(bool enable) { gBrenilRenderer.EnableFrontToBackSorting(enable); }

// Puts the stored graphics settings into effect: drains the renderer, rebuilds what depends on the
// quality level, then requests the screen size. The renderer configuration reaches it through the
// handler installed above.
void LUAConfigHelper::ApplySeriousGFXSettings()
{
    // Rendering tasks already queued may still use the current render targets, so they are flushed
    // before the targets are recreated. Swapping these steps would leave such tasks working on
    // replaced targets.
    gBrenilRenderer.InsertSyncPoint();
    gBrenilRenderer.FlushTasks(true);
    gBrenilRenderer.RecreateRenderTargets();
    // Meshes, particles and effects take the shader options of the new
    // quality level.
    MeshTemplateRenderingData::ReapplyAll();
    ParticleSystem::RecreateAllPipelineStates();
    SFXDefinition::ReinitAllContexts();
    const EngineConfig* config = GetEngineConfig();
    // The rebuilding above is done in any case; only the screen size request depends on the
    // configuration.
    if (!config)
        return;
    gGame.SetScreenModeChangePending(config->FullScreenMode);
    uint32_t width = gGame.ScreenWidth;
    uint32_t height = gGame.ScreenHeight;
    if (!config->FullScreenMode)
    {
        // In a window the scale shrinks the requested size itself: 1920x1080 at 0.75 asks for
        // 1440x810, with fractions cut off. In full screen the current size is requested unscaled.
        width = static_cast<uint32_t>(static_cast<float>(width) * config->RendererConfig.SemiResolutionScreenScale);
        height = static_cast<uint32_t>(static_cast<float>(height) * config->RendererConfig.SemiResolutionScreenScale);
    }
    gGame.RequestScreenResoultionChange(width, height);
}

// ---------------------------------------------------------------------------
// Sound

float LUAConfigHelper::GetMusicVolume() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->MusicVolume : 1.0f;
}

float LUAConfigHelper::GetSFXVolume() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->SFXVolume : 1.0f;
}

float LUAConfigHelper::GetVoiceVolume() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->VoiceVolume : 1.0f;
}

// Stores the level as given and then sends all three volumes, since the sound engine takes them as
// one set. While sound is not running the value just waits in the configuration.
void LUAConfigHelper::SetMusicVolume(float volume)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    config->MusicVolume = volume;
    PostVolumes(*config);
}

void LUAConfigHelper::SetSFXVolume(float volume)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    config->SFXVolume = volume;
    PostVolumes(*config);
}

void LUAConfigHelper::SetVoiceVolume(float volume)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    config->VoiceVolume = volume;
    PostVolumes(*config);
}

// Stores all three before posting, so the sound engine gets one message with the final set rather
// than three with mixtures of old and new levels.
void LUAConfigHelper::SetVolumes(float music, float effects, float voice)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    config->MusicVolume = music;
    config->SFXVolume = effects;
    config->VoiceVolume = voice;
    PostVolumes(*config);
}

// ---------------------------------------------------------------------------
// Network

uint32_t LUAConfigHelper::GetNetworkPort() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->Port : 0;
}

void LUAConfigHelper::SetNetworkPort(uint32_t port)
{
    if (EngineConfig* config = GetEngineConfig())
        config->Port = port;
}

// ---------------------------------------------------------------------------
// Language and texts

uint32_t LUAConfigHelper::GetLanguage() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->TextLanguage : LANGUAGE_DEFAULT;
}

// Also the path for a detected language. There is no early exit for an unchanged slot, so calling
// it again with the same language refreshes the texts and tells the delegate once more.
void LUAConfigHelper::SetLanguage(uint32_t slot)
{
    GameConsole::Print(0, 0, "SetLanguage: %d", static_cast<int>(slot));
    if (EngineConfig* config = GetEngineConfig())
        config->TextLanguage = slot;
    // Comes after the store, so refreshed texts can already use the new language, and before the
    // delegate, which then finds the screens up to date.
    UIScreen::RefreshAllTexts();
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnLanguageChanged();
}

uint32_t LUAConfigHelper::GetSubtitles() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->SubtitleMode : static_cast<uint32_t>(SUBTITLEMODE_DEFAULT);
}

void LUAConfigHelper::SetSubtitles(uint32_t mode)
{
    if (EngineConfig* config = GetEngineConfig())
        config->SubtitleMode = static_cast<uint8_t>(mode);
}

// An explicit subtitle mode decides by itself; the default mode shows subtitles for each language
// except English.
bool LUAConfigHelper::ShouldDisplaySubtitles() const
{
    switch (GetSubtitles())
    {
    case SUBTITLEMODE_DEFAULT:
    {
        uint32_t language = GetLanguage();
        // A slot outside the real languages, such as "default", is replaced by the detected one.
        // With no string manager English is assumed, so subtitles stay off.
        if (language >= LANGUAGE_COUNT)
            language = gStringManager ? gStringManager->GetDetectedLanguage() : LANGUAGE_ENGLISH;
        return language != LANGUAGE_ENGLISH;
    }
    case SUBTITLEMODE_OFF: return false;
    default: return true;
    }
}

const char* LUAConfigHelper::GetLanguageNameIfAvailable(uint32_t slot) const
{
    if (slot == LANGUAGE_DEFAULT)
        return "Default";
    // The range test must come first, as shifting by the width of the mask or more is undefined.
    // With a mask of binary 101, slots 0 and 2 give their names and slot 1 gives null.
    if (slot < LANGUAGE_COUNT && ((gProjectConfig.LanguageMask >> slot) & 1u))
        return GetLanguageName(slot);
    return nullptr;
}

LuaUnicodeString LUAConfigHelper::GetLocalizedString(const char* stringId) const
{
    const char16_t* text =
        stringId && gStringManager ? gStringManager->GetString(stringId, LANGUAGE_CURRENT, nullptr, true, true) : nullptr;
    // A missing id, string manager or text ends as an empty string, so the constructor never
    // receives null.
    return LuaUnicodeString(text ? text : u"");
}

// Keeps the low byte of each UTF-16 unit and drops the rest, so U+0141 turns into "A" (0x41). Only
// plain ASCII and Latin-1 characters keep their value. The result is overwritten by the next call,
// and a null text gives null, not an empty string.
const char* LUAConfigHelper::ToAsciiUnsafe(const LuaUnicodeString* text)
{
    if (!text)
        return nullptr;
    const char16_t* units = text->GetUnicharPtr();
    const int length = text->GetLength();
    int n = 0;
    // Ends at the text's length, at a zero unit or one short of the buffer's size, which leaves
    // room for the terminator written below.
    for (; n < length && n < static_cast<int>(ASCII_BUFFER_SIZE) - 1 && units[n]; ++n)
        AsciiBuffer[n] = static_cast<char>(units[n] & 0xFF);
    AsciiBuffer[n] = 0;
    return AsciiBuffer;
}

// ---------------------------------------------------------------------------
// Input and controls

uint32_t LUAConfigHelper::GetInputMode() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->InputMode : INPUTMODE_TOUCH;
}

void LUAConfigHelper::SetInputMode(uint32_t mode)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    // Clamped before the comparison with the stored mode, so repeating the same oversized value
    // counts as no change and notifies no one.
    if (mode > INPUTMODE_MAX - 1)
        mode = INPUTMODE_MAX - 1;
    // Saves refreshing the icon texts and calling the delegate when the mode stays the same.
    if (mode == config->InputMode)
        return;
    config->InputMode = mode;
    UITextBase::RefreshAllInputIconTexts();
    if (GameDelegate* gameDelegate = Delegate())
        gameDelegate->OnInputModeChanged();
}

void LUAConfigHelper::AppendKeyName(UITextBase* text, uint32_t code, bool upperCase)
{
    if (!text)
        return;
    // Mouse buttons are named by a localized text, 0x10002 giving the middle button, and return
    // here, so `upperCase` has no effect on them.
    if (code >= MOUSE_CODE_FIRST && code < MOUSE_CODE_FIRST + MOUSE_CODE_COUNT)
    {
        text->AppendLocalizedText(kMouseButtonKeys[code - MOUSE_CODE_FIRST]);
        return;
    }
    char name[256];
    KeyName(code, name, sizeof(name));
    // Changes only the letters a to z, independent of the locale; other bytes of the name stay as
    // they are.
    if (upperCase)
        for (char* p = name; *p; ++p)
            if (*p >= 'a' && *p <= 'z')
                *p = static_cast<char>(*p - 'a' + 'A');
    text->AppendText(name);
}

// Used to learn which input the player just pressed. Keys are tried before mouse buttons and the
// lowest code wins; gamepad buttons are not looked at. An answer of 0 means nothing, matching
// QueryCode, where 0 is unbound.
uint32_t LUAConfigHelper::GetFirstPressedKey() const
{
    const GameInput* input = Input();
    if (!input)
        return 0;
    for (uint32_t key = 0; key <= LAST_KEY_CODE; ++key)
        if (input->IsKeyPressedForTheFirstTime(key))
            return key;
    for (uint32_t code = MOUSE_CODE_FIRST; code < MOUSE_CODE_FIRST + MOUSE_CODE_COUNT; ++code)
        if (input->IsMouseButtonPressedForTheFirstTime(code))
            return code;
    return 0;
}

void LUAConfigHelper::VibrateXController(float leftStrength, float rightStrength, uint32_t controller)
{
    const EngineConfig* config = GetEngineConfig();
    // Three switches must all be on: controllers in the project, vibration in the project, and the
    // player's own setting.
    if (!config || !gProjectConfig.EnableController || !gProjectConfig.EnableControllerVibrations ||
        !config->XControllerVibrations)
        return;
    // The request takes a single strength, so the stronger side is used: 0.2 and 0.7 give 0.7.
    if (GameInput* input = Input())
        input->RequestControllerVibration(controller, leftStrength > rightStrength ? leftStrength : rightStrength);
}

bool LUAConfigHelper::GetXControllerVibrationsEnabled() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->XControllerVibrations : false;
}

void LUAConfigHelper::SetXControllerVibrationsEnabled(bool enable)
{
    if (EngineConfig* config = GetEngineConfig())
        config->XControllerVibrations = enable;
}

void LUAConfigHelper::RemoveAllControls(uint32_t mode)
{
    if (EngineConfig* config = GetEngineConfig())
        config->RemoveAllControls(mode);
}

// A number kept on behalf of scripts; nothing here interprets it, and 0 is also the answer without
// a configuration.
uint32_t LUAConfigHelper::GetControlDefinitionEstablishedMagic() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->ControlEstablished : 0;
}

void LUAConfigHelper::SetControlDefinitionEstablishedMagic(uint32_t magic)
{
    if (EngineConfig* config = GetEngineConfig())
        config->ControlEstablished = magic;
}

void LUAConfigHelper::SetPrimaryControl(uint32_t mode, int entry, uint32_t code)
{
    if (EngineConfig* config = GetEngineConfig())
        config->SetPrimaryControl(mode, entry, code);
}

void LUAConfigHelper::SetSecondaryControl(uint32_t mode, int entry, uint32_t code)
{
    if (EngineConfig* config = GetEngineConfig())
        config->SetSecondaryControl(mode, entry, code);
}

// Gives one of the two stored codes; 0 stands for an unbound control or a missing configuration.
uint32_t LUAConfigHelper::GetControl(uint32_t mode, int entry, bool secondary) const
{
    const EngineConfig* config = GetEngineConfig();
    if (!config)
        return 0;
    uint32_t primary = 0, second = 0;
    config->GetControl(mode, entry, primary, second);
    return secondary ? second : primary;
}

// The mode is the caller's and need not be the configured input mode, so a script can ask about
// another device's bindings.
bool LUAConfigHelper::IsKeyOrButtonPressed(uint32_t mode, int entry, uint32_t controller) const
{
    return QueryControl(mode, entry, controller, KEYQUERY_DOWN);
}

bool LUAConfigHelper::IsKeyOrButtonPressedForTheFirstTime(uint32_t mode, int entry, uint32_t controller) const
{
    return QueryControl(mode, entry, controller, KEYQUERY_PRESSED);
}

bool LUAConfigHelper::IsKeyOrButtonReleasedForTheFirstTime(uint32_t mode, int entry, uint32_t controller) const
{
    return QueryControl(mode, entry, controller, KEYQUERY_RELEASED);
}

// ---------------------------------------------------------------------------
// Analytics and rating prompt

void LUAConfigHelper::AnalyticsBegin(const char* tableName)
{
    // An event is built up over several calls, and the pending one is kept by BrenilAnalytics, so
    // the order is begin, adds, end. The flag is tested in each call and should not change in
    // between.
    if (InternalAnalyticsEnabled)
        BrenilAnalytics::Begin(tableName);
}

void LUAConfigHelper::AnalyticsEnd()
{
    if (InternalAnalyticsEnabled)
        BrenilAnalytics::End(true);
}

void LUAConfigHelper::AnalyticsAddInt(const char* name, int value)
{
    if (InternalAnalyticsEnabled)
        BrenilAnalytics::AddInt(name, value);
}

void LUAConfigHelper::AnalyticsAddFloat(const char* name, float value)
{
    if (InternalAnalyticsEnabled)
        BrenilAnalytics::AddFloat(name, value);
}

void LUAConfigHelper::AnalyticsAddString(const char* name, const char* value)
{
    if (InternalAnalyticsEnabled)
        BrenilAnalytics::AddString(name, value);
}

void LUAConfigHelper::FlurryApsalarBegin(const char* eventName)
{
    // External events have a switch of their own, apart from the internal one, and follow the same
    // begin, add, end order.
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::Begin(eventName);
}

void LUAConfigHelper::FlurryApsalarEnd()
{
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::End();
}

void LUAConfigHelper::FlurryApsalarAddInt(const char* name, int value)
{
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::AddInt(name, value);
}

void LUAConfigHelper::FlurryApsalarAddFloat(const char* name, float value)
{
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::AddFloat(name, value);
}

void LUAConfigHelper::FlurryApsalarAddString(const char* name, const char* value)
{
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::AddString(name, value);
}

void LUAConfigHelper::FlurryApsalarSimpleEvent(const char* eventName)
{
    // Needs no begin or end around it: the name is the whole event.
    if (ExternalAnalyticsEnabled)
        ExternalAnalyticsEvent::SimpleEvent(eventName);
}

// The prompt and the log entry share one function, and the flag picks between them.
// DisplayRatePrompt below does the same as this method under a second name.
void LUAConfigHelper::RatingPromptDisplay() { RatePrompt::PromptOrLogEvent(true); }
void LUAConfigHelper::RatingPromptLogEvent() { RatePrompt::PromptOrLogEvent(false); }
void LUAConfigHelper::RatingPromptEnable(bool enable) { RatePrompt::SetEnabled(enable); }
void LUAConfigHelper::DisplayRatePrompt() { RatePrompt::PromptOrLogEvent(true); }

const char* LUAConfigHelper::CopyLegalUrl(uint32_t index)
{
    const char* url = LegalUrlTable::Get(index);
    // The address is copied into the object's own buffer and cut to its size; an index for which
    // the table has null gives an empty text.
    std::snprintf(UrlBuffer, sizeof(UrlBuffer), "%s", url ? url : "");
    return UrlBuffer;
}

// ---------------------------------------------------------------------------
// User identity

bool LUAConfigHelper::GetUserGUIDEstablished() const
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->UserGUIDEstablished : false;
}

// Independent of the identifier itself: SetUserGUID does not raise this flag, so a script sets it
// separately.
void LUAConfigHelper::SetUserGUIDEstablished(bool established)
{
    if (EngineConfig* config = GetEngineConfig())
        config->UserGUIDEstablished = established;
}

const char* LUAConfigHelper::GetUserGUID()
{
    // Clears the whole buffer first, so without a configuration the text is empty and nothing of
    // an earlier identifier remains.
    std::memset(UserGUIDBuffer, 0, sizeof(UserGUIDBuffer));
    if (const EngineConfig* config = GetEngineConfig())
        std::memcpy(UserGUIDBuffer, config->GetUserGUID()->Bytes, sizeof(SimpleGUID::Bytes));
    return UserGUIDBuffer;
}

// The counterpart of GetUserGUID: characters become the identifier's bytes directly, with no hex
// digits involved, so "AB" sets the first two bytes to 0x41 and 0x42.
void LUAConfigHelper::SetUserGUID(const char* text)
{
    EngineConfig* config = GetEngineConfig();
    if (!config)
        return;
    SimpleGUID guid;
    // Stops at the terminator or when the bytes are full, so longer text is cut. Null or short
    // text leaves the remaining bytes as SimpleGUID starts them.
    for (size_t i = 0; text && i < sizeof(guid.Bytes) && text[i]; ++i)
        guid.Bytes[i] = static_cast<uint8_t>(text[i]);
    config->SetUserGUID(&guid);
}

// ---------------------------------------------------------------------------
// Engine side

uint32_t LUAConfigHelper::GetCustomParam(uint32_t index)
{
    const EngineConfig* config = GetEngineConfig();
    // Valid indices are 0 to 3. The index is checked before the configuration, so a wrong one
    // fails the check even when there is no configuration; a negative index arrives as a large
    // unsigned number and is refused too.
    if (!BR_CHECK(index < 4 && "index<_countof(gBrenilEngine.GetConfig()->CustomParams)") || !config)
        return 0;
    return config->CustomParam[index];
}

void LUAConfigHelper::SetCustomParam(uint32_t index, uint32_t value)
{
    EngineConfig* config = GetEngineConfig();
    if (!BR_CHECK(index < 4 && "index<_countof(gBrenilEngine.GetConfig()->CustomParams)") || !config)
        return;
    config->CustomParam[index] = value;
}

bool LUAConfigHelper::IsCloudEnabled()
{
    const EngineConfig* config = GetEngineConfig();
    return config ? config->EnableCloud : false;
}
