// OstrakUIPanelRadio: the shelter's radio receiver, a panel built twice by
// the in-game state ("Radio", and "Radio_KV" for the story scenario). The
// player tunes a dial value between 0 and 1; the story's mornings set it
// directly. Opening turns the radio on at the dial (the music director plays
// what is tuned in) and places the needle "RangeValue" over it; once the
// dial has rested for half a second the station's broadcast there is heard
// (marked in the global state) and shown in "HighlightEntry" with the
// station's name in "HighlightChannelName" and entered in the radio log
// ("LogLayout", made from its "LogHeader" and "LogEntry" rows). Holding
// "UpRangeButton" or "DownRangeButton" sweeps the dial (the whole scale in
// 10 s); the switch's FM position "ModulationButton" (selected from the
// start) and its AM position tune the director to FM or AM; "LIGHT" is on
// over a station's band, blinks on its fade slopes and is off elsewhere. The
// knob "RotateButton" turns the dial as the finger that grabbed it circles
// its centre, or with a gamepad's stick, which also scrolls the log. While
// open the receiver is its screen's modal element. Closing ("BUTTON_EXIT",
// gamepad action 1, or back) turns the radio off, the selected dweller
// speaks the comment of a broadcast heard meanwhile, and the HUD's notice of
// a new radio message goes. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelRadio : public OstrakUIPanel
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    void BeginClose(void* argument) override;
    // Put away without a close (a script going back over it): the receiver
    // gives up its modal hold, which would take the next panel's presses.
    void OnHidden() override { ReleaseModal(); }
    uint64_t GetResult() override { return Result; }

    // The dial value, clamped to 0..1; kept between openings.
    void SetCurrentFrequency(float frequency)
    {
        CurrentFrequency = frequency < 0.0f ? 0.0f : frequency > 1.0f ? 1.0f : frequency;
    }
    float GetCurrentFrequency() const { return CurrentFrequency; }
    bool IsFmSelected() const { return FmSelected; }
    // The switch shows FM: its FM position is selected (the field above
    // without the switch).
    bool IsFmShown() const;
    // A dial change waits to be heard.
    bool IsTuningChanged() const { return TuningChanged; }
    float GetKnobAngle() const { return KnobAngle; }
    // 0 off, 1 blinking, 2 on.
    int GetLightState() const { return LightState; }
    // Turns the knob by the angle in degrees (positive turns the dial down):
    // the dial follows, the needle, the knob's blink and the light with it.
    void RotateKnob(float angle);

    // The knob is grabbed by the touch (its key) at the point (unit square,
    // y down) around the knob's centre; released when that touch is up.
    void GrabKnob(uint64_t touch, float x, float y);
    bool IsDraggingKnob() const { return Dragging; }
    // The knob's turn for a move of the dragging touch to (x, y): the angle
    // (degrees) from the last point, weighted down within 0.1 of the centre.
    float DragKnob(float x, float y);
    // The gamepad's stick: x turns the knob (90 degrees a second at full
    // tilt), y scrolls the log.
    void ApplyStick(const Vector& stick, float seconds);
    // The screen's aspect (width / height) the drag angles use; tests set it.
    void SetAspect(float aspect) { Aspect = aspect; }
    void SetKnobCentre(float x, float y)
    {
        KnobCentreX = x;
        KnobCentreY = y;
    }

    // The dial after holding a step button for the seconds: the scale's
    // whole length in 10 s, stopping at its ends.
    static float StepDial(float dial, double seconds, bool up);
    // Turns the knob by `angle` degrees at the configuration's rotation
    // speed: the dial moves by angle / -360 x speed, stopping at exactly 0 or
    // 1, and the knob turns only by the used part. The used angle.
    static float TurnKnob(float& dial, float& knobAngle, float angle, float rotationSpeed);
    // The knob's blink: opaque half way through a turn, clear at its ends.
    static float BlinkAlpha(float knobAngle);
    // The light for a signal (2 on, 1 blinking, 0 off), when it changes.
    void SetLight(int signal);
    // The radio log's rows, from the heard broadcasts, newest first.
    void RebuildLog();
    int GetLogElementCount() const { return LogElements.Size(); }

    // The scale's length in UI units: dial 1 puts the needle at its end.
    static constexpr float SCALE_LENGTH = 570.0f;
    // The seconds the dial must rest before its station is heard.
    static constexpr double HEAR_DELAY = 0.5;
    // Tests: the clock in seconds (null: the real clock).
    typedef double (*ClockFunction)();
    static void SetClock(ClockFunction clock);

private:
    static void OnExitButton(SafePointerRoot* panel, const UIEvent& event);
    static void OnStepPressed(SafePointerRoot* panel, const UIEvent& event);
    static void OnStepReleased(SafePointerRoot* panel, const UIEvent& event);
    static void OnModulationChanged(SafePointerRoot* panel, const UIEvent& event);
    static void OnKnobPressed(SafePointerRoot* panel, const UIEvent& event);
    // The knob's centre as the screen last drew it; false before a frame.
    bool FindKnobCentre();
    UIElement* FindElement(const char* name) const;
    void PlaceNeedle(float seconds);
    // The dial moved: the highlight shows "no station" until it is heard.
    void OnTuningChanged();
    // The station at the dial hears its broadcast; false when none airs.
    bool HearStationAtDial();
    void ShowText(const char* name, const char* key);
    void ReleaseModal();

    float CurrentFrequency = 0.5f;
    bool FmSelected = true;
    bool TuningChanged = false;
    // Open turned the radio on; the close turns it off once.
    bool RadioOn = false;
    double LastChangeTime = 0.0;
    float KnobAngle = 0.0f;
    bool Dragging = false;
    uint64_t DragTouch = 0;
    float DragAngle = 0.0f;
    float KnobCentreX = 0.5f, KnobCentreY = 0.5f;
    float Aspect = 0.0f;
    int LightState = 0;
    // Four per log record: header, day text, station text, entry.
    DynArray<SafePointer<UIElement>> LogElements;
    uint64_t Result = 0;
};
