#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSpeakableCommentsConfig::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSpeakableCommentsConfig, (void)0, "RTTIPropertiesBase", "Ostrak Comments Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSpeakableCommentsConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSpeakableCommentsConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSpeakableCommentsConfig>))

void OstrakSpeakableCommentsConfig::RegisterProperties(RTTIPropertyManager*) {}

OstrakSpeakableCommentsConfig gOstrakSpeakableCommentsConfig;
