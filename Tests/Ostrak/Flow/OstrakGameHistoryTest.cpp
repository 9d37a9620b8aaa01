// The profile's game history and game log: the 100-game limit, the rating
// prompts, the log's eviction and best-record rules, and both records as the
// game writes them, read by the independent reader in
// Tests/scripts/ostrak_profile_history_records.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Memory.h"
#include "iPhone/RatePrompt.h"
#include "Ostrak/Flow/OstrakGameHistoryProfileData.h"
#include "Ostrak/Flow/OstrakGameLogProfileData.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::CountOccurrences;

// An empty argument reaches NameString as a null pointer, so a caller leaves a name out by passing
// "".
OstrakGameSetupInfo Info(const std::string& scenario, const std::string& pack, const std::string& timeline = "")
{
    OstrakGameSetupInfo info;
    info.ScenarioName = NameString(scenario.empty() ? nullptr : scenario.c_str());
    info.LocationPackName = NameString(pack.empty() ? nullptr : pack.c_str());
    info.TimelineName = NameString(timeline.empty() ? nullptr : timeline.c_str());
    return info;
}

// Sets only what the log's rules look at; the location pack and the additional data are filled in
// by the test that needs them.
OstrakPlaythroughInfo Play(const std::string& scenario, uint32_t days, bool finished, bool survived = false)
{
    OstrakPlaythroughInfo p;
    p.ScenarioName = NameString(scenario.c_str());
    p.DaysSurvived = days;
    p.Finished = finished;
    p.SurvivedTheWar = survived;
    return p;
}

// A log of 100 records of different scenarios, with "A" at 0 and 5.
void FillLog(OstrakGameLogProfileData& log, const OstrakPlaythroughInfo& first, const OstrakPlaythroughInfo& sixth)
{
    log.Reset();
    // Each record's days equal its starting position, so after a removal the days tell where a
    // record came from.
    for (int i = 0; i < 100; ++i)
        log.Playthroughs.Add(Play("S" + std::to_string(i), uint32_t(i), false));
    log.Playthroughs[0] = first;
    log.Playthroughs[5] = sixth;
}

// Accepts the history or the log and nothing else: whatever is not a history is cast to the log
// without a check.
std::string WriteRecord(RTTIPropertiesBase& record, const std::string& dir, const char* file)
{
    uint32_t size = 0;
    char* bytes = nullptr;
    if (auto* history = dynamic_cast<OstrakGameHistoryProfileData*>(&record))
        bytes = history->Serialize(size);
    else
        bytes = static_cast<OstrakGameLogProfileData&>(record).Serialize(size);
    const std::string path = dir + "/" + file;
    // The size is passed along because the record holds zero bytes. The string copies the buffer,
    // which belongs to the caller and is released with MemoryFree afterwards.
    TestSupport::WriteFile(path, std::string(bytes, size));
    MemoryFree(bytes);
    return path;
}
}  // namespace

// Adds one game more than the limit, then checks which one was dropped, the count by pack, the
// printout and when a day records a game.
TEST(OstrakGameHistoryTest, HundredGamesAndThePrintout)
{
    OstrakGameHistoryProfileData history;
    // Games T0 to T100 are added and the oldest, T0, is dropped. Pack0 goes to the multiples of 3
    // from 0 to 99, which are 34 games; without T0 there are 33.
    for (int i = 0; i < 101; ++i)
        history.AddGame(Info("", "Pack" + std::to_string(i % 3), "T" + std::to_string(i)));
    ASSERT_EQ(history.GameInfoHistory.Size(), 100);
    EXPECT_STREQ(history.GameInfoHistory[0].TimelineName.GetText(), "T1");
    EXPECT_STREQ(history.GameInfoHistory[99].TimelineName.GetText(), "T100");
    EXPECT_EQ(history.CountGamesWithLocationPack(NameString("Pack0")), 33);
    EXPECT_EQ(history.CountGamesWithLocationPack(NameString("Never")), 0);
    const std::string printed = TestSupport::Stderr([&] { history.Print(); });
    EXPECT_EQ(CountOccurrences(printed, "=== === === === === === GAME HISTORY === === === === === ==="), 1);
    EXPECT_EQ(CountOccurrences(printed, "Played [100] Games"), 1);
    // One separator for each of the 100 games and one more.
    EXPECT_EQ(CountOccurrences(printed, "=== === === === === === === ==== === === === === === === ==="), 101);
    EXPECT_EQ(CountOccurrences(printed, "Timeline:      [T100]"), 1);

    // Only day 0 records the game, and only a game with some name.
    OstrakGameHistoryProfileData days;
    // Neither call may record anything: the first has a pack but the wrong day, the second the
    // right day but only a scenario name. A pack name on day 0 is enough.
    days.OnDayBegin(3, Info("", "P"));
    days.OnDayBegin(0, Info("OnlyScenario", ""));
    EXPECT_EQ(days.GameInfoHistory.Size(), 0);
    days.OnDayBegin(0, Info("", "P"));
    EXPECT_EQ(days.GameInfoHistory.Size(), 1);
}

// The prompts are remembered in the profile's flag and not per game, so a second game through the
// same days asks nothing.
TEST(OstrakGameHistoryTest, RatingPromptOnceOnDaySevenAndOnceOnDayTwelve)
{
    OstrakGameHistoryProfileData history;
    // The prompt counter belongs to the whole process, so only the difference from this value is
    // checked.
    const uint32_t before = RatePrompt::GetPromptCount();
    // Two games reaching every day up to 14.
    for (int game = 0; game < 2; ++game)
        for (uint32_t day = 0; day <= 14; ++day)
            history.CheckRatePrompt(day);
    EXPECT_EQ(RatePrompt::GetPromptCount() - before, 2u);
    // Two bits are set, one for each prompt already given.
    EXPECT_EQ(history.iRateFlag, 3u);
    // A profile that already asked on day 7 asks only on day 12.
    OstrakGameHistoryProfileData asked;
    asked.iRateFlag = OstrakGameHistoryProfileData::RATE_FLAG_DAY_7;
    asked.CheckRatePrompt(7);
    asked.CheckRatePrompt(12);
    // Two prompts from the first profile and one from this one, since its day 7 was already
    // marked.
    EXPECT_EQ(RatePrompt::GetPromptCount() - before, 3u);
}

// To make room in a full log, one of two records of the same scenario goes. A finished one is kept
// over an unfinished one, even with 2 days against 30; otherwise the one with more days stays.
// Without a repeated scenario nothing is dropped and the log grows to 101.
TEST(OstrakGameLogTest, AFullLogDropsOneRecordOfARepeatedScenario)
{
    struct Case
    {
        OstrakPlaythroughInfo First, Sixth;
        const char* Removed;  // the position that goes
        int Size;
    } cases[] = {
        {Play("A", 12, false), Play("A", 30, false), "first", 100},
        {Play("A", 40, false), Play("A", 30, false), "sixth", 100},
        {Play("A", 2, true), Play("A", 30, false), "sixth", 100},
        {Play("A", 50, false), Play("A", 3, true), "first", 100},
        {Play("X", 1, false), Play("Y", 1, false), "none", 101},
    };
    for (const Case& c : cases)
    {
        OstrakGameLogProfileData log;
        FillLog(log, c.First, c.Sixth);
        log.AddPlaythrough(Info("New", "P"));
        // Dropping one and adding one keeps the size at 100.
        ASSERT_EQ(log.Playthroughs.Size(), c.Size) << c.Removed;
        EXPECT_STREQ(log.Playthroughs.Last().ScenarioName.GetText(), "New");
        EXPECT_EQ(log.Playthroughs.Last().DaysSurvived, 0u);
        // Held as a string so that the comparisons below compare text and not pointers.
        const std::string removed = c.Removed;
        if (removed == "first")
        {
            // With position 0 gone, all later records move down by one, so the former sixth is now
            // at index 4.
            EXPECT_EQ(log.Playthroughs[4].DaysSurvived, c.Sixth.DaysSurvived);  // S1..S4, then the sixth
        }
        else if (removed == "sixth")
        {
            EXPECT_EQ(log.Playthroughs[0].DaysSurvived, c.First.DaysSurvived);
            EXPECT_EQ(log.Playthroughs[5].DaysSurvived, 6u);  // S6 moved forward
        }
    }
}

// The search has its own ranking, which differs from the one for dropping records: a survived war
// comes first, and otherwise the days decide.
TEST(OstrakGameLogTest, BestRecordAndEmptyLogs)
{
    OstrakGameLogProfileData log;
    log.Playthroughs.Add(Play("A", 20, false));
    log.Playthroughs.Add(Play("A", 8, true));
    log.Playthroughs.Add(Play("B", 99, false));
    log.Playthroughs.Add(Play("A", 25, false));
    // Among the "A" records 25 days wins over 20 and over the finished game of 8 days; the 99 days
    // belong to "B". The address is taken anew for each check, since adding a record may move the
    // array.
    EXPECT_EQ(log.FindFinishedPlaythrough(NameString("A")), &log.Playthroughs[3]);
    log.Playthroughs.Add(Play("A", 1, true, true));
    // One day with the war survived outranks 25 days without.
    EXPECT_EQ(log.FindFinishedPlaythrough(NameString("A")), &log.Playthroughs[4]);
    EXPECT_EQ(log.FindFinishedPlaythrough(NameString("Never")), nullptr);

    // An empty log gets a record before the days or the ending are set.
    OstrakGameLogProfileData empty;
    empty.SetDaysSurvived(6);
    ASSERT_EQ(empty.Playthroughs.Size(), 1);
    EXPECT_EQ(empty.Playthroughs[0].DaysSurvived, 6u);
    OstrakGameLogProfileData ended;
    ended.FinishPlaythrough(true);
    ASSERT_EQ(ended.Playthroughs.Size(), 1);
    EXPECT_TRUE(ended.Playthroughs[0].Finished);
    EXPECT_TRUE(ended.Playthroughs[0].SurvivedTheWar);
}

// Checks the written form from both sides: a separate script reads what the game wrote, and the
// game reads what the script wrote. Reading back with the game's own code alone would miss an
// error made the same way in both directions.
TEST(OstrakGameHistoryTest, RecordsAsWrittenReadByAnIndependentReader)
{
    const std::string dir = TestSupport::MakeTempDir("historyrecords");
    ASSERT_FALSE(dir.empty());
    OstrakGameHistoryProfileData history;
    history.RelevantGamesCount = 7;
    history.AddGame(Info("", "Pack", "Timeline"));
    // Info does not fill this name, so it is set on the stored game directly.
    history.GameInfoHistory[0].InitialDwellerSetName = NameString("Family");
    history.iRateFlag = 2;
    history.AnniversaryInfo = true;
    const std::string historyPath = WriteRecord(history, dir, "history.bin");
    const std::string bytes = TestSupport::ReadFile(historyPath);
    ASSERT_GE(bytes.size(), 8u);
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first one.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x0D\xD0\xAD\xDE\x02\x00\x00\x00", 8));
    int status = -1;
    // The empty field between Pack and Family is the scenario, which Info left out.
    EXPECT_EQ(TestSupport::RunTestScript("ostrak_profile_history_records.py", "history " + historyPath, &status),
              "version\t2\nRelevantGamesCount\t7\ncount\t1\ngame\tTimeline,Pack,,Family\niRateFlag\t2\n"
              "AnniversaryInfo\t1\nend\t0\n");
    EXPECT_EQ(status, 0);

    OstrakGameLogProfileData log;
    log.Playthroughs.Add(Play("Alpha", 12, true, true));
    log.Playthroughs[0].LocationPackName = NameString("Pack");
    OstrakKeyValueNameString extra;
    extra.Key = NameString("K");
    extra.Value = NameString("V");
    log.Playthroughs[0].AdditionalData.Add(extra);
    log.Playthroughs.Add(Play("Beta", 3, false));
    const std::string logPath = WriteRecord(log, dir, "log.bin");
    // Beta has neither a pack nor additional data, so those fields must be written as empty and
    // not skipped.
    EXPECT_EQ(TestSupport::RunTestScript("ostrak_profile_history_records.py", "log " + logPath, &status),
              "play\tAlpha,Pack,12,1,1,K=V\nplay\tBeta,,3,0,0,\nend\t0\n");

    // A version-1 history loads without AnniversaryInfo; both read back.
    const std::string oldPath = dir + "/history1.bin";
    // In this mode the script writes the file instead of reading it; the next lines load the
    // result.
    TestSupport::RunTestScript("ostrak_profile_history_records.py", "history1 " + oldPath, &status);
    ASSERT_EQ(status, 0);
    const std::string old = TestSupport::ReadFile(oldPath);
    OstrakGameHistoryProfileData loaded;
    // Set to true beforehand, so that false after loading shows that the load resets a field the
    // old version lacks.
    loaded.AnniversaryInfo = true;
    ASSERT_TRUE(loaded.Deserialize(old.data(), uint32_t(old.size())));
    EXPECT_FALSE(loaded.AnniversaryInfo);
    EXPECT_EQ(loaded.RelevantGamesCount, 3);
    ASSERT_EQ(loaded.GameInfoHistory.Size(), 2);
    EXPECT_STREQ(loaded.GameInfoHistory[1].LocationPackName.GetText(), "PK2");
    EXPECT_EQ(loaded.iRateFlag, 1u);
    // A short record is refused and leaves an empty history.
    bool shortRead = true;
    // Two bytes are cut from the end. The object still holds the two games loaded above, so a size
    // of 0 shows that a refused load also removes the earlier content.
    TestSupport::Stderr([&] { shortRead = loaded.Deserialize(old.data(), uint32_t(old.size() - 2)); });
    EXPECT_FALSE(shortRead);
    EXPECT_EQ(loaded.GameInfoHistory.Size(), 0);
    // The log goes back through the game's own reader as well, down to the value of the additional
    // pair.
    OstrakGameLogProfileData reread;
    const std::string logBytes = TestSupport::ReadFile(logPath);
    ASSERT_TRUE(reread.Deserialize(logBytes.data(), uint32_t(logBytes.size())));
    ASSERT_EQ(reread.Playthroughs.Size(), 2);
    EXPECT_STREQ(reread.Playthroughs[0].AdditionalData[0].Value.GetText(), "V");
    TestSupport::RemoveTree(dir);
}
