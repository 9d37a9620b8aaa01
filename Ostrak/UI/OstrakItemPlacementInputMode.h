// The item-placement input modes: placing a freshly crafted shelter item
// (mode 1) and moving a placed one (mode 2). They take the touches over
// while current. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakInputMode.h"

class OstrakItemPlacementInputMode : public OstrakInputMode
{
public:
    OstrakItemPlacementInputMode(OstrakGameInputController* controller, bool movesItem)
        : OstrakInputMode(controller), MovesItem(movesItem)
    {
    }
    bool IsMovingItem() const { return MovesItem; }

private:
    bool MovesItem;
};
