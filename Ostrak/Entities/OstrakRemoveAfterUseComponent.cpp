/*
 * Removes an item in two stages: it is first marked, then handed to the scene to be killed on a
 * later event. The mark comes from a listed action that succeeded, or from the item's container
 * being empty at a change after the scavenge action. The update event carries out the removal,
 * unless the configuration delays it to the beginning of a day or scavenge. The container is
 * watched only between OnAddToHost and OnRemoveFromHost.
 */
#include "Ostrak/Entities/OstrakRemoveAfterUseComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakRemoveAfterUseComponentConfig, OstrakComponentConfig,
                     "Removes an item once it has served")

void OstrakRemoveAfterUseComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRemoveAfterUseComponentConfig C;
    m->AddBoolProperty("RemoveWhenEmpty", &C::RemoveWhenEmpty, 0, nullptr,
                       "Remove the item when its inventory is empty after a scavenge");
    m->AddBoolProperty("DelayToNextDay", &C::DelayToNextDay, 0, nullptr,
                       "Remove it at the next day or scavenge begin instead of the next step");
    m->AddBoolProperty("EnableConstructionWhenRemoved", &C::EnableConstructionWhenRemoved, 0, nullptr,
                       "Free the floor the item blocked for construction");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "RemoveWhenActionFinished", &C::RemoveWhenActionFinished, 0, nullptr,
        "Item actions whose success removes the item");
}

OstrakComponent* OstrakRemoveAfterUseComponentConfig::CreateComponent()
{
    return new OstrakRemoveAfterUseComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakRemoveAfterUseComponent, OstrakComponent, "Removes its item once it has served")

void OstrakRemoveAfterUseComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRemoveAfterUseComponent C;
    m->AddBoolProperty("IsRemoved", &C::IsRemoved, 2, nullptr, "The item is to be removed");
    m->AddBoolProperty("IsScavenged", &C::IsScavenged, 2, nullptr, "The item's scavenge action has completed");
}

OstrakRemoveAfterUseComponent::OstrakRemoveAfterUseComponent(OstrakRemoveAfterUseComponentConfig* config)
    : OstrakComponent(config), RemoveConfig(config)
{
    EventList.Add(OSTRAK_EVENT_FINISHITEMACTION);
    EventList.Add(OSTRAK_EVENT_UPDATE);
    EventList.Add(OSTRAK_EVENT_SCAVENGEBEGIN);
    // Needed only with the delay: without it the update event already acts on the mark.
    if (config && config->DelayToNextDay)
        EventList.Add(OSTRAK_EVENT_DAYBEGIN);
}

void OstrakRemoveAfterUseComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (!RemoveConfig || !RemoveConfig->RemoveWhenEmpty)
        return;
    if (auto* item = dynamic_cast<OstrakItemEntity*>(host ? host->GetOwnerEntity() : nullptr))
    {
        // Drops an earlier registration first, so that being added again does not leave this
        // component listening to two containers or twice to one.
        StopWatchingContainer();
        WatchedContainer = &item->EquipmentContainer;
        item->EquipmentContainer.AddChangeListener<OstrakRemoveAfterUseComponent,
                                            &OstrakRemoveAfterUseComponent::OnContainerChanged>(this);
    }
}

void OstrakRemoveAfterUseComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // The container must not call back into a component that is about to go.
    StopWatchingContainer();
    OstrakComponent::OnRemoveFromHost(host);
}

void OstrakRemoveAfterUseComponent::StopWatchingContainer()
{
    // The container may be gone before the component; Get then gives null and there is nothing to
    // unregister from.
    if (OstrakInventoryContainer* container = WatchedContainer.Get())
        container->RemoveChangeListener(this);
    WatchedContainer = nullptr;
}

void OstrakRemoveAfterUseComponent::MarkRemoved()
{
    // Set before the early return, because the removal itself does not depend on the construction
    // option.
    IsRemoved = true;
    if (!RemoveConfig || !RemoveConfig->EnableConstructionWhenRemoved)
        return;
    // The item gives up its collision before the room occupation is updated, so that the update
    // finds the floor already free.
    if (auto* item = dynamic_cast<OstrakItemEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr))
        item->SetCollidingWithConstruction(false);
    if (gOstrakScene)
        gOstrakScene->UpdateRoomOccupation();
}

void OstrakRemoveAfterUseComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                void* result)
{
    switch (eventId)
    {
    case OSTRAK_EVENT_FINISHITEMACTION:
    {
        const auto* record = static_cast<const OstrakItemActionFinishRecord*>(data);
        if (!record)
            return;
        // Set whatever the action's result was. Until then OnContainerChanged ignores the
        // container, so an item that is empty from the start is not marked by changes before its
        // scavenge.
        if (record->ClassName == NameString("ScavengeAction"))
            IsScavenged = true;
        // Both conditions are needed: a listed action that ends with another result leaves the
        // item in place.
        if (RemoveConfig && RemoveConfig->RemoveWhenActionFinished.Contains(record->ClassName) &&
            record->Result == QVOstrakItemAction::OSTRAK_ACTIONCOMPLETE_SUCCESS)
            MarkRemoved();
        return;
    }
    case OSTRAK_EVENT_UPDATE:
        // With the delay, an item marked in the middle of a day outlives all updates until a day
        // or scavenge begins. Without it, the update falls through to the removal below.
        if (RemoveConfig && RemoveConfig->DelayToNextDay)
            return;
        [[fallthrough]];
    case OSTRAK_EVENT_DAYBEGIN:
    case OSTRAK_EVENT_SCAVENGEBEGIN:
        // The mark is not cleared here, so if there is no scene yet, a later event can still carry
        // out the removal.
        if (IsRemoved && gOstrakScene)
            if (auto* owner = dynamic_cast<OstrakGameEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr))
                gOstrakScene->ScheduleKill(owner);
        return;
    default:
        OstrakComponent::HandleEvent(host, eventId, data, result);
    }
}

void OstrakRemoveAfterUseComponent::OnContainerChanged(int)
{
    const OstrakInventoryContainer* container = WatchedContainer.Get();
    if (!IsScavenged || !container)
        return;
    // The total is counted afresh at each change, so the mark can be withdrawn while the item
    // still exists. Going from 1 item to 0 marks it; putting 2 back before the delayed removal
    // clears the mark, and the item stays.
    if (container->GetTotalItemCount() != 0)
        IsRemoved = false;
    else
        MarkRemoved();
}
