/*
 * Runs a radio receiver panel around one dial value, CurrentFrequency, kept in 0..1. Step buttons,
 * the dragged knob and the gamepad stick all move that value, and each move carries the director's
 * volume, the needle and the light along. Releasing a step button, turning the knob, switching the
 * band or opening the panel calls OnTuningChanged, which restarts a rest timer. Once Update sees
 * the dial untouched for HEAR_DELAY, it marks the station's broadcast as heard and rebuilds the
 * log from the global state. Open takes the screen's modal slot and may start the radio;
 * BeginClose undoes both.
 */
#include "Ostrak/UI/OstrakUIPanelRadio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
// One override serves all radio panels, since it belongs to the file and not to a panel.
OstrakUIPanelRadio::ClockFunction gRadioPanelClock = nullptr;

// Real time: the panel holds the game's clocks while it is open.
double Now()
{
    if (gRadioPanelClock)
        return gRadioPanelClock();
    // The division is done in double, so the result keeps fractions of a second; the step sweep
    // and the rest delay both depend on them.
    Time now;
    now.LoadHardwareTime();
    return double(now.Ticks) / Timer::TicksPerSecond;
}
// The string slot of the language in use.
constexpr uint32_t CURRENT_LANGUAGE = 14;

// "<localised UI/Day> <day> ": the day a broadcast was heard.
std::u16string DayText(int32_t day)
{
    const char16_t* label =
        gStringManager ? gStringManager->GetStringForLanguage("UI/Day", 2, 2, CURRENT_LANGUAGE, nullptr, true, false)
                       : nullptr;
    // Without a string manager or a translation the key itself is shown: day 3 then reads "UI/Day
    // 3 ", with the trailing space from the number format.
    std::u16string text = label ? std::u16string(label) : std::u16string(u"UI/Day");
    // The longest 32-bit day, " -2147483648 ", takes 13 characters and the terminator, so it fits.
    char number[24];
    std::snprintf(number, sizeof(number), " %d ", static_cast<int>(day));
    // Digits, minus and space are plain ASCII, so widening each char gives the right UTF-16 unit.
    for (const char* c = number; *c; ++c)
        text += char16_t(*c);
    return text;
}

// Shows a key's translation. A SetLocalizedText result of 0 is taken as no translation, and the
// key is then shown as plain text. A null or empty key clears the element; a null element or one
// that holds no text is left alone.
void SetTextKey(UIElement* element, const char* key)
{
    if (!element || !element->IsUITextBase())
        return;
    UITextBase* text = static_cast<UITextBase*>(element);
    if (!key || !*key)
        text->SetText("");
    else if (text->SetLocalizedText(key) == 0)
        text->SetText(key);
}
}  // namespace

void OstrakUIPanelRadio::SetClock(ClockFunction clock) { gRadioPanelClock = clock; }

void OstrakUIPanelRadio::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    // The dial goes to the middle of the scale here and not in Open, so a value set later stays
    // from one opening to the next.
    CurrentFrequency = 0.5f;
    FmSelected = true;
    TuningChanged = false;
    if (!root)
        return;
    // The switch starts on FM: a click on its FM position, before the
    // switch's handler listens, so the director is not told yet.
    if (UIElement* fm = root->FindElementByName("ModulationButton"))
        SimulateClick(fm);
    root->BindButtonHandler("BUTTON_EXIT", this, &OnExitButton, UIEVENT_ACTION, 0, true);
    BindGamepadButton(1, root->FindElementByName("BUTTON_EXIT"));
    for (const char* step : {"UpRangeButton", "DownRangeButton"})
    {
        root->BindButtonHandler(step, this, &OnStepPressed, UIEVENT_ONPRESS, 0, false);
        root->BindButtonHandler(step, this, &OnStepReleased, UIEVENT_ONUNPRESS, 0, false);
    }
    root->BindButtonHandler("ModulationButton", this, &OnModulationChanged, UIEVENT_ONSELECTIONCHANGED, 0, false);
    root->BindButtonHandler("RotateButton", this, &OnKnobPressed, UIEVENT_ONPRESS, 0, false);
    KnobAngle = 0.0f;
    // SetLight acts on changes only, so with 0 here a first signal of 0 applies no preset.
    LightState = 0;
    if (UIElement* pane = root->FindElementByName("LogPanel"))
        if (pane->IsUIScrollPane())
            AddWheelElement(pane);
    // The log's rows are made from the layout's sub-recipes; the examples
    // the recipe shows in it are taken out.
    if (UIElement* layout = root->FindElementByName("LogLayout"))
        for (const char* example : {"LogHeader", "LogEntry"})
            if (UIElement* row = layout->FindElementByName(example))
            {
                // The row leaves the layout before it is released, so the layout is not left
                // holding a released child.
                layout->RemoveChild(row);
                row->Release();
            }
}

UIElement* OstrakUIPanelRadio::FindElement(const char* name) const
{
    UIElement* root = GetRoot();
    return root ? root->FindElementByName(name) : nullptr;
}

// Starts the sweep's time at the press. Update moves the dial by the time since LastChangeTime, so
// after 3 idle seconds the first step would otherwise jump by 0.3 of the scale.
void OstrakUIPanelRadio::OnStepPressed(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelRadio*>(panel)->LastChangeTime = Now();
}

// The sweep in Update does not touch the highlight or set TuningChanged. The release does it, so
// the wait for the broadcast begins when the button comes up.
void OstrakUIPanelRadio::OnStepReleased(SafePointerRoot* panel, const UIEvent&)
{
    if (panel)
        static_cast<OstrakUIPanelRadio*>(panel)->OnTuningChanged();
}

// Takes the band from the button's own state, not from the event. Channel 0 is FM and 1 is AM, and
// a missing button counts as AM. The dial stays where it is, but the wait for a broadcast starts
// again because the band has changed.
void OstrakUIPanelRadio::OnModulationChanged(SafePointerRoot* panel, const UIEvent&)
{
    OstrakUIPanelRadio* radio = static_cast<OstrakUIPanelRadio*>(panel);
    if (!radio)
        return;
    UIElement* button = radio->FindElement("ModulationButton");
    radio->FmSelected = button && button->IsSelected();
    gOstrakMusicDirector.SetRadioChannel(radio->FmSelected ? 0u : 1u);
    radio->SetLight(gOstrakGlobalState.GetRadioSignal(radio->CurrentFrequency));
    radio->OnTuningChanged();
}

// The stored centre changes only on success, so after a failure the last known one stays in use,
// at first the middle of the screen.
bool OstrakUIPanelRadio::FindKnobCentre()
{
    UIElement* knob = FindElement("RotateButton");
    OstrakPanelScreen* screen = GetOwner();
    Vector centre;
    if (!knob || !screen || !screen->GetSelectionCandidateCenter(knob->GetId(), centre))
        return false;
    KnobCentreX = centre.x;
    KnobCentreY = centre.y;
    return true;
}

namespace
{
constexpr float kDegrees = 57.29577951308232f;

// An aspect of 0, the field's default, asks the game for the screen's real one.
float ScreenAspect(float aspect)
{
    return aspect > 0.0f ? aspect : gGame.GetScreenAspect();
}
}  // namespace

// Notes the angle at which the knob was taken, so the first DragKnob measures from there and the
// knob does not jump to the finger. Both x values are multiplied by the aspect so that a distance
// across counts the same as one down; without that a circular move would give uneven angles. The
// caller must have set the knob's centre first.
void OstrakUIPanelRadio::GrabKnob(uint64_t touch, float x, float y)
{
    const float ratio = ScreenAspect(Aspect);
    Dragging = true;
    DragTouch = touch;
    DragAngle = std::atan2(y - KnobCentreY, x * ratio - KnobCentreX * ratio) * kDegrees;
}

// Returns the turn since the last call and stores the new angle, so it must be called once per
// move. With y pointing down, a clockwise move gives a negative result, which RotateKnob turns
// into a higher dial value.
float OstrakUIPanelRadio::DragKnob(float x, float y)
{
    const float ratio = ScreenAspect(Aspect);
    const float dx = x * ratio - KnobCentreX * ratio, dy = y - KnobCentreY;
    const float angle = std::atan2(dy, dx) * kDegrees;
    float delta = DragAngle - angle;
    // atan2 jumps between 180 and -180 on the left of the centre. A move from 170 to -170 gives
    // 340 here, which becomes the true turn of -20.
    while (delta > 180.0f)
        delta -= 360.0f;
    while (delta < -180.0f)
        delta += 360.0f;
    DragAngle = angle;
    // Near the centre a small move is a wide angle: it turns the knob less.
    const float distance = std::sqrt(dx * dx + dy * dy);
    // At distance 0.05 the weight is 0.5, so a 20 degree move turns the knob by 10; exactly on the
    // centre it turns by nothing.
    const float weight = distance > 0.1f ? 1.0f : distance / 0.1f;
    return weight * delta;
}

void OstrakUIPanelRadio::ApplyStick(const Vector& stick, float seconds)
{
    // Small drift of a resting stick is ignored. Each turn that is used restarts the wait for the
    // broadcast, so without this limit a drifting stick could keep a station from ever being
    // heard.
    if (std::fabs(stick.x) > 0.1f)
        RotateKnob(seconds * stick.x * -90.0f);
    if (stick.y != 0.0f)
        if (UIElement* pane = FindElement("LogPanel"))
            if (pane->IsUIScrollPane())
                static_cast<UIScrollPane*>(pane)->ScrollBy(Vector(0.0f, stick.y * seconds * 100.0f, 0.0f, 0.0f));
}

// Begins a drag only while the touch still has a position. The centre is looked up before the grab
// because GrabKnob measures its starting angle from it.
void OstrakUIPanelRadio::OnKnobPressed(SafePointerRoot* panel, const UIEvent& event)
{
    OstrakUIPanelRadio* radio = static_cast<OstrakUIPanelRadio*>(panel);
    float x = 0.0f, y = 0.0f;
    if (!radio || !ActiveTouchTable::GetTouchPosition(event.TouchId, x, y))
        return;
    radio->FindKnobCentre();
    radio->GrabKnob(event.TouchId, x, y);
}

// A step of 0.5 s moves the dial by 0.05. From 0.98 going up it stops at 1.
float OstrakUIPanelRadio::StepDial(float dial, double seconds, bool up)
{
    const float change = static_cast<float>(seconds / 10.0);
    if (up)
        return dial + change > 1.0f ? 1.0f : dial + change;
    return dial - change < 0.0f ? 0.0f : dial - change;
}

// A turn of -90 at speed 1 asks for +0.25. From dial 0.9 the target is 1.15, of which 0.15 is too
// much, so the factor is 0.4: 36 degrees are used and the dial ends on 1. At the low end, +180
// from 0.2 uses 72. While the dial is within 0..1 a change of 0 never reaches the divisions.
float OstrakUIPanelRadio::TurnKnob(float& dial, float& knobAngle, float angle, float rotationSpeed)
{
    float change = angle / -360.0f * rotationSpeed;
    const float target = dial + change;
    if (target > 1.0f)
    {
        // Only the part of the turn that reaches the scale's end is used.
        const float factor = 1.0f - (target - 1.0f) / change;
        angle *= factor;
        dial = 1.0f;
    }
    else if (target < 0.0f)
    {
        const float factor = 1.0f - target / change;
        angle *= factor;
        dial = 0.0f;
    }
    else
        dial = target;
    // Positive angles lower both the dial and the knob's angle, so the two keep turning the same
    // way.
    knobAngle -= angle;
    return angle;
}

// Taking off the floor, and not just the whole part, keeps the fraction in 0..1 for negative
// angles too: 450 and -90 both give 0.5, and 180 gives 1.
float OstrakUIPanelRadio::BlinkAlpha(float knobAngle)
{
    float turn = knobAngle / 360.0f;
    turn -= std::floor(turn);
    return 1.0f - 2.0f * std::fabs(turn - 0.5f);
}

// Dial 0.25 puts the needle at 142.5 units. With a duration above 0 it glides there; otherwise it
// is placed at once.
void OstrakUIPanelRadio::PlaceNeedle(float seconds)
{
    UIElement* needle = FindElement("RangeValue");
    if (!needle)
        return;
    const Vector place(CurrentFrequency * SCALE_LENGTH, 0.0f, 0.0f, 1.0f);
    if (seconds > 0.0f)
        needle->Move(place, 0, 0, seconds);
    else
        needle->SetPosition(place);
}

// The path shared by finger and stick. TurnKnob changes the dial and the knob's angle first, since
// everything after it reads the new values.
void OstrakUIPanelRadio::RotateKnob(float angle)
{
    const float used = TurnKnob(CurrentFrequency, KnobAngle, angle, gOstrakRadioConfig.RotationSpeed);
    gOstrakMusicDirector.SetRadioVolume(CurrentFrequency);
    PlaceNeedle(0.0f);
    if (UIElement* blink = FindElement("RotateButtonBlink"))
        blink->SetColor(Vector(1.0f, 1.0f, 1.0f, BlinkAlpha(KnobAngle)));
    // A finger resting on the knob gives a turn of 0 in each frame. Skipping that lets the rest
    // delay run out, so a station can be heard while the knob is still held.
    if (used != 0.0f)
        OnTuningChanged();
    SetLight(gOstrakGlobalState.GetRadioSignal(CurrentFrequency));
    if (UIElement* knob = FindElement("RotateButton"))
        knob->SetRotationZ(KnobAngle);
}

// Does nothing when the signal is the same. Update calls it on every step of a sweep, and without
// that check a blinking light would get its two presets again each time.
void OstrakUIPanelRadio::SetLight(int signal)
{
    if (signal == LightState)
        return;
    LightState = signal;
    UIElement* light = FindElement("LIGHT");
    if (!light)
        return;
    // A blink repeats until it is taken off: a steady light ends it first.
    if (signal != 1)
        light->RemoveAllActions(0);
    if (signal == 2)
        light->ApplyRecipePreset("LIGHT_ON", true, 0, 0, false, false, 0.0f);
    else if (signal == 0)
        light->ApplyRecipePreset("LIGHT_OFF", true, 0, 0, false, false, 0.0f);
    else
    {
        // On the system clock, repeating: the light blinks.
        light->ApplyRecipePreset("LIGHT_OFF", true, 0x28, 0, false, false, 0.2f);
        light->ApplyRecipePreset("LIGHT_ON", true, 0x28, 0, false, false, 0.2f);
    }
}

// Brings the rows in line with the heard broadcasts. Existing rows are kept and given the text of
// whatever record now has their index, so a new record at the front shifts all texts down and adds
// one pair of rows at the end. Only a log that has become shorter is torn down first.
void OstrakUIPanelRadio::RebuildLog()
{
    DynArray<OstrakRadioLogEntry> records;
    gOstrakGlobalState.CollectRadioLog(records);
    GameConsole::Print(1, 4, "Radio: the log holds %d record(s)", records.Size());
    const int needed = records.Size() * 4;
    UIElement* pane = FindElement("LogPanel");
    UIScrollPane* scroll = pane && pane->IsUIScrollPane() ? static_cast<UIScrollPane*>(pane) : nullptr;
    if (LogElements.Size() > needed)
    {
        // A shorter log (a new game): every row is made again.
        for (const SafePointer<UIElement>& element : LogElements)
            if (UIElement* row = element.Get())
                if (UIElement* parent = row->GetParent())
                {
                    parent->RemoveChild(row);
                    row->Release();
                }
        LogElements.Reset();
        if (scroll)
        {
            scroll->RequestStopScroll();
            scroll->UpdateTotalSize();
        }
    }
    // Empty slots are added first, so the loop below can index all four slots of each record and
    // fill in what is missing.
    while (LogElements.Size() < needed)
        LogElements.Add(SafePointer<UIElement>());
    UIElement* layout = FindElement("LogLayout");
    for (int k = 0; k < records.Size(); ++k)
    {
        const OstrakRadioLogEntry& record = records[k];
        // An empty slot means the row was never made or no longer exists; both cases make a new
        // one. The day and station labels are looked up inside the new header and may be null,
        // which the code below allows for.
        if (!LogElements[4 * k].Get() && layout)
            if (UIElement* header = layout->CreateElementFromSubRecipe("LogHeader"))
            {
                layout->AddChild(header);
                header->SetVisible(true, true, true);
                LogElements[4 * k] = SafePointer<UIElement>(header);
                LogElements[4 * k + 1] = SafePointer<UIElement>(header->FindElementByName("LogHeaderDay"));
                LogElements[4 * k + 2] = SafePointer<UIElement>(header->FindElementByName("LogChannelName"));
            }
        if (!LogElements[4 * k + 3].Get() && layout)
            if (UIElement* entry = layout->CreateElementFromSubRecipe("LogEntry"))
            {
                layout->AddChild(entry);
                entry->SetVisible(true, true, true);
                LogElements[4 * k + 3] = SafePointer<UIElement>(entry);
            }
        // Today's entries are drawn black and those of earlier days grey. Entry colours are set
        // again on each rebuild, because a row may now carry another record.
        const bool today = record.Day == static_cast<int32_t>(gOstrakGlobalState.CurrentDay);
        const float grey = 0.49803922f;
        // Header and entry get the y values 2k and 2k + 1, so a record's two rows stay next to
        // each other: record 3 has 6 and 7.
        if (UIElement* header = LogElements[4 * k].Get())
            header->SetPositionXYZ(0.0f, float(2 * k), 0.0f);
        if (UIElement* entry = LogElements[4 * k + 3].Get())
        {
            entry->SetColor(today ? Vector(0.0f, 0.0f, 0.0f, 1.0f) : Vector(grey, grey, grey, 1.0f));
            entry->SetPositionXYZ(0.0f, float(2 * k + 1), 0.0f);
            SetTextKey(entry, record.Text.GetTextSafe());
        }
        if (UIElement* day = LogElements[4 * k + 1].Get())
            if (day->IsUITextBase())
                static_cast<UITextBase*>(day)->SetTextWide(DayText(record.Day).c_str());
        SetTextKey(LogElements[4 * k + 2].Get(), record.Title.GetTextSafe());
    }
    if (layout && layout->IsUILayout())
        static_cast<UILayout*>(layout)->RequestLayout();
    if (scroll)
        scroll->UpdateTotalSize();
}

void OstrakUIPanelRadio::OnExitButton(SafePointerRoot* panel, const UIEvent& event)
{
    OstrakUIPanelRadio* radio = static_cast<OstrakUIPanelRadio*>(panel);
    // The result is stored before closing starts, so GetResult already returns it if the close
    // asks for it.
    radio->Result = event.UserValue;
    radio->BeginClose(nullptr);
}

void OstrakUIPanelRadio::Open(OstrakUIPanelParams* params)
{
    // The receiver takes every touch on its screen: a press beside it
    // flashes it and goes no further.
    if (UIElement* root = GetRoot())
    {
        root->SetModal(2);
        // It was shown before it became modal: the screen takes it as its
        // modal element now, as it would on a later show.
        if (OstrakPanelScreen* owner = GetOwner())
            owner->SetModalElement(root);
    }
    // The class name is checked before the cast. With no parameters, or those of another class,
    // the radio is not started and RadioOn stays false, so BeginClose leaves the director's mode
    // alone.
    if (params && std::strcmp(params->GetClassName(), "OstrakUIPanelRadioParams") == 0)
    {
        gOstrakMusicDirector.StartRadio(static_cast<OstrakUIPanelRadioParams*>(params)->RadioItem);
        RadioOn = true;
        // The band the switch shows: AM unless its FM position is selected.
        gOstrakMusicDirector.SetRadioChannel(IsFmShown() ? 0u : 1u);
        gOstrakMusicDirector.SetRadioVolume(CurrentFrequency);
    }
    // The needle "RangeValue" stands over the dial value on the 570-unit
    // scale, the knob turned two turns over the whole scale.
    KnobAngle = CurrentFrequency * 720.0f;
    PlaceNeedle(0.0f);
    if (UIElement* knob = FindElement("RotateButton"))
        knob->SetRotationZ(KnobAngle);
    RebuildLog();
    // Counts as a dial change, so the station already tuned in is heard after the rest delay
    // without the player touching anything.
    OnTuningChanged();
    SetLight(gOstrakGlobalState.GetRadioSignal(CurrentFrequency));
    OstrakUIPanel::Open(params);
    // The log opens where it starts, not gliding on from the last visit.
    for (const char* name : {"LogPanel", "RADIO_SCROLL"})
        if (UIElement* pane = FindElement(name))
            if (pane->IsUIScrollPane())
                static_cast<UIScrollPane*>(pane)->RequestStopScroll();
}

bool OstrakUIPanelRadio::IsFmShown() const
{
    UIElement* fm = FindElement("ModulationButton");
    return fm ? fm->IsSelected() : FmSelected;
}

// Restarts the rest delay and clears the last broadcast from the highlight, so its text does not
// stay up over another station.
void OstrakUIPanelRadio::OnTuningChanged()
{
    LastChangeTime = Now();
    TuningChanged = true;
    ShowText("HighlightEntry", "Radio/NoChannel");
    ShowText("HighlightHeader", nullptr);
    ShowText("HighlightChannelName", nullptr);
}

// Marks the broadcast first and shows it only if that succeeds. On false the "Radio/NoChannel"
// text set by OnTuningChanged stays.
bool OstrakUIPanelRadio::HearStationAtDial()
{
    const OstrakRadioChannel* channel = gOstrakGlobalState.GameSetup.FindChannelAtFrequency(CurrentFrequency);
    if (!channel || !gOstrakGlobalState.MarkRadioEventHeard(channel->Name))
        return false;
    if (UIElement* header = FindElement("HighlightHeader"))
        if (header->IsUITextBase())
            static_cast<UITextBase*>(header)->SetTextWide(
                DayText(static_cast<int32_t>(gOstrakGlobalState.CurrentDay)).c_str());
    ShowText("HighlightChannelName", channel->NameLocalized.GetTextSafe());
    ShowText("HighlightEntry", gOstrakGlobalState.GetCurrentRadioEventText(channel->Name).GetTextSafe());
    GameConsole::Print(1, 4, "Radio: %s heard at %.3f", channel->Name.GetTextSafe(),
                       static_cast<double>(CurrentFrequency));
    return true;
}

void OstrakUIPanelRadio::Update()
{
    // A held step button sweeps the dial from the last moment it moved.
    UIElement* down = FindElement("DownRangeButton");
    UIElement* up = FindElement("UpRangeButton");
    const bool downHeld = down && down->IsPressed();
    const bool upHeld = up && up->IsPressed();
    // Down is handled before up. With both held, down uses up the elapsed time and up finds almost
    // none left, unless the dial is already at 0.
    for (int direction = 0; direction < 2; ++direction)
    {
        const bool held = direction == 0 ? downHeld : upHeld;
        if (!held || (direction == 0 ? CurrentFrequency <= 0.0f : CurrentFrequency >= 1.0f))
            continue;
        // The time is read once and stored, so no part of it is lost or counted twice between two
        // steps.
        const double now = Now();
        const double seconds = now - LastChangeTime;
        LastChangeTime = now;
        CurrentFrequency = StepDial(CurrentFrequency, seconds, direction == 1);
        gOstrakMusicDirector.SetRadioVolume(CurrentFrequency);
        // The glide lasts half as long as the step just made, so at a steady frame rate the needle
        // arrives before the next one.
        PlaceNeedle(static_cast<float>(seconds * 0.5));
        SetLight(gOstrakGlobalState.GetRadioSignal(CurrentFrequency));
    }
    if (!downHeld && !upHeld && TuningChanged && Now() - LastChangeTime > HEAR_DELAY)
    {
        GameConsole::Print(1, 4, "Radio: tuned to %.3f; the director plays channel %u at %.3f",
                           static_cast<double>(CurrentFrequency), gOstrakMusicDirector.GetRadioChannel(),
                           static_cast<double>(gOstrakMusicDirector.GetRadioDial()));
        // The log is collected from what is marked as heard, so it is rebuilt only after a station
        // has been.
        if (HearStationAtDial())
            RebuildLog();
        // Cleared whether or not a station was found, so one rest of the dial leads to one
        // attempt.
        TuningChanged = false;
    }
    if (Dragging)
    {
        float x = 0.0f, y = 0.0f;
        // A touch without a position has ended, and that is how the drag finds out about the
        // release; no handler is bound for it.
        if (ActiveTouchTable::GetTouchPosition(DragTouch, x, y))
            RotateKnob(DragKnob(x, y));
        else
        {
            // Let go: the knob's angle comes back into one turn.
            Dragging = false;
            if (KnobAngle > 360.0f)
                KnobAngle -= 360.0f;
            else if (KnobAngle < 0.0f)
                KnobAngle += 360.0f;
        }
    }
    if (gGame.Input)
        ApplyStick(gGame.Input->GetXControllerAnalogInput(), gGame.SmoothFrameTime);
    OstrakUIPanel::Update();
}

// Shared by BeginClose and OnHidden, so the modal slot is given back either way.
void OstrakUIPanelRadio::ReleaseModal()
{
    if (UIElement* root = GetRoot())
        root->SetModal(0);
    if (OstrakPanelScreen* owner = GetOwner())
        owner->SetModalElement(nullptr);
}

void OstrakUIPanelRadio::BeginClose(void* argument)
{
    ReleaseModal();
    OstrakUIPanel::BeginClose(argument);
    Dragging = false;
    if (RadioOn)
    {
        // Cleared before the call so that a second close does not switch the director's mode
        // again.
        RadioOn = false;
        gOstrakMusicDirector.SetRadioMode();
    }
    // A broadcast heard meanwhile may leave a comment: the selected dweller
    // says it, once.
    NameString& comment = gOstrakGlobalState.GameSetup.PendingRadioComment;
    if (!comment.IsEmpty())
    {
        // With no dweller selected nobody speaks, but the comment is still dropped below. It is a
        // reference into the global state, so it has to be spoken before it is emptied.
        OstrakDwellerSelection* selection = gOstrakGameDelegate.GetFocusData();
        if (OstrakGameEntity* dweller = selection ? selection->GetSelected() : nullptr)
            dweller->Speak(comment, nullptr);
        comment = NameString();
    }
    // The radio has been listened to: the HUD's notice of a new message goes.
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowNewRadioMessageText(false, 1.0f);
}

// Follows the same rules as SetTextKey, for an element found by name under the panel's root.
void OstrakUIPanelRadio::ShowText(const char* name, const char* key)
{
    UIElement* root = GetRoot();
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    if (!element || !element->IsUITextBase())
        return;
    UITextBase* text = static_cast<UITextBase*>(element);
    if (!key || !*key)
        text->SetText("");
    else if (text->SetLocalizedText(key) == 0)
        text->SetText(key);
}
