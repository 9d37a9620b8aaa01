/*
 * Checks axis-aligned and oriented boxes against slow reference answers computed from random boxes
 * and placements. PlacedCorners turns a box and a matrix into world-space corners, unit axes and
 * half sizes, and the sampling code builds on it to decide hits, gaps and distances without the
 * box's own collision code. Cases that sampling can't settle are skipped, so those tests also
 * count hits and misses to prove that enough cases of both kinds were compared. Each random test
 * seeds its own generator, which keeps a failing index reproducible. Touching surfaces, parallel
 * segments and bad indices have fixed-value tests of their own.
 */
#include <gtest/gtest.h>

#include "Core/BoundingBox4.h"
#include "Core/GameConsole.h"
#include "Core/MathTestSupport.h"
#include "Support/ExpectedAssertions.h"

using MathTest::VectorsNear;

namespace
{
// The size has w 0, so Max gets the same w as Min. A positive minSize keeps the box from being
// flat or inverted.
BoundingBox4 RandomBox(MathTest::Random& rnd, float range, float minSize, float maxSize)
{
    const Vector min = rnd.Point(-range, range);
    const Vector size(rnd.Uniform(minSize, maxSize), rnd.Uniform(minSize, maxSize), rnd.Uniform(minSize, maxSize), 0);
    return BoundingBox4(min, min + size);
}

// Rotation, positive scale and translation: orthogonal rows, so distances to
// the placed box can be measured along its unit axes.
Matrix RandomPlacement(MathTest::Random& rnd, float translation)
{
    Matrix m;
    // The scale starts at 0.3, well away from zero, because PlacedCorners divides by the length of
    // each matrix row.
    m.LoadComplexTransformation(rnd.Point(-translation, translation), rnd.Point(-180, 180), rnd.Point(0.3f, 2.5f));
    return m;
}

// The box placed by M, with its corners and unit frame, for brute-force checks.
struct PlacedCorners
{
    Vector Corner[8];
    Vector Center;
    Vector Axis[3];
    // Half sizes in world units, with the scale already applied, to be compared with distances
    // measured along the unit vectors in Axis.
    float Half[3];

    PlacedCorners(const BoundingBox4& box, const Matrix& m)
    {
        for (uint32_t i = 0; i < 8; ++i)
        {
            box.GetVertex(Corner[i], i);
            // GetVertex copies w from the box's Min, which may be anything; w must be 1 for the
            // matrix to apply its translation.
            Corner[i].w = 1.0f;
            Corner[i].Transform(m);
        }
        box.GetCenter(Center);
        Center.w = 1.0f;
        Center.Transform(m);
        for (int i = 0; i < 3; ++i)
        {
            // Row i is the image of the local axis i, so its length is the scale on that axis. A
            // box from 0 to 4 under a row of length 2.5 gets Half = 4 * 0.5 * 2.5 = 5.
            const float length = m.v[i].Length();
            Axis[i] = m.v[i] * (1.0f / length);
            Half[i] = (box.Max[i] - box.Min[i]) * 0.5f * length;
        }
    }

    // Euclidean distance from p to the placed box (0 inside).
    double Distance(const Vector& p) const
    {
        double sum = 0.0;
        const Vector d = p - Center;
        for (int i = 0; i < 3; ++i)
        {
            // How far p lies beyond the pair of faces on this axis; negative means between them,
            // which adds nothing. Excesses of 3, 4 and -1 give a distance of 5.
            const double excess = std::fabs(d.Dot3(Axis[i])) - Half[i];
            if (excess > 0.0)
                sum += excess * excess;
        }
        return std::sqrt(sum);
    }

    // Inside with every face pulled in by margin.
    bool DeepInside(const Vector& p, float margin) const
    {
        const Vector d = p - Center;
        for (int i = 0; i < 3; ++i)
        {
            // With a margin larger than Half the limit is negative and every point is refused, so
            // a thin box is never reported as deeply inside.
            if (std::fabs(d.Dot3(Axis[i])) > Half[i] - margin)
                return false;
        }
        return true;
    }

    // Gives the interval the box covers along l. The box is convex, so its corners alone decide
    // both ends. The values are lengths only if l is a unit vector.
    void Project(const Vector& l, double& lo, double& hi) const
    {
        lo = hi = Corner[0].Dot3(l);
        for (const Vector& c : Corner)
        {
            lo = std::fmin(lo, c.Dot3(l));
            hi = std::fmax(hi, c.Dot3(l));
        }
    }
};

// Unsure marks a grazing case, too close to the surface for sampling to decide; callers must skip
// it, not count it as a miss.
enum class Verdict { Hit, Miss, Unsure };

// Samples the segment densely: a sample well inside is a certain hit; all
// samples further away than the sampling step can hide is a certain miss.
Verdict SampleSegment(const PlacedCorners& box, const Vector& p0, const Vector& p1, float* firstT = nullptr)
{
    const int steps = 4096;
    const double length = p0.Distance(p1);
    // Samples lie length / 4096 apart, so a segment that touches the box has a sample within one
    // step of it. For a length of 40.96 the step is 0.01 and the slack 0.011; the extra 1e-3
    // covers rounding and the margin used for hits.
    const double slack = length / steps + 1e-3;
    double nearest = 1e30;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = float(i) / steps;
        Vector p;
        p.Lerp(p0, p1, t);
        if (box.DeepInside(p, 1e-3f))
        {
            // Written on a hit only; after Miss or Unsure the caller's value is unchanged.
            if (firstT)
                *firstT = t;
            return Verdict::Hit;
        }
        nearest = std::fmin(nearest, box.Distance(p));
    }
    return nearest > slack ? Verdict::Miss : Verdict::Unsure;
}

// An end point for a segment from p0 that passes near the placed box: through
// a point of the box grown by a quarter of its size, and on beyond it or not.
Vector AimThrough(MathTest::Random& rnd, const BoundingBox4& box, const Matrix& m, const Vector& p0)
{
    Vector size;
    box.GetSize(size);
    // The point is chosen in the box's local space and then placed by m. A side from 0 to 4 gives
    // the range -1 to 5, so some aims pass beside the box.
    Vector aim(rnd.Uniform(box.Min.x - size.x / 4, box.Max.x + size.x / 4),
               rnd.Uniform(box.Min.y - size.y / 4, box.Max.y + size.y / 4),
               rnd.Uniform(box.Min.z - size.z / 4, box.Max.z + size.z / 4), 1.0f);
    aim.Transform(m);
    Vector p1;
    // A factor below 1 stops short of the aim point, and one above 1 carries on past it, up to
    // twice the way from p0.
    p1.Lerp(p0, aim, rnd.Uniform(0.7f, 2.0f));
    return p1;
}

// Base number of random cases; tests scale it up or down by the cost of one case.
constexpr int Cases = 400;
}  // namespace

TEST(BoundingBox4, ConstantsAndCorners)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"index<_countof(BoundingBoxVerts)"};
    EXPECT_EQ(BoundingBox4::ZERO4, BoundingBox4(Vector::ZERO4, Vector::ZERO4));
    // Min above Max on every axis makes the box empty, and lets the first point added replace both
    // ends without a special case.
    EXPECT_EQ(BoundingBox4::INVALID.Min, Vector(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(BoundingBox4::INVALID.Max, Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_EQ(BoundingBox4::UNITCUBE3D, BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)));
    EXPECT_EQ(OBBox4::ONE.Center, Vector(1, 1, 1, 0));

    const BoundingBox4 box(Vector(0, 0, 0, 5), Vector(1, 2, 3, 9));
    Vector v;
    // The index bits pick Max for x, y and z in turn: 5 is binary 101, so x = 1 and z = 3 come
    // from Max and y = 0 from Min. The w of 5 is from Min, never the 9 of Max.
    box.GetVertex(v, 5);
    EXPECT_EQ(v, Vector(1, 0, 3, 5));
    box.GetVertex(v, 0);
    EXPECT_EQ(v, Vector(0, 0, 0, 5));
    box.GetVertex(v, 7);
    EXPECT_EQ(v, Vector(1, 2, 3, 5));

    testing::internal::CaptureStderr();
    // v still holds corner 7 here, so the last check proves that a bad index is reported and then
    // answered with corner 0.
    box.GetVertex(v, 8);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("index<_countof(BoundingBoxVerts)"), std::string::npos) << out;
    EXPECT_EQ(v, Vector(0, 0, 0, 5));
}

TEST(BoundingBox4, GrowingFromInvalid)
{
    BoundingBox4 box = BoundingBox4::INVALID;
    EXPECT_FALSE(box.IsValid());
    const Vector p(1, -2, 3, 1);
    box.Expand(p);
    EXPECT_EQ(box.Min, p);
    EXPECT_EQ(box.Max, p);
    EXPECT_TRUE(box.IsValid());
    box.ExpandByBox(BoundingBox4(Vector(-1, 0, 0, 1), Vector(0, 0, 5, 1)));
    EXPECT_EQ(box, BoundingBox4(Vector(-1, -2, 0, 1), Vector(1, 0, 5, 1)));
    // Only x, y and z move, by 0.5 at each end; w stays 1.
    box.Grow(0.5f);
    EXPECT_EQ(box, BoundingBox4(Vector(-1.5f, -2.5f, -0.5f, 1), Vector(1.5f, 0.5f, 5.5f, 1)));
}

TEST(BoundingBox4, ContainmentCountsTheSurface)
{
    const BoundingBox4 box(Vector(0, 0, 0, 0), Vector(1, 1, 1, 1));
    EXPECT_TRUE(box.Inside3D(Vector(1, 0.5f, 0, 7)));  // on faces; w ignored
    // The same point fails in four dimensions because its w of 7 lies outside 0 to 1.
    EXPECT_FALSE(box.Inside4D(Vector(1, 0.5f, 0, 7)));
    EXPECT_FALSE(box.Inside3D(Vector(1.001f, 0.5f, 0.5f, 0)));
    EXPECT_TRUE(box.Inside3DBox(BoundingBox4(Vector(0, 0, 0, 0), Vector(1, 1, 0.5f, 0))));
    EXPECT_FALSE(box.Inside3DBox(BoundingBox4(Vector(0, 0, 0, 0), Vector(1, 1, 1.5f, 0))));
    // The two boxes share just the corner (1, 1, 1), and that counts as overlap.
    EXPECT_TRUE(box.Overlaps3D(BoundingBox4(Vector(1, 1, 1, 0), Vector(2, 2, 2, 0))));
    EXPECT_FALSE(box.Overlaps3D(BoundingBox4(Vector(1, 1, 1.01f, 0), Vector(2, 2, 2, 0))));
}

TEST(BoundingBox4, TransformedExtentsHoldTheTransformedCorners)
{
    MathTest::Random rnd(2294);
    for (int i = 0; i < Cases; ++i)
    {
        const BoundingBox4 box = RandomBox(rnd, 10, 0.1f, 5);
        const Matrix m = RandomPlacement(rnd, 20);
        const PlacedCorners placed(box, m);
        // The reference bounds come from the eight transformed corners, added one at a time to an
        // empty box.
        BoundingBox4 expected = BoundingBox4::INVALID;
        for (const Vector& c : placed.Corner)
            expected.Expand(c);

        BoundingBox4 t;
        t.Transform3D(box, m);
        EXPECT_TRUE(VectorsNear(t.Min, expected.Min, 1e-5));
        EXPECT_TRUE(VectorsNear(t.Max, expected.Max, 1e-5));

        BoundingBox4 grown = BoundingBox4::INVALID;
        // Expand3D adds to what the box already holds, so it has to start from INVALID to give the
        // bounds of this box alone.
        grown.Expand3D(box, m);
        EXPECT_TRUE(VectorsNear(grown.Min, expected.Min, 1e-6));
        EXPECT_TRUE(VectorsNear(grown.Max, expected.Max, 1e-6));

        // The oriented box of the same placement has the same bounds and holds
        // every sampled point of the placed box.
        OBBox4 o;
        o.Transform3D(box, m);
        BoundingBox4 fromO;
        fromO.Transform3D(o);
        EXPECT_TRUE(VectorsNear(fromO.Min, expected.Min, 1e-5));
        EXPECT_TRUE(VectorsNear(fromO.Max, expected.Max, 1e-5));
        for (int k = 0; k < 20; ++k)
        {
            Vector local(rnd.Uniform(box.Min.x, box.Max.x), rnd.Uniform(box.Min.y, box.Max.y),
                         rnd.Uniform(box.Min.z, box.Max.z), 1);
            local.Transform(m);
            Vector inner = local;
            // Pull the point slightly towards the centre so rounding cannot push it out.
            inner.Lerp(local, placed.Center, 1e-4f);
            EXPECT_TRUE(o.Inside3D(inner));
            EXPECT_TRUE(t.Inside3D(inner));
        }
    }
}

TEST(BoundingBox4, FortyFiveDegreesWidensTheUnitCube)
{
    Matrix m;
    m.LoadZRotation(45.0f);
    BoundingBox4 box;
    // The corner (1, 1) turns onto an axis at its distance from the centre, the square root of 2,
    // which widens x and y. The rotation is about z, so z keeps its 1.
    box.Transform3D(BoundingBox4::UNITCUBE3D, m);
    EXPECT_NEAR(box.Max.x, 1.41421f, 1e-5f);
    EXPECT_NEAR(box.Max.y, 1.41421f, 1e-5f);
    EXPECT_NEAR(box.Min.x, -1.41421f, 1e-5f);
    EXPECT_NEAR(box.Max.z, 1.0f, 1e-6f);
}

TEST(BoundingBox4, SegmentTestsAgreeWithSampling)
{
    MathTest::Random rnd(2295);
    int hits = 0, misses = 0;
    for (int i = 0; i < Cases * 2; ++i)
    {
        const BoundingBox4 box = RandomBox(rnd, 5, 0.5f, 6);
        Vector p0 = rnd.Point(-10, 10), p1 = rnd.Point(-10, 10);
        // Two random points seldom meet a box, so every second segment is aimed near it to get
        // enough hits and near misses.
        if (i % 2 == 0)
            p1 = AimThrough(rnd, box, Matrix::ONE, p0);
        // Multiples of 8 are also even, so this flattens an aimed segment. Its y never changes,
        // which leaves no crossing with the y faces to compute.
        if (i % 8 == 0)
            p1.y = p0.y;  // runs along a slab
        const PlacedCorners placed(box, Matrix::ONE);
        float firstT = 0.0f;
        const Verdict verdict = SampleSegment(placed, p0, p1, &firstT);
        if (verdict == Verdict::Unsure)
            continue;
        const bool hit = verdict == Verdict::Hit;
        hits += hit;
        misses += !hit;
        EXPECT_EQ(box.CollidesWithSegment3D(p0, p1), hit) << i;
        Vector entry;
        EXPECT_EQ(box.CollidesWithSegment3D(p0, p1, entry), hit) << i;
        if (hit)
        {
            // The entry point lies on the box and no earlier sample was inside.
            EXPECT_LT(placed.Distance(entry), 1e-4);
            Vector sampled;
            sampled.Lerp(p0, p1, firstT);
            // The first sample found is already 1e-3 deep in the box, so the true entry can't lie
            // further along than that sample, apart from rounding.
            EXPECT_LE(p0.Distance(entry), p0.Distance(sampled) + 1e-3f) << i;
        }
        EXPECT_EQ(box.CollidesWithSegment3DSlowSlowSlow(Matrix::ONE, p0, p1), hit) << i;
    }
    // Without these counts the test would also pass if nearly every case were skipped as Unsure.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(BoundingBox4, SlowSegmentTestAgreesWithSamplingForPlacedBoxes)
{
    MathTest::Random rnd(2296);
    int hits = 0, misses = 0;
    for (int i = 0; i < Cases; ++i)
    {
        const BoundingBox4 box = RandomBox(rnd, 3, 0.5f, 4);
        const Matrix m = RandomPlacement(rnd, 6);
        const Vector p0 = rnd.Point(-12, 12);
        // Here the box itself is rotated and scaled, so the aim point has to go through m as well;
        // odd cases stay wholly random.
        const Vector p1 = i % 2 ? rnd.Point(-12, 12) : AimThrough(rnd, box, m, p0);
        const Verdict verdict = SampleSegment(PlacedCorners(box, m), p0, p1);
        if (verdict == Verdict::Unsure)
            continue;
        const bool hit = verdict == Verdict::Hit;
        hits += hit;
        misses += !hit;
        EXPECT_EQ(box.CollidesWithSegment3DSlowSlowSlow(m, p0, p1), hit) << i;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(BoundingBox4, SegmentEdgeCases)
{
    const BoundingBox4 box(Vector(0, 0, 0, 1), Vector(2, 2, 2, 1));
    Vector hit;
    // Starting inside: the hit is p0.
    ASSERT_TRUE(box.CollidesWithSegment3D(Vector(1, 1, 1, 1), Vector(5, 1, 1, 1), hit));
    EXPECT_EQ(hit, Vector(1, 1, 1, 1));
    // Ending before the box.
    EXPECT_FALSE(box.CollidesWithSegment3D(Vector(-5, 1, 1, 1), Vector(-1, 1, 1, 1), hit));
    // The overload without a hit point is asked the same question, as both must agree.
    EXPECT_FALSE(box.CollidesWithSegment3D(Vector(-5, 1, 1, 1), Vector(-1, 1, 1, 1)));
    // Entering from the side.
    ASSERT_TRUE(box.CollidesWithSegment3D(Vector(-2, 1, 1, 1), Vector(4, 1, 1, 1), hit));
    EXPECT_TRUE(VectorsNear(hit, Vector(0, 1, 1, 1), 1e-6));
    // Almost parallel to the x slab (tested first) and inside it.
    ASSERT_TRUE(box.CollidesWithSegment3D(Vector(1, -2, 1, 1), Vector(1.000001f, 4, 1, 1), hit));
    // x moves by only 0.000001 while y goes from -2 to 4, so the y face at 0 decides the entry
    // point.
    EXPECT_TRUE(VectorsNear(hit, Vector(1, 0, 1, 1), 1e-6));
    // x stays near 2.5, outside the 0 to 2 range, so the tiny x movement must not be mistaken for
    // a crossing.
    EXPECT_FALSE(box.CollidesWithSegment3D(Vector(2.5f, -2, 1, 1), Vector(2.500001f, 4, 1, 1), hit));
    // A point is a segment of length zero.
    EXPECT_TRUE(box.CollidesWithSegment3DSlowSlowSlow(Matrix::ONE, Vector(1, 1, 1, 1), Vector(1, 1, 1, 1)));
    EXPECT_FALSE(box.CollidesWithSegment3DSlowSlowSlow(Matrix::ONE, Vector(3, 1, 1, 1), Vector(3, 1, 1, 1)));
}

TEST(BoundingBox4, PlaneTestsAgreeWithTheCorners)
{
    MathTest::Random rnd(2297);
    int outside = 0, inside = 0;
    for (int i = 0; i < Cases; ++i)
    {
        const BoundingBox4 box = RandomBox(rnd, 5, 0.2f, 4);
        const Matrix m = RandomPlacement(rnd, 5);
        Vector planes[6];
        for (Vector& p : planes)
        {
            p = rnd.Direction(-1, 1);
            p.Normalize();
            // The normal has unit length, so Dot4 with a corner whose w is 1 is a signed distance.
            // Offsets lean positive, which puts the origin in front of most planes and leaves
            // enough boxes not rejected by all six.
            p.w = rnd.Uniform(-4, 12);
        }
        const PlacedCorners local(box, Matrix::ONE), world(box, m);
        // A box is rejected only if one single plane has all eight corners behind it. A box that
        // lies outside the planes' common region but straddles each plane still counts as
        // intersecting, so this is the answer to expect, not exact overlap.
        auto allBehind = [](const PlacedCorners& c, const Vector& plane) {
            for (const Vector& corner : c.Corner)
            {
                if (!(plane.Dot4(corner) < -1e-4f))
                    return false;
            }
            return true;
        };
        // Corners within 1e-3 of a plane could fall on either side through rounding. Such cases
        // are dropped, so the smaller 1e-4 limit above never decides a compared result.
        auto anyNearPlane = [](const PlacedCorners& c, const Vector& plane) {
            for (const Vector& corner : c.Corner)
            {
                if (std::fabs(plane.Dot4(corner)) < 1e-3f)
                    return true;
            }
            return false;
        };
        bool expectedLocal = true, expectedWorld = true, unsure = false;
        for (const Vector& p : planes)
        {
            expectedLocal = expectedLocal && !allBehind(local, p);
            expectedWorld = expectedWorld && !allBehind(world, p);
            unsure = unsure || anyNearPlane(local, p) || anyNearPlane(world, p);
        }
        if (unsure)
            continue;
        inside += expectedWorld;
        outside += !expectedWorld;
        EXPECT_EQ(box.IntersectsPlanes(planes), expectedLocal) << i;
        // The planes stay in world space and the box is placed by m, hence the comparison with the
        // world corners.
        EXPECT_EQ(box.IntersectsTransformed(planes, m), expectedWorld) << i;
    }
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
}

TEST(BoundingBox4, BoxCollisionsAgreeWithSampling)
{
    MathTest::Random rnd(2298);
    int hits = 0, misses = 0;
    for (int i = 0; i < Cases; ++i)
    {
        const BoundingBox4 a = RandomBox(rnd, 2, 0.5f, 4), b = RandomBox(rnd, 2, 0.5f, 4);
        const Matrix ma = RandomPlacement(rnd, 3), mb = RandomPlacement(rnd, 3);
        const PlacedCorners pa(a, ma), pb(b, mb);

        // Certain overlap: a point of a's grid lies well inside b.
        bool overlap = false;
        // Thirteen points per axis, both faces included, give up to 13 * 13 * 13 = 2197 points;
        // the loops stop at the first one found inside b.
        const int n = 12;
        for (int x = 0; x <= n && !overlap; ++x)
            for (int y = 0; y <= n && !overlap; ++y)
                for (int z = 0; z <= n && !overlap; ++z)
                {
                    Vector p(a.Min.x + (a.Max.x - a.Min.x) * x / n, a.Min.y + (a.Max.y - a.Min.y) * y / n,
                             a.Min.z + (a.Max.z - a.Min.z) * z / n, 1);
                    p.Transform(ma);
                    // The point must be 1e-2 inside b, so boxes that barely touch are not taken as
                    // a certain overlap.
                    overlap = pb.DeepInside(p, 1e-2f);
                }
        // Certain separation: some sampled direction or face normal shows a gap.
        bool separated = false;
        // The face normals of both boxes are tried first. The 3000 random directions stand in for
        // the gaps that show only along a cross product of two edges.
        std::vector<Vector> axes(pa.Axis, pa.Axis + 3);
        axes.insert(axes.end(), pb.Axis, pb.Axis + 3);
        for (int k = 0; k < 3000; ++k)
        {
            Vector l = rnd.Direction(-1, 1);
            // Unit length makes the 1e-3 gap below a real distance, whatever the direction.
            l.Normalize();
            axes.push_back(l);
        }
        for (const Vector& l : axes)
        {
            double loA, hiA, loB, hiB;
            pa.Project(l, loA, hiA);
            pb.Project(l, loB, hiB);
            // Two convex bodies are apart as soon as their intervals on one direction don't meet,
            // so a single such direction is proof.
            if (loB > hiA + 1e-3 || loA > hiB + 1e-3)
            {
                separated = true;
                break;
            }
        }
        if (overlap == separated)
            continue;  // undecided by sampling
        // Past the check above exactly one of the two flags is true, so each case raises one
        // counter.
        hits += overlap;
        misses += separated;
        EXPECT_EQ(a.CollidesWithOtherBox3D(ma, b, mb), overlap) << i;
        // Swapping the boxes must not change the answer.
        EXPECT_EQ(b.CollidesWithOtherBox3D(mb, a, ma), overlap) << i;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(BoundingBox4, OrientedBoxAgainstAxisAlignedBox)
{
    MathTest::Random rnd(2299);
    for (int i = 0; i < Cases; ++i)
    {
        const BoundingBox4 a = RandomBox(rnd, 3, 0.5f, 4), b = RandomBox(rnd, 3, 0.5f, 4);
        const Matrix m = RandomPlacement(rnd, 5);
        // b stays axis-aligned, which equals placing it by the identity. The general test serves
        // as the reference here, and it is itself checked against sampling.
        EXPECT_EQ(a.CollidesWithOrientedBox(m, b), a.CollidesWithOtherBox3D(m, b, Matrix::ONE)) << i;
    }
}

TEST(BoundingBox4, BoxCollisionEdgeCases)
{
    const BoundingBox4 unit(Vector(0, 0, 0, 1), Vector(1, 1, 1, 1));
    Matrix shifted;
    // The unit box moved by 1 along x begins at x = 1, just where the first one ends; moved by
    // 1.001 it leaves a gap of 0.001.
    shifted.LoadTranslation(Vector(1, 0, 0, 0));
    // Sharing a face counts as a collision.
    EXPECT_TRUE(unit.CollidesWithOtherBox3D(Matrix::ONE, unit, shifted));
    shifted.LoadTranslation(Vector(1.001f, 0, 0, 0));
    EXPECT_FALSE(unit.CollidesWithOtherBox3D(Matrix::ONE, unit, shifted));

    // The same rotation for both skips the cross-product axes; the face axes decide.
    Matrix r, ra, rb, t;
    r.LoadComplexTransformation(Vector::ZERO4, Vector(20, 30, 40), Vector::ONE);
    // A shift of 0.5 on each axis leaves the two boxes overlapping. The later shift of 3 is longer
    // than the unit box's diagonal of about 1.73, so they are apart whatever the rotation.
    t.LoadTranslation(Vector(0.5f, 0.5f, 0.5f, 0));
    ra = r;
    rb.Mul(t, r);
    EXPECT_TRUE(unit.CollidesWithOtherBox3D(ra, unit, rb));
    t.LoadTranslation(Vector(0, 0, 3, 0));
    rb.Mul(t, r);
    EXPECT_FALSE(unit.CollidesWithOtherBox3D(ra, unit, rb));
}

TEST(BoundingBox4, NearestPointsAgreeWithSampling)
{
    MathTest::Random rnd(2300);
    for (int i = 0; i < Cases / 4; ++i)
    {
        const BoundingBox4 box = RandomBox(rnd, 3, 0.5f, 4);
        const Matrix m = RandomPlacement(rnd, 5);
        const PlacedCorners placed(box, m);
        const Vector p = rnd.Point(-15, 15);

        Vector nearest;
        box.GetNearestPoint(p, m, nearest);
        EXPECT_LT(placed.Distance(nearest), 1e-4);
        // Being on the box is not enough: the point must also be as far from p as the box is. The
        // tolerance grows with the distance, as the float error does.
        EXPECT_NEAR(p.Distance(nearest), placed.Distance(p), 1e-4 * (1 + placed.Distance(p)));

        OBBox4 o;
        o.Transform3D(box, m);
        Vector closest;
        o.GetClosestPoint(p, closest);
        EXPECT_TRUE(VectorsNear(closest, nearest, 1e-4));
        // Distance drops negative excesses, so it is exactly 0 for a point inside and the
        // comparison needs no tolerance.
        EXPECT_EQ(o.Inside3D(p), placed.Distance(p) == 0.0);

        // No grid point of the box is nearer than the answer.
        const int n = 10;
        // The grid runs from face to face, so corners and edges are among the 11 * 11 * 11 = 1331
        // points tried.
        double best = 1e30;
        for (int x = 0; x <= n; ++x)
            for (int y = 0; y <= n; ++y)
                for (int z = 0; z <= n; ++z)
                {
                    Vector q(box.Min.x + (box.Max.x - box.Min.x) * x / n, box.Min.y + (box.Max.y - box.Min.y) * y / n,
                             box.Min.z + (box.Max.z - box.Min.z) * z / n, 1);
                    q.Transform(m);
                    best = std::fmin(best, p.Distance(q));
                }
        EXPECT_LE(p.Distance(nearest), best + 1e-4);
    }
}

TEST(BoundingBox4, OrientedBoxPointTest)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"index < 3"};
    // The arguments are the centre and then the three half-extent vectors, so the box reaches x =
    // 2 and x = 2.1 is outside.
    OBBox4 o(Vector(0, 0, 0, 1), Vector(2, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0));
    EXPECT_TRUE(o.Inside3D(Vector(2, 0, 0, 1)));
    EXPECT_FALSE(o.Inside3D(Vector(2.1f, 0, 0, 1)));
    o.SetExtent(1, Vector(0, 3, 0, 0));
    EXPECT_EQ(o.GetExtent(1), Vector(0, 3, 0, 0));
    testing::internal::CaptureStderr();
    o.SetExtent(3, Vector(9, 9, 9, 9));
    // An index out of range is reported and then read as extent 0.
    EXPECT_EQ(o.GetExtent(5), o.Extent[0]);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("index < 3"), std::string::npos);
}

TEST(BoundingBox4, LogPrintsNamedCorners)
{
    testing::internal::CaptureStderr();
    BoundingBox4(Vector(0, 1, 2, 3), Vector(4, 5, 6, 7)).Log(0, 2);
    OBBox4::ONE.Log(0, 2);
    // The flush has to come before the captured text is read, so that lines the console may still
    // hold are part of it.
    GameConsole::Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "min: 0.000000, 1.000000, 2.000000, 3.000000\n"
              "max: 4.000000, 5.000000, 6.000000, 7.000000\n"
              "center: 1.000000, 1.000000, 1.000000, 0.000000\n"
              "xextent: 1.000000, 0.000000, 0.000000, 0.000000\n"
              "yextent: 0.000000, 1.000000, 0.000000, 0.000000\n"
              "zextent: 0.000000, 0.000000, 1.000000, 0.000000\n");
}
