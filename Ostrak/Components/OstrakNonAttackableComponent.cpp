#include "Ostrak/Components/OstrakNonAttackableComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Visits/OstrakDiary.h"

RTTI_IMPLEMENT_RECORD(OstrakNonAttackableComponentEventsConfig, "A diary event that ends the protection")

void OstrakNonAttackableComponentEventsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakNonAttackableComponentEventsConfig C;
    m->AddNameStringProperty("TurnOffOnEvent", &C::TurnOffOnEvent, 0, nullptr, "The diary entry's sub-id");
    m->AddNameStringProperty("TurnOffOnEventGroup", &C::TurnOffOnEventGroup, 0, nullptr,
                             "The diary entry's kind name");
}

RTTI_IMPLEMENT_CLASS(OstrakNonAttackableComponentConfig, OstrakComponentConfig,
                     "A character the dwellers must not attack yet")

void OstrakNonAttackableComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("AttackAttemptText", &OstrakNonAttackableComponentConfig::AttackAttemptText, 0, nullptr,
                             "Said by a dweller ordered to attack the character");
    m->AddNameStringProperty("FirstTimeText", &OstrakNonAttackableComponentConfig::FirstTimeText, 0, nullptr,
                             "Said by the selected dweller when the character is first seen");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakNonAttackableComponentEventsConfig>>(
        "TurnOffEvents", &OstrakNonAttackableComponentConfig::TurnOffEvents, 0, nullptr,
        "Diary events that end the protection");
    m->AddNameStringProperty("TurnOffOnTag", &OstrakNonAttackableComponentConfig::TurnOffOnTag, 0, nullptr,
                             "A tag whose presence ends the protection");
}

OstrakComponent* OstrakNonAttackableComponentConfig::CreateComponent()
{
    return new OstrakNonAttackableComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNonAttackableComponent, OstrakComponent,
                              "Keeps the dwellers from attacking a character")

void OstrakNonAttackableComponent::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("IsEverUsed", &OstrakNonAttackableComponent::IsEverUsed, 0, nullptr,
                       "One of the texts has been taken");
}

OstrakNonAttackableComponent::OstrakNonAttackableComponent(OstrakNonAttackableComponentConfig* config)
    : OstrakComponent(config), NonAttackableConfig(config)
{
    EventList.Add(OSTRAK_EVENT_UPDATE);
}

void OstrakNonAttackableComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (auto* owner = dynamic_cast<OstrakGameEntity*>(host ? host->GetOwnerEntity() : nullptr))
        owner->AddTag(NameString("UNATTACKABLE"));
}

void OstrakNonAttackableComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                               void* result)
{
    OstrakComponent::HandleEvent(host, eventId, data, result);
    auto* owner = dynamic_cast<OstrakGameEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    const NameString unattackable("UNATTACKABLE");
    if (eventId != OSTRAK_EVENT_UPDATE || !owner || !NonAttackableConfig || !owner->HasTag(unattackable))
        return;
    for (const OstrakNonAttackableComponentEventsConfig& event : NonAttackableConfig->TurnOffEvents)
        if (gOstrakDiary.GetDaysFromEvent(event.TurnOffOnEventGroup, event.TurnOffOnEvent) >= 0)
        {
            owner->RemoveTag(unattackable);
            break;
        }
    const NameString& tag = NonAttackableConfig->TurnOffOnTag;
    if (!tag.IsEmpty() && owner->HasTagName(tag))
        owner->RemoveTag(unattackable);
}

NameString OstrakNonAttackableComponent::GetAttackAttemptText()
{
    IsEverUsed = true;
    return NonAttackableConfig ? NonAttackableConfig->AttackAttemptText : NameString();
}

NameString OstrakNonAttackableComponent::GetFirstTimeText()
{
    IsEverUsed = true;
    return NonAttackableConfig ? NonAttackableConfig->FirstTimeText : NameString();
}
