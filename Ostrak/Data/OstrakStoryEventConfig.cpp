#include "Ostrak/Data/OstrakStoryEventConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakStoryEventConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakStoryEventConfig, (void)0, "RTTIPropertiesBase", "Ostrak Events Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakStoryEventConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakStoryEventConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakStoryEventConfig>))

void OstrakStoryEventConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakStoryEventConfig gOstrakStoryEventConfig;
