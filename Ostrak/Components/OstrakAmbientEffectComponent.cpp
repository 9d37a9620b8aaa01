/*
 * Ties an entity to the scene's random effects through two events. The config supplies the
 * template names and builds the component, which adds its owner to gOstrakScene after
 * initialisation and takes it off again on leaving the host. Between those points a play event
 * spawns one entity from the table at the owner's position. The table stays in the config, so the
 * component reads it through EffectConfig at each event.
 */
#include "Ostrak/Components/OstrakAmbientEffectComponent.h"

#include <cstdlib>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakAmbientEffectComponentConfig, OstrakComponentConfig,
                     "Random one-shot effects at an entity")

void OstrakAmbientEffectComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "SFXTable", &OstrakAmbientEffectComponentConfig::SFXTable, 0, nullptr, "Templates of the effects");
}

OstrakComponent* OstrakAmbientEffectComponentConfig::CreateComponent()
{
    return new OstrakAmbientEffectComponent(this);
}

void OstrakAmbientEffectComponentConfig::PrefetchDependencies()
{
    for (const NameString& name : SFXTable)
        if (!name.IsEmpty())
            gTemplateManager.PrefetchTemplate(name.GetText());
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAmbientEffectComponent, OstrakComponent, "Plays random effects at its entity")

void OstrakAmbientEffectComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakAmbientEffectComponent::OstrakAmbientEffectComponent(OstrakAmbientEffectComponentConfig* config)
    : OstrakComponent(config), EffectConfig(config)
{
    EventList.Add(OSTRAK_EVENT_ONAFTERINIT);
    EventList.Add(OSTRAK_EVENT_PLAYAMBIENTEFFECT);
}

void OstrakAmbientEffectComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // The owner is taken from the host argument before the base class runs, so the lookup does not
    // depend on what the base does to the host link.
    OstrakGameEntity* owner = host ? dynamic_cast<OstrakGameEntity*>(host->GetOwnerEntity()) : nullptr;
    OstrakComponent::OnRemoveFromHost(host);
    if (gOstrakScene && owner)
        gOstrakScene->RemoveAmbientEffectEntity(owner);
}

void OstrakAmbientEffectComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                               void* result)
{
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    switch (eventId)
    {
    case OSTRAK_EVENT_ONAFTERINIT:
        if (gOstrakScene)
            gOstrakScene->AddAmbientEffectEntity(dynamic_cast<OstrakGameEntity*>(owner));
        break;
    case OSTRAK_EVENT_PLAYAMBIENTEFFECT:
    {
        // The empty-table test also guards the remainder below against division by zero. With
        // three names and a random value of 7, the index is 7 % 3 = 1.
        if (!EffectConfig || EffectConfig->SFXTable.IsEmpty() || !owner)
            break;
        const NameString& name = EffectConfig->SFXTable[std::rand() % EffectConfig->SFXTable.Size()];
        // A blank name still takes its share of the draws: one blank among four entries leaves
        // about a quarter of the play events without an effect.
        if (!name.IsEmpty())
            gEntityManager.CreateEntityInGame(name.GetText(), nullptr, owner->GetGlobalLocationMatrix(), 0);
        break;
    }
    default:
        OstrakComponent::HandleEvent(host, eventId, data, result);
        break;
    }
}
