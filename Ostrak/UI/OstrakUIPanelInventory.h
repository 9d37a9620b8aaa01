// The "Inventory" panel's parameters: who takes what from whom. The panel
// reads them when it opens (the record stays its opener's). Game thread only.
#pragma once

#include "Ostrak/UI/OstrakPanelScreen.h"

class OstrakInventoryContainer;
class OstrakItemEntity;

class OstrakInventoryPanelParams : public OstrakUIPanelParams
{
public:
    OstrakItemEntity* Receiver = nullptr;
    OstrakItemEntity* Giver = nullptr;
    // The receiver's usable stock: its own container while scavenging, the
    // shelter's shared stock otherwise.
    OstrakInventoryContainer* ReceiverStock = nullptr;
    OstrakInventoryContainer* GiverContainer = nullptr;
    bool InShelter = true;
};
