#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// Scenarios files of class versions 3, 2 and 1 written by the independent
// writer, loaded through the configuration protocol.
class OstrakScenariosConfigFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakscen");
        ASSERT_FALSE(Root.empty());
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    void Write(int version)
    {
        int status = 0;
        TestSupport::RunTestScript("ostrak_game_data_writer.py", "scenarios " + Root + " " + std::to_string(version),
                                   &status);
        ASSERT_EQ(status, 0);
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
    }
    static std::string Order(const OstrakGlobalStealTable& table)
    {
        std::string out;
        for (const OstrakStolenItemDefinition& entry : table.StolenItemsDefinitions)
            out += entry.Name.GetText();
        return out;
    }
    std::string Root;
};
}  // namespace

TEST_F(OstrakScenariosConfigFileTest, VersionThreeReadsEverythingAndSortsTheStealTables)
{
    Write(3);
    OstrakScenariosConfig config;
    std::string err = Stderr([&] { ASSERT_EQ(config.Load(), 1); });
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(config.ClassicScenariosCount, 2);
    ASSERT_EQ(config.Scenarios.Size(), 3);
    EXPECT_EQ(config.GetClassicScenariosEnd(), 2);
    EXPECT_EQ(config.GetStoryPackScenariosBegin(), 2);
    EXPECT_STREQ(config.Scenarios[1].HomeSceneName.GetText(), "HomeB");
    EXPECT_STREQ(config.Scenarios[1].LocationPackName.GetText(), "PackB");
    EXPECT_EQ(config.Scenarios[0].TextureTileData.z, 4.0f);
    ASSERT_EQ(config.ShelterChildrenSpawnPoints.Size(), 1);
    EXPECT_STREQ(config.ShelterInitialSetupLayerParent.GetText(), "SetupLayers");
    EXPECT_EQ(config.ShelterSpawnPoints.Size(), 2);

    // Lookups: the first of duplicates, null silently.
    EXPECT_EQ(config.FindScenario(NameString("First")), &config.Scenarios[0]);
    EXPECT_EQ(config.FindTimeline(NameString("War")), &config.Timelines[0]);
    EXPECT_EQ(config.FindShelterSetup(NameString("Basic")), &config.ShelterSetups[0]);
    EXPECT_EQ(config.FindDwellerSet(NameString("Family")), &config.DwellerSets[0]);
    EXPECT_EQ(config.FindMajorEventDefinition(OSTRAK_MAJOR_EVENT_WINTER_END), &config.MajorEventsDefinitions[1]);
    EXPECT_EQ(config.FindShelterAttackRuleSet(NameString("Raids")), &config.ShelterAttackConfig.AttackRules[0]);
    err = Stderr([&] {
        EXPECT_EQ(config.FindScenario(NameString("first")), nullptr);
        EXPECT_EQ(config.FindTimeline(NameString("Nope")), nullptr);
        EXPECT_EQ(config.FindShelterSetup(NameString()), nullptr);
        EXPECT_EQ(config.FindDwellerSet(NameString("Nope")), nullptr);
        EXPECT_EQ(config.FindMajorEventDefinition(OSTRAK_MAJOR_EVENT_SUMMER), nullptr);
        EXPECT_EQ(config.FindShelterAttackRuleSet(NameString("Nope")), nullptr);
    });
    EXPECT_TRUE(err.empty()) << err;

    // Raid rules and the loss table.
    EXPECT_TRUE(config.ShelterAttackConfig.Enabled);
    const ShelterAttackRule& rule = config.ShelterAttackConfig.AttackRules[0].Rules[0];
    EXPECT_EQ(rule.ValidToDay, 9u);
    EXPECT_EQ(rule.MaxIntervalBetweenAttacks, 3);
    ASSERT_EQ(rule.PowerRules.Size(), 2);
    EXPECT_EQ(rule.PowerRules[1].AttackPower, 8u);
    ASSERT_EQ(rule.NoStealableItems.Size(), 1);
    ASSERT_EQ(config.ShelterAttackConfig.LossRules.Size(), 1);
    EXPECT_EQ(config.ShelterAttackConfig.LossRules[0].LossEntries[0].StolenItemsValue, 5.0f);

    // Equal priorities leave the order the quicksort produces.
    EXPECT_EQ(Order(config.Summer), "cab");
    EXPECT_EQ(Order(config.Winter), "bca");

    // The timeline definition inside.
    const OstrakTimelineDef& timeline = config.Timelines[0];
    EXPECT_EQ(timeline.WarDurationInDays, 30u);
    EXPECT_STREQ(timeline.WinterConfigEntryName.GetText(), "ColdWinter");
    ASSERT_EQ(timeline.MemoryHoles.Size(), 1);
    EXPECT_EQ(timeline.MemoryHoles[0].DayTo, 5);
    ASSERT_EQ(timeline.VariousOptions.Size(), 1);
    EXPECT_TRUE(timeline.VariousOptions[0].DisableScavengeButton);
    ASSERT_EQ(timeline.BlockedLocations.Size(), 1);

    DynArray<NameString> resources;
    config.CollectResourceNames(resources);
    ASSERT_EQ(resources.Size(), 4);  // one picture, then three scenario textures
    EXPECT_STREQ(resources[0].GetText(), "Pictures/Winter");
    EXPECT_STREQ(resources[3].GetText(), "Pictures/First");
}

TEST_F(OstrakScenariosConfigFileTest, OlderVersionsLeaveTheNewerPropertiesAtTheirDefaults)
{
    Write(2);
    OstrakScenariosConfig config;
    ASSERT_EQ(config.Load(), 1);
    EXPECT_EQ(config.ClassicScenariosCount, 0);
    EXPECT_EQ(config.GetClassicScenariosEnd(), 3);
    EXPECT_EQ(config.GetStoryPackScenariosBegin(), 0);
    EXPECT_EQ(config.ShelterChildrenSpawnPoints.Size(), 1);
    EXPECT_STREQ(config.Scenarios[0].HomeSceneName.GetText(), "HomeA");
    EXPECT_EQ(Order(config.Summer), "cadb");
    EXPECT_EQ(Order(config.Winter), "only");

    Write(1);
    OstrakScenariosConfig old;
    ASSERT_EQ(old.Load(), 1);
    EXPECT_EQ(old.ClassicScenariosCount, 0);
    EXPECT_EQ(old.ShelterChildrenSpawnPoints.Size(), 0);
    ASSERT_EQ(old.Scenarios.Size(), 3);
    for (const OstrakScenarioDef& scenario : old.Scenarios)
    {
        EXPECT_TRUE(scenario.HomeSceneName.IsEmpty());
        EXPECT_TRUE(scenario.LocationPackName.IsEmpty());
        EXPECT_STREQ(scenario.ShelterSetupName.GetText(), "Basic");
    }
    EXPECT_EQ(old.ShelterSpawnPoints.Size(), 2);

    // Clear empties everything but the raid switch.
    old.ShelterAttackConfig.Enabled = false;
    old.Clear();
    EXPECT_EQ(old.Scenarios.Size(), 0);
    EXPECT_EQ(old.Summer.StolenItemsDefinitions.Size(), 0);
    EXPECT_EQ(old.ShelterAttackConfig.AttackRules.Size(), 0);
    EXPECT_EQ(old.ShelterAttackConfig.LossRules.Size(), 0);
    EXPECT_FALSE(old.ShelterAttackConfig.Enabled);
    EXPECT_TRUE(old.ShelterInitialSetupLayerParent.IsEmpty());
}

TEST(OstrakTimelineDefTest, ClassOneDataLeavesTheStoryRuleListsEmpty)
{
    const RTTIPropertyManager* manager = OstrakTimelineDef::BuildPropertyManager();
    for (int version : {1, 2})
    {
        int status = 0;
        const std::string hex =
            TestSupport::RunTestScript("ostrak_game_data_writer.py", "timeline " + std::to_string(version), &status);
        ASSERT_EQ(status, 0);
        const std::vector<char> bytes = FromHex(hex.substr(0, hex.find('\n')));
        OstrakTimelineDef timeline;
        ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &timeline, 0), bytes.size());
        EXPECT_EQ(timeline.WarDurationInDays, 30u);
        EXPECT_STREQ(timeline.ShelterAttackRuleSetName.GetText(), "Raids");
        ASSERT_EQ(timeline.MajorEventConfig.Size(), 2);
        EXPECT_EQ(timeline.MajorEventConfig[1].MajorEventID, 1u);
        EXPECT_EQ(timeline.DebugVisits.Size(), 1);
        EXPECT_EQ(timeline.VanishItems.Size(), 1);
        EXPECT_EQ(timeline.ItemPriceDefs[0].PriceMult, 1.5f);
        EXPECT_EQ(timeline.BlockedLocations[0].To, 5);
        const int stories = version == 1 ? 0 : 1;
        EXPECT_EQ(timeline.MemoryHoles.Size(), stories);
        EXPECT_EQ(timeline.InitialParameters.Size(), stories);
        EXPECT_EQ(timeline.VariousOptions.Size(), stories);
        EXPECT_EQ(timeline.EventsOnDayBegin.Size(), 0);
    }

    // Fresh story records name the event "default".
    EXPECT_STREQ(OstrakTimelineMemoryHoleDef().EventID.GetText(), "default");
    EXPECT_STREQ(OstrakEventOnStoryItemUseDef().EventName.GetText(), "default");
    EXPECT_TRUE(OstrakUnlockLocationOnEventDef().EventId.IsEmpty());
    EXPECT_EQ(OstrakTimelineMemoryHoleDef().RadioFrequency, -1.0f);
    EXPECT_EQ(OstrakStolenItemDefinition().Priority, -1);
}
