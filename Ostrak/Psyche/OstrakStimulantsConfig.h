// OstrakStimulantsConfig: the shelter-wide rules of coffee, cigarettes and
// booze, loaded from "common/OstrakStimulantsConfig.bin": the comfort
// penalty of a character who missed coffee or cigarettes, the depression
// change of a drink, the stock limits of the withdrawal and drunkard traumas,
// when a cigarette shortage reaches the diary, and the need texts. The
// readers take the fields directly. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

// Kinds of stimulants (bits, so a character's habits combine them).
enum OstrakStimulantKind : uint32_t
{
    STIMULANT_INVALID = 0,
    STIMULANT_COFFEE = 1,
    STIMULANT_CIGARETTE = 2,
    STIMULANT_BOOZE = 4,
};

class OstrakStimulantsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakStimulantsConfig)
public:
    OstrakStimulantsConfig() = default;
    ~OstrakStimulantsConfig() override = default;
    OstrakStimulantsConfig(const OstrakStimulantsConfig&) = delete;
    OstrakStimulantsConfig& operator=(const OstrakStimulantsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakStimulantsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Stimulants Config"; }
    // Nothing: the values stay until a file replaces them.
    void Clear() override {}

    // The "Depressed" value after a drink from the value d before it:
    // min(d + modifier, 100), raised to the limit when below it.
    float GetDepressionAfterDrink(float depressed) const;

    // ---- Coffee
    float ComfortMultiplierDidntDrinkCoffee = 0.65f;
    // ---- Cigarettes
    float ComfortMultiplierDidntSmoke = 0.65f;
    uint32_t RemoveFrom = 0;
    uint32_t RemoveTo = 0;
    uint32_t MinCigarettesToTriggerTrauma = 0;
    uint32_t LogEventNotSmokingForDays = 0;
    // ---- Booze
    uint32_t MinBoozeToTriggerTrauma = 0;
    float DepressionModifierAfterConsumption = 10.0f;
    float DepressionModifierLimit = 31.0f;
    // ---- Texts
    NameString NeedCigaretteText;
    NameString NeedCoffeeText;
    NameString NeedCigaretteAndCoffeeText;
};

extern OstrakStimulantsConfig gOstrakStimulantsConfig;
