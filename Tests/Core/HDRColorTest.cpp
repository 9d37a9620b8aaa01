/*
 * Checks how float colours are packed into four bytes plus a float multiplier, how they unpack to
 * vectors, and how byte arithmetic saturates. Hand-computed cases come first; the last test
 * replays lines printed by a Python script, whose first field selects what is recomputed. One
 * helper builds a colour from consecutive text fields and another compares bytes alone, so a
 * multiplier needs a check of its own.
 */
#include <gtest/gtest.h>

#include "Core/HDRColor.h"
#include "Core/MathTestSupport.h"

using MathTest::ParseFloat;
using MathTest::ParseUnsigned;
using MathTest::VectorsNear;

namespace
{
// Indexing is unchecked, so callers assert the field count of the line before reading four fields
// from `at`.
HDRColor Bytes(const std::vector<std::string>& f, size_t at, float multiplier)
{
    return HDRColor(uint8_t(ParseUnsigned(f[at])), uint8_t(ParseUnsigned(f[at + 1])), uint8_t(ParseUnsigned(f[at + 2])),
                    uint8_t(ParseUnsigned(f[at + 3])), multiplier);
}

testing::AssertionResult SameBytes(const HDRColor& c, const HDRColor& expected)
{
    if (c.r == expected.r && c.g == expected.g && c.b == expected.b && c.a == expected.a)
        return testing::AssertionSuccess();
    // The casts make the channels print as numbers; a uint8_t would be streamed as a character.
    return testing::AssertionFailure() << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a) << " vs "
                                       << int(expected.r) << " " << int(expected.g) << " " << int(expected.b) << " "
                                       << int(expected.a);
}

// Restores the renderer's flag after a test that sets it.
struct LightingModeFlag
{
    // Read at construction, so the object must exist before the test first writes the flag.
    uint8_t Saved = SceneLightingModeSet;
    ~LightingModeFlag() { SceneLightingModeSet = Saved; }
};
}  // namespace

TEST(HDRColor, ConstantsAndSize)
{
    EXPECT_EQ(sizeof(HDRColor), 8u);
    EXPECT_EQ(HDRColor::WHITE, HDRColor(255, 255, 255, 255, 1.0f));
    EXPECT_EQ(HDRColor::ZERO, HDRColor(0, 0, 0, 0, 0.0f));
}

TEST(HDRColor, FromVectorKeepsIntensityInTheMultiplier)
{
    const HDRColor c = HDRColor::FromVector(Vector(2, 1, 0.5f, 1));
    // The largest colour channel, 2, becomes the multiplier and divides the others: 0.5 / 2 * 255
    // = 63.75, truncated to 63. Alpha is not divided.
    EXPECT_EQ(c, HDRColor(255, 127, 63, 255, 2.0f));
    // Out of range and not-a-number channels saturate.
    const HDRColor d = HDRColor::FromVector(Vector(-1, NAN, 0.5f, 7));
    // The largest valid channel is 0.5, yet the multiplier is 1 and blue stays at 0.5 * 255 =
    // 127.5, truncated to 127.
    EXPECT_EQ(d, HDRColor(0, 0, 127, 255, 1.0f));
}

TEST(HDRColor, ByteArithmetic)
{
    HDRColor a(200, 100, 50, 255, 2.0f);
    a *= HDRColor(128, 255, 0, 255, 0.5f);
    // 200 * 128 / 255 = 100.4 gives 100, while the multipliers multiply as floats.
    EXPECT_EQ(a, HDRColor(100, 100, 0, 255, 1.0f));
    a += HDRColor(200, 10, 5, 1, 0.25f);
    EXPECT_EQ(a, HDRColor(255, 110, 5, 255, 1.25f));

    // t = 0.5 weighs with k = 128.
    const HDRColor l = HDRColor::Lerp(HDRColor(0, 255, 100, 0, 1.0f), HDRColor(255, 0, 100, 255, 3.0f), 0.5f);
    // Matches weights of 128 and 127 out of 255; they add up to the whole, so blending 100 with
    // 100 loses nothing.
    EXPECT_EQ(l, HDRColor(128, 127, 100, 128, 2.0f));
    // Weights outside 0..1 saturate instead of wrapping.
    const HDRColor far = HDRColor::Lerp(HDRColor(0, 255, 0, 0, 1.0f), HDRColor(255, 0, 0, 0, 1.0f), 3.0f);
    EXPECT_TRUE(SameBytes(far, HDRColor(255, 0, 0, 0, 0.0f)));
    const HDRColor huge = HDRColor::Scaled(HDRColor(10, 0, 0, 0, 1.0f), 1e30f);
    EXPECT_TRUE(SameBytes(huge, HDRColor(255, 0, 0, 0, 0.0f)));
    const HDRColor none = HDRColor::Scaled(HDRColor(10, 20, 30, 40, 1.0f), NAN);
    EXPECT_TRUE(SameBytes(none, HDRColor(0, 0, 0, 0, 0.0f)));
}

TEST(HDRColor, LinearFormFollowsTheRendererFlag)
{
    LightingModeFlag restore;
    const HDRColor c(128, 64, 255, 51, 2.0f);
    SceneLightingModeSet = 0;
    EXPECT_EQ(c.ToLinearVector(), c.ToVector());
    SceneLightingModeSet = 1;
    EXPECT_EQ(c.ToLinearVector(), c.ToLinearVectorAlways());
    // Without this check, both equalities above would also hold for a conversion that changes
    // nothing.
    EXPECT_NE(c.ToLinearVector(), c.ToVector());
}

// Packing, unpacking and byte arithmetic against an independent Python writer.
TEST(HDRColor, AgreesWithReference)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("color_reference.py", "2112 500"));
    int packs = 0, unpacks = 0, arithmetic = 0;
    for (const auto& f : lines)
    {
        if (f[0] == "hdr")
        {
            ASSERT_EQ(f.size(), 10u);
            const Vector in(ParseFloat(f[1]), ParseFloat(f[2]), ParseFloat(f[3]), ParseFloat(f[4]));
            const HDRColor c = HDRColor::FromVector(in);
            EXPECT_TRUE(SameBytes(c, Bytes(f, 5, 0))) << in.ToString();
            EXPECT_EQ(c.Multiplier, ParseFloat(f[9])) << in.ToString();
            ++packs;
        }
        else if (f[0] == "unpack")
        {
            ASSERT_EQ(f.size(), 14u);
            const HDRColor c = Bytes(f, 1, ParseFloat(f[5]));
            const Vector plain(ParseFloat(f[6]), ParseFloat(f[7]), ParseFloat(f[8]), ParseFloat(f[9]));
            const Vector linear(ParseFloat(f[10]), ParseFloat(f[11]), ParseFloat(f[12]), ParseFloat(f[13]));
            EXPECT_TRUE(VectorsNear(c.ToVector(), plain, 1e-5));
            EXPECT_TRUE(VectorsNear(c.ToLinearVectorAlways(), linear, 1e-5));
            ++unpacks;
        }
        else if (f[0] == "bytes")
        {
            // One tag, two colours at 1 and 5, t at 9, then five results of four bytes from 10 on:
            // 1 + 8 + 1 + 20 = 30.
            ASSERT_EQ(f.size(), 30u);
            const HDRColor a = Bytes(f, 1, 1.5f), b = Bytes(f, 5, 3.0f);
            const float t = ParseFloat(f[9]);
            EXPECT_TRUE(SameBytes(HDRColor::Lerp(a, b, t), Bytes(f, 10, 0)));
            const HDRColor scaled = HDRColor::Scaled(a, t);
            EXPECT_TRUE(SameBytes(scaled, Bytes(f, 14, 0)));
            // Multipliers are not in the line but follow from the 1.5 and 3.0 above: t = 0.5 gives
            // 0.75 here, 3.0 for MulAdd and 2.25 for Lerp.
            EXPECT_FLOAT_EQ(scaled.Multiplier, 1.5f * t);
            HDRColor m = a;
            m.MulAdd(b, t);
            EXPECT_TRUE(SameBytes(m, Bytes(f, 18, 0)));
            EXPECT_FLOAT_EQ(m.Multiplier, 1.5f + 3.0f * t);
            HDRColor p = a;
            p *= b;
            EXPECT_TRUE(SameBytes(p, Bytes(f, 22, 0)));
            HDRColor s = a;
            s += b;
            EXPECT_TRUE(SameBytes(s, Bytes(f, 26, 0)));
            EXPECT_FLOAT_EQ(HDRColor::Lerp(a, b, t).Multiplier, 1.5f + 1.5f * t);
            ++arithmetic;
        }
    }
    // Lines with an unknown tag are skipped silently and a script that cannot run yields no lines,
    // so the counts prove that the comparisons took place.
    EXPECT_EQ(packs, 500);
    EXPECT_EQ(unpacks, 500);
    EXPECT_EQ(arithmetic, 500);
}
