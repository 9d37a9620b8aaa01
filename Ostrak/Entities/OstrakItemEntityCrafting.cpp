// Crafting and upgrading on an item entity: each operation sends one event
// with its record to the entity's components (and its children's) and
// returns what the answering component wrote; the record's defaults answer
// when no crafting or upgrade component listens.
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

namespace
{
// The shelter's shared stock, which crafting uses also at night.
OstrakInventoryContainer* ShelterInventory() { return &gOstrakGlobalState.GlobalInventory; }

// Sends the record with the event to the components (children's included)
// and hands back what they made of it.
template <typename Record>
Record Ask(OstrakComponentHost& host, uint32_t eventId, Record record)
{
    // The components write into this local copy; the caller's record stays as it was. When several
    // handle the same event they share it, so a later one sees and can overwrite an earlier
    // answer.
    host.SendEvent(eventId, &record, true);
    return record;
}

// Shared by crafting and upgrading, which differ just in the event sent. The source is the
// shelter's stock, whoever the operator is.
OstrakCraftingContinueRequest ContinueRequest(Entity* user)
{
    OstrakCraftingContinueRequest request;
    request.SourceContainer = ShelterInventory();
    request.Operator = user;
    return request;
}
}  // namespace

// Starting and carrying on are one event; the answer is the Allowed field of the returned record.
bool OstrakItemEntity::ContinueCrafting(Entity* user)
{
    return Ask(Host, OSTRAK_EVENT_BEGINORCONTINUECRAFTING, ContinueRequest(user)).Allowed;
}

bool OstrakItemEntity::ContinueUpgrading(Entity* user)
{
    return Ask(Host, OSTRAK_EVENT_BEGINORCONTINUEUPGRADING, ContinueRequest(user)).Allowed;
}

float OstrakItemEntity::GetCraftingProgress()
{
    return Ask(Host, OSTRAK_EVENT_GETCRAFTINGPROGRESS, OstrakCraftingProgress()).Progress;
}

bool OstrakItemEntity::IsCraftingProgressUndetermined()
{
    // Sends the same event as GetCraftingProgress and reads the other field, so a handler has to
    // fill in both.
    return Ask(Host, OSTRAK_EVENT_GETCRAFTINGPROGRESS, OstrakCraftingProgress()).Undetermined;
}

bool OstrakItemEntity::IsUsingCrafterEnabled(Entity*)
{
    return Ask(Host, OSTRAK_EVENT_ISUSINGCRAFTERENABLED, OstrakCraftingEnabled()).Result;
}

bool OstrakItemEntity::IsUpgradingEnabled(Entity*)
{
    return Ask(Host, OSTRAK_EVENT_ISUPGRADEENABLED, OstrakCraftingEnabled()).Result;
}

bool OstrakItemEntity::IsTakingCraftedItemsEnabled()
{
    OstrakCraftingEnabled enabled;
    // Set by hand so that the answer is no when nothing handles the event; the neighbouring
    // queries leave it to the record's own default.
    enabled.Result = false;
    return Ask(Host, OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED, enabled).Result;
}

void OstrakItemEntity::OnCraftingInterrupted()
{
    // Sent without a record, so handlers of this event get a null pointer, as with TickCrafting.
    Host.SendEvent(OSTRAK_EVENT_CRAFTINGINTERRUPTED, nullptr, true);
}

// Names the same stock that ContinueRequest gives as the source. The returned copy is dropped, as
// nothing is reported back to the caller.
void OstrakItemEntity::CancelCrafting()
{
    OstrakCraftingCancel cancel;
    cancel.Inventory = ShelterInventory();
    Ask(Host, OSTRAK_EVENT_CANCELCRAFTING, cancel);
}

void OstrakItemEntity::TickCrafting()
{
    Host.SendEvent(OSTRAK_EVENT_TICKCRAFTING, nullptr, true);
}

void OstrakItemEntity::TakeCraftedItems(Entity* user)
{
    OstrakCraftingTake take;
    take.User = user;
    Ask(Host, OSTRAK_EVENT_TAKECRAFTEDITEMS, take);
}

bool OstrakItemEntity::CanTakeCraftedItems(Entity* user)
{
    OstrakCraftingCanTake query;
    query.User = user;
    return Ask(Host, OSTRAK_EVENT_CANTAKECRAFTEDITEMS, query).Result;
}

float OstrakItemEntity::GetConsumeTimeOfFirstCraftedItem()
{
    return Ask(Host, OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM, OstrakCraftedItemConsumeTime()).Time;
}

NameString OstrakItemEntity::GetNameOfFirstCraftedItem()
{
    return Ask(Host, OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM, OstrakCraftedItemName()).Name;
}

bool OstrakItemEntity::CanCraftAnything(Entity* user)
{
    OstrakCraftingQuery query;
    query.User = user;
    return Ask(Host, OSTRAK_EVENT_CANCRAFTANYTHING, query).Result;
}

bool OstrakItemEntity::CanCancelCrafting(Entity* user)
{
    OstrakCraftingQuery query;
    query.User = user;
    return Ask(Host, OSTRAK_EVENT_CANCANCELCRAFTING, query).Result;
}

int32_t OstrakItemEntity::GetComponentIconIndex(int32_t index)
{
    // The record carries a pointer to this local. Ask copies the record but the pointer still
    // leads here, so the answer arrives in result and the returned copy can be dropped.
    // Unanswered, it stays -1.
    int32_t result = -1;
    OstrakCraftingComponentIconIndex query;
    query.Result = &result;
    query.Index = index;
    Ask(Host, OSTRAK_EVENT_GETCOMPONENT_ICONINDEX, query);
    return result;
}

NameString OstrakItemEntity::GetComponentIconTextureName(int32_t index)
{
    // Answered through a pointer as in GetComponentIconIndex; without an answer the name stays
    // empty.
    NameString result;
    OstrakCraftingComponentIconTexture query;
    query.Result = &result;
    query.Index = index;
    Ask(Host, OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME, query);
    return result;
}

const OstrakItemElementConfig* OstrakItemEntity::GetFirstCraftedItemDefinition()
{
    const OstrakInventoryContainer* items = Ask(Host, OSTRAK_EVENT_GETCRAFTEDITEMS, OstrakCraftedItems()).Items;
    // The count is checked before element 0 is read. A missing and an empty container both give
    // null, which the two icon getters below turn into -1 and an empty name.
    if (!items || items->GetElementCount() == 0)
        return nullptr;
    return items->GetElement(0).GetDefinition();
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

// Reads the item's own definition, not that of a crafted item, and sends no event, so it can be
// const.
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
    return CraftedItemRegistry::GetCrafterWithCrafterConsumable(itemName);
}
