/*
 * Replaces the owner entity by one made from a template, once, when a time has passed or a tagged
 * character stands in a named trigger. OnAddToHost looks the trigger up, and each update event
 * then advances the timer and checks the trigger until one of them calls Spawn. Spawn creates the
 * new entity at the owner's place, adds it to the scene and schedules the owner's removal. The
 * Spawned flag ends all further work.
 */
#include "Ostrak/Components/OstrakSpawnEntityComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakSpawnEntityComponentConfig, OstrakComponentConfig,
                     "Replaces its entity by another after a time or a trigger")

void OstrakSpawnEntityComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpawnEntityComponentConfig C;
    m->AddNameStringProperty("TemplateName", &C::TemplateName, 0, nullptr, "The template spawned");
    m->AddFloatProperty("SpawnAfterTime", &C::SpawnAfterTime, 0, nullptr,
                        "Seconds before the spawn; negative: no timer");
    m->AddNameStringProperty("NameOfTriggerEnablingSpawn", &C::NameOfTriggerEnablingSpawn, 0, nullptr,
                             "The trigger that can start the spawn");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "TriggerEnablingTags", &C::TriggerEnablingTags, 0, nullptr, "Tags of the characters the trigger waits for");
}

OstrakComponent* OstrakSpawnEntityComponentConfig::CreateComponent() { return new OstrakSpawnEntityComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakSpawnEntityComponent, OstrakComponent, "Spawns an entity in place of its own")

void OstrakSpawnEntityComponent::RegisterProperties(RTTIPropertyManager*) {}

// Keeps a plain pointer to the configuration, which must outlive the component.
OstrakSpawnEntityComponent::OstrakSpawnEntityComponent(OstrakSpawnEntityComponentConfig* config)
    : OstrakComponent(config), SpawnConfig(config)
{
    EventList.Add(OSTRAK_EVENT_UPDATE);
}

void OstrakSpawnEntityComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (!SpawnConfig || SpawnConfig->NameOfTriggerEnablingSpawn.IsEmpty())
        return;
    Entity* trigger = gEntityManager.FindEntityByName(SpawnConfig->NameOfTriggerEnablingSpawn.GetText());
    // The type is checked here, once, because IsEnabledByTrigger casts the stored entity to a
    // trigger without checking again.
    if (trigger && TemplateRegister::GetInstance().IsA(trigger->GetTypeId(), ENTITY_TRIGGER))
        EnablingTrigger = trigger;
}

void OstrakSpawnEntityComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (eventId != OSTRAK_EVENT_UPDATE)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    // The owner's removal is only scheduled, so updates can still arrive after the spawn; the flag
    // keeps them from spawning again.
    if (!SpawnConfig || Spawned)
        return;
    // Time adds up only when a timer is configured. With both a timer and a trigger set, whichever
    // is met first starts the spawn; the timer is tested first.
    if (SpawnConfig->SpawnAfterTime >= 0.0f)
    {
        ElapsedTime += gGame.GameTimer.GetElapsedGameTime();
        if (SpawnConfig->SpawnAfterTime <= ElapsedTime)
        {
            Spawn();
            return;
        }
    }
    if (IsEnabledByTrigger())
        Spawn();
}

// One character with one of the tags is enough. With an empty tag list nothing matches, so the
// trigger never starts the spawn. The trigger's contents are polled, so a character already inside
// counts as well.
bool OstrakSpawnEntityComponent::IsEnabledByTrigger() const
{
    TriggerEntity* trigger = static_cast<TriggerEntity*>(EnablingTrigger.Get());
    if (!trigger)
        return false;
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < trigger->GetEntitiesInsideCount(); ++i)
    {
        Entity* inside = trigger->GetEntityInside(i);
        if (!inside || !types.IsA(inside->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            continue;
        const OstrakGameEntity* character = static_cast<OstrakGameEntity*>(inside);
        for (const NameString& tag : SpawnConfig->TriggerEnablingTags)
            if (character->HasTagName(tag))
                return true;
    }
    return false;
}

void OstrakSpawnEntityComponent::Spawn()
{
    // Set before anything else, so that code run by the steps below cannot start a second spawn.
    // It also means that a failed creation is not tried again.
    Spawned = true;
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!owner)
        return;
    // Creating and announcing the new entity runs other code that may destroy the owner, so the
    // owner is held weakly until its removal is scheduled.
    SafePointer<Entity> self(owner);
    Entity* made = SpawnConfig->TemplateName.IsEmpty()
                       ? nullptr
                       : gEntityManager.CreateEntityInGame(SpawnConfig->TemplateName.GetText(), nullptr,
                                                           owner->GetGlobalLocationMatrix(), 0);
    // Only game entities are added to the scene and told of their spawn; the check also makes the
    // cast below valid.
    if (made && TemplateRegister::GetInstance().IsA(made->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
    {
        OstrakGameEntity* spawned = static_cast<OstrakGameEntity*>(made);
        SafePointer<OstrakGameEntity> alive(spawned);
        if (gOstrakScene)
            gOstrakScene->AddEntity(spawned);
        // Adding to the scene may already have destroyed the new entity, so the event is sent only
        // if it still exists.
        if (alive.Get())
            spawned->GetHost().SendEvent(OSTRAK_EVENT_ONSPAWNEDONSCENEFROMSPAWNPOINT, nullptr, true);
    }
    // Here made only tells whether something was created; it is not dereferenced, as the entity
    // may be gone by now.
    if (made && !gOstrakMainParams.EntitySpawnSoundEntryName.IsEmpty())
        gSoundEntriesContainer.PlaySoundEntry(gOstrakMainParams.EntitySpawnSoundEntryName.GetText(), nullptr, 0,
                                              nullptr, 0, nullptr, 0.0f, 1.0f);
    // Also reached when no template is named; the owner then goes without a replacement.
    if (gOstrakScene && self.Get())
        gOstrakScene->ScheduleKill(dynamic_cast<OstrakGameEntity*>(self.Get()));
}
