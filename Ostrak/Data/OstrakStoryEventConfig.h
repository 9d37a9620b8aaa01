// OstrakStoryEventConfig: the story event records behind diary entries. Loaded from "common/OstrakStoryEventConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakStoryEventConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakStoryEventConfig)
public:
    OstrakStoryEventConfig() = default;
    ~OstrakStoryEventConfig() override = default;
    OstrakStoryEventConfig(const OstrakStoryEventConfig&) = delete;
    OstrakStoryEventConfig& operator=(const OstrakStoryEventConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakStoryEventConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Events Config"; }
    void Clear() override {}
};

extern OstrakStoryEventConfig gOstrakStoryEventConfig;
