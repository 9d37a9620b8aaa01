// A visitor who comes with a request: a trader whose trade starts from
// OSTRAK_EVENT_NPCREQUEST (sent by the scripts' StartNPCRequestTrading) and
// shows in the "NPCRequest" panel. OSTRAK_EVENT_TRADE does not reach it;
// stock, prices, offers and the end of the trade are the trading
// component's. Game thread only.
#pragma once

#include <cstdint>

#include "Ostrak/Items/OstrakTradingComponent.h"

class OstrakNPCRequestComponentConfig : public OstrakTradingComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakNPCRequestComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakNPCRequestComponentConfig"; }
    OstrakComponent* CreateComponent() override;
};

class OstrakNPCRequestComponent : public OstrakTradingComponent
{
    RTTI_DECLARE_CLASS(OstrakNPCRequestComponent)
public:
    // The trading component listening to OSTRAK_EVENT_NPCREQUEST in place
    // of OSTRAK_EVENT_TRADE.
    explicit OstrakNPCRequestComponent(OstrakNPCRequestComponentConfig* config = nullptr);

    const char* GetClassName() const override { return "OstrakNPCRequestComponent"; }
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;
    // OSTRAK_EVENT_NPCREQUEST (an OstrakTradeRequest): opens "NPCRequest".
    void OnNPCRequest(void* data);
};
