/*
 * Starts one configured animation at the moment the component is added to its host. The config
 * carries the name and creates the component; all the work happens in OnAddToHost, with no events
 * and no state kept afterwards.
 */
#include "Ostrak/Components/OstrakAutoAnimationPlayComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

RTTI_IMPLEMENT_CLASS(OstrakAutoAnimationPlayComponentConfig, OstrakComponentConfig,
                     "A looping animation that starts by itself")

void OstrakAutoAnimationPlayComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("AnimationName", &OstrakAutoAnimationPlayComponentConfig::AnimationName, 0, nullptr,
                             "The animation played");
}

OstrakComponent* OstrakAutoAnimationPlayComponentConfig::CreateComponent()
{
    return new OstrakAutoAnimationPlayComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAutoAnimationPlayComponent, OstrakComponent,
                              "Starts its entity's looping animation")

void OstrakAutoAnimationPlayComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakAutoAnimationPlayComponent::OstrakAutoAnimationPlayComponent(OstrakAutoAnimationPlayComponentConfig* config)
    : OstrakComponent(config), AnimationConfig(config)
{
}

void OstrakAutoAnimationPlayComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    const OstrakGameEntity* owner = host ? dynamic_cast<OstrakGameEntity*>(host->GetOwnerEntity()) : nullptr;
    MeshEntity* mesh = owner ? owner->GetCollidableChild() : nullptr;
    // A missing host, an owner of another type, an owner without a collidable child or a missing
    // config all end here quietly. Nothing in this class tries again, so the mesh must exist by
    // the time the component is added.
    if (!mesh || !AnimationConfig)
        return;
    AnimationParams params;
    params.LoadDefaults();
    // The flags are OR-ed in after LoadDefaults, so they add to the default flags and are not
    // overwritten by them.
    params.Flags |= ANIMFLAG_LOOP | ANIMFLAG_POSITIONDRIVE | ANIMFLAG_ROTATIONDRIVE;
    mesh->StartAnimation("root", AnimationConfig->AnimationName.GetTextSafe(), &params);
}
