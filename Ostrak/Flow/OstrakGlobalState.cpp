#include "Ostrak/Flow/OstrakGlobalState.h"

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"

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

void OstrakGlobalState::StartNewGame(bool apply, const OstrakGameSetup* setup)
{
    Clear();
    if (apply)
    {
        if (setup)
            GameSetup.CopyFrom(*setup);
        else
            GameSetup.Setup(NameString(OstrakGameSetup::STORY_SCENARIO));
        const OstrakScenarioDef* scenario = GameSetup.Scenario;
        if (scenario && scenario->HomeSceneName.GetText())
            TownName = scenario->HomeSceneName;
        else
            TownName = gOstrakMainParams.HACKDefaultHomeSceneName;
        if (GameSetup.Info.ScenarioName == NameString(OstrakGameSetup::STORY_SCENARIO))
            TownName = NameString("!CURRENT/KARVESS_1/0_home_shelter_tenement_house");
    }
    ResetUnlockedLocations(true);
    Escaped = false;
    KV1_AlternateVictory = false;
    CutsceneMode = false;
}

void OstrakGlobalState::ResetUnlockedLocations(bool unlockStart)
{
    UnlockedScavengeLocations.Reset();
    if (!unlockStart)
        return;
    for (int i = 0; i < GameSetup.GetLocationCount(); ++i)
    {
        const OstrakScavengeLocationEntry* entry = GameSetup.GetLocationNameAt(uint32_t(i));
        if (entry && entry->Group == 0)
            UnlockLocation(entry->Name, 0);
    }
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
