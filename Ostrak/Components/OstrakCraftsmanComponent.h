// OstrakCraftsmanComponent: sits on a dweller who is good (or bad) at making
// chosen items. A crafting device asks it, before it takes the ingredients,
// how the costs of an item change: the first entry that lists the item
// either multiplies the ingredient cost or, inverted, divides the number of
// items one batch of ingredients counts for. It has no state. Game thread
// only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

struct OstrakCostMultiplierQuery;

struct OstrakCraftingCostMultiplierEntry
{
    float Multiplier = 1.0f;
    // Apply 1 / Multiplier to the result count instead of Multiplier to the cost.
    bool InvertMultiplier = false;
    DynArray<NameString> Items;
    // Kept with the data; the component does not read it.
    DynArray<NameString> SpecificIngredients;


    RTTI_DECLARE_RECORD(OstrakCraftingCostMultiplierEntry)
};

class OstrakCraftsmanComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakCraftsmanComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakCraftsmanComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    DynArray<OstrakCraftingCostMultiplierEntry> Multipliers;
};

class OstrakCraftsmanComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakCraftsmanComponent)
public:
    explicit OstrakCraftsmanComponent(OstrakCraftsmanComponentConfig* config = nullptr);

    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // Fills the query from the first entry listing its item; without one the
    // cost stays 1 and the result multiplier as the asker set it.
    void Answer(OstrakCostMultiplierQuery& query) const;

private:
    const OstrakCraftsmanComponentConfig* CraftsmanConfig = nullptr;
};
