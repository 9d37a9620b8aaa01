// OstrakShelterAttackSystem: the raids on the shelter at night. Set up at
// the start of every game from the game setup's rule set, it keeps its own
// copy of the rules with the day of each rule's next raid. Every morning it
// resolves the night: a rule due today attacks with a power drawn from it,
// the dwellers (awake guards first, then the sleepers), the shelter's
// weapons and ammunition and the home's "Defense" give the defence level,
// and the difference picks a row of the loss table, from which one outcome
// wounds dwellers and takes items from the shelter's inventory. The result
// goes into the diary as one entry.
//
// One global object (gOstrakShelterAttackSystem); a reflected record whose
// stored form (LastAttackDay, then the rules) is the saved game's
// "ShelterAttackSystemBuffer". Every random choice draws from gRandomSeed,
// in the order the steps below make them. Assigning a fresh object resets
// it. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Shelter/OstrakShelterAttackConfig.h"

struct OstrakItemElementConfig;

class OstrakShelterAttackSystem
{
public:
    // A weapon the defenders may take, built afresh for every defence.
    struct WeaponCandidate
    {
        NameString Name;
        int32_t Units = 0;
        const OstrakItemElementConfig* Definition = nullptr;
        bool Melee = false;
    };

    // At the start of a game: with raids enabled in the scenarios
    // configuration, copies the set's rules whole and schedules them; with
    // raids disabled nothing changes. Null: the game setup's set. A loaded
    // game (`loaded`) keeps the rules its save held with their next raid
    // days, as long as they are the set's rules; a save without them (or
    // with other rules) is scheduled afresh like a new game.
    void Init(const OstrakShelterAttackRuleSet* ruleSet = nullptr, bool loaded = false);
    // At every day begin, with CurrentDay the day that begins: the first
    // active rule with powers that is due today attacks (one raid a day).
    void ResolveNight();

    // ---- The steps of a night (public for the tests).
    // Prints "DAY: %d", sets every rule's next raid from today and logs the
    // rules' next raid days.
    void ScheduleAttacks();
    void Attack();
    // The loss row of the defence result; null without loss rows. Spends
    // the defenders' ammunition from the shelter's inventory.
    const ShelterAttackLossData* ComputeDefense();
    bool IsStealable(const NameString& itemName) const;
    void WriteDiaryEntry();
    void ClearNightResult();

    // Whether Init has set the system up for the current game.
    bool IsInitialized() const { return Initialized; }
    uint32_t GetLastAttackDay() const { return LastAttackDay; }
    const DynArray<ShelterAttackRule>& GetAttackRules() const { return AttackRules; }
    DynArray<ShelterAttackRule>& GetAttackRules() { return AttackRules; }
    int32_t GetAttackPowerIndex() const { return AttackPowerIndex; }
    int32_t GetAttackRuleIndex() const { return AttackRuleIndex; }
    float GetLoss() const { return Loss; }
    float GetStolenValue() const { return StolenValue; }
    float GetWoundsTotal() const { return WoundsTotal; }
    int32_t GetPeopleWithWeapons() const { return PeopleWithWeapons; }
    int32_t GetPeopleWithNoWeapons() const { return PeopleWithNoWeapons; }
    int32_t GetAmmunitionUsed() const { return AmmunitionUsed; }
    // The defence level of the last defence computation.
    int32_t GetDefenseLevel() const { return DefenseLevel; }
    const DynArray<SimpleGUID>& GetWoundedDwellers() const { return WoundedDwellers; }
    const DynArray<OstrakSimpleItemListEntry>& GetStolenItems() const { return StolenItems; }
    const DynArray<OstrakSimpleItemListEntry>& GetUsedAmmunition() const { return UsedAmmunition; }

    RTTI_DECLARE_RECORD(OstrakShelterAttackSystem)

private:
    // One line a rule: its days and its next raid day, and `how` it came.
    void LogSchedule(const char* how) const;
    // The attacking rule's power; 0 when the indices point nowhere.
    uint32_t GetAttackPower() const;
    const ShelterAttackRule* GetAttackingRule() const;
    void DealWounds(const ShelterAttackLossEntry& outcome);
    void StealItems(float budget);
    // Takes one unit of the element at `index` (value `value`); false when
    // no unit could be removed.
    bool TakeItem(int index, float value, float& budget);

    const OstrakShelterAttackRuleSet* RuleSet = nullptr;
    uint32_t LastAttackDay = 0;
    int32_t AttackPowerIndex = -1;
    int32_t AttackRuleIndex = 0;
    float Loss = 0.0f;
    float StolenValue = 0.0f;
    float WoundsTotal = 0.0f;
    int32_t PeopleWithWeapons = 0;
    int32_t PeopleWithNoWeapons = 0;
    int32_t AmmunitionUsed = 0;
    DynArray<SimpleGUID> WoundedDwellers;
    DynArray<OstrakSimpleItemListEntry> StolenItems;
    DynArray<OstrakSimpleItemListEntry> UsedAmmunition;
    DynArray<ShelterAttackRule> AttackRules;
    int32_t DefenseLevel = 0;
    bool Initialized = false;
};

extern OstrakShelterAttackSystem gOstrakShelterAttackSystem;
