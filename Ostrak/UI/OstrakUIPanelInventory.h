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
    // 0 a dweller's own equipment (at a location), 1 the shelter's stock,
    // 2 equipping the night's scavenger from the shelter's stock.
    int Mode = 0;
};
