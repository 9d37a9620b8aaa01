#include "Ostrak/Visits/OstrakDiaryConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakDiaryConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakDiaryConfig, (void)0, "RTTIPropertiesBase", "Ostrak Day/End Log Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakDiaryConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakDiaryConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDiaryConfig>))

void OstrakDiaryConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakDiaryConfig gOstrakDiaryConfig;
