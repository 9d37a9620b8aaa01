// Rows of the per-device graphics tables of the project settings: which
// quality level and screen scale a device model or GPU runs at, and which
// texture resolution mode a screen size and free memory allow.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIRegistration.h"

// "Ultra low", "Low", "Medium", "High", "Very high" (0..4), null-terminated.
extern const char* const gQualityLevelNames[6];

// A quality level or texture resolution mode, stored as a 32-bit number and
// written as its name; names are read ignoring case.
class RTTIPropertyQualityLevel : public RTTIPropertyUnsigned
{
public:
    using RTTIPropertyUnsigned::RTTIPropertyUnsigned;
    // A text that names no level leaves the value unchanged.
    void FromString(void* object, const char* text) const override;
    void ToString(const void* object, char* buffer, size_t size) const override;
    // The level a name stands for; false for any other text.
    static bool Parse(const char* text, uint32_t& level);
};

// Every row whose Device is the device model sets the quality and the scale;
// otherwise the GPU-name row with the largest RunningAtResolution that the
// back buffer reaches applies.
struct MobileDeviceEntry
{
    RTTI_DECLARE_RECORD(MobileDeviceEntry)

    NameString Device;
    uint32_t RunningAtResolution = 0;
    uint32_t Quality = 2;
    float ScreenScale = 1.0f;
};

// A row grants its ResMode when the back buffer's larger side reaches
// ReqMaxSide and the free memory reaches half of ReqMemory.
struct MobileTextureQualityEntry
{
    RTTI_DECLARE_RECORD(MobileTextureQualityEntry)

    uint32_t ResMode = 0;
    uint32_t ReqMaxSide = 0;
    uint32_t ReqMemory = 0;
};

// What the device table grants a device at start-up.
struct MobileQualityChoice
{
    bool Matched = false;           // some row applied; otherwise the factor is 1
    bool LookedUpRenderer = false;  // the model matched no row, so the GPU name was tried
    uint32_t Quality = 0;
    float ScreenScaleFactor = 1.0f;
};

// Every row naming the device model applies, the last one winning. Without
// such a row, among the rows naming the GPU whose RunningAtResolution the
// back buffer's larger side reaches, the largest RunningAtResolution wins
// (the later row on ties).
MobileQualityChoice ChooseMobileQuality(const DynArray<MobileDeviceEntry>& rows, const char* deviceModel,
                                        const char* rendererName, uint32_t backBufferMaxSide);

// The largest ResMode among the rows that the side (the back buffer's larger
// side over the resolution scale) and the free memory satisfy; 0 when none
// does, 3 for an empty table.
uint32_t ChooseTextureResolutionMode(const DynArray<MobileTextureQualityEntry>& rows, uint32_t maxSide,
                                     uint32_t freeMemoryMB);
// Multiplier of ReqMemory in the memory test.
constexpr float MOBILE_TEXTURE_MEMORY_MULTIPLIER = 0.5f;

// Called at game start and when a pending scene loads; the quality settings
// need no per-scene work on this platform.
void QualitySettingsHook();
