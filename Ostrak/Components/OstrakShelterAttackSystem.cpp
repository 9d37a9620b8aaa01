#include "Ostrak/Components/OstrakShelterAttackSystem.h"

#include "Core/RTTIPropertyManager.h"

RTTI_IMPLEMENT_RECORD(OstrakShelterAttackSystem, "Raids on the shelter at night")

void OstrakShelterAttackSystem::RegisterProperties(RTTIPropertyManager*) {}

OstrakShelterAttackSystem gOstrakShelterAttackSystem;
