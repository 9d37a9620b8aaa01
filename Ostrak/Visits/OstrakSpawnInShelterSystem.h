// OstrakSpawnInShelterSystem: the characters that arrive in the shelter. On
// the first day the game setup's dweller set is created at the scenario's
// shelter spawn points (SpawnInitialDwellers); the daily spawns of further
// characters join it with the visits. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class OstrakGameEntity;

class OstrakSpawnInShelterSystem
{
public:
    void Init() { Active = true; }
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

private:
    bool Active = false;
    DynArray<NameString> SpawnedFromTemplates;
    SafePointer<OstrakGameEntity> LastSpawnedDweller;
};

extern OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;
