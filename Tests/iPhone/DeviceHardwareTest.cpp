// The device tables: model identifiers to model classes, and each class's
// physical screen size and aspect ratio.
#include <gtest/gtest.h>

#include <string>

#include "iPhone/PlatformEnvironment.h"

TEST(DeviceHardwareTest, ModelsMapToTheirClassSizeAndRatio)
{
    struct Case
    {
        const char* Model;
        int Type;
        float Size;
        float Ratio;
    };
    const Case cases[] = {
        {"x86_64", 123, 0.0f, 1.7777778f},      {"i386", 123, 0.0f, 1.7777778f},
        {"iPhone10,3", 27, 4.0f, 2.1653335f},  {"iPhone12,8", 35, 4.7f, 1.7777778f},  // 16:9 among tall ones
        {"iPhone12,5", 34, 4.0f, 2.1653335f},  {"iPhone13,1", 36, 5.4f, 2.1653335f},
        {"iPhone3,2", 4, 3.5f, 1.7777778f},    {"iPhone17,4", 55, 6.7f, 2.1653335f},
        {"iPhone17,3", 54, 6.1f, 2.1653335f},  {"iPod5,1", 60, 4.0f, 1.7777778f},
        {"iPad13,5", 119, 11.0f, 1.4316547f},  {"iPad13,10", 120, 12.9f, 1.3339844f},
        {"iPad2,4", 63, 9.7f, 1.7777778f},     {"iPad7,5", 99, 9.7f, 1.3333334f},
        {"iPad11,4", 112, 9.7f, 1.5f},         {"iPad13,1", 117, 10.9f, 1.4375f},
        {"iPad14,2", 122, 8.3f, 1.5f},         {"iPad4,6", 83, 7.9f, 1.7777778f},
        {"iPhone99,1", 0, 0.0f, 1.7777778f},   {"iphone10,3", 0, 0.0f, 1.7777778f},  // exact comparison
        {"", 0, 0.0f, 1.7777778f},
    };
    for (const Case& c : cases)
    {
        // The class found here, not the expected c.Type, goes on to the two lookups below, so a
        // wrong mapping also shows up as a wrong size or ratio.
        const int type = FindDeviceHardwareType(c.Model);
        EXPECT_EQ(type, c.Type) << c.Model;
        // Floats are compared exactly here and in the next check. The expected literals must
        // therefore round to the same float as the table's values: 2.1653335f matches, a shortened
        // 2.165f would not.
        EXPECT_EQ(GetDeviceScreenPhysicalSizeOf(type), c.Size) << c.Model;
        EXPECT_EQ(GetDeviceScreenAspectRatioOf(type), c.Ratio) << c.Model;
    }
    EXPECT_EQ(FindDeviceHardwareType(nullptr), 0);
    // The unused classes and those past the table.
    EXPECT_EQ(GetDeviceScreenPhysicalSizeOf(61), 4.0f);
    // No row above yields 61 or 86, so their sizes can only be checked by passing the class number
    // directly.
    EXPECT_EQ(GetDeviceScreenPhysicalSizeOf(86), 9.7f);
    // One past 123, the highest class in the rows above: the size falls back to zero. The ratio of
    // an out-of-range class, -1 below, falls back to 16:9 instead.
    EXPECT_EQ(GetDeviceScreenPhysicalSizeOf(124), 0.0f);
    EXPECT_EQ(GetDeviceScreenAspectRatioOf(-1), 1.7777778f);
}

TEST(DeviceHardwareTest, TheCacheDescribesListedModelsByTheirIdentifier)
{
    struct Case
    {
        const char* Model;
        int Type;
        const char* Description;
    };
    const Case cases[] = {
        {"iPhone10,3", 27, "iPhone10,3"},
        {"iPad13,5", 119, "iPad13,5"},
        {"x86_64", 123, "x86_64"},
        {"aarch64", 0, ""},
    };
    for (const Case& c : cases)
    {
        // The order matters: the identifier is set first, then the cache is filled from it, and
        // the getters below read the cached values.
        SetDeviceModelIdentifier(c.Model);
        CacheDeviceHardwareInfo();
        EXPECT_EQ(GetDeviceHardwareType(), c.Type) << c.Model;
        // Wrapping the result in std::string compares characters; two char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(GetDeviceHardwareDescription()), c.Description) << c.Model;
        EXPECT_EQ(GetDeviceScreenPhysicalSize(), GetDeviceScreenPhysicalSizeOf(c.Type)) << c.Model;
        EXPECT_EQ(GetDeviceScreenAspectRatio(), GetDeviceScreenAspectRatioOf(c.Type)) << c.Model;
    }
    // Back to a model outside the list, as the other tests expect.
    SetDeviceModelIdentifier("");
    // The cache outlives this test, so it is refilled after the identifier is emptied. The check
    // below confirms that class 0 is back.
    CacheDeviceHardwareInfo();
    EXPECT_EQ(GetDeviceHardwareType(), 0);
}
