// The custom scenarios configuration: its defaults, a file written by the
// independent Python writer, Clear, the text forms of its records, and a
// reload that replaces owned visit-type objects.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakCustomScenariosConfig.h"
#include "Ostrak/Psyche/OstrakEmotionalEventData.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const char* const Writer = "ostrak_custom_scenarios_writer.py";

// Builds the string from pointer and count because the text carries no closing zero: an object
// with nothing to describe gives a size of 0 and so an empty string.
std::string Described(const RTTIPropertyManager* manager, const void* object)
{
    DynArray<char> text;
    OstrakDescribeObject(manager, object, text);
    return std::string(text.GetData(), text.GetData() + text.Size());
}

class OstrakCustomScenariosConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("customscenarios");
        ASSERT_FALSE(Root.empty());
        int status = -1;
        // Writes the folders "first" and "second" under Root, each with a "common" directory
        // inside, from which the tests choose through Load.
        const std::string out = TestSupport::RunTestScript(Writer, "files " + Root, &status);
        ASSERT_EQ(status, 0) << out;
        // Nothing stays mounted after SetUp; a test mounts what it needs, either through Load or
        // by itself.
        FileSystem::UnmountAll();
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    // Mounts one of the written folders as "common" and loads from it, returning the result of the
    // configuration's own Load. The mount is checked with EXPECT because the ASSERT macros return
    // without a value and so cannot be used in a function that returns int.
    int Load(OstrakCustomScenariosConfig& config, const char* folder)
    {
        // Drops the folder of an earlier call, so a second Load on the same configuration reads
        // the new folder and not the old one.
        FileSystem::UnmountAll();
        EXPECT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + folder + "/common").c_str()));
        return config.Load();
    }
    std::string Root;
};

TEST_F(OstrakCustomScenariosConfigTest, DefaultsOfAFreshConfigurationAndItsRecords)
{
    OstrakCustomScenariosConfig config;
    EXPECT_STREQ(config.GetConfigName(), "OstrakCustomScenariosConfig");
    EXPECT_STREQ(config.GetDisplayName(), "Ostrak Custom Scenarios Config");
    EXPECT_EQ(config.MaxDwellers, 5u);
    EXPECT_FLOAT_EQ(config.MinLocationsToDaysRatio, 0.25f);
    EXPECT_EQ(config.WarDuration.Min, 0.0f);
    EXPECT_EQ(config.WarDuration.Max, 0.0f);
    EXPECT_TRUE(config.DifficultySettings.IsEmpty());
    EXPECT_TRUE(config.CustomDwellerPatterns.IsEmpty());
    OstrakCustomScenarioDifficultySettings level;
    EXPECT_EQ(level.MinDaysBetweenPriceEvents, 1u);
    EXPECT_EQ(level.PriceEventsCount, 0u);
    OstrakCustomScenarioPriceChangeBucketDef bucket;
    EXPECT_FLOAT_EQ(bucket.OccuranceProbability, 1.0f);
    EXPECT_FALSE(bucket.WinterOnly);

    // Missing file: nothing read, the constructor state stays.
    FileSystem::UnmountAll();
    // Root is one level too high: the written files lie in first/common and second/common, so the
    // mount succeeds but the configuration is not found and Load returns 0.
    ASSERT_TRUE(FileSystem::MountDirectory("common", Root.c_str()));
    EXPECT_EQ(config.Load(), 0);
    EXPECT_EQ(config.MaxDwellers, 5u);
}

TEST_F(OstrakCustomScenariosConfigTest, TextFormsMatchPythonsFormatting)
{
    const struct
    {
        float Min, Max;
    } ranges[] = {{-3.0f, 0.5f}, {1.0f, 2.5f}, {0.0f, 123456.75f}};
    for (const auto& r : ranges)
    {
        OstrakFloatRangeDef range;
        range.Min = r.Min;
        range.Max = r.Max;
        // std::to_string writes six decimals, so -3.0f goes to the script as "-3.000000" and
        // 123456.75f as "123456.750000". The chosen values are exact in binary, so the script
        // formats the same numbers as the C++ side.
        const std::string expected =
            TestSupport::RunTestScript(Writer, "range " + std::to_string(r.Min) + " " + std::to_string(r.Max));
        EXPECT_EQ(Described(OstrakFloatRangeDef::BuildPropertyManager(), &range), expected);
    }

    OstrakCustomScenarioPriceChangeBucketDef bucket;
    EXPECT_EQ(Described(OstrakCustomScenarioPriceChangeBucketDef::BuildPropertyManager(), &bucket), "");
    std::string expected;
    // The description stops after 20 names: with Item0 to Item24 in the list the expected text
    // ends in "Item19; ", and the last five leave no mark in it.
    for (int i = 0; i < 25; ++i)
    {
        const std::string item = "Item" + std::to_string(i);
        bucket.ItemNames.Add(NameString(item.c_str()));
        if (i < 20)
            expected += item + "; ";
    }
    EXPECT_EQ(Described(OstrakCustomScenarioPriceChangeBucketDef::BuildPropertyManager(), &bucket), expected);
    // The limit applies to the text alone; the list keeps its 25 names.
    EXPECT_EQ(bucket.ItemNames.Size(), 25);
    OstrakCustomScenarioItemVanishingSettings vanishing;
    vanishing.ItemTags.Add(NameString("Food"));
    // The separator follows the last name too, even when there is just one.
    EXPECT_EQ(Described(OstrakCustomScenarioItemVanishingSettings::BuildPropertyManager(), &vanishing), "Food; ");
}

TEST_F(OstrakCustomScenariosConfigTest, PythonFileLoadsClearsAndReloads)
{
    OstrakCustomScenariosConfig config;
    ASSERT_EQ(Load(config, "first"), 1);
    EXPECT_EQ(config.MaxDwellers, 4u);
    EXPECT_EQ(config.WarDuration.Min, 20.0f);
    EXPECT_EQ(config.WarDuration.Max, 60.0f);
    EXPECT_EQ(config.VisitsGroupName, NameString("CustomVisits"));
    EXPECT_EQ(config.LocationPackName, NameString("CustomPack"));
    EXPECT_FLOAT_EQ(config.MinLocationsToDaysRatio, 0.5f);
    ASSERT_EQ(config.LocationGroupDistribution.Size(), 2);
    EXPECT_EQ(config.LocationGroupDistribution[1].WarDurationRange.Min, 31.0f);
    ASSERT_EQ(config.LocationGroupDistribution[0].GroupAmounts.Size(), 2);
    EXPECT_EQ(config.LocationGroupDistribution[0].GroupAmounts[1], 2.0f);
    ASSERT_EQ(config.AvailableDwellerTemplates.Size(), 2);
    EXPECT_EQ(config.TeperatureSettings.DaysBeforeWinter, 12u);
    EXPECT_EQ(config.TeperatureSettings.TemperatureRange.Max, 15.0f);
    EXPECT_EQ(config.WinterSettings.MaxTemperature, -5);
    ASSERT_EQ(config.WinterSettings.PowerSettings.Size(), 1);
    EXPECT_EQ(config.WinterSettings.PowerSettings[0].Duration.Size(), 2);
    ASSERT_EQ(config.WinterSettings.PowerSettings[0].DaysToMinTemperatureByLength.Size(), 2);
    EXPECT_EQ(config.WinterSettings.PowerSettings[0].DaysToMinTemperatureByLength[1], 6);

    ASSERT_EQ(config.DifficultySettings.Size(), 2);
    // Refers into the list that the second Load replaces, so it must not be used after that call.
    const OstrakCustomScenarioDifficultySettings& easy = config.DifficultySettings[0];
    EXPECT_EQ(easy.LocalizedDescription, NameString("Custom/Easy"));
    ASSERT_EQ(easy.VisitTypesSettings.Size(), 3);
    ASSERT_NE(easy.VisitTypesSettings[0], nullptr);
    EXPECT_EQ(easy.VisitTypesSettings[1], nullptr);  // an empty slot stays empty
    ASSERT_NE(easy.VisitTypesSettings[2], nullptr);
    // The slot after the empty one holds the right class, so a null entry does not shift what is
    // read next. The name comes from the object's own property manager and therefore tells its
    // concrete class.
    EXPECT_STREQ(easy.VisitTypesSettings[2]->GetPropertyManager()->ClassName, "OstrakVisitTypeDwellerJoinInfo");
    EXPECT_TRUE(easy.EnabledInWinter);
    EXPECT_EQ(easy.AttackPower.Max, 3.0f);
    EXPECT_EQ(easy.PriceEventsCount, 3u);
    EXPECT_EQ(easy.MinDaysBetweenPriceEvents, 2u);
    ASSERT_EQ(easy.PriceChangeBuckets.Size(), 1);
    // More than the 20 names a description shows; storage has no such limit.
    EXPECT_EQ(easy.PriceChangeBuckets[0].ItemNames.Size(), 25);
    EXPECT_TRUE(easy.PriceChangeBuckets[0].WinterOnly);
    ASSERT_EQ(easy.VanishingItemTypes.Size(), 1);
    EXPECT_EQ(easy.VanishingItemTypes[0].ValuePercentageRange.Max, 30.0f);
    EXPECT_TRUE(config.DifficultySettings[1].VisitTypesSettings.IsEmpty());

    // The custom-dweller lists in file order.
    ASSERT_EQ(config.CustomDwellerTemplates.Size(), 3);
    const char* templates[] = {"Chars/Anna", "Chars/Boris", "Chars/Any"};
    // Runs parallel to the template names above, so both arrays must keep the order of the file:
    // "Chars/Boris" at index 1 goes with gender 0.
    const uint32_t genders[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(config.CustomDwellerTemplates[i].TemplateName, NameString(templates[i]));
        EXPECT_EQ(config.CustomDwellerTemplates[i].Gender, genders[i]);
    }
    ASSERT_EQ(config.CustomDwellerPortraits.Size(), 2);
    EXPECT_EQ(config.CustomDwellerPortraits[0].EyesOpen.TextureName, NameString("Portraits/A"));
    EXPECT_EQ(config.CustomDwellerPortraits[0].EyesOpen.TextureTileData.x, 1.0f);
    EXPECT_EQ(config.CustomDwellerPortraits[1].EyesClosed.TextureName, NameString("Portraits/B_closed"));
    ASSERT_EQ(config.CustomDwellerPatterns.Size(), 2);
    EXPECT_EQ(config.CustomDwellerPatterns[0].ID, NameString("Fighter"));
    EXPECT_EQ(config.CustomDwellerPatterns[1].LocalizedID, NameString("Pattern/Cook"));
    // A pattern made in code starts with default components; the empty list stored in the file
    // replaces them.
    EXPECT_TRUE(config.CustomDwellerPatterns[0].Components.IsEmpty());

    // Reloading replaces the lists; the old visit-type objects are destroyed
    // (the sanitizer reports a leak otherwise).
    ASSERT_EQ(Load(config, "second"), 1);
    // The first file gave 4, so this value comes from the second one. The list sizes that follow
    // equal those of the first load, where appending would have doubled them to 4 difficulty
    // levels and 6 templates.
    EXPECT_EQ(config.MaxDwellers, 5u);
    ASSERT_EQ(config.DifficultySettings.Size(), 2);
    ASSERT_EQ(config.DifficultySettings[0].VisitTypesSettings.Size(), 3);
    EXPECT_EQ(config.CustomDwellerTemplates.Size(), 3);

    // Clear empties the top-level lists but leaves single values and the nested settings as
    // loaded. It is therefore no return to the constructor state: WarDuration.Max stays 60, while
    // a new configuration has 0.
    config.Clear();
    EXPECT_TRUE(config.DifficultySettings.IsEmpty());
    EXPECT_TRUE(config.LocationGroupDistribution.IsEmpty());
    EXPECT_TRUE(config.AvailableDwellerTemplates.IsEmpty());
    EXPECT_TRUE(config.CustomDwellerTemplates.IsEmpty());
    EXPECT_TRUE(config.CustomDwellerPortraits.IsEmpty());
    EXPECT_TRUE(config.CustomDwellerPatterns.IsEmpty());
    // Equals the constructor default as well, so this line alone cannot tell a kept value from a
    // reset one; the duration and the winter settings below can.
    EXPECT_EQ(config.MaxDwellers, 5u);
    EXPECT_EQ(config.WarDuration.Max, 60.0f);
    EXPECT_EQ(config.TeperatureSettings.DaysBeforeWinter, 12u);
    // Lists inside WinterSettings also survive Clear, unlike the lists held directly by the
    // configuration.
    EXPECT_EQ(config.WinterSettings.StartDayPercentageRange.Size(), 1);
    EXPECT_EQ(config.WinterSettings.PowerSettings.Size(), 1);
}
}  // namespace
