#include "Ostrak/Components/OstrakAutoEquipComponent.h"

#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAutoEquipComponent, OstrakComponent, "Equips what a character carries")

void OstrakAutoEquipComponent::RegisterProperties(RTTIPropertyManager*) {}
