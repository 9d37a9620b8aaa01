// The leaderboard model: the five-page window and its slides, the pages to
// fetch, the rows handed to the UI and the player's standing per board.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <cstring>
#include <string>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/LeaderboardViewer.h"
#include "Engine/UI/UITextBase.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Page starts in window order, GetPage(0) first, so one comparison shows both where the window
// stands and how far apart its pages are.
std::vector<int> FirstIndices(const LeaderboardViewer& viewer)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < LeaderboardViewer::PAGE_COUNT; ++i)
        out.push_back(viewer.GetPage(i)->FirstIndex);
    return out;
}

// Narrows each UTF-16 unit to a char, which is exact only for ASCII; the names, numbers and dashes
// compared in these tests stay within that.
std::string Text(const UITextBase& element)
{
    std::string out;
    for (const char16_t* p = element.GetText(); *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

// Fills a page as a service would: ranks from its first index.
void Fill(LeaderboardViewer::Page* page, uint32_t view, uint32_t entries)
{
    page->View = view;
    page->Loaded = true;
    page->EntryCount = entries;
    // Writes the whole pack whatever the entries argument says, so rows past the page's count hold
    // real names too. Dashes for such a row then come from a count check and not from blank data.
    for (uint32_t i = 0; i < LeaderboardViewer::ENTRIES_PER_PACK; ++i)
    {
        LeaderboardViewer::Entry& entry = page->Entries[i];
        // The cast is harmless only for a page that starts at rank 1 or above, as the pages filled
        // here do; a negative first index would wrap to a huge rank.
        entry.Rank = static_cast<uint32_t>(page->FirstIndex) + i;
        std::snprintf(entry.Name, sizeof(entry.Name), "player%u", entry.Rank);
        entry.Score = 10000 - entry.Rank;
    }
}

TEST(LeaderboardViewerTest, OpeningSetsTheViewAndResetsTheWindow)
{
    struct Case
    {
        const char* ViewName;
        uint32_t View;
        std::vector<int> Firsts;
    };
    // Page spacing follows the view and not the 50 entries per page: friends pages lie 101 ranks
    // apart (1, 102, 203), the others 100 apart (1, 101, 201). One viewer runs through the cases
    // in order, and the last case depends on that, since an unknown name leaves the view set by
    // the case before it.
    const Case cases[] = {
        {"Friends", LeaderboardViewer::VIEW_FRIENDS, {-201, -100, 1, 102, 203}},
        {"Overall", LeaderboardViewer::VIEW_OVERALL, {-199, -99, 1, 101, 201}},
        {"UserScore", LeaderboardViewer::VIEW_USERSCORE, {-199, -99, 1, 101, 201}},
        {"Unknown", LeaderboardViewer::VIEW_USERSCORE, {-199, -99, 1, 101, 201}},  // keeps the last view
    };
    LeaderboardViewer viewer;
    for (const Case& c : cases)
    {
        viewer.OpenLeaderboard(nullptr, "board", c.ViewName, 50);
        EXPECT_EQ(viewer.GetView(), c.View) << c.ViewName;
        EXPECT_EQ(FirstIndices(viewer), c.Firsts) << c.ViewName;
        EXPECT_EQ(viewer.GetEntryCount(), 50u);
        EXPECT_EQ(viewer.GetEntriesPerPage(), 50u);
        for (uint32_t i = 0; i < LeaderboardViewer::PAGE_COUNT; ++i)
        {
            EXPECT_EQ(viewer.GetPage(i)->View, LeaderboardViewer::VIEW_TOFETCH);
            EXPECT_FALSE(viewer.GetPage(i)->Loaded);
            // Until a page is loaded its count is the full pack, not the 50 entries asked for.
            EXPECT_EQ(viewer.GetPage(i)->EntryCount, LeaderboardViewer::ENTRIES_PER_PACK);
        }
    }
}

TEST(LeaderboardViewerTest, EntriesPerPageMustStayBelowAPack)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "entriesPerPage < ENTRIES_PER_PACK && \"entriesPerPage < ENTRIES_PER_PACK\""};
    LeaderboardViewer viewer;
    testing::internal::CaptureStderr();
    // 100 is the largest count that passes the strict comparison and 101 the first that fails, so
    // the pair pins the limit from both sides.
    viewer.OpenLeaderboard(nullptr, "board", "Overall", 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("ENTRIES_PER_PACK"), std::string::npos);
    testing::internal::CaptureStderr();
    viewer.OpenLeaderboard(nullptr, "board", "Overall", 101);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("entriesPerPage < ENTRIES_PER_PACK"), std::string::npos);
}

TEST(LeaderboardViewerTest, RequestsSlideTheWindowAndPublishThePageToFetch)
{
    LeaderboardViewer viewer;
    viewer.OpenLeaderboard(nullptr, "board", "Friends", 100);
    // Kept as a pointer to show that a slide moves the page objects round in the window instead of
    // making new ones.
    LeaderboardViewer::Page* recycled = viewer.GetPage(0);
    // The middle page starts at 1 and covers 101 ranks, so 150 lies one page further on. One slide
    // puts 102 to 202 in the middle. The answer is false because that page is not loaded, yet the
    // interval is stored.
    EXPECT_FALSE(viewer.RequestInterval(150, 160));
    EXPECT_EQ(FirstIndices(viewer), (std::vector<int>{-100, 1, 102, 203, 304}));
    EXPECT_EQ(viewer.GetPage(4), recycled);  // the first page came round as the last
    EXPECT_EQ(viewer.GetRequestedFirst(), 150);
    EXPECT_EQ(viewer.GetRequestedLast(), 160);
    EXPECT_EQ(viewer.GetPublishedPage(), nullptr);  // only the publishing state publishes

    viewer.State = LeaderboardViewer::STATE_PUBLISHING;
    // The window already has 150 in its middle page, so the repeated request moves nothing and
    // only publishes that page.
    EXPECT_FALSE(viewer.RequestInterval(150, 160));
    EXPECT_EQ(viewer.GetPublishedPage(), viewer.GetPage(2));

    // With the page loaded, the interval within it is answered at once.
    Fill(viewer.GetPage(2), LeaderboardViewer::VIEW_FRIENDS, 101);
    EXPECT_TRUE(viewer.RequestInterval(150, 160));
    // An interval that spans into the next page asks for that one.
    EXPECT_FALSE(viewer.RequestInterval(150, 210));
    // The loaded page ends at 202 and the interval at 210, so the window slides once more and the
    // page from 203 becomes both the middle and the published one.
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, 203);
    EXPECT_EQ(viewer.GetPublishedPage(), viewer.GetPage(2));

    // Backwards: the last page is recycled in front.
    recycled = viewer.GetPage(4);
    // -150 lies in the page from -201 to -101, four slides back from 203. The old last page goes
    // to the front on the first slide, and the other three push it on to index 3.
    EXPECT_FALSE(viewer.RequestInterval(-150, -140));
    EXPECT_EQ(FirstIndices(viewer), (std::vector<int>{-403, -302, -201, -100, 1}));
    EXPECT_EQ(viewer.GetPage(3), recycled);  // recycled by the first of four slides
}

TEST(LeaderboardViewerTest, FarJumpsRecycleEveryPageAndKeepTheRanksInRange)
{
    LeaderboardViewer viewer;
    viewer.OpenLeaderboard(nullptr, "board", "Overall", 100);
    // From 1 to 99901 is 999 steps of 100. The interval's end, 100010, belongs to the next page,
    // but the page holding 100000 is not loaded and stays in the middle.
    EXPECT_FALSE(viewer.RequestInterval(100000, 100010));
    // As 999 single slides would leave it; the first page's rank decides.
    EXPECT_EQ(FirstIndices(viewer), (std::vector<int>{99701, 99801, 99901, 100001, 100101}));
    // The largest int is cut to MAX_RANK before it is stored, and the two checks after it place
    // MAX_RANK inside the middle page.
    EXPECT_FALSE(viewer.RequestInterval(2147483647, 2147483647));
    EXPECT_EQ(viewer.GetRequestedFirst(), LeaderboardViewer::MAX_RANK);
    EXPECT_LE(viewer.GetPage(2)->FirstIndex, LeaderboardViewer::MAX_RANK);
    EXPECT_GT(viewer.GetPage(2)->FirstIndex + 100, LeaderboardViewer::MAX_RANK);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    EXPECT_FALSE(viewer.RequestInterval(-2147483647 - 1, 0));
    EXPECT_LE(viewer.GetPage(2)->FirstIndex, -LeaderboardViewer::MAX_RANK);
    // An even spacing of 100 across all five pages shows that no first index overflowed at the far
    // end.
    for (uint32_t i = 0; i + 1 < LeaderboardViewer::PAGE_COUNT; ++i)
        EXPECT_EQ(viewer.GetPage(i + 1)->FirstIndex - viewer.GetPage(i)->FirstIndex, 100);
}

TEST(LeaderboardViewerTest, UserScoreWithoutThePlayersEntryCentresOnTheTop)
{
    LeaderboardViewer viewer;
    // Set before opening; the published page checked further down relies on this state outlasting
    // OpenLeaderboard.
    viewer.State = LeaderboardViewer::STATE_PUBLISHING;
    viewer.OpenLeaderboard(nullptr, "board", "UserScore", 100);
    viewer.HasPlayerEntry = true;
    EXPECT_FALSE(viewer.RequestInterval(450, 460));
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, 401);

    // Without the player's entry the window slides back to the page of rank 1
    // and the interval is not stored.
    viewer.HasPlayerEntry = false;
    // The requested 700 is ignored: the window goes from 401 back to 1, and the stored first rank
    // remains the 450 of the earlier request.
    EXPECT_FALSE(viewer.RequestInterval(700, 710));
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, 1);
    EXPECT_EQ(viewer.GetPublishedPage(), viewer.GetPage(2));
    EXPECT_EQ(viewer.GetRequestedFirst(), 450);

    // From the page before the first it slides forward.
    viewer.HasPlayerEntry = true;
    EXPECT_FALSE(viewer.RequestInterval(-150, -150));
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, -199);
    viewer.HasPlayerEntry = false;
    viewer.RequestInterval(0, 0);
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, -199);  // only -100 and -99 slide forward
    viewer.HasPlayerEntry = true;
    // Moves the middle to the page from -99 to 0, directly before rank 1. From there the next
    // request without the player's entry does slide forward, unlike from -199.
    viewer.RequestInterval(-50, -50);
    viewer.HasPlayerEntry = false;
    viewer.RequestInterval(0, 0);
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, 1);

    // A loaded page still answers false.
    Fill(viewer.GetPage(2), LeaderboardViewer::VIEW_USERSCORE, 100);
    // The same kind of request on a loaded page gives true in the friends view; here the missing
    // player entry decides.
    EXPECT_FALSE(viewer.RequestInterval(1, 5));
}

TEST(LeaderboardViewerTest, RowsShowTheirEntryOrDashes)
{
    LeaderboardViewer viewer;
    viewer.OpenLeaderboard(nullptr, "board", "Overall", 100);
    Fill(viewer.GetPage(2), LeaderboardViewer::VIEW_OVERALL, 100);
    Fill(viewer.GetPage(3), LeaderboardViewer::VIEW_OVERALL, 100);
    viewer.EntryCount = 150;
    UIText rank, name, score;

    viewer.GetData(5, &rank, &name, &score);
    EXPECT_EQ(Text(rank), "5");
    EXPECT_EQ(Text(name), "player5");
    EXPECT_EQ(Text(score), "9995");

    // Rank 120 falls in the page that starts at 101, so it is read from that page's entry 19.
    viewer.GetData(120, &rank, &name, &score);  // from the next page
    EXPECT_EQ(Text(rank), "120");
    EXPECT_EQ(Text(name), "player120");

    viewer.EntryCount = 50;
    // The page itself has 100 filled entries, so the dashes come from the viewer's own EntryCount
    // of 50.
    viewer.GetData(160, &rank, &name, &score);  // row 60 beyond the entry count
    EXPECT_EQ(Text(rank), "---");
    EXPECT_EQ(Text(name), "---");
    EXPECT_EQ(Text(score), "---");

    // Far outside the window: no entry to read, whatever the counts say.
    viewer.EntryCount = 100000;
    // The count is raised above 5000 so that it cannot cause the dashes; the window ends at rank
    // 300, and that alone rules the row out.
    viewer.GetData(5000, &rank, &name, &score);
    EXPECT_EQ(Text(rank), "---");
    EXPECT_EQ(Text(score), "---");

    // Without a rank element only the page's count decides; absent elements are skipped.
    viewer.EntryCount = 0;
    viewer.GetData(7, nullptr, &name, nullptr);
    EXPECT_EQ(Text(name), "player7");
    // Same row as before, but passing a rank element brings in the viewer's count of 0, which
    // turns the name into dashes as well.
    viewer.GetData(7, &rank, &name, nullptr);
    EXPECT_EQ(Text(rank), "---");
    EXPECT_EQ(Text(name), "---");

    // A name that fills its buffer without a terminator is cut within it.
    viewer.EntryCount = 150;
    // Entry 9 is rank 10 on a page that starts at 1. The fill leaves no terminator, and the text
    // shown is one character short of the buffer.
    std::memset(viewer.GetPage(2)->Entries[9].Name, 'n', LeaderboardViewer::NAME_SIZE);
    viewer.GetData(10, nullptr, &name, nullptr);
    EXPECT_EQ(Text(name), std::string(LeaderboardViewer::NAME_SIZE - 1, 'n'));
}

TEST(LeaderboardViewerTest, PlayerStandingPerBoard)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"boardId < MAX_BOARDS && \"viewID < ARRAYSIZE( PlayerStats )\""};
    LeaderboardViewer viewer;
    viewer.AddBoard("Days", 3);
    viewer.AddBoard("Hidden", -1);
    // The board's number is the index into PlayerStats, and the values are position, score and
    // entry count in that order.
    viewer.PlayerStats[3] = {12, 500, 9000};

    EXPECT_EQ(viewer.GetPlayerScoreForBoard("days"), 500u);
    EXPECT_EQ(viewer.GetPlayerPositionForBoard("DAYS"), 12u);
    EXPECT_EQ(viewer.GetLeaderboardEntryCount("Days"), 9000u);
    // Three ways to have no standing: a board with number -1, a name never added and a null name.
    // The cast gives the list a single element type, which a bare nullptr would prevent.
    for (const char* name : {"Hidden", "Nights", static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(viewer.GetPlayerScoreForBoard(name), 0u);
        EXPECT_EQ(viewer.GetPlayerPositionForBoard(name), 0u);
        EXPECT_EQ(viewer.GetLeaderboardEntryCount(name), 0u);
    }

    // A score is only ever raised here: 400 leaves the 500 in place, 700 replaces it.
    viewer.UpdatePlayerScore(3, 400);
    EXPECT_EQ(viewer.PlayerStats[3].Score, 500u);
    viewer.UpdatePlayerScore(3, 700);
    EXPECT_EQ(viewer.PlayerStats[3].Score, 700u);
    testing::internal::CaptureStderr();
    viewer.UpdatePlayerScore(32, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("viewID < ARRAYSIZE( PlayerStats )"), std::string::npos);

    // The forms without a name ignore the per-board figures above and give -1 and 0 until
    // HasPlayerEntry is set.
    EXPECT_EQ(viewer.GetPlayerPosition(), -1);
    EXPECT_EQ(viewer.GetPlayerScore(), 0u);
    viewer.PlayerPosition = 4;
    viewer.PlayerScore = 77;
    viewer.HasPlayerEntry = true;
    EXPECT_EQ(viewer.GetPlayerPosition(), 4);
    EXPECT_EQ(viewer.GetPlayerScore(), 77u);

    viewer.PlayerStatsValid = true;
    // Loading with a null argument clears the flag set just before.
    viewer.LoadPlayerStats(nullptr);
    EXPECT_FALSE(viewer.IsPlayerStatValid());
}
}  // namespace

namespace
{
// No viewer exists on this platform; one handed to scripts answers through
// both forms of the overloaded queries.
TEST(LeaderboardViewerScriptTest, OverloadsPickTheNamedFormForOneString)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    LeaderboardViewer viewer;
    viewer.AddBoard("Days", 1);
    viewer.PlayerStats[1] = {8, 300, 40};
    UIText rank;
    // Scripts get this very object, not a copy, which is why the window can be checked in C++
    // after the script has run. Both locals have to outlive the script's use of them, so Lua is
    // closed before they go out of scope.
    gLua.PushObjectAs(&viewer, "LeaderboardViewer");
    lua_setglobal(gLua.GetState(), "viewer");
    gLua.PushObjectAs(&rank, "UIText");
    lua_setglobal(gLua.GetState(), "rank");
    // A string argument selects the per-board query, and its case does not matter; without one the
    // player's own entry is asked for. The nil arguments stand for absent elements.
    const char* script =
        "viewer:OpenLeaderboard(nil, 'Days', 'Friends', 10)\n"
        "position, score = viewer:GetPlayerPosition(), viewer:GetPlayerScore()\n"
        "boardPosition, boardScore = viewer:GetPlayerPosition('days'), viewer:GetPlayerScore('DAYS')\n"
        "entries = viewer:GetLeaderboardEntryCount('Days')\n"
        "ready = viewer:RequestInterval(150, 160)\n"
        "viewer:GetData(3, rank, nil, nil)\n";
    testing::internal::CaptureStderr();
    const int ok = gLua.Execute(script);
    // The output is collected before the check so that a failed script reports its own error text.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << log;
    lua_State* L = gLua.GetState();
    const char* names[] = {"position", "score", "boardPosition", "boardScore", "entries"};
    // In the order of names: -1 and 0 because the viewer has no player entry, then the three
    // figures stored for board 1.
    const double expected[] = {-1, 0, 8, 300, 40};
    for (int i = 0; i < 5; ++i)
    {
        lua_getglobal(L, names[i]);
        EXPECT_EQ(lua_tonumber(L, -1), expected[i]) << names[i];
        lua_pop(L, 1);
    }
    lua_getglobal(L, "ready");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(viewer.GetPage(2)->FirstIndex, 102);
    // After the slide rank 3 is on the page before the middle one. That page is not loaded but
    // counts a full pack, and 3 is within the 10 entries opened, so the row shows the entry's zero
    // rank and not dashes.
    EXPECT_EQ(Text(rank), "0");  // an empty page's entry
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
}  // namespace
