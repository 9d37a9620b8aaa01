// The stimulant component: drinking towards the drunkard tag and its
// depression, the cigarette shortage days and the diary, the smokables taken
// from the store (checked against the independent multiply-with-carry model
// in Tests/scripts/random_seed_model.py), and the answers to the askers
// through the shared records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/GamerProfile.h"
#include "Ostrak/Components/OstrakStimulantComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Psyche/OstrakPsycheTestSupport.h"

namespace
{
using namespace PsycheTest;

// Checks the stimulant component by feeding it consumption events and reading back tags,
// parameters, diary entries, the shared store and the profile's lists. The base fixture fills the
// global stimulant and item settings with known values, and its helpers attach a component to a
// dweller and send it the records. Store, diary and settings are globals shared by the dwellers of
// a test, so the order of the calls matters. A second fixture adds a logged-in profile on a
// temporary directory, which the achievement needs.
class OstrakStimulantComponentTest : public PsycheWorld
{
protected:
    void SetUp() override
    {
        PsycheWorld::SetUp();
        SavedLogDays = gOstrakStimulantsConfig.LogEventNotSmokingForDays;
        SavedModifier = gOstrakStimulantsConfig.DepressionModifierAfterConsumption;
        SavedLimit = gOstrakStimulantsConfig.DepressionModifierLimit;
        // A copy of the full item table, because SetUp appends four entries to the global one.
        SavedItems = gOstrakItemConfig.Entries;
        gOstrakStimulantsConfig.DepressionModifierAfterConsumption = 10.0f;
        gOstrakStimulantsConfig.DepressionModifierLimit = 31.0f;
        OstrakItemElementConfig item;
        // One element is reused and just its name changes, so the four items share the stack size,
        // which is far above the amounts these tests store.
        item.StackSize = 100;
        for (const char* name : {"Joint", "Cigarette", "QualityJoint", "Coffee"})
        {
            item.Name = NameString(name);
            gOstrakItemConfig.Entries.Add(item);
        }
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
    }
    void TearDown() override
    {
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        gOstrakStimulantsConfig.LogEventNotSmokingForDays = SavedLogDays;
        gOstrakStimulantsConfig.DepressionModifierAfterConsumption = SavedModifier;
        gOstrakStimulantsConfig.DepressionModifierLimit = SavedLimit;
        PsycheWorld::TearDown();
        // Put back after the base teardown, so the added item types still exist while the world is
        // taken down.
        gOstrakItemConfig.Entries = SavedItems;
    }

    // A need of -1 means the dweller has no such habit; a booze limit of -1 means drinks are not
    // counted. The component joins a dweller that already exists, so the first-init event is sent
    // by hand. It matters: with a booze limit of 0 the Drunkard tag is expected right after this
    // call.
    OstrakStimulantComponent* AddStimulants(OstrakItemEntity* dweller, int32_t coffee, int32_t cigarettes, int32_t booze)
    {
        auto* config = new OstrakStimulantComponentConfig();
        config->CoffesPerDay = coffee;
        config->CigarettesPerDay = cigarettes;
        config->BoozeToBecomeDrunkard = booze;
        Configs.emplace_back(config);
        auto* component = static_cast<OstrakStimulantComponent*>(config->CreateComponent());
        dweller->GetHost().AddComponent(component);
        dweller->GetHost().SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
        return component;
    }
    // Flag1 marks the call as the day's evaluation. An amount of 0 with it set stands for a day on
    // which the dweller got nothing; without it, the diary is expected to stay as it was.
    static void Consume(OstrakItemEntity* dweller, uint32_t kind, int32_t amount, bool evaluate)
    {
        OstrakStimulantConsumption record;
        record.Kind = static_cast<int32_t>(kind);
        record.Value = amount;
        record.Flag1 = evaluate;
        dweller->GetHost().SendEvent(OSTRAK_EVENT_CONSUME_STIMULANT, &record, true);
    }
    static int Shortages()
    {
        // Counts the shortage entries of the whole diary, whichever dweller or stimulant they
        // concern, so the expected numbers in a test are running totals.
        int count = 0;
        for (int i = 0; i < gOstrakDiary.GetEntryCount(); ++i)
            if (dynamic_cast<OstrakDiaryEntryStimulantShortage*>(gOstrakDiary.GetEntry(i)))
                ++count;
        return count;
    }

    uint32_t SavedLogDays = 0;
    float SavedModifier = 0.0f;
    float SavedLimit = 0.0f;
    DynArray<OstrakItemElementConfig> SavedItems;
};

TEST_F(OstrakStimulantComponentTest, DrinksMakeADrunkardAndRaiseTheDepression)
{
    const struct
    {
        // With a limit of 3 the tag arrives with the third drink, and the counter stops at 4, one
        // past the limit. With -1 the counter stays 0 and no tag comes. With 0 the tag is there
        // before the first drink and the counter stops at 1.
        int32_t limit;
        std::vector<int32_t> counts;    // DrunkBooze after each drink
        std::vector<bool> drunkard;     // the tag after each drink
    } cases[] = {{3, {1, 2, 3, 4, 4}, {false, false, true, true, true}},
                 {-1, {0, 0}, {false, false}},
                 {0, {1, 1}, {true, true}}};
    for (const auto& c : cases)
    {
        OstrakItemEntity* ann = AddDweller(DwellerSpec("Ann"));
        OstrakStimulantComponent* stimulants = AddStimulants(ann, -1, -1, c.limit);
        EXPECT_EQ(ann->HasTag(NameString("Drunkard")), c.limit == 0);
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            Consume(ann, STIMULANT_BOOZE, 1, false);
            EXPECT_EQ(stimulants->DrunkBooze, c.counts[i]) << c.limit << " drink " << i;
            EXPECT_EQ(ann->HasTag(NameString("Drunkard")), c.drunkard[i]) << c.limit << " drink " << i;
            // Drunk is expected after each drink whatever the limit, unlike Drunkard, which
            // depends on it.
            EXPECT_TRUE(ann->HasTag(NameString("Drunk")));
        }
        gOstrakScene->RemoveDweller(ann);
    }
    // Pairs of depression before and after one drink. 5 plus the modifier 10 is 15, below the
    // configured 31, and 31 is expected, so that limit acts as a floor here. 95 plus 10 is 105,
    // and the result is held at 100.
    for (const auto& c : {std::pair<float, float>{5.0f, 31.0f}, {95.0f, 100.0f}})
    {
        OstrakItemEntity* bob = AddDweller(DwellerSpec("Bob"));
        AddStimulants(bob, -1, -1, 3);
        bob->SetParameterValue(NameString("Depressed"), 0, c.first);
        Consume(bob, STIMULANT_BOOZE, 1, false);
        EXPECT_FLOAT_EQ(Depression(bob), c.second);
        gOstrakScene->RemoveDweller(bob);
    }
}

TEST_F(OstrakStimulantComponentTest, ASmokerWithoutCigarettesReachesTheDiaryOnTheThirdDay)
{
    // Two missed days pass silently and the third is logged, hence the totals 0, 0, 1 below.
    gOstrakStimulantsConfig.LogEventNotSmokingForDays = 2;
    OstrakItemEntity* ann = AddDweller(DwellerSpec("Ann"));
    OstrakStimulantComponent* stimulants = AddStimulants(ann, -1, 2, -1);
    const std::vector<int> expected = {0, 0, 1};
    for (int day = 0; day < 3; ++day)
    {
        Consume(ann, STIMULANT_CIGARETTE, 0, true);
        EXPECT_EQ(Shortages(), expected[day]) << day;
        EXPECT_FALSE(stimulants->CigaretteRequirementFullfilled);
    }
    Consume(ann, STIMULANT_CIGARETTE, 0, false);  // not an evaluation
    EXPECT_EQ(Shortages(), 1);
    // Two cigarettes meet the daily need of 2, which fulfils the requirement and brings the
    // CanSmoke tag.
    Consume(ann, STIMULANT_CIGARETTE, 2, true);
    EXPECT_TRUE(stimulants->CigaretteRequirementFullfilled);
    EXPECT_TRUE(ann->HasTag(NameString("CanSmoke")));
    // A served day does not reset the count of missed days. It stays at 3, so the next missed day
    // is logged at once, without two silent days before it.
    EXPECT_EQ(stimulants->NotSmokingFor, 3u);
    Consume(ann, STIMULANT_CIGARETTE, 0, true);
    EXPECT_EQ(Shortages(), 2);

    OstrakStimulantsInfo info;
    ann->GetHost().SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
    EXPECT_EQ(info.CoffeeNeed, -1);
    EXPECT_EQ(info.SmokeNeed, 2);
    EXPECT_EQ(info.Given, -1);
    // Having no need counts as having had it: coffee reads as true at a need of -1, while the
    // cigarette flag reflects the missed evaluation just above.
    EXPECT_TRUE(info.HadCoffee);
    EXPECT_FALSE(info.HadCigarette);

    // Nobody needing coffee gets none and stays fulfilled.
    Consume(ann, STIMULANT_COFFEE, 0, true);
    EXPECT_EQ(Shortages(), 2);
    EXPECT_EQ(ann->GetParameterLevel("Sleepy"), 0);
}

TEST_F(OstrakStimulantComponentTest, SmokablesTakenFollowTheDraws)
{
    OstrakItemEntity* ann = AddDweller(DwellerSpec("Ann"));
    AddStimulants(ann, -1, 2, -1);
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    // The order matters, because the model picks a kind by its index in this array. Cigarette
    // starts at 0, so a round that picks it removes nothing yet still uses up two draws.
    const char* const kinds[3] = {"Joint", "Cigarette", "QualityJoint"};
    const uint32_t z = 362436069u, w = 521288629u;
    const int amount = 5;
    // The model: draws in pairs, kind r1 % 3, take min(r2 % amount + 1, left).
    int stock[3] = {2, 0, 9};
    for (int k = 0; k < 3; ++k)
        store.AddItems(NameString(kinds[k]), stock[k]);
    int64_t remaining = amount;
    int64_t available = stock[0] + stock[1] + stock[2];
    int draws = 0;
    std::vector<uint32_t> model;
    // Mirrors the component's loop: it ends when the amount is reached or the store is empty. With
    // 5 wanted and 11 in stock, the amount ends it here.
    while (remaining >= 1 && available > 0)
    {
        // The number of rounds is not known beforehand, as empty picks cost draws too. The first
        // pass fetches 20 numbers, and at draw 20 a second would fetch 40. Each fetch starts again
        // from the same z and w, so the numbers already used keep their places.
        if (draws + 2 > static_cast<int>(model.size()))
        {
            model = TestSupport::RandomSeedModel("mwc", draws + 20, 0, z, w);
            ASSERT_GE(model.size(), static_cast<size_t>(draws + 2));
        }
        const uint32_t r1 = model[draws], r2 = model[draws + 1];
        draws += 2;
        // For r1 = 9 and r2 = 9, the kind is 9 % 3 = 0, Joint, and the draw is 9 % 5 + 1 = 5. Five
        // are still wanted but two joints are in stock, so 2 are removed, leaving 3 wanted and 9
        // available.
        const int64_t draw = r2 % amount + 1;
        const int64_t take = draw < remaining ? draw : remaining;
        const int64_t removed = take < stock[r1 % 3] ? take : stock[r1 % 3];
        stock[r1 % 3] -= static_cast<int>(removed);
        remaining -= removed;
        available -= removed;
    }
    // Seeded right before the consumption, after the dweller and the store are set up, so that no
    // draw made during setup can shift the sequence away from the model's.
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;
    Consume(ann, STIMULANT_CIGARETTE, amount, false);
    // Compared kind by kind, since a matching total would not show that the wrong kind was taken.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(store.GetItemCount(NameString(kinds[k])), stock[k]) << kinds[k];

    // One joint and nothing else: that one is taken and the loop ends.
    store.Elements.Clear();
    store.AddItems(NameString("Joint"), 1);
    // Three are wanted and one exists, so the amount can't be reached and the empty store has to
    // end the loop. Rounds that pick the two absent kinds must simply go on to the next draw.
    Consume(ann, STIMULANT_CIGARETTE, 3, false);
    EXPECT_EQ(store.GetTotalItemCount(), 0);
}
}  // namespace

namespace
{
// The scene's daily share and the script's ConsumeStimulant reach the
// component through the shared records.
TEST_F(OstrakStimulantComponentTest, TheDailyShareAndScriptsDriveTheComponent)
{
    OstrakItemEntity* ann = AddDweller(DwellerSpec("Ann"));
    OstrakItemEntity* bob = AddDweller(DwellerSpec("Bob"));
    OstrakStimulantComponent* annStimulants = AddStimulants(ann, 1, 2, 2);
    OstrakStimulantComponent* bobStimulants = AddStimulants(bob, 1, -1, -1);
    OstrakInventoryContainer& store = gOstrakGlobalState.GlobalInventory;
    // One coffee for two dwellers who need one each, but just enough cigarettes for Ann, the sole
    // smoker.
    store.AddItems(NameString("Coffee"), 1);
    store.AddItems(NameString("Cigarette"), 2);
    gOstrakScene->DistributeStimulants();
    EXPECT_EQ(store.GetTotalItemCount(), 0);
    EXPECT_EQ(Shortages(), 1);  // one of them had no coffee
    // Checks that one of the two got the coffee without fixing which, so the test does not depend
    // on the order of serving.
    EXPECT_NE(annStimulants->CoffeeRequirementFullfilled, bobStimulants->CoffeeRequirementFullfilled);
    EXPECT_TRUE(annStimulants->CigaretteRequirementFullfilled);
    EXPECT_TRUE(ann->HasTag(NameString("CanSmoke")));
    EXPECT_FALSE(bob->HasTag(NameString("CanSmoke")));

    ann->ConsumeStimulant(STIMULANT_BOOZE, 1);
    ann->ConsumeStimulant(STIMULANT_BOOZE, 1);
    EXPECT_EQ(annStimulants->DrunkBooze, 2);
    EXPECT_TRUE(ann->HasTag(NameString("Drunkard")));
    // Ann's counter could still rise, as it stops one past the limit of 2. Staying at 2 therefore
    // shows that the unknown kind was ignored and not taken for booze.
    ann->ConsumeStimulant(7, 1);  // no such kind
    EXPECT_EQ(annStimulants->DrunkBooze, 2);
}
}  // namespace

namespace
{
// With a logged-in profile: the served dwellers' names go to its daily
// lists, and serving every dweller with a need unlocks the achievement.
class OstrakStimulantAchievementTest : public OstrakStimulantComponentTest
{
protected:
    void SetUp() override
    {
        OstrakStimulantComponentTest::SetUp();
        Root = TestSupport::MakeTempDir("stimulants");
        ASSERT_FALSE(Root.empty());
        // Mounted before the profile is created, so that its files go to the temporary directory.
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        TestSupport::Stderr([] {
            ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
            ASSERT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        });
        // An ASSERT inside a lambda leaves just the lambda, not SetUp. This check in SetUp itself
        // stops the test if nobody is logged in.
        ASSERT_NE(gOstrakGameDelegate.GetLoggedInProfile(), nullptr);
        TestSupport::Stderr([] { gOstrakAchievementTracker.Init(); });
    }
    void TearDown() override
    {
        TestSupport::Stderr([] { gOstrakAchievementTracker.Clear(); });
        TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
        // Saves may still be running after the shutdown; they have to finish before the directory
        // they write to is unmounted and removed.
        GamerProfile::WaitForPendingSaves();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        OstrakStimulantComponentTest::TearDown();
    }
    static bool Unlocked()
    {
        // False means either locked or not found, so the final check for true is the one that
        // proves the achievement exists.
        const OstrakAchievement* a = gOstrakAchievementTracker.Find(NameString("STIMULANTS_FOR_ALL_DWELLERS"));
        return a && a->Unlocked;
    }
    std::string Root;
};

TEST_F(OstrakStimulantAchievementTest, ServingEveryNeedOfTheDayUnlocksTheAchievement)
{
    OstrakItemEntity* ann = AddDweller(DwellerSpec("Ann"));
    OstrakItemEntity* bob = AddDweller(DwellerSpec("Bob"));
    AddDweller(DwellerSpec("Cid"));  // no habits: counts in neither list
    // The lists hold entity names.
    ann->SetName("Ann");
    bob->SetName("Bob");
    // Needs of the day: coffee for Ann and Bob, cigarettes for Bob alone. The achievement is due
    // once the coffee list holds both names and the cigarette list holds Bob's.
    AddStimulants(ann, 1, -1, -1);
    AddStimulants(bob, 1, 1, -1);
    OstrakAchievementProfileData& record = gOstrakGameDelegate.GetLoggedInProfile()->GetAchievementData();

    Consume(ann, STIMULANT_COFFEE, 1, true);
    Consume(ann, STIMULANT_COFFEE, 1, true);  // listed once
    ASSERT_EQ(record.DwellersCoffeStimulants.Size(), 1);
    EXPECT_EQ(record.DwellersCoffeStimulants[0], ann->GetName());
    EXPECT_FALSE(Unlocked());
    Consume(bob, STIMULANT_COFFEE, 1, true);
    EXPECT_FALSE(Unlocked());  // Bob's cigarettes are still missing
    // An evaluated day with 0 cigarettes must not put Bob on the list; being evaluated is not the
    // same as being served.
    Consume(bob, STIMULANT_CIGARETTE, 0, true);
    EXPECT_EQ(record.DwellersCigaretteStimulants.Size(), 0);
    EXPECT_FALSE(Unlocked());
    // Smokables are taken from the shared store, which is empty up to this point, so one is
    // stocked before Bob's serving.
    gOstrakGlobalState.GlobalInventory.AddItems(NameString("Cigarette"), 1);
    Consume(bob, STIMULANT_CIGARETTE, 1, true);
    EXPECT_EQ(record.DwellersCigaretteStimulants.Size(), 1);
    EXPECT_TRUE(Unlocked());
}
}  // namespace
