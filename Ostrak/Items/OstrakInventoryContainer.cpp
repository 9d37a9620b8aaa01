#include "Ostrak/Items/OstrakInventoryContainer.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"

RTTI_IMPLEMENT_RECORD(OstrakSimpleItemListEntry, "An item name, its table index and a unit count")

void OstrakSimpleItemListEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSimpleItemListEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Item name");
    m->AddIntProperty("Index", &C::Index, 2, nullptr, "Index of the item in the item table");
    m->AddEnumProperty("Count", &C::Count, 0, nullptr, "Number of units");
}

OstrakSimpleItemListEntry::OstrakSimpleItemListEntry(const NameString& name, uint32_t count)
    : Name(name), Index(gOstrakItemConfig.GetEntryIndexByName(name)), Count(count)
{
}
