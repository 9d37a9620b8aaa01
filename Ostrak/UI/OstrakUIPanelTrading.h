// The "Trading" panel's open parameters: the trader's trading component
// fills them when a trade opens (the record stays the opener's; the panel
// reads it when it opens). Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakGameEntity;
class OstrakInventoryContainer;
class OstrakItemEntity;
class OstrakTradingComponent;

class OstrakUIPanelTradingParams : public OstrakUIPanelParams
{
public:
    // The stock the player trades from.
    OstrakInventoryContainer* PlayerContainer = nullptr;
    OstrakGameEntity* TraderEntity = nullptr;
    OstrakItemEntity* ClientEntity = nullptr;
    OstrakTradingComponent* TradingComponent = nullptr;
    // True unless the trade happens on a scavenging location.
    bool IgnoreCapacity = false;
};
