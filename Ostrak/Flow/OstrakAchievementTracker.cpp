/*
 * Builds the achievement records from a fixed id table, reports each to Game Center on its first
 * unlock and logs the whole table after it. The unlocked flags live in the records and last from
 * Init to Clear, whereas the story-item and radio counters are read from and written to the
 * logged-in profile. Until Init has run there are no records, so an unlock finds nothing to do.
 */
#include "Ostrak/Flow/OstrakAchievementTracker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Ostrak/Flow/OstrakAchievementProfileData.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "iPhone/GameCenter.h"

namespace
{
// In creation order.
const char* const ACHIEVEMENT_IDS[OstrakAchievementTracker::ACHIEVEMENT_COUNT] = {
    "SURVIVED_THE_WAR",
    "SURVIVED_7_DAYS_NO_CASUALITIES",
    "SURVIVED_WINTER_DAY",
    "GET_ALL_SHELTER_ITEMS",
    "USE_RADIO_3_TIMES",
    "CRAFT_ALCOHOL_WITH_MOONSHINE_STILL",
    "DOUBLE_GUARD_AT_NIGHT",
    "CURE_ILL_DWELLER",
    "SAVE_WOUNDED_DWELLER",
    "CURE_DWELLER_BROKEN_STATUS",
    "BEDS_FOR_ALL_DWELLERS",
    "WARM_MEAL_FOR_ALL_DWELLERS",
    "SURVIVE_FIGHT_WITH_ARMED_ENEMY",
    "ACHIEVE_COMFORT_LEVEL",
    "STORYITEM_FROM_5_LOCATIONS",
    "SURVIVE_WINTER_ALL_INIT_DWELLER",
    "SURVIVE_WAR_ALL_INIT_DWELLERS",
    "VISIT_ALL_LOCATIONS_FROM_TIMELINE",
    "SURVIVE_BANDITS_ATTACK_ALL_INIT_DWELLERS",
    "STIMULANTS_FOR_ALL_DWELLERS",
    "THE_SCHOOL_OF_LIFE",
    "OUR_FUTURE",
    "AVOID_THE_WORST",
    "BETTER_DAYS",
    "BOND_FOR_LIFE",
    "EVERYBODY_GOT_TO_LEARN",
    "OUR_OWN_PLAYGROUND",
    "NO_MORE_TEARS",
    "VELLMARK",
    "DLC_HELVIN_UNLOCKED",
    "DLC_HELVIN_GRAFFITI_COMPLETED",
    "ESCAPE",
    "NARREL_THE_TRUTH",
    "NARREL_HOME_SHELLED_HOME",
    "NARREL_COMPASSION",
    "NARREL_THE_DOCTOR",
};

// Orders ids by the address of their interned text, not alphabetically. std::less is used because
// a plain < on unrelated pointers has no guaranteed order.
bool ById(const NameString& a, const NameString& b) { return std::less<const char*>()(a.GetText(), b.GetText()); }
}  // namespace

OstrakAchievementTracker gOstrakAchievementTracker;

// The flag is set before the report and does not depend on its outcome, so a record is sent at
// most once. A record that may not be reported stays locked.
void OstrakAchievement::ReportUnlocked()
{
    if (Unlocked || !CanBeReported())
        return;
    Unlocked = true;
    GameCenter::ReportAchievement(PlatformId.GetText(), true);
}

void OstrakAchievementTracker::Init()
{
    for (const char* text : ACHIEVEMENT_IDS)
    {
        const NameString id(text);
        // Every platform id carries the "_M" suffix except the story pack's.
        char platformId[96];
        // Only the first four characters are compared. DLC_HELVIN_UNLOCKED is kept as it is, while
        // ESCAPE becomes ESCAPE_M. The longest id has 40 characters, so with suffix and terminator
        // it needs 43 of the 96 bytes.
        if (std::strncmp(text, "DLC_", 4) == 0)
            std::snprintf(platformId, sizeof(platformId), "%s", text);
        else
            std::snprintf(platformId, sizeof(platformId), "%s_M", text);
        // Finds the first entry not ordered before the id, which is both where a duplicate would
        // sit and where a new entry keeps the vector sorted. The search is repeated for each id
        // because insert invalidates the iterator.
        auto at = std::lower_bound(Entries.begin(), Entries.end(), id,
                                   [](const Entry& e, const NameString& key) { return ById(e.Id, key); });
        // A second Init without Clear ends up here for each id, so the existing records and their
        // unlocked flags survive.
        if (!BR_CHECK(at == Entries.end() || !(at->Id == id)))
            continue;
        Entries.insert(at, Entry{id, new OstrakAchievement(NameString(platformId))});
    }
}

// The entries hold plain owning pointers, so emptying the vector alone would leak the records.
// Calling it again, as the destructor does after a shutdown, finds nothing to delete. Pointers
// obtained from Find are invalid afterwards.
void OstrakAchievementTracker::Clear()
{
    for (Entry& entry : Entries)
        delete entry.Achievement;
    Entries.clear();
}

// Scans by equality and does not depend on the sort order. The result points to the record itself,
// so it stays valid when entries move within the vector.
const OstrakAchievement* OstrakAchievementTracker::Find(const NameString& id) const
{
    for (const Entry& entry : Entries)
        if (entry.Id == id)
            return entry.Achievement;
    return nullptr;
}

void OstrakAchievementTracker::UnlockAchievement(const NameString& id)
{
    for (Entry& entry : Entries)
    {
        if (!(entry.Id == id) || entry.Achievement->Unlocked)
            continue;
        // Comes before the log lines so that the snapshot already shows this achievement as 1.
        entry.Achievement->ReportUnlocked();
        GameConsole::Print(0, 0, "Achievement %s unlocked!", entry.Id.GetTextSafe());
        DumpSnapshot();
    }
}

void OstrakAchievementTracker::DumpSnapshot() const
{
    GameConsole::Print(0, 0, "Ostrak Achievements snapshot:");
    // In the table's order: the map's follows where the allocator put the
    // ids' texts, which changes from run to run, and two runs of one game
    // write the same log.
    for (const char* text : ACHIEVEMENT_IDS)
        if (const OstrakAchievement* achievement = Find(NameString(text)))
            GameConsole::Print(0, 0, "%s %d", text, achievement->Unlocked ? 1 : 0);
}

// Looked up on every call and not kept, so the counters follow whichever profile is logged in at
// that moment.
OstrakAchievementProfileData* OstrakAchievementTracker::GetProgress()
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    return profile ? &profile->GetAchievementData() : nullptr;
}

void OstrakAchievementTracker::AddStoryItemLocation(const NameString& location)
{
    OstrakAchievementProfileData* progress = GetProgress();
    if (!progress)
        return;
    // Each location is stored once, so the list's size is the number of different locations: finds
    // in A, A and B count as 2.
    for (const NameString& name : progress->StoryItems)
        if (name == location)
            return;
    progress->StoryItems.Add(location);
}

uint32_t OstrakAchievementTracker::GetStoryItemLocationCount() const
{
    const OstrakAchievementProfileData* progress = GetProgress();
    return progress ? static_cast<uint32_t>(progress->StoryItems.Size()) : 0;
}

void OstrakAchievementTracker::IncrementRadioUsage()
{
    if (OstrakAchievementProfileData* progress = GetProgress())
        ++progress->RadioUsageCounter;
}

// A result of 0 can mean either no radio use or no logged-in profile.
uint32_t OstrakAchievementTracker::GetRadioUsageCount() const
{
    const OstrakAchievementProfileData* progress = GetProgress();
    return progress ? progress->RadioUsageCounter : 0;
}
