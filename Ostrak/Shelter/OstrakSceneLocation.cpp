// OstrakScene: the services a location's preparation uses - spawn points,
// the scene's own loot generator and deferred destruction.
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

void OstrakScene::AddSpawnPoint(OstrakGameEntity* spawnPoint)
{
    if (spawnPoint)
        SpawnPoints.Add(SafePointer<OstrakGameEntity>(spawnPoint));
}

// Also drops entries whose entity is gone, so a null argument just tidies the list. Running
// backwards keeps the indices still to be visited valid.
void OstrakScene::RemoveSpawnPoint(OstrakGameEntity* spawnPoint)
{
    for (int i = SpawnPoints.Size() - 1; i >= 0; --i)
        if (!SpawnPoints[i].Get() || SpawnPoints[i].Get() == spawnPoint)
            SpawnPoints.Remove(i);
}

OstrakGameEntity* OstrakScene::GetSpawnPoint(int index) const
{
    return index >= 0 && index < SpawnPoints.Size() ? SpawnPoints[index].Get() : nullptr;
}

void OstrakScene::DestroySpawnPoints()
{
    // Taken out first: destroying runs the components' removal hooks.
    DynArray<SafePointer<OstrakGameEntity>> points(SpawnPoints);
    SpawnPoints.Reset();
    for (SafePointer<OstrakGameEntity>& point : points)
        if (OstrakGameEntity* entity = point.Get())
            RemoveEntity(entity);
}

void OstrakScene::ResetLootGenerator(const OstrakLootGeneratorConfig* generator)
{
    // Clears the generator only if it is still the given one, so a late call cannot drop one set
    // since.
    if (LootGenerator == generator)
        LootGenerator = nullptr;
}

void OstrakScene::ScheduleKill(OstrakGameEntity* entity)
{
    // The null test comes first because IsKillScheduled would match null against an entry whose
    // entity has gone.
    if (entity && !IsKillScheduled(entity))
        ScheduledKills.Add(SafePointer<OstrakGameEntity>(entity));
}

bool OstrakScene::IsKillScheduled(const OstrakGameEntity* entity) const
{
    for (const SafePointer<OstrakGameEntity>& kill : ScheduledKills)
        if (kill.Get() == entity)
            return true;
    return false;
}

void OstrakScene::RunScheduledKills()
{
    if (ScheduledKills.Size() == 0)
        return;
    DynArray<SafePointer<OstrakGameEntity>> kills(ScheduledKills);
    // Emptied before the removals start, so a kill scheduled while they run is kept for the next
    // call instead of changing the list being walked.
    ScheduledKills.Reset();
    for (SafePointer<OstrakGameEntity>& kill : kills)
        if (OstrakGameEntity* entity = kill.Get())
            RemoveEntity(entity);
}
