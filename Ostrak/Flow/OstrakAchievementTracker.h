// OstrakAchievementTracker: the game's table of achievements. For each id
// used by the game's code and scripts it holds the identifier reported to
// Game Center and whether the achievement was unlocked during this run; the
// first unlock of an id reports it (100 %) and logs the table. It also keeps
// the two progress counters that live in the logged-in profile's achievement
// record (story-item locations and radio uses).
//
// One global object, empty until the game delegate's Init fills it and
// emptied again by Clear at shutdown. Game thread only; Game Center is only
// reached by its own asynchronous report.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/NameString.h"

class OstrakAchievementProfileData;

class OstrakAchievement
{
public:
    explicit OstrakAchievement(const NameString& platformId) : PlatformId(platformId) {}
    virtual ~OstrakAchievement() = default;
    OstrakAchievement(const OstrakAchievement&) = delete;
    OstrakAchievement& operator=(const OstrakAchievement&) = delete;

    // Whether the record may be reported; every achievement of this game may.
    virtual bool CanBeReported() const { return true; }
    // Marks the record unlocked and reports PlatformId as complete, once.
    void ReportUnlocked();

    NameString PlatformId;
    bool Unlocked = false;
};

class OstrakAchievementTracker
{
public:
    // The number of achievements Init creates.
    static constexpr int ACHIEVEMENT_COUNT = 36;

    OstrakAchievementTracker() = default;
    ~OstrakAchievementTracker() { Clear(); }
    OstrakAchievementTracker(const OstrakAchievementTracker&) = delete;
    OstrakAchievementTracker& operator=(const OstrakAchievementTracker&) = delete;

    // Creates the 36 achievements, locked. An id already present is an
    // assertion failure and keeps its first record.
    void Init();
    // Deletes every record.
    void Clear();

    // The first unlock of a known id reports it, logs "Achievement %s
    // unlocked!" and the snapshot; an unlocked or unknown id does nothing.
    void UnlockAchievement(const NameString& id);
    void UnlockAchievement(const char* id) { UnlockAchievement(NameString(id)); }
    // "Ostrak Achievements snapshot:", then "<id> <0|1>" per record in the
    // order the table creates them (whatever the map's order).
    void DumpSnapshot() const;

    // The progress counters of the logged-in profile's achievement record;
    // without a logged-in profile the additions do nothing and the counts are 0.
    void AddStoryItemLocation(const NameString& location);
    uint32_t GetStoryItemLocationCount() const;
    void IncrementRadioUsage();
    uint32_t GetRadioUsageCount() const;

    int GetCount() const { return static_cast<int>(Entries.size()); }
    // The record of an id, or null.
    const OstrakAchievement* Find(const NameString& id) const;

private:
    struct Entry
    {
        NameString Id;
        OstrakAchievement* Achievement;  // owned
    };
    // Kept sorted by the identity of the interned id.
    std::vector<Entry> Entries;

    static OstrakAchievementProfileData* GetProgress();
};

extern OstrakAchievementTracker gOstrakAchievementTracker;
