/*
 * Converts quality levels between their names and numbers, and registers the properties of two
 * record types that use them. RTTIPropertyQualityLevel does the conversion, and both records pass
 * it the same name table, so the table's order defines the stored numbers.
 */
#include "Engine/MobileDeviceEntry.h"

#include <cstdio>
#include <strings.h>

// The index is the stored level, 0 to 4. The closing null ends the loop in Parse, so a new name
// goes before it and the limit of 5 in ToString has to grow with it.
const char* const gQualityLevelNames[6] = {"Ultra low", "Low", "Medium", "High", "Very high", nullptr};

bool RTTIPropertyQualityLevel::Parse(const char* text, uint32_t& level)
{
    if (!text)
        return false;
    // Case is ignored: "high" and "High" both give 3. Without a match, level is left as the caller
    // set it.
    for (uint32_t i = 0; gQualityLevelNames[i]; ++i)
        if (strcasecmp(text, gQualityLevelNames[i]) == 0)
        {
            level = i;
            return true;
        }
    return false;
}

void RTTIPropertyQualityLevel::FromString(void* object, const char* text) const
{
    uint32_t level = 0;
    // Unknown or null text leaves the object's member as it was instead of resetting it to 0.
    if (Parse(text, level))
        SetMember(object, &level);
}

void RTTIPropertyQualityLevel::ToString(const void* object, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const uint32_t level = *GetTypedAddress(object);
    // Only levels 0 to 4 have a name. A larger value is written as its number, so 7 becomes "7"
    // and the table is never read past its end.
    if (level < 5)
        std::snprintf(buffer, size, "%s", gQualityLevelNames[level]);
    else
        std::snprintf(buffer, size, "%u", level);
}

RTTI_IMPLEMENT_RECORD(MobileDeviceEntry, "Quality level and screen scale of a device")

void MobileDeviceEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Device", &MobileDeviceEntry::Device, 0, nullptr, "Device model or GPU name");
    m->AddEnumProperty("RunningAtResolution", &MobileDeviceEntry::RunningAtResolution, 0, nullptr,
                       "Smallest larger side of the back buffer for GPU-name rows");
    m->AddMemberProperty<RTTIPropertyQualityLevel>("Quality", &MobileDeviceEntry::Quality, PROP_HASVALUENAMES,
                                                   const_cast<char**>(gQualityLevelNames), "Quality level");
    m->AddFloatProperty("ScreenScale", &MobileDeviceEntry::ScreenScale, 0, nullptr,
                        "The scene is rendered at 1 / this of the screen size");
}

RTTI_IMPLEMENT_RECORD(MobileTextureQualityEntry, "Texture resolution mode by screen size and memory")

void MobileTextureQualityEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyQualityLevel>("ResMode", &MobileTextureQualityEntry::ResMode,
                                                   PROP_HASVALUENAMES, const_cast<char**>(gQualityLevelNames),
                                                   "Texture resolution mode granted");
    m->AddEnumProperty("ReqMaxSide", &MobileTextureQualityEntry::ReqMaxSide, 0, nullptr,
                       "Minimum larger side of the back buffer");
    m->AddEnumProperty("ReqMemory", &MobileTextureQualityEntry::ReqMemory, 0, nullptr,
                       "Free memory needed: half of this in megabytes");
}
