/*
 * Keeps a sliding window of leaderboard pages and tells the caller when the ranks it wants can be
 * read. OpenLeaderboard picks the view and resets the window. RequestInterval then moves the
 * window over the wanted ranks, and while a page is not loaded it publishes that page and returns
 * false, so the caller repeats the call until it gets true. GetData writes single rows into text
 * widgets. The pages stay in rank order, one page size apart, and are recycled rather than
 * reallocated. Board names and the player's own statistics are a separate table, joined by board
 * id.
 */
#include "Engine/Framework/LeaderboardViewer.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/Memory.h"
#include "Engine/UI/UITextBase.h"

LeaderboardViewer::LeaderboardViewer() = default;

LeaderboardViewer::~LeaderboardViewer()
{
    // Slots stay null until the first ResetPages, hence the test before the entries are reached.
    for (Page*& page : Pages)
    {
        if (page)
            delete[] page->Entries;
        delete page;
        page = nullptr;
    }
    for (Board& board : Boards)
        delete[] board.Name;
}

// A service thread of an implementation reads the window: every change is
// followed by a full barrier.
void LeaderboardViewer::Publish() { std::atomic_thread_fence(std::memory_order_seq_cst); }

void LeaderboardViewer::AddBoard(const char* name, int id)
{
    // The name is copied, so the caller may release its own. A null name is stored as an empty
    // string, which lets FindStats compare without a null test. The id is not checked here;
    // FindStats does that on lookup.
    Board board;
    const size_t length = name ? std::strlen(name) : 0;
    board.Name = new char[length + 1];
    if (length)
        std::memcpy(board.Name, name, length);
    board.Name[length] = 0;
    board.Id = id;
    Boards.Add(board);
}

LeaderboardViewer::Entry* LeaderboardViewer::AllocatePageEntries()
{
    Entry* entries = new Entry[ENTRIES_PER_PACK];
    // Until a page is filled its rows read as rank 0, score 0 and an empty name rather than as
    // random memory.
    std::memset(static_cast<void*>(entries), 0, sizeof(Entry) * ENTRIES_PER_PACK);
    return entries;
}

void LeaderboardViewer::OpenLeaderboard(void* owner, const char* boardName, const char* viewName,
                                        uint32_t entriesPerPage)
{
    (void)owner, (void)boardName;
    BR_ASSERT(entriesPerPage < ENTRIES_PER_PACK && "entriesPerPage < ENTRIES_PER_PACK");
    EntryCount = entriesPerPage;
    EntriesPerPage = entriesPerPage;
    // A null or unknown view name keeps the view chosen before.
    if (viewName)
    {
        if (std::strcmp(viewName, "Friends") == 0)
            View = VIEW_FRIENDS;
        else if (std::strcmp(viewName, "UserScore") == 0)
            View = VIEW_USERSCORE;
        else if (std::strcmp(viewName, "Overall") == 0)
            View = VIEW_OVERALL;
    }
    // Marks every page unloaded, so rows fetched for the previous board or view no longer count as
    // loaded.
    ResetPages();
}

void LeaderboardViewer::LoadPlayerStats(void* object)
{
    (void)object;
    PlayerStatsValid = false;
}

const LeaderboardViewer::PlayerStat* LeaderboardViewer::FindStats(const char* boardName) const
{
    if (!boardName)
        return nullptr;
    // Names match without regard to case and the first match decides: if its id is outside the
    // statistics table the result is null, even when a later board has the same name.
    for (const Board& board : Boards)
    {
        if (strcasecmp(board.Name, boardName) != 0)
            continue;
        if (board.Id < 0 || board.Id >= static_cast<int>(MAX_BOARDS))
            return nullptr;
        return &PlayerStats[board.Id];
    }
    return nullptr;
}

uint32_t LeaderboardViewer::GetPlayerScoreForBoard(const char* boardName)
{
    const PlayerStat* stats = FindStats(boardName);
    // 0 stands both for an unknown board and for a real score of 0.
    return stats ? stats->Score : 0;
}

uint32_t LeaderboardViewer::GetPlayerPositionForBoard(const char* boardName)
{
    const PlayerStat* stats = FindStats(boardName);
    return stats ? stats->Position : 0;
}

uint32_t LeaderboardViewer::GetLeaderboardEntryCount(const char* boardName)
{
    const PlayerStat* stats = FindStats(boardName);
    return stats ? stats->EntryCount : 0;
}

void LeaderboardViewer::UpdatePlayerScore(uint32_t boardId, uint32_t score)
{
    if (!BR_CHECK(boardId < MAX_BOARDS && "viewID < ARRAYSIZE( PlayerStats )"))
        return;
    // The stored score only rises; a lower or equal one is ignored. Position and entry count stay
    // as they were.
    if (score > PlayerStats[boardId].Score)
        PlayerStats[boardId].Score = score;
}

void LeaderboardViewer::MarkToFetch(Page* page, int firstIndex)
{
    // The entries keep their old contents; only the view and the flag tell that they no longer
    // count.
    page->View = VIEW_TOFETCH;
    page->Loaded = false;
    page->FirstIndex = firstIndex;
}

void LeaderboardViewer::ResetPages()
{
    const int d = static_cast<int>(GetPageSize());
    for (uint32_t i = 0; i < PAGE_COUNT; ++i)
    {
        if (!Pages[i])
        {
            Page* page = new Page;
            page->View = VIEW_TOFETCH;
            page->FirstIndex = 0;
            page->Loaded = false;
            page->EntryCount = ENTRIES_PER_PACK;
            page->Entries = AllocatePageEntries();
            Pages[i] = page;
        }
        // With pages of 10 the first indices become -19, -9, 1, 11 and so on, so the third page
        // starts at rank 1.
        MarkToFetch(Pages[i], (static_cast<int>(i) - 2) * d + 1);
    }
    Publish();
}

void LeaderboardViewer::SlideBack()
{
    Page* recycled = Pages[PAGE_COUNT - 1];
    for (uint32_t i = PAGE_COUNT - 1; i > 0; --i)
        Pages[i] = Pages[i - 1];
    Pages[0] = recycled;
    // The shift has already put the former first page at index 1, so the new start is one page
    // size below it.
    MarkToFetch(recycled, Pages[1]->FirstIndex - static_cast<int>(GetPageSize()));
    Publish();
}

void LeaderboardViewer::SlideForward()
{
    Page* recycled = Pages[0];
    for (uint32_t i = 0; i + 1 < PAGE_COUNT; ++i)
        Pages[i] = Pages[i + 1];
    Pages[PAGE_COUNT - 1] = recycled;
    MarkToFetch(recycled, Pages[PAGE_COUNT - 2]->FirstIndex + static_cast<int>(GetPageSize()));
    Publish();
}

void LeaderboardViewer::MoveTo(int rank)
{
    // Slides are rounded so that the current page ends up containing the rank. With pages of 10
    // and the current one starting at 1, rank 35 gives 34 / 10 = 3 slides, to 31; rank -5 gives
    // -(15 / 10) = -1, to -9.
    const int64_t d = GetPageSize();
    const int64_t first = Pages[CURRENT_PAGE]->FirstIndex;
    int64_t slides = 0;
    if (rank < first)
        slides = -((first - rank + d - 1) / d);
    else if (rank >= first + d)
        slides = (rank - first) / d;
    // Beyond the window every page is recycled anyway: move the whole
    // window to five pages short of the target, then slide the rest.
    if (slides > static_cast<int64_t>(PAGE_COUNT) || slides < -static_cast<int64_t>(PAGE_COUNT))
    {
        // With five pages of 10, going from 1 to rank 1001 takes 100 slides: the jump covers 95
        // and shifts the current page to 951, and the last five slides reach 1001.
        const int64_t jump = slides > 0 ? slides - PAGE_COUNT : slides + PAGE_COUNT;
        for (Page* page : Pages)
            MarkToFetch(page, static_cast<int>(page->FirstIndex + jump * d));
        Publish();
        slides -= jump;
    }
    for (; slides < 0; ++slides)
        SlideBack();
    for (; slides > 0; --slides)
        SlideForward();
}

bool LeaderboardViewer::IsCurrentPageLoaded(uint32_t view) const
{
    const Page* page = Pages[CURRENT_PAGE];
    // Both tests are needed: a page loaded for another view does not count.
    return page->Loaded && page->View == view;
}

void LeaderboardViewer::RequestFetch(Page* page)
{
    // In any other state nothing is published, and the caller still gets false and asks again.
    if (State == STATE_PUBLISHING)
    {
        PublishedPage = page;
        Publish();
    }
}

static int ClampRank(int rank)
{
    return rank < -LeaderboardViewer::MAX_RANK ? -LeaderboardViewer::MAX_RANK
                                               : (rank > LeaderboardViewer::MAX_RANK ? LeaderboardViewer::MAX_RANK : rank);
}

bool LeaderboardViewer::RequestInterval(int first, int last)
{
    if (!Pages[CURRENT_PAGE])
        ResetPages();

    // Without an entry of the player this view ignores the requested ranks, stays near the top of
    // the list and always answers false.
    if (View == VIEW_USERSCORE && !HasPlayerEntry)
    {
        while (Pages[CURRENT_PAGE]->FirstIndex > 1)
            SlideBack();
        while (Pages[CURRENT_PAGE]->FirstIndex == -100 || Pages[CURRENT_PAGE]->FirstIndex == -99)
            SlideForward();
        if (!IsCurrentPageLoaded(VIEW_USERSCORE))
            RequestFetch(Pages[CURRENT_PAGE]);
        return false;
    }

    first = ClampRank(first);
    last = ClampRank(last);
    RequestedFirst = first;
    RequestedLast = last;
    Publish();

    // The first rank must be loaded before the window moves on to the last. On success the window
    // rests on the page of the last rank, and the first is still readable through GetData if it
    // lies on that page or the one before.
    MoveTo(first);
    if (!IsCurrentPageLoaded(View))
    {
        RequestFetch(Pages[CURRENT_PAGE]);
        return false;
    }
    MoveTo(last);
    if (IsCurrentPageLoaded(View))
        return true;
    RequestFetch(Pages[CURRENT_PAGE]);
    return false;
}

// Does not look at the loaded flag, so call it after RequestInterval has returned true. Each text
// widget may be null; a row without data shows "---".
void LeaderboardViewer::GetData(int index, UITextBase* rankText, UITextBase* nameText, UITextBase* scoreText)
{
    const int64_t d = GetPageSize();
    if (!Pages[CURRENT_PAGE])
        ResetPages();
    const Page* page = Pages[CURRENT_PAGE];
    for (uint32_t i : {CURRENT_PAGE - 1, CURRENT_PAGE + 1})
    {
        const Page* candidate = Pages[i];
        if (index >= candidate->FirstIndex && static_cast<int64_t>(index) < candidate->FirstIndex + d)
            page = candidate;
    }
    // The row picks the entry, while the remainder only feeds the count tests: index 23 on a page
    // starting at 21 is row 2.
    const int64_t row = static_cast<int64_t>(index) - page->FirstIndex;
    const int64_t c = static_cast<int64_t>(index) % d;

    bool hasData;
    if (rankText)
        hasData = !(static_cast<int64_t>(EntryCount) < c || static_cast<int64_t>(page->EntryCount) < c);
    else
        hasData = static_cast<int64_t>(page->EntryCount) >= c;
    // A row outside the page it was looked up in has no entry to show.
    const uint32_t rows = page->EntryCount < ENTRIES_PER_PACK ? page->EntryCount : ENTRIES_PER_PACK;
    // This bound keeps the access inside the entries, also for negative indices, whose remainder
    // passes the tests above.
    if (row < 0 || row >= static_cast<int64_t>(rows))
        hasData = false;

    const Entry* entry = hasData ? &page->Entries[row] : nullptr;
    char text[NAME_SIZE + 16];
    if (rankText)
    {
        if (entry)
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(entry->Rank));
        rankText->SetText(entry ? text : "---");
    }
    if (nameText)
    {
        if (entry)
        {
            // The name is read within its buffer even when unterminated.
            std::snprintf(text, sizeof(text), "%.*s", static_cast<int>(NAME_SIZE - 1), entry->Name);
        }
        nameText->SetText(entry ? text : "---");
    }
    if (scoreText)
    {
        if (entry)
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(entry->Score));
        scoreText->SetText(entry ? text : "---");
    }
}
