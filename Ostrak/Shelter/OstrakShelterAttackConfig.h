// The records of night raids on the shelter: named rule sets (day windows,
// intervals and attack powers) and the loss table by defence result. The
// scenarios configuration embeds one OstrakShelterAttackConfig; the shelter
// attack system runs a game's copy of one rule set.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

struct ShelterAttackPower
{
    uint32_t AttackPower = 0;

    RTTI_DECLARE_RECORD(ShelterAttackPower)
};

// A window of days in which raids come at random intervals.
struct ShelterAttackRule
{
    uint32_t ValidFromDay = 0;
    uint32_t ValidToDay = 0;
    // Run-time state of the attack system's copy: the day of the next raid.
    uint32_t NextAttackOn = 0;
    int32_t MinIntervalBetweenAttacks = 0;
    int32_t MaxIntervalBetweenAttacks = 0;
    DynArray<ShelterAttackPower> PowerRules;
    DynArray<NameString> NoStealableItems;

    RTTI_DECLARE_RECORD(ShelterAttackRule)
};

struct OstrakShelterAttackRuleSet
{
    // Every rule with more than one power gets its powers from the highest
    // to the lowest (equal powers may swap). Nothing runs it by itself: the
    // powers are drawn with equal chance in their stored order.
    void SortPowerRules();

    NameString Name;
    DynArray<ShelterAttackRule> Rules;

    RTTI_DECLARE_RECORD(OstrakShelterAttackRuleSet)
};

// One possible outcome of a raid.
struct ShelterAttackLossEntry
{
    float StolenItemsValue = 0.0f;
    DynArray<float> Wounds;

    RTTI_DECLARE_RECORD(ShelterAttackLossEntry)
};

// One row of the loss table.
struct ShelterAttackLossData
{
    int32_t DefenseResult = 0;
    DynArray<ShelterAttackLossEntry> LossEntries;

    RTTI_DECLARE_RECORD(ShelterAttackLossData)
};

class OstrakShelterAttackConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakShelterAttackConfig)
public:
    virtual const char* GetClassName() const { return "OstrakShelterAttackConfig"; }
    // Empties the rule sets and the loss table; Enabled stays.
    void ClearRules();
    // Sorts the powers of every rule set, in order.
    virtual void SortPowerRules();

    bool Enabled = true;
    DynArray<OstrakShelterAttackRuleSet> AttackRules;
    DynArray<ShelterAttackLossData> LossRules;
};
