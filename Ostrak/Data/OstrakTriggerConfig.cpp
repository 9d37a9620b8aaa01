#include "Ostrak/Data/OstrakTriggerConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakTriggerConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakTriggerConfig, (void)0, "RTTIPropertiesBase", "Trigger Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakTriggerConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakTriggerConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakTriggerConfig>))

void OstrakTriggerConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakTriggerConfig gOstrakTriggerConfig;
