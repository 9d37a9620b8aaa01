// OstrakSpawnInShelterSystem: the characters that arrive in the shelter. On
// the first day the game setup's dweller set is created at the scenario's
// shelter spawn points (SpawnInitialDwellers). Over the game, spawn groups of
// OstrakSpawnInShelterConfig choose characters on random day cycles, queue
// them by priority and release at most one a day into SpawnsForThisDay; the
// game loads no spawn configuration, so its plan stays empty. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakGameEntity;

struct OstrakSpawnInShelterCharacterEntry
{
    NameString TemplateName;
    float Weight = 1.0f;
    int32_t Count = -1;  // choices left; negative: no limit
    bool IgnoreIfExists = false;
    bool IgnoreIfEverExisted = false;

    // Not while a live entity of the template exists (IgnoreIfExists), nor
    // once the system spawned one (IgnoreIfEverExisted).
    bool IsSpawnable() const;

    RTTI_DECLARE_RECORD(OstrakSpawnInShelterCharacterEntry)
};

struct OstrakSpawnInShelterCharacterGroupEntry
{
    DynArray<OstrakSpawnInShelterCharacterEntry> Characters;
    int32_t Priority = 0;
    int32_t SpawnDayRateMin = 1;
    int32_t SpawnDayRateMax = 1;
    NameString AdditionalConditionScriptName;  // a global Lua function answering a boolean
    int32_t ActualDaysToSpawn = 0;
    float HourOfSpawn = 0.0f;

    RTTI_DECLARE_RECORD(OstrakSpawnInShelterCharacterGroupEntry)
};

class OstrakSpawnInShelterConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSpawnInShelterConfig)
public:
    OstrakSpawnInShelterConfig() = default;
    OstrakSpawnInShelterConfig(const OstrakSpawnInShelterConfig&) = delete;
    OstrakSpawnInShelterConfig& operator=(const OstrakSpawnInShelterConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakSpawnsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Spawns Config"; }
    void Clear() override;
    void PreloadTemplates() override;

    DynArray<OstrakSpawnInShelterCharacterGroupEntry> Spawns;
    NameString SpawnPointEntityName = NameString("ShelterSpawnPoint");
    int32_t MinSpawnDayInverval = 1;
};

struct OstrakPendingSpawn
{
    OstrakSpawnInShelterCharacterEntry Character;
    int32_t Priority = 0;
    float SpawnHour = 0.0f;

    RTTI_DECLARE_RECORD(OstrakPendingSpawn)
};

class OstrakSpawnInShelterSystem
{
public:
    // A game begins: the configuration's groups are copied and each with
    // characters left gets its first countdown (Min..Max-1 days).
    void Init();
    // Each day from day 2: due groups choose a character into the pending
    // queue; one pending spawn is released unless a visit started today.
    void OnDayBegin();
    // Everything back to the initial state (shutdown).
    void Clear();
    bool IsActive() const { return Active; }

    // Creates every template of the game setup's dweller set, in order, at
    // a free spawn point of "ShelterSpawnPoints" picked with rand(); a used
    // point is marked taken and leaves the choice while others remain (the
    // last one serves every further dweller). The new dwellers then get the
    // shelter setup's initial parameter levels, one pair each in a random
    // order, and keep their parameters as those of the day's beginning.
    // Nothing is created when no spawn point exists.
    void SpawnInitialDwellers();

    // Template names of the characters this system has spawned.
    const DynArray<NameString>& GetSpawnedFromTemplates() const { return SpawnedFromTemplates; }
    OstrakGameEntity* GetLastSpawnedDweller() const { return LastSpawnedDweller.Get(); }

    DynArray<OstrakSpawnInShelterCharacterGroupEntry> Spawns;
    DynArray<OstrakPendingSpawn> PendingSpawns;
    DynArray<OstrakPendingSpawn> SpawnsForThisDay;
    int32_t DaysFromLastSpawn = 0;

private:
    bool Active = false;
    DynArray<NameString> SpawnedFromTemplates;
    SafePointer<OstrakGameEntity> LastSpawnedDweller;
};

extern OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;
extern OstrakSpawnInShelterConfig gOstrakSpawnInShelterConfig;
