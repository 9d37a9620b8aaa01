#include "Ostrak/Flow/OstrakGameSetup.h"

void OstrakGameSetup::Reset()
{
    ActiveTimelineName = NameString();
    UnlockLocationsOnStoryItemUse.Reset();
    EventsOnStoryItemUse.Reset();
}

void OstrakGameSetup::SetTimeline(const NameString& name, const OstrakTimelineDef* definition)
{
    Reset();
    ActiveTimelineName = name;
    if (!definition)
        return;
    for (const OstrakUnlockLocationOnStoryItemUseDef& rule : definition->UnlockLocationsOnStoryItemUse)
    {
        UnlockLocationsOnStoryItemUse.Add(rule);
        UnlockLocationsOnStoryItemUse.Last().IsUsed = false;
    }
    for (const OstrakEventOnStoryItemUseDef& rule : definition->EventsOnStoryItemUse)
    {
        EventsOnStoryItemUse.Add(rule);
        EventsOnStoryItemUse.Last().IsUsed = false;
    }
}
