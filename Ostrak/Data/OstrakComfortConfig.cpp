#include "Ostrak/Data/OstrakComfortConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakComfortConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakComfortConfig, (void)0, "RTTIPropertiesBase", "Ostrak Comfort Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakComfortConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakComfortConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakComfortConfig>))

void OstrakComfortConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakComfortConfig gOstrakComfortConfig;
