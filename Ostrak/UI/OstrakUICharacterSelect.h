// OstrakUICharacterSelect: the large HUD's strip of dweller portraits, built
// on the layout's element "CHARACTER_SELECT" from its sub-recipe
// "DWELLER_ELEM": every living dweller side by side, right-aligned, the
// selected one enlarged ("BIG") and carrying an information box. A click on a
// portrait selects that dweller and focuses the shelter camera on it. Rebuilt
// lazily: Invalidate marks the strip and the next Update rebuilds it. Game
// thread only.
//
// The entries of both character selects are the scene's dwellers in list
// order, then the story's dead child in care while the memory hole has not
// come; dead entries get no element but keep their index.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/UI/OstrakUICharacterInfoBox.h"

class OstrakHudScreen;

class OstrakUICharacterSelect : public SafePointerRoot
{
public:
    OstrakUICharacterSelect(UIElement* root, OstrakHudScreen* owner);
    virtual ~OstrakUICharacterSelect();
    OstrakUICharacterSelect(const OstrakUICharacterSelect&) = delete;
    OstrakUICharacterSelect& operator=(const OstrakUICharacterSelect&) = delete;

    // Rebuilds when marked or when it no longer shows the scene's living
    // dwellers and the selected one (a dweller chosen with a tap in the
    // shelter, or a list that changed), then refreshes the information box.
    void Update();
    // Whether the elements or the information box no longer match the
    // scene's living dwellers and the selection.
    bool IsStale();
    // Builds every element anew.
    void Rebuild();
    // The next Update rebuilds; the elements forget their dwellers.
    void Invalidate();

    OstrakUICharacterInfoBox* GetInfoBox() const { return InfoBox; }
    int GetElementCount() const { return Elements.Size(); }
    UIElement* GetElement(int index) const { return Elements[index].Get(); }
    bool IsDirty() const { return Dirty != 0; }
    float GetNormalWidth() const { return NormalWidth; }
    float GetBigWidth() const { return BigWidth; }
    float GetTotalWidth() const { return TotalWidth; }

    // The entries shared by both selects: the dwellers, then the dead child
    // in care when there is one (null entries for gone dwellers). The
    // selected entry's index, or -1; with no selected dweller the dead child.
    static void CollectEntries(DynArray<OstrakGameEntity*>& entries, int& selected);
    // The story's dead child in care while the memory hole is pending.
    static OstrakGameEntity* FindDeadChildInCare();
    static bool IsLiving(const OstrakGameEntity* entity) { return entity && !entity->IsDead(); }
    // The picture "PORTRAIT" below the frame (when there is one) shows the
    // character's portrait from its personal record, asked with the event,
    // and the text "NAME" (when there is one) the character's own name: each
    // frame names its character, whoever is selected.
    static void SetPortrait(UIElement* frame, OstrakGameEntity& character, uint32_t eventId);

private:
    static void OnDwellerButton(SafePointerRoot* agent, const UIEvent& event);

    OstrakUICharacterInfoBox* InfoBox = nullptr;
    uint8_t Dirty = 0;
    float NormalWidth = 0.0f;
    float BigWidth = 0.0f;
    float TotalWidth = 0.0f;
    OstrakHudScreen* Owner = nullptr;
    SafePointer<UIElement> Root;
    DynArray<SafePointer<UIElement>> Elements;
};
