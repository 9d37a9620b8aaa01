#include "Ostrak/Data/OstrakQuestModule.h"

#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakQuestModule, "Quest logic attached to a location")

void OstrakQuestModule::RegisterProperties(RTTIPropertyManager*) {}

RTTI_IMPLEMENT_CLASS(OstrakQuestModuleThief, OstrakQuestModule, "Watches what a scavenger takes")

void OstrakQuestModuleThief::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakQuestModuleThief C;
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemNames", &C::ItemNames, 0, nullptr,
                                                                        "Item names it watches");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("ItemTags", &C::ItemTags, 0, nullptr,
                                                                        "Item tags it watches");
    m->AddFloatProperty("InitialItemsValue", &C::InitialItemsValue, 0, nullptr, "Value of the watched items at start");
    m->AddBoolProperty("OnlyPrivateContainers", &C::OnlyPrivateContainers, 0, nullptr,
                       "Watch only containers tagged Private");
    m->AddFloatProperty("TheftPercentageThreshold", &C::TheftPercentageThreshold, 0, nullptr,
                        "Stolen share above which the theft counts");
}

OstrakQuestModule* OstrakQuestModule::CreateByName(const char* className)
{
    if (className && std::strcmp(className, "OstrakQuestModuleThief") == 0)
        return new OstrakQuestModuleThief();
    return nullptr;
}

OstrakQuestModule* OstrakQuestModule::Clone() const
{
    OstrakQuestModule* copy = new OstrakQuestModule(*this);
    copy->SetOwner(nullptr);
    return copy;
}

OstrakQuestModule* OstrakQuestModuleThief::Clone() const
{
    OstrakQuestModuleThief* copy = new OstrakQuestModuleThief(*this);
    copy->SetOwner(nullptr);
    return copy;
}
