/*
 * Enters the host's entity in the scene's list when the component is added, then answers gathering
 * queries by appending that entity to the query's list. One query can be seen by several points,
 * so its Result and Claimed fields are the state they share. A point reserved for the asked name
 * discards the answers gathered before it and sets Claimed, after which further points stay
 * silent.
 */
#include "Ostrak/Components/OstrakSpawnPointComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakSpawnPointComponentConfig, OstrakComponentConfig,
                     "A place of the scene where characters may appear")

void OstrakSpawnPointComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSpawnPointComponentConfig C;
    m->AddBoolProperty("Use Group", &C::UseGroup, 0, nullptr,
                       "The point answers by group name; otherwise by entity name");
    m->AddNameStringProperty("Group name", &C::GroupName, 0, nullptr, "The group the point belongs to");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "Entity Names", &C::EntityNames, 0, nullptr, "The characters for which the point is reserved");
}

OstrakComponent* OstrakSpawnPointComponentConfig::CreateComponent() { return new OstrakSpawnPointComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakSpawnPointComponent, OstrakComponent, "Answers where characters may appear")

void OstrakSpawnPointComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakSpawnPointComponent::OstrakSpawnPointComponent(OstrakSpawnPointComponentConfig* config)
    : OstrakComponent(config), SpawnPointConfig(config)
{
    EventList.Add(OSTRAK_EVENT_GATHERSPAWNPOINTS);
}

void OstrakSpawnPointComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // A host whose owner is not an OstrakGameEntity is neither listed nor tagged.
    auto* owner = dynamic_cast<OstrakGameEntity*>(host ? host->GetOwnerEntity() : nullptr);
    if (!owner)
        return;
    if (gOstrakScene)
        gOstrakScene->AddSpawnPoint(owner);
    owner->AddTag(NameString("SpawnPoint"));
}

void OstrakSpawnPointComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    OstrakComponent::HandleEvent(host, eventId, data, result);
    OstrakSpawnPointQuery* query = static_cast<OstrakSpawnPointQuery*>(data);
    // The event id is tested before query is dereferenced, since data has another type for other
    // events.
    if (eventId != OSTRAK_EVENT_GATHERSPAWNPOINTS || !query || !query->Result || query->Claimed || !SpawnPointConfig)
        return;
    Entity* owner = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!owner)
        return;
    if (SpawnPointConfig->UseGroup)
    {
        if (query->GroupName == SpawnPointConfig->GroupName)
            query->Result->Add(SafePointer<Entity>(owner));
        return;
    }
    // A query without an entity name gets this point whatever EntityNames holds.
    if (query->EntityName.IsEmpty())
    {
        query->Result->Add(SafePointer<Entity>(owner));
        return;
    }
    for (const NameString& name : SpawnPointConfig->EntityNames)
        if (name == query->EntityName)
        {
            // Example: two group points have already answered; Reset drops both, Add leaves this
            // entity alone, so the order in which points are asked does not matter.
            query->Result->Reset();
            query->Result->Add(SafePointer<Entity>(owner));
            query->Claimed = true;
        }
}
