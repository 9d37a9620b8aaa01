// The achievement record of the player profile in its compact binary form,
// read back by an independent reader, and an older record without the
// version marker.
#include <gtest/gtest.h>

#include <string>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Ostrak/Data/OstrakDLCConfig.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Support/TestFiles.h"

namespace
{
// Gives each test its own temporary directory, through which records pass between the engine and
// the script. Deleting the tree afterwards keeps a later run from reading an old record.
class OstrakAchievementProfileDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("achievementrecord");
        ASSERT_FALSE(Root.empty());
    }
    void TearDown() override { TestSupport::RemoveTree(Root); }

    std::string Root;
};
}  // namespace

TEST_F(OstrakAchievementProfileDataTest, TheWrittenRecordParsesWithTheIndependentReader)
{
    OstrakAchievementProfileData record;
    record.WinterStarted = true;
    record.FirstDayOfWinter = 17;
    record.RadioUsageCounter = 3;
    record.StoryItems.Add(NameString("Hospital"));
    record.StoryItems.Add(NameString("School"));
    record.InitDwellersNames.Add(NameString("Tess"));
    record.VisitedLocationNames.Add(NameString("Harbour"));
    // Set against its default of true, so the reader's 0 below shows that the value was really
    // written.
    record.NewHelvinGraffiti = false;
    record.UnlockedHelvinGraffiti.Add(NameString("Wall_1"));

    uint32_t size = 0;
    // Serialize allocates the buffer and reports its length in size. The caller owns it and gives
    // it back with MemoryFree, at the end of this test.
    char* bytes = record.Serialize(size);
    ASSERT_NE(bytes, nullptr);
    // The next check reads eight bytes, so a shorter buffer has to stop the test first.
    ASSERT_GE(size, 8u);
    // The marker as bytes (0D D0 AD DE), then version 2.
    EXPECT_EQ(std::string(bytes, 8), std::string("\x0D\xD0\xAD\xDE\x02\x00\x00\x00", 8));
    const std::string path = Root + "/record.bin";
    TestSupport::WriteFile(path, std::string(bytes, size));

    int status = 0;
    const std::string out = TestSupport::RunTestScript("ostrak_achievement_record.py", "read " + path, &status);
    ASSERT_EQ(status, 0) << out;
    // The whole output is compared, so a field that is missing, added or out of order fails the
    // test. Lists left empty still have their line, with nothing after the tab.
    EXPECT_EQ(out,
              "version\t2\n"
              "WinterStarted\t1\n"
              "FirstDayOfWinter\t17\n"
              "RadioUsageCounter\t3\n"
              "StoryItems\tHospital,School\n"
              "BrokenCandidates\t\n"
              "WoundedCandidates\t\n"
              "IllCandidates\t\n"
              "DwellersWarmMeal\t\n"
              "InitDwellersNames\tTess\n"
              "DwellersCoffeStimulants\t\n"
              "DwellersCigaretteStimulants\t\n"
              "VisitedLocationNames\tHarbour\n"
              "NewHelvinGraffiti\t0\n"
              "UnlockedHelvinGraffiti\tWall_1\n"
              "end\t0\n");

    // And back.
    OstrakAchievementProfileData copy;
    ASSERT_TRUE(copy.Deserialize(bytes, size));
    EXPECT_TRUE(copy.WinterStarted);
    EXPECT_EQ(copy.RadioUsageCounter, 3u);
    ASSERT_EQ(copy.StoryItems.Size(), 2);
    EXPECT_STREQ(copy.StoryItems[1].GetText(), "School");
    EXPECT_FALSE(copy.NewHelvinGraffiti);
    MemoryFree(bytes);
}

TEST_F(OstrakAchievementProfileDataTest, ARecordWithoutTheMarkerKeepsTheGraffitiDefaults)
{
    const std::string path = Root + "/v1.bin";
    int status = 0;
    TestSupport::RunTestScript("ostrak_achievement_record.py", "write1 " + path, &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = TestSupport::ReadFile(path);
    ASSERT_FALSE(bytes.empty());

    OstrakAchievementProfileData record;
    // Both graffiti fields get values other than their defaults. The old record has no data for
    // them, so the checks below pass only if Deserialize resets the object before it reads.
    record.NewHelvinGraffiti = false;
    record.UnlockedHelvinGraffiti.Add(NameString("Wall_1"));
    ASSERT_TRUE(record.Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(record.WinterStarted);
    EXPECT_EQ(record.FirstDayOfWinter, 4u);
    EXPECT_EQ(record.RadioUsageCounter, 2u);
    ASSERT_EQ(record.StoryItems.Size(), 2);
    EXPECT_STREQ(record.StoryItems[0].GetText(), "Hospital");
    EXPECT_TRUE(record.NewHelvinGraffiti);
    EXPECT_EQ(record.UnlockedHelvinGraffiti.Size(), 0);

    // A record cut short is refused whole and leaves the defaults.
    OstrakAchievementProfileData cut;
    // A leftover 9 would show that the failed read kept the old state, and a 2 that it kept what
    // it had read before the data ran out. Only 0, the default, is right.
    cut.RadioUsageCounter = 9;
    EXPECT_FALSE(cut.Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size() - 3)));
    EXPECT_EQ(cut.RadioUsageCounter, 0u);
    EXPECT_EQ(cut.StoryItems.Size(), 0);
}

TEST_F(OstrakAchievementProfileDataTest, TheGraffitiCollectionUnlocksWhenComplete)
{
    // The tracker is global and another test may have filled it. This test sets it up only if it
    // is empty, and clears it at the end only in that case.
    const bool ownTracker = gOstrakAchievementTracker.GetCount() == 0;
    if (ownTracker)
        gOstrakAchievementTracker.Init();
    // The collection is complete when the definitions here are all unlocked, so entries left by
    // another test would keep two walls from being enough.
    gOstrakDLCConfig.Clear();
    for (const char* name : {"Wall_1", "Wall_2"})
    {
        OstrakHelvinGraffitiDef def;
        def.Name = NameString(name);
        gOstrakDLCConfig.HelvinGraffitiData.Add(def);
    }
    const OstrakAchievement* completed = gOstrakAchievementTracker.Find(NameString("DLC_HELVIN_GRAFFITI_COMPLETED"));
    ASSERT_NE(completed, nullptr);
    // An earlier test in the process may have unlocked it already. The check that it is still
    // locked after one wall makes sense only if it was locked at the start.
    const bool unlockedBefore = completed->Unlocked;

    OstrakAchievementProfileData record;
    // Starts before the first wall is added, so that the unlock message falls within the captured
    // text.
    testing::internal::CaptureStderr();
    // The result tells whether the name was new. A repeated name is not stored twice, which is why
    // the list ends with two entries after four calls.
    EXPECT_TRUE(record.AddHelvinGraffiti(NameString("Wall_1")));
    EXPECT_FALSE(record.AddHelvinGraffiti(NameString("Wall_1")));  // collected, collection not complete
    if (!unlockedBefore)
    {
        EXPECT_FALSE(completed->Unlocked);
    }
    EXPECT_TRUE(record.AddHelvinGraffiti(NameString("Wall_2")));  // completes the collection
    EXPECT_TRUE(completed->Unlocked);
    EXPECT_FALSE(record.AddHelvinGraffiti(NameString("Wall_2")));  // met again: unlocking again is harmless
    // Pushes out pending console text before the capture ends; a line still waiting would be
    // missing from the log.
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ACHIEVEMENTS:: Achievement DLC_HELVIN_GRAFFITI_COMPLETED unlocked"), std::string::npos);
    EXPECT_EQ(record.UnlockedHelvinGraffiti.Size(), 2);

    // Takes the two walls out of the global configuration again, so later tests don't find them.
    gOstrakDLCConfig.Clear();
    if (ownTracker)
        gOstrakAchievementTracker.Clear();
}
