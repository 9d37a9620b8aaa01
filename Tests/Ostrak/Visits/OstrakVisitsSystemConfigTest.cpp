/*
 * Checks the visits configuration in two ways: by loading files that a Python script writes into a
 * temporary directory, and by running the daily points sums on types built in memory. The fixture
 * mounts that directory as "common", so a load reads what the script wrote and not what the game's
 * own writer would produce. The first two tests load into a local configuration, one from a good
 * file and one from a file with an unknown class. The points test uses the global configuration,
 * random words and global state instead, and has to put back what it changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
class OstrakVisitsSystemConfigTest : public testing::Test
{
protected:
    // An ASSERT that fails here makes gtest skip the test body but still run TearDown, so a script
    // that fails never leads to checks against a missing file.
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakvisits");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        TestSupport::RunTestScript("ostrak_visits_writer.py", "config " + Root, &status);
        ASSERT_EQ(status, 0);
        // Earlier mounts go first, so that "common" can only be the directory the script has just
        // filled.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // A null result means either that no entry has the name or that the entry is of another class,
    // so one null check covers both. A cast to a base class also accepts derived entries, which is
    // why some checks compare GetClassName as well.
    template <class T>
    static T* Visit(const OstrakVisitsSystemConfig& config, const char* name)
    {
        return dynamic_cast<T*>(config.FindVisitEntry(NameString(name)));
    }

    std::string Root;
};

// The members copy the globals when the guard is made and the destructor writes them back, so the
// values return however the test leaves its scope. The global configuration is not covered.
struct SeedGuard
{
    RandomSeed Saved = gRandomSeed;
    float OverallState = gOstrakGlobalState.LastDayOverallState;
    ~SeedGuard()
    {
        gRandomSeed = Saved;
        gOstrakGlobalState.LastDayOverallState = OverallState;
    }
};
}  // namespace

TEST_F(OstrakVisitsSystemConfigTest, AnIndependentlyWrittenFileLoadsFieldForField)
{
    OstrakVisitsSystemConfig config;
    ASSERT_EQ(config.Load(), 1);

    // Types: priorities come from the positions, not from the stored 7, 7, 2.
    ASSERT_EQ(config.VisitTypes.Size(), 3);
    EXPECT_STREQ(config.VisitTypes[0]->GetClassName(), "OstrakVisitTypeInfo");
    auto* join = dynamic_cast<OstrakVisitTypeDwellerJoinInfo*>(config.VisitTypes[1]);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->Type, OSTRAK_VISIT_DWELLER);
    EXPECT_EQ(join->DailyPointsRandMax, 0.5f);
    ASSERT_EQ(join->DailyPointGainsWithDwellers.Size(), 3);
    EXPECT_EQ(join->DailyPointGainsWithDwellers[2], -1.0f);
    // The stored priorities 7, 7, 2 must read back as 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(config.VisitTypes[i]->Priority, uint32_t(i));
    // The lookup by type hands out the very object held in the list, not a copy. The file has no
    // trader type, so that lookup gives null.
    EXPECT_EQ(config.GetVisitTypeInfo(OSTRAK_VISIT_QUEST), config.VisitTypes[2]);
    EXPECT_EQ(config.GetVisitTypeInfo(OSTRAK_VISIT_TRADER), nullptr);

    // Groups: a version 3 member and a version 1 member.
    const OstrakVisitEntryGroup* group = config.FindVisitGroup(NameString("Story1"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Visits.Size(), 2);
    const OstrakVisitEntryInGroup& full = group->Visits[0];
    EXPECT_STREQ(full.ValidFromEnterTrigger.GetText(), "Door");
    EXPECT_STREQ(full.ValidFromEvent.GetText(), "Siren");
    EXPECT_STREQ(full.RequiredNPCAlive.GetText(), "Marko");
    EXPECT_EQ(full.FixedDaysAfterPassRequirments, 2);
    EXPECT_EQ(full.ValidFromDay, 3);
    EXPECT_EQ(full.ValidToDay, 9);
    EXPECT_TRUE(full.ExactDay);
    const OstrakVisitEntryInGroup& old = group->Visits[1];
    // A version 1 member leaves the fixed days at -1 and the three names empty, while its day
    // range of 1 to 4 is still read.
    EXPECT_EQ(old.FixedDaysAfterPassRequirments, -1);
    EXPECT_TRUE(old.ValidFromEnterTrigger.IsEmpty() && old.ValidFromEvent.IsEmpty() && old.RequiredNPCAlive.IsEmpty());
    EXPECT_EQ(old.ValidFromDay, 1);
    EXPECT_EQ(old.ValidToDay, 4);

    // The eight entry classes.
    ASSERT_EQ(config.Visits.Size(), 9);
    auto* talker = Visit<OstrakVisitEntry>(config, "Talker");
    ASSERT_NE(talker, nullptr);
    // The cast above would also accept a derived class, so the exact class is checked by name.
    EXPECT_STREQ(talker->GetClassName(), "OstrakVisitEntry");
    EXPECT_EQ(talker->Type, OSTRAK_VISIT_HELPER);
    EXPECT_STREQ(talker->VisitTitle.GetText(), "TALK_T");
    ASSERT_EQ(talker->TemplatesToSpawn.Size(), 1);
    EXPECT_STREQ(talker->TemplatesToSpawn[0].GetText(), "Characters/Talker");
    EXPECT_STREQ(talker->TagsForSawnedEntities[0].GetText(), "Neighbour");
    EXPECT_STREQ(talker->SpeechTagsForSawnedEntities[0].GetText(), "Calm");
    EXPECT_STREQ(talker->SpeechVariantForSawnedEntities.GetText(), "Old");
    EXPECT_EQ(talker->PortraitTextureTileData.y, 0.5f);
    EXPECT_EQ(talker->ChildDependency, 3u);
    EXPECT_TRUE(talker->isImportant && talker->isRepetable);
    EXPECT_EQ(talker->FixedSpawnHour, 14);
    EXPECT_EQ(talker->FixedExitHour, 18);
    EXPECT_TRUE(talker->CanBePostponed && talker->NeverendingPostpone);
    EXPECT_EQ(talker->FixedDaysPostpone, 2);
    EXPECT_STREQ(talker->PostponedVisitTitle.GetText(), "TALK_PT");
    EXPECT_TRUE(talker->StoryEnabled && talker->InitialVisit);
    EXPECT_STREQ(talker->NegativeNextVisitName.GetText(), "Demander");
    DynArray<NameString> resources;
    config.CollectResourceNames(resources);
    // Nine entries yield a single resource name, the portrait of Talker.
    ASSERT_EQ(resources.Size(), 1);
    EXPECT_STREQ(resources[0].GetText(), "Portraits/Talker");

    auto* giver = Visit<OstrakGiveItemsVisitEntry>(config, "Giver");
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(giver->GetKind(), OSTRAK_VISIT_KIND_GIVE_ITEMS);
    ASSERT_EQ(giver->ItemsToGive.Size(), 2);
    EXPECT_EQ(giver->ItemsToGive[0].Count, 3u);
    EXPECT_EQ(giver->ItemsToGive[1].Index, -1);  // not in the item table

    auto* demander = Visit<OstrakDemandItemsVisitEntry>(config, "Demander");
    ASSERT_NE(demander, nullptr);
    ASSERT_EQ(demander->Demands.Size(), 2);
    EXPECT_STREQ(demander->Demands[1].Items[0].Name.GetText(), "Food");
    EXPECT_TRUE(demander->IsAlmsMode());  // version 1 data: the default
    EXPECT_TRUE(demander->Reward.IsEmpty());
    auto* beggar = Visit<OstrakDemandItemsVisitEntry>(config, "Beggar");
    ASSERT_NE(beggar, nullptr);
    // Here the stored value is read, and it differs from the default that Demander falls back to.
    EXPECT_FALSE(beggar->IsAlmsMode());
    ASSERT_EQ(beggar->Reward.Size(), 1);
    EXPECT_EQ(beggar->Reward[0].Count, 4u);

    auto* escort = Visit<OstrakDemandCharacterVisitEntry>(config, "Escort");
    ASSERT_NE(escort, nullptr);
    EXPECT_STREQ(escort->GetClassName(), "OstrakDemandCharacterVisitEntry");
    EXPECT_EQ(escort->BackAfterDays, 2);
    ASSERT_EQ(escort->Reward.Size(), 1);
    EXPECT_TRUE(escort->Reward[0].UseValueInsteadOfQuantity);
    EXPECT_FALSE(escort->IsHoldingCharacter());
    auto* fighter = Visit<OstrakWoundsVisitEntry>(config, "Fighter");
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->BackAfterDays, 3);
    EXPECT_EQ(fighter->DayCounter, 1);
    EXPECT_EQ(fighter->MaxWounds, 60);
    // A wounds entry answers with the kind of a character demand, so the kind alone does not tell
    // the two classes apart.
    EXPECT_EQ(fighter->GetKind(), OSTRAK_VISIT_KIND_DEMAND_CHARACTER);
    auto* runner = Visit<OstrakSniperVisitEntry>(config, "Runner");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->ChanceOfKillBySniper, 0.25f);
    auto* newcomer = Visit<OstrakJoiningDwellerVisitEntry>(config, "Newcomer");
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->NeededFreeDwellerSlots, 2);
    EXPECT_EQ(newcomer->GetDiaryName(), NameString("DwellerVisit"));
    auto* ceasefire = Visit<OstrakEndWarVisitEntry>(config, "Ceasefire");
    ASSERT_NE(ceasefire, nullptr);
    EXPECT_EQ(ceasefire->GetKind(), OSTRAK_VISIT_KIND_END_WAR);

    // The settings and the joining states.
    EXPECT_EQ(config.DailyPointsVisitTreshold, 1.5f);
    EXPECT_EQ(config.SpawnHourMin, 9u);
    EXPECT_EQ(config.SpawnHourMax, 11u);
    EXPECT_STREQ(config.SpawnPointEntityName.GetText(), "VisitorSpawn");
    EXPECT_TRUE(config.DebugMode);
    EXPECT_EQ(config.MinOverallStateForHelpers, 2.5f);
    EXPECT_EQ(config.MinDaysBetweenHelpers, 4u);
    EXPECT_EQ(config.FollowingStoryVisitProbability, 0.5f);
    EXPECT_EQ(config.SimpleQuestVisitProbability, 0.25f);
    EXPECT_EQ(config.DefaultDepression, 12u);
    const OstrakJoiningDwellerInitialStateEntry* state = config.FindInitialState(40);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->Variants.Size(), 1);
    ASSERT_EQ(state->Variants[0].Params.Size(), 2);
    EXPECT_STREQ(state->Variants[0].Params[1].Param.GetText(), "Sick");
    // 0.4 has no exact binary form, but exact equality holds as long as both sides are the same
    // rounded float.
    EXPECT_EQ(state->Variants[0].Params[1].ParamValue, 0.4f);

    // Clear: every lookup answers none, the settings stay.
    config.Clear();
    EXPECT_EQ(config.FindVisitEntry(NameString("Talker")), nullptr);
    EXPECT_EQ(config.FindVisitGroup(NameString("Story1")), nullptr);
    EXPECT_EQ(config.GetVisitTypeInfo(OSTRAK_VISIT_HELPER), nullptr);
    EXPECT_EQ(config.FindInitialState(40), nullptr);
    // The spawn point name is emptied by Clear, whereas the spawn hour below keeps its loaded
    // value.
    EXPECT_TRUE(config.SpawnPointEntityName.IsEmpty());
    EXPECT_EQ(config.SpawnHourMax, 11u);
}

TEST_F(OstrakVisitsSystemConfigTest, AnUnknownEntryClassFailsTheLoadAndLeavesTheConfigurationEmpty)
{
    OstrakVisitsSystemConfig config;
    // Starts at a value other than the expected 0, so the check cannot pass if the load never
    // assigns a result.
    int loaded = -1;
    std::string err;
    {
        // The error goes to stderr and not to the caller, so the load runs inside the capture and
        // hands its result out through the reference.
        err = TestSupport::Stderr([&] { loaded = OstrakLoadSolidFile(config, "OstrakVisitsUnknown", "common"); });
    }
    EXPECT_EQ(loaded, 0);
    EXPECT_NE(err.find("Class factory cannot create an object of class OstrakNoSuchVisitEntry. Some objects cannot "
                       "be deserialized properly."),
              std::string::npos)
        << err;
    // A failed load must not leave the part it had already read: all three lists have to be empty,
    // not just the one with the unknown class.
    EXPECT_TRUE(config.Visits.IsEmpty());
    EXPECT_TRUE(config.VisitTypes.IsEmpty());
    EXPECT_TRUE(config.VisitGroups.IsEmpty());
}

TEST(OstrakVisitTypeInfoTest, DailyPointsFollowTheHelperGateAndTheHeadCountTable)
{
    SeedGuard guard;
    // GetDailyPoints takes no arguments, so the helper gate has to be set in the global
    // configuration, with the old value kept for the end of the test.
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    const float savedMin = config.MinOverallStateForHelpers;
    config.MinOverallStateForHelpers = 3.0f;

    OstrakVisitTypeInfo helper;
    helper.Type = OSTRAK_VISIT_HELPER;
    helper.DailyPointsGain = 1.0f;
    helper.DailyPointsRandMin = 0.5f;
    helper.DailyPointsRandMax = 1.5f;
    // The draw takes the upper 16 bits of this word, 0x8000, which is 32768 of 65535 or just over
    // a half.
    gRandomSeed.Words[0] = 0x80000000u;
    gOstrakGlobalState.LastDayOverallState = 2.9f;
    EXPECT_EQ(helper.GetDailyPoints(), 0.0f);
    EXPECT_EQ(gRandomSeed.Words[0], 0x80000000u);  // no draw below the gate
    // The gate is inclusive: a state of 2.9 gives nothing, and 3.0, equal to the minimum, gives
    // points.
    gOstrakGlobalState.LastDayOverallState = 3.0f;
    const float r = float(0x8000u) / 65535.0f;
    // The sum is gain plus minimum plus r times the range, 1.0 + 0.5 + about 0.500008, so about
    // 2.000008. The comparison is exact, so the order of the float operations counts.
    EXPECT_EQ(helper.GetDailyPoints(), 1.0f + 0.5f + r * 1.0f);
    // The word advances after it is read, and the product wraps at 32 bits: 0x80000000 times an
    // odd number stays 0x80000000, and the addend makes it 0x80269EC3.
    EXPECT_EQ(gRandomSeed.Words[0], 0x80000000u * 214013u + 2531011u);

    // No dwellers in this test: the count is 0, then the table runs out.
    OstrakVisitTypeDwellerJoinInfo join;
    join.Type = OSTRAK_VISIT_DWELLER;
    const uint32_t before = gRandomSeed.Words[0];
    EXPECT_EQ(join.GetDailyPoints(), 0.0f);  // empty table
    EXPECT_NE(gRandomSeed.Words[0], before);  // drawn all the same
    join.DailyPointGainsWithDwellers.Add(0.0f);
    EXPECT_EQ(join.GetDailyPoints(), 0.0f);  // a gain of 0 gives nothing
    join.DailyPointGainsWithDwellers[0] = 2.0f;
    // The random part is not worked out here, so only the lower bound, the gain of 2.0, is
    // checked.
    EXPECT_GE(join.GetDailyPoints(), 2.0f);
    // Put back by hand, since SeedGuard does not hold it. The checks above are all EXPECT, so a
    // failed one still reaches this line.
    config.MinOverallStateForHelpers = savedMin;
}
