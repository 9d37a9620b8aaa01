#include <gtest/gtest.h>

#include "Core/CatmullRom.h"
#include "Core/MathTestSupport.h"

using MathTest::VectorsNear;

namespace
{
struct Segment
{
    Vector P0, P1, P2, P3;
};
}  // namespace

TEST(CatmullRom, SegmentRunsFromP1ToP2)
{
    MathTest::Random rnd(2589);
    for (int i = 0; i < 50; ++i)
    {
        const Segment s{rnd.Vector4(-5, 5), rnd.Vector4(-5, 5), rnd.Vector4(-5, 5), rnd.Vector4(-5, 5)};
        Vector p;
        CatmullRom(p, s.P0, s.P1, s.P2, s.P3, 0.0f);
        EXPECT_TRUE(VectorsNear(p, s.P1, 1e-6));
        CatmullRom(p, s.P0, s.P1, s.P2, s.P3, 1.0f);
        EXPECT_TRUE(VectorsNear(p, s.P2, 1e-5));
        // The end tangents are the classic (P2 - P0)/2 and (P3 - P1)/2.
        Vector tangent;
        CatmullRomTangent(tangent, s.P0, s.P1, s.P2, s.P3, 0.0f);
        EXPECT_TRUE(VectorsNear(tangent, (s.P2 - s.P0) * 0.5f, 1e-5));
        CatmullRomTangent(tangent, s.P0, s.P1, s.P2, s.P3, 1.0f);
        EXPECT_TRUE(VectorsNear(tangent, (s.P3 - s.P1) * 0.5f, 1e-5));
    }
}

// The tangent is the derivative of the point: compare with central differences.
TEST(CatmullRom, TangentIsTheDerivative)
{
    MathTest::Random rnd(2590);
    for (int i = 0; i < 100; ++i)
    {
        const Segment s{rnd.Vector4(-5, 5), rnd.Vector4(-5, 5), rnd.Vector4(-5, 5), rnd.Vector4(-5, 5)};
        const float t = rnd.Uniform(0.05f, 0.95f), h = 1e-2f;
        Vector a, b, tangent;
        CatmullRom(a, s.P0, s.P1, s.P2, s.P3, t - h);
        CatmullRom(b, s.P0, s.P1, s.P2, s.P3, t + h);
        CatmullRomTangent(tangent, s.P0, s.P1, s.P2, s.P3, t);
        EXPECT_TRUE(VectorsNear(tangent, (b - a) * (0.5f / h), 2e-3)) << t;
    }
}

TEST(CatmullRom, EvenlySpacedLineHasAConstantTangent)
{
    const Vector p0(0, 0, 0, 1), p1(1, 2, 3, 1), p2(2, 4, 6, 1), p3(3, 6, 9, 1);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
    {
        Vector tangent;
        CatmullRomTangent(tangent, p0, p1, p2, p3, t);
        EXPECT_TRUE(VectorsNear(tangent, p2 - p1, 1e-6)) << t;
    }
}

TEST(CatmullRom, NearestPointOfAStraightSegment)
{
    const Vector p0(0, 0, 0, 1), p1(1, 0, 0, 1), p2(2, 0, 0, 1), p3(3, 0, 0, 1);
    Vector point;
    float t = -1, length = -1;
    // Beyond P2 on the line's extension: P2, t = 1 and the whole length.
    CatmullRomNearestPoint(point, t, length, Vector(7, 0, 0, 1), p0, p1, p2, p3);
    EXPECT_TRUE(VectorsNear(point, p2, 1e-6));
    EXPECT_EQ(t, 1.0f);
    EXPECT_NEAR(length, 1.0f, 1e-5f);

    // Before P1: P1 itself, nothing travelled.
    CatmullRomNearestPoint(point, t, length, Vector(-4, 1, 0, 1), p0, p1, p2, p3);
    EXPECT_EQ(point, p1);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(length, 0.0f);

    // Beside the middle.
    CatmullRomNearestPoint(point, t, length, Vector(1.5f, 3, 0, 1), p0, p1, p2, p3);
    EXPECT_EQ(t, 0.5f);
    EXPECT_NEAR(length, 0.5f, 1e-5f);
}

TEST(CatmullRom, EquallyNearSamplesYieldTheFirst)
{
    // A segment that goes out and comes back: P1 and P2 coincide, so samples
    // t and 1 - t are mirror images about the turning point.
    const Vector p0(-1, 0, 0, 1), p1(0, 0, 0, 1), p2(0, 0, 0, 1), p3(-1, 0, 0, 1);
    Vector point;
    float t = -1, length = -1;
    CatmullRomNearestPoint(point, t, length, Vector(0, 0, 0, 1), p0, p1, p2, p3);
    EXPECT_EQ(t, 0.0f);  // t = 0 and t = 1 both lie on the position
    EXPECT_EQ(length, 0.0f);
}

TEST(CatmullRom, NearestPointAgreesWithDenseSampling)
{
    MathTest::Random rnd(2591);
    for (int i = 0; i < 50; ++i)
    {
        const Segment s{rnd.Point(-5, 5), rnd.Point(-5, 5), rnd.Point(-5, 5), rnd.Point(-5, 5)};
        const Vector position = rnd.Point(-6, 6);
        Vector point;
        float t, length;
        CatmullRomNearestPoint(point, t, length, position, s.P0, s.P1, s.P2, s.P3);
        Vector atT;
        CatmullRom(atT, s.P0, s.P1, s.P2, s.P3, t);
        EXPECT_TRUE(VectorsNear(point, atT, 1e-6));

        // Among the 129 samples none is nearer; the polyline length up to t is
        // no longer than the sampled arc.
        float best = 1e30f, polyline = 0.0f, lengthAtBest = 0.0f;
        Vector previous = s.P1;
        for (int k = 0; k <= 128; ++k)
        {
            Vector p;
            CatmullRom(p, s.P0, s.P1, s.P2, s.P3, k / 128.0f);
            polyline += p.Distance(previous);
            previous = p;
            if (p.Distance2(position) < best)
            {
                best = p.Distance2(position);
                lengthAtBest = polyline;
            }
        }
        EXPECT_FLOAT_EQ(point.Distance2(position), best);
        EXPECT_NEAR(length, lengthAtBest, 1e-4f);
    }
}
