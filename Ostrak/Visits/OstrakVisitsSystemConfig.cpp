#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakVisitsSystemConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakVisitsSystemConfig, (void)0, "RTTIPropertiesBase", "Ostrak Visits Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakVisitsSystemConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakVisitsSystemConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakVisitsSystemConfig>))

void OstrakVisitsSystemConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakVisitsSystemConfig gOstrakVisitsSystemConfig;
