// OstrakLootGenerator: turns a loot generator definition into items with
// counts (Generate) and spreads such a list over the scene's loot containers
// (Distribute). A short-lived value made for one generation or one
// distribution; it keeps no state between calls. Draws come from the global
// RandomSeed. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakItemEntity;

class OstrakLootGenerator
{
public:
    // A container found for a distribution: what its loot components said
    // and the value this distribution has placed in it so far.
    struct LootContainerInfo
    {
        SafePointer<OstrakItemEntity> Container;
        OstrakLootInfo Info;
        float Fill = 0.0f;
    };

    // The group limit 255 places no limit on MinLootLocationGroup.
    explicit OstrakLootGenerator(const OstrakLootGeneratorConfig* definition, uint8_t groupLimit = 255)
        : Definition(definition), GroupLimit(groupLimit)
    {
    }

    // Appends the generated units to the list, merging equal names. Nothing
    // without a definition. Candidates worth nothing (Value x ValueMul at or
    // below 0) take no part in value budgets or weights (one console error).
    void Generate(DynArray<OstrakSimpleItemListEntry>& list) const;
    // Places the listed units in the containers and removes what it placed;
    // units that no container accepts go to random containers. With no
    // container the list keeps its entries.
    void Distribute(DynArray<OstrakSimpleItemListEntry>& list) const;
    // Every live item entity (in entity index order) with a loot listener,
    // with its answer to OSTRAK_EVENT_GETLOOTINFO.
    static void CollectContainers(DynArray<LootContainerInfo>& containers);

    // The container's weight for one unit of an item worth `value`: the
    // weight of the first accepted name matching the item (its name, or a
    // tag it carries) while the unit fits; past the capacity only tag
    // entries count, the largest of them. -1 when nothing matches.
    static float GetContainerWeight(const LootContainerInfo& container, const NameString& item, float value,
                                    const DynArray<NameString>& itemTags);

    // Adds `count` units of the item to the list entry of that name, or
    // appends an entry (also for a count of 0).
    static void AddToList(DynArray<OstrakSimpleItemListEntry>& list, const NameString& name, uint32_t count);

private:
    void GenerateFixedPool(DynArray<OstrakSimpleItemListEntry>& list, bool& reportedWorthless) const;
    void GenerateRandomDraws(DynArray<OstrakSimpleItemListEntry>& list, bool& reportedWorthless) const;
    // Drops candidates whose MinLootLocationGroup is above the limit.
    void FilterByGroup(DynArray<int32_t>& candidates) const;
    // The index of the chosen container, or -1.
    int ChooseContainer(const DynArray<LootContainerInfo>& containers, const NameString& item, float value,
                        const DynArray<NameString>& itemTags) const;

    const OstrakLootGeneratorConfig* Definition;
    uint8_t GroupLimit;
};
