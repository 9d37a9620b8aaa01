/*
 * Loads the packed sample data and checks that its tables fit together, in a build that defines
 * BRENIL_SAMPLE_DATA_DIR. The fixture mounts the "common" container for each test, and the last
 * test adds "scenes" to look into the locations themselves. Names found in one table are followed
 * into the next: a scenario leads to its timeline, shelter setup, dwellers and location pack, and
 * the timeline in turn decides blocked locations and radio events. Many checks hold exact counts
 * and positions, so a change to the sample data has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationConfig.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Data/OstrakTimeline.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
class OstrakGameDataSampleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mount table is shared by the whole process, so whatever another test left is removed
        // before the container goes in.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountContainer(
            "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    }
    void TearDown() override { FileSystem::UnmountAll(); }
};
}  // namespace

TEST_F(OstrakGameDataSampleTest, TheCompiledItemsLoadWithTheirRecipe)
{
    OstrakItemConfig items;
    ASSERT_EQ(items.Load(), 1);
    ASSERT_EQ(items.Entries.Size(), 29);
    EXPECT_EQ(items.MaxCooldownTime, 1.25f);
    const OstrakItemElementConfig* ammo = items.GetEntryByName(NameString("Ammo"));
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->Value, 0.75f);
    EXPECT_EQ(ammo->StackSize, 30u);
    const OstrakItemElementConfig* knife = items.GetEntryByName(NameString("Knife"));
    ASSERT_NE(knife, nullptr);
    ASSERT_EQ(knife->CraftingRecipes.Size(), 1);
    EXPECT_EQ(knife->CraftingRecipes[0].ResultItemName, knife->Name);
    EXPECT_STREQ(knife->CraftingRecipes[0].Ingredients[0].Item.GetText(), "Scrap");
    // Comparing addresses shows that the lookup returns the entry in the table and not a copy. It
    // also ties the stove to index 4, so inserting an item before it breaks this line.
    EXPECT_EQ(items.GetShelterItemConfigWithName(NameString("Shelter/Stove")), &items.Entries[4]);
    // This lookup takes names such as "Items/RationCan", a different key from the entry names
    // "Ammo" and "Knife" used with GetEntryByName.
    const OstrakItemElementConfig* can = items.GetShelterItemConfigWithName(NameString("Items/RationCan"));
    ASSERT_NE(can, nullptr);
    EXPECT_TRUE(can->DestroyOnUse);
    ASSERT_EQ(can->ParamModifiers.Size(), 1);
    EXPECT_EQ(can->ParamModifiers[0].ParameterType, 7u);
    EXPECT_EQ(items.PrimaryCategories.Size(), 4);
    // The workbench makes the knife, boiled water, bandages, the pistol, the
    // barricade and the shelf; every ingredient and every station is an item of the table.
    int workbenchRecipes = 0;
    // Walks the recipes of all entries, since a recipe is stored with an item and names its
    // station only by text. The checks inside use EXPECT, so one run reports every unknown
    // ingredient by name.
    for (const OstrakItemElementConfig& entry : items.Entries)
        for (const OstrakItemElementCraftingRecipe& recipe : entry.CraftingRecipes)
        {
            workbenchRecipes += recipe.CrafterDevice == NameString("Workbench") ? 1 : 0;
            for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : recipe.Ingredients)
                EXPECT_NE(items.GetEntryByName(ingredient.Item), nullptr) << ingredient.Item.GetText();
        }
    EXPECT_EQ(workbenchRecipes, 6);
    for (const char* station : {"Shelter/Workbench", "Shelter/Heater", "Shelter/Radio", "Shelter/Storage"})
        EXPECT_NE(items.GetShelterItemConfigWithName(NameString(station)), nullptr) << station;
    EXPECT_TRUE(items.Entries[0].DisableTradeWhenEquiped);
}

TEST_F(OstrakGameDataSampleTest, TheCompiledScenarioNamesItsTimelineSetupAndDwellers)
{
    OstrakScenariosConfig scenarios;
    ASSERT_EQ(scenarios.Load(), 1);
    const OstrakScenarioDef* scenario = scenarios.FindScenario(NameString("SampleScenario"));
    ASSERT_NE(scenario, nullptr);
    EXPECT_STREQ(scenario->HomeSceneName.GetText(), "SampleShelter");
    ASSERT_EQ(scenario->TimelineNames.Size(), 1);
    // The definition is reached through the name stored in the scenario, so a renamed timeline
    // fails here even if both records load.
    const OstrakTimelineDef* definition = scenarios.FindTimeline(scenario->TimelineNames[0]);
    ASSERT_NE(definition, nullptr);
    EXPECT_NE(scenarios.FindShelterSetup(scenario->ShelterSetupName), nullptr);
    const OstrakInitialDwellerSet* dwellers = scenarios.FindDwellerSet(scenario->DwellerSetName);
    ASSERT_NE(dwellers, nullptr);
    ASSERT_EQ(dwellers->DwellerTemplates.Size(), 3);
    EXPECT_STREQ(dwellers->DwellerTemplates[2].GetText(), "Chars/Cook");
    ASSERT_NE(scenarios.FindShelterAttackRuleSet(definition->ShelterAttackRuleSetName), nullptr);
    ASSERT_EQ(scenarios.Winter.StolenItemsDefinitions.Size(), 2);
    EXPECT_STREQ(scenarios.Winter.StolenItemsDefinitions[0].Name.GetText(), "Food");  // sorted
    EXPECT_EQ(scenarios.Summer.StolenItemsDefinitions.Size(), 1);

    OstrakTimeline timeline;
    // The timeline is filled from the definition; the blocking rules used further down are read
    // from this object, so the call has to come before them.
    timeline.SetFromDefinition(definition);
    EXPECT_EQ(timeline.WarDurationInDays, 20u);
    ASSERT_EQ(timeline.MajorEvents.Size(), 2);
    EXPECT_EQ(timeline.MajorEvents[0].Day, 14u);

    OstrakScavengeLocationsConfig locations;
    ASSERT_EQ(locations.Load(), 1);
    const OstrakLocationPackConfig* pack = locations.GetLocationPackByName(scenario->LocationPackName);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->Entries.Size(), 3);
    // The location with a scene of its own comes first (the night setup's
    // first marker).
    EXPECT_STREQ(pack->Entries[0].Name.GetText(), "SampleLocation");
    EXPECT_STREQ(pack->Entries[0].LocationVersionName.GetText(), "Guarded");
    // The two calls differ only in the location name, so the opposite answers show that the rules
    // block single locations and not the whole pack.
    EXPECT_TRUE(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString("SampleYard"), pack,
                                                                 timeline.BlockingLocationsRules, 4));
    EXPECT_FALSE(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString("SampleStoreRoom"), pack,
                                                                  timeline.BlockingLocationsRules, 4));

    OstrakRadioConfig radio;
    ASSERT_EQ(radio.Load(), 1);
    ASSERT_EQ(radio.FmChannels.Size(), 3);
    DynArray<OstrakRadioChannelEvents> events;
    radio.CollectChannelEventsForTimeline(*definition, events);
    // One element for each of the three channels, in the same order: events[i] belongs to
    // FmChannels[i], which the lookups below rely on.
    ASSERT_EQ(events.Size(), 3);
    EXPECT_EQ(events[0].Events.Size(), 2);
    EXPECT_TRUE(events[0].Events[0].Comment.IsEmpty());  // the comment stays in the readable form
    // The result points into the radio configuration, so it is compared by address and is valid
    // only as long as that configuration keeps its channels.
    EXPECT_EQ(radio.FindChannelAtFrequency(0.35f, events), &radio.FmChannels[0]);
    // The voice at the middle of the dial, where the radio panel first rests.
    ASSERT_EQ(events[1].Events.Size(), 1);
    EXPECT_EQ(events[1].Events[0].SoundTableEntryName, NameString("Radio_Voice"));
    EXPECT_EQ(radio.FindChannelAtFrequency(0.5f, events), &radio.FmChannels[1]);
    // The weather station high on the dial, from the first day to the third.
    ASSERT_EQ(events[2].Events.Size(), 1);
    EXPECT_EQ(events[2].Events[0].StartDay, 1);
    EXPECT_EQ(events[2].Events[0].EndDay, 3);
    EXPECT_EQ(radio.FindChannelAtFrequency(0.75f, events), &radio.FmChannels[2]);
    // 0.6 lies between the channels found at 0.5 and 0.75 and belongs to neither; the lookup gives
    // null there and does not pick the nearest one.
    EXPECT_EQ(radio.FindChannelAtFrequency(0.6f, events), nullptr);
}
// A location entry's version names are versions of its scene: a name its
// scene lacks (or a scene that does not exist) leaves the location without
// its version and warns at every new game.
TEST_F(OstrakGameDataSampleTest, EveryLocationEntryNamesVersionsItsSceneHas)
{
    // Mounted beside "common", which still supplies the location packs; TearDown removes both.
    ASSERT_TRUE(FileSystem::MountContainer(
        "scenes", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/scenes.dat").c_str(), 2, 0x5BD1E995, 8));
    OstrakScavengeLocationsConfig locations;
    ASSERT_EQ(locations.Load(), 1);
    // Counts the version names that were checked, so the test cannot pass merely because the loops
    // found nothing to compare.
    int named = 0;
    for (const OstrakLocationPackConfig& pack : locations.LocationPacks)
        for (const OstrakScavengeLocationEntry& entry : pack.Entries)
        {
            // A new object for each entry keeps the versions of one scene from being taken for
            // those of the next.
            OstrakLocationConfig config;
            // The result is only kept here: an entry that names no version passes even if its
            // scene does not load.
            const bool loaded = config.Load(entry.Name);
            for (const NameString& version : {entry.LocationVersionName, entry.AlternateLocationVersionName})
            {
                if (version.IsEmpty())
                    continue;
                ++named;
                bool found = false;
                // Once a match is found, the short-circuit keeps it and skips the remaining
                // comparisons.
                for (int32_t i = 0; i < config.GetVersionCount(); ++i)
                    found = found || config.GetVersion(i)->VersionName == version;
                EXPECT_TRUE(loaded && found) << entry.Name.GetText() << " names " << version.GetText();
            }
        }
    EXPECT_GT(named, 0);
}
#endif
