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
#include "Core/SimpleGUID.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalStateRecords.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

class Entity;
class OstrakGameEntity;
class OstrakComponent;
class OstrakGlobalStealTable;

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
    // unlocked locations, no constant item modifiers, no town, the game setup
    // reset. The endings' flags, radio progress and the story pack's counters
    // stay. With `publish` the text parameter DayOfWar shows the day (0).
    void Clear(bool publish = false);
    // Clears; with apply, copies the prepared setup (or sets up "KV_Story1"
    // without one) and picks the town: the scenario's home scene, else the
    // main parameters' default ("KV_Story1" has its own). Then the start
    // locations are unlocked and the endings' flags cleared.
    void StartNewGame(bool apply, const OstrakGameSetup* setup);
    // Empties the unlocked locations; with unlockStart unlocks every location
    // of the pack in group 0.
    void ResetUnlockedLocations(bool unlockStart);
    // A location state for every location of the pack, then the custom
    // vanish rules' values from the loot they hold.
    void InitLocationStates();
    // Records a scene played on its own as a location (once per name).
    void AddSceneLocationState(const NameString& sceneName);
    // The first location state whose configuration names the scene, or null.
    OstrakLocationStateInfo* FindLocationStateInfo(const NameString& sceneName);
    // The location's winter record; with `create` one is appended when
    // missing, otherwise null then.
    OstrakWinterLocationData* GetWinterLocationData(const NameString& location, bool create);
    // The running timeline's price rules (none when no timeline runs).
    const DynArray<OstrakItemPriceChangeRule>* GetItemPriceChangeRules() const;
    // ---- The radio's channel progress (OstrakGlobalStateRadio.cpp).
    // FmChannels[i] holds the heard state of each broadcast of the radio
    // configuration's channel i; AmChannels[i] that channel's name as packed
    // text, so that a load can match its progress to the configuration.
    // A new game: one entry per channel, nothing heard.
    void InitRadioChannels();
    // Every game start, after a load: stops the director's sounds and lays
    // the stored progress out in the configuration's channel order, moving
    // each channel's entries with its name.
    void ResyncRadioChannels();
    // 2 on a station airing today, 1 in a fade band of one, 0 otherwise.
    int GetRadioSignal(float frequency);
    // Marks today's broadcast of the channel heard (its first day and a log
    // number, the location it unlocks, its diary event, once); false when the
    // channel airs nothing today or has no stored progress.
    bool MarkRadioEventHeard(const NameString& channelName);
    // The text of the channel's broadcast today; empty when none.
    NameString GetCurrentRadioEventText(const NameString& channelName);
    // The stored progress of the channel by name, or null.
    OstrakRadioChannelData* GetChannelProgress(const NameString& channelName);
    // The heard broadcasts of channels that keep a log, latest heard first.
    void CollectRadioLog(DynArray<OstrakRadioLogEntry>& out);

    // Adds the location as unlocked `daysAgo` days before the current day,
    // unless it is listed already (then its first day stays).
    void UnlockLocation(const NameString& location, uint32_t daysAgo);
    bool IsLocationUnlocked(const NameString& location) const;
    // Both entities exist, the first is a trigger, the second is inside it
    // and not tagged "Dead".
    static bool IsEntityInTrigger(const char* triggerName, const char* entityName);

    // ---- New game, days, seasons and unlocking.
    // Raises LastUnlockedLocationGroup to the group (never lowers it), then
    // unlocks every location of the pack in that group.
    void UnlockLocationGroup(uint32_t group);
    // Whether listed; `unlockedOnDay` gets its day (0 when not listed).
    bool IsLocationUnlocked(const NameString& location, uint32_t* unlockedOnDay) const;
    // Adds a location state for the pack's entry unless one has its name.
    void AddLocationState(const OstrakScavengeLocationEntry& entry);
    // Null past the end.
    OstrakLocationStateInfo* GetLocationStateAt(int index);
    // A negative day shows the next day; stores the day, publishes DayOfWar
    // and sets the flow message's two UI properties.
    void ShowDayNumberMessage(int32_t day);
    // Winter starting writes the diary's stamp, winter ending runs the
    // preprocessor's end-of-winter step; then both flags are stored.
    void SetWinter(bool winter, bool effects);
    // The scenarios' winter or summer settings.
    const OstrakGlobalStealTable& GetSeasonSettings() const;
    void AddLayerVisibility(const NameString& layerName, bool visible);
    // Nothing changes at day begin.
    void OnDayBegin() {}

    // ---- Entity and component states (capture and restore of a scene).
    // A game entity whose template is Savable or that is savable itself.
    static bool IsSavableEntity(Entity* entity);
    // The number of the component's state records (0: keeps none).
    static uint32_t GetComponentSaveStateCount(const OstrakComponent* component);
    void CaptureEntityState(OstrakGameStateEntityState& record, OstrakGameEntity* entity);
    // Recaptures every savable entity of the scene; away records stay.
    void SaveEntityStates(OstrakGameStateEntityContainer& container);
    void UpdateEntityState(OstrakGameStateEntityContainer& container, OstrakGameEntity* entity, bool components);
    OstrakGameStateEntityState* GetEntityState(OstrakGameStateEntityContainer& container, const SimpleGUID& guid);
    void RemoveEntityStates(OstrakGameStateEntityContainer& container, const SimpleGUID& guid);
    // Empties the records, or with `keepFlagged` only those of entities in
    // the scene (away records stay).
    void DropSceneRecords(OstrakGameStateEntityContainer& container, bool keepFlagged);
    // Brings the scene's savable entities back to the records: matched by
    // GUID and template, missing ones made from their template, the rest
    // destroyed. Components are restored later.
    void RestoreEntities(OstrakGameStateEntityContainer& container);
    // Hands the record's component data to the entity's state-keeping
    // components in order (at most 1023 records are used).
    void RestoreComponentStates(const OstrakGameStateEntityState& record, OstrakGameEntity* entity);
    void RestoreContainerComponentStates(OstrakGameStateEntityContainer& container);
    // Shows the scene setups the scene names under its setup parent group;
    // entities of the other setups go (their records to DisabledEntities),
    // or with `enable` only their layers are hidden.
    void ApplySceneSetupLayers(OstrakGameStateEntityContainer& container, bool enable);
    void SaveHomeEntities() { SaveEntityStates(HomeEntities); }
    // The shelter after its scene was loaded: entities, level, components,
    // preprocessing, and for a returning game its discovered rooms.
    void RestoreHomeState();
    void OnDwellerDied(OstrakGameEntity* dweller);
    // The shelter's discovered rooms into ShelterLocationState, and back when
    // the scene has as many rooms as bits stored.
    void CaptureShelterRoomVisibility();
    void RestoreShelterRoomVisibility();

    // ---- Daily world changes.
    // Winter damage (in winter), then the timeline's item vanishing.
    void OnDayEnd();
    void UpdateWinterLocations();
    void ApplyDailyItemVanishing();

    // ---- Item modifiers and shelter statistics.
    // Registers a shelter item with "Constant" modifiers; applied at once
    // when the level is initialised.
    void AddConstantGlobalItem(const NameString& itemName);
    // Adds (or with `remove` subtracts) every registered item's "Constant"
    // modifiers on the entity.
    void ApplyGlobalItemModifiers(OstrakGameEntity* entity, bool remove);
    // The dwellers' average Wounded + Sick level into LastDayOverallState.
    void UpdateShelterOverallState();
    float GetAverageDepressionChange() const;
    // Hungry, Tired, Wounded or Sick at level 3 or more.
    static bool NeedsCare(OstrakGameEntity* character);

    // ---- Scavenge locations (OstrakGlobalStateScavenge.cpp).
    // Sets up a just-loaded location scene: its record restored (or made
    // and captured on the first visit), the scene's level, the scavenger
    // brought in at "Entrance" (both GUIDs non-zero), the visit counted, the
    // scene preprocessed; the scene's Lua hooks "OnBeforeInit", "Init" and
    // "OnAfterInit" run between (the flag: first visit).
    void InitLevel(const NameString& location, const SimpleGUID& scavenger, const SimpleGUID& templateGUID,
                   float scavengeTime);
    // The scavenger made from its template, read from its home record and
    // placed at "Entrance"; nothing without "Entrance" or the template.
    void PrepareScavenging(const SimpleGUID& scavenger, const SimpleGUID& templateGUID);
    // The scavenger leaves: its home record brought up to date, the
    // scavengers taken out, the location captured into its record.
    void OnSaveScavengeState(const NameString& location);
    // The record of the location, or null.
    OstrakScavengeLocationState* FindScavengeLocationState(const NameString& location);
    // Visited locations whose entry in the location pack counts visits.
    int CountCountedVisits();
    // The scene into the record: entities, rooms, remembered values,
    // progress, dead enemies, the day.
    void CaptureScavengeLocation(OstrakScavengeLocationState& state);
    // The record over the initialised level: component states, rooms (when
    // their count matches), remembered values onto the global blackboard.
    void RestoreScavengeLocation(OstrakScavengeLocationState& state);
    // Inventory elements of the live item entities that are not dwellers.
    static uint32_t CountLootElements();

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
    // Set when a saved game was loaded: its home entities were stored with
    // the shelter items' constant modifiers on them, so the shelter's next
    // level start does not add them again (not saved).
    bool HomeCarriesItemModifiers = false;
    // Set by a behaviour that sends the scavenger home to the evening's
    // choice again instead of into the next day (not saved).
    bool ReturnToEvening = false;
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
