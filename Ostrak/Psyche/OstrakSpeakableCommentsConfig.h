// OstrakSpeakableCommentsConfig: the dwellers' comments on items, story items and peeping. Loaded from "common/OstrakCommentsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakSpeakableCommentsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSpeakableCommentsConfig)
public:
    OstrakSpeakableCommentsConfig() = default;
    ~OstrakSpeakableCommentsConfig() override = default;
    OstrakSpeakableCommentsConfig(const OstrakSpeakableCommentsConfig&) = delete;
    OstrakSpeakableCommentsConfig& operator=(const OstrakSpeakableCommentsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakCommentsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Comments Config"; }
    void Clear() override {}
};

extern OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;
