// OstrakGlobalState: the persistent state of a running game, one global
// object. This form holds what the game delegate reads and writes: the day,
// the town, the endings' flags, the story pack's counters, the cutscene
// flag, the unlocked scavenge locations and the game setup; the entity
// stores of the shelter and the locations, the inventory and the rest of the
// day-by-day state join it with the code that fills them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Flow/OstrakGameSetup.h"

struct OstrakUnlockLocationData
{
    NameString Location;
    uint32_t UnlockedOnDay = 0;
};

class OstrakGlobalState
{
public:
    // The day-by-day state back to a fresh game's: day 0, not finished, no
    // unlocked locations, no constant item modifiers, no town, the game setup reset. The endings' flags
    // and the story pack's counters stay.
    void Clear();

    // Adds the location as unlocked `daysAgo` days before the current day,
    // unless it is listed already (then its first day stays).
    void UnlockLocation(const NameString& location, uint32_t daysAgo);
    bool IsLocationUnlocked(const NameString& location) const;
    // Both entities exist, the second is a trigger, the first is inside it
    // and not tagged "Dead".
    static bool IsEntityInTrigger(const char* entityName, const char* triggerName);

    uint32_t CurrentDay = 0;
    NameString TownName;
    bool Victory = false;
    bool Escaped = false;
    bool KV1_AlternateVictory = false;
    bool Finished = false;
    bool CutsceneMode = false;
    int32_t KV1_BriselCure = 0;
    int32_t KV1_BriselFeed = 0;
    DynArray<OstrakUnlockLocationData> UnlockedScavengeLocations;
    OstrakGameSetup GameSetup;
    // Shelter items whose "Constant" parameter modifiers apply to every dweller.
    DynArray<NameString> ConstantGlobalItemModifiers;
};

extern OstrakGlobalState gOstrakGlobalState;
