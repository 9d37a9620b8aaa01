#include "Ostrak/Flow/OstrakSoundGroupsParams.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSoundGroupsParams::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakSoundGroupsParams, (void)0, "RTTIPropertiesBase", "Ostrak Sound Groups Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSoundGroupsParams>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSoundGroupsParams>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSoundGroupsParams>))

void OstrakSoundGroupsParams::RegisterProperties(RTTIPropertyManager*) {}

OstrakSoundGroupsParams gOstrakSoundGroupsParams;
