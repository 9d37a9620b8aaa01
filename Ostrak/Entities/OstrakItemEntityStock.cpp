// The item entity's questions on the shelter's shared stock and on its own
// container, the start of trading and the story data of story items.
#include <lauxlib.h>
#include <lua.h>

#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

namespace
{
// The element of the item in the stock when it has a definition; null else.
const OstrakItemElementConfig* DefinedElement(OstrakInventoryContainer& stock, const NameString& name)
{
    // The name is resolved twice: first to an element of the stock, then through that element's
    // own name to its definition. An item that is held but has no entry in gOstrakItemConfig
    // therefore counts as missing.
    const int index = stock.FindElementIndex(name, false);
    if (index < 0)
        return nullptr;
    return gOstrakItemConfig.GetEntryByName(stock.GetElement(index).Name);
}

// On a scavenge the entity's own container takes the place of the shared stock. The result refers
// to the live container, so removals made through it are real.
OstrakInventoryContainer& UsableStockOf(OstrakItemEntity& entity)
{
    return gOstrakGameDelegate.IsScavenge() ? entity.EquipmentContainer : gOstrakGlobalState.GlobalInventory;
}
}  // namespace

OstrakInventoryContainer& OstrakItemEntity::GetUsableStock() { return UsableStockOf(*this); }

bool OstrakItemEntity::CheckGlobalItem(const NameString& name)
{
    return DefinedElement(gOstrakGlobalState.GlobalInventory, name) != nullptr;
}

// Counts without looking for a definition, so it can be above zero for an item that
// CheckGlobalItem denies.
int OstrakItemEntity::GetGlobalItemCount(const NameString& name)
{
    return gOstrakGlobalState.GlobalInventory.GetItemCount(name);
}

bool OstrakItemEntity::CheckItem(const NameString& name) { return DefinedElement(GetUsableStock(), name) != nullptr; }

bool OstrakItemEntity::CheckItemWithTag(const NameString& name, const NameString& tag)
{
    const OstrakItemElementConfig* definition = DefinedElement(GetUsableStock(), name);
    if (!definition)
        return false;
    for (const NameString& held : definition->Tags)
        if (held == tag)
            return true;
    return false;
}

// Draws on the shared stock even during a scavenge, unlike CheckItem, which goes through
// GetUsableStock.
bool OstrakItemEntity::ConsumeGlobalItem(const NameString& name, bool flag)
{
    (void)flag;
    OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
    // The parameters the item acts on, as they stand before it is consumed.
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    // Parallel arrays: before[i] belongs to parameters[i]. A parameter named in both influence
    // lists is entered, and later printed, twice. Without a definition both stay empty.
    DynArray<NameString> parameters;
    DynArray<float> before;
    if (definition)
        for (const auto* influences : {&definition->Influences, &definition->LevelInfluences})
            for (const OstrakItemElementConfigParameterInfluence& influence : *influences)
            {
                parameters.Add(influence.Name);
                before.Add(GetParameterValue(influence.Name));
            }
    // Activation can destroy this entity. If it did, no member may be touched any more, but the
    // item was used, so the answer is still true.
    SafePointer<OstrakItemEntity> self(this);
    if (!ActivateItemFromContainer(stock, stock.FindElementIndex(name, false)))
        return false;
    if (!self.Get())
        return true;
    // "Item consumed: Cook*100 uses one CannedMeat from the shelter's stock,
    // 7 left; Hungry 40.00 -> 10.00"
    char changes[512] = "";
    size_t used = 0;
    // snprintf returns the length the full text needs, not what it wrote. With used at 500, a
    // 30-character entry gets 11 characters and the terminator, and used becomes 530; the size
    // check then ends the loop before sizeof(changes) - used can wrap around.
    for (int i = 0; i < parameters.Size() && used < sizeof(changes); ++i)
    {
        const int written = std::snprintf(changes + used, sizeof(changes) - used, "; %s %.2f -> %.2f",
                                          parameters[i].GetTextSafe(), double(before[i]),
                                          double(GetParameterValue(parameters[i])));
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    GameConsole::Print(1, 4, "Item consumed: %s uses one %s from the shelter's stock, %d left%s",
                       GetName().GetTextSafe(), name.GetTextSafe(), stock.GetItemCount(name), changes);
    return true;
}

int OstrakItemEntity::LooseItem(const NameString& name, int count, bool ownContainer)
{
    if (count <= 0)
        return 0;
    // ownContainer makes a difference only outside a scavenge; during one both choices are
    // EquipmentContainer.
    OstrakInventoryContainer& stock = ownContainer ? EquipmentContainer : GetUsableStock();
    return stock.RemoveItems(name, count, false);
}

// ---------------------------------------------------------------------------
// Trading

void OstrakItemEntity::StartTrading(OstrakItemEntity* partner) { SendTradeRequest(OSTRAK_EVENT_TRADE, partner); }

void OstrakItemEntity::StartNPCRequestTrading(OstrakItemEntity* partner)
{
    SendTradeRequest(OSTRAK_EVENT_NPCREQUEST, partner);
}

void OstrakItemEntity::SendTradeRequest(uint32_t event, OstrakItemEntity* partner)
{
    // The request lives on this stack frame, so its address is valid only during the call. Without
    // a partner the trade is with the shared stock.
    OstrakTradeRequest request;
    request.Partner = partner;
    request.Inventory = partner ? &partner->GetUsableStock() : &gOstrakGlobalState.GlobalInventory;
    Host.SendEvent(event, &request, true);
}

// ---------------------------------------------------------------------------
// Story data

void OstrakItemEntity::SetStoryString(const NameString& name, int32_t first, int32_t second, int callbackRef)
{
    StoryString = name;
    StoryNumbers[0] = first;
    StoryNumbers[1] = second;
    // The old registry reference is released only when it differs from the new one. Freeing a
    // reference that is being set again would leave StoryCallbackRef naming a slot Lua may hand
    // out for something else.
    if (StoryCallbackRef != LUA_NOREF && StoryCallbackRef != callbackRef && gLua.IsOpen())
        luaL_unref(gLua.GetState(), LUA_REGISTRYINDEX, StoryCallbackRef);
    StoryCallbackRef = callbackRef;
}

const NameString& OstrakItemEntity::GetStoryTreasureEntity(int index) const
{
    BR_ASSERT(index >= 0 && index < StoryTreasureEntities.Size() && "index<StoryTreasureEntities.Size()");
    static const NameString none;
    if (index < 0 || index >= StoryTreasureEntities.Size())
        return none;
    return StoryTreasureEntities[index];
}

int32_t OstrakItemEntity::GetComponentStoryTreasureEntitiesCount(int32_t value)
{
    // Stays -1 when no receiver writes an answer, which keeps that case apart from a count of 0.
    int32_t result = -1;
    ItemActionRequest request;
    request.First = &result;
    request.Second = value;
    Host.SendEvent(OSTRAK_EVENT_GETCOMPONENT_TREASURE_COUNT, &request, true);
    return result;
}

NameString OstrakItemEntity::GetComponentStoryTreasureEntity(int32_t componentId, int32_t index)
{
    NameString result;
    ItemActionRequest request;
    // First carries the address of the answer, whose type depends on the event: a NameString here,
    // an int32_t for the count, a bool in IsAnimBlocked. A receiver has to write that very type.
    request.First = &result;
    request.Second = index;
    request.ComponentId = componentId;
    Host.SendEvent(OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME, &request, true);
    return result;
}

bool OstrakItemEntity::IsAnimBlocked(int32_t value)
{
    bool result = false;
    ItemActionRequest request;
    request.First = &result;
    request.Second = value;
    Host.SendEvent(OSTRAK_EVENT_IS_ANIMATION_BLOCKED, &request, true);
    return result;
}
