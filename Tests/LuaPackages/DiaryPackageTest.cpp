// The diary through the game package's real tolua++ bindings: the script
// functions of gOstrakDiary with their defaults, texts becoming names.
#include <gtest/gtest.h>

#include <string>

#include "LuaPackages/LuaBindings.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Writes diary entries from Lua, then reads them both as C++ objects and through the script
// queries. The diary and the current day are globals: the tests set the day by hand, because day
// distances are measured from it, and the fixture clears the diary and restores the day
// afterwards.
class DiaryPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        SavedDay = gOstrakGlobalState.CurrentDay;
        gOstrakDiary.Clear();
        // Comes after the base SetUp, so the bindings are opened for this test's own Lua state.
        gOstrakGameDelegate.OpenScriptBindings();
    }
    void TearDown() override
    {
        gOstrakDiary.Clear();
        gOstrakGlobalState.CurrentDay = SavedDay;
        LuaPackageTest::TearDown();
    }
    uint32_t SavedDay = 0;
};

TEST_F(DiaryPackageTest, ScriptFunctionsLogAndQuery)
{
    gOstrakGlobalState.CurrentDay = 2;
    // The first call leaves out the last two arguments to show their defaults, texts shown and
    // flags 0; the second passes both. Joining without an answer counts as not accepted.
    MustRun("gOstrakDiary:LogPlainText('Notes/Title', 'Notes/Text')\n"
            "gOstrakDiary:LogPlainText('Notes/Hidden', 'Notes/Text', false, 2)\n"
            "gOstrakDiary:LogCharacterJoinShelter(nil)\n"
            "gOstrakDiary:LogQuestEvent('Quests', 'FoundMap')\n"
            "gOstrakDiary:PrintEntries()\n");
    // Five calls but three entries: neither the quest event nor PrintEntries adds one here.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 3);
    // The casts are unchecked and rely on entries keeping the order in which they were logged.
    const auto* shown = static_cast<const OstrakDiaryEntryPlainText*>(gOstrakDiary.GetEntry(0));
    EXPECT_TRUE(shown->ShowTexts);
    EXPECT_EQ(shown->Flags, 0u);
    const auto* hidden = static_cast<const OstrakDiaryEntryPlainText*>(gOstrakDiary.GetEntry(1));
    EXPECT_FALSE(hidden->ShowTexts);
    EXPECT_EQ(hidden->Flags, 2u);
    const auto* join = static_cast<const OstrakDiaryEntryCharacterJoinShelter*>(gOstrakDiary.GetEntry(2));
    EXPECT_FALSE(join->Accepted);
    EXPECT_STREQ(join->GetSubId(), "Rejected");

    gOstrakGlobalState.CurrentDay = 5;
    // Logged on day 2 and asked on day 5: 5 - 2 = 3.
    EXPECT_EQ(Number("gOstrakDiary:GetDaysFromEvent('Notes/Title', 'Notes/Text')"), 3);
    // -1 stands for an event that was never logged, which keeps it apart from 0, an event of
    // today.
    EXPECT_EQ(Number("gOstrakDiary:GetDaysFromEvent('DwellerDied', '')"), -1);
    EXPECT_EQ(String("tostring(gOstrakDiary:HasKilledCharacter('X'))"), "false");
    EXPECT_EQ(String("tostring(gOstrakDiary:HasFulfilledCharacterRequest('X'))"), "false");
    // No visit, attack or trigger was logged, so each of these queries must answer -1.
    for (const char* query : {"GetLocationLastVisitedDay('Harbour')", "GetLocationFirstVisitedDay('Harbour')",
                              "GetDaysSinceLocationLastVisited('Harbour')",
                              "GetDaysSinceLocationFirstVisited('Harbour')", "GetDaysSinceDwellerWasAttacked('')",
                              "GetDaysSinceCharacterWasAttacked('Bandit')",
                              "GetDaysSinceCharacterEnteredTrigger('Ann', 'Door')",
                              "GetDaysSinceDwellerEnteredTrigger('Door')"})
        EXPECT_EQ(Number(std::string("gOstrakDiary:") + query), -1) << query;
}
}  // namespace
