// OstrakDiaryConfig: the texts and pictures of the day log and the end-of-game log. Loaded from "common/OstrakDiaryConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakDiaryConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakDiaryConfig)
public:
    OstrakDiaryConfig() = default;
    ~OstrakDiaryConfig() override = default;
    OstrakDiaryConfig(const OstrakDiaryConfig&) = delete;
    OstrakDiaryConfig& operator=(const OstrakDiaryConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakDiaryConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Day/End Log Config"; }
    void Clear() override {}
};

extern OstrakDiaryConfig gOstrakDiaryConfig;
