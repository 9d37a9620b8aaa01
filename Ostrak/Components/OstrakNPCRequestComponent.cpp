#include "Ostrak/Components/OstrakNPCRequestComponent.h"

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakEvents.h"

RTTI_IMPLEMENT_CLASS(OstrakNPCRequestComponentConfig, OstrakTradingComponentConfig,
                     "Makes a visitor come with a request settled as a trade")

void OstrakNPCRequestComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComponent* OstrakNPCRequestComponentConfig::CreateComponent() { return new OstrakNPCRequestComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakNPCRequestComponent, OstrakTradingComponent, "A visitor's request, traded")

void OstrakNPCRequestComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakNPCRequestComponent::OstrakNPCRequestComponent(OstrakNPCRequestComponentConfig* config)
    : OstrakTradingComponent(config)
{
    for (int i = EventList.Size() - 1; i >= 0; --i)
        if (EventList[i] == OSTRAK_EVENT_TRADE)
            EventList.Remove(i);
    EventList.Add(OSTRAK_EVENT_NPCREQUEST);
}

void OstrakNPCRequestComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    if (eventId == OSTRAK_EVENT_NPCREQUEST)
        OnNPCRequest(data);
    else if (eventId != OSTRAK_EVENT_TRADE)
        OstrakTradingComponent::HandleEvent(host, eventId, data, result);
}

void OstrakNPCRequestComponent::OnNPCRequest(void* data) { StartTrade(data, "NPCRequest"); }
