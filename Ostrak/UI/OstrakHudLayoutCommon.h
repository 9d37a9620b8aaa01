// OstrakHudLayoutCommon: what the small and the large HUD layouts share: the
// tree built from the layout's recipe template, the notice texts, the weapon
// menu of the selected character, the combat and temperature buttons and the
// character information box and the elements of the select strip. The two
// layouts add their clocks, their select strips and their few differences. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Ostrak/UI/OstrakHudLayout.h"

class OstrakUICharacterInfoBox;
class UIProperties;
struct UIEvent;

class OstrakHudLayoutCommon : public OstrakHudLayout
{
public:
    // Builds the tree: "ROOT" of hudTemplate (asserted), the select strip and
    // the information box of boxTemplate, the lookups and the listeners.
    // Weapon buttons stand weaponStep apart, the first one at firstWeapon
    // when given, else one step from Main_Button's recipe position;
    // ammoCounters binds and hides their "AMMO" child.
    OstrakHudLayoutCommon(OstrakHudScreen* owner, const char* hudTemplate, const char* boxTemplate,
                          const Vector& weaponStep, bool ammoCounters, const Vector* firstWeapon = nullptr);
    ~OstrakHudLayoutCommon() override;

    void Update(float frameTime) override;
    void SetSelectedEntity(OstrakGameEntity* entity) override;
    void ShowCharacterInfo(bool show, OstrakGameEntity* entity) override;
    void UpdateTemperature() override;
    void ShowDebugParams(bool show) override;
    void StopTimeWarningSound() override;
    void UpdateTemperatureIcon() override {}
    void ShowVisitorText(bool show, float time) override { ShowNotice(VisitorText.Get(), show, time); }
    void ShowNewRadioMessageText(bool show, float time) override
    {
        ShowNotice(NewRadioMessageText.Get(), show, time);
    }
    void ShowNewBioText(bool show, float time) override { ShowNotice(NewBioText.Get(), show, time); }
    void FlashItemBrokenText() override;
    bool IsVisitorTextVisible() override { return IsShown(VisitorText.Get()); }
    bool IsNewRadioMessageTextVisible() override { return IsShown(NewRadioMessageText.Get()); }
    bool IsNewBioTextVisible() override { return IsShown(NewBioText.Get()); }

    // The shown temperature before its text: the Home entity's heat,
    // truncated and capped, in Fahrenheit (computed in double and truncated)
    // when fahrenheit is set.
    static int32_t ComputeShownTemperature(float heat, int32_t cap, bool fahrenheit);

    OstrakGameEntity* GetSelectedEntity() const;
    UIElement* GetWeaponButton(int index) const;
    int GetWeaponButtonCount() const { return WeaponButtons.Size(); }
    const DynArray<NameString>& GetWeaponNames() const { return WeaponNames; }
    UIProperties* GetWeaponProperties(int index) const;
    UIElement* GetMainButton() const { return Main_Button.Get(); }
    UIElement* GetWeaponMenuMainButton() const { return WeaponMenuMainButton.Get(); }
    UIElement* GetTempButton() const { return TEMP_BUTTON.Get(); }
    UIElement* GetInfoBoxRoot() const { return BoxRoot.Get(); }
    OstrakUICharacterInfoBox* GetInfoBox() const { return InfoBox; }
    UIElement* GetCharacterSelectRoot() const { return SelectRoot.Get(); }
    UIElement* GetElement(const char* name) const;
    uint32_t GetWarningSound() const { return WarningSound; }

    // Click handlers (user value: the weapon's index for a weapon button).
    static void OnMainButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnWeaponMenuMainButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnTempButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnWeaponButton(SafePointerRoot* agent, const UIEvent& event);

protected:
    // The day or night preset on the root (and its children with
    // rootChildren) and on the buttons that need it (TEMP_BUTTON too when
    // withTempButton).
    void ApplyModePreset(const char* preset, bool rootChildren, bool withTempButton);
    static void ShowNotice(UIElement* element, bool show, float time);
    // Whether the element is visible together with all its ancestors.
    static bool IsShown(UIElement* element);
    // Plays the warning alert and keeps its id.
    void PlayWarningSound();
    // Sends the combat mode {enable, 1} to the selected character.
    void SendCombatMode(bool enable);

    const char* HudTemplate;
    Vector WeaponStep;
    bool AmmoCounters;
    bool FirstWeaponGiven = false;
    Vector FirstWeapon;

    SafePointer<UIElement> STATS;
    SafePointer<UIElement> BoxRoot;
    OstrakUICharacterInfoBox* InfoBox = nullptr;  // owned
    SafePointer<UIElement> SelectRoot;
    SafePointer<UIElement> VisitorText;
    SafePointer<UIElement> NewRadioMessageText;
    SafePointer<UIElement> NewBioText;
    SafePointer<UIElement> ItemBrokenText;
    SafePointer<UIElement> HiddenIconsText;
    SafePointer<UIElement> Main_Button;
    SafePointer<UIElement> WeaponMenuMainButton;
    SafePointer<UIElement> TEMP_BUTTON;
    DynArray<SafePointer<UIElement>> WeaponButtons;
    SafePointer<OstrakGameEntity> SelectedEntity;
    DynArray<NameString> WeaponNames;
    DynArray<UIProperties*> WeaponProperties;  // owned, one per weapon button

    uint32_t WarningSound = 0;
    // Whether a heat that is no finite number was reported (once a HUD).
    bool HeatReported = false;

private:
    void DestroyWeaponProperties();
};
