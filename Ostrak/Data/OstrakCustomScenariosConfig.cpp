#include "Ostrak/Data/OstrakCustomScenariosConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakCustomScenariosConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakCustomScenariosConfig, (void)0, "RTTIPropertiesBase", "Ostrak Custom Scenarios Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakCustomScenariosConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakCustomScenariosConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCustomScenariosConfig>))

void OstrakCustomScenariosConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakCustomScenariosConfig gOstrakCustomScenariosConfig;
