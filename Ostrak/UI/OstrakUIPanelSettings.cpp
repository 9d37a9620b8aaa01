/*
 * Builds the settings window's rows, fills them from the stored configuration and writes the
 * player's choices back. Init creates the categories and rows and Open then selects the stored
 * values, so Init has to run first. A change in the list arrives through the listener call, which
 * passes only the volumes on to ApplySetting; Apply and Cancel later compare each row's current
 * value with its applied one to decide what to write. Where recording is supported, the button
 * handlers only set request flags in a state shared by all panels, and Update polls the platform
 * to complete them.
 */
#include "Ostrak/UI/OstrakUIPanelSettings.h"

#include <cmath>
#include <cstdio>

#include "Core/GameConsole.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/GameCenter.h"
#include "iPhone/GamepadDevice.h"
#include "iPhone/PlatformEnvironment.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
// The device types of "iPhone10,6" and "iPhone10,3" (no recording row).
const int DEVICE_IPHONE_X_GSM = 26;
const int DEVICE_IPHONE_X = 27;
// The music plays on mixer channel 6, the effects on 0 to 3.
const uint32_t MUSIC_CHANNEL = 6;
// Inclusive: the effects loop in ApplySetting runs with <=, so channel 3 gets the volume too.
const uint32_t LAST_SFX_CHANNEL = 3;
const uint32_t LANGUAGE_SLOTS = 32;
// Open does not select these two language numbers as they are; it replaces them with the string
// manager's current language.
const uint32_t LANGUAGE_AUTO_FIRST = 14;
const uint32_t LANGUAGE_AUTO_LAST = 15;

// Gives null for a null root, a missing element or one that is not text, so callers need a single
// check before the cast result is used.
UITextBase* FindText(UIElement* root, const char* name)
{
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    return element && element->IsUITextBase() ? static_cast<UITextBase*>(element) : nullptr;
}

// A missing root or element is skipped silently, so callers may name buttons that this layout does
// not have.
void EnableNamed(UIElement* root, const char* name, bool enable)
{
    if (UIElement* element = root ? root->FindElementByName(name) : nullptr)
        element->SetEnable(enable, true);
}

// The volume row's value: floor(volume x 10) within 0..10, in single
// precision like the stored volume.
uint32_t VolumeStep(float volume)
{
    // A stored 0.7f times 10.0f rounds to exactly 7 in float and stays step 7; in double the
    // product would fall just below 7 and floor to 6.
    const float steps = std::floor(volume * 10.0f);
    // Written as a negated comparison so that NaN also ends here, as do zero and negative volumes;
    // the cast below then gets only positive values.
    if (!(steps > 0.0f))
        return 0;
    return steps > 10.0f ? 10u : uint32_t(steps);
}

bool RecordingRowWanted()
{
    const int device = GetDeviceHardwareType();
    return GameCenter::IsRecordingSupported() && device != DEVICE_IPHONE_X_GSM && device != DEVICE_IPHONE_X;
}
}  // namespace

// The function-local static outlives any single panel, so a recording started in one settings
// window is still known when another is built.
OstrakUIPanelSettings::RecordingState& OstrakUIPanelSettings::GetRecordingState()
{
    static RecordingState state;
    return state;
}

// Negative input counts as 0. For example 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5
// seconds, printed as "01:02:05". Hours are not wrapped, so from 100 hours on the text simply
// grows wider.
void OstrakUIPanelSettings::FormatRecordingTime(int64_t seconds, char* buffer, size_t size)
{
    if (seconds < 0)
        seconds = 0;
    const long long hours = seconds / 3600;
    const int minutes = int(seconds / 60 % 60);
    const int secs = int(seconds % 60);
    std::snprintf(buffer, size, "%s%lld:%s%d:%s%d", hours < 10 ? "0" : "", hours, minutes < 10 ? "0" : "", minutes,
                  secs < 10 ? "0" : "", secs);
}

// With a null root only the base setup and the listener are done: no rows exist, and Apply and
// Cancel then find nothing to write.
void OstrakUIPanelSettings::Init(OstrakPanelScreen* owner, UIElement* root)
{
    GameConsole::Print(0, 0, "INIT OstrakUIPanelSettings");
    OstrakUIPanel::Init(owner, root);
    List.SetListener(this);
    if (!root)
        return;

    UIElement* layout = root->FindElementByName("SETTINGS_LAYOUT");
    if (layout && layout->IsUILayout())
    {
        Layout = SafePointer<UIElement>(layout);
        // Whatever the layout recipe placed here is removed, so that it holds only the categories
        // and the recording row built below.
        layout->DeleteChildren();

        // AddCategory also makes the new category the list's container, so it must come before the
        // rows that belong under its title.
        AddCategory("UI/Settings/AudioSettings");
        for (uint32_t id : {uint32_t(SETTING_MUSIC_VOLUME), uint32_t(SETTING_SFX_VOLUME)})
        {
            List.AddRow(id, id == SETTING_MUSIC_VOLUME ? "UI/Settings/MusicVolume" : "UI/Settings/SFXVolume", false);
            List.AddNumberValues(id, 0, 10);
            // Only a starting value; Open replaces it with the stored volume.
            List.SelectValue(id, 0, false);
        }

        AddCategory("UI/Settings/VideoSettings");
        List.AddRow(SETTING_PENCIL_EFFECT, "UI/Settings/PencilEffect", true);
        List.AddValue(SETTING_PENCIL_EFFECT, 0, "UI/Settings/Soft");
        List.AddValue(SETTING_PENCIL_EFFECT, 1, "UI/Settings/Hard");
        List.SelectValue(SETTING_PENCIL_EFFECT, 0, false);

        AddCategory("UI/Settings/MiscSettings");
        List.AddRow(SETTING_TEMPERATURE_SCALE, "UI/Settings/TemperatureScale", true);
        List.AddValue(SETTING_TEMPERATURE_SCALE, 0, "UI/Settings/Celsius");
        List.AddValue(SETTING_TEMPERATURE_SCALE, 1, "UI/Settings/Fahrenheit");
        List.SelectValue(SETTING_TEMPERATURE_SCALE, 0, false);
        List.AddRow(SETTING_LANGUAGE, "UI/Settings/Language", true);
        for (uint32_t slot = 0; slot < LANGUAGE_SLOTS; ++slot)
        {
            // Slots without an available language are skipped, but the row's value stays the slot
            // number rather than its position, because ApplySetting hands that same number to
            // SetLanguage.
            const char* name = gConfigHelper.GetLanguageNameIfAvailable(slot);
            if (!name)
                continue;
            char key[96];
            std::snprintf(key, sizeof(key), "UI/Settings/LanguageNames/%s", name);
            List.AddValue(SETTING_LANGUAGE, slot, key);
            GameConsole::Print(0, 0, "lang found: %d and %s, lang name: %s", int(slot), name, key);
        }
        List.SelectValue(SETTING_LANGUAGE, 0, false);

        if (RecordingRowWanted())
        {
            UIElement* rec = layout->CreateElementFromSubRecipe("SETTINGS_REC");
            if (rec)
            {
                layout->AddChild(rec);
                List.SetContainer(rec);
                if (gOstrakGameDelegate.IsPhoneLayout())
                    rec->SetVisible(true, true, true);
                else
                    rec->ApplyRecipePreset("REC", true, 0, 0, false, false, 0.0f);
                rec->BindButtonHandler("REC", this, &OnRecButton, UIEVENT_CLICK, 0, true);
                rec->BindButtonHandler("STOP", this, &OnStopButton, UIEVENT_CLICK, 0, true);
                rec->BindButtonHandler("EDIT", this, &OnEditButton, UIEVENT_CLICK, 0, true);
                RecordingState& state = GetRecordingState();
                // A panel built while a recording is running must offer STOP instead of REC.
                // Otherwise the row starts at zero with only REC enabled.
                if (state.TimerInitialised && state.Recording)
                {
                    EnableNamed(rec, "REC", false);
                    EnableNamed(rec, "STOP", true);
                    EnableNamed(rec, "EDIT", false);
                }
                else
                {
                    if (UITextBase* time = FindText(rec, "TIME_VALUE"))
                        time->SetText("00:00:00");
                    state.TimerInitialised = true;
                    EnableNamed(rec, "REC", true);
                    EnableNamed(rec, "STOP", false);
                    EnableNamed(rec, "EDIT", false);
                }
            }
        }
        static_cast<UILayout*>(layout)->RequestLayout();
    }

    BindGamepadButton(0, root->BindButtonHandler("BUTTON_APPLY", this, &OnApplyButton, UIEVENT_CLICK, 0, true));
    BindGamepadButton(1, root->BindButtonHandler("BUTTON_CANCEL", this, &OnCancelButton, UIEVENT_CLICK, 0, true));
    // The back handler takes the same path as the cancel button, so previewed volumes are restored
    // there too.
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelSettings::Cancel));

    UIElement* pane = root->FindElementByName("SettingScrollPane");
    if (pane && pane->IsUIScrollPane())
    {
        // The rows were created just above, so the pane has to stop any scrolling and measure its
        // content again.
        static_cast<UIScrollPane*>(pane)->RequestStopScroll();
        static_cast<UIScrollPane*>(pane)->RequestContentUpdate();
    }
}

// Adds a titled group to the layout and directs the following rows into it. If the category cannot
// be created, the function returns early and the list keeps its previous container.
void OstrakUIPanelSettings::AddCategory(const char* titleKey)
{
    UIElement* layout = Layout.Get();
    UIElement* category = layout ? layout->CreateElementFromSubRecipe("SETTINGS_CATEGORY") : nullptr;
    if (!category)
        return;
    if (layout->IsUILayout())
        layout->AddChild(category);
    category->DeleteChildren();
    // The title recipe is taken from the panel's root, not from the layout that supplies the
    // category.
    if (UIElement* root = GetRoot())
        if (UIElement* title = root->CreateElementFromSubRecipe("TITLE_ELEM"))
        {
            category->AddChild(title);
            if (UITextBase* text = FindText(title, "TITLE"))
                text->SetLocalizedText(titleKey);
        }
    if (category->IsUILayout())
        static_cast<UILayout*>(category)->RequestLayout();
    List.SetContainer(category);
}

void OstrakUIPanelSettings::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    List.SelectValue(SETTING_MUSIC_VOLUME, VolumeStep(gConfigHelper.GetMusicVolume()), true);
    List.SelectValue(SETTING_SFX_VOLUME, VolumeStep(gConfigHelper.GetSFXVolume()), true);
    // Any nonzero parameter counts as 1, since the row offers only the values 0 and 1.
    List.SelectValue(SETTING_PENCIL_EFFECT, LUAConfigHelper::GetCustomParam(0) != 0 ? 1 : 0, true);
    List.SelectValue(SETTING_TEMPERATURE_SCALE, LUAConfigHelper::GetCustomParam(1) != 0 ? 1 : 0, true);
    uint32_t language = gConfigHelper.GetLanguage();
    // Without a string manager the number is passed on unchanged.
    if ((language == LANGUAGE_AUTO_FIRST || language == LANGUAGE_AUTO_LAST) && gStringManager)
        language = gStringManager->GetCurrentLanguage();
    List.SelectValue(SETTING_LANGUAGE, language, true);
    List.ResetHighlight();

    UIElement* root = GetRoot();
    const bool recording = GameCenter::IsRecordingSupported();
    for (const char* name : {"BUTTON_APPLY", "BUTTON_CANCEL"})
        if (UIElement* button = root ? root->FindElementByName(name) : nullptr)
        {
            button->ApplyRecipePreset("ENABLED", true, 256, 0, false, false, 0.0f);
            if (recording)
                button->ApplyRecipePreset("REC", true, 0, 0, false, false, 0.0f);
        }
}

void OstrakUIPanelSettings::Update()
{
    OstrakUIPanel::Update();
    UpdateRecording();
}

// Completes the requests set by the REC and STOP handlers once the platform reports the new state,
// then refreshes the clock text.
void OstrakUIPanelSettings::UpdateRecording()
{
    if (!GameCenter::IsRecordingSupported())
        return;
    RecordingState& state = GetRecordingState();
    UIElement* root = GetRoot();
    // The start time is taken when recording is really running, not at the click, so the wait in
    // between is not counted.
    if (state.StartRequested && GameCenter::IsCurrentlyRecording())
    {
        state.StartRequested = false;
        EnableNamed(root, "STOP", true);
        state.Recording = true;
        state.Start = gEngineTimer.GetSystemTime();
    }
    // Recording stays set until the preview is available, so the clock keeps running between the
    // STOP click and that moment. Only then do REC and EDIT become usable.
    if (state.StopRequested && GameCenter::IsRecordingPreviewAvailable())
    {
        state.StopRequested = false;
        state.Recording = false;
        EnableNamed(root, "REC", true);
        EnableNamed(root, "EDIT", true);
    }
    if (state.Recording)
    {
        const Time elapsed = gEngineTimer.GetSystemTime() - state.Start;
        char text[32];
        // The integer division drops the started second, so the text changes on whole seconds.
        FormatRecordingTime(elapsed.Ticks / Timer::TicksPerSecondInteger, text, sizeof(text));
        if (UITextBase* time = FindText(root, "TIME_VALUE"))
            time->SetText(text);
    }
}

void OstrakUIPanelSettings::ProcessInput()
{
    OstrakUIPanel::ProcessInput();
    GameInput* input = gGame.Input;
    if (!input)
        return;
    const Vector stick = input->GetXControllerAnalogInput(CONTROLLERINDEX_ANY);
    // While latched, the stick must come back near the centre before any input counts, the d-pad
    // included. The test uses the squared length: 0.2 gives 0.04 and releases, 0.25 gives 0.0625
    // and does not. This limit lies below the 0.3 needed to move, so a stick hovering around 0.3
    // does not trigger repeatedly.
    if (List.IsStickLatched())
    {
        if (stick.x * stick.x + stick.y * stick.y + stick.z * stick.z < 0.05f)
            List.ReleaseStickLatch();
        return;
    }
    auto pressed = [input](uint32_t mask) { return input->IsXControllerKeyPressedForTheFirstTime(mask, CONTROLLERINDEX_ANY); };
    // One step at most per call, and vertical input wins over horizontal when the stick is held
    // diagonally.
    if (pressed(GamepadDevice::BUTTON_DPAD_UP) || stick.y > 0.3f)
        List.MoveHighlight(-1);
    else if (pressed(GamepadDevice::BUTTON_DPAD_DOWN) || stick.y < -0.3f)
        List.MoveHighlight(+1);
    else if (pressed(GamepadDevice::BUTTON_DPAD_LEFT) || stick.x < -0.3f)
        List.StepHighlightedRow(-1);
    else if (pressed(GamepadDevice::BUTTON_DPAD_RIGHT) || stick.x > 0.3f)
        List.StepHighlightedRow(+1);
}

// Decides both which rows are previewed in OnSettingValueChanged and which are restored in Cancel;
// sharing the test keeps the two in agreement.
bool OstrakUIPanelSettings::AppliesAtOnce(uint32_t id) { return id == SETTING_MUSIC_VOLUME || id == SETTING_SFX_VOLUME; }

void OstrakUIPanelSettings::OnSettingValueChanged(uint32_t id, uint32_t value)
{
    if (AppliesAtOnce(id))
        ApplySetting(id, value);
}

void OstrakUIPanelSettings::ClickElement(UIElement* element)
{
    if (OstrakPanelScreen* owner = GetOwner())
        owner->SimulateClick(element);
}

void OstrakUIPanelSettings::ApplySetting(uint32_t id, uint32_t value)
{
    // Only the volume cases use this: step 7 becomes 0.7, which VolumeStep turns back into 7. The
    // other cases take the raw value.
    const float v = float(value) / 10.0f;
    switch (id)
    {
    case SETTING_MUSIC_VOLUME:
        gConfigHelper.SetMusicVolume(v);
        // Storing the volume is not enough for a preview; the mixer channel has to be set as well.
        gOstrakMusicDirector.SetChannelFade(MUSIC_CHANNEL, v, 0.0f);
        break;
    case SETTING_SFX_VOLUME:
        gConfigHelper.SetSFXVolume(v);
        for (uint32_t channel = 0; channel <= LAST_SFX_CHANNEL; ++channel)
            gOstrakMusicDirector.SetChannelFade(channel, v, 0.0f);
        break;
    case SETTING_PENCIL_EFFECT:
        LUAConfigHelper::SetCustomParam(0, value);
        break;
    case SETTING_TEMPERATURE_SCALE:
        LUAConfigHelper::SetCustomParam(1, value);
        // The HUD may be absent, as when the settings are opened from the menu; when present it
        // must refresh to show the new scale.
        if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
            hud->UpdateTemperature();
        break;
    case SETTING_LANGUAGE:
        gConfigHelper.SetLanguage(value);
        break;
    default:
        break;
    }
}

void OstrakUIPanelSettings::Apply(void* argument)
{
    for (uint32_t id = 0; id < SETTING_ID_COUNT; ++id)
    {
        // The ids have gaps (2 to 4, 8 and 9 are unused here), so the loop skips those without a
        // row.
        if (!List.FindRow(id))
            continue;
        uint32_t applied = 0;
        const uint32_t current = List.GetValue(id, &applied);
        // Unchanged rows are not written. A volume that was already previewed may be set again to
        // the same value, which changes nothing.
        if (current != applied)
            ApplySetting(id, current);
    }
    // Saved once after the loop, so one write covers all changed rows; Cancel does not save.
    gConfigHelper.SaveConfig();
    BeginClose(argument);
}

void OstrakUIPanelSettings::Cancel(void* argument)
{
    // Only the rows heard at once were applied while they changed: they go
    // back; the others (the language above all) were never touched.
    for (uint32_t id = 0; id < SETTING_ID_COUNT; ++id)
    {
        if (!List.FindRow(id) || !AppliesAtOnce(id))
            continue;
        uint32_t applied = 0;
        const uint32_t current = List.GetValue(id, &applied);
        // ApplySetting is called with the applied value, which resets both the configuration and
        // the mixer channels.
        if (current != applied)
            ApplySetting(id, applied);
    }
    BeginClose(argument);
}

void OstrakUIPanelSettings::OnApplyButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    // The cast holds because Init binds these handlers with this panel as their agent.
    static_cast<OstrakUIPanelSettings*>(panel)->Apply(nullptr);
}

void OstrakUIPanelSettings::OnCancelButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelSettings*>(panel)->Cancel(nullptr);
}

void OstrakUIPanelSettings::OnRecButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    GameCenter::StartGameplayRecording();
    GetRecordingState().StartRequested = true;
    // REC is disabled at once so that a second click cannot request another start; STOP follows in
    // UpdateRecording when recording really runs.
    EnableNamed(static_cast<OstrakUIPanelSettings*>(panel)->GetRoot(), "REC", false);
}

void OstrakUIPanelSettings::OnStopButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    GameCenter::StopGameplayRecording();
    GetRecordingState().StopRequested = true;
    // Both REC and STOP stay disabled until UpdateRecording sees the preview.
    EnableNamed(static_cast<OstrakUIPanelSettings*>(panel)->GetRoot(), "STOP", false);
}

void OstrakUIPanelSettings::OnEditButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)panel;
    (void)event;
    GameCenter::DisplayGameplayRecording();
}
