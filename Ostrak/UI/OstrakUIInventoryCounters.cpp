/*
 * Totals inventory units per item class and publishes each total as an integer UI property whose
 * name joins prefix, class and "Count". Update does this for the shelter's store and then for the
 * selected entity, each with its own scratch list, which WriteCounters fills, publishes and
 * empties again.
 */
#include "Ostrak/UI/OstrakUIInventoryCounters.h"

#include <cstdio>

#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

namespace
{
const size_t PROPERTY_NAME_SIZE = 1024;

// The reusable lists, one per family.
DynArray<OstrakUIInventoryCounters::Entry> gGlobalCounters;
DynArray<OstrakUIInventoryCounters::Entry> gSelectedCounters;

// Merges by class with a linear search: elements of 10 and 5 units of one class end as a single
// entry of 15. A count of 0 still creates an entry, which WriteCounters relies on.
void AddCount(DynArray<OstrakUIInventoryCounters::Entry>& list, const NameString& itemClass, uint32_t count)
{
    for (OstrakUIInventoryCounters::Entry& entry : list)
        if (entry.Class == itemClass)
        {
            entry.Count += count;
            return;
        }
    OstrakUIInventoryCounters::Entry entry;
    entry.Class = itemClass;
    entry.Count = count;
    list.Add(entry);
}
}  // namespace

void OstrakUIInventoryCounters::WriteCounters(const OstrakInventoryContainer& inventory, const char* prefix,
                                              DynArray<Entry>& list, UIProperties& properties)
{
    for (int i = 0; i < inventory.GetElementCount(); ++i)
    {
        const OstrakInventoryElement& element = inventory.GetElement(i);
        const OstrakItemElementConfig* definition = element.GetDefinition();
        // Elements without a definition or with an empty class belong to no counter and are left
        // out.
        if (definition && !definition->Class.IsEmpty())
            AddCount(list, definition->Class, uint32_t(element.GetCount()));
    }
    // Adding 0 leaves counted classes alone and creates the absent ones, so a property drops to 0
    // once the last unit is gone instead of keeping its old number.
    for (const OstrakInventoryClassConfig& configured : gOstrakItemConfig.Classes)
        AddCount(list, configured.Name, 0);

    char name[PROPERTY_NAME_SIZE];
    for (const Entry& entry : list)
    {
        // snprintf returns the length the full name would need, so a result of the buffer size or
        // more means the name was cut.
        const int length = std::snprintf(name, sizeof(name), "%s%sCount", prefix, entry.Class.GetTextSafe());
        // A name that does not fit is no property of the recipes.
        if (length < 0 || size_t(length) >= sizeof(name))
            continue;
        properties.SetInt(name, int32_t(entry.Count));
    }
    // The lists outlive the call; without this, the next tick would add to the old totals and 5
    // units would read as 10.
    list.Clear();
}

void OstrakUIInventoryCounters::Update()
{
    WriteCounters(gOstrakGlobalState.GlobalInventory, "GlobalInventory_", gGlobalCounters, gUIProperties);
    OstrakGameEntity* selected = gOstrakGameDelegate.GetFocusData()->GetSelected();
    // The equipment container belongs to item entities, so any other selection leaves the
    // properties untouched.
    if (selected && TemplateRegister::GetInstance().IsA(selected->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        WriteCounters(static_cast<OstrakItemEntity*>(selected)->EquipmentContainer, "SelectedEntity_",
                      gSelectedCounters, gUIProperties);
}
