// OstrakGameSetup: the running game's choice of timeline and the working
// copies of the timeline rules that the game marks as fired while it runs.
// Held inside the global state. This form holds what the game delegate
// reads: the timeline's name and its two lists of story-item rules; the
// scenario, location pack, shelter setup and dweller set join it with the
// code that chooses them.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Data/OstrakTimelineDef.h"

class OstrakGameSetup
{
public:
    // Forgets the timeline and empties the rule lists.
    void Reset();
    // Takes the timeline's name and copies its story-item rules (unfired).
    void SetTimeline(const NameString& name, const OstrakTimelineDef* definition);

    NameString ActiveTimelineName;
    DynArray<OstrakUnlockLocationOnStoryItemUseDef> UnlockLocationsOnStoryItemUse;
    DynArray<OstrakEventOnStoryItemUseDef> EventsOnStoryItemUse;
};
