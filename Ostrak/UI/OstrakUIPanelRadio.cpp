#include "Ostrak/UI/OstrakUIPanelRadio.h"

#include <cstring>

#include "Core/Timer.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace
{
OstrakUIPanelRadio::ClockFunction gRadioPanelClock = nullptr;

// Real time: the panel holds the game's clocks while it is open.
double Now()
{
    if (gRadioPanelClock)
        return gRadioPanelClock();
    Time now;
    now.LoadHardwareTime();
    return double(now.Ticks) / Timer::TicksPerSecond;
}
}  // namespace

void OstrakUIPanelRadio::SetClock(ClockFunction clock) { gRadioPanelClock = clock; }

void OstrakUIPanelRadio::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    CurrentFrequency = 0.5f;
    FmSelected = true;
    TuningChanged = false;
    if (!root)
        return;
    root->BindButtonHandler("BUTTON_EXIT", this, &OnExitButton, UIEVENT_ACTION, 0, true);
    BindGamepadButton(1, root->FindElementByName("BUTTON_EXIT"));
}

void OstrakUIPanelRadio::OnExitButton(SafePointerRoot* panel, const UIEvent& event)
{
    OstrakUIPanelRadio* radio = static_cast<OstrakUIPanelRadio*>(panel);
    radio->Result = event.UserValue;
    radio->BeginClose(nullptr);
}

void OstrakUIPanelRadio::Open(OstrakUIPanelParams* params)
{
    if (params && std::strcmp(params->GetClassName(), "OstrakUIPanelRadioParams") == 0)
    {
        gOstrakMusicDirector.TurnRadioOn();
        RadioOn = true;
        // The director's band is AM when the FM position is not selected.
        gOstrakMusicDirector.SelectRadioBand(!FmSelected);
        gOstrakMusicDirector.SetRadioTuning(CurrentFrequency);
    }
    // The needle "RangeValue" stands over the dial value on the 570-unit scale.
    if (UIElement* root = GetRoot())
        if (UIElement* needle = root->FindElementByName("RangeValue"))
            needle->SetPosition(Vector(CurrentFrequency * SCALE_LENGTH, 0.0f, 0.0f, 1.0f));
    OnTuningChanged();
    OstrakUIPanel::Open(params);
}

void OstrakUIPanelRadio::OnTuningChanged()
{
    LastChangeTime = Now();
    TuningChanged = true;
    ShowText("HighlightEntry", "Radio/NoChannel");
    ShowText("HighlightHeader", nullptr);
    ShowText("HighlightChannelName", nullptr);
}

bool OstrakUIPanelRadio::HearStationAtDial()
{
    const OstrakRadioChannel* channel = gOstrakGlobalState.GameSetup.FindChannelAtFrequency(CurrentFrequency);
    if (!channel || !gOstrakGlobalState.HearRadioEvent(channel->Name))
        return false;
    ShowText("HighlightChannelName", channel->NameLocalized.GetTextSafe());
    ShowText("HighlightEntry", gOstrakGlobalState.GetRadioEventText(channel->Name).GetTextSafe());
    return true;
}

void OstrakUIPanelRadio::Update()
{
    if (TuningChanged && Now() - LastChangeTime > HEAR_DELAY)
    {
        HearStationAtDial();
        TuningChanged = false;
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelRadio::BeginClose(void* argument)
{
    OstrakUIPanel::BeginClose(argument);
    if (RadioOn)
    {
        RadioOn = false;
        gOstrakMusicDirector.TurnRadioOff();
    }
}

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
