// OstrakGlobalState: the persistent state of a running game, one global
// object: everything that survives a scene switch and a save. A saved game
// stores it as one compact binary block read back through the class's
// reflection (class version 3: Escaped came in version 2, the story pack's
// values in version 3), after which FixUpAfterLoad runs. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalStateRecords.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class OstrakGlobalState : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakGlobalState)
public:
    OstrakGlobalState();
    ~OstrakGlobalState() override = default;
    OstrakGlobalState(const OstrakGlobalState&) = delete;
    OstrakGlobalState& operator=(const OstrakGlobalState&) = delete;

    // Runs after a saved state was read: a TownName of "Central Europe"
    // becomes the main parameters' HACKDefaultHomeSceneName.
    virtual void FixUpAfterLoad();

    // The compact binary form of the whole state (measure, then write); the
    // caller frees the CountedMalloc buffer. Null with size 0 on failure.
    char* Serialize(uint32_t& size);
    // Reads a block written by Serialize (or an older version of it) over
    // the current values, then runs FixUpAfterLoad; false when the bytes do
    // not hold one whole state (the values read so far stay).
    bool Deserialize(const char* data, uint32_t size);

    // The day-by-day state back to a fresh game's: day 0, not finished, no
    // unlocked locations, no constant item modifiers, no town, the game setup reset. The endings' flags
    // and the story pack's counters stay.
    void Clear();
    // Clears; with apply, copies the prepared setup (or sets up "KV_Story1"
    // without one) and picks the town: the scenario's home scene, else the
    // main parameters' default ("KV_Story1" has its own). Then the start
    // locations are unlocked and the endings' flags cleared.
    void StartNewGame(bool apply, const OstrakGameSetup* setup);
    // Empties the unlocked locations; with unlockStart unlocks every location
    // of the pack in group 0.
    void ResetUnlockedLocations(bool unlockStart);
    // The location states of the pack's locations (none are kept yet).
    void InitLocationStates() {}
    // Records a scene played on its own as a location.
    void AddSceneLocationState(const NameString& sceneName) { (void)sceneName; }
    // The first location state whose configuration names the scene, or null.
    OstrakLocationStateInfo* FindLocationStateInfo(const NameString& sceneName);
    // The location's winter record; with `create` one is appended when
    // missing, otherwise null then.
    OstrakWinterLocationData* GetWinterLocationData(const NameString& location, bool create);
    // The running timeline's price rules (none when no timeline runs).
    const DynArray<OstrakItemPriceChangeRule>* GetItemPriceChangeRules() const;
    // The radio's channel progress (none is kept yet).
    void InitRadioChannels() {}
    void ResyncRadioChannels() {}

    // Adds the location as unlocked `daysAgo` days before the current day,
    // unless it is listed already (then its first day stays).
    void UnlockLocation(const NameString& location, uint32_t daysAgo);
    bool IsLocationUnlocked(const NameString& location) const;
    // Both entities exist, the second is a trigger, the first is inside it
    // and not tagged "Dead".
    static bool IsEntityInTrigger(const char* entityName, const char* triggerName);

    OstrakGameStateEntityContainer HomeEntities;
    DynArray<OstrakScavengeLocationState> ScavengeLocationStates;
    OstrakShelterState ShelterLocationState;
    OstrakInventoryContainer GlobalInventory;
    uint32_t CurrentDay = 0;
    float ScavengeTime = 0.0f;
    bool Victory = false;
    bool Escaped = false;               // since version 2
    bool KV1_AlternateVictory = false;  // since version 3
    bool Finished = false;
    // Set when a behaviour switched the scene away from a location (not saved).
    bool LeftLocationBySceneSwitch = false;
    bool CutsceneMode = false;  // not saved
    NameString TownName;
    OstrakGameSetup GameSetup;
    DynArray<OstrakUnlockLocationData> UnlockedScavengeLocations;
    DynArray<OstrakWinterLocationData> WinterLocationsData;
    // Shelter items whose "Constant" parameter modifiers apply to every dweller.
    DynArray<NameString> ConstantGlobalItemModifiers;
    DynArray<OstrakLocationStateInfo> LocationStates;
    // Hourly samples of the current day, at most 24.
    DynArray<float> IllnessProbabilityTable;
    DynArray<float> FreezeProbabilityTable;
    bool IsWinter = false;
    bool IsWinterEffects = false;
    int32_t LastUnlockedLocationGroup = 0;
    DynArray<OstrakRadioChannelData> AmChannels;
    DynArray<OstrakRadioChannelData> FmChannels;
    int32_t LogCounter = 0;
    DynArray<OstrakLayerVisibilityData> LayerVisibilityData;  // since version 3
    float LastDayOverallState = 0.0f;
    float AverageDepression = 0.0f;
    bool FirstDayAfterMemoryHole = false;  // since version 3
    int32_t KV1_BriselCure = 0;            // since version 3
    int32_t KV1_BriselFeed = 0;            // since version 3
};

extern OstrakGlobalState gOstrakGlobalState;
