/*
 * Checks that the speakable comments configuration reads its binary file through the mounted file
 * system, finds packages by id and serialises back to the same bytes. A Python script writes a
 * "v2" and a "v1" data folder under a temporary root, and each fixture test mounts the one it
 * needs as "common" before it calls Load. Mounts are global to the process, so the tests drop them
 * before mounting their own and again when they finish. With BRENIL_SAMPLE_DATA_DIR defined, one
 * more test loads the file from a packed container and does without the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// "OstrakCommentsConfig.bin" as the independent writer makes it, at the
// current version ("v2") and before the timelines ("v1").
class OstrakSpeakableCommentsConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakcomments");
        ASSERT_FALSE(Root.empty());
        for (const char* version : {"2", "1"})
        {
            // The script gets the target folder and the version, for instance "Root/v2 2"; what it
            // prints becomes the failure message.
            int status = 0;
            const std::string out = TestSupport::RunTestScript("ostrak_comments_config_writer.py",
                                                               Root + "/v" + version + " " + version, &status);
            ASSERT_EQ(status, 0) << out;
        }
        FileSystem::UnmountAll();
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    // An ASSERT in a helper leaves just the helper, so after a failed mount the test itself goes
    // on to its own check of Load.
    void Mount(const char* folder)
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + folder + "/common").c_str()));
    }

    std::string Root;
};

TEST_F(OstrakSpeakableCommentsConfigTest, TheFileLoadsEveryRecordAndWritesBackTheSameBytes)
{
    Mount("v2");
    OstrakSpeakableCommentsConfig config;
    EXPECT_EQ(OstrakSpeakableCommentsConfig::BuildPropertyManager()->ClassVersion, 2u);
    ASSERT_EQ(config.Load(), 1);
    ASSERT_EQ(config.Comments.Size(), 2);
    const OstrakSpeakableCommentPackageEntry& radio = config.Comments[0];
    EXPECT_EQ(radio.PackageId, 4);
    ASSERT_EQ(radio.TimeComments.Size(), 1);
    EXPECT_EQ(radio.TimeComments[0].ValidFrom, 1);
    EXPECT_EQ(radio.TimeComments[0].ValidTo, 7);
    EXPECT_STREQ(radio.TimeComments[0].Text.GetText(), "Comments/Radio/FirstWeek");
    EXPECT_STREQ(radio.TimeComments[0].EventGroup.GetText(), "Radio");
    EXPECT_STREQ(radio.TimeComments[0].Event.GetText(), "Heard");
    ASSERT_EQ(radio.StateComments.Size(), 1);
    EXPECT_STREQ(radio.StateComments[0].StateName.GetText(), "Broken");
    ASSERT_EQ(radio.GeneralComments.Size(), 2);
    EXPECT_STREQ(radio.GeneralComments[1].Text.GetText(), "Comments/Radio/News");
    // The id is signed, and the result points into Comments itself rather than at a copy, so it is
    // good only as long as the array keeps its contents. An unknown id gives null.
    EXPECT_EQ(config.FindPackage(-7), &config.Comments[1]);
    EXPECT_EQ(config.FindPackage(5), nullptr);

    ASSERT_EQ(config.Timelines.Size(), 1);
    const OstrakCommentTimeline& timeline = config.Timelines[0];
    EXPECT_STREQ(timeline.Timeline.GetText(), "KV_Story1");
    EXPECT_STREQ(timeline.StoryItemComments[0].Text.GetText(), "Comments/Letter");
    EXPECT_STREQ(timeline.OnItemFindComments[0].EventGroup.GetText(), "Radio");
    EXPECT_STREQ(timeline.OnItemFindComments[0].Event.GetText(), "Found");
    EXPECT_STREQ(timeline.OnPeepActionComments[0].ItemName.GetText(), "Window");
    EXPECT_STREQ(timeline.OnEventComments[0].EventName.GetText(), "DwellerDied");
    EXPECT_STREQ(timeline.OnEventComments[0].DwellerName.GetText(), "Marta");
    EXPECT_STREQ(timeline.OnTriggerComments[0].Tag.GetText(), "SawCellar");
    EXPECT_TRUE(timeline.OnTriggerComments[0].Active);

    const std::string file = TestSupport::ReadFile(Root + "/v2/common/OstrakCommentsConfig.bin");
    // The call with a null buffer only returns the size; the second call fills a string of exactly
    // that length.
    std::string written(config.SolidSerialize(nullptr, 0), '\0');
    config.SolidSerialize(&written[0], 0);
    // The file carries four bytes ahead of the object's record that SolidSerialize does not
    // produce, so the comparison starts at offset 4.
    EXPECT_TRUE(written == file.substr(4));

    config.Clear();
    EXPECT_EQ(config.Comments.Size(), 0);
    EXPECT_EQ(config.Timelines.Size(), 0);
}

TEST_F(OstrakSpeakableCommentsConfigTest, DataBeforeTheTimelinesKeepsThePackages)
{
    Mount("v1");
    OstrakSpeakableCommentsConfig config;
    // Load reports the same 1 for the older layout; the absent timelines come out as an empty
    // array instead of a failure.
    ASSERT_EQ(config.Load(), 1);
    EXPECT_EQ(config.Comments.Size(), 2);
    EXPECT_EQ(config.Timelines.Size(), 0);
    // An entry's quest event is "default" until data says otherwise.
    EXPECT_STREQ(OstrakSpeakableCommentEntryBase().Event.GetText(), "default");
    EXPECT_STREQ(OstrakTimeDependantSpeakableCommentEntry().Event.GetText(), "default");
    EXPECT_TRUE(OstrakOnItemUseCommentEntry().Active);
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample data's comments, as the data compiler wrote them: the stove's
// package.
TEST(OstrakSpeakableCommentsSampleTest, TheCompiledCommentsHoldTheStovesPackage)
{
    FileSystem::UnmountAll();
    // The container takes the same mount name as the loose folders, so Load finds its file in the
    // same way.
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    OstrakSpeakableCommentsConfig config;
    ASSERT_EQ(config.Load(), 1);
    const OstrakSpeakableCommentPackageEntry* stove = config.FindPackage(1);
    ASSERT_NE(stove, nullptr);
    EXPECT_EQ(stove->TimeComments.Size(), 1);
    EXPECT_EQ(stove->StateComments.Size(), 1);
    ASSERT_EQ(stove->GeneralComments.Size(), 2);
    EXPECT_STREQ(stove->GeneralComments[0].Text.GetText(), "Comments/Stove/Warm");
    EXPECT_STREQ(stove->GeneralComments[0].Event.GetText(), "default");
    FileSystem::UnmountAll();
}
#endif
