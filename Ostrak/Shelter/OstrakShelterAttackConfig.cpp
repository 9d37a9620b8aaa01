/*
 * Registers the fields of the raid records under property names, so that the property system can
 * reach them, and sorts the attack powers on request. The records nest: the configuration holds
 * rule sets and loss rows, a rule set holds rules, and a rule holds powers. Each type registers
 * just its own fields, and its arrays of embedded objects lead on to the next type. Sorting walks
 * down the same nest, from the configuration through each set to the power list of each rule.
 */
#include "Ostrak/Shelter/OstrakShelterAttackConfig.h"

#include <utility>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

RTTI_IMPLEMENT_RECORD(ShelterAttackLossEntry, "One possible outcome of a raid")

void ShelterAttackLossEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShelterAttackLossEntry C;
    m->AddFloatProperty("StolenItemsValue", &C::StolenItemsValue, 0, nullptr, "Item value the raiders take");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>("Wounds", &C::Wounds, 0x500000, nullptr,
                                                                  "Wounds, one per dweller");
}

RTTI_IMPLEMENT_RECORD(ShelterAttackLossData, "One row of the raid loss table")

void ShelterAttackLossData::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShelterAttackLossData C;
    // The difference is signed: a defence of 5 against a power of 7 belongs to a row with -2.
    m->AddIntProperty("Defense Result", &C::DefenseResult, 0, nullptr, "Defence level minus attack power");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShelterAttackLossEntry>>(
        "Loss Entries", &C::LossEntries, 0x500000, nullptr, "Alternative outcomes");
}

RTTI_IMPLEMENT_RECORD(OstrakShelterAttackRuleSet, "A named set of raid rules")

void OstrakShelterAttackRuleSet::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterAttackRuleSet C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Key chosen by a timeline");
    // The order of this array carries meaning, so SortPowerRules reorders the powers inside each
    // rule and leaves the rules themselves where they are.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShelterAttackRule>>("Rules", &C::Rules, 0x100000,
                                                                                   nullptr, "Rules in test order");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(ShelterAttackRule, 2, "A window of days with raids")

void ShelterAttackRule::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ShelterAttackRule C;
    m->AddEnumProperty("Valid from (Day)", &C::ValidFromDay, 0, nullptr, "First day of raids");
    m->AddEnumProperty("Valid to (Day)", &C::ValidToDay, 0, nullptr, "Last day of raids");
    m->AddIntProperty("Min interval between attacks (Day)", &C::MinIntervalBetweenAttacks, 0, nullptr,
                      "Fewest days between raids");
    m->AddIntProperty("Max interval between attacks (Day)", &C::MaxIntervalBetweenAttacks, 0, nullptr,
                      "Most days between raids");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShelterAttackPower>>(
        "Power rules", &C::PowerRules, 0x100000, nullptr, "Powers drawn with equal chance");
    m->AddEnumProperty("NextAttackOn", &C::NextAttackOn, 2, nullptr, "Day of the next raid");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("NoStealableItems", &C::NoStealableItems, 0,
                                                                       nullptr, "Items raiders never take");
    // Applies to the property registered just before it, here NoStealableItems, and matches the
    // version 2 given to the record above. A property added between the two calls would take over
    // the version mark.
    m->SetLastPropertyVersion(2);
}

RTTI_IMPLEMENT_RECORD(ShelterAttackPower, "One strength of a raid")

void ShelterAttackPower::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("Attack power", &ShelterAttackPower::AttackPower, 0, nullptr, "Compared with the defence");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakShelterAttackConfig, 0, "The night raid rules")

void OstrakShelterAttackConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterAttackConfig C;
    m->AddBoolProperty("Enabled", &C::Enabled, 0, nullptr, "Raids happen at all");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakShelterAttackRuleSet>>(
        "Attack Rules", &C::AttackRules, 0x100000, nullptr, "Named rule sets");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShelterAttackLossData>>(
        "Loss Rules", &C::LossRules, 0x100000, nullptr, "Loss table by defence result");
}

void OstrakShelterAttackConfig::ClearRules()
{
    AttackRules.Reset();
    LossRules.Reset();
}

namespace
{
// Highest power first: the middle element is the pivot, moved to the end;
// one pass gathers every element not below it at the front.
void SortPowers(DynArray<ShelterAttackPower>& powers, int first, int last)
{
    // Recursion handles the part before the pivot, and the loop goes on with the part after it by
    // moving first. A range of one element or none ends the loop, which covers a pivot that lands
    // at either end.
    while (first < last)
    {
        const int middle = (first + last) / 2;
        // Must be a copy, not a reference: the next line overwrites the pivot's slot with the last
        // element.
        const ShelterAttackPower pivot = powers[middle];
        powers[middle] = powers[last];
        int i = first;
        // Everything before i is at least as strong as the pivot. With powers 3, 9, 5 the pivot is
        // 9 and the list becomes 3, 5, 5; nothing reaches 9, so i stays 0. The 3 then moves to the
        // end and 9 takes slot 0, giving 9, 5, 3.
        for (int k = first; k < last; ++k)
            if (powers[k].AttackPower >= pivot.AttackPower)
            {
                std::swap(powers[k], powers[i]);
                ++i;
            }
        // Slot i holds the first element weaker than the pivot, or is the last slot itself. Moving
        // its content to the end frees the place where the pivot belongs for good.
        powers[last] = powers[i];
        powers[i] = pivot;
        SortPowers(powers, first, i - 1);
        first = i + 1;
    }
}
}  // namespace

void OstrakShelterAttackRuleSet::SortPowerRules()
{
    for (ShelterAttackRule& rule : Rules)
        if (rule.PowerRules.Size() > 1)
            SortPowers(rule.PowerRules, 0, rule.PowerRules.Size() - 1);
}

void OstrakShelterAttackConfig::SortPowerRules()
{
    for (OstrakShelterAttackRuleSet& set : AttackRules)
        set.SortPowerRules();
}
