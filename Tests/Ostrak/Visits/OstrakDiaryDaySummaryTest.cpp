// The morning's summary of the night's diary entries: deaths hide the
// night's kills, killed characters fold into groups by class, a beating of
// a civilian and a theft become one entry, the conditions of several
// dwellers fold into group entries, child entries go when no child lives;
// the made entries survive the saved diary, read back by the Python model.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryDaySummary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
const uint32_t kNight = 4;  // the summary looks at what follows day 4, 22:00
const OstrakTime kDayEnd{22, 0};

// The summary works on the global diary, so each test starts with that diary and the global story
// events cleared and with the clock at day 5, 03:00. The day and time that stood before go back in
// TearDown, so tests of other fixtures in the same run don't inherit them.
class OstrakDiaryDaySummaryTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        SavedDay = gOstrakGlobalState.CurrentDay;
        SavedTime = gOstrakCurrentDateTime.Time;
        gOstrakDiary.Clear();
        gOstrakStoryEventConfig.Clear();
        gOstrakGlobalState.CurrentDay = kNight + 1;
        gOstrakCurrentDateTime.Time = OstrakTime{3, 0};
    }
    void TearDown() override
    {
        gOstrakDiary.Clear();
        gOstrakStoryEventConfig.Clear();
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakCurrentDateTime.Time = SavedTime;
        LocationTest::SceneFixture::TearDown();
    }

    // The record ties a name to a morale value, and that value decides the class a kill is folded
    // under: in these tests 1 gives "Soldier" and both 3 and 4 give "Civilian". A name without a
    // record stays outside the grouping.
    static void Character(const char* name, uint32_t morale)
    {
        OstrakPersonalInfo record;
        record.Name = NameString(name);
        record.MoraleEntity = morale;
        record.CharacterGUID.Generate();
        gOstrakDiary.AddCharacter(record);
    }
    // Entries are appended as the diary holds them, oldest first; the day
    // before the night is out of the summary's reach.
    template <class C>
    static C* Add(const char* dweller, uint32_t day = kNight + 1, uint32_t flags = 0)
    {
        // The entry goes straight into the diary's list instead of through a Log function, so no
        // logging rule adds or drops anything and the indices follow the order of the calls. Time
        // stays as the constructor leaves it unless a test sets it.
        C* entry = new C(nullptr, flags);
        entry->DwellerName = NameString(dweller);
        entry->Day = day;
        gOstrakDiary.GetEntries().Add(entry);
        return entry;
    }
    // The killer is Ann in each case; the tests vary only the victim, whose record decides the
    // grouping.
    static OstrakDiaryEntryCharacterKilled* Kill(const char* victim)
    {
        auto* entry = Add<OstrakDiaryEntryCharacterKilled>("Ann");
        entry->CharacterName = NameString(victim);
        return entry;
    }
    // Counts visible entries only, so originals folded into a group don't show up here.
    static int Count(const char* kindName)
    {
        int n = 0;
        for (const OstrakDiaryEntry* entry : gOstrakDiary.GetEntries())
            if (!entry->IsDisabled() && std::string(entry->GetKindName()) == kindName)
                ++n;
        return n;
    }
    // Joins in list order without spaces, so one string comparison checks both the members and
    // their order.
    static std::string Names(const DynArray<NameString>& names)
    {
        std::string out;
        for (const NameString& name : names)
            out += std::string(out.empty() ? "" : ",") + name.GetTextSafe();
        return out;
    }
    // The levels of the made group entries come from these parameters: the wounded and hungry
    // entries in the tests carry no level of their own. The "Kid" tag is what makes a dweller
    // count as a living child.
    OstrakItemEntity* Dweller(const char* name, int32_t wounded, int32_t hungry, bool kid = false)
    {
        OstrakItemEntity* dweller = MakeItem(name, 1.0f);
        dweller->FindParameterIndex(NameString("Wounded"), true);
        dweller->FindParameterIndex(NameString("Hungry"), true);
        dweller->SetParameterValue(NameString("Wounded"), wounded, 0.0f);
        dweller->SetParameterValue(NameString("Hungry"), hungry, 0.0f);
        if (kid)
            dweller->AddTag(NameString("Kid"));
        gOstrakScene->AddDweller(dweller);
        return dweller;
    }
    // Runs the summary of the night's kills, thefts and fights and returns what it printed to
    // stderr, where the "Day summary" lines go.
    static std::string Night()
    {
        return TestSupport::Stderr([] { OstrakDiaryDaySummary::SummariseNightEvents(gOstrakDiary, kNight, kDayEnd); });
    }
    // The second half of the summary, about the dwellers' conditions; it can run on the same diary
    // after Night, as the saved diary test does.
    static std::string Morning()
    {
        return TestSupport::Stderr(
            [] { OstrakDiaryDaySummary::SummariseDwellerConditions(gOstrakDiary, kNight, kDayEnd); });
    }

    uint32_t SavedDay = 0;
    OstrakTime SavedTime;
};

// Eight kills fall after the night's start: three soldiers, three characters of morale 3, 4 and 3,
// one bandit and one name without a record. The first two classes fold into one group each; the
// last two kills stay as they are.
TEST_F(OstrakDiaryDaySummaryTest, KilledCharactersFoldByClass)
{
    for (const char* soldier : {"S1", "S2", "S3"})
        Character(soldier, 1);
    Character("C1", 3);
    Character("C2", 3);
    Character("Victim", 4);
    Character("Bandit", 2);
    OstrakStoryEventConfigEntry* event = new OstrakStoryEventConfigEntry();
    // The made entry finds its story event by kind name as group and class name as event: three
    // names give "ManyCharactersKilled", morale 1 gives "Soldier".
    event->EventID = NameString("Soldier");
    gOstrakStoryEventConfig.EventGroups.Resize(1);
    gOstrakStoryEventConfig.EventGroups[0].GroupID = NameString("ManyCharactersKilled");
    gOstrakStoryEventConfig.EventGroups[0].Events.Add(event);

    OstrakDiaryEntryCharacterKilled* older = Kill("S1");
    older->Day = kNight;  // before the night: left alone
    older->Time = OstrakTime{10, 0};
    // The order matters: indices 0 to 5 are the kills that fold, 6 and 7 those that stay, and the
    // expected name lists are this order reversed.
    OstrakDiaryEntryCharacterKilled* kills[] = {Kill("S1"), Kill("S2"), Kill("S3"), Kill("C1"),
                                                Kill("Victim"), Kill("C2"), Kill("Bandit"), Kill("Nobody")};
    // A fight with a soldier who was then killed says nothing more.
    auto* fight = Add<OstrakDiaryEntryCombat>("Bob");
    fight->OpponentName = NameString("S2");
    // Taken once all originals are in, so the made entries sit at this index and the next.
    const int before = gOstrakDiary.GetEntryCount();
    const std::string log = Night();

    // Fatal on a mismatch, since the casts below index the two made entries.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), before + 2);
    auto* soldiers = static_cast<OstrakDiaryEntryGroupCharacterKilled*>(gOstrakDiary.GetEntry(before));
    auto* civilians = static_cast<OstrakDiaryEntryGroupCharacterKilled*>(gOstrakDiary.GetEntry(before + 1));
    EXPECT_STREQ(soldiers->GetKindName(), "ManyCharactersKilled");
    EXPECT_STREQ(soldiers->GetSubId(), "Soldier");
    EXPECT_EQ(soldiers->GetConfigLink(), event);
    // Newest first: the collected list runs from the end of the diary.
    EXPECT_EQ(Names(soldiers->CharacterNames), "S3,S2,S1");
    // The kills were added without flags, so the scavenge flag is one the summary sets itself.
    EXPECT_EQ(soldiers->Flags & OSTRAK_DIARY_SCAVENGE_EVENT, OSTRAK_DIARY_SCAVENGE_EVENT);
    EXPECT_EQ(soldiers->Day, kills[2]->Day);
    // The victim's morale of 4 is folded into the class of 3, which is the value the group
    // reports.
    EXPECT_EQ(civilians->MoraleEntity, 3u);
    EXPECT_STREQ(civilians->GetSubId(), "Civilian");
    EXPECT_EQ(Names(civilians->CharacterNames), "C2,Victim,C1");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(kills[i]->IsDisabled()) << i;
    EXPECT_FALSE(kills[6]->IsDisabled());  // one bandit keeps its entry
    EXPECT_FALSE(kills[7]->IsDisabled());  // unknown: neither grouped nor hiding
    EXPECT_FALSE(older->IsDisabled());
    EXPECT_TRUE(fight->IsDisabled());
    EXPECT_NE(log.find("Day summary: ManyCharactersKilled (3 characters)"), std::string::npos) << log;
}

// Two soldiers killed would normally fold into a group, as in the saved diary test. With a death
// among the entries they are hidden and no group takes their place, so the entry count stays the
// same.
TEST_F(OstrakDiaryDaySummaryTest, ADeathHidesTheNightsKills)
{
    Character("S1", 1);
    Character("S2", 1);
    OstrakDiaryEntryCharacterKilled* kills[] = {Kill("S1"), Kill("S2")};
    auto* died = Add<OstrakDiaryEntryDwellerDied>("Bob", kNight + 1, OSTRAK_DIARY_SCAVENGE_EVENT);
    // An entry of another kind shows that the death hides the kills, not the whole night.
    auto* visited = Add<OstrakDiaryEntryLocationVisited>("Bob");
    const int before = gOstrakDiary.GetEntryCount();
    Night();
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), before);
    EXPECT_TRUE(kills[0]->IsDisabled());
    EXPECT_TRUE(kills[1]->IsDisabled());
    EXPECT_FALSE(died->IsDisabled());
    EXPECT_FALSE(visited->IsDisabled());
}

TEST_F(OstrakDiaryDaySummaryTest, BeatingACivilianAndTheftsBecomeOneEntryEach)
{
    // Morale 3 makes the victim a civilian; the same fight against morale 1 is tried at the end.
    Character("Civ", 3);
    auto* theftA = Add<OstrakDiaryEntryItemsStolen>("Ann");
    // A theft under the beaten man's own name: it is hidden with the others, but no made entry
    // carries his name as the dweller.
    auto* aboutHim = Add<OstrakDiaryEntryItemsStolen>("Civ");
    auto* theftB = Add<OstrakDiaryEntryItemsStolen>("Ann");
    auto* aggression = Add<OstrakDiaryEntryCombat>("Ann");
    aggression->OpponentName = NameString("Civ");
    // The dweller has to be the one who started the fight for it to count as a beating.
    aggression->DwellerInitiated = true;
    // The one time set in this part, so the 30 minutes found in the made entries can only come
    // from the fight.
    aggression->Time = OstrakTime{2, 30};
    const int before = gOstrakDiary.GetEntryCount();
    Night();

    EXPECT_TRUE(aggression->IsDisabled());
    EXPECT_TRUE(theftA->IsDisabled());
    EXPECT_TRUE(theftB->IsDisabled());
    EXPECT_TRUE(aboutHim->IsDisabled());
    // Ann's two thefts and one fight give two made entries; in the saved diary test one theft and
    // one fight give one.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), before + 2);
    for (int i = before; i < before + 2; ++i)
    {
        const auto* beaten = static_cast<const OstrakDiaryEntryBeatAndItemsStolen*>(gOstrakDiary.GetEntry(i));
        EXPECT_STREQ(beaten->GetKindName(), "BeatAndItemsStolen");
        EXPECT_EQ(beaten->CharacterName, NameString("Civ"));
        EXPECT_EQ(beaten->DwellerName, NameString("Ann"));
        EXPECT_EQ(beaten->Time.Minutes, 30u);
        // An exact comparison: the scavenge flag and nothing else, though the originals had no
        // flags.
        EXPECT_EQ(beaten->Flags, static_cast<uint32_t>(OSTRAK_DIARY_SCAVENGE_EVENT));
    }

    // Against a soldier the thefts stay.
    gOstrakDiary.Clear();
    Character("Sol", 1);
    auto* theft = Add<OstrakDiaryEntryItemsStolen>("Ann");
    auto* fight = Add<OstrakDiaryEntryCombat>("Ann");
    fight->OpponentName = NameString("Sol");
    fight->DwellerInitiated = true;
    Night();
    // The diary was cleared, so two means just the theft and the fight, with nothing made.
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 2);
    EXPECT_FALSE(theft->IsDisabled());
    EXPECT_FALSE(fight->IsDisabled());
}

TEST_F(OstrakDiaryDaySummaryTest, ConditionsOfSeveralDwellersFoldIntoGroups)
{
    // Ann is wounded at level 2, Bob at 3 and Cid at 1. Two of them above level 1 are enough for a
    // group, and Cid's entry then joins it too. For hunger only Ann is above level 1, so her entry
    // stays single.
    Dweller("Ann", 2, 3);
    Dweller("Bob", 3, 1);
    Dweller("Cid", 1, 0);
    Character("Dan", 3);
    auto* wounded = Add<OstrakDiaryEntryDwellerWounded>("Ann");
    Add<OstrakDiaryEntryDwellerWounded>("Bob");
    Add<OstrakDiaryEntryDwellerWounded>("Cid");
    // A wound from a scavenge is neither hidden nor named in the group.
    auto* scavenging = Add<OstrakDiaryEntryDwellerWounded>("Eve", kNight + 1, OSTRAK_DIARY_SCAVENGE_EVENT);
    auto* hungry = Add<OstrakDiaryEntryDwellerHungry>("Ann");
    auto* lonely = Add<OstrakDiaryEntryChildLonely>("Kid");
    // A dead dweller's sickness is kept from the memory of events, not hidden.
    Add<OstrakDiaryEntryDwellerDied>("Dan");
    auto* sick = Add<OstrakDiaryEntryDwellerSickness>("Dan");
    const int before = gOstrakDiary.GetEntryCount();
    const std::string log = Morning();

    ASSERT_EQ(gOstrakDiary.GetEntryCount(), before + 1);
    auto* group = static_cast<OstrakDiaryEntryGroupWounded*>(gOstrakDiary.GetEntry(before));
    EXPECT_STREQ(group->GetKindName(), "GroupWounded");
    // The group takes the highest level of its members, 3 out of 2, 3 and 1, and uses it as text
    // for the sub id.
    EXPECT_EQ(group->Level, 3u);
    EXPECT_STREQ(group->GetSubId(), "3");
    EXPECT_EQ(Names(group->CharacterNames), "Cid,Bob,Ann");
    EXPECT_TRUE(wounded->IsDisabled());
    EXPECT_FALSE(scavenging->IsDisabled());
    EXPECT_FALSE(hungry->IsDisabled());  // only Ann is hungry above level 1
    EXPECT_TRUE(lonely->IsDisabled());   // no child lives
    EXPECT_FALSE(sick->IsDisabled());
    EXPECT_EQ(sick->Flags & OSTRAK_DIARY_COVERED, static_cast<uint32_t>(OSTRAK_DIARY_COVERED));
    EXPECT_NE(log.find("Day summary: GroupWounded (3 characters)"), std::string::npos) << log;
    EXPECT_EQ(Count("GroupWounded"), 1);

    // A living child keeps the child entries.
    gOstrakDiary.Clear();
    // The scene still holds the earlier dwellers; adding one with the tag is what changes the
    // outcome.
    Dweller("Kid", 0, 0, true);
    auto* stays = Add<OstrakDiaryEntryChildLonely>("Kid");
    Morning();
    EXPECT_FALSE(stays->IsDisabled());
}

// The made entries are saved with the diary; the independent Python model
// reads them back.
TEST_F(OstrakDiaryDaySummaryTest, MadeEntriesSurviveTheSavedDiary)
{
    Dweller("Ann", 2, 0);
    Dweller("Bob", 4, 0);
    Add<OstrakDiaryEntryDwellerWounded>("Ann");
    Add<OstrakDiaryEntryDwellerWounded>("Bob");
    Character("S1", 1);
    Character("S2", 1);
    Character("Civ", 4);
    Kill("S1");
    Kill("S2");
    Add<OstrakDiaryEntryItemsStolen>("Ann");
    auto* fight = Add<OstrakDiaryEntryCombat>("Ann");
    fight->OpponentName = NameString("Civ");
    fight->DwellerInitiated = true;
    Night();
    Morning();
    // Six originals, then the killings group and the beating from Night and the wounded group from
    // Morning.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 9);

    // With a null buffer Capture only returns the size needed; the second call writes and must
    // report the same size.
    const uint32_t size = gOstrakDiary.Capture(nullptr);
    std::string bytes(size, '\0');
    ASSERT_EQ(gOstrakDiary.Capture(&bytes[0]), size);
    const std::string dir = TestSupport::MakeTempDir("daysummary");
    // With an empty directory name the path below would point to the root of the file system.
    ASSERT_FALSE(dir.empty());
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the script opens it.
    std::ofstream(dir + "/diary.bin", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    int status = -1;
    const std::string parsed = TestSupport::RunTestScript("diary_model.py", "parse " + dir + "/diary.bin", &status);
    // Removed before the status is checked, so a failed parse leaves no directory behind.
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << parsed;
    // Names appear newest first here too, and level 4 is Bob's, the higher of 2 and 4.
    for (const char* line : {"OstrakDiaryEntryBeatAndItemsStolen", "character=Civ value=0.0",
                             "OstrakDiaryEntryGroupCharacterKilled", "morale=1 names=S2,S1",
                             "OstrakDiaryEntryGroupWounded", "names=Bob,Ann level=4"})
        EXPECT_NE(parsed.find(line), std::string::npos) << line << "\n" << parsed;

    OstrakDiary copy;
    ASSERT_TRUE(copy.Apply(bytes.data(), size));
    ASSERT_EQ(copy.GetEntryCount(), 9);
    int visible = 0;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ(copy.GetEntry(i)->GetClassName(), gOstrakDiary.GetEntry(i)->GetClassName());
        // The flags include the disabled bit, so originals hidden by the summary stay hidden after
        // loading.
        EXPECT_EQ(copy.GetEntry(i)->Flags, gOstrakDiary.GetEntry(i)->Flags);
        visible += copy.GetEntry(i)->IsDisabled() ? 0 : 1;
    }
    // All six originals are folded away; the three made entries are what the player would still
    // see.
    EXPECT_EQ(visible, 3);
}
}  // namespace
