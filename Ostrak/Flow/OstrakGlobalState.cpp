#include "Ostrak/Flow/OstrakGlobalState.h"

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

OstrakGlobalState gOstrakGlobalState;

void OstrakGlobalState::Clear()
{
    CurrentDay = 0;
    Finished = false;
    UnlockedScavengeLocations.Reset();
    ConstantGlobalItemModifiers.Reset();
    GameSetup.Reset();
    TownName = NameString();
}

bool OstrakGlobalState::IsLocationUnlocked(const NameString& location) const
{
    for (const OstrakUnlockLocationData& entry : UnlockedScavengeLocations)
        if (entry.Location == location)
            return true;
    return false;
}

void OstrakGlobalState::UnlockLocation(const NameString& location, uint32_t daysAgo)
{
    if (IsLocationUnlocked(location))
        return;
    OstrakUnlockLocationData entry;
    entry.Location = location;
    entry.UnlockedOnDay = CurrentDay - daysAgo;
    UnlockedScavengeLocations.Add(entry);
}

bool OstrakGlobalState::IsEntityInTrigger(const char* entityName, const char* triggerName)
{
    Entity* entity = gEntityManager.FindEntityByName(entityName);
    Entity* trigger = gEntityManager.FindEntityByName(triggerName);
    if (!entity || !trigger || !TemplateRegister::GetInstance().IsA(trigger->GetTypeId(), ENTITY_TRIGGER))
        return false;
    const TriggerEntity* volume = static_cast<const TriggerEntity*>(trigger);
    for (int i = 0; i < volume->GetEntitiesInsideCount(); ++i)
    {
        if (volume->GetEntityInside(i) != entity)
            continue;
        if (TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY) &&
            static_cast<OstrakGameEntity*>(entity)->HasTag(NameString("Dead")))
            return false;
        return true;
    }
    return false;
}
