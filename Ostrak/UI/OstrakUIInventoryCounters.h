// OstrakUIInventoryCounters: in every flow-state tick, the number of units
// of each item class in the shelter's store and in the selected dweller's
// inventory goes into the global UI properties "GlobalInventory_<class>Count"
// and "SelectedEntity_<class>Count", which recipe texts (the weapons' ammo
// counters) are bound to. Classes the inventory lacks count 0; without a
// selected dweller the "SelectedEntity_" values keep their last values.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class OstrakInventoryContainer;
class UIProperties;

class OstrakUIInventoryCounters
{
public:
    struct Entry
    {
        NameString Class;
        uint32_t Count = 0;
    };

    // Both families into gUIProperties.
    static void Update();
    // One inventory: its classes in order of first appearance, then the
    // configured classes it lacks with 0, each set as the integer property
    // "<prefix><class>Count". The list is the caller's reusable storage and
    // is left empty.
    static void WriteCounters(const OstrakInventoryContainer& inventory, const char* prefix, DynArray<Entry>& list,
                              UIProperties& properties);
};
