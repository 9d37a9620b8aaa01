// OstrakDwellerSelection: the dweller that has the player's focus (scripts
// know it as "OstrakFocusData"): a weak reference and its index among the
// scene's dwellers, -1 when none. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

class OstrakDwellerSelection
{
public:
    // No focused dweller.
    void Reset()
    {
        Selected.Reset();
        Index = -1;
    }
    // Drops the focus when the focused dweller no longer exists.
    void DropIfGone()
    {
        if (Index >= 0 && !Selected.Get())
            Reset();
    }
    void SetSelected(OstrakGameEntity* dweller, int index)
    {
        Selected = SafePointer<OstrakGameEntity>(dweller);
        Index = dweller ? index : -1;
    }
    OstrakGameEntity* GetSelected() const { return Selected.Get(); }
    int GetIndex() const { return Index; }

private:
    SafePointer<OstrakGameEntity> Selected;
    int Index = -1;
};

typedef OstrakDwellerSelection OstrakFocusData;
