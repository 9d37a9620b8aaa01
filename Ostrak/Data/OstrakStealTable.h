// The steal table: which items are taken from the shelter's storage first
// when it is robbed, highest Priority first. The scenarios configuration
// embeds one for winter and one for the rest of the year and sorts both
// right after loading; from then on the list order is the priority order.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

struct OstrakStolenItemDefinition
{
    NameString Name;
    int32_t Priority = -1;

    RTTI_DECLARE_RECORD(OstrakStolenItemDefinition)
};

class OstrakGlobalStealTable : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakGlobalStealTable)
public:
    // Highest Priority first. Entries of equal priority end in the order this
    // quicksort (middle pivot moved to the end, one forward pass gathering
    // entries not below the pivot) leaves them, not in file order.
    void SortByPriority();

    DynArray<OstrakStolenItemDefinition> StolenItemsDefinitions;

private:
    void Sort(int first, int last);
};
