// OstrakSickAndHeatConfig: the constants of the curves that turn the
// shelter's heating into a temperature, a chance of falling sick and a
// degree of freezing. Loaded from "common/OstrakSickAndHeatConfig.bin"; a
// load overwrites what the file holds and keeps the rest.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakSickAndHeatConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSickAndHeatConfig)
public:
    OstrakSickAndHeatConfig() = default;
    ~OstrakSickAndHeatConfig() override = default;
    OstrakSickAndHeatConfig(const OstrakSickAndHeatConfig&) = delete;
    OstrakSickAndHeatConfig& operator=(const OstrakSickAndHeatConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakSickAndHeatConfig"; }
    const char* GetDisplayName() const override { return "Ostrak SickAndHeat Config"; }
    // Nothing: the values stay until a file replaces them.
    void Clear() override {}

    float HeatCoefficient = 3.0f;
    float HeatCurvature = 0.5f;
    float SickCoefficient = 0.006f;
    float SickCurvature = 1.4f;
    float OptimumTemp = 24.0f;
    float FreezingCoefficient = 0.01f;
    float FreezingCurvature = 2.0f;
    float FreezingTemp = -2.0f;
    float MinSickProbability = 0.01f;
    float MaxSickProbability = 1.0f;
};

extern OstrakSickAndHeatConfig gOstrakSickAndHeatConfig;
