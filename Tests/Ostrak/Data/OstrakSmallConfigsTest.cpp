#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Core/FileSystem.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakInitialSetup.h"
#include "Ostrak/Data/OstrakLocationDescriptionConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScavengeReturnConfig.h"
#include "Ostrak/Data/OstrakSickAndHeatConfig.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Ostrak/Entities/OstrakRoomWalkLink.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
const char* const Writer = "ostrak_small_config_writer.py";

// Files written by the independent writer, one folder per class version.
class OstrakSmallConfigsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostraksmall");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        Listing = TestSupport::RunTestScript(Writer, "files " + Root, &status);
        ASSERT_EQ(status, 0) << Listing;
        FileSystem::UnmountAll();
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    void Mount(const char* version)
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + version + "/common").c_str()));
    }

    std::string Root;
    std::string Listing;
};

TEST_F(OstrakSmallConfigsTest, WinterFileLoadsAndFindsTheFirstOfEqualNames)
{
    Mount("v2");
    OstrakWinterConfig winter;
    EXPECT_EQ(winter.SteamFrequency, -1.0f);
    EXPECT_EQ(winter.SteamFrequencyLocomotionMult, 1.0f);
    ASSERT_EQ(winter.Load(), 1);
    ASSERT_EQ(winter.Entries.Size(), 3);
    const OstrakWinterConfigEntry* cold = winter.FindEntry(NameString("Cold"));
    ASSERT_EQ(cold, &winter.Entries[0]);
    ASSERT_EQ(cold->TemperatureSet.Size(), 3);
    EXPECT_EQ(cold->TemperatureSet[1].Day, 5u);
    EXPECT_EQ(cold->TemperatureSet[1].Temperature, -3.5f);
    EXPECT_EQ(winter.FindEntry(NameString("Mild"))->TemperatureSet.Size(), 0);
    EXPECT_EQ(winter.FindEntry(NameString("Hot")), nullptr);
    EXPECT_EQ(winter.WinterStartsAt, -1);
    EXPECT_EQ(winter.WinterEffectsStartsAt, -6);
    EXPECT_STREQ(winter.FuelTag.GetText(), "Fuel");
    EXPECT_TRUE(winter.DebugWinter);
    EXPECT_STREQ(winter.RemoveItemsMatchingTagAfterWinter.GetText(), "WinterOnly");
    EXPECT_EQ(winter.VanishFuelMin + winter.VanishFuelMax, 7u);
    EXPECT_EQ(winter.VanishChoppingMin, 1u);
    EXPECT_EQ(winter.VanishChoppingMax, 3u);
    EXPECT_EQ(winter.SteamFrequency, 7.5f);
    EXPECT_EQ(winter.SteamRand, 1.5f);
    EXPECT_EQ(winter.SteamFrequencyLocomotionMult, 2.0f);
    EXPECT_STREQ(winter.SteamTemplate.GetText(), "fx/steam");
    EXPECT_STREQ(winter.SteamTemplateLocomotion.GetText(), "fx/steam_move");

    // Loading again gives the same state (the list is replaced, not grown).
    ASSERT_EQ(winter.Load(), 1);
    EXPECT_EQ(winter.Entries.Size(), 3);

    // Clear keeps the thresholds, the debug switch and the steam numbers.
    winter.Clear();
    EXPECT_EQ(winter.Entries.Size(), 0);
    EXPECT_TRUE(winter.FuelTag.IsEmpty() && winter.SteamTemplate.IsEmpty() && winter.SteamTemplateLocomotion.IsEmpty() &&
                winter.RemoveItemsMatchingTagAfterWinter.IsEmpty());
    EXPECT_EQ(winter.VanishFuelMin + winter.VanishFuelMax + winter.VanishChoppingMin + winter.VanishChoppingMax, 0u);
    EXPECT_EQ(winter.WinterStartsAt, -1);
    EXPECT_TRUE(winter.DebugWinter);
    EXPECT_EQ(winter.SteamRand, 1.5f);
    EXPECT_STREQ(winter.GetDisplayName(), "Ostrak Winter Config");
}

TEST_F(OstrakSmallConfigsTest, SickAndHeatFileOverwritesTheDefaults)
{
    OstrakSickAndHeatConfig config;
    const float defaults[] = {3, 0.5f, 0.006f, 1.4f, 24, 0.01f, 2, -2, 0.01f, 1};
    const float loaded[] = {4, 0.75f, 0.007f, 1.5f, 22, 0.02f, 2.5f, -3, 0.05f, 0.9f};
    const float* fields[] = {&config.HeatCoefficient,     &config.HeatCurvature,      &config.SickCoefficient,
                             &config.SickCurvature,       &config.OptimumTemp,        &config.FreezingCoefficient,
                             &config.FreezingCurvature,   &config.FreezingTemp,       &config.MinSickProbability,
                             &config.MaxSickProbability};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*fields[i], defaults[i]) << i;
    Mount("v2");
    ASSERT_EQ(config.Load(), 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(*fields[i], loaded[i]) << i;
    config.Clear();
    EXPECT_EQ(config.HeatCoefficient, 4.0f);
    EXPECT_STREQ(config.GetDisplayName(), "Ostrak SickAndHeat Config");
}

TEST_F(OstrakSmallConfigsTest, ScavengeReturnFilesOfBothVersions)
{
    OstrakScavengeReturnConfig config;
    EXPECT_STREQ(config.IBroughtBrokenToy.GetText(), "BackFromScavenge_IBroughtBrokenToy");
    EXPECT_STREQ(config.CameBackHigherMoraleTag.GetText(), "BackFromScavenge_CameBackHigherMorale");
    EXPECT_EQ(config.ValuableGoodsMinValue, 100.0f);
    EXPECT_EQ(config.LotsOfGoodsMinSlots, 10u);
    EXPECT_EQ(config.LotsOfGoodsMinInventoryPercentage, 0.8f);

    // Every value the writer listed reads back through the property's text.
    Mount("v2");
    ASSERT_EQ(config.Load(), 1);
    RTTIPropertyManager* manager = config.GetPropertyManager();
    std::istringstream lines(Listing);
    int checked = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string cls, name, value;
        std::getline(fields, cls, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, value);
        const char* text = manager->GetPropertyValueAsText(&config, name.c_str());
        ASSERT_NE(text, nullptr) << name;
        if (std::string(text) != value)  // numbers: compare as numbers
        {
            EXPECT_DOUBLE_EQ(std::stod(text), std::stod(value)) << name;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 18);

    // A file of class version 1 leaves the later tag as it was.
    OstrakScavengeReturnConfig old;
    Mount("v1");
    ASSERT_EQ(old.Load(), 1);
    EXPECT_STREQ(old.IBroughtBrokenToy.GetText(), "BackFromScavenge_IBroughtBrokenToy");
    EXPECT_STREQ(old.FewGoodsTag.GetText(), "Tag_FewGoodsTag");
    EXPECT_STREQ(old.GetClassName(), "OstrakScavengeReturnConfig");
    old.EmptyTagNames();
    EXPECT_TRUE(old.ValuableGoodsTag.IsEmpty() && old.CameBackHigherMoraleTag.IsEmpty());
    EXPECT_EQ(old.ValuableGoodsMinValue, 1.5f);
}

TEST_F(OstrakSmallConfigsTest, GraphicsFilesAndTheResourceList)
{
    OstrakGraphicsConfig config;
    config.DefaultDwellerDeathTextureTileData = Vector(9, 8, 7, 6);
    Mount("v1");
    ASSERT_EQ(config.Load(), 1);
    EXPECT_STREQ(config.HitVisualizationTemplateName.GetText(), "gfx/HitVisualizationTemplateName");
    EXPECT_TRUE(config.DefaultDwellerDeathTextureName.IsEmpty());
    EXPECT_EQ(config.DefaultDwellerDeathTextureTileData.x, 9.0f);
    EXPECT_EQ(config.DefaultDwellerDeathTextureTileData.w, 6.0f);

    Mount("v2");
    ASSERT_EQ(config.Load(), 1);
    EXPECT_STREQ(config.DefaultDwellerDeathTextureName.GetText(), "gfx/DefaultDwellerDeathTextureName");
    EXPECT_EQ(config.DefaultDwellerDeathTextureTileData.y, 0.5f);

    DynArray<NameString> names;
    names.Add(NameString("other"));
    config.CollectResourceNames(names);
    config.CollectResourceNames(names);
    ASSERT_EQ(names.Size(), 2);
    EXPECT_STREQ(names[1].GetText(), "gfx/DefaultDwellerDeathTextureName");
    DynArray<NameString> videos;
    config.CollectVideoNames(videos);
    EXPECT_EQ(videos.Size(), 0);

    config.Clear();
    EXPECT_TRUE(config.PhotoEffectEndLogEnvelope.IsEmpty() && config.DefaultDwellerDeathTextureName.IsEmpty());
    EXPECT_EQ(config.DefaultDwellerDeathTextureTileData.z, 0.75f);
    config.PreloadTemplates();  // empty names find no template and change nothing
}

TEST(OstrakSmallConfigsLayoutTest, SignaturesEqualTheIndependentScript)
{
    int status = 0;
    std::istringstream lines(TestSupport::RunTestScript(Writer, "signatures", &status));
    ASSERT_EQ(status, 0);
    const std::map<std::string, RTTIPropertyManager*> managers = {
        {"OstrakWinterConfig", OstrakWinterConfig::BuildPropertyManager()},
        {"OstrakWinterConfigEntry", OstrakWinterConfigEntry::BuildPropertyManager()},
        {"OstrakTemperatureSettings", OstrakTemperatureSettings::BuildPropertyManager()},
        {"OstrakTradingItemWinterEntry", OstrakTradingItemWinterEntry::BuildPropertyManager()},
        {"OstrakSickAndHeatConfig", OstrakSickAndHeatConfig::BuildPropertyManager()},
        {"OstrakScavengeReturnConfig", OstrakScavengeReturnConfig::BuildPropertyManager()},
        {"OstrakGraphicsConfig", OstrakGraphicsConfig::BuildPropertyManager()},
        {"OstrakLocationDescriptionConfig", OstrakLocationDescriptionConfig::BuildPropertyManager()},
        {"OstrakRoomWalkLink", OstrakRoomWalkLink::BuildPropertyManager()},
    };
    size_t seen = 0;
    for (std::string line; std::getline(lines, line);)
    {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        const auto it = managers.find(line.substr(0, tab));
        ASSERT_NE(it, managers.end()) << line;
        EXPECT_EQ(it->second->GetLayoutSignature(nullptr), std::stoul(line.substr(tab + 1))) << it->first;
        ++seen;
    }
    EXPECT_EQ(seen, managers.size());
    EXPECT_EQ(OstrakScavengeReturnConfig::BuildPropertyManager()->ClassVersion, 2u);
    EXPECT_EQ(OstrakGraphicsConfig::BuildPropertyManager()->ClassVersion, 2u);
    EXPECT_EQ(OstrakWinterConfig::BuildPropertyManager()->ClassVersion, 0u);
}

// Walk links name their connector by the main parameters' table.
TEST(OstrakRoomWalkLinkTest, TypeTextIsTheConnectorName)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"Type<_countof(gOstrakMainParams.WalkLinkConnectorParams)"};
    RTTIPropertyManager* manager = OstrakRoomWalkLink::BuildPropertyManager();
    OstrakRoomWalkLink link;
    EXPECT_STREQ(manager->GetPropertyValueAsText(&link, "Type"), "Simple");
    link.Type = 3;
    EXPECT_STREQ(manager->GetPropertyValueAsText(&link, "Type"), "EdgeLeft");
    EXPECT_TRUE(manager->SetPropertyFromText(&link, "Type", "Ladder"));
    EXPECT_EQ(link.Type, 2u);
    manager->SetPropertyFromText(&link, "Type", "simple");  // names compare exactly
    EXPECT_EQ(link.Type, 2u);
    manager->SetPropertyFromText(&link, "Type", "Nothing");
    EXPECT_EQ(link.Type, 2u);

    link.Type = 9;
    std::string text = "unset";
    const std::string err = TestSupport::Stderr([&] { text = manager->GetPropertyValueAsText(&link, "Type"); });
    EXPECT_EQ(text, "");
    EXPECT_NE(err.find("Type<_countof(gOstrakMainParams.WalkLinkConnectorParams)"), std::string::npos) << err;

    // The binary form is the 32-bit index.
    link.Type = 6;
    link.Mask = OSTRAK_WALKGRAPHLINK_ONLYDWELLER;
    link.ForwardEvaluationScript = NameString("Eval/Door");
    std::string bytes(manager->WriteBinary(nullptr, &link, 0), '\0');
    manager->WriteBinary(&bytes[0], &link, 0);
    OstrakRoomWalkLink copy;
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &copy, 0), bytes.size());
    EXPECT_EQ(copy.Type, 6u);
    EXPECT_TRUE(manager->ObjectsEqual(&copy, &link));
}

TEST(OstrakInitialSetupTest, SetupAndDwellerSetReadAndClear)
{
    OstrakInitialShelterSetup setup;
    setup.Name = NameString("Start");
    setup.LootGeneratorName = NameString("StartLoot");
    setup.SceneSetupName = NameString("Dressing");
    OstrakInitialCharacterParameterEntry hunger;
    hunger.ParameterName = NameString("Hunger");
    hunger.ParameterLevel = 2;
    setup.InitialParameters.Add(hunger);
    RTTIPropertyManager* manager = OstrakInitialShelterSetup::GetPropertyManager();
    std::string bytes(manager->WriteBinary(nullptr, &setup, 0), '\0');
    manager->WriteBinary(&bytes[0], &setup, 0);
    // Name, loot generator, scene setup, one entry (name, level).
    const std::string expected = std::string("\1Start\0\1StartLoot\0\1Dressing\0\1\0\0\0\1Hunger\0\2\0\0\0", 44);
    EXPECT_EQ(bytes, expected);
    OstrakInitialShelterSetup copy;
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &copy, 0), bytes.size());
    EXPECT_TRUE(manager->ObjectsEqual(&copy, &setup));
    copy.Clear();
    EXPECT_TRUE(copy.Name.IsEmpty() && copy.LootGeneratorName.IsEmpty() && copy.SceneSetupName.IsEmpty());
    EXPECT_EQ(copy.InitialParameters.Size(), 0);

    OstrakInitialDwellerSet set;
    set.Name = NameString("Pair");
    set.IntroLocalizedText = NameString("Intro/Pair");
    set.DwellerTemplates.Add(NameString("AI/SampleCharacter"));
    RTTIPropertyManager* setManager = OstrakInitialDwellerSet::GetPropertyManager();
    std::string setBytes(setManager->WriteBinary(nullptr, &set, 0), '\0');
    setManager->WriteBinary(&setBytes[0], &set, 0);
    OstrakInitialDwellerSet setCopy;
    ASSERT_EQ(setManager->ReadBinary(setBytes.data(), setBytes.data() + setBytes.size(), &setCopy, 0), setBytes.size());
    EXPECT_STREQ(setCopy.DwellerTemplates[0].GetText(), "AI/SampleCharacter");
    setCopy.Clear();
    EXPECT_TRUE(setCopy.Name.IsEmpty() && setCopy.IntroLocalizedText.IsEmpty());
    EXPECT_EQ(setCopy.DwellerTemplates.Size(), 0);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample data set's compiled configurations load through the protocol.
TEST(OstrakSmallConfigsSampleDataTest, EveryCompiledConfigurationLoads)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    OstrakWinterConfig winter;
    OstrakSickAndHeatConfig sick;
    OstrakScavengeReturnConfig scavenge;
    OstrakGraphicsConfig graphics;
    OstrakMainParams main;
    OstrakConfigBase* all[] = {&main, &winter, &sick, &scavenge, &graphics};
    for (OstrakConfigBase* config : all)
        EXPECT_EQ(config->Load(), 1) << config->GetConfigName();
    ASSERT_NE(winter.FindEntry(NameString("SampleWinter")), nullptr);
    EXPECT_EQ(winter.FindEntry(NameString("SampleWinter"))->TemperatureSet.Size(), 3);
    EXPECT_EQ(winter.WinterStartsAt, 0);
    EXPECT_EQ(winter.WinterEffectsStartsAt, -5);
    EXPECT_EQ(sick.OptimumTemp, 22.0f);
    EXPECT_EQ(scavenge.ValuableGoodsMinValue, 80.0f);
    EXPECT_STREQ(scavenge.IBroughtBrokenToy.GetText(), "BackFromScavenge_IBroughtBrokenToy");
    EXPECT_STREQ(graphics.DroppedItemTemplate.GetText(), "Items/DroppedItems");
    EXPECT_EQ(graphics.DefaultDwellerDeathTextureTileData.z, 0.25f);
    FileSystem::UnmountAll();
}
#endif
}  // namespace
