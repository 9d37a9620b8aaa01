// The loot component: marks an item entity as a container that may receive
// generated loot, and tells the loot generator (OSTRAK_EVENT_GETLOOTINFO)
// how much value it takes and which items it prefers.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// One accepted kind of loot: an item name, or with Tag every item carrying
// that tag, with the container's preference for it.
struct OstrakLootItemEntry
{
    NameString Name;
    bool Tag = false;
    uint32_t Weight = 0;

    RTTI_DECLARE_RECORD(OstrakLootItemEntry)
};

// The record that travels with OSTRAK_EVENT_GETLOOTINFO. The sender owns it;
// every loot component that answers overwrites MaxTotalValue and appends its
// entries to the three parallel arrays.
struct OstrakLootInfo
{
    float MaxTotalValue = 0.0f;
    DynArray<NameString> Names;
    DynArray<bool> TagFlags;
    DynArray<float> Weights;
};

class OstrakLootComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakLootComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakLootComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    float MaxTotalValue = 0.0f;
    DynArray<OstrakLootItemEntry> ItemPool;
};

class OstrakLootComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakLootComponent)
public:
    explicit OstrakLootComponent(OstrakLootComponentConfig* config);

    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    const char* GetClassName() const override { return "OstrakLootComponent"; }

private:
    OstrakLootComponentConfig* LootConfig;
};
