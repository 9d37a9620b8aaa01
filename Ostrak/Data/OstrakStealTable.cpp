/*
 * Registers the steal table and its entries with the property system and sorts the entries in
 * place by descending Priority, using a recursive quicksort.
 */
#include "Ostrak/Data/OstrakStealTable.h"

#include <utility>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

RTTI_IMPLEMENT_RECORD(OstrakStolenItemDefinition, "An item of a steal table and its rank")

void OstrakStolenItemDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakStolenItemDefinition C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddIntProperty("Priority", &C::Priority, 0, nullptr, "Rank in the table: higher first");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakGlobalStealTable, 0, "Items taken first when the shelter is robbed")

void OstrakGlobalStealTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakStolenItemDefinition>>(
        "Stolen Items Definitions", &OstrakGlobalStealTable::StolenItemsDefinitions, 0x100000, nullptr,
        "The table's entries");
}

void OstrakGlobalStealTable::SortByPriority()
{
    if (StolenItemsDefinitions.Size() >= 2)
        Sort(0, StolenItemsDefinitions.Size() - 1);
}

void OstrakGlobalStealTable::Sort(int first, int last)
{
    // Ranges of one entry or none end the recursion; an empty side arrives here as last = first -
    // 1.
    if (first >= last)
        return;
    DynArray<OstrakStolenItemDefinition>& items = StolenItemsDefinitions;
    const int middle = (first + last) / 2;
    // The pivot is a copy because its slot is overwritten on the next line.
    const OstrakStolenItemDefinition pivot = items[middle];
    items[middle] = items[last];
    int i = first;
    for (int k = first; k < last; ++k)
        if (items[k].Priority >= pivot.Priority)
        {
            std::swap(items[k], items[i]);
            ++i;
        }
    items[last] = items[i];
    // Slot i is now final, so both recursions leave it out. Priorities 1, 5, 3: pivot 5, nothing
    // else reaches it, i stays 0, and the list becomes 5, 3, 1.
    items[i] = pivot;
    Sort(first, i - 1);
    Sort(i + 1, last);
}
