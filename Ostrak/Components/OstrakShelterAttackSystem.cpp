/*
 * Plans raids on the shelter and settles the one that falls due on the current day. Init takes
 * over a rule set and draws a next raid day for its rules; ResolveNight then starts at most one
 * raid, for the first rule whose drawn day is today. Attack runs the steps in a fixed order: the
 * defence picks a loss row, a random outcome of that row deals wounds and steals goods, new raid
 * days are drawn, and the diary entry is written last. The steps pass their results through the
 * system's own fields, so the rule and power indexes have to be set before the defence is computed
 * and the totals have to be complete before the diary reads them.
 */
#include "Ostrak/Components/OstrakShelterAttackSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

RTTI_IMPLEMENT_RECORD(OstrakShelterAttackSystem, "Raids on the shelter at night")

void OstrakShelterAttackSystem::RegisterProperties(RTTIPropertyManager* m)
{
    // The rules are registered together with their drawn raid days, which is what lets Init keep a
    // loaded game's schedule. Init therefore has to run after these properties have been loaded.
    typedef OstrakShelterAttackSystem C;
    m->AddEnumProperty("LastAttackDay", &C::LastAttackDay, 0, nullptr, "Day of the raid resolved this morning");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ShelterAttackRule>>(
        "Attack Rules", &C::AttackRules, 0, nullptr, "The game's rules with their next raid days");
}

OstrakShelterAttackSystem gOstrakShelterAttackSystem;

namespace
{
// Built on the first call, not at program start, so it does not depend on the order in which
// globals in different source files are constructed.
const NameString& AmmoName()
{
    static const NameString name("Ammo");
    return name;
}

// Gives null both for a null entity and for one of another type, so callers need just one test.
OstrakItemEntity* AsItem(OstrakGameEntity* entity) { return dynamic_cast<OstrakItemEntity*>(entity); }

// A name without a definition is worth 0. The random part of StealItems passes over such items,
// because it takes nothing with a value of 0 or less.
float ItemValue(const NameString& name)
{
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    return definition ? definition->Value : 0.0f;
}

// Raises (or lowers) a parameter's value with its level kept, then lets the
// entity's parameter rules recompute the levels.
void AddToParameter(OstrakItemEntity* entity, const NameString& name, float amount)
{
    entity->SetParameterValue(name, OstrakItemEntity::KEEP_LEVEL, entity->GetParameterValue(name) + amount);
    entity->SolveParameterDependency(false);
}
}  // namespace

namespace
{
// The same rule apart from its run-time next raid day.
bool SameRule(const ShelterAttackRule& a, const ShelterAttackRule& b)
{
    // The array sizes are compared first because the loops below index both arrays up to the size
    // of a. Order counts: the same powers or names listed differently make another rule.
    if (a.ValidFromDay != b.ValidFromDay || a.ValidToDay != b.ValidToDay ||
        a.MinIntervalBetweenAttacks != b.MinIntervalBetweenAttacks ||
        a.MaxIntervalBetweenAttacks != b.MaxIntervalBetweenAttacks || a.PowerRules.Size() != b.PowerRules.Size() ||
        a.NoStealableItems.Size() != b.NoStealableItems.Size())
        return false;
    for (int i = 0; i < a.PowerRules.Size(); ++i)
        if (a.PowerRules[i].AttackPower != b.PowerRules[i].AttackPower)
            return false;
    for (int i = 0; i < a.NoStealableItems.Size(); ++i)
        if (!(a.NoStealableItems[i] == b.NoStealableItems[i]))
            return false;
    return true;
}

// Rules are matched by position, so a reordered set counts as changed and Init draws its raid days
// again.
bool SameRules(const DynArray<ShelterAttackRule>& a, const DynArray<ShelterAttackRule>& b)
{
    if (a.Size() != b.Size())
        return false;
    for (int i = 0; i < a.Size(); ++i)
        if (!SameRule(a[i], b[i]))
            return false;
    return true;
}
}  // namespace

// Takes a rule set, or the one of the game setup when none is given. With raids disabled it
// returns before touching anything, so Initialized is not set here. The pointer is kept in
// RuleSet, so the set must outlive this system's use of it, while AttackRules is a separate copy
// whose raid days can change without altering the set.
void OstrakShelterAttackSystem::Init(const OstrakShelterAttackRuleSet* ruleSet, bool loaded)
{
    if (!gOstrakScenariosConfig.ShelterAttackConfig.Enabled)
        return;
    if (!ruleSet)
        ruleSet = &gOstrakGlobalState.GameSetup.ShelterAttackRuleSet;
    RuleSet = ruleSet;
    Initialized = true;
    // The days a loaded game's rules were drawn for are part of that game:
    // drawn again they would move its next raid.
    if (loaded && SameRules(AttackRules, ruleSet->Rules))
    {
        LogSchedule("kept from the save");
        return;
    }
    // Reached for a new game and for a loaded one whose rules no longer match the set. The copy
    // replaces the old raid days, so they must be drawn right after it.
    AttackRules = ruleSet->Rules;
    ScheduleAttacks();
}

void OstrakShelterAttackSystem::LogSchedule(const char* how) const
{
    for (int i = 0; i < AttackRules.Size(); ++i)
    {
        const ShelterAttackRule& rule = AttackRules[i];
        GameConsole::Print(1, 0, "Raids: rule %d (days %u to %u) next on day %u, %s", i, rule.ValidFromDay,
                           rule.ValidToDay, rule.NextAttackOn, how);
    }
}

// Draws the next raid day of each rule whose window has not ended. It runs at Init and again
// during a raid, and it redraws all such rules, not just the one that attacked. A drawn day may
// lie past ValidToDay; the window test in ResolveNight then keeps it from firing.
void OstrakShelterAttackSystem::ScheduleAttacks()
{
    const uint32_t today = gOstrakGlobalState.CurrentDay;
    GameConsole::Print(0, 0, "DAY: %d", int(today));
    for (ShelterAttackRule& rule : AttackRules)
    {
        const uint32_t from = rule.ValidFromDay;
        const uint32_t to = rule.ValidToDay;
        const int32_t min = rule.MinIntervalBetweenAttacks;
        const int32_t max = rule.MaxIntervalBetweenAttacks;
        // An expired rule keeps its old day, which does no harm because ResolveNight tests the
        // window before it looks at the day.
        if (today > to)
            continue;
        // A window of a single day leaves nothing to draw. The day stays put even when it is
        // today, but ResolveNight stops after one raid and tomorrow is already outside the window.
        if (from == to)
        {
            rule.NextAttackOn = to;
            continue;
        }
        // An interval whose maximum is below its minimum cannot be drawn from, so the rule's day
        // is left as it was.
        if (max < min)
            continue;
        bool firstOfWindow = false;
        if (max == min)
        {
            if (today >= from)
            {
                rule.NextAttackOn = today + 1;
                continue;
            }
            firstOfWindow = true;
        }
        else
        {
            // Both ends of the interval are included: with min 2 and max 4 the span is 3 and the
            // interval 2, 3 or 4. If today is day 5 of an open window, the raid falls on day 7, 8
            // or 9.
            const uint32_t span = uint32_t(max - min + 1);
            const uint32_t interval = uint32_t(min) + gRandomSeed.MultiplyCarryRandom() % span;
            rule.NextAttackOn = interval;
            if (today < from)
                firstOfWindow = true;
            else
                rule.NextAttackOn = today + interval;
        }
        if (firstOfWindow)
        {
            // The first raid of a window not yet begun falls within the
            // interval (or the longest interval) after its first day.
            const int32_t current = int32_t(rule.NextAttackOn);
            // The spread is at least 1, so the modulo below never divides by zero. For a window
            // starting on day 10 and a drawn interval of 3, the raid falls on day 10, 11 or 12.
            // When min equals max no interval was drawn, so the value NextAttackOn already held is
            // used, or max if that value is below 1.
            const uint32_t spread = current >= 1 ? uint32_t(current) : max > 1 ? uint32_t(max) : 1u;
            rule.NextAttackOn = from + gRandomSeed.MultiplyCarryRandom() % spread;
        }
        // Today can come out of the draw, for instance with an interval of 0. It is moved to
        // tomorrow because a redraw during a raid happens when today's rules have already been
        // gone through.
        if (rule.NextAttackOn == today)
            rule.NextAttackOn = today + 1;
    }
    LogSchedule("drawn");
}

// Clears the previous night's results, so a night without a raid leaves LastAttackDay at 0 and the
// lists empty. The defender and ammunition counts are not cleared here; ComputeDefense sets them
// to 0 itself.
void OstrakShelterAttackSystem::ClearNightResult()
{
    WoundedDwellers.Reset();
    StolenItems.Reset();
    LastAttackDay = 0;
    AttackPowerIndex = 0;
    AttackRuleIndex = 0;
    Loss = 0.0f;
    StolenValue = 0.0f;
    WoundsTotal = 0.0f;
}

// Starts at most one raid for the current day. If two rules are due on the same day, the one
// listed first wins.
void OstrakShelterAttackSystem::ResolveNight()
{
    ClearNightResult();
    const uint32_t today = gOstrakGlobalState.CurrentDay;
    for (int i = 0; i < AttackRules.Size(); ++i)
    {
        const ShelterAttackRule& rule = AttackRules[i];
        if (rule.ValidFromDay > today || today > rule.ValidToDay)
            continue;
        // The day must match exactly, so a day that went by without this call is not made up for.
        // Skipping rules without powers also keeps the modulo below from dividing by zero.
        if (rule.PowerRules.Size() == 0 || rule.NextAttackOn != today)
            continue;
        AttackPowerIndex = int32_t(gRandomSeed.MultiplyCarryRandom() % uint32_t(rule.PowerRules.Size()));
        // Both indexes must be set before Attack, since GetAttackPower and IsStealable find the
        // raid's rule through them.
        AttackRuleIndex = i;
        Attack();
        return;
    }
}

const ShelterAttackRule* OstrakShelterAttackSystem::GetAttackingRule() const
{
    if (AttackRuleIndex < 0 || AttackRuleIndex >= AttackRules.Size())
        return nullptr;
    return &AttackRules[AttackRuleIndex];
}

// Reads the power through the two stored indexes instead of a saved copy. It still gives the
// raid's power after ScheduleAttacks, which changes only the rules' days and not their order.
// Without a valid rule or power it returns 0.
uint32_t OstrakShelterAttackSystem::GetAttackPower() const
{
    const ShelterAttackRule* rule = GetAttackingRule();
    if (!rule || AttackPowerIndex < 0 || AttackPowerIndex >= rule->PowerRules.Size())
        return 0;
    return rule->PowerRules[AttackPowerIndex].AttackPower;
}

// Without a valid attacking rule nothing is protected and every name counts as stealable.
bool OstrakShelterAttackSystem::IsStealable(const NameString& itemName) const
{
    const ShelterAttackRule* rule = GetAttackingRule();
    if (!rule)
        return true;
    for (const NameString& name : rule->NoStealableItems)
        if (name == itemName)
            return false;
    return true;
}

// Arms the adult dwellers, spends their ammunition, adds their defence to the home's and returns
// the loss row closest to defence level minus attack power. Without a scene or dwellers the level
// stays 0, so a power of 5 gives -5. Returns null when there are no loss rows. The row points into
// the configuration and is not owned by the caller.
const ShelterAttackLossData* OstrakShelterAttackSystem::ComputeDefense()
{
    PeopleWithWeapons = 0;
    PeopleWithNoWeapons = 0;
    AmmunitionUsed = 0;
    const int32_t power = int32_t(GetAttackPower());
    int32_t level = 0;

    if (gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
    {
        // Awake night jobs defend first, then the sleepers.
        DynArray<OstrakGameEntity*> awake;
        DynArray<OstrakGameEntity*> sleeping;
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
            if (!dweller || dweller->HasTag("Kid"))
                continue;
            // A dweller that does not answer the event keeps -1 and is counted among the sleepers.
            int32_t state = -1;
            dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
            if (state == 2 || state == 3)
                awake.Add(dweller);
            else
                sleeping.Add(dweller);
        }

        OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
        const OstrakMainParams& params = gOstrakMainParams;
        // The ammunition and weapon units used from here on are local counts that the defenders
        // draw down in turn. Of the real stock only the ammunition is reduced, once, after the
        // last defender; weapons stay in it.
        int32_t ammo = stock.GetItemCount(AmmoName());
        DynArray<WeaponCandidate> candidates;
        const auto addCandidates = [&](const DynArray<NameString>& names, bool melee) {
            for (const NameString& name : names)
            {
                const int units = stock.GetItemCount(name);
                if (units < 1)
                    continue;
                WeaponCandidate candidate;
                candidate.Name = name;
                candidate.Units = units;
                candidate.Definition = gOstrakItemConfig.GetEntryByName(name);
                candidate.Melee = melee;
                candidates.Add(candidate);
            }
        };
        // Firearms go in before melee weapons, and the choice below needs a strictly greater
        // value, so a firearm wins a tie.
        addCandidates(params.DefenseWeapons, false);
        addCandidates(params.DefenseMeleeWeapons, true);

        float total = 0.0f;
        // Gives one defender the best weapon still free and adds the contribution to the total.
        // Each call uses up units and ammunition, so the order of the calls decides who ends up
        // armed.
        const auto defend = [&](OstrakGameEntity* defender, bool asleep) {
            const float f = gRandomSeed.CongruentialRandom();
            WeaponCandidate* chosen = nullptr;
            float chosenValue = 0.0f;
            int32_t chosenAmmo = 0;
            if (candidates.Size() > 0)
            {
                // The need is rounded up to whole rounds: with a minimum of 1, a maximum of 4 and
                // f at 0.5 it is 2.5, so 3. If just 2 are left, 2 are taken.
                const int32_t need = int32_t(
                    std::ceil(params.MinDefenseAmmunition + (params.MaxDefenseAmmunition - params.MinDefenseAmmunition) * f));
                const int32_t taken = std::min(ammo, need);
                // Stays 0 once the ammunition has run out. The strict comparison with chosenValue
                // then never picks a firearm, and the defender falls back to melee or bare hands.
                float firearm = 0.0f;
                if (ammo != 0)
                    firearm = params.DefenseFromWeaponMult *
                              (taken == 0 ? 1.0f : std::min(float(ammo) / float(taken), 1.0f));
                const float melee = params.DefenseFromMeleeWeaponMult;
                for (WeaponCandidate& candidate : candidates)
                {
                    if (candidate.Units <= 0 || !candidate.Definition)
                        continue;
                    const float value = candidate.Melee ? melee : firearm;
                    if (value > chosenValue)
                    {
                        chosen = &candidate;
                        chosenValue = value;
                        chosenAmmo = candidate.Melee ? 0 : taken;
                    }
                }
            }
            float multiplier = 1.0f;
            // The multiplier stays 1 unless a handler of the event changes it.
            defender->GetHost().SendEvent(OSTRAK_EVENT_GET_GUARD_MULTIPLIER, &multiplier, true);
            float contribution;
            if (!chosen)
            {
                contribution = params.BaseDwellerDefense * multiplier;
                ++PeopleWithNoWeapons;
            }
            else
            {
                chosen->Units -= 1;
                ammo -= chosenAmmo;
                AmmunitionUsed += chosenAmmo;
                contribution = (chosenValue + params.BaseDwellerDefense) * multiplier;
                ++PeopleWithWeapons;
            }
            // The sleeping factor scales the whole contribution, weapon included. With a base of
            // 1, a weapon worth 2, a guard multiplier of 1 and a factor of 0.5, an armed sleeper
            // adds (2 + 1) * 1 * 0.5 = 1.5.
            if (asleep)
                contribution *= params.SleepingDwellerDefenseMult;
            total += contribution;
        };
        for (OstrakGameEntity* defender : awake)
            defend(defender, false);
        for (OstrakGameEntity* defender : sleeping)
            defend(defender, true);

        // The list always gets its ammunition entry here, with a count of 0 when none was used.
        UsedAmmunition.Reset();
        OstrakSimpleItemListEntry used;
        used.Name = AmmoName();
        used.Index = -1;
        used.Count = uint32_t(AmmunitionUsed);
        UsedAmmunition.Add(used);
        if (AmmunitionUsed > 0)
            stock.RemoveItems(AmmoName(), AmmunitionUsed, false);

        // The home's own defence with the defenders' added: its level is
        // read, then the value goes back.
        if (OstrakItemEntity* home = AsItem(gOstrakScene->GetHomeEntity()))
        {
            static const NameString defense("Defense");
            const float value = home->GetParameterValue(defense);
            home->SetParameterValue(defense, OstrakItemEntity::KEEP_LEVEL, value + total);
            home->SolveParameterDependency(false);
            level = home->GetParameterLevelByNameString(defense);
            home->SetParameterValue(defense, OstrakItemEntity::KEEP_LEVEL, value);
            // Solved a second time because the level was worked out from the raised value; without
            // this it would still include the defenders after the value is back.
            home->SolveParameterDependency(false);
        }
        else
        {
            GameConsole::PrintWarning(0, "ShelterAttack: no \"Home\" in the shelter, its defence level counts as 0");
        }
    }

    DefenseLevel = level;
    const int32_t result = level - power;
    // Despite its name this is the defence result: positive when the defence level is above the
    // attack power, negative when it is below.
    Loss = float(result);
    const ShelterAttackLossData* row = nullptr;
    int64_t best = 2147483647;
    for (const ShelterAttackLossData& candidate : gOstrakScenariosConfig.ShelterAttackConfig.LossRules)
    {
        // A level of 3 against a power of 5 gives -2; among rows for -3, 0 and 2 the distances are
        // 1, 2 and 4, so the row for -3 is chosen. On equal distances the earlier row stays. The
        // 64-bit difference cannot overflow.
        const int64_t distance = std::llabs(int64_t(result) - int64_t(candidate.DefenseResult));
        if (distance < best)
        {
            best = distance;
            row = &candidate;
            if (distance == 0)
                break;
        }
    }
    return row;
}

// Carries out the raid chosen by ResolveNight. Without a loss row there are no wounds, theft or
// diary entry, but new raid days are still drawn.
void OstrakShelterAttackSystem::Attack()
{
    LastAttackDay = gOstrakGlobalState.CurrentDay;
    const ShelterAttackLossData* row = ComputeDefense();
    if (!row)
    {
        ScheduleAttacks();
        return;
    }
    if (row->LossEntries.Size() == 0)
    {
        GameConsole::PrintWarning(0, "Attemping to attack shelter but no LossEntries specified");
        return;
    }
    // Loss is a whole number here, so this means a defence level at least 4 above the attack
    // power.
    if (Loss > 3.0f && gOstrakScene && gOstrakScene->GetFirstLivingKid())
        gOstrakGameDelegate.UnlockAchievement("AVOID_THE_WORST");

    const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(row->LossEntries.Size());
    // The row belongs to the configuration, which nothing below changes.
    const ShelterAttackLossEntry& outcome = row->LossEntries[int(pick)];
    DealWounds(outcome);
    StealItems(outcome.StolenItemsValue);
    ScheduleAttacks();
    WriteDiaryEntry();
}

// Hands out the outcome's wounds, one per dweller, heaviest first, starting at a random dweller
// and going round. With 3 dwellers, a start of 2 and wounds of 10 and 30, dweller 2 gets 30 and
// dweller 0 gets 10. Wounds beyond the number of dwellers are dropped.
void OstrakShelterAttackSystem::DealWounds(const ShelterAttackLossEntry& outcome)
{
    // A copy, because it is sorted and used up while the outcome belongs to the configuration.
    DynArray<float> wounds = outcome.Wounds;
    std::stable_sort(wounds.begin(), wounds.end(), std::greater<float>());
    const int count = gOstrakScene ? gOstrakScene->GetDwellerCount() : 0;
    if (count <= 0)
        return;
    const uint32_t start = gRandomSeed.MultiplyCarryRandom() % uint32_t(count);
    static const NameString wounded("Wounded");
    for (int visited = 0; visited < count && wounds.Size() > 0; ++visited)
    {
        OstrakItemEntity* dweller = AsItem(gOstrakScene->GetDweller(int((start + uint32_t(visited)) % uint32_t(count))));
        // The wound is removed from the list only after this test, so an entry that is no item
        // entity does not use one up.
        if (!dweller)
            continue;
        const float amount = wounds[0];
        wounds.Remove(0);
        WoundsTotal += amount;
        AddToParameter(dweller, wounded, amount);
        // The hit points (and the bar over the dweller) follow the wound now,
        // not at the next parameter tick.
        SafePointer<OstrakItemEntity> alive(dweller);
        dweller->GetHost().SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
        // The dweller may be gone once the event has been handled, and its GUID must not be read
        // then. The wound still counts in WoundsTotal.
        if (!alive.Get())
            continue;
        WoundedDwellers.Add(dweller->GetGUID());
        if (gAssertionsEnabled && !gOstrakDiary.FindCharacterByGuid(dweller->GetGUID()))
            AssertionFailed("gOstrakDiary.GetCharacterInfo(dw->GetGUID())", __FILE__, __LINE__, nullptr);
    }
}

// Moves one unit from the stock to the loot and charges its value to the budget. If nothing could
// be removed it returns false with the totals unchanged, which StealItems treats as a failed
// attempt.
bool OstrakShelterAttackSystem::TakeItem(int index, float value, float& budget)
{
    OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
    // Copied before the removal, since the element at this index may no longer be the same one
    // afterwards.
    const NameString name = stock.GetElement(index).Name;
    if (stock.RemoveItemsAt(index, 1, false) < 1)
        return false;
    StolenValue += value;
    budget -= value;
    // Units of the same name are merged, so StolenItems holds one entry per name and its Count
    // tells how many were taken.
    for (OstrakSimpleItemListEntry& entry : StolenItems)
        if (entry.Name == name)
        {
            entry.Count += 1;
            return true;
        }
    StolenItems.Add(OstrakSimpleItemListEntry(name, 1));
    return true;
}

void OstrakShelterAttackSystem::StealItems(float budget)
{
    OstrakInventoryContainer& stock = gOstrakGlobalState.GlobalInventory;
    // Written as a negated test so that a NaN budget is turned away as well.
    if (!(budget > 0.0f) || stock.GetElementCount() == 0)
        return;

    // By priority: the season's steal table, highest priority first; a name
    // is taken again until it can no longer be.
    const DynArray<OstrakStolenItemDefinition>& table = gOstrakGlobalState.GetSeasonSettings().StolenItemsDefinitions;
    int k = 0;
    while (k < table.Size() && budget > 0.0f && stock.GetElementCount() > 0)
    {
        const NameString& name = table[k].Name;
        // Looked up again on every pass because a removal can shift the elements. With a budget of
        // 10 and an item worth 4, two units are taken, and the third fails against the remaining
        // 2, so k moves on.
        const int index = stock.FindElementIndex(name, false);
        const float value = ItemValue(name);
        if (index < 0 || stock.GetElement(index).GetCount() <= 0 || value > budget || !IsStealable(name) ||
            !TakeItem(index, value, budget))
            ++k;
    }

    // At random: until the budget is spent or as many failures as the
    // inventory has elements; an item the budget cannot pay ends the theft.
    int failures = 0;
    // Failures add up over the whole loop and are not reset by a success, which bounds the tries
    // even when nothing left can be taken. The element count is read anew each time, so the limit
    // shrinks with the stock, and testing it above 0 keeps the modulo below valid.
    while (budget > 0.0f && stock.GetElementCount() > 0 && failures < stock.GetElementCount())
    {
        const int index = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(stock.GetElementCount()));
        const OstrakInventoryElement& element = stock.GetElement(index);
        const NameString name = element.Name;
        const float value = ItemValue(name);
        if (element.GetCount() <= 0 || value <= 0.0f)
            ++failures;
        else if (value > budget)
            break;
        else if (!IsStealable(name) || !TakeItem(index, value, budget))
            ++failures;
    }
}

// Copies the night's results into a new diary entry, so clearing them the next night does not
// alter it.
void OstrakShelterAttackSystem::WriteDiaryEntry()
{
    auto* entry = new OstrakDiaryEntryShelterAttacked();
    entry->Loss = Loss;
    entry->UsedAmmo = UsedAmmunition;
    entry->AmmoLoss = AmmunitionUsed;
    entry->AttackPower = GetAttackPower();
    entry->RealStealLoss = StolenValue;
    entry->WoundsTotal = WoundsTotal;
    entry->PeopleWithWeapons = PeopleWithWeapons;
    entry->PeopleWithNoWeapons = PeopleWithNoWeapons;
    for (const OstrakSimpleItemListEntry& item : StolenItems)
        entry->Items.Add(item);
    for (const SimpleGUID& guid : WoundedDwellers)
        entry->WoundedDwellers.Add(guid);
    entry->AddFlags(2);
    gOstrakDiary.AddEntry(entry, true);
    if (!gOstrakScene)
        return;
    // Looked up after the wounds have been dealt, so it reflects who is living once the raid is
    // over. The extra record needs a living kid and no living adult.
    if (OstrakGameEntity* kid = gOstrakScene->GetFirstLivingKid())
        if (gOstrakScene->GetLivingAdultDwellerCount() == 0)
            gOstrakDiary.LogShelterAttackedWithChildAlone(kid, 0);
}
