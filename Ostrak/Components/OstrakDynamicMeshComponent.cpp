/*
 * Switches child entities of a host on and off so that one look replaces another. After
 * initialisation the component either listens to the owner's inventory or waits for crafter state
 * events, depending on the configured comparator. Both paths hide the look kept in CurrentLook,
 * store the new one and show it through ShowLook. CurrentLook therefore has to name what was shown
 * last, or an old look would stay visible beside the new one.
 */
#include "Ostrak/Components/OstrakDynamicMeshComponent.h"

#include <string>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// The order must match the enum in the header, since a name's position is its value: "Items" is 0
// and "Crafter_Action" is 1. The null ends the list.
const char* const COMPARATOR_NAMES[] = {"Items", "Crafter_Action", nullptr};

const char* CrafterLook(int32_t state)
{
    switch (state)
    {
        case 0:
            return "Crafter_Empty";
        case 1:
            return "Crafter_Crafting";
        case 2:
            return "Crafter_Full";
        default:
            return "";
    }
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakDynamicMeshComponentConfig, OstrakComponentConfig,
                     "Shows the look of what a shelter object holds or does")

void OstrakDynamicMeshComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("ComparatorType", &OstrakDynamicMeshComponentConfig::ComparatorType, 128,
                       const_cast<char**>(COMPARATOR_NAMES), "How the look is chosen");
}

// The component keeps the plain config pointer and reads it at each event, so the config must
// outlive it.
OstrakComponent* OstrakDynamicMeshComponentConfig::CreateComponent() { return new OstrakDynamicMeshComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakDynamicMeshComponent, OstrakComponent, "Switches the looks of a shelter object")

void OstrakDynamicMeshComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakDynamicMeshComponent::OstrakDynamicMeshComponent(OstrakDynamicMeshComponentConfig* config)
    : OstrakComponent(config), MeshConfig(config)
{
    EventList.Add(OSTRAK_EVENT_UPDATE_DYNAMICCOMPONENT);
    EventList.Add(OSTRAK_EVENT_ONAFTERINIT);
}

// A look without a matching child is skipped silently, so an item that has no mesh of its own
// simply shows nothing. The look "Crafter_Full" is searched for as "~Crafter_Full".
void OstrakDynamicMeshComponent::ShowLook(const NameString& look, bool show)
{
    Entity* host = GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
    if (!host || look.IsEmpty())
        return;
    const std::string childName = std::string("~") + look.GetText();
    Entity* child = host->GetChildByName(childName.c_str());
    if (!child)
        return;
    if (show)
        child->Show(false);
    else
        child->Hide(false);
}

void OstrakDynamicMeshComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    // Without a config the component behaves as the "Items" kind.
    const uint32_t comparator = MeshConfig ? MeshConfig->ComparatorType : uint32_t(OstrakDynamicMeshComponentConfig::COMPARATOR_ITEMS);
    if (eventId == OSTRAK_EVENT_UPDATE_DYNAMICCOMPONENT)
    {
        // The payload is read as an int32_t, so senders must pass a pointer to that type. Under
        // the "Items" comparator the event is swallowed.
        if (comparator == OstrakDynamicMeshComponentConfig::COMPARATOR_CRAFTER_ACTION && data)
            SetCrafterState(*static_cast<const int32_t*>(data));
        return;
    }
    if (eventId != OSTRAK_EVENT_ONAFTERINIT)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    if (comparator == OstrakDynamicMeshComponentConfig::COMPARATOR_CRAFTER_ACTION)
    {
        // The template's visibility stands until the first state event.
        CurrentLook = NameString("Crafter_Empty");
    }
    else if (comparator == OstrakDynamicMeshComponentConfig::COMPARATOR_ITEMS)
    {
        auto* owner = dynamic_cast<OstrakItemEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
        if (!owner)
            return;
        owner->EquipmentContainer.AddChangeListener<OstrakDynamicMeshComponent, &OstrakDynamicMeshComponent::OnInventoryChanged>(this);
        // Items may have been put in before the listener was attached, so the first look is set by
        // hand.
        if (owner->EquipmentContainer.GetElementCount() > 0)
            OnInventoryChanged(0);
    }
}

void OstrakDynamicMeshComponent::SetCrafterState(int32_t state)
{
    if (!CurrentLook.IsEmpty())
        ShowLook(CurrentLook, false);
    // An unknown state gives an empty name, which ShowLook ignores: the old look is hidden and
    // nothing replaces it.
    CurrentLook = NameString(CrafterLook(state));
    ShowLook(CurrentLook, true);
}

void OstrakDynamicMeshComponent::OnInventoryChanged(int change)
{
    if (change != 0)
        return;
    // Hiding comes before the count check, so an emptied inventory ends with no look shown.
    if (!CurrentLook.IsEmpty())
        ShowLook(CurrentLook, false);
    auto* owner = dynamic_cast<OstrakItemEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    if (!owner || owner->EquipmentContainer.GetElementCount() == 0)
        return;
    const OstrakInventoryContainer& inventory = owner->EquipmentContainer;
    int most = 0;
    // The strict comparison keeps the earlier element on a tie: counts of 3, 5 and 5 select index
    // 1.
    for (int i = 1; i < inventory.GetElementCount(); ++i)
        if (inventory.GetElement(i).GetCount() > inventory.GetElement(most).GetCount())
            most = i;
    CurrentLook = inventory.GetElement(most).Name;
    ShowLook(CurrentLook, true);
}
