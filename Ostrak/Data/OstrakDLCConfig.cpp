#include "Ostrak/Data/OstrakDLCConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakDLCConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakDLCConfig, (void)0, "RTTIPropertiesBase", "Ostrak DLC Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakDLCConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakDLCConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDLCConfig>))

void OstrakDLCConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakDLCConfig gOstrakDLCConfig;
