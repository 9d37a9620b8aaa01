#include "Ostrak/Components/OstrakLocationComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakLocationComponentConfig, OstrakComponentConfig, "The music and tags of a level")

void OstrakLocationComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationComponentConfig C;
    m->AddNameStringProperty("Music", &C::Music, 0, nullptr, "The level's music");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("LocationTags", &C::LocationTags, 0, nullptr,
                                                                       "Tags of the level's location");
}

OstrakComponent* OstrakLocationComponentConfig::CreateComponent() { return new OstrakLocationComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakLocationComponent, OstrakComponent, "Hands its level's location to the scene")

void OstrakLocationComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakLocationComponent::OstrakLocationComponent(OstrakLocationComponentConfig* config)
    : OstrakComponent(config), LocationConfig(config)
{
    EventList.Add(OSTRAK_EVENT_NEWSCENEPLAY);
}

void OstrakLocationComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    if (gOstrakScene)
        gOstrakScene->SetLocationConfig(LocationConfig);
}

void OstrakLocationComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    OstrakComponent::OnRemoveFromHost(host);
    if (gOstrakScene)
        gOstrakScene->ClearLocationConfig(LocationConfig);
}

void OstrakLocationComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (eventId == OSTRAK_EVENT_NEWSCENEPLAY)
        return;
    OstrakComponent::HandleEvent(host, eventId, data, result);
}
