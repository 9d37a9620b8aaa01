// OstrakLocationStateInfo: what a running game knows of one scavenge
// location, kept by value in the global game state's LocationStates and
// saved with the game. This form holds the stored values that the global
// state carries: whether the scene was prepared, the picked versions, the
// location group, the counted loot value and the loot pool; the location
// configuration, the rolled characters and the quest modules join it with
// the location code.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakLocationStateInfo : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakLocationStateInfo)
public:
    OstrakLocationStateInfo() = default;
    ~OstrakLocationStateInfo() override = default;

    bool Visited = false;
    int32_t LocationVersionIndex = -1;
    int32_t KV1_AlternateLocationVersionIndex = -1;  // since version 2
    uint8_t Group = 0;
    float InitialTotalValue = -1.0f;
    DynArray<OstrakSimpleItemListEntry> LootItemPool;
    // The scene the state belongs to (not stored; set when it is made).
    NameString SceneName;
};
