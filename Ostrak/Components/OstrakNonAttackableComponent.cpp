#include "Ostrak/Components/OstrakNonAttackableComponent.h"

RTTI_IMPLEMENT_CLASS(OstrakNonAttackableComponentConfig, OstrakComponentConfig,
                     "A character the dwellers must not attack yet")

void OstrakNonAttackableComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("AttackAttemptText", &OstrakNonAttackableComponentConfig::AttackAttemptText, 0, nullptr,
                             "Said by a dweller ordered to attack the character");
    m->AddNameStringProperty("FirstTimeText", &OstrakNonAttackableComponentConfig::FirstTimeText, 0, nullptr,
                             "Said by the selected dweller when the character is first seen");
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
