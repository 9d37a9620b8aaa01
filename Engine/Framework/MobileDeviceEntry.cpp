/*
 * Turns the project's device tables into start-up graphics choices. The property registration
 * fills the rows, with RTTIPropertyQualityLevel translating between level names and the numbers
 * stored in them. The two choosing functions then work on the loaded rows and the values passed
 * in, and keep no state between calls. One picks quality and screen scale by device model, falling
 * back to the GPU name, and the other picks a texture mode by screen side and free memory.
 */
#include "Engine/Framework/MobileDeviceEntry.h"

#include <cstdio>
#include <strings.h>

// A name's position is its stored value, so reordering the names changes what saved numbers mean.
// The closing null ends the search in Parse.
const char* const gQualityLevelNames[6] = {"Ultra low", "Low", "Medium", "High", "Very high", nullptr};

bool RTTIPropertyQualityLevel::Parse(const char* text, uint32_t& level)
{
    if (!text)
        return false;
    for (uint32_t i = 0; gQualityLevelNames[i]; ++i)
        if (strcasecmp(text, gQualityLevelNames[i]) == 0)
        {
            // For example "high" gives 3. The output is written only on a match, so a failed parse
            // leaves the caller's value alone.
            level = i;
            return true;
        }
    return false;
}

void RTTIPropertyQualityLevel::FromString(void* object, const char* text) const
{
    uint32_t level = 0;
    if (Parse(text, level))
        SetMember(object, &level);
}

void RTTIPropertyQualityLevel::ToString(const void* object, char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    const uint32_t level = *GetTypedAddress(object);
    // Index 5 holds the null terminator, so values from 5 up are written as digits.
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
    // The cast only fits the parameter type; the names are constants and must not be written
    // through it.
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

MobileQualityChoice ChooseMobileQuality(const DynArray<MobileDeviceEntry>& rows, const char* deviceModel,
                                        const char* rendererName, uint32_t backBufferMaxSide)
{
    MobileQualityChoice choice;
    // A null or empty model skips the search. The loop does not stop at a match, so a later row
    // overwrites an earlier one.
    if (deviceModel && *deviceModel)
        for (const MobileDeviceEntry& row : rows)
            if (row.Device == deviceModel)
            {
                choice.Matched = true;
                choice.Quality = row.Quality;
                choice.ScreenScaleFactor = row.ScreenScale;
            }
    if (choice.Matched)
        return choice;

    // Set before the renderer name is checked, so it is also true when that name is null or empty.
    choice.LookedUpRenderer = true;
    if (!rendererName || !*rendererName)
        return choice;
    const MobileDeviceEntry* best = nullptr;
    // With rows for 0, 1280 and 1920 and a back buffer side of 1536, the 1920 row is out of reach
    // and the 1280 row wins.
    for (const MobileDeviceEntry& row : rows)
        if (row.Device == rendererName && row.RunningAtResolution <= backBufferMaxSide &&
            (!best || row.RunningAtResolution >= best->RunningAtResolution))
            best = &row;
    if (best)
    {
        choice.Matched = true;
        choice.Quality = best->Quality;
        choice.ScreenScaleFactor = best->ScreenScale;
    }
    return choice;
}

uint32_t ChooseTextureResolutionMode(const DynArray<MobileTextureQualityEntry>& rows, uint32_t maxSide,
                                     uint32_t freeMemoryMB)
{
    // An empty table means no limits were configured and gives "High", unlike a table whose rows
    // all fail, which gives 0.
    if (rows.Size() == 0)
        return 3;
    uint32_t mode = 0;
    for (const MobileTextureQualityEntry& row : rows)
    {
        // The small deduction keeps rounding from failing an exact fit: a ReqMemory of 1024
        // requires 511.999, so 512 MB passes and 511 does not.
        const float required = static_cast<float>(row.ReqMemory) * MOBILE_TEXTURE_MEMORY_MULTIPLIER - 0.001f;
        // Taking only a higher mode makes the result independent of the row order.
        if (row.ReqMaxSide <= maxSide && required <= static_cast<float>(freeMemoryMB) && row.ResMode > mode)
            mode = row.ResMode;
    }
    return mode;
}

void QualitySettingsHook() {}
