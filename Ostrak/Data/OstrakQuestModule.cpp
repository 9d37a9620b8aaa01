#include "Ostrak/Data/OstrakQuestModule.h"

#include <cstring>
#include <string>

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

namespace
{
void AppendWords(DynArray<NameString>& list, const char* text)
{
    if (!text)
        return;
    const char* p = text;
    while (*p)
    {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        if (p > start)
            list.Add(NameString(std::string(start, static_cast<size_t>(p - start)).c_str()));
    }
}
}  // namespace

void OstrakQuestModuleThief::RegisterItemNamesList(const char* names) { AppendWords(ItemNames, names); }

void OstrakQuestModuleThief::RegisterItemTagsList(const char* tags) { AppendWords(ItemTags, tags); }

float OstrakQuestModuleThief::GetStolenItemsValuePercentage() const
{
    const float stolenValue = 0.0f;
    return InitialItemsValue != 0.0f ? stolenValue / InitialItemsValue : 0.0f;
}
