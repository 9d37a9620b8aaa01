#include "Ostrak/Components/OstrakSmartObjectsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSmartObjectsConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSmartObjectsConfig, (void)0, "RTTIPropertiesBase", "Ostrak Smart Objects Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSmartObjectsConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSmartObjectsConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSmartObjectsConfig>))

void OstrakSmartObjectsConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakSmartObjectsConfig gOstrakSmartObjectsConfig;
