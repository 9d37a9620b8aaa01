// OstrakUICharacterSelectSmall: the small HUD's character select, built on
// the layout's element "CHARACTER_SELECT": one big frame "CHARACTER" with the
// selected character's portrait and status icons, and a fold-out row of
// slots (the sub-recipe "CHARACTER") with the living characters. A first
// press on a slot selects its character, a second opens "CharacterDetails".
// The character list handed to the details panel holds five characters, the
// big frame's and those of the four slots, so at most four slots are built.
// Rebuilt lazily like the large strip. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Engine/UI/UIElement.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

class OstrakHudScreen;

class OstrakUICharacterSelectSmall : public SafePointerRoot
{
public:
    static constexpr int MAX_SLOTS = 4;

    OstrakUICharacterSelectSmall(UIElement* root, OstrakHudScreen* owner);
    virtual ~OstrakUICharacterSelectSmall() = default;
    OstrakUICharacterSelectSmall(const OstrakUICharacterSelectSmall&) = delete;
    OstrakUICharacterSelectSmall& operator=(const OstrakUICharacterSelectSmall&) = delete;

    // Rebuilds when marked, then refreshes the status icons.
    void Update();
    // Refreshes the slots (rebuilt only when their number changes), the big
    // frame and the character list; folds the list.
    void Rebuild();
    // The next Update rebuilds; the character list is emptied.
    void Invalidate();

    int GetSlotCount() const { return Slots.Size(); }
    UIElement* GetSlot(int index) const { return Slots[index].Get(); }
    UIElement* GetCharacterFrame() const { return CHARACTER.Get(); }
    UIElement* GetActionButton() const { return ACTION_BUTTON.Get(); }
    OstrakGameEntity* GetListedCharacter(int index) const { return Characters[index].Get(); }
    int GetSelectedEntryIndex() const { return SelectedEntry; }
    OstrakHudScreen* GetOwner() const { return Owner; }
    bool IsDirty() const { return Dirty != 0; }

private:
    static void OpenDetails(SafePointerRoot* agent, const UIEvent& event);
    static void OpenList(SafePointerRoot* agent, const UIEvent& event);
    static void CloseList(SafePointerRoot* agent, const UIEvent& event);
    static void SelectSlot(SafePointerRoot* agent, const UIEvent& event);
    static void OnDetailsClosed(SafePointerRoot* agent, const UIEvent& event);
    UIElement* CreateSlot(int index);
    void Fold(bool folded);
    static void UpdateStatusIcons(UIElement* frame, OstrakGameEntity& character);

    int32_t SelectedEntry = -1;
    SafePointer<UIElement> CHARACTERS_CONTAINER;
    SafePointer<UIElement> CHARACTER;
    DynArray<SafePointer<UIElement>> Slots;
    SafePointer<OstrakGameEntity> Characters[MAX_SLOTS + 1];
    uint8_t Dirty = 0;
    OstrakHudScreen* Owner = nullptr;
    SafePointer<UIElement> Root;
    SafePointer<UIElement> ACTION_BUTTON;
};
