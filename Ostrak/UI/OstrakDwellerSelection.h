// OstrakDwellerSelection: the one selection of the dweller whom the player
// controls (scripts know it as "OstrakFocusData"), a member of the game
// delegate. It keeps the selected and the previously selected entity as weak
// references and the selected one's index among the scene's dwellers (-1
// when none, or when it is not in that list). Touch and gamepad input, the
// character strips, the flow and the scripts select through it. Game thread
// only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

class OstrakDwellerSelection
{
public:
    // Selects a living entity (a null one or one tagged "Dead" is refused:
    // false). Selecting the selected one again changes nothing; otherwise
    // the switch, and the sound "UI_SelectDweller" with playSound. The flag
    // is not read.
    bool Select(OstrakGameEntity* entity, int flag, bool playSound);
    // The raw switch without checks or sound: the outgoing dweller stops
    // tracking its items and loses the focus, the new one starts tracking,
    // takes the focus (its outline and ring, the HUD's information box) and
    // is tagged "JustFocusedWithGamepad", the index is looked up in the
    // scene, and the active input controller hears of it.
    void SetSelected(OstrakGameEntity* entity);
    // The same, keeping the given index (callers that know it).
    void SetSelected(OstrakGameEntity* entity, int index)
    {
        SetSelected(entity);
        if (Selected.Get())
            Index = index;
    }
    // No selected dweller.
    void Clear();
    void Reset() { Clear(); }
    // Drops the selection when the selected dweller has died.
    void DropIfGone();
    // Cycles through the scene's dwellers by the offset, skipping dead
    // ones; with none alive, the dead child in care of the story (index 1).
    // True when a dweller was selected.
    bool SelectNext(int offset);

    OstrakGameEntity* GetSelected() const { return Selected.Get(); }
    OstrakGameEntity* GetPrevious() const { return Previous.Get(); }
    int GetIndex() const { return Index; }

private:
    SafePointer<OstrakGameEntity> Selected;
    SafePointer<OstrakGameEntity> Previous;
    int Index = -1;
};

typedef OstrakDwellerSelection OstrakFocusData;
