#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakLootGeneratorListConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakLootGeneratorListConfig, (void)0, "RTTIPropertiesBase", "Ostrak Loot Generators Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakLootGeneratorListConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakLootGeneratorListConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakLootGeneratorListConfig>))

void OstrakLootGeneratorListConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakLootGeneratorListConfig gOstrakLootGeneratorListConfig;
