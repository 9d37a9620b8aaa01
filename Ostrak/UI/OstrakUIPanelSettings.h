// OstrakUIPanelSettings: the settings window ("Settings" of the menu and the
// in-game states): music and effects volumes, the drawing effect, the
// language, the temperature scale and, where the platform records the
// screen, the recording row. Changes take effect on apply; the two volumes
// are heard at once while they change and are restored on cancel.
// Game thread only.
#pragma once

#include "Core/Timer.h"
#include "Ostrak/UI/OstrakSettingsList.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelSettings : public OstrakUIPanel, public OstrakSettingsListListener
{
public:
    enum : uint32_t
    {
        SETTING_MUSIC_VOLUME = 0,
        SETTING_SFX_VOLUME = 1,
        SETTING_PENCIL_EFFECT = 5,
        SETTING_LANGUAGE = 6,
        SETTING_TEMPERATURE_SCALE = 7,
        SETTING_ID_COUNT = 10,
    };

    // The screen recording state, shared by every settings panel for the
    // whole run.
    struct RecordingState
    {
        bool StartRequested = false;
        bool StopRequested = false;
        bool Recording = false;
        bool TimerInitialised = false;
        Time Start;  // engine clock
    };

    void Update() override;
    void ProcessInput() override;
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void BeginClose(void* argument) override { OstrakUIPanel::BeginClose(argument); }
    // The platform's back button cancels like Escape, so that previewed
    // volumes never outlive the window.
    bool OnBackPressed() override
    {
        Cancel(nullptr);
        return true;
    }
    void Open(OstrakUIPanelParams* params) override;

    // The list's listener: the volumes apply at once, the rest on apply.
    void OnSettingValueChanged(uint32_t id, uint32_t value) override;
    void ClickElement(UIElement* element) override;
    void ApplySetting(uint32_t id, uint32_t value);

    OstrakSettingsList& GetList() { return List; }
    static RecordingState& GetRecordingState();
    // "H:MM:SS"-style text of whole seconds, every part below 10 with a
    // leading 0 (into a buffer of at least 32 bytes).
    static void FormatRecordingTime(int64_t seconds, char* buffer, size_t size);

private:
    // The volumes: heard while they change.
    static bool AppliesAtOnce(uint32_t id);
    void AddCategory(const char* titleKey);
    void Apply(void* argument);
    void Cancel(void* argument);
    void UpdateRecording();
    static void OnApplyButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnCancelButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnRecButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnStopButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnEditButton(SafePointerRoot* panel, const UIEvent& event);

    SafePointer<UIElement> Layout;
    OstrakSettingsList List;
};
