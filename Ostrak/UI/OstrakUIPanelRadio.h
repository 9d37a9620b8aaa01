// OstrakUIPanelRadio: the shelter's radio receiver, a panel built twice by
// the in-game state ("Radio", and "Radio_KV" for the story scenario). The
// player tunes a dial value between 0 and 1; the story's mornings set it
// directly. Opening turns the radio on at the dial (the music director plays
// what is tuned in) and places the needle "RangeValue" over it; once the
// dial has rested for half a second the station's broadcast there is heard
// (marked in the global state) and shown in "HighlightEntry" with the
// station's name in "HighlightChannelName"; closing ("BUTTON_EXIT", gamepad
// action 1, or back) turns the radio off. This form has no tuning controls
// and no radio log yet. Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelRadio : public OstrakUIPanel
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    void BeginClose(void* argument) override;
    uint64_t GetResult() override { return Result; }

    // The dial value, clamped to 0..1; kept between openings.
    void SetCurrentFrequency(float frequency)
    {
        CurrentFrequency = frequency < 0.0f ? 0.0f : frequency > 1.0f ? 1.0f : frequency;
    }
    float GetCurrentFrequency() const { return CurrentFrequency; }
    bool IsFmSelected() const { return FmSelected; }
    // A dial change waits to be heard.
    bool IsTuningChanged() const { return TuningChanged; }

    // The scale's length in UI units: dial 1 puts the needle at its end.
    static constexpr float SCALE_LENGTH = 570.0f;
    // The seconds the dial must rest before its station is heard.
    static constexpr double HEAR_DELAY = 0.5;
    // Tests: the clock in seconds (null: the real clock).
    typedef double (*ClockFunction)();
    static void SetClock(ClockFunction clock);

private:
    static void OnExitButton(SafePointerRoot* panel, const UIEvent& event);
    // The dial moved: the highlight shows "no station" until it is heard.
    void OnTuningChanged();
    // The station at the dial hears its broadcast; false when none airs.
    bool HearStationAtDial();
    void ShowText(const char* name, const char* key);

    float CurrentFrequency = 0.5f;
    bool FmSelected = true;
    bool TuningChanged = false;
    // Open turned the radio on; the close turns it off once.
    bool RadioOn = false;
    double LastChangeTime = 0.0;
    uint64_t Result = 0;
};
