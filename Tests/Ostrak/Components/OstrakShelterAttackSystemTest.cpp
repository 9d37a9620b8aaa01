// Night raids: scheduling against the independent random model, the
// defence of guards and sleepers with the shelter's weapons, the loss row,
// wounds and theft, the diary entry and the stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

using namespace PsycheTest;

namespace
{
// The dweller controller's answers to the defence: its night job and its
// guard multiplier.
class NightJob : public OstrakComponent
{
public:
    // Subscribes to just the two queries that HandleEvent can answer. The state doubles as the
    // dweller's role in the tests: 2 is awake on guard, 0 is asleep.
    NightJob(int32_t state, float guard) : State(state), Guard(guard)
    {
        EventList.Add(OSTRAK_EVENT_GET_DWELLER_STATE_INFO);
        EventList.Add(OSTRAK_EVENT_GET_GUARD_MULTIPLIER);
    }
    const char* GetClassName() const override { return "NightJob"; }
    // The payload type depends on the event: an int32_t for the state, a float for the multiplier.
    // The else branch takes anything that is not the state query for the multiplier query, so
    // another event in EventList would need a branch of its own, or a float would be written over
    // its payload.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GET_DWELLER_STATE_INFO)
            *static_cast<int32_t*>(data) = State;
        else
            *static_cast<float*>(data) = Guard;
    }
    int32_t State;
    float Guard;
};

// The home's parameter rules: the "Defense" level is the whole part of its
// value; the values seen while solving are kept.
class HomeRules : public OstrakComponent
{
public:
    HomeRules() { EventList.Add(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY); }
    const char* GetClassName() const override { return "HomeRules"; }
    // Records the value before deriving the level, so Seen holds one number per solve in the order
    // of the solves. A value of 1.5 gives level 1 and keeps 1.5 as the value; 14.0 gives level 14.
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) override
    {
        auto* home = dynamic_cast<OstrakItemEntity*>(GetMyHost()->GetOwnerEntity());
        const float value = home->GetParameterValue(NameString("Defense"));
        Seen.push_back(value);
        home->SetParameterValue(NameString("Defense"), int32_t(std::floor(value)), value);
    }
    std::vector<float> Seen;
};

// Builds a rule with the window from..to and the interval min..max, without checking them, so a
// test can pass a maximum below the minimum. NextAttackOn keeps its default, and a test that needs
// a stored raid day sets it afterwards.
ShelterAttackRule Rule(uint32_t from, uint32_t to, int32_t min, int32_t max, std::vector<uint32_t> powers = {1})
{
    ShelterAttackRule rule;
    rule.ValidFromDay = from;
    rule.ValidToDay = to;
    rule.MinIntervalBetweenAttacks = min;
    rule.MaxIntervalBetweenAttacks = max;
    for (uint32_t power : powers)
    {
        ShelterAttackPower p;
        p.AttackPower = power;
        rule.PowerRules.Add(p);
    }
    return rule;
}

// Builds a loss row for one defence result. Each pair is one possible outcome: the value that may
// be stolen and the wounds to deal. An empty list gives a row without outcomes, which is a case of
// its own in the loss row test.
ShelterAttackLossData Row(int32_t result, std::vector<std::pair<float, std::vector<float>>> entries)
{
    ShelterAttackLossData row;
    row.DefenseResult = result;
    for (const auto& e : entries)
    {
        ShelterAttackLossEntry entry;
        entry.StolenItemsValue = e.first;
        for (float wound : e.second)
            entry.Wounds.Add(wound);
        row.LossEntries.Add(entry);
    }
    return row;
}

// Puts known numbers into the shared configuration and global state, so that the expected defence,
// loss and theft can be worked out by hand. All that SetUp replaces is copied first and put back
// in TearDown.
class OstrakShelterAttackSystemTest : public PsycheWorld
{
protected:
    // The copies are taken after the base set-up and before the first overwrite. Reversing either
    // step would make TearDown restore the wrong state for the tests that follow.
    void SetUp() override
    {
        PsycheWorld::SetUp();
        SavedItems = gOstrakItemConfig.Entries;
        const OstrakMainParams& q = gOstrakMainParams;
        // TearDown reads these back by index, 0 to 5, so the order here and the order there must
        // change together.
        SavedFloats = {q.BaseDwellerDefense, q.SleepingDwellerDefenseMult, q.MinDefenseAmmunition,
                       q.MaxDefenseAmmunition, q.DefenseFromWeaponMult, q.DefenseFromMeleeWeaponMult};
        SavedWeapons = q.DefenseWeapons;
        SavedMelee = q.DefenseMeleeWeapons;
        SavedEnabled = gOstrakScenariosConfig.ShelterAttackConfig.Enabled;
        SavedLoss = gOstrakScenariosConfig.ShelterAttackConfig.LossRules;
        SavedSummer = gOstrakScenariosConfig.Summer.StolenItemsDefinitions;
        SavedWinter = gOstrakScenariosConfig.Winter.StolenItemsDefinitions;
        SavedIsWinter = gOstrakGlobalState.IsWinter;
        SavedStock = gOstrakGlobalState.GlobalInventory;
        SavedRules = gOstrakGlobalState.GameSetup.ShelterAttackRuleSet.Rules;
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        // With the season fixed to summer, the theft test needs to fill the summer table alone.
        gOstrakGlobalState.IsWinter = false;
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions.Clear();
        gOstrakScenariosConfig.ShelterAttackConfig.Enabled = true;
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
        gOstrakItemConfig.Entries.Clear();
        // The order matters: the theft test reaches Ammo as Entries[2] to change its value.
        for (const char* name : {"Pistol", "Knife", "Ammo"})
            AddItem(name, 1.0f);
        OstrakMainParams& p = gOstrakMainParams;
        // Small numbers that keep the sums readable. An unarmed adult counts 1 awake and 0.5
        // asleep; a pistol with one round makes (2 + 1) x 1 = 3, and a knife in a sleeper's hands
        // (1 + 1) x 0.5 = 1.
        p.BaseDwellerDefense = 1.0f;
        p.SleepingDwellerDefenseMult = 0.5f;
        p.MinDefenseAmmunition = 1.0f;
        p.MaxDefenseAmmunition = 3.0f;
        p.DefenseFromWeaponMult = 2.0f;
        p.DefenseFromMeleeWeaponMult = 1.0f;
        p.DefenseWeapons.Clear();
        p.DefenseWeapons.Add(NameString("Pistol"));
        p.DefenseMeleeWeapons.Clear();
        p.DefenseMeleeWeapons.Add(NameString("Knife"));
    }
    // Undoes SetUp while the base world still exists, then lets the base class take its own part
    // down. The achievement is locked again first, so an unlock in one test cannot pass for an
    // unlock in another.
    void TearDown() override
    {
        Relock("AVOID_THE_WORST");
        gOstrakItemConfig.Entries = SavedItems;
        OstrakMainParams& q = gOstrakMainParams;
        q.BaseDwellerDefense = SavedFloats[0];
        q.SleepingDwellerDefenseMult = SavedFloats[1];
        q.MinDefenseAmmunition = SavedFloats[2];
        q.MaxDefenseAmmunition = SavedFloats[3];
        q.DefenseFromWeaponMult = SavedFloats[4];
        q.DefenseFromMeleeWeaponMult = SavedFloats[5];
        q.DefenseWeapons = SavedWeapons;
        q.DefenseMeleeWeapons = SavedMelee;
        gOstrakScenariosConfig.ShelterAttackConfig.Enabled = SavedEnabled;
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules = SavedLoss;
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions = SavedSummer;
        gOstrakScenariosConfig.Winter.StolenItemsDefinitions = SavedWinter;
        gOstrakGlobalState.IsWinter = SavedIsWinter;
        gOstrakGlobalState.GlobalInventory = SavedStock;
        gOstrakGlobalState.GameSetup.ShelterAttackRuleSet.Rules = SavedRules;
        PsycheWorld::TearDown();
    }

    // Appends to the item table, so an item's index follows from the order of the calls. The value
    // is what one unit costs the thieves' budget.
    static void AddItem(const char* name, float value)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        item.StackSize = 100;
        item.Value = value;
        gOstrakItemConfig.Entries.Add(item);
    }
    // Replaces the whole stock instead of adding to it, so each call starts a case afresh. A count
    // of 0 is passed on as it is, which the theft test uses to get an emptied element.
    static void Stock(std::vector<std::pair<const char*, int>> items)
    {
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        for (const auto& item : items)
            gOstrakGlobalState.GlobalInventory.AppendElement(NameString(item.first), item.second);
    }
    static int Units(const char* name) { return gOstrakGlobalState.GlobalInventory.GetItemCount(NameString(name)); }

    // Adds a dweller whose night job and guard multiplier are fixed by a NightJob component.
    // "Wounded" starts at 0, so a value read after the raid is exactly what the raid dealt.
    OstrakItemEntity* Defender(const char* name, int32_t state, bool kid = false, float guard = 1.0f)
    {
        OstrakItemEntity* dweller = AddDweller(DwellerSpec(name, {}, kid), false);
        dweller->GetHost().AddComponent(new NightJob(state, guard));
        dweller->SetParameterValue(NameString("Wounded"), 0, 0.0f);
        return dweller;
    }
    // Creates the shelter's home. What makes it the home is its name, not its template: the guard
    // test renames it to "Hut" and the system no longer finds it. Rules keeps the component at
    // hand, so a test can read the values seen while solving.
    OstrakItemEntity* AddHome(float defense)
    {
        OstrakItemEntity* home =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        home->SetName("Home");
        Rules = new HomeRules();
        home->GetHost().AddComponent(Rules);
        home->SetParameterValue(NameString("Defense"), int32_t(defense), defense);
        return home;
    }
    // A system attacking with one rule of that power.
    static OstrakShelterAttackSystem Attacker(uint32_t power, std::vector<const char*> noSteal = {})
    {
        // The rule is added by hand and Init is not called, so no raid day is drawn and the random
        // state stays as the test left it.
        OstrakShelterAttackSystem system;
        ShelterAttackRule rule = Rule(0, 30, 1, 1, {power});
        for (const char* name : noSteal)
            rule.NoStealableItems.Add(NameString(name));
        system.GetAttackRules().Add(rule);
        // A new system has power index -1, which selects no power, so the index must be set before
        // ComputeDefense or Attack is called directly.
        system.ClearNightResult();  // power index 0
        return system;
    }
    // Gives the diary a record that carries the dweller's GUID and otherwise keeps its defaults.
    static void KnownToTheDiary(OstrakGameEntity* dweller)
    {
        OstrakPersonalInfo record;
        record.CharacterGUID = dweller->GetGUID();
        gOstrakDiary.AddCharacter(record);
    }
    // Find hands out a const achievement, hence the cast to clear its flag. An id that the tracker
    // does not hold is skipped, so TearDown can call this in tests that never fill the tracker.
    static void Relock(const char* id)
    {
        if (const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString(id)))
            const_cast<OstrakAchievement*>(a)->Unlocked = false;
    }

    // Null until AddHome is called; it then points at the rules of the home added last.
    HomeRules* Rules = nullptr;

private:
    DynArray<OstrakItemElementConfig> SavedItems;
    std::vector<float> SavedFloats;
    DynArray<NameString> SavedWeapons;
    DynArray<NameString> SavedMelee;
    bool SavedEnabled = true;
    DynArray<ShelterAttackLossData> SavedLoss;
    DynArray<OstrakStolenItemDefinition> SavedSummer;
    DynArray<OstrakStolenItemDefinition> SavedWinter;
    bool SavedIsWinter = false;
    OstrakInventoryContainer SavedStock;
    DynArray<ShelterAttackRule> SavedRules;
};

// Repeats the draws in an independent model and compares days and random state, so a change in the
// number or the order of draws fails here even if the day still looks plausible.
TEST_F(OstrakShelterAttackSystemTest, SchedulingFollowsTheRandomModel)
{
    const uint32_t z = 362436069u, w = 521288629u;
    // The model returns four numbers: the two draws, then the two state words that are left after
    // them.
    const std::vector<uint32_t> mwc = TestSupport::RandomSeedModel("mwc", 2, 0, z, w);
    ASSERT_EQ(mwc.size(), 4u);

    // (5, 20, 2, 4) on day 0: an interval of 2..4, then a day of the window.
    SetClock(0, 10);
    // The system must start from the same two words as the model, so they are set before Init,
    // which does the drawing.
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;
    OstrakShelterAttackRuleSet set;
    set.Rules.Add(Rule(5, 20, 2, 4));
    OstrakShelterAttackSystem system;
    const std::string log = TestSupport::Stderr([&] {
        system.Init(&set);
        // The console is flushed inside the capture; text still held back would miss the log that
        // is searched below.
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("DAY: 0"), std::string::npos);
    // The first draw picks the interval: 2 + draw % 3 gives 2, 3 or 4. The second is reduced by
    // that interval and added to the window's first day, so the raid falls on day 5 to 8.
    const uint32_t interval = 2 + mwc[0] % 3;
    EXPECT_EQ(system.GetAttackRules()[0].NextAttackOn, 5 + mwc[1] % interval);
    // Pins the result as a plain number too: with these seeds the second draw leaves no remainder,
    // and the raid falls on the first day of the window.
    EXPECT_EQ(system.GetAttackRules()[0].NextAttackOn, 5u);
    EXPECT_EQ(gRandomSeed.Words[1], mwc[2]);  // exactly two draws
    EXPECT_EQ(gRandomSeed.Words[2], mwc[3]);

    struct Case
    {
        // The stored day is the rule's NextAttackOn before scheduling. The values 77 and 9 cannot
        // come from the rules beside them, so finding them again proves that the rule was left
        // alone.
        ShelterAttackRule rule;
        uint32_t day;
        uint32_t stored;
        uint32_t expected;
    } cases[] = {
        {Rule(5, 20, 3, 3), 7, 0, 8},    // inside the window: the next day
        {Rule(10, 10, 1, 3), 10, 0, 10}, // a single-day rule keeps its day
        {Rule(5, 20, 4, 2), 6, 77, 77},  // max below min: unchanged
        {Rule(1, 5, 1, 2), 6, 9, 9},     // the window is over: unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rule from " << c.rule.ValidFromDay << " day " << c.day);
        SetClock(c.day, 10);
        OstrakShelterAttackSystem one;
        ShelterAttackRule rule = c.rule;
        // ScheduleAttacks is called directly on a rule with a stored day, without Init, so the
        // test controls what scheduling finds there.
        rule.NextAttackOn = c.stored;
        one.GetAttackRules().Add(rule);
        const RandomSeed before = gRandomSeed;
        TestSupport::Stderr([&] { one.ScheduleAttacks(); });
        EXPECT_EQ(one.GetAttackRules()[0].NextAttackOn, c.expected);
        // None of the four cases may draw, not even the first, which moves the raid from day 0 to
        // day 8.
        EXPECT_EQ(gRandomSeed.Words[1], before.Words[1]);
    }

    // Raids disabled, or a set that names nothing: no rules, no raid.
    gOstrakScenariosConfig.ShelterAttackConfig.Enabled = false;
    // The set passed in has a rule, so the empty result comes from the switch alone. The system
    // also stays uninitialized.
    OstrakShelterAttackSystem disabled;
    disabled.Init(&set);
    EXPECT_EQ(disabled.GetAttackRules().Size(), 0);
    EXPECT_FALSE(disabled.IsInitialized());
    // Raids are switched on again first, so that the next system ends up empty for lack of rules
    // and not because of the switch.
    gOstrakScenariosConfig.ShelterAttackConfig.Enabled = true;
    gOstrakGlobalState.GameSetup.ShelterAttackRuleSet.Rules.Clear();
    OstrakShelterAttackSystem unnamed;
    TestSupport::Stderr([&] { unnamed.Init(); });
    EXPECT_EQ(unnamed.GetAttackRules().Size(), 0);
    // Resolving a night without rules must be harmless: the last attack day stays 0.
    TestSupport::Stderr([&] { unnamed.ResolveNight(); });
    EXPECT_EQ(unnamed.GetLastAttackDay(), 0u);
}

// A loaded game's rules keep the raid days its save holds: Init after the
// load draws nothing. Rules that are not the set's any more (the data
// changed since), or a save without rules, are scheduled like a new game's.
TEST_F(OstrakShelterAttackSystemTest, ALoadedGameKeepsTheRaidDaysItsSaveHolds)
{
    // The first rule is wide on purpose: its raid day is 10 + draw % interval, with an interval of
    // 100 to 4000. Two different random states are thus very unlikely to give the same day, which
    // the comparisons with the drawn day rely on.
    OstrakShelterAttackRuleSet set;
    set.Rules.Add(Rule(10, 5000, 100, 4000, {2, 4}));
    // A single-day rule: its raid day is 2 however the set is loaded, so it must hold in all three
    // cases.
    set.Rules.Add(Rule(2, 2, 1, 1));
    SetClock(1, 10);
    gRandomSeed.Reseed(0x5eed);
    OstrakShelterAttackSystem stored;
    TestSupport::Stderr([&] { stored.Init(&set); });
    const uint32_t drawn = stored.GetAttackRules()[0].NextAttackOn;
    ASSERT_GE(drawn, 10u);
    OstrakSavedGameData save;
    // Of the seven places in Systems just the one for the attack system is filled, so the save
    // holds this system's state and the others are passed as null.
    save.Capture(OstrakSavedGameData::Systems(nullptr, nullptr, nullptr, &stored, nullptr, nullptr, nullptr));

    // loaded is what Init is told about the game, sameSet says whether the data still match the
    // save, and keeps is the expected outcome. The stored day survives only if both are true.
    struct Case
    {
        const char* what;
        bool loaded;
        bool sameSet;
        bool keeps;
    } cases[] = {
        {"continued", true, true, true},
        {"continued with the data's rules changed", true, false, false},
        {"a new game over the loaded rules", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OstrakShelterAttackRuleSet other = set;
        // One changed field of one rule is enough to make the set a different one. The value also
        // shows later whose rules the system ended up with.
        other.Rules[0].MaxIntervalBetweenAttacks = 3000;
        const OstrakShelterAttackRuleSet& given = c.sameSet ? set : other;
        OstrakShelterAttackSystem system;
        // The save is applied before Init in all the cases, also in the new game. There Init finds
        // loaded rules and must replace them, because its second argument is false.
        ASSERT_TRUE(
            save.Apply(OstrakSavedGameData::Systems(nullptr, nullptr, nullptr, &system, nullptr, nullptr, nullptr)));
        // The loaded game draws from a state of its own.
        gRandomSeed.Reseed(0xc0ffee);
        // Taken after the reseeding, so any difference in the five words afterwards is due to
        // Init.
        const RandomSeed before = gRandomSeed;
        TestSupport::Stderr([&] { system.Init(&given, c.loaded); });
        EXPECT_TRUE(system.IsInitialized());
        ASSERT_EQ(system.GetAttackRules().Size(), 2);
        EXPECT_EQ(system.GetAttackRules()[0].MaxIntervalBetweenAttacks, given.Rules[0].MaxIntervalBetweenAttacks);
        EXPECT_EQ(system.GetAttackRules()[1].NextAttackOn, 2u);
        if (c.keeps)
        {
            EXPECT_EQ(system.GetAttackRules()[0].NextAttackOn, drawn);
            EXPECT_TRUE(std::equal(before.Words, before.Words + 5, gRandomSeed.Words));
            // Saving again must give the same bytes. This covers the stored fields that the checks
            // above do not name.
            OstrakSavedGameData again;
            again.Capture(OstrakSavedGameData::Systems(nullptr, nullptr, nullptr, &system, nullptr, nullptr, nullptr));
            const DynArray<uint8_t>& a = again.ShelterAttackSystemBuffer;
            const DynArray<uint8_t>& b = save.ShelterAttackSystemBuffer;
            EXPECT_TRUE(a.Size() == b.Size() && std::equal(a.GetData(), a.GetData() + a.Size(), b.GetData()));
        }
        else
        {
            EXPECT_NE(system.GetAttackRules()[0].NextAttackOn, drawn);
            EXPECT_FALSE(std::equal(before.Words, before.Words + 5, gRandomSeed.Words));
        }
    }

    // A save without the system's rules: the set's rules, drawn.
    OstrakShelterAttackSystem empty;
    // No save is applied here although Init is told that the game was loaded. It must fall back to
    // the set and schedule it, not leave the system without rules.
    TestSupport::Stderr([&] { empty.Init(&set, true); });
    ASSERT_EQ(empty.GetAttackRules().Size(), 2);
    EXPECT_GE(empty.GetAttackRules()[0].NextAttackOn, 10u);
}

TEST_F(OstrakShelterAttackSystemTest, GuardsDefendFirstWithTheBestWeapon)
{
    // Fixes this word of the shared random state, so a draw from it does not depend on the tests
    // that ran before.
    gRandomSeed.Words[0] = 1;
    Stock({{"Pistol", 1}, {"Knife", 1}, {"Ammo", 2}});
    // The sleeper joins first and the guard last. If weapons were handed out in the order of
    // joining, B would get the pistol, so the result shows that guards choose before sleepers.
    OstrakItemEntity* sleeper = Defender("B", 0);
    // The kid has the state of a guard, so it is left out for being a kid and not for its night
    // job.
    Defender("K", 2, true);
    Defender("A", 2);
    OstrakItemEntity* home = AddHome(10.0f);
    (void)sleeper;
    // A row that costs nothing, so ComputeDefense has a row to choose.
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(0, {{0.0f, {}}}));
    OstrakShelterAttackSystem system = Attacker(3);
    system.ComputeDefense();
    // A takes the pistol with one round: (2 + 1) x 1; B the knife asleep:
    // (1 + 1) x 0.5. The kid does not defend.
    EXPECT_EQ(system.GetPeopleWithWeapons(), 2);
    EXPECT_EQ(system.GetPeopleWithNoWeapons(), 0);
    EXPECT_EQ(system.GetAmmunitionUsed(), 1);
    ASSERT_EQ(system.GetUsedAmmunition().Size(), 1);
    EXPECT_EQ(system.GetUsedAmmunition()[0].Name, NameString("Ammo"));
    EXPECT_EQ(system.GetUsedAmmunition()[0].Index, -1);
    EXPECT_EQ(system.GetUsedAmmunition()[0].Count, 1u);
    // The round is taken out of the shared stock, not just counted: 2 - 1 = 1 is left.
    EXPECT_EQ(Units("Ammo"), 1);
    // The rules are solved twice: once with the defenders' 4 added to the home's 10, and once more
    // when the bonus is taken off again.
    ASSERT_EQ(Rules->Seen.size(), 2u);
    EXPECT_FLOAT_EQ(Rules->Seen[0], 14.0f);  // G = 4
    // The level of the night is kept in the system, while the home's own value returns to 10
    // below. Otherwise the bonus would pile up night after night.
    EXPECT_EQ(system.GetDefenseLevel(), 14);
    EXPECT_FLOAT_EQ(home->GetParameterValue(NameString("Defense")), 10.0f);
    // The loss is the defence level less the attack power, 14 - 3 = 11. A positive number
    // therefore means a defence that held, and a negative one a lost raid.
    EXPECT_FLOAT_EQ(system.GetLoss(), 11.0f);

    // Without a home: level 0 and a warning.
    home->SetName("Hut");
    // The home is looked up by its name, so the renamed entity does not count. The level is then 0
    // and the loss 0 - 3 = -3; the defenders alone do not make a level.
    OstrakShelterAttackSystem homeless = Attacker(3);
    const std::string log = TestSupport::Stderr([&] {
        homeless.ComputeDefense();
        GameConsole::Flush();
    });
    EXPECT_EQ(homeless.GetDefenseLevel(), 0);
    EXPECT_FLOAT_EQ(homeless.GetLoss(), -3.0f);
    EXPECT_NE(log.find("Home"), std::string::npos);
}

TEST_F(OstrakShelterAttackSystemTest, TheNearestLossRowDecidesTheRaid)
{
    Defender("K", 5, true);  // a dweller who does not defend: the home alone
    AddHome(5.0f);
    struct Case
    {
        // The home's level is 5. Power 4 leaves 1, nearer to 0 than to 3; power 3 leaves 2, nearer
        // to 3. With rows 0 and 2 a result of 1 is equally far from both, and the first wins. A
        // single row is taken however far away it is: 0 gets row 7.
        std::vector<int32_t> rows;
        uint32_t power;
        int32_t expected;
    } cases[] = {{{-2, 0, 3}, 4, 0}, {{-2, 0, 3}, 3, 3}, {{0, 2}, 4, 0}, {{7}, 5, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
        for (int32_t result : c.rows)
            gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(result, {{0.0f, {}}}));
        OstrakShelterAttackSystem system = Attacker(c.power);
        const ShelterAttackLossData* row = system.ComputeDefense();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->DefenseResult, c.expected);
    }

    // A row without outcomes: the warning and nothing else.
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
    // This row has a result but no outcomes, unlike the rows above with one outcome that costs
    // nothing. Attack has to give up after choosing it.
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(0, {}));
    OstrakShelterAttackSystem empty = Attacker(5);
    // Day 9 is a marker: it must still be there afterwards, since a raid that was given up does
    // not schedule the next one.
    empty.GetAttackRules()[0].NextAttackOn = 9;
    const int entries = gOstrakDiary.GetEntryCount();
    const std::string log = TestSupport::Stderr([&] {
        empty.Attack();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Attemping to attack shelter but no LossEntries specified"), std::string::npos);
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), entries);
    EXPECT_EQ(empty.GetAttackRules()[0].NextAttackOn, 9u);
}

// Follows one raid from the level to the diary with fixed random words, so that the dweller who is
// hurt first can be computed instead of guessed.
TEST_F(OstrakShelterAttackSystemTest, RaidWoundsFromADrawnDwellerAndWritesTheEntry)
{
    SetClock(4, 6);
    OstrakItemEntity* a = Defender("A", 2);
    OstrakItemEntity* b = Defender("B", 0);
    OstrakItemEntity* kid = Defender("K", 5, true);
    for (OstrakGameEntity* dweller : {a, b, kid})
        KnownToTheDiary(dweller);
    AddHome(0.0f);
    // Level 0 + G (A 1, B 0.5) = 1.5 -> level 1; power 5: loss -4.
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(-4, {{0.0f, {1.0f, 3.0f, 2.0f, 0.5f}}}));
    // The random words are set after the dwellers and the home are created, right before the raid,
    // so the raid's own draws are the first two of the model.
    gRandomSeed.Words[0] = 7;
    gRandomSeed.Words[1] = 362436069u;
    gRandomSeed.Words[2] = 521288629u;
    const std::vector<uint32_t> mwc = TestSupport::RandomSeedModel("mwc", 2, 0, 362436069u, 521288629u);
    OstrakShelterAttackSystem system = Attacker(5);
    // The count before the raid is also the index of the entry that the raid will add.
    const int entries = gOstrakDiary.GetEntryCount();
    TestSupport::Stderr([&] { system.Attack(); });
    // The level is the whole part of 1.5, so the loss is 1 - 5 = -4 and not -3.5.
    EXPECT_FLOAT_EQ(system.GetLoss(), -4.0f);
    EXPECT_EQ(system.GetLastAttackDay(), 4u);

    // The first draw picks the only outcome, the second the first dweller.
    OstrakItemEntity* order[] = {a, b, kid};
    const uint32_t start = mwc[1] % 3;
    // The row lists 1, 3, 2 and 0.5, but the heaviest wound is dealt first. Three dwellers take
    // three wounds, and the fourth finds nobody left.
    const float dealt[] = {3.0f, 2.0f, 1.0f};
    ASSERT_EQ(system.GetWoundedDwellers().Size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        OstrakItemEntity* dweller = order[(start + i) % 3];
        EXPECT_EQ(system.GetWoundedDwellers()[i], dweller->GetGUID());
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(NameString("Wounded")), dealt[i]);
    }
    EXPECT_FLOAT_EQ(system.GetWoundsTotal(), 6.0f);  // 0.5 is dropped

    ASSERT_EQ(gOstrakDiary.GetEntryCount(), entries + 1);
    auto* entry = dynamic_cast<OstrakDiaryEntryShelterAttacked*>(gOstrakDiary.GetEntry(entries));
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->Loss, -4.0f);
    EXPECT_EQ(entry->AttackPower, 5u);
    EXPECT_FLOAT_EQ(entry->WoundsTotal, 6.0f);
    // A and B defended with bare hands, as the stock is empty. The kid is not counted here
    // although it can be wounded, which is why three are listed as wounded.
    EXPECT_EQ(entry->PeopleWithNoWeapons, 2);
    EXPECT_EQ(entry->WoundedDwellers.Size(), 3);
    // There is one ammunition element even though the stock held no rounds.
    EXPECT_EQ(entry->UsedAmmo.Size(), 1);
    EXPECT_EQ(entry->Flags & 2u, 2u);
}

TEST_F(OstrakShelterAttackSystemTest, AvoidTheWorstAndTheChildAlone)
{
    // The tracker has to be filled before the raids, or there is no achievement to unlock.
    TestSupport::Stderr([] { gOstrakAchievementTracker.Init(); });
    Defender("K", 5, true);
    OstrakItemEntity* adult = Defender("A", 2);
    AddHome(0.0f);
    // There is one row for each of the two losses, so both raids find an exact match and differ
    // just in the size of the loss.
    for (int32_t result : {4, 3})
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(result, {{0.0f, {}}}));
    struct Case
    {
        uint32_t home;
        bool unlocked;
    } cases[] = {{4, false}, {5, true}};  // home level (with the guard's 1) less power 1: loss 3, 4
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.home);
        // Locked again before each pass, so that the flag shows what this raid did.
        Relock("AVOID_THE_WORST");
        OstrakGameEntity* home = gOstrakScene->GetHomeEntity();
        // The guard A adds 1 by himself, so the home gets one less than the level wanted: 4 + 1 =
        // 5, less power 1 gives 4. The level passed as 0 does not matter, because HomeRules
        // derives it again from the value.
        static_cast<OstrakItemEntity*>(home)->SetParameterValue(NameString("Defense"), 0, float(c.home) - 1.0f);
        OstrakShelterAttackSystem system = Attacker(1);
        TestSupport::Stderr([&] { system.Attack(); });
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString("AVOID_THE_WORST"));
        EXPECT_EQ(a && a->Unlocked, c.unlocked);
    }

    // The kid alone: a second entry about it.
    gOstrakScene->RemoveDweller(adult);
    const int entries = gOstrakDiary.GetEntryCount();
    OstrakShelterAttackSystem system = Attacker(1);
    TestSupport::Stderr([&] { system.Attack(); });
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), entries + 2);
    EXPECT_EQ(gOstrakDiary.GetEntry(entries + 1)->GetKind(), 40);
    TestSupport::Stderr([] { gOstrakAchievementTracker.Clear(); });
}

// Neither a home nor a dweller exists here, so the level is 0 and the loss 0 - 1 = -1, which is
// the row that each case adds.
TEST_F(OstrakShelterAttackSystemTest, TheftTakesByPriorityThenAtRandom)
{
    AddItem("Meds", 5.0f);
    AddItem("Can", 1.0f);
    // Three different values, 3, 5 and 1, make it visible in the numbers which items were taken
    // and in what order.
    gOstrakItemConfig.Entries[2].Value = 3.0f;  // Ammo
    // The order of this table is the order of theft: Ammo, then Meds, then Can.
    DynArray<OstrakStolenItemDefinition>& table = gOstrakScenariosConfig.Summer.StolenItemsDefinitions;
    for (const char* name : {"Ammo", "Meds", "Can"})
    {
        OstrakStolenItemDefinition d;
        d.Name = NameString(name);
        table.Add(d);
    }
    struct Case
    {
        // ammo, meds and can are the units left in the shelter. With a budget of 8, two Ammo cost
        // 6, Meds at 5 no longer fit in the remaining 2, and two Can use it up. With Ammo
        // protected, Meds cost 5 and three Can the remaining 3.
        float budget;
        std::vector<const char*> noSteal;
        int ammo, meds, can;
        float stolen;
    } cases[] = {
        {8.0f, {}, 0, 1, 2, 8.0f},          // Ammo 2, Can 2
        {8.0f, {"Ammo"}, 2, 0, 1, 8.0f},    // Meds 1, Can 3
        {0.5f, {}, 2, 1, 4, 0.0f},          // nothing affordable
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget << " protected " << c.noSteal.size());
        // Refilled for each case, since the raid before took items away.
        Stock({{"Ammo", 2}, {"Meds", 1}, {"Can", 4}});
        OstrakShelterAttackSystem system = Attacker(1, c.noSteal);
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(-1, {{c.budget, {}}}));
        TestSupport::Stderr([&] { system.Attack(); });
        EXPECT_EQ(Units("Ammo"), c.ammo);
        EXPECT_EQ(Units("Meds"), c.meds);
        EXPECT_EQ(Units("Can"), c.can);
        EXPECT_FLOAT_EQ(system.GetStolenValue(), c.stolen);
        uint32_t counted = 0;
        for (const OstrakSimpleItemListEntry& item : system.GetStolenItems())
            counted += item.Count;
        // What the system reports as stolen must equal what is missing from the stock of 7; in the
        // first case 7 - 0 - 1 - 2 = 4.
        EXPECT_EQ(counted, uint32_t(2 + 1 + 4 - c.ammo - c.meds - c.can));
    }

    // An emptied element is never credited; a worthless one does not hang.
    table.Clear();
    AddItem("Rag", 0.0f);
    // Neither element can use up the budget of 5: a Rag is worth 0 and there is no Can. The theft
    // has to end by itself, with nothing taken and nothing listed.
    Stock({{"Rag", 3}, {"Can", 0}});
    OstrakShelterAttackSystem system = Attacker(1);
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(-1, {{5.0f, {}}}));
    TestSupport::Stderr([&] { system.Attack(); });
    EXPECT_EQ(system.GetStolenItems().Size(), 0);
    EXPECT_FLOAT_EQ(system.GetStolenValue(), 0.0f);
    EXPECT_EQ(Units("Rag"), 3);
}

// Checks the stored bytes from outside the game's own reader: one script reads what the system
// wrote, and also writes an older form that the system must load.
TEST_F(OstrakShelterAttackSystemTest, StoredFormReadsInPythonAndOldRulesLoad)
{
    OstrakShelterAttackSystem system;
    ShelterAttackRule rule = Rule(5, 20, 2, 4, {3, 7});
    // The raid day equals the day set on the clock, so ResolveNight attacks tonight and the last
    // attack day becomes 11.
    rule.NextAttackOn = 11;
    rule.NoStealableItems.Add(NameString("Ammo"));
    system.GetAttackRules().Add(rule);
    SetClock(11, 6);
    gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(Row(0, {{0.0f, {}}}));
    TestSupport::Stderr([&] { system.ResolveNight(); });
    ASSERT_EQ(system.GetLastAttackDay(), 11u);

    // The saved game's buffer of the system.
    OstrakSavedGameData save;
    const OstrakSavedGameData::Systems systems(nullptr, nullptr, nullptr, &system, nullptr, nullptr, nullptr);
    save.Capture(systems);
    const DynArray<uint8_t>& buffer = save.ShelterAttackSystemBuffer;
    ASSERT_GT(buffer.Size(), 0);
    // Built with an explicit length, since the buffer is binary and may contain zero bytes.
    const std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.Size()));
    const std::string dir = TestSupport::MakeTempDir("raids");
    TestSupport::WriteFile(dir + "/buffer.bin", bytes);
    int status = -1;
    const std::string facts =
        TestSupport::RunTestScript("ostrak_shelter_attack_buffer.py", "read '" + dir + "/buffer.bin'", &status);
    EXPECT_EQ(status, 0);
    // Read back from the system after the night, because resolving it may have moved the raid day
    // on from 11.
    const uint32_t next = system.GetAttackRules()[0].NextAttackOn;
    EXPECT_NE(facts.find("LastAttackDay 11\n"), std::string::npos) << facts;
    EXPECT_NE(facts.find("rule 5 20 next " + std::to_string(next) + " interval 2 4 powers 3,7 nosteal Ammo\n"),
              std::string::npos)
        << facts;

    // A rule of class version 1: no marker, no NoStealableItems.
    TestSupport::RunTestScript("ostrak_shelter_attack_buffer.py", "v1 '" + dir + "/v1.bin'", &status);
    EXPECT_EQ(status, 0);
    const std::string v1 = TestSupport::ReadFile(dir + "/v1.bin");
    OstrakShelterAttackSystem loaded;
    OstrakSavedGameData old;
    // The buffer must have its full size before the copy, because memcpy does not make it grow.
    old.ShelterAttackSystemBuffer.Resize(int(v1.size()));
    std::memcpy(old.ShelterAttackSystemBuffer.GetData(), v1.data(), v1.size());
    ASSERT_TRUE(old.Apply(OstrakSavedGameData::Systems(nullptr, nullptr, nullptr, &loaded, nullptr, nullptr, nullptr)));
    EXPECT_EQ(loaded.GetLastAttackDay(), 3u);
    ASSERT_EQ(loaded.GetAttackRules().Size(), 1);
    EXPECT_EQ(loaded.GetAttackRules()[0].NextAttackOn, 9u);
    // A list that the old form does not hold loads as empty, and the fields beside it still get
    // their stored values.
    EXPECT_EQ(loaded.GetAttackRules()[0].NoStealableItems.Size(), 0);
    TestSupport::RemoveTree(dir);

    // The game's close returns the object to its initial state.
    system = OstrakShelterAttackSystem();
    EXPECT_EQ(system.GetLastAttackDay(), 0u);
    EXPECT_EQ(system.GetAttackRules().Size(), 0);
    EXPECT_EQ(system.GetAttackPowerIndex(), -1);
}

// Each rule is sorted by itself, and equal powers are all kept: both 4s are still there. The
// second rule shows that a single power is left as it is.
TEST(OstrakShelterAttackConfigTest, PowersSortFromTheStrongest)
{
    OstrakShelterAttackConfig config;
    OstrakShelterAttackRuleSet set;
    set.Rules.Add(Rule(0, 1, 1, 1, {2, 9, 4, 4, 1, 7}));
    set.Rules.Add(Rule(0, 1, 1, 1, {3}));
    config.AttackRules.Add(set);
    config.SortPowerRules();
    std::vector<uint32_t> powers;
    for (const ShelterAttackPower& p : config.AttackRules[0].Rules[0].PowerRules)
        powers.push_back(p.AttackPower);
    EXPECT_EQ(powers, (std::vector<uint32_t>{9, 7, 4, 4, 2, 1}));
    EXPECT_EQ(config.AttackRules[0].Rules[1].PowerRules[0].AttackPower, 3u);
}
}  // namespace
