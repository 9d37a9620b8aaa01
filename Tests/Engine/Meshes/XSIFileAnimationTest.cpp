// Animation files written by the independent writer: versions, damaged files
// and the key decoding.
#include <gtest/gtest.h>

#include "Engine/Meshes/ResourceAnimation.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
// Loads fixture files through ResourceAnimation::Load and checks both sides of its contract: a
// good file fills the header values, curve table and shared key buffer, while a damaged one
// returns false and leaves the animation empty. The fixture class adds nothing of its own to the
// mounted test files. The last test needs no file and checks the conversion of 16-bit keys to
// floats.
class XSIFileAnimationTest : public MeshFixtures::MountedFixtures
{
};
}  // namespace

TEST_F(XSIFileAnimationTest, VersionThreeEndsAfterTheFirstExtraAndFourHasASecond)
{
    for (const char* name : {"v3", "v4"})
    {
        ResourceAnimation resource(name);
        ASSERT_TRUE(resource.Load()) << name;
        const XSIFileAnimation& a = resource.GetAnimation();
        EXPECT_EQ(resource.GetStamp(), 0x1122334455667788u);
        EXPECT_EQ(a.Extra1, 0xE1u);
        EXPECT_EQ(a.Extra2, std::string(name) == "v4" ? 0xE2u : 0u);
        // The four bytes between the two sizes are the second extra value.
        EXPECT_EQ(resource.GetSize(), std::string(name) == "v4" ? 212u : 208u);
        ASSERT_EQ(a.CurveCount, 3u);
        EXPECT_EQ(a.KeyCount, 5u);
        EXPECT_STREQ(a.CurveBuffer[0].Name.GetText(), "root");
        EXPECT_EQ(a.CurveBuffer[0].RotationKeyCount, 2);
        EXPECT_EQ(a.CurveBuffer[0].PositionKeyCount, 1);
        // A curve without keys takes none: the next one starts where the first ended.
        EXPECT_EQ(a.CurveBuffer[1].FirstKey, 3u);
        // Curve 0 takes two rotation keys and one position key, slots 0 to 2, so the next free
        // slot is 3.
        EXPECT_EQ(a.CurveBuffer[2].FirstKey, 3u);
        EXPECT_EQ(a.KeyBuffer[a.CurveBuffer[2].FirstKey].x, 1);
        EXPECT_EQ(a.PositionBounds.Min.y, -20.0f);
        EXPECT_EQ(a.ScaleBounds.Max.x, 2.0f);
    }
}

TEST_F(XSIFileAnimationTest, DamagedFilesDoNotLoad)
{
    const struct
    {
        const char* name;
        bool logged;
    } cases[] = {
        {"missing", false},
        {"badmagic", false},
        {"truncated", true},
        {"wrongsum", true},   // the key count disagrees with the curves
        {"hugecount", true},  // a key count far past the file
    };
    for (const auto& c : cases)
    {
        ResourceAnimation resource(c.name);
        // Starts as true, so the check below passes only if Load itself returned false.
        bool loaded = true;
        const std::string err = TestSupport::Stderr([&] { loaded = resource.Load(); });
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(resource.GetAnimation().CurveCount, 0u) << c.name;
        EXPECT_EQ(resource.GetAnimation().KeyBuffer, nullptr) << c.name;
        EXPECT_EQ(err.find("Broken animation file") != std::string::npos, c.logged) << c.name << err;
    }
}

TEST(DecodeSnorm16VectorTest, NegativeAndPositiveHalvesScaleDifferently)
{
    const int16_t values[4] = {16384, -32768, 32767, 0};
    const Vector d = DecodeSnorm16Vector(values);
    // Positive values divide by 32767 and negative ones by 32768: 16384 / 32767 = 0.50001526, and
    // both extremes land exactly on 1 and -1.
    EXPECT_FLOAT_EQ(d.x, 0.50001526f);
    EXPECT_EQ(d.y, -1.0f);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_EQ(d.w, 0.0f);
}
