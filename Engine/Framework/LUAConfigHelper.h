// LUAConfigHelper: the scripts' window on the engine configuration (graphics,
// sound, language, subtitles, input and controls), on platform queries and on
// the online services (analytics, rating prompt, legal documents). One static
// object, published to Lua as gConfigHelper. It keeps no settings of its own:
// most operations read or write one key of the engine configuration and tell
// the subsystem that uses it; the configuration reaches storage only through
// SaveConfig. Entry points of platforms this program does not run on stay and
// answer fixed values. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Framework/LuaUnicodeString.h"

class UITextBase;

// The end of the GFXQUALITY_ family.
enum : uint32_t
{
    GFXQUALITY_MAX = 5,
};

// The list of scene names in "Scenes.Config" that LogResourcesUsage visits.
class SceneListConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SceneListConfig)

public:
    static constexpr const char* FILE_NAME = "Scenes.Config";
    static constexpr const char* FILE_DIRECTORY = "Common";

    DynArray<NameString> Scenes;
};

class LUAConfigHelper
{
public:
    // The resolution scales of the scale table, indices 0 to 4.
    static constexpr int SCALE_COUNT = 5;
    static const float ResolutionScales[SCALE_COUNT];
    static constexpr uint32_t URL_BUFFER_SIZE = 1024;
    static constexpr uint32_t ASCII_BUFFER_SIZE = 512;

    LUAConfigHelper() = default;
    LUAConfigHelper(const LUAConfigHelper&) = delete;
    LUAConfigHelper& operator=(const LUAConfigHelper&) = delete;

    // ---- Platform and build.
    const char* GetPlatformString() const { return PlatformName; }
    const char* GetProgramMagic() const { return nullptr; }
    bool IsAndroid() const { return false; }
    bool IsPS4() const { return false; }
    bool IsAndroidTVDevice() const;
    bool IsNvidiaShieldDevice() const;
    bool IsFireTVDevice() const;
    const char* GetDistroTag() const;
    bool IsHDMode() const;
    float GetScreenPhysicalSize() const;
    bool CheckIfFileExists(const char* name, const char* extension, const char* directory) const;

    // ---- Configuration and diagnostics.
    // The delegate's before-save hook, then the engine writes "iPhoneConfig".
    void SaveConfig();
    void EnableConsole(bool enable);
    const char* GetActiveConfigurationProfiles() const;
    void PerformLuaFullGCCycle();
    // Visits every scene of "Scenes.Config" and logs the textures it uses.
    void LogResourcesUsage();
    void DumpTraceFile() {}
    void DumpMemoryAllocations() {}
    void RecordOutputToFile(const char* fileName, bool flag) { (void)fileName, (void)flag; }
    void StopRecording() {}

    // ---- Graphics.
    void ToggleShadows();
    void ToggleVSync();
    bool GetFullScreen() const;
    void SetFullScreen(bool fullScreen);
    // The screen modes become the display's resolutions while full screen is
    // on, the resolution scales otherwise.
    void AdjustScreenModeTableToDisplayMode();
    int GetScreenModeCount() const;
    // "%dx%d" of a display mode, or the scale as "%u%%"; one shared 64-byte
    // buffer, overwritten by the next call.
    const char* GetScreenModeDesc(int index);
    int GetScreenMode() const;
    void SetScreenMode(int index);
    float GetScreenResolutionScale() const;
    // Clamped to 0.1..1.
    void SetScreenResolutionScale(float scale);
    uint32_t GetGFXQualityLevel() const;
    // At most GFXQUALITY_VERYHIGH.
    void SetGFXQualityLevel(uint32_t level);
    float GetBrightness() const;
    // Clamped to 0..1 and sent to the renderer.
    void SetBrightness(float brightness);
    bool GetOutlineState() const;
    void SetOutlineState(bool enable);
    void EnableFrontToBackSorting(bool enable);
    // Re-applies the graphics settings: render targets, materials, particle
    // pipelines and effect contexts, then the screen resolution.
    void ApplySeriousGFXSettings();

    // ---- Sound: every setter posts the three volumes to the sound thread.
    float GetMusicVolume() const;
    float GetSFXVolume() const;
    float GetVoiceVolume() const;
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    void SetVoiceVolume(float volume);
    void SetVolumes(float music, float effects, float voice);

    // ---- Network.
    uint32_t GetNetworkPort() const;
    void SetNetworkPort(uint32_t port);

    // ---- Language and texts.
    // A language slot; 15 = no explicit choice.
    uint32_t GetLanguage() const;
    // Stores the slot unchecked, refreshes every live text and tells the delegate.
    void SetLanguage(uint32_t slot);
    uint32_t GetSubtitles() const;
    void SetSubtitles(uint32_t mode);
    bool ShouldDisplaySubtitles() const;
    // "Default" for 15, the slot's name when the project offers it, else null.
    const char* GetLanguageNameIfAvailable(uint32_t slot) const;
    // The text in the current language (English, then Polish, when missing);
    // empty when nothing is found.
    LuaUnicodeString GetLocalizedString(const char* stringId) const;
    // The low byte of each unit in one shared buffer, overwritten by the next
    // call; null for null.
    const char* ToAsciiUnsafe(const LuaUnicodeString* text);

    // ---- Input and controls.
    uint32_t GetInputMode() const;
    // At most 5; a change refreshes the key names of every live text and tells the delegate.
    void SetInputMode(uint32_t mode);
    // The localised name of a mouse button, or the input's name of a key.
    void AppendKeyName(UITextBase* text, uint32_t code, bool upperCase);
    uint32_t GetFirstPressedKey() const;
    uint32_t GetFirstPressedXControllerButton(uint32_t controller) const { (void)controller; return 0; }
    uint32_t GetFirstPressedDIControllerButton(uint32_t controller) const { (void)controller; return 0; }
    void VibrateXController(float leftStrength, float rightStrength, uint32_t controller);
    bool GetXControllerVibrationsEnabled() const;
    void SetXControllerVibrationsEnabled(bool enable);
    void RemoveAllControls(uint32_t mode);
    uint32_t GetControlDefinitionEstablishedMagic() const;
    void SetControlDefinitionEstablishedMagic(uint32_t magic);
    void SetPrimaryControl(uint32_t mode, int entry, uint32_t code);
    void SetSecondaryControl(uint32_t mode, int entry, uint32_t code);
    // 0 past the end of the list.
    uint32_t GetControl(uint32_t mode, int entry, bool secondary) const;
    bool IsKeyOrButtonPressed(uint32_t mode, int entry, uint32_t controller) const;
    bool IsKeyOrButtonPressedForTheFirstTime(uint32_t mode, int entry, uint32_t controller) const;
    bool IsKeyOrButtonReleasedForTheFirstTime(uint32_t mode, int entry, uint32_t controller) const;

    // ---- Analytics: only while the matching switch is on.
    void EnableBrenilAnalytics(bool enable) { InternalAnalyticsEnabled = enable; }
    void AnalyticsBegin(const char* tableName);
    void AnalyticsEnd();
    void AnalyticsAddInt(const char* name, int value);
    void AnalyticsAddFloat(const char* name, float value);
    void AnalyticsAddString(const char* name, const char* value);
    void EnableFlurryOrApsalarAnalytics(bool enable) { ExternalAnalyticsEnabled = enable; }
    void FlurryApsalarBegin(const char* eventName);
    void FlurryApsalarEnd();
    void FlurryApsalarAddInt(const char* name, int value);
    void FlurryApsalarAddFloat(const char* name, float value);
    void FlurryApsalarAddString(const char* name, const char* value);
    void FlurryApsalarSimpleEvent(const char* eventName);

    // ---- Rating prompt.
    void RatingPromptDisplay();
    void RatingPromptLogEvent();
    void RatingPromptEnable(bool enable);

    // ---- Legal documents: the game's address copied into the object's
    // buffer ("" when unset; cut to the buffer).
    const char* GetEulaUrl() { return CopyLegalUrl(0); }
    const char* GetTermsOfServiceUrl() { return CopyLegalUrl(1); }
    const char* GetPrivacyPolicyUrl() { return CopyLegalUrl(2); }

    // ---- User identity.
    bool GetUserGUIDEstablished() const;
    void SetUserGUIDEstablished(bool established);
    // "UserGUID" as 16 characters (up to its first zero byte).
    const char* GetUserGUID();
    // The first 16 characters (a shorter text up to its end, the rest zero).
    void SetUserGUID(const char* text);

    // ---- Services of other platforms.
    bool XBoxIsPlayerLoggedIn(int player) const { (void)player; return false; }
    void XBoxDisplaySigninUI(int player) { (void)player; }
    bool IsGoogleGameServicesSignedIn() const { return false; }
    bool IsGoogleGameServicesAvailable() const { return false; }
    void GoogleGameServicesSignIn() {}
    void GoogleGameServicesSignOut() {}
    void SetGoogleCloudImageNumberAndDesc(int number, const char* description) { (void)number, (void)description; }
    void PostOnFacebook(const char*, const char*, const char*, const char*, const char*) {}
    bool PS4IsPsnStatusValid() const { return true; }
    bool PS4IsPsnActive() const { return false; }
    bool PS4IsPsnAgeRestricted() const { return false; }
    bool PS4ShouldStartInMultiplayerMode() const { return false; }
    bool PS4HasPendingInvitation() const { return false; }
    bool PS4IsConnectedToNetwork() const { return false; }
    bool PS4RequestLeaderboardData(const char* board, int first, int count) { (void)board, (void)first, (void)count; return false; }
    bool PS4IsLeaderboardRequestCompleted() const { return false; }
    bool PS4IsLeaderboardRequestCompletedSuccessfully() const { return false; }
    int PS4GetLeaderboardRequestResultCount() const { return 0; }
    int PS4GetLeaderboardRequestScore(int index) const { (void)index; return 0; }
    int PS4GetLeaderboardRequestTotalPlayers() const { return 0; }
    const char* PS4GetActivePlayerName() const { return nullptr; }
    const char* PS4GetLeaderboardRequestName(int index) const { (void)index; return nullptr; }
    void PS4CancelPsnRequest() {}
    void PS4OpenPsnErrorUI() {}
    void PS4OpenPsnAgeRestrictionUI() {}
    void PS4OpenProfileUI(const char* name) { (void)name; }
    void PS4DeclineInvitation() {}
    void PS4OpenNetworkErrorUI() {}
    void PS4SetContentRestriction() {}

    // ---- Engine side, not for scripts.
    // "CustomParam0" to "CustomParam3"; other indices are reported (0, nothing stored).
    static uint32_t GetCustomParam(uint32_t index);
    static void SetCustomParam(uint32_t index, uint32_t value);
    // "EnableCloud", asked by the cloud key-value store.
    static bool IsCloudEnabled();
    // Asks the rating prompt to prompt now (the game's history record).
    static void DisplayRatePrompt();

    bool IsInternalAnalyticsEnabled() const { return InternalAnalyticsEnabled; }
    bool IsExternalAnalyticsEnabled() const { return ExternalAnalyticsEnabled; }
    bool GetScreenModesFollowFullScreen() const { return ScreenModesFollowFullScreen; }

private:
    const char* CopyLegalUrl(uint32_t index);

    bool InternalAnalyticsEnabled = false;
    bool ExternalAnalyticsEnabled = false;
    const char* PlatformName = "IPHONE";
    bool ScreenModesFollowFullScreen = true;
    char UrlBuffer[URL_BUFFER_SIZE] = {};
    char ScreenModeDescBuffer[64] = {};
    char AsciiBuffer[ASCII_BUFFER_SIZE] = {};
    char UserGUIDBuffer[17] = {};
};

extern LUAConfigHelper gConfigHelper;
