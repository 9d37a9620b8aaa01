// OstrakDLCConfig: the content configuration, the charity graffiti the game
// contains (each a small and a big picture with a title, a description, the
// name of its place and its author). Loaded from "common/OstrakDLCConfig.bin".
// The graffiti are listed in a fixed order; their number is the size of the
// complete collection the player's found graffiti are counted against.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakConfigBase.h"

struct OstrakHelvinGraffitiDef
{
    NameString Name;
    NameString SmallTextureName;
    Vector SmallTextureTileData = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    NameString BigTextureName;
    Vector BigTextureTileData = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    NameString LocalizedTitle;
    NameString LocalizedDescription;
    NameString LocalizedLocationName;
    NameString Author;

    RTTI_DECLARE_RECORD(OstrakHelvinGraffitiDef)
};

class OstrakDLCConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakDLCConfig)
public:
    OstrakDLCConfig() = default;
    ~OstrakDLCConfig() override = default;
    OstrakDLCConfig(const OstrakDLCConfig&) = delete;
    OstrakDLCConfig& operator=(const OstrakDLCConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakDLCConfig"; }
    const char* GetDisplayName() const override { return "Ostrak DLC Config"; }
    void Clear() override { HelvinGraffitiData.Reset(); }
    // For every graffiti in order: its big, then its small texture name,
    // each unless the list holds that name already (so an empty name enters
    // once).
    void CollectResourceNames(DynArray<NameString>& names) override;

    DynArray<OstrakHelvinGraffitiDef> HelvinGraffitiData;
};

extern OstrakDLCConfig gOstrakDLCConfig;
