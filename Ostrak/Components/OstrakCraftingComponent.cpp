#include "Ostrak/Components/OstrakCraftingComponent.h"

#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
struct CrafterConsumable
{
    NameString Item;
    SafePointer<OstrakItemEntity> Crafter;
};

DynArray<CrafterConsumable>& CrafterConsumables()
{
    static DynArray<CrafterConsumable> list;
    return list;
}
}  // namespace

bool OstrakCraftingComponent::CancelledCountPending = false;

OstrakCraftingComponent::OstrakCraftingComponent(OstrakComponentConfig* config) : OstrakComponent(config)
{
    EventList.Add(OSTRAK_EVENT_GETCRAFTEDITEMS);
}

void OstrakCraftingComponent::HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*)
{
    if (eventId == OSTRAK_EVENT_GETCRAFTEDITEMS && data)
        static_cast<OstrakCraftedItems*>(data)->Crafting = this;
}

void OstrakCraftingComponent::AddCrafterConsumable(const NameString& itemName, OstrakItemEntity* crafter)
{
    if (itemName.IsEmpty() || !crafter)
        return;
    CrafterConsumable entry;
    entry.Item = itemName;
    entry.Crafter = crafter;
    CrafterConsumables().Add(entry);
}

void OstrakCraftingComponent::RemoveCrafterConsumables(const OstrakItemEntity* crafter)
{
    DynArray<CrafterConsumable>& list = CrafterConsumables();
    for (int i = list.Size() - 1; i >= 0; --i)
        if (list[i].Crafter.Get() == crafter || !list[i].Crafter.Get())
            list.Remove(i);
}

OstrakItemEntity* OstrakCraftingComponent::GetCrafterWithCrafterConsumable(const NameString& itemName)
{
    for (const CrafterConsumable& entry : CrafterConsumables())
        if (entry.Item == itemName && entry.Crafter.Get())
            return entry.Crafter.Get();
    return nullptr;
}

void OstrakCraftingComponent::ClearCrafterConsumables()
{
    CrafterConsumables().Reset();
}
