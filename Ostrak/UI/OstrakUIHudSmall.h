// OstrakUIHudSmall: the HUD layout of small-screen devices, built from
// "UI/Phones/HudUI" with the character widgets of "UI/Phones/CharacterInfoBox":
// a clock of two rotating half discs, the temperature text and scale button,
// and a weapon menu whose buttons stand in a row. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakHudLayoutCommon.h"

class OstrakUICharacterSelectSmall;

// The small clock: two half discs below "TIMER_PHONE" turned with the day.
struct OstrakHudTimerSmall
{
    SafePointer<UIElement> ROTATE180;
    SafePointer<UIElement> ROTATE360;
    SafePointer<UIElement> TIMER_PHONE;
    float LastProgress = 1.1f;  // no alert at the first update
    uint32_t WarningSound = 0;
    float WarningFraction = 0.0f;
};

class OstrakUIHudSmall : public OstrakHudLayoutCommon
{
public:
    explicit OstrakUIHudSmall(OstrakHudScreen* owner);
    ~OstrakUIHudSmall() override;

    void EnterDayMode() override;
    void EnterNightMode() override;
    void SetTimeWarningFraction(float fraction) override;
    bool UpdateClock() override;
    void Update(float frameTime) override;
    void RebuildCharacterSelect() override;
    void InvalidateCharacterSelect() override;

    const OstrakHudTimerSmall& GetClock() const { return *Clock; }

    OstrakUICharacterSelectSmall* GetCharacterSelect() const { return Select; }

private:
    OstrakHudTimerSmall* Clock;  // owned
    OstrakUICharacterSelectSmall* Select = nullptr;  // owned
};
