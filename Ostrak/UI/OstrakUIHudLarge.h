// OstrakUIHudLarge: the HUD layout of devices without the small-screen flag,
// built from "UI/HudUI" with the character widgets of "UI/CharacterInfoBox":
// a clock face with a hand, a digital time and an AM/PM mark, a temperature
// icon, and weapon buttons stacked downwards without ammunition counters.
// Otherwise it behaves as the small layout. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakHudLayoutCommon.h"

class OstrakUICharacterSelect;

class UITextBase;

// The large clock, its parts found by name below "TIMER".
struct OstrakHudTimerLarge
{
    SafePointer<UIElement> TIMER_PARENT;  // receives the warning presets
    SafePointer<UITextBase> VALUE;        // the digital time
    SafePointer<UITextBase> AM_PM;
    SafePointer<UIElement> PROGRESS;      // alpha: the elapsed part
    SafePointer<UIElement> WARNING_AREA;  // alpha: the warning fraction
    SafePointer<UIElement> HAND;
    SafePointer<UIElement> TIMER;
    float LastProgress = 1.1f;
    uint32_t WarningSound = 0;
    float WarningFraction = 0.0f;
    uint8_t Armed = 0;         // set at every change of the game minute
    uint32_t LastMinute = 100;  // so that the first update arms the clock
};

class OstrakUIHudLarge : public OstrakHudLayoutCommon
{
public:
    explicit OstrakUIHudLarge(OstrakHudScreen* owner);
    ~OstrakUIHudLarge() override;

    void EnterDayMode() override;
    void EnterNightMode() override;
    void SetTimeWarningFraction(float fraction) override;
    void UpdateTemperatureIcon() override;
    bool UpdateClock() override;
    void Update(float frameTime) override;
    void RebuildCharacterSelect() override;
    void InvalidateCharacterSelect() override;

    // The temperature icon's preset for the shelter's heat.
    static const char* TemperatureIconPreset(float heat);

    const OstrakHudTimerLarge& GetClock() const { return *Clock; }

    OstrakUICharacterSelect* GetCharacterSelect() const { return Select; }

private:
    OstrakHudTimerLarge* Clock;  // owned
    OstrakUICharacterSelect* Select = nullptr;  // owned
};
