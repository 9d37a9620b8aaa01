// OstrakScavengeReturnConfig: the thresholds by which a returning
// scavenger's haul and state are judged, and the tags the dwellers'
// comments react to. Loaded from "common/OstrakScavengeReturnConfig.bin"; a
// load overwrites what the file holds and keeps the rest.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakScavengeReturnConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakScavengeReturnConfig)
public:
    OstrakScavengeReturnConfig();
    ~OstrakScavengeReturnConfig() override = default;
    OstrakScavengeReturnConfig(const OstrakScavengeReturnConfig&) = delete;
    OstrakScavengeReturnConfig& operator=(const OstrakScavengeReturnConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakScavengeReturnConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Scavenge Return Config"; }
    // Nothing: a load overwrites only what the file holds.
    void Clear() override {}
    void OnBeforeDeserialize(uint32_t flags) override;
    virtual const char* GetClassName() const { return "OstrakScavengeReturnConfig"; }
    // Sets every tag name to the empty name (the game's shutdown).
    void EmptyTagNames();

    NameString ValuableGoodsTag;
    float ValuableGoodsMinValue = 100.0f;
    NameString InvaluableGoodsTag;
    float InvaluableGoodsMaxValue = 20.0f;
    NameString LotsOfGoodsTag;
    float LotsOfGoodsMinValue = 10.0f;
    uint32_t LotsOfGoodsMinSlots = 10;
    float LotsOfGoodsMinInventoryPercentage = 0.8f;
    NameString FewGoodsTag;
    uint32_t FewGoodsMaxSlots = 4;
    NameString IBroughtMedsTag;
    NameString IBroughtFoodTag;
    NameString IBroughtBandagesTag;
    NameString IBroughtBrokenToy;
    NameString CameBackSlightlyWoundedTag;
    NameString CameBackSeriouslyWoundedTag;
    NameString CameBackLowerMoraleTag;
    NameString CameBackHigherMoraleTag;
};

extern OstrakScavengeReturnConfig gOstrakScavengeReturnConfig;
