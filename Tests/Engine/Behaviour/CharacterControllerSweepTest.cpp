// The sphere sweep against single triangles: beside the plane formula, and
// beside Tests/scripts/sphere_sweep_model.py, which finds first contacts from
// distances alone over random face, edge and corner grazes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Behaviour/CharacterController.h"
#include "Tests/Core/MathTestSupport.h"

namespace
{
// Reads three neighbouring fields as a point, with w set to 1. A direction needs w = 0, which the
// caller has to set itself.
Vector At(const std::vector<std::string>& f, int i)
{
    return Vector(std::stof(f[i]), std::stof(f[i + 1]), std::stof(f[i + 2]), 1.0f);
}
}  // namespace

TEST(CharacterControllerSweep, MatchesTheDistanceModel)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("sphere_sweep_model.py", "136 1000"));
    ASSERT_EQ(lines.size(), 1000u);
    int hits = 0, wrong = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Fields 1 to 9 are the triangle's corners, 10 to 12 the sphere's centre, 13 to 15 the
        // motion and 16 the radius. Field 17 tells whether a hit is expected, followed by its
        // distance and normal; the last field labels the case.
        const auto& f = lines[i];
        SCOPED_TRACE("case " + std::to_string(i) + " " + f.back());
        const CollisionTriangle triangle(At(f, 1), At(f, 4), At(f, 7));
        const Vector c = At(f, 10);
        Vector motion = At(f, 13);
        motion.w = 0.0f;
        const float r = std::stof(f[16]);
        const bool expected = std::stof(f[17]) != 0.0f;
        float distance = -1.0f;
        Vector normal;
        const bool hit = SweepSphereTriangle(triangle, c, motion, r, false, distance, normal);
        EXPECT_EQ(hit, expected);
        wrong += hit != expected;
        // Distance and normal mean something only when both sides report a hit. A disagreement has
        // already been counted in wrong.
        if (!hit || !expected)
            continue;
        ++hits;
        EXPECT_NEAR(distance, std::stof(f[18]), 2e-3f);
        const Vector n = At(f, 19);
        EXPECT_NEAR(normal.x, n.x, 1e-2f);
        EXPECT_NEAR(normal.y, n.y, 1e-2f);
        EXPECT_NEAR(normal.z, n.z, 1e-2f);
    }
    EXPECT_EQ(wrong, 0);
    // Keeps the test from passing on misses alone, since those skip the distance and normal
    // checks.
    EXPECT_GT(hits, 500);
}

TEST(CharacterControllerSweep, FaceHitsFollowThePlaneFormula)
{
    // A large triangle in the plane y = 0 facing up, hit inside its face.
    const CollisionTriangle floor(Vector(-50, 0, -50, 1), Vector(-50, 0, 50, 1), Vector(50, 0, 0, 1));
    // The order of the corners decides which side is the front. The cases below rely on this
    // normal pointing up.
    ASSERT_EQ(floor.Plane, Vector(0, 1, 0, 0));
    const struct
    {
        // D has length 1, so the distance returned can be compared directly with the formula
        // below.
        Vector C, D;
        float R;
    } cases[] = {
        {Vector(0, 2, 0, 1), Vector(0, -1, 0, 0), 0.25f},
        {Vector(1, 3, -2, 1), Vector(0.6f, -0.8f, 0, 0), 0.5f},
        {Vector(-3, 1.2f, 4, 1), Vector(0.48f, -0.6f, 0.64f, 0), 0.1f},
    };
    for (const auto& c : cases)
    {
        float distance = 0;
        Vector normal;
        ASSERT_TRUE(SweepSphereTriangle(floor, c.C, c.D * 10.0f, c.R, false, distance, normal));
        const float s = floor.Distance(c.C);
        // The centre has to come down by its height less the radius, and a slanted path stretches
        // that. The second case gives (3 - 0.5) / 0.8 = 3.125.
        EXPECT_NEAR(distance, (s - c.R) / std::fabs(c.D.y), 1e-5f);
        EXPECT_EQ(normal, Vector(0, 1, 0, 0));
        // The face-only test gives the same, and a motion too short sees nothing.
        ASSERT_TRUE(SweepSphereTriangle(floor, c.C, c.D * 10.0f, c.R, true, distance, normal));
        EXPECT_NEAR(distance, (s - c.R) / std::fabs(c.D.y), 1e-5f);
        EXPECT_FALSE(SweepSphereTriangle(floor, c.C, c.D * (0.9f * distance), c.R, false, distance, normal));
    }
    float distance = 0;
    Vector normal;
    // From behind, moving away, or without motion: nothing.
    EXPECT_FALSE(SweepSphereTriangle(floor, Vector(0, -2, 0, 1), Vector(0, 5, 0, 0), 0.25f, false, distance, normal));
    EXPECT_FALSE(SweepSphereTriangle(floor, Vector(0, 2, 0, 1), Vector(0, 5, 0, 0), 0.25f, false, distance, normal));
    EXPECT_FALSE(SweepSphereTriangle(floor, Vector(0, 2, 0, 1), Vector(0, 0, 0, 0), 0.25f, false, distance, normal));
    // Already touching: a hit at once.
    ASSERT_TRUE(SweepSphereTriangle(floor, Vector(0, 0.1f, 0, 1), Vector(0, -1, 0, 0), 0.25f, false, distance, normal));
    // The centre is 0.1 above the plane and the radius is 0.25, so the sphere overlaps the face
    // before it moves, and the distance is 0 and not negative.
    EXPECT_EQ(distance, 0.0f);
    // Past an edge only the full test sees the graze.
    const Vector beside(55.2f, 1.0f, 0, 1);
    EXPECT_FALSE(SweepSphereTriangle(floor, beside, Vector(0, -3, 0, 0), 0.5f, true, distance, normal));
    ASSERT_TRUE(SweepSphereTriangle(floor, Vector(50.3f, 1.0f, 0, 1), Vector(0, -3, 0, 0), 0.5f, false, distance,
                                    normal));
    // The centre passes 0.3 beside the corner at x = 50. Contact comes when its height is
    // sqrt(0.25 - 0.09) = 0.4, so from height 1 it travels 0.6.
    EXPECT_NEAR(distance, 1.0f - std::sqrt(0.25f - 0.09f), 1e-4f);
}

TEST(CharacterControllerSweep, TrianglesWithoutAreaAreRecognised)
{
    const Vector a(1, 2, 3, 1);
    EXPECT_FALSE(CollisionTriangle::HasArea(a, a, Vector(4, 5, 6, 1)));
    EXPECT_FALSE(CollisionTriangle::HasArea(a, Vector(2, 3, 4, 1), Vector(3, 4, 5, 1)));  // in a line
    // The small offsets are below what a float can hold at these magnitudes, so 3.0000001f is
    // stored as 3 and 2.0000001f as 2, and all three corners coincide.
    EXPECT_FALSE(CollisionTriangle::HasArea(a, Vector(1, 2, 3.0000001f, 1), Vector(1, 2.0000001f, 3, 1)));
    EXPECT_FALSE(CollisionTriangle::HasArea(a, Vector(NAN, 0, 0, 1), Vector(0, 1, 0, 1)));
    // Sides of 0.01 are still enough, so the limit must not reject small but real triangles.
    EXPECT_TRUE(CollisionTriangle::HasArea(a, Vector(1.01f, 2, 3, 1), Vector(1, 2.01f, 3, 1)));
}
