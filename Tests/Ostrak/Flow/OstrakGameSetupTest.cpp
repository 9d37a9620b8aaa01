// Game setup: the scenario, timeline and location pack drawn from the
// shared random state (checked against the independent model of the
// generators in Tests/scripts/random_seed_model.py), the log block, the
// working copies, and the saved form over load cycles and older versions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::CountOccurrences;

// Every scenario made here names the same dweller set and shelter setup, "Family" and "Basement",
// which SetUp puts into the configuration. A test that renames either one has to change both
// places.
OstrakScenarioDef Scenario(const char* name, int32_t tier, std::vector<const char*> timelines, const char* pack = "")
{
    OstrakScenarioDef s;
    s.Name = NameString(name);
    s.ComplicationTier = tier;
    // An empty `pack` becomes a null name, not a name with empty text, so a scenario built without
    // the last argument names no location pack.
    s.LocationPackName = NameString(*pack ? pack : nullptr);
    s.DwellerSetName = NameString("Family");
    s.ShelterSetupName = NameString("Basement");
    for (const char* t : timelines)
        s.TimelineNames.Add(NameString(t));
    return s;
}

// Each timeline carries one unlock rule and a war of 30 days. The tests read both back through the
// setup, as GetWarDuration() == 30 and one entry in UnlockLocationsOnStoryItemUse.
OstrakTimelineDef Timeline(const char* name)
{
    OstrakTimelineDef t;
    t.Name = NameString(name);
    t.WarDurationInDays = 30;
    OstrakUnlockLocationOnStoryItemUseDef rule;
    rule.StoryItemName = NameString("Key");
    rule.LocationName = NameString("Church");
    t.UnlockLocationsOnStoryItemUse.Add(rule);
    return t;
}

OstrakLocationPackConfig Pack(const char* name, uint32_t tier, int locations)
{
    OstrakLocationPackConfig p;
    p.Name = NameString(name);
    p.ComplicationTier = tier;
    for (int i = 0; i < locations; ++i)
    {
        OstrakScavengeLocationEntry e;
        // The entry name is the pack name plus the zero-based index, so the fourth entry of "P0"
        // is "P0_Location3". The groups cycle through 0, 1 and 2, which gives four entries the
        // groups 0, 1, 2, 0.
        e.Name = NameString((std::string(name) + "_Location" + std::to_string(i)).c_str());
        e.Group = uint8_t(i % 3);
        p.Entries.Add(e);
    }
    return p;
}

// The channel airs a single timeline, with one event a day from day 1: three events start on days
// 1, 2 and 3. A channel can therefore be matched to a setup by its timeline name alone.
OstrakRadioChannel Channel(const char* name, const char* timeline, int events)
{
    OstrakRadioChannel c;
    c.Name = NameString(name);
    OstrakRadioTimeline t;
    t.Timeline = NameString(timeline);
    for (int i = 0; i < events; ++i)
    {
        OstrakRadioEvent e;
        e.StartDay = i + 1;
        t.Events.Add(e);
    }
    c.Timelines.Add(t);
    return c;
}

// The three configurations with the test's records, the random state and a
// logged-in profile when asked; all put back afterwards.
class OstrakGameSetupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedSeed = gRandomSeed;
        SavedScenarios = gOstrakScenariosConfig.Scenarios;
        SavedTimelines = gOstrakScenariosConfig.Timelines;
        SavedDwellerSets = gOstrakScenariosConfig.DwellerSets;
        SavedShelterSetups = gOstrakScenariosConfig.ShelterSetups;
        SavedPacks = gOstrakScavengeLocationsConfig.LocationPacks;
        SavedChannels = gOstrakRadioConfig.FmChannels;

        OstrakScenariosConfig& s = gOstrakScenariosConfig;
        s.Scenarios.Reset();
        // The order matters to the random tests, since a draw picks by position among the
        // candidates. With "KV_Story1" and "High" left out, Alpha is candidate 0 and Beta
        // candidate 1.
        s.Scenarios.Add(Scenario("Alpha", 0, {"T1", "T2"}, "P0"));
        s.Scenarios.Add(Scenario("KV_Story1", 0, {"TS"}, "P0"));
        s.Scenarios.Add(Scenario("High", 1, {"T1"}, "P0"));
        // T3 stands first here although it is third in the timeline list, so a pick of "T3" shows
        // that the draw indexes the scenario's own names and not the configuration's timelines.
        s.Scenarios.Add(Scenario("Beta", 0, {"T3", "T1", "T2"}, "P0"));
        s.Timelines.Reset();
        for (const char* t : {"T1", "T2", "T3", "TS"})
            s.Timelines.Add(Timeline(t));
        s.DwellerSets.Reset();
        OstrakInitialDwellerSet family;
        family.Name = NameString("Family");
        s.DwellerSets.Add(family);
        s.ShelterSetups.Reset();
        OstrakInitialShelterSetup basement;
        basement.Name = NameString("Basement");
        basement.SceneSetupName = NameString("BasementLayer");
        s.ShelterSetups.Add(basement);
        OstrakScavengeLocationsConfig& l = gOstrakScavengeLocationsConfig;
        l.LocationPacks.Reset();
        l.LocationPacks.Add(Pack("P0", 0, 4));
        l.LocationPacks.Add(Pack("P1", 0, 2));
        l.LocationPacks.Add(Pack("P2", 5, 2));
        gOstrakRadioConfig.FmChannels.Reset();
        // Two channels air T1 and one airs T2, so a setup on T1 must end up with exactly two radio
        // records.
        gOstrakRadioConfig.FmChannels.Add(Channel("FM1", "T1", 3));
        gOstrakRadioConfig.FmChannels.Add(Channel("FM2", "T1", 2));
        gOstrakRadioConfig.FmChannels.Add(Channel("FM3", "T2", 1));
    }
    void TearDown() override
    {
        gRandomSeed = SavedSeed;
        gOstrakScenariosConfig.Scenarios = SavedScenarios;
        gOstrakScenariosConfig.Timelines = SavedTimelines;
        gOstrakScenariosConfig.DwellerSets = SavedDwellerSets;
        gOstrakScenariosConfig.ShelterSetups = SavedShelterSetups;
        gOstrakScavengeLocationsConfig.LocationPacks = SavedPacks;
        gOstrakRadioConfig.FmChannels = SavedChannels;
        // Root is set only by LogIn, so tests without a profile skip this part. The pending saves
        // have to finish before the directory is unmounted and deleted, or a late write would find
        // its target gone.
        if (!Root.empty())
        {
            TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
            GamerProfile::WaitForPendingSaves();
            FileSystem::UnmountAll();
            TestSupport::RemoveTree(Root);
        }
    }
    QVOstrakGamerProfile* LogIn()
    {
        // Root is assigned before anything else is tried, so TearDown also removes the directory
        // when a later step here fails. The checks are EXPECT and not ASSERT because an ASSERT
        // cannot be used in a function that returns a value.
        Root = TestSupport::MakeTempDir("gamesetup");
        EXPECT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        EXPECT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
        EXPECT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        return gOstrakGameDelegate.GetLoggedInProfile();
    }
    // Word 0 feeds the draws the model calls "lcg", words 1 and 2 those it calls "mwc". Setting
    // all three makes a test independent of what earlier tests drew.
    static void Seed(uint32_t w0, uint32_t w1, uint32_t w2)
    {
        gRandomSeed.Words[0] = w0;
        gRandomSeed.Words[1] = w1;
        gRandomSeed.Words[2] = w2;
    }

    RandomSeed SavedSeed;
    DynArray<OstrakScenarioDef> SavedScenarios;
    DynArray<OstrakTimelineDef> SavedTimelines;
    DynArray<OstrakInitialDwellerSet> SavedDwellerSets;
    DynArray<OstrakInitialShelterSetup> SavedShelterSetups;
    DynArray<OstrakLocationPackConfig> SavedPacks;
    DynArray<OstrakRadioChannel> SavedChannels;
    std::string Root;
};
}  // namespace

TEST_F(OstrakGameSetupTest, RandomSetupsDrawScenarioAndTimelineFromTheLinearGenerator)
{
    // The model's first four draws from word 0 = 1.
    const std::vector<uint32_t> draws = TestSupport::RandomSeedModel("lcg", 4, 1, 1, 1);
    ASSERT_EQ(draws.size(), 5u);  // and the state after them
    const float u[] = {0.0f, 0.000626f, 0.7818f, 0.0966f};
    // The draws are compared as fractions of 65536. Taken as a share of the list, 0.7818 of two
    // candidates is 1.56, so index 1 (Beta), and 0.0966 of its three timelines is 0.29, so index 0
    // (T3).
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(draws[i] / 65536.0f, u[i], 0.0001f);

    // Candidates at tier 0 without a profile: Alpha, Beta ("KV_Story1" never,
    // "High" is above the tier). u 0 picks Alpha, 0.000626 its first
    // timeline; 0.7818 picks Beta, 0.0966 the first of its three timelines.
    Seed(1, 1, 1);
    OstrakGameSetup setup;
    struct Expected
    {
        const char* Scenario;
        const char* Timeline;
    } expected[] = {{"Alpha", "T1"}, {"Beta", "T3"}};
    // The state is not seeded again between the passes: the second setup goes on where the first
    // stopped. The same object is reused too, so the names of the first pass must be overwritten.
    for (const Expected& e : expected)
    {
        TestSupport::Stderr([&] { setup.Setup(NameString()); });
        EXPECT_STREQ(setup.Info.ScenarioName.GetText(), e.Scenario);
        EXPECT_STREQ(setup.Info.TimelineName.GetText(), e.Timeline);
        EXPECT_STREQ(setup.ActiveTimelineName.GetText(), e.Timeline);
        EXPECT_STREQ(setup.Info.LocationPackName.GetText(), "P0");
        EXPECT_STREQ(setup.Info.InitialDwellerSetName.GetText(), "Family");
        EXPECT_STREQ(setup.GetShelterSetup().SceneSetupName.GetText(), "BasementLayer");
    }
    // Two setups take two draws each, one for the scenario and one for the timeline. A further
    // draw from word 0 anywhere in Setup, say for the pack that the scenario already names, would
    // change this value.
    EXPECT_EQ(gRandomSeed.Words[0], 3884216597u) << "four linear steps";

    // The story scenario is set up by name.
    TestSupport::Stderr([&] { setup.Setup(NameString("KV_Story1")); });
    EXPECT_STREQ(setup.Info.ScenarioName.GetText(), "KV_Story1");
    EXPECT_STREQ(setup.Info.TimelineName.GetText(), "TS");
    EXPECT_EQ(setup.GetWarDuration(), 30u);
    // Its copies: the pack's four locations, the timeline's rule.
    EXPECT_EQ(setup.GetLocationCount(), 4);
    // Valid indices run from 0 to 3; the count itself is already out of range and gives null
    // instead of an entry.
    EXPECT_EQ(setup.GetLocationNameAt(4), nullptr);
    ASSERT_NE(setup.GetLocationNameAt(3), nullptr);
    EXPECT_STREQ(setup.GetLocationNameAt(3)->Name.GetText(), "P0_Location3");
    EXPECT_EQ(setup.UnlockLocationsOnStoryItemUse.Size(), 1);

    // No candidate at all: nothing drawn, the names stay empty.
    gOstrakScenariosConfig.Scenarios.Reset();
    // The only scenario left is above the tier, so the candidate list is empty. The setup still
    // holds the names of the previous call at this point, and they have to be cleared, not kept.
    gOstrakScenariosConfig.Scenarios.Add(Scenario("High", 1, {"T1"}));
    const uint32_t before = gRandomSeed.Words[0];
    TestSupport::Stderr([&] { setup.Setup(NameString()); });
    EXPECT_EQ(setup.Info.ScenarioName.GetText(), nullptr);
    EXPECT_EQ(setup.Scenario, nullptr);
    EXPECT_EQ(setup.Info.TimelineName.GetText(), nullptr);
    // An unchanged word 0 shows that the empty list is noticed before the generator is stepped.
    EXPECT_EQ(gRandomSeed.Words[0], before);
}

// The setup lists the visits configuration's visit types in its order,
// afresh at each setup, and a copy of the setup lists the same objects.
TEST_F(OstrakGameSetupTest, TheSetupListsTheConfiguredVisitTypes)
{
    // The fixture does not keep the visits configuration, so this test saves the list itself and
    // puts it back at the end. Until then the configuration points at the two local objects.
    DynArray<OstrakVisitTypeInfo*> saved = gOstrakVisitsSystemConfig.VisitTypes;
    OstrakVisitTypeInfo first, second;
    gOstrakVisitsSystemConfig.VisitTypes.Reset();
    gOstrakVisitsSystemConfig.VisitTypes.Add(&first);
    gOstrakVisitsSystemConfig.VisitTypes.Add(&second);
    OstrakGameSetup setup;
    // The second pass would count four entries if Setup added to the list without emptying it
    // first.
    for (int pass = 0; pass < 2; ++pass)
    {
        TestSupport::Stderr([&] { setup.Setup(NameString("Alpha")); });
        ASSERT_EQ(setup.VisitTypes.Size(), 2) << pass;
        EXPECT_EQ(setup.VisitTypes[0], &first);
        EXPECT_EQ(setup.VisitTypes[1], &second);
    }
    OstrakGameSetup copy;
    copy.CopyFrom(setup);
    ASSERT_EQ(copy.VisitTypes.Size(), 2);
    // The comparison is by address: the copy refers to the configuration's own objects and has no
    // duplicates of them.
    EXPECT_EQ(copy.VisitTypes[1], &second);
    setup.Reset();
    EXPECT_EQ(setup.VisitTypes.Size(), 0);
    gOstrakVisitsSystemConfig.VisitTypes = saved;
}

TEST_F(OstrakGameSetupTest, LocationPacksFromPlayCountsOrForcedNewContent)
{
    // Forced new content, words 1 and 2 = 1: bit 16 of word 2 before each step.
    Seed(1, 1, 1);
    OstrakGameSetup setup;
    setup.ForceNewContent = true;
    std::vector<std::string> forced;
    // The forced names are read before anyone logs in and match none of the configured packs P0 to
    // P2, so this path depends neither on the play counts nor on the pack list.
    for (int i = 0; i < 3; ++i)
        forced.push_back(setup.GetBestLocationPackName().GetText());
    EXPECT_EQ(forced, (std::vector<std::string>{"MapPack_05", "MapPack_05", "MapPack_04"}));
    setup.ForceNewContent = false;

    // Without a profile: the empty name, no draw.
    EXPECT_EQ(setup.GetBestLocationPackName().GetText(), nullptr);

    QVOstrakGamerProfile* profile = LogIn();
    ASSERT_NE(profile, nullptr);
    // P0 and P1 are unplayed (P2 is above the tier): r mod 2 decides.
    const std::vector<uint32_t> mwc = TestSupport::RandomSeedModel("mwc", 2, 0, 5, 7);
    ASSERT_EQ(mwc.size(), 4u);  // and the words z and w
    // These are the words the model was given, so its two draws line up with the next two calls.
    // Anything that draws from words 1 and 2 between here and those calls would shift the
    // sequence.
    Seed(0, 5, 7);
    const char* names[] = {"P0", "P1"};
    EXPECT_STREQ(setup.GetBestLocationPackName().GetText(), names[mwc[0] % 2]);
    EXPECT_STREQ(setup.GetBestLocationPackName().GetText(), names[mwc[1] % 2]);
    // P0 played once: P1 alone is least played.
    OstrakGameSetupInfo played;
    // Only the pack name is filled in, which is enough for the history to count a game for P0. The
    // counts are then P0 1 and P1 0.
    played.LocationPackName = NameString("P0");
    profile->GetGameHistory().AddGame(played);
    // With a single candidate left the draw cannot change the result. P2 is unplayed as well, so
    // the repeated calls also show that the tier filter still holds once the play counts differ.
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(setup.GetBestLocationPackName().GetText(), "P1");
}

TEST_F(OstrakGameSetupTest, TheInitialSetupBlock)
{
    OstrakGameSetup setup;
    Seed(1, 1, 1);
    const std::string log = TestSupport::Stderr([&] { setup.Setup(NameString("Alpha")); });
    const char* lines[] = {
        "=== === === === === === === === === === === === === === ===",
        "INITIAL SETUP:",
        "\tINITIAL SETUP Player Complication Tier:\t[-1]",
        "\tINITIAL SETUP LocationPack:\t[P0][0]",
        "\tINITIAL SETUP Scenario:\t\t[Alpha][0]",
        "\tINITIAL SETUP Timeline:\t\t[T1]",
        "\tINITIAL SETUP ShelterSetup:\t[Basement] SceneSetup: [BasementLayer]",
        "\tINITIAL SETUP DwellerSet:\t[Family]",
    };
    // The ruler line frames the block and so occurs twice. "INITIAL SETUP:" is counted once
    // although every other line contains "INITIAL SETUP", because there a space and not a colon
    // follows.
    for (const char* line : lines)
        EXPECT_EQ(CountOccurrences(log, line), line == lines[0] ? 2 : 1) << line;
    const std::string missing = TestSupport::Stderr([&] { setup.Setup(NameString("Nowhere")); });
    // An unknown scenario still gets its line, with the requested name and -1 in place of the
    // tier.
    EXPECT_EQ(CountOccurrences(missing, "\tINITIAL SETUP Scenario:\t\t[Nowhere][-1]"), 1);
}

TEST_F(OstrakGameSetupTest, SaveAndLoadKeepOneRadioRecordPerChannel)
{
    OstrakGameSetup setup;
    // With this seed the first two draws are 0.0 and 0.000626. Either of them picks the first of
    // Alpha's two timelines, so the setup lands on T1.
    Seed(1, 1, 1);
    TestSupport::Stderr([&] { setup.Setup(NameString("Alpha")); });
    ASSERT_STREQ(setup.Info.TimelineName.GetText(), "T1");
    ASSERT_EQ(setup.RadioChannelEvents.Size(), 2);  // FM1 and FM2 air T1
    // A fresh copy from the configuration has 0 here. The 4 tells a record that was really loaded
    // from one that was merely made anew.
    setup.RadioChannelEvents[0].Events[1].FirstDay = 4;

    OstrakGameSetup loaded;
    // The second cycle saves what the first one loaded. If loading added its records to those
    // copied from the configuration, the list would grow beyond two.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        // The call with a null buffer writes nothing and returns the size; the second call fills a
        // buffer of exactly that size. Loading must then report the same number of bytes as used.
        uint32_t size = setup.SolidSerialize(nullptr, 0);
        std::vector<char> bytes(size);
        setup.SolidSerialize(bytes.data(), 0);
        loaded.Reset();
        uint32_t used = 0;
        TestSupport::Stderr([&] { used = loaded.SolidDeserialize(bytes.data(), bytes.data() + size, 0); });
        ASSERT_EQ(used, size);
        ASSERT_EQ(loaded.RadioChannelEvents.Size(), 2) << "cycle " << cycle;
        EXPECT_STREQ(loaded.RadioChannelEvents[0].ChannelName.GetText(), "FM1");
        EXPECT_STREQ(loaded.RadioChannelEvents[1].ChannelName.GetText(), "FM2");
        EXPECT_EQ(loaded.RadioChannelEvents[0].Events[1].FirstDay, 4);
        EXPECT_STREQ(loaded.Info.LocationPackName.GetText(), "P0");
        EXPECT_EQ(loaded.GetLocationCount(), 4);
        EXPECT_EQ(loaded.UnlockLocationsOnStoryItemUse.Size(), 1);
        setup.CopyFrom(loaded);
    }

    // A setup stored by version 2 has no radio records: fresh copies, all
    // unheard.
    loaded.RadioChannelEvents.Reset();
    uint32_t size = loaded.SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    loaded.SolidSerialize(bytes.data(), 0);
    const uint32_t marker = 0xDEADD00Du, version2 = 2;
    // The saved form starts with the marker, followed by the version at offset 4. This check
    // guards the patch below it: if the layout moved, the version would be written over something
    // else.
    ASSERT_EQ(std::memcmp(bytes.data(), &marker, 4), 0);
    std::memcpy(bytes.data() + 4, &version2, 4);
    bytes.resize(size - 4);  // without the (empty) radio list
    OstrakGameSetup old;
    uint32_t used = 0;
    TestSupport::Stderr([&] { used = old.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0); });
    // The reader must stop at the end of the shortened data, which shows that it does not look for
    // a radio list under version 2. The 0 checked below, against the 4 stored earlier, shows that
    // the records are fresh.
    EXPECT_EQ(used, size - 4);
    ASSERT_EQ(old.RadioChannelEvents.Size(), 2);
    EXPECT_EQ(old.RadioChannelEvents[0].Events[1].FirstDay, 0);

    // A load after the scenarios were cleared does not read the scenario the
    // earlier setup pointed to (ASan): the name stays empty.
    TestSupport::Stderr([&] { setup.Setup(NameString("Alpha")); });
    ASSERT_NE(setup.Scenario, nullptr);
    // The array is copied before it is cleared, since Reset ends the life of the scenarios that
    // setup.Scenario points into. From here on that pointer may be replaced but not followed.
    const DynArray<OstrakScenarioDef> scenarios = gOstrakScenariosConfig.Scenarios;
    gOstrakScenariosConfig.Scenarios.Reset();
    uint32_t fullSize = loaded.SolidSerialize(nullptr, 0);
    std::vector<char> full(fullSize);
    loaded.SolidSerialize(full.data(), 0);
    setup.Reset();
    TestSupport::Stderr([&] { used = setup.SolidDeserialize(full.data(), full.data() + fullSize, 0); });
    EXPECT_EQ(used, fullSize);
    EXPECT_EQ(setup.Scenario, nullptr);
    // The scenario name in the stored bytes finds no match in the empty configuration, so both the
    // pointer and the name end up null while the rest of the data is still read to its end.
    EXPECT_EQ(setup.Info.ScenarioName.GetText(), nullptr);
    gOstrakScenariosConfig.Scenarios = scenarios;
}

// The value is the total times the share, divided by To minus From, with at least one day as
// divisor. For days 2 to 6 that is 1000 * 0.5 / 4 = 125. For 3 to 3, and for the reversed range 5
// to 2, the divisor becomes 1, which gives 500 and 250.
TEST_F(OstrakGameSetupTest, VanishValuesSpreadOverAtLeastOneDay)
{
    OstrakGameSetup setup;
    struct Case
    {
        int32_t From, To;
        float Share;
        int32_t Value;
    } cases[] = {{2, 6, 0.5f, 125}, {3, 3, 0.5f, 500}, {5, 2, 0.25f, 250}, {1, 4, 0.0f, 7}};
    DynArray<int64_t> totals;
    for (const Case& c : cases)
    {
        OstrakVanishItemRule rule;
        rule.From = c.From;
        rule.To = c.To;
        rule.VanishShare = c.Share;
        // The starting 7 makes an untouched rule visible: the case with a share of 0 must keep it
        // and not get a computed 0.
        rule.Value = 7;
        setup.Timeline.VanishItemRules.Add(rule);
        // The totals go with the rules by index, so each rule needs its own entry at the same
        // position.
        totals.Add(1000);
    }
    setup.ComputeVanishItemValues(totals);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(setup.Timeline.VanishItemRules[i].Value, cases[i].Value) << i;
}

TEST_F(OstrakGameSetupTest, TheRadioLookupsOfTheRunningGame)
{
    // These are references into the configuration, not copies. The lookup returns a pointer to the
    // configured channel itself, which is why the test can compare addresses.
    OstrakRadioChannel& fm1 = gOstrakRadioConfig.FmChannels[0];
    OstrakRadioChannel& fm3 = gOstrakRadioConfig.FmChannels[2];
    fm1.FadeInEndFrequency = 0.1f, fm1.FadeOutBeginFrequency = 0.2f;
    fm3.FadeInEndFrequency = 0.5f, fm3.FadeOutBeginFrequency = 0.6f;
    OstrakGameSetup setup;
    Seed(1, 1, 1);
    TestSupport::Stderr([&] { setup.Setup(NameString("Alpha")); });  // timeline T1
    EXPECT_EQ(setup.FindTimelineEvents(fm1).Size(), 3);
    EXPECT_EQ(setup.FindTimelineEvents(fm3).Size(), 0);  // FM3 airs only T2
    EXPECT_EQ(setup.FindChannelAtFrequency(0.15f), &fm1);
    // The frequency lies inside FM3's range of 0.5 to 0.6, but FM3 has no events for T1, so the
    // channel counts as absent. 0.9 fails for the other reason: it is outside the ranges of both
    // FM1 and FM3.
    EXPECT_EQ(setup.FindChannelAtFrequency(0.55f), nullptr);
    EXPECT_EQ(setup.FindChannelAtFrequency(0.9f), nullptr);
}
