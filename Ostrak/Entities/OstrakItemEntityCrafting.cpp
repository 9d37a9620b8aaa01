// Crafting and upgrading on an item entity: each operation sends one event
// with its record to the entity's components (and its children's) and
// returns what the answering component wrote; the record's defaults answer
// when no crafting or upgrade component listens.
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// The shelter's shared stock, which crafting uses also at night. The global
// state does not keep it yet, so components are handed none.
OstrakInventoryContainer* ShelterInventory()
{
    return nullptr;
}
}  // namespace

bool OstrakItemEntity::ContinueCrafting(Entity* user)
{
    OstrakCraftingUseRequest request;
    request.Inventory = ShelterInventory();
    request.User = user;
    Host.SendEvent(OSTRAK_EVENT_BEGINORCONTINUECRAFTING, &request, true);
    return request.Result;
}

bool OstrakItemEntity::ContinueUpgrading(Entity* user)
{
    OstrakCraftingUseRequest request;
    request.Inventory = ShelterInventory();
    request.User = user;
    Host.SendEvent(OSTRAK_EVENT_BEGINORCONTINUEUPGRADING, &request, true);
    return request.Result;
}

float OstrakItemEntity::GetCraftingProgress()
{
    OstrakCraftingProgress progress;
    Host.SendEvent(OSTRAK_EVENT_GETCRAFTINGPROGRESS, &progress, true);
    return progress.Progress;
}

bool OstrakItemEntity::IsCraftingProgressUndetermined()
{
    OstrakCraftingProgress progress;
    Host.SendEvent(OSTRAK_EVENT_GETCRAFTINGPROGRESS, &progress, true);
    return progress.Undetermined;
}

bool OstrakItemEntity::IsUsingCrafterEnabled(Entity*)
{
    OstrakCraftingEnabled enabled;
    Host.SendEvent(OSTRAK_EVENT_ISUSINGCRAFTERENABLED, &enabled, true);
    return enabled.Result;
}

bool OstrakItemEntity::IsUpgradingEnabled(Entity*)
{
    OstrakCraftingEnabled enabled;
    Host.SendEvent(OSTRAK_EVENT_ISUPGRADEENABLED, &enabled, true);
    return enabled.Result;
}

bool OstrakItemEntity::IsTakingCraftedItemsEnabled()
{
    OstrakCraftingEnabled enabled;
    enabled.Result = false;
    Host.SendEvent(OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED, &enabled, true);
    return enabled.Result;
}

void OstrakItemEntity::OnCraftingInterrupted()
{
    Host.SendEvent(OSTRAK_EVENT_CRAFTINGINTERRUPTED, nullptr, true);
}

void OstrakItemEntity::CancelCrafting()
{
    OstrakCraftingCancel cancel;
    cancel.Inventory = ShelterInventory();
    Host.SendEvent(OSTRAK_EVENT_CANCELCRAFTING, &cancel, true);
}

void OstrakItemEntity::TickCrafting()
{
    Host.SendEvent(OSTRAK_EVENT_TICKCRAFTING, nullptr, true);
}

void OstrakItemEntity::TakeCraftedItems(Entity* user)
{
    OstrakCraftingTake take;
    take.User = user;
    Host.SendEvent(OSTRAK_EVENT_TAKECRAFTEDITEMS, &take, true);
}

bool OstrakItemEntity::CanTakeCraftedItems(Entity* user)
{
    OstrakCraftingCanTake query;
    query.User = user;
    Host.SendEvent(OSTRAK_EVENT_CANTAKECRAFTEDITEMS, &query, true);
    return query.Result;
}

float OstrakItemEntity::GetConsumeTimeOfFirstCraftedItem()
{
    OstrakCraftedItemConsumeTime time;
    Host.SendEvent(OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM, &time, true);
    return time.Time;
}

NameString OstrakItemEntity::GetNameOfFirstCraftedItem()
{
    OstrakCraftedItemName name;
    Host.SendEvent(OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM, &name, true);
    return name.Name;
}

bool OstrakItemEntity::CanCraftAnything(Entity* user)
{
    OstrakCraftingQuery query;
    query.User = user;
    Host.SendEvent(OSTRAK_EVENT_CANCRAFTANYTHING, &query, true);
    return query.Result;
}

bool OstrakItemEntity::CanCancelCrafting(Entity* user)
{
    OstrakCraftingQuery query;
    query.User = user;
    Host.SendEvent(OSTRAK_EVENT_CANCANCELCRAFTING, &query, true);
    return query.Result;
}

int32_t OstrakItemEntity::GetComponentIconIndex(int32_t index)
{
    int32_t result = -1;
    OstrakCraftingComponentIconIndex query;
    query.Result = &result;
    query.Index = index;
    Host.SendEvent(OSTRAK_EVENT_GETCOMPONENT_ICONINDEX, &query, true);
    return result;
}

NameString OstrakItemEntity::GetComponentIconTextureName(int32_t index)
{
    NameString result;
    OstrakCraftingComponentIconTexture query;
    query.Result = &result;
    query.Index = index;
    Host.SendEvent(OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME, &query, true);
    return result;
}

const OstrakItemElementConfig* OstrakItemEntity::GetFirstCraftedItemDefinition()
{
    OstrakCraftedItems items;
    Host.SendEvent(OSTRAK_EVENT_GETCRAFTEDITEMS, &items, true);
    if (!items.Crafting || items.Crafting->CraftedItems.Size() == 0)
        return nullptr;
    return items.Crafting->CraftedItems[0].Definition;
}

int32_t OstrakItemEntity::GetCraftedItemIconIndex()
{
    const OstrakItemElementConfig* definition = GetFirstCraftedItemDefinition();
    return definition ? definition->TakeCraftedIconIndex : -1;
}

NameString OstrakItemEntity::GetCraftedItemIconTextureName()
{
    const OstrakItemElementConfig* definition = GetFirstCraftedItemDefinition();
    return definition ? definition->TakeCraftedIconTextureName : NameString();
}

int32_t OstrakItemEntity::GetUseCrafterItemIconIndex() const
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    return definition ? definition->UseCrafterIconIndex : -1;
}

NameString OstrakItemEntity::GetUseCrafterItemIconTextureName() const
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    return definition ? definition->UseCrafterIconTextureName : NameString();
}

OstrakItemEntity* OstrakItemEntity::GetCrafterWithCrafterConsumable(const NameString& itemName)
{
    return OstrakCraftingComponent::GetCrafterWithCrafterConsumable(itemName);
}
