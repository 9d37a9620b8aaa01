/*
 * Tests loading, default values and derived values of the main parameters. The fixture runs a
 * script that writes configuration files in several versions into a temporary directory and prints
 * the keys and values to expect; a test mounts one version as "common" and calls Load. Mounts, the
 * random words, the record of home scene picks and the profile hook are global, so the tests reset
 * them where a leftover would change a result. Calculated values are checked against small tables
 * or against the script's model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const char* const Writer = "ostrak_main_config_writer.py";

// Drops empty lines, so the newline that ends a script's output does not add an entry to the
// counts checked below.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

class OstrakMainParamsTest : public testing::Test
{
protected:
    // The steps build on one another: the script needs the directory, and the tests need its
    // printed lines. Params is created last, after mounts left by other tests are gone, so it
    // starts from plain defaults.
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakmain");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        Expected = Lines(TestSupport::RunTestScript(Writer, "files " + Root, &status));
        ASSERT_EQ(status, 0);
        // A fixed count keeps the key loop from passing on a short or empty listing.
        ASSERT_EQ(Expected.size(), 275u);  // every key but lists, vectors and colours
        FileSystem::UnmountAll();
        Params.reset(new OstrakMainParams());
    }
    // Unmounts before the directory behind the mount is deleted.
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    // Drops the earlier mount first, so files of two versions are never visible together.
    void Mount(const char* version)
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/" + version + "/common").c_str()));
    }

    std::string Root;
    std::vector<std::string> Expected;
    std::unique_ptr<OstrakMainParams> Params;
};
}  // namespace

TEST_F(OstrakMainParamsTest, EveryKeyOfAnIndependentlyWrittenFileReadsBack)
{
    Mount("v3");
    ASSERT_EQ(Params->Load(), 1);
    const RTTIPropertyManager* manager = Params->GetPropertyManager();
    // Each line is key, tab, one-letter kind, tab, value. The kind tells which C++ type lies at
    // the property's address, and the value is everything after the second tab, so it may be
    // empty.
    for (const std::string& line : Expected)
    {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        const std::string key = line.substr(0, tab1);
        const char kind = line[tab1 + 1];
        const std::string value = line.substr(tab2 + 1);
        SCOPED_TRACE(key);
        // Keys are looked up through the property manager and not through members, so a key that
        // is missing or misspelt in the class fails here by name.
        RTTIProperty* property = manager->FindProperty(key.c_str());
        ASSERT_NE(property, nullptr);
        // The address points into this Params object and is cast without a check, so the script's
        // kind letter must agree with the declared type of the member.
        void* address = property->GetAddress(Params.get());
        switch (kind)
        {
            // An exact comparison works because strtof rounds the printed decimal to one
            // particular float.
            case 'f': EXPECT_EQ(*static_cast<float*>(address), std::strtof(value.c_str(), nullptr)); break;
            case 'b': EXPECT_EQ(*static_cast<bool*>(address), value == "1"); break;
            case 'i': EXPECT_EQ(*static_cast<int32_t*>(address), std::atoi(value.c_str())); break;
            case 'u': EXPECT_EQ(*static_cast<uint32_t*>(address), std::strtoul(value.c_str(), nullptr, 10)); break;
            case 'n': EXPECT_STREQ(static_cast<NameString*>(address)->GetTextSafe(), value.c_str()); break;
            // A kind that has no case must fail, or its keys would go unchecked.
            default: FAIL() << kind;
        }
    }
    // Keys that are entries of the game's tables.
    EXPECT_EQ(Params->WalkLinkConnectorParams[2].MoveCost, 214.25f);
    EXPECT_EQ(Params->WalkLinkConnectorParams[8].MoveCost, 212.25f);
    EXPECT_STREQ(Params->WalkLinkConnectorParams[2].Name, "Ladder");
    EXPECT_EQ(Params->DwellersHitProbModMovingTarget[0], 121.25f);
    EXPECT_EQ(Params->EnemiesHitProbModMovingTarget[1], 123.25f);
    EXPECT_EQ(Params->DwellersHitProbModMovingTarget[3], -0.1f);
    // 227.25 and 228.25 follow each other but belong to slots 0 and 6, so the slots do not simply
    // follow the values' order. The untouched-looking 1 in slot 4 catches a key bound to the wrong
    // entry.
    EXPECT_EQ(Params->WalkObstacleCostMultipliers[0], 227.25f);
    EXPECT_EQ(Params->WalkObstacleCostMultipliers[4], 1.0f);
    EXPECT_EQ(Params->WalkObstacleCostMultipliers[6], 228.25f);
    EXPECT_EQ(Params->ConnectorCostMultipliers[7], 253.25f);
    EXPECT_EQ(Params->ConnectorCostMultipliers[8], 1.0f);
    // Other kinds.
    EXPECT_EQ(Params->DwellerClickableBBoxSize.z, 46.0f);
    EXPECT_EQ(Params->BlurColor.r, 202);
    EXPECT_EQ(Params->BlurColor.Multiplier, 1.5f);
    ASSERT_EQ(Params->ComplicationTierMaxGamesPlayed.Size(), 3);
    ASSERT_EQ(Params->DwellerTagsToRemove.Size(), 2);
    EXPECT_STREQ(Params->DwellerTagsToRemove[1].GetText(), "B292");
    ASSERT_EQ(Params->EnemyWoundedLevels.Size(), 1);
    EXPECT_EQ(Params->EnemyWoundedLevels[0].WalkSpeedMultiplier, 0.5f);
    EXPECT_EQ(Params->EnemyWoundedLevels[0].RunSpeedMultiplier, 0.75f);
    // Lists inside list entries: the second job has its own influence list, so nested objects must
    // be read in full and kept with their owner.
    ASSERT_EQ(Params->NightJobs.Size(), 2);
    ASSERT_EQ(Params->NightJobs[1].LevelInfluences.Size(), 1);
    EXPECT_EQ(Params->NightJobs[1].LevelInfluences[0].LevelChangeBehaviour, 2u);
    EXPECT_EQ(Params->NightJobs[1].LevelInfluences[0].Value, -1.0f);

    DynArray<NameString> videos;
    Params->CollectVideoNames(videos);
    ASSERT_EQ(videos.Size(), 2);
    EXPECT_STREQ(videos[0].GetText(), "intro.ogv");
    EXPECT_STREQ(videos[1].GetText(), "second.ogv");

    // A second load gives the same state as the first.
    OstrakMainParams once;
    ASSERT_EQ(once.Load(), 1);
    // Loading again must replace lists and not append to them; NightJobs, for instance, would
    // otherwise grow from 2 entries to 4 and differ from the object loaded once.
    ASSERT_EQ(Params->Load(), 1);
    EXPECT_TRUE(Params->GetPropertyManager()->ObjectsEqual(Params.get(), &once));
}

TEST_F(OstrakMainParamsTest, DefaultsWriteTheIndependentDefaultBody)
{
    int status = 0;
    const std::string hex = TestSupport::RunTestScript(Writer, "default", &status);
    ASSERT_EQ(status, 0);
    const std::vector<char> data = WriteObject(*Params, 0);
    // The script's output ends with a newline, which the hex text lacks.
    EXPECT_EQ(ToHex(data.data(), data.size()) + "\n", hex);
    // Sixteen hex digits are the first eight bytes. Spelling them out pins the start of the format
    // even if the class and the script were changed alike.
    EXPECT_EQ(hex.substr(0, 16), "0dd0adde03000000");
}

TEST_F(OstrakMainParamsTest, AFileWithoutVersionMarkKeepsTheLaterKeysDefaults)
{
    Mount("v1");
    ASSERT_EQ(Params->Load(), 1);
    // Clear sets this to 1, so 1.25 shows that the old file was really read and that the defaults
    // seen below are not the result of a failed load.
    EXPECT_EQ(Params->CellSizeX, 1.25f);
    EXPECT_TRUE(Params->DrawPercentageOnScavengeScreen);
    EXPECT_STREQ(Params->AccountMenuSceneName.GetText(), "AccountMenu");
    EXPECT_EQ(Params->ItemInfluenceMultiplierForKids, 2.0f);
    EXPECT_EQ(Params->GamepadVibrationDwellerFallStrength, 280.25f);
    EXPECT_EQ(Params->GamepadTimeToCursorMode, 1.0f);
    EXPECT_TRUE(Params->DwellerTagsToRemove.IsEmpty());
}

TEST_F(OstrakMainParamsTest, AMissingFileKeepsDefaultsAndTheTimeScaleStaysFinite)
{
    Mount("none");
    Params->CellSizeX = 5.0f;
    // A failed load returns 0 and leaves the object as it was; resetting it first would lose the 5
    // set above.
    EXPECT_EQ(Params->Load(), 0);
    EXPECT_EQ(Params->CellSizeX, 5.0f);
    EXPECT_EQ(Params->DayDurationInSeconds, 0.0f);
    // The day length is a divisor in the scale, and 0 is its default. The method reports this and
    // falls back to 1 instead of returning infinity.
    const std::string err = TestSupport::Stderr([&] { EXPECT_EQ(Params->GetDayTimeScale(), 1.0f); });
    EXPECT_NE(err.find("time scale"), std::string::npos);
    // Comparisons with NaN are false, so a plain "less than or equal to 0" test would let it
    // through.
    Params->DayDurationInSeconds = NAN;
    EXPECT_EQ(Params->GetDayTimeScale(), 1.0f);
    Params->DayDurationInSeconds = 100.0f;
    // Equal hours count as a day of no length, not as 24 hours, and take the same fallback.
    Params->DayEndHour = Params->DayBeginHour;
    EXPECT_EQ(Params->GetDayTimeScale(), 1.0f);
}

TEST_F(OstrakMainParamsTest, DayTimeScaleAndComplicationTiers)
{
    Params->DayDurationInSeconds = 1120.0f;
    // The scale is game seconds per real second: 45 * 1120 = 50400 seconds, so the default begin
    // and end hours lie 14 hours apart.
    EXPECT_EQ(Params->GetDayTimeScale(), 45.0f);
    // A day past midnight: 22 to 6 is eight hours.
    Params->DayBeginHour = 22;
    Params->DayEndHour = 6;
    Params->DayDurationInSeconds = 960.0f;
    // 8 hours are 28800 seconds, and 28800 / 960 = 30.
    EXPECT_EQ(Params->GetDayTimeScale(), 30.0f);
    // Reading 6 as 30 to get past midnight must stay inside the calculation and not be written
    // back to the parameter.
    EXPECT_EQ(Params->DayEndHour, 6u);

    // With no thresholds every count of games falls in tier 0.
    EXPECT_EQ(Params->GetComplicationTier(7), 0u);
    EXPECT_EQ(Params->GetTierMaxGamesPlayed(0), 0u);
    for (uint32_t v : {1u, 5u, 20u})
        Params->ComplicationTierMaxGamesPlayed.Add(v);
    // The tier is the number of thresholds reached, and a threshold counts as reached when
    // equalled: 4 games reach just the 1, 5 games reach 1 and 5, and above 20 the tier stays at 3.
    const struct
    {
        uint32_t Games, Tier;
    } tiers[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {19, 2}, {20, 3}, {25, 3}};
    for (const auto& c : tiers)
        EXPECT_EQ(Params->GetComplicationTier(c.Games), c.Tier) << c.Games;
    // The last count of games still inside a tier is the next threshold less one: 5 - 1 = 4 for
    // tier 1 and 20 - 1 = 19 for tier 2. Tier 3 has no next threshold and gives 0.
    EXPECT_EQ(Params->GetTierMaxGamesPlayed(1), 4u);
    EXPECT_EQ(Params->GetTierMaxGamesPlayed(2), 19u);
    EXPECT_EQ(Params->GetTierMaxGamesPlayed(3), 0u);
}

TEST_F(OstrakMainParamsTest, HomeScenePicksFollowTheModelOfTheGenerator)
{
    // An empty list of scenes falls back to the default scene name.
    EXPECT_STREQ(Params->ChooseHomeSceneName().GetText(), "!CURRENT/0_home_shelter_nu3");
    const char* scenes[] = {"Home_A", "Home_B", "Home_C"};
    // Pairs of random seed and number of scenes. The single scene is the edge case where there is
    // nothing else to move on to.
    for (const auto& c : {std::make_pair(0u, 2), std::make_pair(12345u, 3), std::make_pair(977u, 1)})
    {
        SCOPED_TRACE(c.first);
        Params->HomeSceneNames.Clear();
        for (int i = 0; i < c.second; ++i)
            Params->HomeSceneNames.Add(NameString(scenes[i]));
        int status = 0;
        const std::vector<std::string> picks = Lines(TestSupport::RunTestScript(
            Writer, "homescenes " + std::to_string(c.first) + " " + std::to_string(c.second) + " 40", &status));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(picks.size(), 40u);
        // Earlier picks are remembered outside the object and influence later ones, so they are
        // forgotten before each case; the model also starts without a history.
        OstrakMainParams::ForgetHomeScenePicks();
        gRandomSeed.Words[0] = c.first;
        // The order of the calls matters: a pick changes both the random word and the history, so
        // one wrong pick can throw off those after it.
        for (const std::string& pick : picks)
            EXPECT_STREQ(Params->ChooseHomeSceneName().GetText(), scenes[std::atoi(pick.c_str())]);
    }
    // With seed 0 and two scenes the first four draws all fall on scene 0:
    // the fourth moves on.
    EXPECT_EQ(Lines(TestSupport::RunTestScript(Writer, "homescenes 0 2 4"))[3], "1");

    // The first game of a profile takes the first scene without drawing.
    OstrakMainParams::LoggedInProfileHasNoGames = [] { return true; };
    // The list still holds just Home_A from the last case, so the name alone says little; the word
    // staying at 99 shows that nothing was drawn.
    gRandomSeed.Words[0] = 99;
    EXPECT_STREQ(Params->ChooseHomeSceneName().GetText(), "Home_A");
    EXPECT_EQ(gRandomSeed.Words[0], 99u);
    // The hook and the history are static. Left in place, they would steer the picks of later
    // tests.
    OstrakMainParams::LoggedInProfileHasNoGames = nullptr;
    OstrakMainParams::ForgetHomeScenePicks();
}

TEST_F(OstrakMainParamsTest, RandomLocalizedTextOfAnEmptyKeyDrawsNothing)
{
    // A copy of all the words, taken before the call. An empty key must return before any draw, or
    // later random results would shift.
    const RandomSeed before = gRandomSeed;
    EXPECT_TRUE(Params->GetRandomLocalizedText(NameString()).IsEmpty());
    EXPECT_EQ(gRandomSeed.Words[1], before.Words[1]);
    EXPECT_EQ(gRandomSeed.Words[2], before.Words[2]);
}

TEST_F(OstrakMainParamsTest, ConnectorTableClearAndNameConstants)
{
    // Listed in connector index order, as are the rows of flags and the costs, so the three tables
    // must be changed together.
    const char* names[] = {"Simple", "Stairs", "Ladder", "EdgeLeft", "EdgeRight",
                           "Hole", "DoorIn", "DoorOut", "SimpleNonStop"};
    const uint8_t flags[9][5] = {{0, 1, 0, 1, 1}, {1, 0, 1, 1, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0},
                                 {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}};
    const float costs[] = {1, 1, 3, 3, 3, 2, 1, 1, 1};
    // The bound comes from the enumeration while the tables here have nine rows, so a new
    // connector kind needs a row in each.
    for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
    {
        const WalkLinkConnectorParam& p = Params->WalkLinkConnectorParams[i];
        EXPECT_STREQ(p.Name, names[i]);
        const uint8_t got[5] = {p.Flag1, p.Flag2, p.Flag3, p.Flag4, p.Flag5};
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(got[f], flags[i][f]) << names[i] << " flag " << f + 1;
        EXPECT_EQ(p.MoveCost, costs[i]);
    }

    // Clear empties the names and writes the defaults; the day length stays.
    Params->MenuSceneName = NameString("Menu");
    Params->HACKDefaultHomeSceneName = NameString("Elsewhere");
    Params->DayDurationInSeconds = 600.0f;
    Params->CellSizeX = 9.0f;
    // Clear is not the same as a new object: the day length was set to 600 and keeps it, though a
    // fresh object has 0.
    Params->Clear();
    EXPECT_TRUE(Params->MenuSceneName.IsEmpty());
    EXPECT_STREQ(Params->HACKDefaultHomeSceneName.GetText(), "!CURRENT/0_home_shelter_nu3");
    EXPECT_EQ(Params->CellSizeX, 1.0f);
    EXPECT_EQ(Params->DayDurationInSeconds, 600.0f);
    EXPECT_STREQ(Params->GetConfigName(), "OstrakMainConfig");
    EXPECT_STREQ(Params->GetClassName(), "OstrakMainParams");
    EXPECT_EQ(Params->GetPropertyManager()->ClassVersion, 3u);
    EXPECT_EQ(Params->GetPropertyManager()->GetParent(), nullptr);

    // Fills a global table of names. Not all of them get a default: ShelterExitDoorTag is still
    // empty afterwards.
    OstrakNameStringConstants::SetDefaults();
    EXPECT_STREQ(gOstrakNameStringConstants.HeaterTag.GetText(), "Heater");
    EXPECT_STREQ(gOstrakNameStringConstants.JustFocusedWithGamepadTag.GetText(), "JustFocusedWithGamepad");
    EXPECT_TRUE(gOstrakNameStringConstants.ShelterExitDoorTag.IsEmpty());
    // Empties the global names again, so later tests do not see these defaults.
    OstrakNameStringConstants::Clear();
    EXPECT_TRUE(gOstrakNameStringConstants.SleepInBedTag.IsEmpty());
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// Built just when the sample directory is defined at compile time. It reads a packed container,
// where the tests above use loose files in a directory.
TEST(OstrakMainParamsSampleDataTest, TheCompiledSampleLoadsWithARealDayLength)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
    OstrakMainParams params;
    EXPECT_EQ(params.Load(), 1);
    EXPECT_EQ(params.DayDurationInSeconds, 1120.0f);
    // The same 1120 seconds as in the time scale test again give 45, so the sample's day also
    // spans 14 hours.
    EXPECT_EQ(params.GetDayTimeScale(), 45.0f);
    // Differs from the built-in default name, which shows that the value came from the container.
    EXPECT_STREQ(params.HACKDefaultHomeSceneName.GetText(), "SampleShelter");
    EXPECT_EQ(params.GetChanceToHurt(), 0.25f);
    // This test has no fixture to clean up after it, so it removes its own mount.
    FileSystem::UnmountAll();
}
#endif
