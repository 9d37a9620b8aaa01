#include "Ostrak/Items/OstrakTradingConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakTradingConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakTradingConfig, (void)0, "RTTIPropertiesBase", "Ostrak Trading Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakTradingConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakTradingConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTradingConfig>))

void OstrakTradingConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakTradingConfig gOstrakTradingConfig;
