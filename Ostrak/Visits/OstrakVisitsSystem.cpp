#include "Ostrak/Visits/OstrakVisitsSystem.h"

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakVisitsSystem, 0, "The visitors of the shelter")

void OstrakVisitsSystem::RegisterProperties(RTTIPropertyManager*) {}

OstrakVisitsSystem gOstrakVisitsSystem;
