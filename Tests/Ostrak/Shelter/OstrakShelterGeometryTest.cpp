/*
 * Checks UnprojectToPlane and ClosestPointOnSegment in two ways: against values printed by a
 * Python script, and on degenerate input. The script's output is read line by line; the first word
 * picks the function, and the numbers after it are the arguments followed by the expected result.
 * ReadVector consumes them in sequence, so the reads must keep the order in which the script
 * prints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "Ostrak/Shelter/OstrakShelterGeometry.h"
#include "Support/TestFiles.h"

namespace
{
Vector ReadVector(std::istringstream& in, int n)
{
    // Components that are not read keep these defaults, so three numbers give a point with w 1 and
    // two give (x, y, 0, 1).
    float v[4] = {0, 0, 0, 1};
    for (int i = 0; i < n; ++i)
        in >> v[i];
    return Vector(v[0], v[1], v[2], v[3]);
}

void ExpectNear(const Vector& got, const Vector& expected, const std::string& line)
{
    EXPECT_NEAR(got.x, expected.x, 1e-4f) << line;
    EXPECT_NEAR(got.y, expected.y, 1e-4f) << line;
    EXPECT_NEAR(got.z, expected.z, 1e-4f) << line;
    EXPECT_NEAR(got.w, expected.w, 1e-4f) << line;
}

bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

TEST(OstrakShelterGeometryTest, AgreesWithTheNumpyReference)
{
    int status = 0;
    std::istringstream lines(TestSupport::RunTestScript("shelter_geometry_reference.py", "40 100", &status));
    ASSERT_EQ(status, 0);
    int unprojected = 0, segments = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "unproject")
        {
            Matrix inverse;
            for (int r = 0; r < 4; ++r)
                inverse.v[r] = ReadVector(in, 4);
            const Vector camera = ReadVector(in, 3);
            const Vector screen = ReadVector(in, 2);
            float height = 0;
            in >> height;
            const Vector expected = ReadVector(in, 4);
            bool hit = false;
            ExpectNear(UnprojectToPlane(inverse, camera, screen, height, &hit), expected, line);
            EXPECT_TRUE(hit);
            ++unprojected;
        }
        else if (kind == "segment")
        {
            // Declarators in one statement are evaluated left to right, so p, a and b take their
            // numbers in that order.
            const Vector p = ReadVector(in, 4), a = ReadVector(in, 4), b = ReadVector(in, 4);
            int clamp = 0;
            float t = 0;
            in >> clamp >> t;
            const Vector expected = ReadVector(in, 4);
            // A start value far from a plausible t shows up if the call leaves it unwritten.
            float gotT = -99;
            ExpectNear(ClosestPointOnSegment(p, a, b, clamp != 0, &gotT), expected, line);
            // The tolerance grows with t: at t = 50 it is 0.005, and below 1 it stays at 1e-4.
            EXPECT_NEAR(gotT, t, 1e-4f * std::fmax(1.0f, std::fabs(t))) << line;
            ++segments;
        }
    }
    // Without these counts, empty output from a script that exits with 0 would pass.
    EXPECT_EQ(unprojected, 100);
    EXPECT_EQ(segments, 100);
}

TEST(OstrakShelterGeometryTest, DegenerateCasesStayFinite)
{
    // A segment of no length: t = 0, the start point.
    float t = -1;
    const Vector a(1, 2, 3, 4);
    EXPECT_EQ(ClosestPointOnSegment(Vector(5, 5, 5, 1), a, a, true, &t), a);
    EXPECT_EQ(t, 0.0f);

    // A ray parallel to the plane, a zero matrix, a camera on the plane
    // looking along it: no hit, a finite point on the plane.
    Matrix zero;
    for (Vector& row : zero.v)
        row = Vector(0, 0, 0, 0);
    struct Case
    {
        Matrix inverse;
        Vector camera;
    };
    const Case cases[] = {
        {Matrix::ONE, Vector(0, 0, -5, 1)},
        {zero, Vector(2, 3, 4, 1)},
        {Matrix::ONE, Vector(0, 0, 0, 1)},
    };
    for (const Case& k : cases)
    {
        // Starts true, so the call has to write false itself.
        bool hit = true;
        const Vector p = UnprojectToPlane(k.inverse, k.camera, Vector(0.25f, 0.5f, 0, 1), 0.0f, &hit);
        EXPECT_FALSE(hit);
        EXPECT_TRUE(Finite(p));
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.w, 1.0f);
    }
}
}  // namespace
