// The day-log line of a dweller from its parameter levels, and the end log's
// choice of entries and fates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Support/TestFiles.h"
#include "OstrakDiaryTestSupport.h"

namespace
{
// Answers the personal-record question with the name "Ann", female.
class NameProbe : public OstrakComponent
{
public:
    explicit NameProbe(OstrakComponentConfig* config) : OstrakComponent(config)
    {
        EventList.Add(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE);
    }
    const char* GetClassName() const override { return "NameProbe"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id != OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
            return;
        // The caller owns the record and this fills it in place. The custom name is emptied first,
        // so that nothing already in it stays in front of "Ann".
        auto* info = static_cast<OstrakPersonalInfo*>(data);
        info->IsMale = false;
        info->CustomName.Reset();
        for (char c : std::string("Ann"))
            info->CustomName.Add(uint16_t(c));
    }
};
// Turns each zero unit into '|', so the terminator can be seen and compared: a finished line ends
// in '|', while an untouched output stays "". The cast suits the plain ASCII texts used here.
std::string Narrow(const DynArray<char16_t>& text)
{
    std::string out;
    for (char16_t unit : text)
        out += unit ? static_cast<char>(unit) : '|';
    return out;
}

// Builds what a day-log line needs: compiled strings from a script, a string manager of its own,
// and one dweller who answers with the name Ann. The tests add parameters and texts, then compare
// the result of Line.
class OstrakDayLogLineTest : public DiaryTestState
{
protected:
    void SetUp() override
    {
        DiaryTestState::SetUp();
        Dir = TestSupport::MakeTempDir("daylog");
        ASSERT_FALSE(Dir.empty());
        int status = -1;
        TestSupport::RunTestScript("day_log_strings.py", Dir, &status);
        ASSERT_EQ(status, 0);
        // Earlier mounts are dropped and the new directory mounted before LoadCompiled runs, so
        // the strings come from the files the script has just written.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("Common", Dir.c_str()));
        Previous = gStringManager;
        Manager = new StringManager();
        Manager->LoadCompiled();
        gStringManager = Manager;
        // Hides what the entity manager prints while it starts. The capture has to end again here,
        // since googletest allows one stderr capture at a time and Line opens its own.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("Chars/Probe");
        Dweller = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Dweller->GetHost().AddComponent(new NameProbe(nullptr));
        // Today is day 5 in all these tests; a parameter given another change day counts as
        // unchanged today.
        gOstrakGlobalState.CurrentDay = 5;
        gOstrakDiaryConfig.Clear();
        gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 0;
        // These three names are the parameters looked at, even when the dweller lacks one: the
        // first test finds a log line for Tired at level 0 without ever adding it.
        for (const char* name : {"Hungry", "Wounded", "Tired"})
            gOstrakDiaryConfig.SignificantParamNames.Add(NameString(name));
    }
    void TearDown() override
    {
        gOstrakDiaryConfig.Clear();
        gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 0;
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        OstrakItemEntity::GetRefreshList().Reset();
        // The global pointer goes back to the earlier manager before this one is deleted, so it
        // never points at a freed object.
        gStringManager = Previous;
        delete Manager;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
        DiaryTestState::TearDown();
    }
    // Level today, level before today's change, day of the change.
    void Param(const char* name, int32_t level, int32_t previous, int32_t day)
    {
        OstrakItemParameterEntry entry;
        entry.Name = NameString(name);
        entry.Level = level;
        entry.PreviousLevel = previous;
        entry.LevelChangeDay = day;
        Dweller->Parameters.Add(entry);
    }
    // Appends without looking for an entry of the same parameter and level. Duplicates therefore
    // stay in the order they were added, which the first-and-last-match test depends on.
    static void Text(const char* param, uint32_t level, const char* main, const char* more, bool persistent)
    {
        OstrakDiaryDwellerParamLevelConfig text;
        text.ParamName = NameString(param);
        text.Level = level;
        text.MainLocalizedText = NameString(main);
        text.AppendingLocalizedText = NameString(more);
        text.Persistent = persistent;
        gOstrakDiaryConfig.DwellerParamLevels.Add(text);
    }
    std::string Line(std::string* log = nullptr)
    {
        DynArray<char16_t> out;
        testing::internal::CaptureStderr();
        gOstrakDiaryConfig.BuildDayLogParamText(*Dweller, out);
        // Console output still waiting is flushed before the capture ends; otherwise the [DAY LOG]
        // lines could be missing from the text handed back.
        GameConsole::Flush();
        const std::string printed = testing::internal::GetCapturedStderr();
        if (log)
            *log = printed;
        return Narrow(out);
    }

    std::string Dir;
    StringManager* Manager = nullptr;
    StringManager* Previous = nullptr;
    OstrakItemEntityTemplate Template;
    OstrakItemEntity* Dweller = nullptr;
};

TEST_F(OstrakDayLogLineTest, ACriticalStateReplacesEverything)
{
    // Hungry rose from 1 to 3 today and Wounded has been at 3 since day 2. Two parameters share
    // the top level, which meets the minimum of 2 set below.
    Param("Hungry", 3, 1, 5);
    Param("Wounded", 3, 3, 2);
    Text("Hungry", 3, "DayLog/HungryMain", "DayLog/HungryMore", true);
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 2;
    // Two critical texts are offered, for levels 2 and 3. The dweller's level 3 must pick the
    // second, and the ordinary hunger text must not appear beside it.
    gOstrakDiaryConfig.CriticalStateSpecialTexts.Add({2, NameString("DayLog/Cleared2")});
    gOstrakDiaryConfig.CriticalStateSpecialTexts.Add({3, NameString("DayLog/Critical3")});
    std::string log;
    EXPECT_EQ(Line(&log), "Ann is in a bad way.|");
    EXPECT_NE(log.find("[DAY LOG] [5]"), std::string::npos) << log;
    EXPECT_NE(log.find("[DAY LOG] Param [Hungry] day [5] prevlvl [1]"), std::string::npos) << log;
    // An earlier change counts as no change: the previous level is today's.
    EXPECT_NE(log.find("[DAY LOG] Param [Wounded] day [2] prevlvl [3]"), std::string::npos) << log;
    EXPECT_NE(log.find("[DAY LOG] Param [Tired] day [0] lvl [0]"), std::string::npos) << log;

    // One parameter short of the minimum: no critical state.
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 3;
    // With the critical state gone, the hunger text for level 3 speaks, as hunger rose today.
    EXPECT_EQ(Line(), "Ann is hungry.|");
}

TEST_F(OstrakDayLogLineTest, TheClearedTextOfYesterdaysLevelStandsAlone)
{
    // Hunger fell from 2 to 1 today while the wound stayed at 1, so the top level went from 2
    // yesterday to 1 today.
    Param("Hungry", 1, 2, 5);
    Param("Wounded", 1, 1, 3);
    Text("Hungry", 1, "DayLog/HungryMain", "DayLog/HungryMore", true);
    // Nine cannot be reached with three significant parameters, which keeps the critical state out
    // of this test.
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 9;
    gOstrakDiaryConfig.ParamsLevelClearedTexts.Add({2, NameString("DayLog/Cleared2")});
    EXPECT_EQ(Line(), "Ann feels better.|");
    // Nothing for level 2 to clear: the main text.
    gOstrakDiaryConfig.ParamsLevelClearedTexts[0].Level = 3;
    // Hunger did not rise today, so the main text appears here because its entry is persistent.
    EXPECT_EQ(Line(), "Ann is hungry.|");
}

TEST_F(OstrakDayLogLineTest, MainAndAppendingTextsComeFromTwoParameters)
{
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 9;
    // Each row gives the levels of today and before for hunger and wounds. Tiredness has one
    // number because it is entered as unchanged since day 1.
    const struct
    {
        int32_t Hungry, HungryBefore, Wounded, WoundedBefore, Tired;
        const char* Expected;
    } cases[] = {
        // Both rose today to level 2: the first gives the main text, the next the appending one.
        {2, 1, 2, 0, 0, "Ann is hungry. and wounded|"},
        // Wounded is the top; hunger at 1 appends.
        {1, 0, 2, 0, 0, "Ann is wounded. and hungry|"},
        // Hunger at the top did not rise and is not persistent: only an appending text.
        {2, 2, 1, 0, 0, " and wounded|"},
        // Nothing rose, only the persistent tiredness appends.
        {2, 2, 0, 0, 1, " and tired|"},
        // Nobody above level 0.
        {0, 0, 0, 0, 0, ""},
    };
    Text("Hungry", 2, "DayLog/HungryMain", "DayLog/HungryMore", false);
    Text("Hungry", 1, "DayLog/HungryMain", "DayLog/HungryMore", false);
    Text("Wounded", 2, "DayLog/WoundedMain", "DayLog/WoundedMore", false);
    Text("Wounded", 1, "DayLog/WoundedMain", "DayLog/WoundedMore", false);
    // Tiredness has no main text, and it is the one persistent entry, so it can append without
    // having risen.
    Text("Tired", 1, "", "DayLog/TiredMore", true);
    for (const auto& c : cases)
    {
        // The dweller is shared by all rows, so the parameters of the row before must go first.
        Dweller->Parameters.Reset();
        Param("Hungry", c.Hungry, c.HungryBefore, 5);
        Param("Wounded", c.Wounded, c.WoundedBefore, 5);
        Param("Tired", c.Tired, c.Tired, 1);
        EXPECT_EQ(Line(), c.Expected) << c.Hungry << c.Wounded << c.Tired;
    }
}

TEST_F(OstrakDayLogLineTest, TheMainTextTakesTheFirstMatchAndTheAppendingTheLast)
{
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 9;
    Param("Hungry", 2, 0, 5);
    Param("Wounded", 2, 0, 5);
    // Both parameters rose to 2, so Hungry gives the main text and Wounded the appending one. Each
    // has two entries for that level: taking the last main text or the first appending one would
    // change the line.
    Text("Hungry", 2, "DayLog/HungryMain", "", false);
    Text("Hungry", 2, "DayLog/WoundedMain", "", false);
    Text("Wounded", 2, "", "DayLog/TiredMore", false);
    Text("Wounded", 2, "", "DayLog/WoundedMore", false);
    EXPECT_EQ(Line(), "Ann is hungry. and wounded|");
    // A level-0 critical text with the minimum 0 speaks for a dweller who is well.
    Dweller->Parameters.Reset();
    // With no parameters the level is 0 and none are counted, which still meets a minimum of 0, so
    // the critical text for level 0 is used.
    gOstrakDiaryConfig.MinUniqueParamsForCriticalState = 0;
    gOstrakDiaryConfig.CriticalStateSpecialTexts.Add({0, NameString("DayLog/Cleared2")});
    EXPECT_EQ(Line(), "Ann feels better.|");
}
}  // namespace

namespace
{
// Sets all size settings to zero, which gives a budget and a child quota of 0, so a test turns on
// just the part it is about.
class OstrakEndLogTest : public DiaryTestState
{
protected:
    void SetUp() override
    {
        DiaryTestState::SetUp();
        gOstrakDiaryConfig.EndLogMinEntries = 0;
        gOstrakDiaryConfig.EndLogMaxEntries = 0;
        gOstrakDiaryConfig.EndLogDaysToChildEventsRatio = 0.0f;
        gOstrakDiaryConfig.EndLogEntriesFactorExp = 0.0f;
        gOstrakDiaryConfig.EndLogEntriesFactorMul = 0.0f;
        gOstrakDiaryConfig.EndLogEntriesFactorAdd = 0.0f;
    }
    void TearDown() override
    {
        // A freshly made configuration supplies the default values, and just the six fields
        // changed in SetUp are put back.
        OstrakDiaryConfig defaults;
        gOstrakDiaryConfig.EndLogMinEntries = defaults.EndLogMinEntries;
        gOstrakDiaryConfig.EndLogMaxEntries = defaults.EndLogMaxEntries;
        gOstrakDiaryConfig.EndLogDaysToChildEventsRatio = defaults.EndLogDaysToChildEventsRatio;
        gOstrakDiaryConfig.EndLogEntriesFactorExp = defaults.EndLogEntriesFactorExp;
        gOstrakDiaryConfig.EndLogEntriesFactorMul = defaults.EndLogEntriesFactorMul;
        gOstrakDiaryConfig.EndLogEntriesFactorAdd = defaults.EndLogEntriesFactorAdd;
        DiaryTestState::TearDown();
    }
    // Entries are logged in day order; each names itself in its sub-id.
    template <class Entry>
    Entry* Add(uint32_t day, Entry* entry)
    {
        // Replaces the day the entry took from the clock when it was made; the end log works from
        // this one.
        entry->Day = day;
        testing::internal::CaptureStderr();
        gOstrakDiary.AddEntry(entry, true);
        testing::internal::GetCapturedStderr();
        return entry;
    }
    OstrakDiaryEntryQuest* Quest(uint32_t day, const char* id, bool child)
    {
        // The event's kind and sub id match the entry's title and description below, which is how
        // the entry finds it. A child text on the event is what makes the entry a child event.
        OstrakStoryEventConfigEntry* event = AddEvent("Story", id, 0, nullptr);
        event->EndLogLocalizedTitle = NameString("End/Title");
        if (child)
            event->EndLogChildLocalizedText = NameString("End/Child");
        auto* entry = new OstrakDiaryEntryQuest();
        entry->Title = NameString("Story");
        entry->Description = NameString(id);
        return Add(day, entry);
    }
    OstrakDiaryEntry* Death(uint32_t day) { return Add(day, new OstrakDiaryEntryDwellerDied()); }
    OstrakDiaryEntry* Trauma(uint32_t day, const char* what)
    {
        auto* entry = new OstrakDiaryEntryTraumaEffect();
        entry->Description = NameString(what);
        return Add(day, entry);
    }
    OstrakDiaryEntry* Stamp(uint32_t day, uint32_t kind)
    {
        auto* entry = new OstrakDiaryEntryStamp();
        entry->Type = kind;
        return Add(day, entry);
    }
    // Returns the chosen entries as pointers, so the tests compare which entries were picked and
    // in what order, not their contents. The entries still belong to the diary.
    static std::vector<const OstrakDiaryEntry*> EndLog()
    {
        DynArray<OstrakDiaryEntry*> out;
        gOstrakDiary.BuildEndLog(out);
        return std::vector<const OstrakDiaryEntry*>(out.begin(), out.end());
    }
};

TEST_F(OstrakEndLogTest, TheSizeFollowsTheDaysPowerWithinItsBounds)
{
    OstrakDiaryConfig& c = gOstrakDiaryConfig;
    // The budget is Mul * LastDay^Exp + Add, held between Min and Max. For day 16 in the first row
    // this is 3 * 4 + 1 = 13, cut to 10. The child quota is the days times the ratio, rounded up:
    // 16 * 0.2 = 3.2 gives 4.
    const struct
    {
        float Exp, Mul, Add, Ratio;
        uint32_t Min, Max;
        int32_t LastDay, Budget, ChildQuota;
    } cases[] = {
        {0.5f, 3.0f, 1.0f, 0.2f, 5, 10, 16, 10, 4},  // N 13 above the maximum
        {0.5f, 3.0f, 1.0f, 0.2f, 5, 20, 16, 13, 4},
        {0.0f, 0.0f, 0.0f, 0.2f, 5, 8, 1, 5, 1},     // the minimum for a one-day game
        {1.0f, 0.5f, 0.0f, 0.5f, 0, 9, 4, 2, 2},
    };
    for (const auto& k : cases)
    {
        c.EndLogEntriesFactorExp = k.Exp;
        c.EndLogEntriesFactorMul = k.Mul;
        c.EndLogEntriesFactorAdd = k.Add;
        c.EndLogDaysToChildEventsRatio = k.Ratio;
        c.EndLogMinEntries = k.Min;
        c.EndLogMaxEntries = k.Max;
        // Neither -1 is an expected result, so a value left unwritten would fail the checks.
        int32_t budget = -1, quota = -1;
        c.GetEndLogSize(k.LastDay, budget, quota);
        EXPECT_EQ(budget, k.Budget) << k.LastDay << " " << k.Max;
        EXPECT_EQ(quota, k.ChildQuota) << k.LastDay;
    }
}

TEST_F(OstrakEndLogTest, AChildQuotaOfTwoTakesTheFirstAndTheLast)
{
    gOstrakDiaryConfig.EndLogDaysToChildEventsRatio = 0.5f;  // 4 days: quota 2, budget 0
    OstrakDiaryEntry* a = Quest(1, "A", true);
    Quest(2, "B", true);
    Quest(3, "C", true);
    OstrakDiaryEntry* d = Quest(4, "D", true);
    // B and C fall out: the two places go to the ends of the list, and a budget of 0 leaves no
    // room for them as ordinary events.
    const std::vector<const OstrakDiaryEntry*> expected = {a, d};
    EXPECT_EQ(EndLog(), expected);
}

TEST_F(OstrakEndLogTest, DeathsAndASuicideFillABudgetOfThreeWithoutTheVictory)
{
    // Equal bounds fix the budget at 3 whatever the number of days.
    gOstrakDiaryConfig.EndLogMinEntries = 3;
    gOstrakDiaryConfig.EndLogMaxEntries = 3;
    Quest(1, "Ordinary", false);
    OstrakDiaryEntry* first = Death(2);
    OstrakDiaryEntry* suicide = Trauma(3, "Suicide");
    Trauma(3, "Hangover");  // no end-log text: not a candidate
    Quest(4, "Other", false);
    OstrakDiaryEntry* second = Death(5);
    Stamp(6, OSTRAK_DIARY_VICTORY);
    // Two deaths and the suicide use up the whole budget, so neither the ordinary quests nor the
    // victory get in. The order is that of the diary.
    const std::vector<const OstrakDiaryEntry*> expected = {first, suicide, second};
    EXPECT_EQ(EndLog(), expected);
}

TEST_F(OstrakEndLogTest, ABudgetLeftTakesOrdinaryEventsAndEndsWithTheVictory)
{
    gOstrakDiaryConfig.EndLogMinEntries = 3;
    gOstrakDiaryConfig.EndLogMaxEntries = 3;
    // A fixed seed makes the random choice of ordinary events repeatable. The checks below still
    // hold whichever two of the quests are drawn.
    gRandomSeed.Init(7);
    OstrakDiaryEntry* death = Death(1);
    Quest(2, "One", false);
    Quest(2, "One", false);  // equivalent to the one before: never a candidate
    Quest(3, "Two", false);
    Quest(4, "Three", false);
    OstrakDiaryEntry* victory = Stamp(5, OSTRAK_DIARY_VICTORY);
    const std::vector<const OstrakDiaryEntry*> log = EndLog();
    // The death and two quests fill the budget of 3; the victory comes on top as the fourth entry.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), death);
    EXPECT_EQ(log.back(), victory);
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i]->GetKind(), OSTRAK_DIARY_QUEST);
    EXPECT_NE(log[1], log[2]);
    // The drawn events must come out in day order, not in the order they were drawn.
    EXPECT_LE(log[1]->Day, log[2]->Day);
    // An empty diary has no end log.
    gOstrakDiary.Clear();
    EXPECT_TRUE(EndLog().empty());
}

TEST_F(OstrakEndLogTest, FatesListTheWarsEndFirst)
{
    OstrakDiaryEntry* death = Death(1);
    OstrakDiaryEntry* left = Trauma(2, "ProtectorLeft");
    Quest(2, "Ordinary", false);
    OstrakDiaryEntry* war1 = Add(3, new OstrakDiaryEntryWarEnded());
    OstrakDiaryEntry* war2 = Add(3, new OstrakDiaryEntryWarEnded());
    auto* ran = new OstrakDiaryEntryDwellerAngry();
    ran->RunAway = true;
    Add(3, ran);
    Add(3, new OstrakDiaryEntryDwellerAngry());  // angry, stayed: no fate
    DynArray<OstrakDiaryEntry*> fates;
    gOstrakDiary.BuildEndLogFates(fates);
    // Both war entries are from day 3 yet stand before the death of day 1. The other fates follow
    // in diary order, and the ordinary quest is not among them.
    const std::vector<const OstrakDiaryEntry*> expected = {war1, war2, death, left, ran};
    EXPECT_EQ(std::vector<const OstrakDiaryEntry*>(fates.begin(), fates.end()), expected);
}
}  // namespace
