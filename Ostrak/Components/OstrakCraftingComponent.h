// OstrakCraftingComponent: the component of a workbench that crafts goods.
// This form keeps what the item entity reads: the list of crafted items
// (each with its item definition) that OSTRAK_EVENT_GETCRAFTEDITEMS hands
// out, and the shelter-wide list of the consumables held by crafters, one
// entry per unit, filled when a crafting component is restored. Game thread
// only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakItemEntity;
struct OstrakItemElementConfig;

class OstrakCraftingComponent : public OstrakComponent
{
public:
    explicit OstrakCraftingComponent(OstrakComponentConfig* config = nullptr);
    const char* GetClassName() const override { return "OstrakCraftingComponent"; }
    // OSTRAK_EVENT_GETCRAFTEDITEMS: stores this component in the record.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    struct CraftedItem
    {
        const OstrakItemElementConfig* Definition = nullptr;
    };
    DynArray<CraftedItem> CraftedItems;

    // One unit of the consumable held by the crafter (appended after the
    // units listed before).
    static void AddCrafterConsumable(const NameString& itemName, OstrakItemEntity* crafter);
    // Drops every unit listed for the crafter.
    static void RemoveCrafterConsumables(const OstrakItemEntity* crafter);
    // The first living crafter listed with a unit of the item; null when none.
    static OstrakItemEntity* GetCrafterWithCrafterConsumable(const NameString& itemName);
    static void ClearCrafterConsumables();

    // Raised when a craft is cancelled: the next count refresh of the action
    // that hands out crafted items shows one item fewer, and clears it.
    static bool CancelledCountPending;
};
