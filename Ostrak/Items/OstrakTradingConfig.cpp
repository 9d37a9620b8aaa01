#include "Ostrak/Items/OstrakTradingConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakTradingConfig, "Ostrak Trading Config")

void OstrakTradingConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakTradingConfig gOstrakTradingConfig;
