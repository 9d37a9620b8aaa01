// The diary: logging rules, queries, ordering, collection and the links of
// entries to their story events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"
#include "Core/FileSystem.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "OstrakDiaryTestSupport.h"

namespace
{
// Drops zero units, the terminator among them, and narrows the rest to char, so it suits plain
// ASCII text such as the clock's.
std::string Text(const DynArray<char16_t>& text)
{
    std::string out;
    for (char16_t unit : text)
        if (unit)
            out += static_cast<char>(unit);
    return out;
}

class OstrakDiaryTest : public DiaryTestState
{
};

// The queries answer -1 when nothing matches and otherwise count days from the entry's day to the
// current one, so an event of the same day gives 0. The first block asks an empty diary; the later
// ones log entries and move the day forward by hand.
TEST_F(OstrakDiaryTest, ScriptQueriesAnswerFromThePlainTextAndKillEntries)
{
    const NameString title("T");
    const NameString description("D");
    EXPECT_EQ(gOstrakDiary.GetDaysFromEvent(title, description), -1);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceCharacterEnteredTrigger(NameString("Ann"), NameString("Door")), -1);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceDwellerEnteredTrigger(NameString("Door")), -1);
    EXPECT_EQ(gOstrakDiary.GetLocationFirstVisitedDay(NameString("Harbour")), -1);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceLocationLastVisited(NameString("Harbour")), -1);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceDwellerWasAttacked(NameString()), -1);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceCharacterWasAttacked(NameString()), -1);
    EXPECT_FALSE(gOstrakDiary.HasKilledCharacter(NameString("X")));

    gOstrakGlobalState.CurrentDay = 3;
    gOstrakDiary.LogPlainText(title, description);
    EXPECT_EQ(gOstrakDiary.GetDaysFromEvent(title, description), 0);
    gOstrakGlobalState.CurrentDay = 4;
    EXPECT_EQ(gOstrakDiary.GetDaysFromEvent(title, description), 1);
    // A later match does not hide the oldest.
    gOstrakDiary.LogPlainText(title, description);
    gOstrakGlobalState.CurrentDay = 6;
    // Day 3 to day 6 gives 3; the second entry of day 4 would have given 2.
    EXPECT_EQ(gOstrakDiary.GetDaysFromEvent(title, description), 3);
    // Fixed kind names never match, even of an entry of that kind.
    gOstrakDiary.LogDwellerDiedOnScavenge(NameString("Ann"), SimpleGUID(), NameString(), 0);
    EXPECT_EQ(gOstrakDiary.GetDaysFromEvent(NameString("DwellerDied"), NameString()), -1);

    // A null dweller is accepted: the kill is still stored and found by the victim's name.
    gOstrakDiary.LogCharacterKilled(nullptr, NameString("X"), 0);
    EXPECT_TRUE(gOstrakDiary.HasKilledCharacter(NameString("X")));
    EXPECT_FALSE(gOstrakDiary.HasKilledCharacter(NameString("Y")));

    // Logged on day 6 and asked about on day 8. The same entry answers the query by character and
    // the one for whichever dweller came through the door.
    gOstrakDiary.LogCharacterEnterTrigger(NameString("Ann"), NameString("Door"), true, 0);
    gOstrakGlobalState.CurrentDay = 8;
    EXPECT_EQ(gOstrakDiary.GetDaysSinceCharacterEnteredTrigger(NameString("Ann"), NameString("Door")), 2);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceDwellerEnteredTrigger(NameString("Door")), 2);
}

// An empty name makes the location queries use the scene file name held by the entity manager.
// Harbour is visited on days 2 and 5, Mill on day 5 only, and the questions are asked on day 7.
TEST_F(OstrakDiaryTest, ALocationQueryWithoutANameAsksAboutTheSceneLoadedLast)
{
    gOstrakGlobalState.CurrentDay = 2;
    gOstrakDiary.LogLocationVisited(nullptr, NameString("Harbour"), 0);
    gOstrakGlobalState.CurrentDay = 5;
    gOstrakDiary.LogLocationVisited(nullptr, NameString("Harbour"), 0);
    gOstrakDiary.LogLocationVisited(nullptr, NameString("Mill"), 0);
    gOstrakGlobalState.CurrentDay = 7;
    // The expected answers for one loaded scene: the days of the first and last visit, then the
    // days passed since each. For Harbour that is 2 and 5, then 7 - 2 = 5 and 7 - 5 = 2; without a
    // visit all four are -1.
    struct Case
    {
        const char* scene;
        int first, last, sinceFirst, sinceLast;
    };
    const Case cases[] = {
        {"Harbour", 2, 5, 5, 2},
        {"Mill", 5, 5, 2, 2},
        {"Church", -1, -1, -1, -1},
        {nullptr, -1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        // The last case passes null, which stands for no scene loaded and must give -1 like a
        // scene never visited.
        gEntityManager.SetSceneFileName(c.scene);
        SCOPED_TRACE(c.scene ? c.scene : "no scene");
        EXPECT_EQ(gOstrakDiary.GetLocationFirstVisitedDay(NameString()), c.first);
        EXPECT_EQ(gOstrakDiary.GetLocationLastVisitedDay(NameString()), c.last);
        EXPECT_EQ(gOstrakDiary.GetDaysSinceLocationFirstVisited(NameString()), c.sinceFirst);
        EXPECT_EQ(gOstrakDiary.GetDaysSinceLocationLastVisited(NameString()), c.sinceLast);
        // A name given is the location asked about, whatever is loaded.
        EXPECT_EQ(gOstrakDiary.GetLocationLastVisitedDay(NameString("Harbour")), 5);
    }
    // The scene name is global state, so it is cleared for the tests that follow.
    gEntityManager.SetSceneFileName(nullptr);
}

// Hours from 13 on lose 12 and noon stays 12, but midnight is written as 00 and not as 12: 0:05 is
// "00:05am", 13:07 is "01:07pm". Hours and minutes are padded to two digits.
TEST_F(OstrakDiaryTest, TimeTextUsesTheTwelveHourClock)
{
    const struct
    {
        uint32_t Hours, Minutes;
        const char* Text;
    } cases[] = {{0, 5, "00:05am"},  {0, 0, "00:00am"},  {11, 59, "11:59am"}, {12, 0, "12:00pm"},
                 {12, 30, "12:30pm"}, {13, 7, "01:07pm"}, {23, 59, "11:59pm"}};
    for (const auto& c : cases)
    {
        OstrakDiaryEntry entry;
        entry.Time.Hours = c.Hours;
        entry.Time.Minutes = c.Minutes;
        DynArray<char16_t> text;
        entry.GetTimeText(text);
        EXPECT_EQ(Text(text), c.Text);
        ASSERT_FALSE(text.IsEmpty());
        // The text carries its own zero at the end, which Text leaves out of the comparison above.
        EXPECT_EQ(text[text.Size() - 1], 0);
    }
}

// Sorts 300 entries and compares the result with the Python model. Each entry bears its index in
// its name, so the order among equal entries is compared as well: a sort that is correct but
// breaks ties differently fails here.
TEST_F(OstrakDiaryTest, SortMatchesTheReferenceQuicksortOnManyTies)
{
    gOstrakMainParams.DayBeginHour = 6;
    // Priorities come from the linked story events: three plain-text groups.
    for (int p = 0; p < 3; ++p)
        AddEvent("P" + std::to_string(p), "default", static_cast<uint32_t>(p * 5));
    // A generator with a fixed seed, so each run and platform sorts the same entries. The
    // multiplication wraps, which is well defined for unsigned numbers, and the result is 15 bits
    // taken from above the low 16.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::string input;
    for (int i = 0; i < 300; ++i)
    {
        auto* entry = new OstrakDiaryEntryPlainText();
        // Few distinct values on purpose: four days, three minute marks (0, 20 and 40) and three
        // priorities make equal keys likely.
        entry->Day = next() % 4;
        entry->Time.Hours = next() % 24;
        entry->Time.Minutes = (next() % 3) * 20;
        const int p = static_cast<int>(next() % 3);
        // The title is the group name the story event is found under, so "P2" brings priority 10
        // with it.
        entry->Title = NameString(("P" + std::to_string(p)).c_str());
        entry->DwellerName = NameString(("e" + std::to_string(i)).c_str());
        gOstrakDiary.AddEntry(entry, true);
        // One record per entry for the script: day, hours, minutes, priority and index. The
        // priority is written as p * 5, the value given to AddEvent above, so the two have to
        // change together.
        input += std::to_string(entry->Day) + "," + std::to_string(entry->Time.Hours) + "," +
                 std::to_string(entry->Time.Minutes) + "," + std::to_string(p * 5) + "," + std::to_string(i) + ";";
    }
    gOstrakDiary.SortEntries();
    // Cuts the leading "e" off each name, leaving the indices in sorted order, each followed by a
    // space as the script prints them.
    std::string sorted;
    for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
        sorted += std::string(entry->DwellerName.GetText()).substr(1) + " ";
    int status = -1;
    // The 6 is the hour the day begins and has to agree with DayBeginHour set above, or the model
    // orders the night hours differently.
    const std::string expected = TestSupport::RunTestScript("diary_model.py", "sort 6 '" + input + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(sorted, expected);
    // Spot check of the game-day order: 05:00 comes after 23:00 of the day.
    OstrakDiaryEntry early, late;
    // The names follow the clock, not the order: with the day beginning at 6, 05:00 of day 1
    // belongs to the night after it, so "late" at 23:00 sorts first.
    early.Day = late.Day = 1;
    early.Time = OstrakTime{5, 0};
    late.Time = OstrakTime{23, 0};
    EXPECT_EQ(OstrakDiary::CompareEntries(&late, &early), -1);
    EXPECT_EQ(OstrakDiary::CompareEntries(&early, &late), 1);
}

// The moment is day 2, 10:00. An entry at exactly that minute is left out, one a minute later is
// taken, and of the returns from scavenging only the latest is kept.
TEST_F(OstrakDiaryTest, CollectEntriesSinceTakesWhatFollowsTheMoment)
{
    gOstrakMainParams.DayBeginHour = 6;
    auto add = [](OstrakDiaryEntry* entry, uint32_t day, uint32_t hours, uint32_t minutes) {
        entry->Day = day;
        entry->Time = OstrakTime{hours, minutes};
        gOstrakDiary.AddEntry(entry, true);
        return entry;
    };
    // Entries are added in this order and never sorted, so the expected result depends on it.
    OstrakDiaryEntry* exact = add(new OstrakDiaryEntryPlainText(), 2, 10, 0);
    OstrakDiaryEntry* minuteLater = add(new OstrakDiaryEntryPlainText(), 2, 10, 1);
    OstrakDiaryEntry* returned2 = add(new OstrakDiaryEntryReturnedFromScavenge(), 2, 12, 0);
    // The latest return goes by date, not by position: this one is followed in the list by a
    // return of day 3 and still wins.
    OstrakDiaryEntry* returned4 = add(new OstrakDiaryEntryReturnedFromScavenge(), 4, 7, 0);
    OstrakDiaryEntry* returned3 = add(new OstrakDiaryEntryReturnedFromScavenge(), 3, 7, 0);
    // With the day beginning at 6, 03:00 counts as 27:00 of day 2 and so follows 10:00.
    OstrakDiaryEntry* night = add(new OstrakDiaryEntryPlainText(), 2, 3, 0);  // the night after day 2
    // The newest of all by date, so its absence from the result comes from the disabled flag.
    OstrakDiaryEntry* disabled = add(new OstrakDiaryEntryPlainText(nullptr, OSTRAK_DIARY_DISABLED), 5, 0, 0);
    (void)disabled;
    (void)returned2;
    (void)returned3;

    DynArray<OstrakDiaryEntry*> out;
    const std::string log = TestSupport::Stderr(
        [&] { gOstrakDiary.CollectEntriesSince(2, OstrakTime{10, 0}, out, 0, false, false); });
    ASSERT_EQ(out.Size(), 3);
    // The collected entries run from the end of the diary to its start, so the night entry
    // precedes the earlier one; the single return comes after them.
    EXPECT_EQ(out[0], night);
    EXPECT_EQ(out[1], minuteLater);
    EXPECT_EQ(out[2], returned4);
    EXPECT_NE(log.find("[DIARY] COMPARING Day = 2 hour = 10 minutes = 0"), std::string::npos);
    EXPECT_NE(log.find("[DIARY] Event SKIPPED Day = 2 hour = 10, minutes = 0"), std::string::npos);
    EXPECT_NE(log.find("[DIARY] Event Added Day = 2 hour = 10 minutes = 1"), std::string::npos);
    (void)exact;

    // Quiet walks print nothing; the exclusion mask drops matching entries.
    out.Clear();
    // Gives the night entry a flag the next call excludes; the entry a minute later and the return
    // of day 4 remain.
    night->AddFlags(OSTRAK_DIARY_SHELTER_EVENT);
    const std::string quiet = TestSupport::Stderr(
        [&] { gOstrakDiary.CollectEntriesSince(2, OstrakTime{10, 0}, out, OSTRAK_DIARY_SHELTER_EVENT, false, true); });
    EXPECT_EQ(quiet.find("[DIARY]"), std::string::npos);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[0], minuteLater);
}

// A kind name doubles as the group name and a sub id as the event name when an entry looks for its
// story event. The test goes through the cases of that lookup: names that change, names that are
// refused, fallbacks and repeated groups.
TEST_F(OstrakDiaryTest, KindNamesAndStoryEventLinks)
{
    OstrakDiaryEntryDwellerDied died;
    EXPECT_STREQ(died.GetKindName(), "DwellerDied");
    // The kind name of a death depends on the active timeline: "KV_Story1" puts "KV_1_" in front
    // of it.
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("KV_Story1");
    EXPECT_STREQ(died.GetKindName(), "KV_1_DwellerDied");
    // Cleared again, since the lookups below expect the plain kind names.
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString();

    OstrakDiaryEntryStamp stamp;
    stamp.Type = 47;
    EXPECT_STREQ(stamp.GetKindName(), "INVALID_TYPE");
    // A group of exactly this name exists, with a title text, so the missing link shows that the
    // name itself is refused and not that nothing was there to find.
    AddEvent("INVALID_TYPE", "default", 0, "Key/Title");
    stamp.ResolveConfigEntry();
    EXPECT_EQ(stamp.GetConfigLink(), nullptr);
    EXPECT_FALSE(stamp.HasDayLogText());

    // An empty sub id links "default"; an event only in a later group of the
    // same GroupID is found.
    OstrakStoryEventConfigEntry* fallback = AddEvent("DwellerSicknessNoEffect", "default");
    OstrakDiaryEntryDwellerSicknessNoEffect noEffect;
    noEffect.ResolveConfigEntry();
    EXPECT_EQ(noEffect.GetConfigLink(), fallback);
    // The first group lacks the "default" event and the second has it, so the search has to go on
    // past the first group of that name.
    AddEvent("LocationVisited", "other");
    OstrakStoryEventConfigEntry* second = AddEventInNewGroup("LocationVisited", "default");
    OstrakDiaryEntryLocationVisited visited;
    visited.ResolveConfigEntry();
    EXPECT_EQ(visited.GetConfigLink(), second);
    // FindGroup still returns the first group, so it can't stand in for the search that
    // ResolveConfigEntry does.
    EXPECT_EQ(gOstrakStoryEventConfig.FindGroup(NameString("LocationVisited"))->Events[0]->EventID,
              NameString("other"));

    // A kind without a group links nothing, whatever its sub id; once the
    // group holds the sub id's event, that event.
    OstrakDiaryEntryReturnedFromScavenge back;
    // No items were added, and that alone decides the sub id.
    EXPECT_STREQ(back.GetSubId(), "NoItems");
    back.ResolveConfigEntry();
    EXPECT_EQ(back.GetConfigLink(), nullptr);
    // Added ahead of the event wanted, so a lookup that merely took the group's first event would
    // fail.
    AddEvent("ReturnedFromScavenge", "WithItems");
    OstrakStoryEventConfigEntry* noItems = AddEvent("ReturnedFromScavenge", "NoItems");
    // The link is stored in the entry, not looked up on each call, so it has to be resolved again
    // after the events change.
    back.ResolveConfigEntry();
    EXPECT_EQ(back.GetConfigLink(), noItems);

    // Combat against a character without a record links the group's default.
    OstrakStoryEventConfigEntry* aggression = AddEvent("DwellerAggrassion", "default");
    // A fight started by the dweller has a kind name of its own, and the group has to match its
    // spelling letter for letter.
    OstrakDiaryEntryCombat combat;
    combat.DwellerInitiated = true;
    combat.OpponentName = NameString("Stranger");
    EXPECT_STREQ(combat.GetSubId(), "");
    combat.ResolveConfigEntry();
    EXPECT_EQ(combat.GetConfigLink(), aggression);

    // Group killings: two names are few, three are many.
    OstrakDiaryEntryGroupCharacterKilled group;
    // The kind name follows the number of names at the time of the call, so the same entry changes
    // kind when a third name is added.
    group.CharacterNames.Add(NameString("A"));
    group.CharacterNames.Add(NameString("B"));
    EXPECT_STREQ(group.GetKindName(), "FewCharactersKilled");
    group.CharacterNames.Add(NameString("C"));
    EXPECT_STREQ(group.GetKindName(), "ManyCharactersKilled");
}

// The sub id is that of the first event, in group order, whose threshold is not below the value; a
// value above all thresholds takes the last event. With 5, 10 and 20, a value of 12 gives Large, 6
// gives Medium, and 5 still gives Small because the limit is included.
TEST_F(OstrakDiaryTest, ItemsStolenChoosesTheEventByThreshold)
{
    OstrakStoryEventGroupConfigEntry& group = NewGroup("ItemsStolen");
    const char* ids[] = {"Small", "Medium", "Large"};
    const float thresholds[] = {5.0f, 10.0f, 20.0f};
    for (int i = 0; i < 3; ++i)
    {
        // The threshold lives in this derived class; a plain event has none, as the end of the
        // test shows.
        auto* event = new OstrakStoryEventItemsStolenEntry();
        event->EventID = NameString(ids[i]);
        event->ValueTreshold = thresholds[i];
        group.Events.Add(event);
    }
    const struct
    {
        // 25 is over the highest threshold and so checks the fallback to the last event.
        float Value;
        const char* SubId;
    } cases[] = {{12.0f, "Large"}, {25.0f, "Large"}, {5.0f, "Small"}, {6.0f, "Medium"}};
    for (const auto& c : cases)
    {
        OstrakDiaryEntryItemsStolen entry;
        entry.Value = c.Value;
        EXPECT_STREQ(entry.GetSubId(), c.SubId) << c.Value;
    }
    // A plain event in the group has no threshold: it is passed over, and
    // only counts as the last event.
    auto* plain = new OstrakStoryEventConfigEntry();
    plain->EventID = NameString("Plain");
    // Put in front, where a search that didn't pass over it would pick it first.
    group.Events.Insert(0, plain);
    OstrakDiaryEntryItemsStolen entry;
    entry.Value = 1.0f;
    EXPECT_STREQ(entry.GetSubId(), "Small");
}

// Goes through rules the Log functions apply on their own. The indices run through the whole test:
// 0 and 1 come from the death, 2 from the heat level and 3 from the late return, so a new call in
// between shifts those after it.
TEST_F(OstrakDiaryTest, LoggingRules)
{
    // Locked: not stored (and not leaked).
    gOstrakDiary.Locked = true;
    gOstrakDiary.LogPlainText(NameString("A"), NameString("B"));
    gOstrakDiary.Locked = false;
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 0);

    // A dead parent on a scavenge gets a disabled type-47 stamp.
    OstrakPersonalInfo parent;
    // What makes the character a parent is the child's GUID in the record. The record has to be in
    // the diary before the death is logged, since that is where the log call finds it.
    parent.Name = NameString("Marko");
    parent.CharacterGUID.Generate();
    parent.ChildGUID.Generate();
    gOstrakDiary.AddCharacter(parent);
    gOstrakDiary.LogDwellerDiedOnScavenge(parent.Name, parent.CharacterGUID, NameString("Shot"), 0);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 2);
    EXPECT_STREQ(gOstrakDiary.GetEntry(0)->GetClassName(), "OstrakDiaryEntryDwellerDied");
    // Logged with flags of 0, yet stored with the grave flag, which the log function adds.
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->Flags, static_cast<uint32_t>(OSTRAK_DIARY_GRAVE_EVENT));
    EXPECT_EQ(gOstrakDiary.GetEntry(1)->GetKind(), 47);
    EXPECT_EQ(gOstrakDiary.GetEntry(1)->Flags, 0x2Cu);
    EXPECT_EQ(gOstrakDiary.GetEntry(1)->DwellerName, parent.Name);
    // Disabled entries are invisible to the searches but keep their index.
    const SimpleGUID stampGuid = gOstrakDiary.GetEntry(1)->EventGUID;
    EXPECT_EQ(gOstrakDiary.FindEntryByEventGuid(stampGuid), nullptr);
    // The visible entry is found at its own position, the first.
    EXPECT_EQ(gOstrakDiary.GetEntryIndexByEventGuid(gOstrakDiary.GetEntry(0)->EventGUID), 0);

    // Sickness levels are stored with their level as sub id.
    gOstrakDiary.LogShelterHeatLevel(3);
    // The level given to the log call comes back as text.
    EXPECT_STREQ(gOstrakDiary.GetEntry(2)->GetSubId(), "3");
    EXPECT_STREQ(gOstrakDiary.GetEntry(2)->GetKindName(), "ShelterHeatLevel");

    // Late from scavenge is stamped at the morning hour.
    gOstrakMainParams.DayBeginHour = 7;
    // Set to an hour unlike the morning's, so that a stamp taken from the clock would show.
    gOstrakCurrentDateTime.Time = OstrakTime{22, 15};
    gOstrakDiary.LogLateFromScavenge(parent.Name, parent.CharacterGUID, 0);
    EXPECT_EQ(gOstrakDiary.GetEntry(3)->Time.Hours, 7u);
    EXPECT_EQ(gOstrakDiary.GetEntry(3)->Time.Minutes, 0u);
}
}  // namespace

namespace
{
// A dweller's component: names the character and notes every story event
// with the number of entries the diary held when it arrived.
class DwellerProbe : public OstrakComponent
{
public:
    // The component lists the two events it answers. The name is kept as a pointer, so it has to
    // outlive the probe; the fixture passes string literals.
    explicit DwellerProbe(const char* name) : Name(name)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO);
        EventList.Add(OSTRAK_EVENT_ONSTORYEVENT);
    }
    // What data points to depends on the event: a personal info record to fill in, or the diary
    // entry being logged. The name supplied here is how an entry logged for an entity gets its
    // DwellerName.
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        if (eventId == OSTRAK_EVENT_GETPERSONALINFO)
            static_cast<OstrakPersonalInfo*>(data)->Name = NameString(Name);
        else if (eventId == OSTRAK_EVENT_ONSTORYEVENT)
            Seen.push_back({static_cast<OstrakDiaryEntry*>(data), gOstrakDiary.GetEntryCount()});
    }
    const char* Name;
    // The count is taken as the event arrives, which tells whether the entry was already stored by
    // then.
    std::vector<std::pair<OstrakDiaryEntry*, int>> Seen;
};

// A scene with two dwellers, Ann at index 0 and Bob at index 1, each with a probe. The order
// matters, since quest entries go to the first dweller.
class OstrakDiarySceneTest : public DiaryTestState
{
protected:
    // The scene has to exist before dwellers are added to it.
    void SetUp() override
    {
        DiaryTestState::SetUp();
        OstrakScene::Create(NameString(), NameString());
        for (int i = 0; i < 2; ++i)
        {
            Dwellers[i] = new OstrakGameEntity();
            Probes[i] = new DwellerProbe(i == 0 ? "Ann" : "Bob");
            Dwellers[i]->GetHost().AddComponent(Probes[i]);
            gOstrakScene->AddDweller(Dwellers[i]);
        }
    }
    // The scene goes before the dwellers it lists. A test that deletes a dweller itself has to set
    // its pointer to null, which makes the delete here do nothing.
    void TearDown() override
    {
        OstrakScene::Destroy();
        for (OstrakGameEntity* dweller : Dwellers)
            delete dweller;
        DiaryTestState::TearDown();
    }
    OstrakGameEntity* Dwellers[2] = {};
    DwellerProbe* Probes[2] = {};
};

// Every dweller is told of a visit, not only the one it is about, and is handed the very entry
// that is then stored. A count of 0 on arrival proves the order: first the reactions, then the
// storing.
TEST_F(OstrakDiarySceneTest, DwellersHearOfEntriesBeforeTheyAreStored)
{
    gOstrakDiary.LogLocationVisited(Dwellers[0], NameString("Harbour"), 0);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->DwellerName, NameString("Ann"));
    for (DwellerProbe* probe : Probes)
    {
        ASSERT_EQ(probe->Seen.size(), 1u);
        EXPECT_EQ(probe->Seen[0].first, gOstrakDiary.GetEntry(0));
        EXPECT_EQ(probe->Seen[0].second, 0);
    }
    // Level entries are stored without the dwellers' reaction.
    gOstrakDiary.LogDwellerWounded(Dwellers[1], 2);
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 2);
    // Still one: the wound was stored as the second entry without either probe being called for
    // it.
    EXPECT_EQ(Probes[0]->Seen.size(), 1u);
    // The quest entry is about the first dweller.
    gOstrakDiary.LogQuestEvent(NameString("Quests"), NameString("FoundMap"));
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 3);
    EXPECT_EQ(gOstrakDiary.GetEntry(2)->DwellerName, NameString("Ann"));
}

// A shelter of several dwellers logs the morning's quest events (the
// timeline's day events) without complaint, about the first dweller still
// there; a shelter whose dwellers are all gone logs none.
TEST_F(OstrakDiarySceneTest, AQuestEventAtHomeIsAboutTheFirstDwellerStillThere)
{
    // The log is captured so that a failed assertion inside the call shows up as text to search
    // for.
    std::string log = TestSupport::Stderr([] { gOstrakDiary.LogQuestEvent(NameString("Story"), NameString("Dawn")); });
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->DwellerName, NameString("Ann"));
    // Both the name, which comes from the probe, and the GUID, which is the entity's own, belong
    // to the first dweller.
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->DwellerGuid, Dwellers[0]->GetGUID());

    // Ann is gone: her place in the scene's list stays, empty.
    delete Dwellers[0];
    // Keeps TearDown from deleting her a second time.
    Dwellers[0] = nullptr;
    // The count includes the empty place, so code that walks the list by it has to expect null
    // dwellers.
    ASSERT_EQ(gOstrakScene->GetDwellerCount(), 2);
    log = TestSupport::Stderr([] { gOstrakDiary.LogQuestEvent(NameString("Story"), NameString("Noon")); });
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 2);
    EXPECT_EQ(gOstrakDiary.GetEntry(1)->DwellerName, NameString("Bob"));

    delete Dwellers[1];
    Dwellers[1] = nullptr;
    // With both places empty there is nobody to write about, and the call adds nothing instead of
    // storing an entry without a name.
    gOstrakDiary.LogQuestEvent(NameString("Story"), NameString("Dusk"));
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 2);
}

// The death of a parent at home adds a second entry of its own kind, and fights are logged once a
// day for the same pair.
TEST_F(OstrakDiarySceneTest, DeathOfAParentAndOneFightADay)
{
    OstrakPersonalInfo ann;
    ann.Name = NameString("Ann");
    // The record takes the entity's own GUID, so the dead dweller and the record are the same
    // character to the diary.
    ann.CharacterGUID = Dwellers[0]->GetGUID();
    ann.ChildGUID.Generate();
    gOstrakDiary.AddCharacter(ann);
    gOstrakDiary.LogDwellerDied(Dwellers[0], NameString("Sick"), 0);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 2);
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->GetKind(), OSTRAK_DIARY_DWELLERDIED);
    // At home the second entry is of the kind "ProtectorDied"; a parent who dies on a scavenge
    // gets a disabled stamp instead, as LoggingRules checks.
    EXPECT_EQ(gOstrakDiary.GetEntry(1)->GetKind(), OSTRAK_DIARY_PROTECTORDIED);
    EXPECT_STREQ(gOstrakDiary.GetEntry(1)->GetKindName(), "ProtectorDied");
    gOstrakDiary.Clear();

    gOstrakGlobalState.CurrentDay = 4;
    // Four calls leave one entry: the second repeats the pair, the third does so through LogCombat
    // with the other side starting, and the fourth has no dweller.
    gOstrakDiary.LogCloseCombat(Dwellers[1], NameString("Bandit1"), true, 0);
    gOstrakDiary.LogCloseCombat(Dwellers[1], NameString("Bandit1"), true, 0);
    gOstrakDiary.LogCombat(Dwellers[1], NameString("Bandit1"), false, 0);
    gOstrakDiary.LogCloseCombat(nullptr, NameString("Bandit1"), true, 0);
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 1);
    // Another opponent on the same day is a new pair and gets its own entry.
    gOstrakDiary.LogCloseCombat(Dwellers[1], NameString("Bandit2"), true, 0);
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 2);
    gOstrakGlobalState.CurrentDay = 5;
    // The same pair on the next day is logged again, this time with the opponent starting.
    gOstrakDiary.LogCloseCombat(Dwellers[1], NameString("Bandit1"), false, 0);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 3);
    // Bob attacked Bandit1 on day 4, one day ago; the fight of day 5 doesn't count here, because
    // the bandit started it.
    EXPECT_EQ(gOstrakDiary.GetDaysSinceCharacterWasAttacked(NameString("Bandit1")), 1);
    // An empty name matches whichever dweller was attacked, here Bob on the current day. The next
    // query leaves the opponent open in the same way.
    EXPECT_EQ(gOstrakDiary.GetDaysSinceDwellerWasAttacked(NameString()), 0);
    EXPECT_EQ(gOstrakDiary.GetDaysSinceCombat(NameString("Bob"), NameString()), 0);
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
#include "Support/SampleDataTestSupport.h"

namespace
{
// The sample data's story events, compiled and packed like the game's.
TEST_F(OstrakDiaryTest, SampleStoryEventsLinkTheSampleEntries)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    EXPECT_TRUE(gOstrakStoryEventConfig.Load());
    // The events are in memory once loaded, so the containers can go at once and don't affect what
    // later tests find.
    FileSystem::UnmountAll();
    gOstrakDiary.LogPlainText(NameString("DailyLog/ShelterFound"), NameString("DailyLog/ShelterFoundText"));
    // Fatal if the link is missing, since the priority on the next line comes from the linked
    // event.
    ASSERT_NE(gOstrakDiary.GetEntry(0)->GetConfigLink(), nullptr);
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->GetDayLogPriority(), 5);
    OstrakDiaryEntryItemsStolen stolen;
    stolen.Value = 50.0f;
    EXPECT_STREQ(stolen.GetSubId(), "Much");
    OstrakDiaryEntryShelterAttacked attack;
    attack.ResolveConfigEntry();
    ASSERT_NE(attack.GetConfigLink(), nullptr);
    // The class is checked by name because the static_cast below doesn't check it.
    EXPECT_STREQ(attack.GetConfigLink()->GetPropertyManager()->ClassName, "OstrakStoryEventShelterAttackedConfigEntry");
    EXPECT_EQ(static_cast<const OstrakStoryEventShelterAttackedConfigEntry*>(attack.GetConfigLink())->TextNoItemsStolen,
              NameString("DailyLog/AttackRepelled"));
    OstrakDiaryEntryDwellerDied died;
    died.ResolveConfigEntry();
    EXPECT_TRUE(died.IsForcedInEndLog());
}
}  // namespace
#endif

namespace
{
// The gender is what the pickers filter by and the name is what the tests tell pictures apart by.
OstrakStoryEventConfigEntryTexture Picture(const char* name, uint32_t gender)
{
    OstrakStoryEventConfigEntryTexture picture;
    picture.TextureData.TextureName = NameString(name);
    picture.Gender = gender;
    return picture;
}

// End-log pictures are not handed out twice while others of the gender
// remain; a single picture is the answer whatever its gender.
TEST(OstrakStoryEventPicturesTest, PickersAvoidRepeatsWithinAGender)
{
    // The pickers draw from the global random state, so it is saved here and put back at the end;
    // otherwise later tests would see other random numbers.
    const RandomSeed saved = gRandomSeed;
    OstrakStoryEventConfigEntry single;
    single.EndLogPictures.Add(Picture("Her", OSTRAK_STORY_GENDER_FEMALE));
    single.EndLogChildPictures.Add(Picture("Child", OSTRAK_STORY_GENDER_FEMALE));
    // A man gets the picture marked female, because with one picture in the list the gender isn't
    // asked about.
    EXPECT_EQ(single.PickEndLogPicture(OSTRAK_STORY_GENDER_MALE)->TextureName, NameString("Her"));
    EXPECT_EQ(single.PickEndLogChildPicture(OSTRAK_STORY_GENDER_MALE)->TextureName, NameString("Child"));
    // An empty list gives null, so callers have to check before reading the name.
    EXPECT_EQ(single.PickEndLogProtectorPicture(OSTRAK_STORY_GENDER_MALE), nullptr);

    OstrakStoryEventConfigEntry three;
    for (const char* name : {"A", "B", "C"})
        three.EndLogPictures.Add(Picture(name, OSTRAK_STORY_GENDER_MALE));
    // Three picks from three pictures must give each of them once. The order is random, so the
    // names are sorted before the comparison.
    std::vector<std::string> picked;
    for (int i = 0; i < 3; ++i)
        picked.push_back(three.PickEndLogPicture(OSTRAK_STORY_GENDER_MALE)->TextureName.GetText());
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<std::string>{"A", "B", "C"}));
    // All three have been shown, so the fourth pick starts a new round; the list of shown pictures
    // then holds just this one.
    EXPECT_NE(three.PickEndLogPicture(OSTRAK_STORY_GENDER_MALE), nullptr);
    EXPECT_EQ(three.GetShownPictures().Size(), 1);

    OstrakStoryEventConfigEntry mixed;
    mixed.EndLogPictures.Add(Picture("Him", OSTRAK_STORY_GENDER_MALE));
    mixed.EndLogPictures.Add(Picture("Her", OSTRAK_STORY_GENDER_FEMALE));
    // One picture fits, so it is handed out again rather than nothing or a picture of the other
    // gender.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mixed.PickEndLogPicture(OSTRAK_STORY_GENDER_FEMALE)->TextureName, NameString("Her")) << i;

    // Of two or more pictures none fitting: nothing.
    OstrakStoryEventConfigEntry unfit;
    unfit.EndLogProtectorPictures.Add(Picture("Him", OSTRAK_STORY_GENDER_MALE));
    unfit.EndLogProtectorPictures.Add(Picture("Him2", OSTRAK_STORY_GENDER_MALE));
    EXPECT_EQ(unfit.PickEndLogProtectorPicture(OSTRAK_STORY_GENDER_FEMALE), nullptr);
    gRandomSeed = saved;
}
}  // namespace

#include "Ostrak/Psyche/OstrakEmotionalEventData.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"

namespace
{
// The end log weighs an entry by the mean of its event's depression
// modifiers, the owner's and the others' together.
TEST_F(OstrakDiaryTest, AverageDepressionModifierOfTheEntrysEvent)
{
    OstrakDiaryEntryChildLonely entry;
    // Without an event for the entry's kind the mean is 0, not a division by zero.
    EXPECT_EQ(entry.GetAverageDepressionModifier(), 0.0f);
    auto* event = new OstrakEmotionalEventData();
    // The event is found by the entry's kind name.
    event->GroupID = NameString("ChildLonely");
    for (float value : {-2.0f, 4.0f})
    {
        OstrakPsycheValue modifier;
        modifier.DepressionModifier = value;
        event->OwnerDepressionModifier.Add(modifier);
    }
    gOstrakEmotionalInfluenceConfig.EventsData.Add(event);
    // The mean of the owner's two values: (-2 + 4) / 2 = 1.
    EXPECT_EQ(entry.GetAverageDepressionModifier(), 1.0f);
    OstrakPsycheValue other;
    other.DepressionModifier = 7.0f;
    event->OthersDepressionModifier.Add(other);
    // All values go into one mean: (-2 + 4 + 7) / 3 = 3. Averaging the owner's mean with the
    // other's would give (1 + 7) / 2 = 4.
    EXPECT_EQ(entry.GetAverageDepressionModifier(), 3.0f);
    // The configuration is global, so the event is taken out of its list, where it was added last,
    // before it is deleted.
    gOstrakEmotionalInfluenceConfig.EventsData.Remove(gOstrakEmotionalInfluenceConfig.EventsData.Size() - 1);
    delete event;
}
}  // namespace
