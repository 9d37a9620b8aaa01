// The device tables: the model class of every known model identifier, the
// physical screen size of each class and its screen aspect ratio. The cache
// is filled once at launch, before the game thread starts, and only read
// afterwards.
#include <cstring>

#include "iPhone/PlatformEnvironment.h"

namespace
{
// Model strings are matched here to small class numbers, and range tables keyed by those numbers
// then give screen size and aspect ratio. The launch-time caching call stores the class once, and
// the getters without a type argument work from that stored class, so the string comparison isn't
// repeated per query.
struct ModelEntry
{
    const char* Identifier;
    // Several identifiers may share a class: "iPad2,2" and "iPad2,4" both give 63.
    int Type;
};

// In the lookup's order of comparison; 61 and 86 are unused.
const ModelEntry Models[] = {
    {"iPhone1,1", 1},   {"iPhone1,2", 2},   {"iPhone2,1", 3},   {"iPhone3,1", 4},   {"iPhone3,2", 4},
    {"iPhone3,3", 5},   {"iPhone4,1", 6},   {"iPhone5,1", 7},   {"iPhone5,2", 8},   {"iPhone5,3", 9},
    {"iPhone5,4", 10},  {"iPhone6,1", 11},  {"iPhone6,2", 12},  {"iPhone7,2", 13},  {"iPhone7,1", 14},
    {"iPhone8,2", 15},  {"iPhone8,1", 16},  {"iPhone8,4", 17},  {"iPhone9,1", 18},  {"iPhone9,3", 19},
    {"iPhone9,2", 20},  {"iPhone9,4", 21},  {"iPhone10,4", 22}, {"iPhone10,1", 23}, {"iPhone10,5", 24},
    {"iPhone10,2", 25}, {"iPhone10,6", 26}, {"iPhone10,3", 27}, {"iPhone11,2", 28}, {"iPhone11,4", 29},
    {"iPhone11,6", 30}, {"iPhone11,8", 31}, {"iPhone12,1", 32}, {"iPhone12,3", 33}, {"iPhone12,5", 34},
    {"iPhone12,8", 35}, {"iPhone13,1", 36}, {"iPhone13,2", 37}, {"iPhone13,3", 38}, {"iPhone13,4", 39},
    {"iPhone14,2", 40}, {"iPhone14,3", 41}, {"iPhone14,4", 42}, {"iPhone14,5", 43}, {"iPhone14,7", 44},
    {"iPhone14,8", 45}, {"iPhone15,2", 46}, {"iPhone15,3", 47}, {"iPhone15,4", 48}, {"iPhone15,5", 49},
    {"iPhone16,1", 50}, {"iPhone16,2", 51}, {"iPhone17,1", 52}, {"iPhone17,2", 53}, {"iPhone17,3", 54},
    {"iPhone17,4", 55},
    {"iPod1,1", 56},    {"iPod2,1", 57},    {"iPod3,1", 58},    {"iPod4,1", 59},    {"iPod5,1", 60},
    {"iPad1,1", 62},    {"iPad2,2", 63},    {"iPad2,4", 63},    {"iPad2,1", 64},    {"iPad2,3", 65},
    {"iPad3,3", 66},    {"iPad1,2", 67},    {"iPad3,1", 68},    {"iPad3,2", 69},    {"iPad3,5", 70},
    {"iPad3,4", 71},    {"iPad3,6", 72},    {"iPad2,6", 73},    {"iPad2,5", 74},    {"iPad2,7", 75},
    {"iPad4,4", 76},    {"iPad4,5", 77},    {"iPad4,7", 78},    {"iPad4,8", 79},    {"iPad4,9", 80},
    {"iPad5,1", 81},    {"iPad5,2", 82},    {"iPad4,6", 83},    {"iPad4,1", 84},    {"iPad4,2", 85},
    {"iPad5,3", 87},    {"iPad5,4", 88},    {"iPad6,3", 89},    {"iPad6,4", 90},    {"iPad6,7", 91},
    {"iPad6,8", 92},    {"iPad7,1", 93},    {"iPad7,2", 94},    {"iPad7,3", 95},    {"iPad7,4", 96},
    {"iPad6,11", 97},   {"iPad6,12", 98},   {"iPad7,5", 99},    {"iPad7,6", 100},   {"iPad8,1", 101},
    {"iPad8,2", 102},   {"iPad8,3", 103},   {"iPad8,4", 104},   {"iPad8,5", 105},   {"iPad8,6", 106},
    {"iPad8,7", 107},   {"iPad8,8", 108},   {"iPad11,1", 109},  {"iPad11,2", 110},  {"iPad11,3", 111},
    {"iPad11,4", 112},  {"iPad11,6", 113},  {"iPad11,7", 114},  {"iPad12,1", 115},  {"iPad12,2", 116},
    {"iPad13,1", 117},  {"iPad13,2", 118},  {"iPad13,3", 119},  {"iPad13,4", 119},  {"iPad13,5", 119},
    {"iPad13,6", 119},  {"iPad13,7", 119},  {"iPad13,8", 120},  {"iPad13,9", 120},  {"iPad13,10", 120},
    {"iPad13,11", 120}, {"iPad14,1", 121},  {"iPad14,2", 122},
    {"i386", DEVICE_HARDWARE_TYPE_SIMULATOR}, {"x86_64", DEVICE_HARDWARE_TYPE_SIMULATOR},
};

// One run of consecutive classes with a common value. Both ends are inclusive, so a single class
// has First equal to Last, as in {35, 35}.
struct Range
{
    int First, Last;
    float Value;
};

// The runs cover 0 to 123 without gaps or overlaps. A new class needs a run here too, or its size
// comes out as 0.
const Range ScreenSizes[] = {
    {0, 0, 0.0f},     {1, 6, 3.5f},     {7, 34, 4.0f},    {35, 35, 4.7f},   {36, 36, 5.4f},   {37, 38, 6.1f},
    {39, 39, 6.7f},   {40, 40, 6.1f},   {41, 41, 6.7f},   {42, 42, 5.4f},   {43, 44, 6.1f},   {45, 45, 6.7f},
    {46, 46, 6.1f},   {47, 47, 6.7f},   {48, 48, 6.1f},   {49, 49, 6.7f},   {50, 50, 6.1f},   {51, 51, 6.7f},
    {52, 52, 6.1f},   {53, 53, 6.7f},   {54, 54, 6.1f},   {55, 55, 6.7f},   {56, 61, 4.0f},   {62, 72, 9.7f},
    {73, 83, 7.9f},   {84, 112, 9.7f},  {113, 116, 10.2f}, {117, 118, 10.9f}, {119, 119, 11.0f},
    {120, 120, 12.9f}, {121, 122, 8.3f}, {123, 123, 0.0f},
};

// Long side over short side. It is both a table value and the fallback for classes the ratio table
// leaves out.
const float WideRatio = 1.7777778f;
const float TallPhoneRatio = 2.1653335f;

// Types 26 to 122; every other type is 16:9.
const Range AspectRatios[] = {
    {26, 34, TallPhoneRatio}, {35, 35, WideRatio},   {36, 55, TallPhoneRatio}, {56, 98, WideRatio},
    {99, 100, 1.3333334f},    {101, 104, 1.4316547f}, {105, 108, 1.3339844f}, {109, 110, 1.3333334f},
    {111, 112, 1.5f},         {113, 116, 1.3333334f}, {117, 118, 1.4375f},    {119, 119, 1.4316547f},
    {120, 120, 1.3339844f},   {121, 122, 1.5f},
};

// Linear scan in which the first matching run wins. For example, class 105 in AspectRatios passes
// {101, 104} and stops at {105, 108}, giving 1.3339844.
float LookUp(const Range* ranges, size_t count, int type, float otherwise)
{
    for (size_t i = 0; i < count; ++i)
        if (type >= ranges[i].First && type <= ranges[i].Last)
            return ranges[i].Value;
    // Reached for classes in no run, including negative ones and those past the table's end.
    return otherwise;
}

// Zero means an unlisted model, and is also the state before caching. Size then reads as 0 and the
// ratio as 16:9.
int CachedType = 0;
char CachedDescription[DEVICE_DESCRIPTION_SIZE];
}  // namespace

// The match is exact and case-sensitive, so a null or unlisted identifier gives 0 rather than the
// nearest relative.
int FindDeviceHardwareType(const char* modelIdentifier)
{
    if (!modelIdentifier)
        return 0;
    for (const ModelEntry& model : Models)
        if (std::strcmp(model.Identifier, modelIdentifier) == 0)
            return model.Type;
    return 0;
}

float GetDeviceScreenPhysicalSizeOf(int type)
{
    return LookUp(ScreenSizes, sizeof(ScreenSizes) / sizeof(ScreenSizes[0]), type, 0.0f);
}

// Class 15 ("iPhone8,2") lies below the first run, so it gets the 16:9 fallback.
float GetDeviceScreenAspectRatioOf(int type)
{
    return LookUp(AspectRatios, sizeof(AspectRatios) / sizeof(AspectRatios[0]), type, WideRatio);
}

void CacheDeviceHardwareInfo()
{
    char model[64];
    GetDeviceModelIdentifier(model, sizeof(model));
    CachedType = FindDeviceHardwareType(model);
    // Listed models are described by their identifier; others by nothing.
    const size_t length = CachedType ? strnlen(model, DEVICE_DESCRIPTION_SIZE - 1) : 0;
    // The length is at most DEVICE_DESCRIPTION_SIZE - 1, which leaves room for the terminator. For
    // an unlisted model it is 0 and nothing is copied.
    std::memcpy(CachedDescription, model, length);
    // Ends the text explicitly, since the copy brings no terminator; on a repeated call this also
    // cuts off a longer earlier description.
    CachedDescription[length] = 0;
}

int GetDeviceHardwareType() { return CachedType; }

// Changes the class alone: size and ratio follow it at once, while the description keeps naming
// the model found by CacheDeviceHardwareInfo. The value isn't range-checked; one outside the
// tables gives size 0 and 16:9.
void SetDeviceHardwareType(int type) { CachedType = type; }

// Points at the static buffer, so callers don't free it, and a later caching call changes the text
// they see.
const char* GetDeviceHardwareDescription() { return CachedDescription; }

// A result of 0 means the size is unknown, so check it before dividing by it.
float GetDeviceScreenPhysicalSize() { return GetDeviceScreenPhysicalSizeOf(CachedType); }

// Unlike the size, this is never 0, because unlisted classes fall back to 16:9.
float GetDeviceScreenAspectRatio() { return GetDeviceScreenAspectRatioOf(CachedType); }
