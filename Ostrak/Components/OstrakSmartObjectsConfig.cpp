/*
 * Lists the global smart-object settings for the property system and defines the single shared
 * instance, gOstrakSmartObjectsConfig. Until other values are put in, that instance has no
 * templates, and its probability and time period are both 1.
 */
#include "Ostrak/Components/OstrakSmartObjectsConfig.h"

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

RTTIPropertyManager* OstrakSmartObjectsConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The builder's last argument is one comma expression, run left to right: it registers the class
// with the factory under its base's name, then stores the functions that create and destroy
// instances.
RTTI_IMPLEMENT_BUILDER(OstrakSmartObjectsConfig, (void)0, "RTTIPropertiesBase", "Ostrak Smart Objects Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakSmartObjectsConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakSmartObjectsConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakSmartObjectsConfig>))

void OstrakSmartObjectsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSmartObjectsConfig C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "SmartObjectTemplates", &C::SmartObjectTemplates, 0, nullptr, "Templates of the items that are smart objects");
    m->AddFloatProperty("Probability", &C::Probability, 0, nullptr, "Default probability of using a smart item");
    m->AddFloatProperty("TimePeriod", &C::TimePeriod, 0, nullptr, "Default time period of smart item use");
}

OstrakSmartObjectsConfig gOstrakSmartObjectsConfig;
