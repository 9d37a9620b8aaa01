// OstrakUICharacterInfoBox: shows one character on an element tree of the
// HUD: name, biography and skills through the global UI properties
// "SelectedEntity_Name", "SelectedEntity_Bio" and "SelectedEntity_Skills",
// the portrait with blinking eyes under an animated photo filter, the list of
// its current states ("SelectedEntity_StateList", one localised line per
// parameter level), optional debug rows with raw values, and a details button
// that opens the "CharacterDetails" panel. Every element is optional. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/EnvelopeEntity.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

class OstrakHudScreen;

class OstrakUICharacterInfoBox : public SafePointerRoot
{
public:
    OstrakUICharacterInfoBox(UIElement* root, OstrakHudScreen* owner);
    virtual ~OstrakUICharacterInfoBox();
    OstrakUICharacterInfoBox(const OstrakUICharacterInfoBox&) = delete;
    OstrakUICharacterInfoBox& operator=(const OstrakUICharacterInfoBox&) = delete;

    // Shows the character (an item entity) or, for anything else, clears the
    // shown character and leaves the properties as they are.
    void SetEntity(Entity* entity);
    // Rebuilds the state list, animates the photo filter and the blink, and
    // follows the new-biography indicator. Run every frame while visible.
    void RefreshParameters();
    // "DebugParams" or "RetailParams" by the HUD's debug-parameters switch.
    void ShowDebugParams();
    // The blink: once the timer runs out the portrait closes its eyes for
    // 0.07 s and the timer restarts between 7 and 9 s.
    void UpdatePortrait(float frameTime);

    OstrakItemEntity* GetEntity() const { return Shown.Get(); }
    UIElement* GetRoot() const { return Root.Get(); }
    float GetBlinkTimer() const { return BlinkTimer; }
    bool IsNewBioShown() const { return NewBioShown != 0; }
    ColorEnvelopeEntity* GetPhotoFilterEnvelope() const { return PhotoFilterEnvelope.Get(); }
    // The shared state list of the last refresh (0-terminated).
    static const DynArray<char16_t>& GetStateList();

private:
    static void OnDetailsButton(SafePointerRoot* agent, const UIEvent& event);
    void CreatePhotoFilterEnvelope();
    void AppendStateList(OstrakItemEntity& character);
    void AppendDeadChildCare();
    void WriteDebugRows(OstrakItemEntity& character, bool female);

    OstrakHudScreen* Owner = nullptr;
    uint8_t NewBioShown = 0;
    SafePointer<UIElement> Root;
    SafePointer<UITextBase> NAME;
    SafePointer<UIPicture> PORTRAIT;
    SafePointer<UIElement> PORTRAIT_PARENT;
    SafePointer<OstrakItemEntity> Shown;
    SafePointer<UIElement> PHOTO_FILTER;
    float BlinkTimer = 8.0f;
    SafePointer<ColorEnvelopeEntity> PhotoFilterEnvelope;
};
