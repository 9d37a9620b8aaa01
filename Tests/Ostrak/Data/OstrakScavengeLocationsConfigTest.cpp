/*
 * Checks when a scavenging location is closed and which extra sentences are added to its
 * description. Both questions have one form that takes its data as arguments and one that reads
 * the running game's global state; most cases use the first, with local rules and a fake diary,
 * and the last test fills the globals for the second. The extra sentences come from a small string
 * table that the fixture installs in place of the global string manager. An external script
 * decodes the resulting UTF-16 text, so the expected strings are written in escaped form.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakTimeline.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"

namespace
{
// A diary of logged (group, name) events and the visit counts of the
// locations that have a state.
class FakeProgress : public OstrakLocationProgress
{
public:
    // -1 stands for an event that was never logged. 0 is a real answer and counts as happened,
    // which a test below depends on.
    int32_t GetDaysFromEvent(const NameString& group, const NameString& name) const override
    {
        auto it = Events.find(std::make_pair(std::string(group.GetTextSafe()), std::string(name.GetTextSafe())));
        return it == Events.end() ? -1 : it->second;
    }
    // False means that the location has no state, which is not the same as a state with 0 visits;
    // in that case the output argument is left untouched.
    bool GetVisitCount(const NameString& location, uint32_t& visits) const override
    {
        auto it = Visits.find(location.GetTextSafe());
        if (it == Visits.end())
            return false;
        visits = it->second;
        return true;
    }
    std::map<std::pair<std::string, std::string>, int32_t> Events;
    std::map<std::string, uint32_t> Visits;
};

OstrakAditionalLocationDescriptionEntry Extra(const char* path, const char* group, const char* name)
{
    // The visit minimum, the inversion and the alternate event keep their defaults here, and the
    // tests set them afterwards where they matter.
    OstrakAditionalLocationDescriptionEntry extra;
    extra.AdditionalDescriptionPath = NameString(path);
    extra.EventGroupName = NameString(group);
    extra.EventName = NameString(name);
    return extra;
}

// A string table with "Locations/Rats" and "Locations/Guards" in English.
class OstrakLocationExtraDescriptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put back whatever manager was installed before.
        Previous = gStringManager;
        Manager = new StringManager();
        gStringManager = Manager;
        GameStringGroup* group = new GameStringGroup();
        group->Id = "Locations";
        Add(*group, "Rats", u"Rats everywhere");
        Add(*group, "Guards", u"Guards \u00e9 gone");
        Manager->GetRootGroup().Groups.Add(group);
        // Called once the group is in place, so that lookups do not work from the tree as it was
        // before.
        Manager->InvalidateTree();
    }
    void TearDown() override
    {
        // The global pointer is restored before the delete, so it never refers to a destroyed
        // manager.
        gStringManager = Previous;
        delete Manager;
    }
    static void Add(GameStringGroup& group, const char* id, const char16_t* english)
    {
        GameString* string = new GameString();
        string->Id = id;
        string->SetText(LANGUAGE_ENGLISH, english);
        group.Strings.Add(string);
    }
    // The text as the independent decoder reads it (escaped).
    std::string Decode(const DynArray<char16_t>& text)
    {
        // The units are written as raw bytes, two for each, and nothing is added at the end. A
        // \x00 in the decoded text therefore comes from the tested code itself.
        const std::string dir = TestSupport::MakeTempDir("ostrakloc");
        TestSupport::WriteFile(dir + "/text", std::string(reinterpret_cast<const char*>(text.GetData()),
                                                          static_cast<size_t>(text.Size()) * 2));
        int status = 0;
        std::string out = TestSupport::RunTestScript("ostrak_game_data_writer.py", "decode16 " + dir + "/text", &status);
        TestSupport::RemoveTree(dir);
        EXPECT_EQ(status, 0);
        return out;
    }
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
};
}  // namespace

TEST(OstrakScavengeLocationsConfigTest, BlockingRulesCloseBlockableLocationsOnTheirDays)
{
    OstrakLocationPackConfig pack;
    OstrakScavengeLocationEntry school;
    school.Name = NameString("School");
    // Only the school may be blocked; the house keeps the default, so that the same rule can be
    // shown to pass it by.
    school.BlockingAvaliable = true;
    OstrakScavengeLocationEntry house;
    house.Name = NameString("House");
    pack.Entries.Add(school);
    pack.Entries.Add(house);
    DynArray<OstrakBlockingLocationsRule> rules;
    OstrakBlockingLocationsRule rule;
    rule.From = 3;
    rule.To = 5;
    rules.Add(rule);

    // With a rule from 3 to 5, days 3 and 5 are closed and days 2 and 6 are open, so both ends are
    // included. Names match whatever their case. "House" cannot be blocked and "Mall" is not in
    // the pack, so both stay open on day 4.
    const struct
    {
        const char* location;
        int32_t day;
        bool blocked;
    } cases[] = {{"School", 2, false}, {"School", 3, true}, {"school", 4, true}, {"SCHOOL", 5, true},
                 {"School", 6, false}, {"House", 4, false}, {"Mall", 4, false}};
    for (const auto& c : cases)
        EXPECT_EQ(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString(c.location), &pack, rules, c.day),
                  c.blocked)
            << c.location << " " << c.day;
    // Without a pack there is nothing to look the name up in, and the answer is that the location
    // is open.
    EXPECT_FALSE(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString("School"), nullptr, rules, 4));

    OstrakScavengeLocationsConfig config;
    EXPECT_TRUE(config.GetLocationPackByName(NameString("Town")) == nullptr);
    pack.Name = NameString("Town");
    config.LocationPacks.Add(pack);
    // The same name is added twice on purpose: the lookup must return the first of them.
    config.LocationPacks.Add(pack);
    EXPECT_EQ(config.GetLocationPackByName(NameString("Town")), &config.LocationPacks[0]);
    config.AllUnlocked = true;
    // Only the flag is carried over; the copy must not receive the two packs as well.
    OstrakScavengeLocationsConfig copy;
    copy.CopyAllUnlockedFrom(config);
    EXPECT_TRUE(copy.AllUnlocked);
    EXPECT_EQ(copy.LocationPacks.Size(), 0);
    // Clear drops the packs but leaves the flag as it was, so it does not bring back a new
    // record's state.
    config.Clear();
    EXPECT_EQ(config.LocationPacks.Size(), 0);
    EXPECT_TRUE(config.AllUnlocked);

    // Fresh records.
    EXPECT_TRUE(OstrakScavengeLocationEntry().CountVisits);
    EXPECT_EQ(OstrakScavengeLocationGroup().RequiredUnlockedLocations, 2);
    EXPECT_STREQ(OstrakAditionalLocationDescriptionEntry().EventName.GetText(), "default");
    EXPECT_TRUE(OstrakAditionalLocationDescriptionEntry().EventGroupName.IsEmpty());
    EXPECT_EQ(OstrakScavengeLocationEntry::BuildPropertyManager()->ClassVersion, 3u);
}

TEST_F(OstrakLocationExtraDescriptionTest, PassingExtraDescriptionsFollowTheirColourTags)
{
    OstrakScavengeLocationEntry entry;
    entry.Name = NameString("School");
    entry.AdditionalDescription.Add(Extra("Locations/Rats", "Quest", "Rats"));
    OstrakAditionalLocationDescriptionEntry inverted = Extra("Locations/Guards", "Quest", "Guards");
    // Inverted, this entry shows as long as its event has not happened, so it passes in the first
    // round and drops out once "Guards" is logged.
    inverted.InvertCondition = true;
    entry.AdditionalDescription.Add(inverted);
    entry.AdditionalDescription.Add(Extra("", "Quest", "Rats"));  // no path: never shown
    OstrakAditionalLocationDescriptionEntry alternate = Extra("Locations/Rats", "Quest", "Rats");
    // With an alternate named, the entry needs both events. "Rats" is logged from the start but
    // "Dogs" is not, so the entry is held back in the first round.
    alternate.AlternateEventGroupName = NameString("Quest");
    alternate.AlternateEventName = NameString("Dogs");
    entry.AdditionalDescription.Add(alternate);

    FakeProgress progress;
    progress.Events[{"Quest", "Rats"}] = 2;
    // Zero visits are enough here: what counts is that a state exists and that the default minimum
    // lets 0 through.
    progress.Visits["School"] = 0;

    DynArray<char16_t> text;
    // The units are added without a terminator, so the extras follow straight after the last
    // letter.
    for (char16_t unit : std::u16string(u"A school"))
        text.Add(unit);
    OstrakScavengeLocationEntry::AppendAdditionalDescription(entry, text, progress);
    // Each extra shown brings its own blank line and colour tag, and a single terminator closes
    // the whole text. The last newline is the script's own output.
    EXPECT_EQ(Decode(text), "A school\\n\\n|#color=FF3800|Rats everywhere\\n\\n|#color=FF3800|Guards \\xe9 gone\\x00\n");

    // The guards' event happened: the inverted entry goes; the alternate
    // event happened too: the last entry comes.
    progress.Events[{"Quest", "Guards"}] = 0;
    progress.Events[{"Quest", "Dogs"}] = 1;
    // The function appends to what is there, so the text of the round before has to go first.
    text.Clear();
    OstrakScavengeLocationEntry::AppendAdditionalDescription(entry, text, progress);
    EXPECT_EQ(Decode(text), "\\n\\n|#color=FF3800|Rats everywhere\\n\\n|#color=FF3800|Rats everywhere\\x00\n");

    // No state: nothing, not even the terminator.
    progress.Visits.clear();
    text.Clear();
    OstrakScavengeLocationEntry::AppendAdditionalDescription(entry, text, progress);
    EXPECT_EQ(text.Size(), 0);

    // Visit counts compare unsigned: a negative minimum never passes.
    OstrakScavengeLocationEntry counted;
    counted.Name = NameString("School");
    counted.AdditionalDescription.Add(Extra("Locations/Rats", "Quest", "Rats"));
    // As an unsigned number the minimum of -1 is 4294967295, so 5 visits fall short of it. The
    // other cases show that a count equal to the minimum passes: 2 of 2 is shown, 1 of 2 is not.
    const struct
    {
        int32_t minimum;
        uint32_t visits;
        bool shown;
    } cases[] = {{0, 0, true}, {2, 1, false}, {2, 2, true}, {-1, 5, false}};
    for (const auto& c : cases)
    {
        counted.AdditionalDescription[0].MinCountVisits = c.minimum;
        progress.Visits["School"] = c.visits;
        text.Clear();
        OstrakScavengeLocationEntry::AppendAdditionalDescription(counted, text, progress);
        // The location has a state in all four cases, yet a hidden extra leaves the text at size
        // 0. The terminator is thus written only when some extra was shown.
        EXPECT_EQ(text.Size() > 0, c.shown) << c.minimum << " " << c.visits;
    }
}

// The running game's forms read the game setup, the global state's day and
// location states, and the game's diary.
TEST_F(OstrakLocationExtraDescriptionTest, TheRunningGameAnswersFromItsSetupStateAndDiary)
{
    OstrakScavengeLocationEntry school;
    school.Name = NameString("School");
    school.BlockingAvaliable = true;
    school.AdditionalDescription.Add(Extra("Locations/Rats", "Quest", "Rats"));
    OstrakBlockingLocationsRule rule;
    rule.From = 3;
    rule.To = 5;
    // These forms take no pack or rules, so both are placed in the global setup they read from.
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Add(school);
    gOstrakGlobalState.GameSetup.Timeline.BlockingLocationsRules.Add(rule);

    gOstrakGlobalState.CurrentDay = 2;
    EXPECT_FALSE(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString("school")));
    // Moving the global day from 2 to 4 is the only change between the two calls, and it alone
    // closes the school.
    gOstrakGlobalState.CurrentDay = 4;
    EXPECT_TRUE(OstrakScavengeLocationsConfig::IsLocationBlocked(NameString("school")));

    // No location state yet: nothing.
    DynArray<char16_t> text;
    // The event is logged before the location has a state, so the empty result below can only come
    // from the missing state.
    gOstrakDiary.LogPlainText(NameString("Quest"), NameString("Rats"), false);
    OstrakScavengeLocationEntry::AppendAdditionalDescription(school, text);
    EXPECT_EQ(text.Size(), 0);
    // Visited, with the event in the diary: the extra text.
    OstrakScavengeLocationState state;
    state.LocationId = NameString("School");
    state.VisitCount = 1;
    gOstrakGlobalState.ScavengeLocationStates.Add(state);
    OstrakScavengeLocationEntry::AppendAdditionalDescription(school, text);
    // The text was still empty after the first call, so it starts directly with the blank line.
    EXPECT_EQ(Decode(text), "\\n\\n|#color=FF3800|Rats everywhere\\x00\n");

    // The fixture puts back only the string manager. These globals outlive the test, so the
    // states, entries, rules and diary are emptied here by hand to keep them out of later tests.
    gOstrakGlobalState.Clear();
    gOstrakGlobalState.ScavengeLocationStates.Clear();
    gOstrakGlobalState.GameSetup.LocationPackConfig.Entries.Clear();
    gOstrakGlobalState.GameSetup.Timeline.BlockingLocationsRules.Clear();
    gOstrakDiary.Clear();
}
