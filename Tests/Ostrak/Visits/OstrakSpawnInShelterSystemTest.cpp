// The first day's dwellers: the sample scenario's dweller set arrives at the
// sample shelter's spawn points, picked with rand(); a used point is marked
// and leaves the choice while another remains. The daily spawn plan on a
// hand-built configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
// Checks who arrives in the shelter and where, both on the first day and under the daily plan.
// Arrivals use random numbers, so the first fixture works out the expected choices on its own:
// this helper has a script list the numbers that follow a seed, and they match only where
// std::rand() is glibc's. That fixture loads a sample scene and needs the sample data at build
// time. The second fills the global spawn configuration by hand; Init() turns it into a plan, each
// Day() call runs one day, and Released() reads the outcome.
std::vector<uint32_t> GlibcRand(unsigned seed, int count)
{
    int status = -1;
    std::istringstream out(
        TestSupport::RunTestScript("glibc_rand.py", std::to_string(seed) + " " + std::to_string(count), &status));
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    // After a failed script the caller may get an empty or short list.
    EXPECT_EQ(status, 0);
    std::vector<uint32_t> values;
    uint32_t v = 0;
    while (out >> v)
        values.push_back(v);
    return values;
}

#ifdef BRENIL_SAMPLE_DATA_DIR
class OstrakInitialDwellersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        testing::internal::CaptureStderr();
        gLua.Init();
        gOstrakItemConfig.Load();
        // The result is kept and checked once the capture is closed. An ASSERT in between would
        // leave the capture open, and the one in TearDown would then abort the run.
        const int loaded = gOstrakScenariosConfig.Load();
        gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
        OstrakScene::Create(NameString(), NameString());
        // The scenario is chosen by name, so the scenarios have to be loaded by now.
        gOstrakGlobalState.GameSetup.Setup(NameString("SampleScenario"));
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(loaded, 1);
        for (int i = 0; i < 3; ++i)
        {
            // PointOf() reads these pointers without a check, so a missing point has to stop the
            // test here.
            Points[i] = gEntityManager.FindEntityByName(PointNames[i]);
            ASSERT_NE(Points[i], nullptr) << PointNames[i];
        }
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gOstrakItemConfig.Clear();
        gOstrakScenariosConfig.Clear();
        gOstrakGlobalState.Clear();
        gLua.Close();
        OstrakItemEntity::GetRefreshList().Reset();
        testing::internal::GetCapturedStderr();
        TestSupport::StopSampleManagers();
        // 1 is the seed that rand() behaves as if it had been given at program start, so later
        // tests find the usual sequence.
        std::srand(1);
    }
    DynArray<NameString>& Templates()
    {
        // The accessor gives a const reference to the live setup. Casting that away lets a test
        // change the set that the next spawn reads, and TearDown clears the global state again.
        return const_cast<OstrakInitialDwellerSet&>(gOstrakGlobalState.GameSetup.GetDwellerSet()).DwellerTemplates;
    }
    DynArray<OstrakInitialCharacterParameterEntry>& InitialParameters()
    {
        return const_cast<OstrakInitialShelterSetup&>(gOstrakGlobalState.GameSetup.GetShelterSetup())
            .InitialParameters;
    }
    // The returned log serves as the message of failed checks, so a missing dweller can be
    // explained.
    std::string Spawn(OstrakSpawnInShelterSystem& spawns)
    {
        testing::internal::CaptureStderr();
        spawns.SpawnInitialDwellers();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    // Index of the spawn point the entity stands on; -1 for none.
    int PointOf(const Entity* entity) const
    {
        // The comparison is exact, with no tolerance, so a dweller must stand at the very x and z
        // of its point. A difference in y is ignored.
        for (int i = 0; i < 3; ++i)
            if (Points[i]->GetGlobalPosition().x == entity->GetGlobalPosition().x &&
                Points[i]->GetGlobalPosition().z == entity->GetGlobalPosition().z)
                return i;
        return -1;
    }

    const char* PointNames[3] = {"SpawnPointA", "SpawnPointB", "SpawnPointC"};
    Entity* Points[3] = {};
};

TEST_F(OstrakInitialDwellersTest, TheSampleFamilyArrivesAtTheShelterSpawnPoints)
{
    const uint32_t taken = OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG;
    ASSERT_EQ(Templates().Size(), 3);

    // Three dwellers, three points: each arrives at a point of its own.
    std::srand(1);
    // A local system is used here, not the global one, so its record of spawned templates starts
    // empty.
    OstrakSpawnInShelterSystem spawns;
    const std::string log = Spawn(spawns);
    OstrakGameEntity* last = spawns.GetLastSpawnedDweller();
    ASSERT_NE(last, nullptr) << log;
    EXPECT_STREQ(last->GetTemplateFullName(false), "Chars/Cook");
    const char* expected[3] = {"Chars/Newcomer", "Chars/Mechanic", "Chars/Cook"};
    // The templates are recorded in the order of the dweller set, which makes the third one, Cook,
    // the last spawned.
    ASSERT_EQ(spawns.GetSpawnedFromTemplates().Size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spawns.GetSpawnedFromTemplates()[i], NameString(expected[i]));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Points[i]->CheckFlag(taken)) << PointNames[i];
    EXPECT_GE(PointOf(last), 0);

    // With every point taken nobody more arrives.
    OstrakSpawnInShelterSystem again;
    // The mark sits on the point entities and not in the system that set it, so a new system finds
    // the points taken too.
    Spawn(again);
    EXPECT_EQ(again.GetLastSpawnedDweller(), nullptr);
    EXPECT_EQ(again.GetSpawnedFromTemplates().Size(), 0);
}

TEST_F(OstrakInitialDwellersTest, FiveDwellersOnThreePointsFollowTheCLibrarysRand)
{
    // The set becomes Newcomer, Mechanic, Cook, Newcomer, Mechanic: two more than there are
    // points.
    Templates().Add(NameString("Chars/Newcomer"));
    Templates().Add(NameString("Chars/Mechanic"));
    ASSERT_EQ(Templates().Size(), 5);
    // Making a dweller draws from rand() too (its rendering contexts): how
    // many draws each template's arrival takes, measured against glibc.
    const unsigned probe = 99;
    const std::vector<uint32_t> probeDraws = GlibcRand(probe, 400);
    std::vector<int> used;
    for (const NameString& name : Templates())
    {
        // Each template is made once from the same seed, and the next number is then looked up in
        // the known list. If it stands at index 5, making the dweller used the five numbers before
        // it.
        std::srand(probe);
        testing::internal::CaptureStderr();
        Entity* made = gEntityManager.CreateEntityInGame(name.GetText(), nullptr, Points[0]->GetGlobalLocationMatrix(), 0);
        if (auto* dweller = dynamic_cast<OstrakGameEntity*>(made))
            gOstrakScene->AddEntity(dweller);
        testing::internal::GetCapturedStderr();
        const uint32_t next = uint32_t(std::rand());
        const auto at = std::find(probeDraws.begin(), probeDraws.end(), next);
        // The number is missing if more than 400 draws were used or if rand() does not follow the
        // list, and no prediction is possible then.
        ASSERT_NE(at, probeDraws.end()) << name.GetText();
        used.push_back(int(at - probeDraws.begin()));
    }
    for (unsigned seed : {1u, 7u, 2024u})
    {
        SCOPED_TRACE(seed);
        // The previous seed's run left the points marked, and with all of them taken nobody would
        // arrive.
        for (Entity* point : Points)
            point->ClearFlags(OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG, false);
        // The dwellers made for measuring and those of earlier seeds stay in the scene, so new
        // arrivals are counted from here.
        const int before = gOstrakScene->GetDwellerCount();
        // The choices glibc's own rand() makes, over the same shrinking list.
        const std::vector<uint32_t> draws = GlibcRand(seed, 400);
        std::vector<int> left = {0, 1, 2};
        std::vector<int> expected;
        size_t next = 0;
        for (int k = 0; k < 5; ++k)
        {
            const size_t index = draws[next] % left.size();
            // One number goes to the choice and used[k] to making the dweller. If the first
            // dweller used 4, the second choice would read draws[5].
            next += 1 + size_t(used[size_t(k)]);
            expected.push_back(left[index]);
            if (left.size() > 1)
            {
                // The last entry fills the gap, so the order changes in a way the prediction must
                // copy: taking index 0 of {0, 1, 2} leaves {2, 1}, not {1, 2}.
                left[index] = left.back();
                left.pop_back();
            }
        }
        std::srand(seed);
        OstrakSpawnInShelterSystem spawns;
        const std::string log = Spawn(spawns);
        ASSERT_EQ(gOstrakScene->GetDwellerCount() - before, 5) << log;
        std::vector<int> got;
        for (int i = before; i < gOstrakScene->GetDwellerCount(); ++i)
            got.push_back(PointOf(gOstrakScene->GetDweller(i)));
        EXPECT_EQ(got, expected);
        // Three different points, then the one left last twice.
        EXPECT_NE(got[0], got[1]);
        EXPECT_NE(got[1], got[2]);
        EXPECT_NE(got[0], got[2]);
        // Two removals leave a single point for the third dweller. Any number modulo 1 is 0, and
        // the last point is never removed, so the fourth and fifth get it as well.
        EXPECT_EQ(got[3], got[2]);
        EXPECT_EQ(got[4], got[2]);
        for (Entity* point : Points)
            EXPECT_TRUE(point->CheckFlag(OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG));
    }
}

// Pairs are handed out in list order, but the dweller who receives each one is drawn, and pairs
// beyond the number of dwellers are left over.
TEST_F(OstrakInitialDwellersTest, TwoDwellersTakeTheFirstTwoOfFourInitialParameters)
{
    // Made-up parameters: a record appears on the dweller given the pair
    // (the test runs without the scripts' level rules).
    Templates().Resize(2);
    DynArray<OstrakInitialCharacterParameterEntry>& pairs = InitialParameters();
    pairs.Reset();
    const char* names[4] = {"TestFirst", "TestSecond", "TestThird", "TestFourth"};
    for (const char* name : names)
        pairs.Add(OstrakInitialCharacterParameterEntry{NameString(name), 2});
    gRandomSeed.Words[1] = 11;
    gRandomSeed.Words[2] = 5;
    // The model is given the same two words as gRandomSeed, so its first number is the one the
    // spawn will draw.
    const std::vector<uint32_t> model = TestSupport::RandomSeedModel("mwc", 1, 0, 11, 5);
    ASSERT_FALSE(model.empty());
    // With two dwellers the remainder is 0 or 1. For 1, the second arrival gets the first pair and
    // the first arrival, at before + 1 - 1, gets the second.
    const int firstPick = int(model[0] % 2);  // the position of the dweller given the first pair
    // This seed only fixes the rand() side of the arrival; who gets which pair depends on
    // gRandomSeed.
    std::srand(3);
    OstrakSpawnInShelterSystem spawns;
    const int before = gOstrakScene->GetDwellerCount();
    Spawn(spawns);
    ASSERT_EQ(gOstrakScene->GetDwellerCount() - before, 2);
    auto* first = static_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(before + firstPick));
    auto* second = static_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(before + 1 - firstPick));
    // The parameter must also be in the list stored for the beginning of the day, not just set on
    // the dweller.
    auto storedOnDayBegin = [](const OstrakItemEntity* dweller, const char* name) {
        for (const OstrakItemParameterEntry& entry : dweller->ParametersOnDayBegin)
            if (entry.Name == name)
                return true;
        return false;
    };
    EXPECT_TRUE(first->IsParameterSet(NameString(names[0])));
    EXPECT_FALSE(first->IsParameterSet(NameString(names[1])));
    EXPECT_TRUE(second->IsParameterSet(NameString(names[1])));
    EXPECT_FALSE(second->IsParameterSet(NameString(names[0])));
    EXPECT_TRUE(storedOnDayBegin(first, names[0]));
    EXPECT_TRUE(storedOnDayBegin(second, names[1]));
    for (OstrakItemEntity* dweller : {first, second})
        for (const char* unused : {names[2], names[3]})
            EXPECT_FALSE(dweller->IsParameterSet(NameString(unused))) << unused;
}
#endif

// ---------------------------------------------------------------------------
// The daily plan

class OstrakSpawnPlanTest : public testing::Test
{
protected:
    // The plan, its configuration, the visit flag and the day are all global, so they are reset
    // both before and after each test. Lua is started for the groups that name a condition script.
    void SetUp() override
    {
        SavedDay = gOstrakGlobalState.CurrentDay;
        gOstrakSpawnInShelterConfig.Spawns.Reset();
        gOstrakSpawnInShelterConfig.MinSpawnDayInverval = 1;
        gOstrakSpawnInShelterSystem.Clear();
        gOstrakVisitsSystem.WasNewVisit = false;
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        gOstrakSpawnInShelterConfig.Spawns.Reset();
        gOstrakSpawnInShelterConfig.MinSpawnDayInverval = 1;
        gOstrakSpawnInShelterSystem.Clear();
        gOstrakVisitsSystem.WasNewVisit = false;
        gOstrakGlobalState.CurrentDay = SavedDay;
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        std::srand(1);
    }
    // Returns the entry inside the global configuration, so a test can change it in place. That
    // has to happen before Init() reads the groups, and the tests here finish with one entry
    // before adding the next.
    static OstrakSpawnInShelterCharacterGroupEntry& Group(int priority, int rateMin, int rateMax,
                                                          std::initializer_list<const char*> characters)
    {
        OstrakSpawnInShelterCharacterGroupEntry group;
        group.Priority = priority;
        group.SpawnDayRateMin = rateMin;
        group.SpawnDayRateMax = rateMax;
        for (const char* name : characters)
        {
            OstrakSpawnInShelterCharacterEntry character;
            character.TemplateName = NameString(name);
            group.Characters.Add(character);
        }
        gOstrakSpawnInShelterConfig.Spawns.Add(group);
        return gOstrakSpawnInShelterConfig.Spawns.Last();
    }
    // Runs this one day only; days left out between two calls are not made up for.
    static void Day(uint32_t day)
    {
        gOstrakGlobalState.CurrentDay = day;
        gOstrakSpawnInShelterSystem.OnDayBegin();
    }
    // Each name is followed by a comma, so one release reads "Chars/A," and a day with none gives
    // an empty string.
    static std::string Released()
    {
        std::string out;
        for (const OstrakPendingSpawn& spawn : gOstrakSpawnInShelterSystem.SpawnsForThisDay)
            out += std::string(spawn.Character.TemplateName.GetTextSafe()) + ",";
        return out;
    }
    uint32_t SavedDay = 0;
};

TEST_F(OstrakSpawnPlanTest, TheFirstCycleEndsBeforeTheMaximumAndLaterOnesReachIt)
{
    Group(0, 2, 4, {"Chars/A"});
    std::vector<int> first, later;
    // Sixty seeds give the random choice room to show each end of its range. Init() builds the
    // plan afresh each time, so its size stays 1.
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        std::srand(seed);
        gOstrakSpawnInShelterSystem.Init();
        ASSERT_EQ(gOstrakSpawnInShelterSystem.Spawns.Size(), 1);
        first.push_back(gOstrakSpawnInShelterSystem.Spawns[0].ActualDaysToSpawn);
        // Setting the countdown to 1 makes the group due on day 2, and the day then draws the
        // length of the next cycle.
        gOstrakSpawnInShelterSystem.Spawns[0].ActualDaysToSpawn = 1;
        Day(2);
        later.push_back(gOstrakSpawnInShelterSystem.Spawns[0].ActualDaysToSpawn);
    }
    for (int days : first)
        EXPECT_TRUE(days == 2 || days == 3) << days;
    for (int days : later)
        EXPECT_TRUE(days >= 2 && days <= 4) << days;
    // The range checks above would also pass if the upper end were never drawn, so the tests ask
    // for a 4 among the later cycles and a 3 among the first.
    EXPECT_NE(std::find(later.begin(), later.end(), 4), later.end());
    EXPECT_NE(std::find(first.begin(), first.end(), 3), first.end());
}

TEST_F(OstrakSpawnPlanTest, AFalseConditionIsAskedAgainEveryDay)
{
    // The script counts its calls, which lets the test tell a condition that was asked and refused
    // from one that was never asked.
    ASSERT_EQ(gLua.Execute("SpawnAllowed = false\nAsked = 0\n"
                           "function MaySpawn() Asked = Asked + 1 return SpawnAllowed end\n"),
              1);
    Group(0, 1, 1, {"Chars/A"}).AdditionalConditionScriptName = NameString("MaySpawn");
    gOstrakSpawnInShelterSystem.Init();
    Day(1);  // before day 2 nothing happens
    Day(2);
    Day(3);
    EXPECT_EQ(Released(), "");
    ASSERT_EQ(gLua.Execute("SpawnAllowed = true"), 1);
    Day(4);
    EXPECT_EQ(Released(), "Chars/A,");
    // The calls came on days 2, 3 and 4; day 1 asked nothing. A failing Lua assert would make
    // Execute() return something other than 1.
    ASSERT_EQ(gLua.Execute("assert(Asked == 3)"), 1);
    // The release drew a new cycle, and a range of 1 to 1 leaves only 1.
    EXPECT_EQ(gOstrakSpawnInShelterSystem.Spawns[0].ActualDaysToSpawn, 1);
}

TEST_F(OstrakSpawnPlanTest, HigherPriorityIsReleasedFirstAndNothingOnAVisitsDay)
{
    // The lower priority is added first, so "High" at the front of the queue can only come from
    // sorting.
    Group(1, 1, 1, {"Chars/Low"});
    Group(5, 1, 1, {"Chars/High"});
    gOstrakSpawnInShelterSystem.Init();
    gOstrakVisitsSystem.WasNewVisit = true;
    Day(2);
    EXPECT_EQ(Released(), "");
    // A visit holds back the release but not the queueing, so both characters wait for a later
    // day.
    ASSERT_EQ(gOstrakSpawnInShelterSystem.PendingSpawns.Size(), 2);
    EXPECT_EQ(gOstrakSpawnInShelterSystem.PendingSpawns[0].Character.TemplateName, NameString("Chars/High"));
    gOstrakVisitsSystem.WasNewVisit = false;
    Day(3);
    // Day 3 queued another pair: the earlier "High" goes out, the new one waits behind its equal.
    EXPECT_EQ(Released(), "Chars/High,");
    // Two were waiting, day 3 added two and one was released: 2 + 2 - 1 = 3, in the order High,
    // Low, Low.
    ASSERT_EQ(gOstrakSpawnInShelterSystem.PendingSpawns.Size(), 3);
    EXPECT_EQ(gOstrakSpawnInShelterSystem.PendingSpawns[0].Character.TemplateName, NameString("Chars/High"));
    EXPECT_EQ(gOstrakSpawnInShelterSystem.PendingSpawns[1].Character.TemplateName, NameString("Chars/Low"));
    // The counter starts over on the day of a release.
    EXPECT_EQ(gOstrakSpawnInShelterSystem.DaysFromLastSpawn, 0);
}

TEST_F(OstrakSpawnPlanTest, CountsUseUpCharactersAndGroups)
{
    // A count of 0 means none are left. It was the group's only character, so Init() drops the
    // group.
    Group(0, 1, 1, {"Chars/Never"}).Characters[0].Count = 0;
    OstrakSpawnInShelterCharacterGroupEntry& once = Group(0, 1, 1, {"Chars/Once"});
    once.Characters[0].Count = 1;
    once.Characters[0].IgnoreIfEverExisted = true;
    gOstrakSpawnInShelterSystem.Init();
    ASSERT_EQ(gOstrakSpawnInShelterSystem.Spawns.Size(), 1);  // the group of "Never" is gone
    Day(2);
    EXPECT_EQ(Released(), "Chars/Once,");
    // The single "Once" is used up by its release, which empties its group and takes it out of the
    // plan.
    EXPECT_EQ(gOstrakSpawnInShelterSystem.Spawns.Size(), 0);
    Day(3);
    // Spawns is already empty, so the name read on day 3 does not come from a group still in the
    // plan.
    EXPECT_EQ(Released(), "Chars/Once,");
}
}  // namespace
