// OstrakHudLayout: the part of the in-game HUD that depends on the screen
// size (the day clock, the shelter temperature, the weapon menu of the
// selected character, the character information box and select strip and
// the notice texts). The HUD screen owns one layout, the small one
// (OstrakUIHudSmall, "UI/Phones/HudUI") on small-screen devices, else the
// large one (OstrakUIHudLarge, "UI/HudUI"), and reaches it only through this
// interface. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"

class OstrakGameEntity;
class OstrakHudScreen;
class UIElement;

class OstrakHudLayout : public SafePointerRoot
{
public:
    OstrakHudLayout() = default;
    OstrakHudLayout(const OstrakHudLayout&) = delete;
    OstrakHudLayout& operator=(const OstrakHudLayout&) = delete;
    // Releases the root and the weapon menu; the elements themselves belong
    // to the HUD screen's tree.
    ~OstrakHudLayout() override;

    // Every frame: refreshes the information box and the character select
    // while they are visible.
    virtual void Update(float frameTime) = 0;
    // The day or night presets; the HUD screen shows the root first.
    virtual void EnterDayMode() = 0;
    virtual void EnterNightMode() = 0;
    // Rebuilds the weapon menu for the character (nothing for null or while
    // WeaponMenuLocked is set).
    virtual void SetSelectedEntity(OstrakGameEntity* entity) = 0;
    // Shows the information box for the character, or hides it (null).
    virtual void ShowCharacterInfo(bool show, OstrakGameEntity* entity) = 0;
    // The shelter temperature text and the Celsius/Fahrenheit button.
    virtual void UpdateTemperature() = 0;
    // The character select is rebuilt at once (the text language changed).
    virtual void RebuildCharacterSelect() = 0;
    virtual void ShowDebugParams(bool show) = 0;
    virtual void StopTimeWarningSound() = 0;
    // The share of the day or night before its end at which the clock warns.
    virtual void SetTimeWarningFraction(float fraction) = 0;
    // The temperature icon (the large layout only).
    virtual void UpdateTemperatureIcon() = 0;
    // The clock shows the day progress; true when the warning threshold was
    // crossed by this update.
    virtual bool UpdateClock() = 0;
    // Blends the notice texts in or out over the time.
    virtual void ShowVisitorText(bool show, float time) = 0;
    virtual void ShowNewRadioMessageText(bool show, float time) = 0;
    virtual void ShowNewBioText(bool show, float time) = 0;
    // The broken-item notice: in over 0.5 s, 5 s shown, out over 0.5 s.
    virtual void FlashItemBrokenText() = 0;
    // Whether the notice is visible together with all its ancestors.
    virtual bool IsVisitorTextVisible() = 0;
    virtual bool IsNewRadioMessageTextVisible() = 0;
    virtual bool IsNewBioTextVisible() = 0;
    // The character select is rebuilt at its next update.
    virtual void InvalidateCharacterSelect() = 0;

    // Removes every running action of the root, then blends it out over the
    // time and hides it / shows it and blends it in.
    void HideLayout(float time);
    void ShowLayout(float time);
    void ShowWeaponMenu();
    void HideWeaponMenu();

    UIElement* GetRoot() const { return ROOT.Get(); }
    UIElement* GetWeaponMenu() const { return Weapon_Menu.Get(); }
    OstrakHudScreen* GetOwner() const { return Owner; }

    // While set, SetSelectedEntity does nothing (the inventory panel is open
    // during a scavenge).
    uint8_t WeaponMenuLocked = 0;

protected:
    SafePointer<UIElement> ROOT;
    SafePointer<UIElement> Weapon_Menu;
    OstrakHudScreen* Owner = nullptr;
};
