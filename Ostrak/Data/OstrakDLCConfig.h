// OstrakDLCConfig: the picture references of the story packs and the charity graffiti. Loaded from "common/OstrakDLCConfig.bin".
// The charity graffiti are listed in a fixed order; their number is the size
// of the complete collection. The story packs' pictures join it with the
// code that shows them.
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

    DynArray<OstrakHelvinGraffitiDef> HelvinGraffitiData;
};

extern OstrakDLCConfig gOstrakDLCConfig;
