// LeaderboardViewer: the platform-neutral model of a scrollable online
// leaderboard. It keeps a window of five pages of ranked entries around the
// part the UI shows, marks the pages that must be fetched, hands out the
// texts of one row and keeps the player's own standing per board. A platform
// implementation derives from it, fetches the published pages from its
// online service in DoWork and fills them in; this platform has none, so the
// game delegate makes no viewer. The model runs on the game thread; the
// window is published with memory barriers for a service thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class UITextBase;

class LeaderboardViewer
{
public:
    static constexpr uint32_t ENTRIES_PER_PACK = 101;
    static constexpr uint32_t PAGE_COUNT = 5;
    static constexpr uint32_t CURRENT_PAGE = 2;
    static constexpr uint32_t MAX_BOARDS = 32;
    static constexpr uint32_t NAME_SIZE = 128;

    enum : uint32_t
    {
        VIEW_FRIENDS = 0,
        VIEW_USERSCORE = 1,
        VIEW_OVERALL = 2,
        VIEW_TOFETCH = 3,  // the view of a page that still has to be fetched
    };
    // The state in which requests publish the page to fetch.
    static constexpr uint32_t STATE_PUBLISHING = 8;
    // Requested ranks are kept within this distance of 0.
    static constexpr int MAX_RANK = 1000000000;

    struct Entry
    {
        uint32_t Rank;
        char Name[NAME_SIZE];
        uint32_t Score;
    };

    struct Page
    {
        uint32_t View;
        int FirstIndex;  // rank of the first entry
        bool Loaded;
        uint32_t EntryCount;
        Entry* Entries;  // ENTRIES_PER_PACK, owned
    };

    struct PlayerStat
    {
        uint32_t Position;
        uint32_t Score;
        uint32_t EntryCount;
    };

    LeaderboardViewer();
    // Frees the pages and their entries.
    virtual ~LeaderboardViewer();

    LeaderboardViewer(const LeaderboardViewer&) = delete;
    LeaderboardViewer& operator=(const LeaderboardViewer&) = delete;

    // Virtual operations, in slot order.
    // The owner and the board name are for implementations. Entries per
    // page must be below ENTRIES_PER_PACK; the view follows the view name
    // ("Friends", "UserScore", "Overall"; another name keeps it); the pages
    // are reset.
    virtual void OpenLeaderboard(void* owner, const char* boardName, const char* viewName, uint32_t entriesPerPage);
    virtual void LoadPlayerStats(void* object);
    // The board's stored standing; 0 for a name outside the board table or
    // with a negative id.
    virtual uint32_t GetPlayerScoreForBoard(const char* boardName);
    virtual uint32_t GetPlayerPositionForBoard(const char* boardName);
    virtual uint32_t GetLeaderboardEntryCount(const char* boardName);
    // The board's score becomes the larger of the two; ids of 32 and more are reported.
    virtual void UpdatePlayerScore(uint32_t boardId, uint32_t score);
    // A new block of ENTRIES_PER_PACK zeroed entries, freed with delete[].
    virtual Entry* AllocatePageEntries();
    // Fetching pages from the online service: nothing here.
    virtual void DoWork() {}
    virtual void ShowGamerCardForEntry(int index) { (void)index; }

    bool IsPlayerStatValid() const { return PlayerStatsValid; }
    uint32_t GetEntryCount() const { return EntryCount; }
    // The player's own rank and score in the open view; -1 and 0 until the
    // player's entry has arrived.
    int GetPlayerPosition() const { return HasPlayerEntry ? PlayerPosition : -1; }
    uint64_t GetPlayerScore() const { return HasPlayerEntry ? PlayerScore : 0; }

    // Moves the window to the requested ranks; true when the pages holding
    // them are loaded, otherwise the page to fetch is marked (and published
    // in the publishing state).
    bool RequestInterval(int first, int last);
    // Shows one row: rank ("%d"), name ("%s") and score ("%d"), or "---"
    // where the row has no data. Each element may be null.
    void GetData(int index, UITextBase* rankText, UITextBase* nameText, UITextBase* scoreText);

    // For implementations (and tests).
    // 101 for "Friends", 100 for the other views.
    uint32_t GetPageSize() const { return View == VIEW_FRIENDS ? ENTRIES_PER_PACK : ENTRIES_PER_PACK - 1; }
    // Maps a board name (compared ignoring case) to an index of the player
    // statistics; a negative id means none.
    void AddBoard(const char* name, int id);
    Page* GetPage(uint32_t index) const { return index < PAGE_COUNT ? Pages[index] : nullptr; }
    Page* GetPublishedPage() const { return PublishedPage; }
    uint32_t GetView() const { return View; }
    int GetRequestedFirst() const { return RequestedFirst; }
    int GetRequestedLast() const { return RequestedLast; }
    uint32_t GetEntriesPerPage() const { return EntriesPerPage; }

    PlayerStat PlayerStats[MAX_BOARDS] = {};
    uint32_t State = 0;
    bool HasPlayerEntry = false;
    bool PlayerStatsValid = false;
    int PlayerPosition = 0;
    uint64_t PlayerScore = 0;
    uint32_t EntryCount = 0;

private:
    struct Board
    {
        char* Name;  // owned
        int Id;
    };

    void ResetPages();
    void SlideBack();
    void SlideForward();
    // Slides until the current page holds the rank.
    void MoveTo(int rank);
    bool IsCurrentPageLoaded(uint32_t view) const;
    void MarkToFetch(Page* page, int firstIndex);
    void RequestFetch(Page* page);
    // The statistics of a board name, or null.
    const PlayerStat* FindStats(const char* boardName) const;
    static void Publish();

    DynArray<Board> Boards;
    Page* Pages[PAGE_COUNT] = {};
    Page* PublishedPage = nullptr;
    int RequestedFirst = 0;
    int RequestedLast = 0;
    uint32_t View = VIEW_FRIENDS;
    uint32_t EntriesPerPage = 0;
};
