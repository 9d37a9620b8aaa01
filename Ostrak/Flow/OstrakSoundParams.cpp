#include "Ostrak/Flow/OstrakSoundParams.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSoundParams::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSoundParams, (void)0, "RTTIPropertiesBase", "Ostrak Sound Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSoundParams>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSoundParams>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSoundParams>))

void OstrakSoundParams::RegisterProperties(RTTIPropertyManager*) {}

OstrakSoundParams gOstrakSoundParams;
