// OstrakAutoEquipComponent: the component every character (dweller or other
// character kind) gets at initialisation, through which it equips what it
// carries by itself. This form is the component's place on the character;
// its equipping rules join it with the equipment code. Game thread only.
#pragma once

#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakAutoEquipComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAutoEquipComponent)
public:
    OstrakAutoEquipComponent() = default;
    ~OstrakAutoEquipComponent() override = default;

    const char* GetClassName() const override { return "OstrakAutoEquipComponent"; }
};
