// OstrakLootGeneratorListConfig: the named loot generators that fill
// locations and the shelter, loaded from "common/OstrakLootGeneratorsConfig.bin"
// (slot 5 of the game delegate's configuration table). Read-only while a game
// runs; pointers handed out stay valid until Clear or the next load.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakItemConfig.h"

// A candidate of the random draws: the item Name, or with Tags every item
// carrying all of them.
struct OstrakRandomItemPoolItemEntry
{
    NameString Name;
    DynArray<NameString> Tags;

    RTTI_DECLARE_RECORD(OstrakRandomItemPoolItemEntry)
};

// A factor on an item's Value in the random draws and container choice.
struct OstrakItemPoolItemValueEntry
{
    NameString Name;
    float ValueMul = 1.0f;

    RTTI_DECLARE_RECORD(OstrakItemPoolItemValueEntry)
};

// One generator definition.
struct OstrakLootGeneratorConfig
{
    NameString Name;
    uint32_t MinRandomItems = 0;
    uint32_t MaxRandomItems = 0;
    bool UseValueInRandomPoolBounds = false;
    float MaxContainerWeightDistortion = 0.0f;
    DynArray<OstrakItemPoolItemEntry> FixedPool;
    DynArray<OstrakRandomItemPoolItemEntry> RandomPool;
    DynArray<OstrakItemPoolItemValueEntry> ValueMultipliers;

    // The ValueMul of the first multiplier entry with the name, else 1.0.
    float GetValueMul(const NameString& itemName) const;

    RTTI_DECLARE_RECORD(OstrakLootGeneratorConfig)
};

class OstrakLootGeneratorListConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakLootGeneratorListConfig)
public:
    OstrakLootGeneratorListConfig() = default;
    ~OstrakLootGeneratorListConfig() override = default;
    OstrakLootGeneratorListConfig(const OstrakLootGeneratorListConfig&) = delete;
    OstrakLootGeneratorListConfig& operator=(const OstrakLootGeneratorListConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakLootGeneratorsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Loot Generators Config"; }
    // Destroys every definition.
    void Clear() override { LootGenerators.Reset(); }

    // The first definition with that name; null (silently) when none.
    const OstrakLootGeneratorConfig* GetGeneratorByName(const NameString& name) const;

    DynArray<OstrakLootGeneratorConfig> LootGenerators;
};

extern OstrakLootGeneratorListConfig gOstrakLootGeneratorListConfig;
