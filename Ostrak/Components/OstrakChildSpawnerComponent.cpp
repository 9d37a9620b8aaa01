/*
 * Joining a host makes the component ask the entity manager for a child under the host's owner
 * entity, using the template name and scale held in its config record. No pointer to the child is
 * kept, so nothing here updates or removes it afterwards.
 */
#include "Ostrak/Components/OstrakChildSpawnerComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakChildSpawnerComponentConfig, OstrakComponentConfig,
                     "Creates a child entity when the component joins its entity")

void OstrakChildSpawnerComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakChildSpawnerComponentConfig C;
    m->AddNameStringProperty("ChildTemplateName", &C::ChildTemplateName, 0, nullptr, "Template of the child");
    m->AddVectorProperty("GlobalScale", &C::GlobalScale, 0, nullptr, "World scale given to the child");
}

OstrakComponent* OstrakChildSpawnerComponentConfig::CreateComponent()
{
    return new OstrakChildSpawnerComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakChildSpawnerComponent, OstrakComponent, "Creates its entity's child")

void OstrakChildSpawnerComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakChildSpawnerComponent::OstrakChildSpawnerComponent(OstrakChildSpawnerComponentConfig* config)
    : OstrakComponent(config), SpawnerConfig(config)
{
}

void OstrakChildSpawnerComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    Entity* owner = host ? host->GetOwnerEntity() : nullptr;
    // A component made without a config record, which the constructor's default argument allows,
    // or with an empty template name leaves the entity without a child.
    if (!owner || !SpawnerConfig || SpawnerConfig->ChildTemplateName.IsEmpty())
        return;
    Entity* child =
        gEntityManager.CreateEntityInGame(SpawnerConfig->ChildTemplateName.GetText(), owner, Matrix::ONE, 0);
    if (!child)
        return;
    child->SetGlobalScale(SpawnerConfig->GlobalScale);
    // The type check has to come before the static_cast, which checks nothing itself. A child of
    // another kind still exists with its scale set, but is not handed to the scene here.
    if (gOstrakScene && TemplateRegister::GetInstance().IsA(child->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        gOstrakScene->AddEntity(static_cast<OstrakGameEntity*>(child));
}
