#include "Ostrak/Data/OstrakLocationStateInfo.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakLocationStateInfo, 2, "What a running game knows of one scavenge location")

void OstrakLocationStateInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationStateInfo C;
    m->AddBoolProperty("Visited", &C::Visited, 0, nullptr, "The scene has been prepared once");
    m->AddIntProperty("LocationVersionIndex", &C::LocationVersionIndex, 0, nullptr, "Picked scene version");
    m->AddIntProperty("KV1_AlternateLocationVersionIndex", &C::KV1_AlternateLocationVersionIndex, 0, nullptr,
                      "Version whose texts the story pack's alternate state shows");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Group", &C::Group, 0, nullptr, "The location's group");
    m->AddFloatProperty("InitialTotalValue", &C::InitialTotalValue, 0, nullptr,
                        "Highest loot value counted so far, -1 before the first count");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>(
        "LootItemPool", &C::LootItemPool, 0, nullptr, "The loot of the location");
}
