/*
 * Connects two kinds of trigger volume to the music director: one plays an ambience, the other
 * holds a sound tag. Each template creates its entity, and the entity's constructor installs a
 * delegate that receives the enter, exit and clear events. The delegates ignore entities that are
 * not game entities and pass the trigger's name or tag on to the director. The tag trigger also
 * remembers whether its tag is currently added, so that adding and removing stay paired.
 */
#include "Ostrak/Flow/OstrakAmbientTriggers.h"

#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace
{
// Ties each entity type id to its parent type and to the name of its template class. The names are
// plain text, so renaming a template class means changing them here too.
bool RegisterTemplateTypes()
{
    TemplateRegister& types = TemplateRegister::GetInstance();
    types.Register(ENTITY_OSTRAK_AMBIENTTRIGGER, ENTITY_TRIGGER, "OstrakAmbientTriggerTemplate");
    types.Register(ENTITY_OSTRAK_AMBIENTTAGTRIGGER, ENTITY_TRIGGER, "OstrakAmbientTagTriggerTemplate");
    return true;
}
// Exists for its initialiser, which runs the registration while the program's globals are being
// set up; nothing reads the value.
[[maybe_unused]] const bool AmbientTriggerTypesRegistered = RegisterTemplateTypes();

// Only the game's own entities (dwellers, visitors, enemies) move the
// ambience; effects and plain engine entities passing through do not.
bool IsGameEntity(const Entity* entity)
{
    // The null test comes first because the type id is read from the entity. IsA also accepts
    // types derived from the game entity type.
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY);
}

class AmbientTriggerDelegate : public EntityGameplayDelegate
{
public:
    // The trigger is still under construction when it passes itself in, so the pointer is only
    // stored here. Its name is read at each event, which lets a name set after construction take
    // effect.
    explicit AmbientTriggerDelegate(OstrakAmbientTriggerEntity* trigger) : Trigger(trigger) {}
    void OnTriggerEntered(Entity* entity) override
    {
        if (IsGameEntity(entity))
            gOstrakMusicDirector.AddAmbience(Trigger->AmbientName);
    }
    void OnTriggerExited(Entity* entity) override
    {
        if (IsGameEntity(entity))
            gOstrakMusicDirector.FadeOutAmbience(Trigger->AmbientName);
    }
    // This event names no entity, so the ambience is faded out without a type check.
    void OnTriggerCleared() override { gOstrakMusicDirector.FadeOutAmbience(Trigger->AmbientName); }

private:
    OstrakAmbientTriggerEntity* Trigger;
};

class AmbientTagTriggerDelegate : public EntityGameplayDelegate
{
public:
    explicit AmbientTagTriggerDelegate(OstrakAmbientTagTriggerEntity* trigger) : Trigger(trigger) {}
    void OnTriggerEntered(Entity* entity) override
    {
        // A second game entity entering while the tag is held adds nothing, so one RemoveTag is
        // enough to undo it.
        if (IsGameEntity(entity) && !Trigger->TagAdded)
        {
            gOstrakMusicDirector.AddTag(Trigger->AmbientTag);
            Trigger->TagAdded = true;
        }
    }
    void OnTriggerExited(Entity* entity) override
    {
        if (IsGameEntity(entity))
            Release();
    }
    void OnTriggerCleared() override { Release(); }

private:
    // Shared by exit and clear. Whichever comes first removes the tag and lowers the flag, and the
    // other then returns early, so a tag is not removed twice.
    void Release()
    {
        if (!Trigger->TagAdded)
            return;
        // Removes the tag by its present name, so AmbientTag must not change while TagAdded is
        // set, or the tag added earlier would stay active.
        gOstrakMusicDirector.RemoveTag(Trigger->AmbientTag);
        Trigger->TagAdded = false;
    }
    OstrakAmbientTagTriggerEntity* Trigger;
};
}  // namespace

// The templates add no properties to those of TriggerTemplate; they differ from it in the type id
// they set and the entity they create.
RTTI_IMPLEMENT_CLASS(OstrakAmbientTriggerTemplate, TriggerTemplate, "Trigger that plays an ambience while entered")
void OstrakAmbientTriggerTemplate::RegisterProperties(RTTIPropertyManager*) {}
// Must be the same id that is registered above for this template and that its entity sets on
// itself.
OstrakAmbientTriggerTemplate::OstrakAmbientTriggerTemplate() { Type = ENTITY_OSTRAK_AMBIENTTRIGGER; }
Entity* OstrakAmbientTriggerTemplate::CreateEntity() { return new OstrakAmbientTriggerEntity(); }

RTTI_IMPLEMENT_CLASS(OstrakAmbientTagTriggerTemplate, TriggerTemplate, "Trigger that holds a sound tag while entered")
void OstrakAmbientTagTriggerTemplate::RegisterProperties(RTTIPropertyManager*) {}
OstrakAmbientTagTriggerTemplate::OstrakAmbientTagTriggerTemplate() { Type = ENTITY_OSTRAK_AMBIENTTAGTRIGGER; }
Entity* OstrakAmbientTagTriggerTemplate::CreateEntity() { return new OstrakAmbientTagTriggerEntity(); }

// Made by their templates, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakAmbientTriggerEntity, TriggerEntity::BuildPropertyManager(), "TriggerEntity",
                       "Plays an ambience while a game entity is inside",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakAmbientTriggerEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakAmbientTriggerEntity>))
RTTIPropertyManager* OstrakAmbientTriggerEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakAmbientTriggerEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Ambient name", &OstrakAmbientTriggerEntity::AmbientName, 0, nullptr,
                             "Sound entry played as ambience while entered");
}

// The delegate is created with the entity, before AmbientName has been given a value, and needs no
// update when the name arrives.
OstrakAmbientTriggerEntity::OstrakAmbientTriggerEntity()
{
    SetTypeId(ENTITY_OSTRAK_AMBIENTTRIGGER);
    SetGameplayDelegate(new AmbientTriggerDelegate(this), true);
}

RTTI_IMPLEMENT_BUILDER(OstrakAmbientTagTriggerEntity, TriggerEntity::BuildPropertyManager(), "TriggerEntity",
                       "Holds a sound tag while a game entity is inside",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakAmbientTagTriggerEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakAmbientTagTriggerEntity>))
RTTIPropertyManager* OstrakAmbientTagTriggerEntity::GetPropertyManager() const { return BuildPropertyManager(); }

// Only the tag is reflected. TagAdded is running state kept by the delegate and is left out of the
// property list.
void OstrakAmbientTagTriggerEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Ambient tag", &OstrakAmbientTagTriggerEntity::AmbientTag, 0, nullptr,
                             "Sound tag active while entered");
}

// The delegate keeps its held-tag flag in this entity and not in itself, so the entity and its
// delegate share one state.
OstrakAmbientTagTriggerEntity::OstrakAmbientTagTriggerEntity()
{
    SetTypeId(ENTITY_OSTRAK_AMBIENTTAGTRIGGER);
    SetGameplayDelegate(new AmbientTagTriggerDelegate(this), true);
}
