// The flat item-list record handed around by the diary, visits, trading and
// the screens. The inventory container itself grows around it.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

struct OstrakSimpleItemListEntry
{
    NameString Name;
    // Index of the item's definition in the item table, -1 when it has none.
    int32_t Index = -1;
    uint32_t Count = 0;

    OstrakSimpleItemListEntry() = default;
    // Looks the index up in the global item table (which logs a missing item).
    OstrakSimpleItemListEntry(const NameString& name, uint32_t count);

    RTTI_DECLARE_RECORD(OstrakSimpleItemListEntry)
};
