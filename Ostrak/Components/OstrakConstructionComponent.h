// OstrakConstructionComponent: a construction site of the shelter. A crafting
// process (the crafting base) whose product is not an item but the finished
// object put in the site's place, or, for a fortification, the completion of
// the shelter defence at the spot. Started by OSTRAK_EVENT_INITCONSTRUCTION,
// from the crafting that ordered it or, for sites placed ready-made, from an
// OstrakAutoConstructionComponent on the same entity. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Components/OstrakCraftingCompoment.h"

struct OstrakConstructionStart;

class OstrakConstructionComponentConfig : public OstrakCraftingBaseComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakConstructionComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakConstructionComponentConfig"; }
    OstrakComponent* CreateComponent() override;
};

class OstrakConstructionComponent : public OstrakCraftingBaseComponent
{
    RTTI_DECLARE_CLASS(OstrakConstructionComponent)
public:
    explicit OstrakConstructionComponent(OstrakConstructionComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakConstructionComponent"; }
    uint32_t HasSaveState() const override { return 1; }
    // A site whose config names a script class tells it when it is set up
    // and removed (the script may offer the site's work then).
    bool HasLuaHooks() const override { return GetConfig() && !GetConfig()->LuaClassName.IsEmpty(); }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // The base's cancellation, the crafter told of the failure, the site
    // removed (a fortification is cancelled instead), the operator stopped.
    void CancelCrafting(OstrakInventoryContainer* container) override;
    // The base's completion, the crafter told, the product made, the site's
    // menu rebuilt, the operator stopped.
    void CompleteCrafting() override;
    // The finished object in the site's place (or the fortification
    // completed), then the ingredients used up.
    void AddCraftedItems(uint32_t count) override;

    // Starts the construction of the record's item.
    void InitConstruction(const OstrakConstructionStart& start);
    Entity* GetOrderingCrafter() const { return OrderingCrafter.Get(); }

    // Reflected, saved with the entity.
    SimpleGUID CrafterGUID;
    bool Initialized = false;

private:
    void TellCrafter(bool success);
    void StopOperator();
    uint32_t GetDeploymentMode() const;

    // The crafter that ordered the construction; rebuilt from CrafterGUID
    // after a scene load.
    SafePointer<Entity> OrderingCrafter;
};

class OstrakAutoConstructionComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakAutoConstructionComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakAutoConstructionComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float CraftTotalTime = 0.0f;
};

// Starts the construction of a site placed ready-made in a scene: the item
// whose IncompleteShelterItemName is the site's template.
class OstrakAutoConstructionComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAutoConstructionComponent)
public:
    explicit OstrakAutoConstructionComponent(OstrakAutoConstructionComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakAutoConstructionComponent"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakAutoConstructionComponentConfig* AutoConfig = nullptr;
};
