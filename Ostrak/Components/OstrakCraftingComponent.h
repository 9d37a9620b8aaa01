// OstrakCraftingComponent: turns a shelter device (a workbench, a stove, a
// still) into something that makes items from recipes. Using the device
// opens the "Crafting" panel; the order the player gives there
// (OSTRAK_EVENT_CRAFT) takes the ingredients from the shelter's store, lets
// the operator work and the device wait (the crafting base's two phases) and
// puts the results into the shelter's store or into the device's own output
// store, from which dwellers collect or eat them. Shelter objects go through
// the placement mode and are built at a construction site.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Components/OstrakCraftingCompoment.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakItemEntity;
struct OstrakEquipmentItemEntryCraftingIngredient;
struct OstrakItemElementConfig;
struct OstrakRemoteCraftingCompleted;

// The crafted-item registry: one shelter-wide list of {item, device} records,
// one per unit of a Collect or Consume item waiting in a device. Game thread
// only.
class CraftedItemRegistry
{
public:
    // One unit of the item waiting in the device (appended after the units
    // listed before).
    static void AddCrafterConsumable(const NameString& itemName, OstrakItemEntity* crafter);
    // Drops up to `count` records of the item for the device (all of them
    // when count < 0); records of devices that are gone go too.
    static void RemoveCrafterConsumable(const NameString& itemName, const OstrakItemEntity* crafter, int count);
    // Drops every record of the device.
    static void RemoveCrafterConsumables(const OstrakItemEntity* crafter);
    // The first living device listed with a unit of the item; null when none.
    static OstrakItemEntity* GetCrafterWithCrafterConsumable(const NameString& itemName);
    static int GetCrafterConsumableCount();
    static void ClearCrafterConsumables();
};

class OstrakCraftingComponentConfig : public OstrakCraftingBaseComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakCraftingComponentConfig)
public:
    enum : uint32_t
    {
        SEASON_NEVER = 0,
        SEASON_WINTER = 1,
        SEASON_SUMMER = 2,
    };

    const char* GetClassName() const override { return "OstrakCraftingComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    // Passed to the script's "SetupCrafter".
    bool Triggerable = false;
    // The device cannot be used while one of its constructions is built.
    bool BlockedByRemoteCrafting = false;
    // The device cannot be used while crafted items wait in it.
    bool BlockedByStoredItems = true;
    bool ItemMovingEnabled = false;
    // The look of the crafting panel.
    NameString CraftingUIPreset;
    // The season in which the device cannot be used.
    uint32_t CrafterDisabledSeason = SEASON_NEVER;
    // Put on the device while crafted items wait in it.
    NameString CraftingCompleteTag;
};

// The "Crafting" panel's open parameters: where the ingredients come from,
// the device, the dweller who works it and the recipes it offers. The record
// stays the opener's; the panel reads it when it opens.
class OstrakCraftingPanelParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakCraftingPanelParams"; }

    OstrakInventoryContainer* SourceContainer = nullptr;
    Entity* Device = nullptr;
    Entity* Operator = nullptr;
    DynArray<const OstrakItemElementCraftingRecipe*> Recipes;
};

class OstrakCraftingComponent : public OstrakCraftingBaseComponent
{
    RTTI_DECLARE_CLASS(OstrakCraftingComponent)
public:
    explicit OstrakCraftingComponent(OstrakCraftingComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakCraftingComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    // The base's set-up, then "SetupCrafter".
    void OnAddToHost(OstrakComponentHost* host) override;
    // Every registry record of this device goes, then the base's removal.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    // The base's after-load step, then the waiting items counted and listed
    // again; an open panel is not restored.
    void OnAfterDeserialize(uint32_t flags) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Idle: opens the "Crafting" panel (not after the day's end, not twice);
    // otherwise the base's begin or continue.
    void BeginOrContinueCrafting(OstrakCraftingContinueRequest& request) override;
    // Used-up shares of the ingredients go, the rest returns to the
    // container; the order is dropped.
    void CancelCrafting(OstrakInventoryContainer* container) override;
    // One item of the order made (operator phase only) or the whole rest of
    // it (after the device phase).
    void CompleteCrafting() override;
    // Like the base, but the operator time skipped covers the whole order.
    void SkipTime(const OstrakSkipTimeInfo& info) override;
    void TickDeviceCrafting(float seconds) override;
    // The made items into the output store or the shelter's store.
    void AddCraftedItems(uint32_t count) override;
    // The item table's recipes whose device tag the device carries.
    void CollectRecipes() override;
    // The base's check of one craft, then the whole order's ingredients
    // (an order is paid in full when it starts).
    bool HasIngredients(const OstrakCraftRequest& request) override;

    // The order of the panel or of a construction placement.
    virtual void Craft(OstrakCraftRequest& request);
    virtual void OnRemoteCraftingCompleted(const OstrakRemoteCraftingCompleted& record);

    // Reflected, saved with the entity.
    uint32_t ItemsToCraft = 0;
    uint32_t TotalItemsToCraft = 0;
    uint32_t RemoteConstructionSiteCount = 0;
    OstrakInventoryContainer CraftedItems;

    // Copied from the configuration.
    bool RemoteCraftingBlocked = false;
    bool ItemMovingEnabledCopy = false;

    // The operator's multipliers of the ingredients and of the result of
    // crafting the item (1 when nobody answers).
    static OstrakCostMultiplierQuery AskCostMultipliers(Entity* user, const NameString& itemName);
    // The items one run of the recipe yields with the result multiplier (0
    // for a recipe that yields nothing).
    static uint32_t ItemsPerRun(const OstrakItemElementCraftingRecipe& recipe, const OstrakCostMultiplierQuery& cost);
    // The units of the ingredient an order of craftCount items takes, at
    // perRun items per run of the recipe (0 counts as 1).
    static uint32_t IngredientUnits(const OstrakEquipmentItemEntryCraftingIngredient& ingredient,
                                    const OstrakCostMultiplierQuery& cost, uint32_t perRun, uint32_t craftCount);

    // Raised when a craft is cancelled: the next count refresh of the action
    // that hands out crafted items shows one item fewer, and clears it.
    static bool CancelledCountPending;

protected:
    // Takes the ingredients for the request's site, hands them over with
    // OSTRAK_EVENT_INITCONSTRUCTION and sends the operator there.
    void StartRemoteConstruction(const OstrakCraftRequest& request);

private:
    const OstrakCraftingComponentConfig* GetCraftingConfig() const;
    OstrakItemEntity* GetDeviceItem() const;
    // Items are waiting: units in CraftedItems and nothing left to make.
    bool ItemsWaiting() const;
    // Moves the recipe's ingredients for the request from its source into
    // the destination.
    void MoveIngredients(const OstrakCraftRequest& request, OstrakInventoryContainer& destination);
    void StartLocalCrafting(const OstrakCraftRequest& request);
    void SendCountNotifications();
    void CallCount(const char* method, double value);
    void TakeCraftedItems(Entity* taker);
    void DestroyCraftedItems(const DynArray<NameString>& tags);
    bool IsSeasonBlocked() const;
    void AddDeviceTag(const NameString& tag);
    void RemoveDeviceTag(const NameString& tag);
    void SendDynamicUpdate(int32_t value);
};
