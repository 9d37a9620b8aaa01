#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"

#include <cstdlib>

#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

OstrakSpawnInShelterSystem gOstrakSpawnInShelterSystem;

void OstrakSpawnInShelterSystem::Clear()
{
    Active = false;
    SpawnedFromTemplates.Reset();
    LastSpawnedDweller = nullptr;
}

void OstrakSpawnInShelterSystem::SpawnInitialDwellers()
{
    const uint32_t taken = OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG;
    DynArray<Entity*> points;
    for (const NameString& name : gOstrakScenariosConfig.ShelterSpawnPoints)
        if (Entity* point = gEntityManager.FindEntityByName(name.GetTextSafe()))
            if (!point->CheckFlag(taken))
                points.Add(point);
    if (points.Size() == 0)
        return;

    const OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
    DynArray<SafePointer<OstrakGameEntity>> created;
    for (const NameString& templateName : setup.GetDwellerSet().DwellerTemplates)
    {
        const int index = std::rand() % points.Size();
        Entity* point = points[index];
        Entity* entity =
            gEntityManager.CreateEntityInGame(templateName.GetTextSafe(), nullptr, point->GetGlobalLocationMatrix(), 0);
        if (OstrakGameEntity* dweller = dynamic_cast<OstrakGameEntity*>(entity))
        {
            SafePointer<OstrakGameEntity> alive(dweller);
            if (gOstrakScene)
                gOstrakScene->AddEntity(dweller);
            if (alive.Get())
            {
                LastSpawnedDweller = dweller;
                created.Add(alive);
            }
        }
        SpawnedFromTemplates.Add(templateName);
        point->RaiseFlags(taken, false);
        if (points.Size() > 1)
            points.RemoveFast(index);
    }
    if (created.Size() == 0)
        return;

    // One initial parameter pair per new dweller, in a random order.
    DynArray<int> order;
    for (int i = 0; i < created.Size(); ++i)
        order.Add(i);
    for (const OstrakInitialCharacterParameterEntry& pair : setup.GetShelterSetup().InitialParameters)
    {
        if (order.Size() == 0)
            break;
        const int pick = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(order.Size()));
        if (auto* dweller = dynamic_cast<OstrakItemEntity*>(created[order[pick]].Get()))
            dweller->SetParameterLevel(pair.ParameterName, pair.ParameterLevel);
        order.RemoveFast(pick);
    }
    for (const SafePointer<OstrakGameEntity>& entry : created)
        if (auto* dweller = dynamic_cast<OstrakItemEntity*>(entry.Get()))
            dweller->StoreParametersOnDayBegin();
}
