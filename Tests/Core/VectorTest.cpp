/*
 * Checks the vector class against cases worked out by hand and its colour conversions against a
 * Python script. Results expected to come out even are compared with ==, and those where rounding
 * enters get a tolerance. The fourth component matters throughout: it is 1 for points and 0 for
 * directions, and several tests give it a telling value to show whether an operation reads or
 * writes it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "Core/GameConsole.h"
#include "Core/MathTestSupport.h"
#include "Core/Vector.h"

using MathTest::VectorsNear;

TEST(Vector, ConstantsHaveTheirValues)
{
    struct Case { const Vector& value; Vector expected; } cases[] = {
        {Vector::ZERO4, {0, 0, 0, 0}},   {Vector::ONE, {1, 1, 1, 1}},     {Vector::HALF, {0.5f, 0.5f, 0.5f, 0.5f}},
        {Vector::RAD2DEG, {57.29578f, 57.29578f, 57.29578f, 57.29578f}},  {Vector::UNITX, {1, 0, 0, 0}},
        {Vector::UNITY, {0, 1, 0, 0}},   {Vector::UNITZ, {0, 0, 1, 0}},   {Vector::UNITW, {0, 0, 0, 1}},
        {Vector::UNITXY, {1, 1, 0, 0}},  {Vector::UNITXZ, {1, 0, 1, 0}},  {Vector::UNITYZ, {0, 1, 1, 0}},
        {Vector::UNITZW, {0, 0, 1, 1}},  {Vector::UNITXYZ, {1, 1, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.value.Equal(c.expected)) << c.value.ToString();
}

TEST(Vector, ThreeNumberFormsArePoints)
{
    EXPECT_EQ(Vector(1, 2, 3), Vector(1, 2, 3, 1));
    // w starts at 0 so that the 1 expected below must come from Set3.
    Vector v(9, 9, 9, 0);
    v.Set3(1, 2, 3);
    EXPECT_EQ(v, Vector(1, 2, 3, 1));
}

TEST(Vector, ArithmeticTouchesTheComponentsItPromises)
{
    Vector v(1, 2, 3, 4);
    v.Mul(2.0f);
    EXPECT_EQ(v, Vector(2, 4, 6, 8));
    v.Negate();
    EXPECT_EQ(v, Vector(-2, -4, -6, -8));
    v.NegateXYZ();
    EXPECT_EQ(v, Vector(2, 4, 6, -8));
    v.Div(Vector(2, 4, 6, 8), 2.0f);
    EXPECT_EQ(v, Vector(1, 2, 3, 4));
    // The first argument is the one added: 1 + 1 * 2 = 3 up to 1 + 4 * 2 = 9.
    v.MulAdd(Vector(1, 1, 1, 1), Vector(1, 2, 3, 4), Vector(2, 2, 2, 2));
    EXPECT_EQ(v, Vector(3, 5, 7, 9));
    // The 7s in w must not leak into the result, whose w is 0.
    v.Cross(Vector(1, 0, 0, 7), Vector(0, 1, 0, 7));
    EXPECT_EQ(v, Vector(0, 0, 1, 0));

    // Lengths, distances and the 3D dot ignore w.
    const Vector a(3, 4, 12, 100), b(0, 0, 0, -100);
    // sqrt(9 + 16 + 144) = 13; the 100 in w would show at once.
    EXPECT_FLOAT_EQ(a.Length(), 13.0f);
    // This one is the squared length, 9 + 144, while DistanceXZ below takes the root.
    EXPECT_FLOAT_EQ(a.Length2XZ(), 153.0f);
    EXPECT_FLOAT_EQ(a.Distance(b), 13.0f);
    EXPECT_FLOAT_EQ(a.DistanceXZ(b), std::sqrt(153.0f));
    EXPECT_FLOAT_EQ(a.Dot3(Vector(1, 1, 1, 1)), 19.0f);
    EXPECT_FLOAT_EQ(a.Dot4(Vector(1, 1, 1, 1)), 119.0f);
}

TEST(Vector, NormalizeScalesWToo)
{
    Vector v(3, 0, 4, 1);
    v.Normalize();
    // The length 5 comes from xyz alone, and w is divided by it too: 1 / 5 = 0.2.
    EXPECT_TRUE(VectorsNear(v, Vector(0.6f, 0, 0.8f, 0.2f), 1e-6));
    Vector e(3, 0, 4, 1);
    e.NormalizeEst();
    // The estimating form has to give the same result as the full one here, not just a close one.
    EXPECT_EQ(e, v);
}

TEST(Vector, LerpHitsItsEndsExactlyAndExtrapolates)
{
    // Most of these values have no exact float form, so a plain a + (b - a) * t could miss b by a
    // rounding step at t = 1.
    const Vector a(0.1f, -3.7f, 1e-3f, 5), b(7.3f, 0.3f, -2.9f, -1);
    Vector v;
    v.Lerp(a, b, 0.0f);
    EXPECT_EQ(v, a);
    v.Lerp(a, b, 1.0f);
    EXPECT_EQ(v, b);
    v.Lerp(Vector(0, 0, 0, 0), Vector(1, 2, 3, 4), 2.0f);
    EXPECT_EQ(v, Vector(2, 4, 6, 8));
    v.Lerp(Vector(0, 0, 0, 0), Vector(1, 1, 1, 1), Vector(0, 0.5f, 1, 2));
    EXPECT_EQ(v, Vector(0, 0.5f, 1, 2));
}

TEST(Vector, ClampLetsTheUpperBoundWin)
{
    Vector v(5, -5, 0.5f, 3);
    // In w the bounds cross, lower 4 and upper 2: the 3 is raised to 4 and then cut to 2, so the
    // upper bound has to be applied last.
    v.Clamp(Vector(0, 0, 0, 4), Vector(1, 1, 1, 2));
    EXPECT_EQ(v, Vector(1, 0, 0.5f, 2));
}

TEST(Vector, GetRGBAPacksAlphaRedGreenBlue)
{
    // 0.5 * 255 = 127.5 is cut to 127, or 7F, not rounded up to 80.
    EXPECT_EQ(Vector(1, 0.5f, 0, 1).GetRGBA(), 0xFFFF7F00u);
    // Channels are clamped before packing: the 2 becomes FF and the -1 becomes 00.
    EXPECT_EQ(Vector(2, -1, 0, 0).GetRGBA(), 0x00FF0000u);
    // Not-a-number channels pack as 0 instead of undefined conversions.
    EXPECT_EQ(Vector(NAN, 1, NAN, 1).GetRGBA(), 0xFF00FF00u);
}

TEST(Vector, PlaneFromPoints)
{
    Vector plane;
    // The three-number form sets w to 1, which Dot4 needs to add the plane's offset.
    const Vector a(1, 0, 0), b(0, 0, 0), c(0, 0, 1);
    ASSERT_TRUE(plane.BuildPlaneFromPoints(a, b, c));
    // (c - b) x (a - b) = z x x = +y.
    EXPECT_TRUE(VectorsNear(plane, Vector(0, 1, 0, 0), 1e-6));

    MathTest::Random rnd(11);
    for (int i = 0; i < 100; ++i)
    {
        const Vector p = rnd.Point(-5, 5), q = rnd.Point(-5, 5), r = rnd.Point(-5, 5);
        Vector n;
        // Random points can lie almost on one line, and then there is no plane to check.
        if (!n.BuildPlaneFromPoints(p, q, r))
            continue;
        // Length ignores w, so this tests the normal without the offset.
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        for (const Vector& point : {p, q, r})
            EXPECT_NEAR(n.Dot4(point), 0.0f, 1e-4f);
    }

    // Collinear points fail and leave the raw cross product with w = 0.
    Vector bad(9, 9, 9, 9);
    EXPECT_FALSE(bad.BuildPlaneFromPoints(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2)));
    EXPECT_EQ(bad, Vector(0, 0, 0, 0));
}

TEST(Vector, ProjectionsOntoAPlane)
{
    const Vector ground(0, 1, 0, -2);  // y = 2
    Vector v;
    // The point lies 7 - 2 = 5 above the plane and moves down along the normal; x, z and w stay.
    v.ProjectOntoPlane(ground, Vector(3, 7, 4, 1));
    EXPECT_EQ(v, Vector(3, 2, 4, 1));

    // From y = 5 the ray falls 1 per step and meets y = 2 after 3 steps, at x = 3.
    ASSERT_TRUE(v.ProjectOntoPlane(ground, Vector(0, 5, 0, 1), Vector(1, -1, 0, 0)));
    EXPECT_EQ(v, Vector(3, 2, 0, 1));
    const Vector before = v;
    // A slope of 0.0005 is not zero but counts as parallel, and a failed call leaves the vector as
    // it was.
    EXPECT_FALSE(v.ProjectOntoPlane(ground, Vector(0, 5, 0, 1), Vector(1, 0.0005f, 0, 0)));
    EXPECT_EQ(v, before);

    float distance = -1.0f;
    ASSERT_TRUE(v.ProjectForwardOntoPlane(ground, Vector(1, 6, 1, 1), Vector(0, -2, 0, 0), distance));
    // The distance is in multiples of the direction vector, not in units: (2 - 6) / -2 = 2, though
    // the plane is 4 units away.
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_EQ(v, Vector(1, 2, 1, 1));

    // Behind the origin: the distance is reported, the vector stays.
    EXPECT_FALSE(v.ProjectForwardOntoPlane(ground, Vector(1, 6, 1, 1), Vector(0, 1, 0, 0), distance));
    EXPECT_FLOAT_EQ(distance, -4.0f);
    EXPECT_EQ(v, Vector(1, 2, 1, 1));
    // Parallel: nothing is written.
    distance = 42.0f;
    EXPECT_FALSE(v.ProjectForwardOntoPlane(ground, Vector(1, 6, 1, 1), Vector(1, 0, 0, 0), distance));
    EXPECT_EQ(distance, 42.0f);
}

TEST(Vector, ReflectMirrorsAboutTheNormal)
{
    Vector v;
    // d - 2 * dot(d, n) * n: the dot product is -1, so y goes from -1 to 1.
    v.Reflect(Vector(1, -1, 0, 0), Vector(0, 1, 0, 0));
    EXPECT_EQ(v, Vector(1, 1, 0, 0));
    v.ReflectInPlace(Vector(1, 0, 0, 0));
    EXPECT_EQ(v, Vector(-1, 1, 0, 0));
}

TEST(Vector, TransformsUseRowVectors)
{
    // Rows: axis images and a translation.
    const Matrix m(Vector(0, 1, 0, 0), Vector(-1, 0, 0, 0), Vector(0, 0, 2, 0), Vector(10, 20, 30, 1));
    const Vector p(1, 2, 3, 1);
    Vector v;
    v.SetTransformed(m, p);
    // x * row 0 + y * row 1 + z * row 2 + w * row 3, so x is -2 + 10, y is 1 + 20 and z is 6 + 30.
    EXPECT_EQ(v, Vector(8, 21, 36, 1));
    v = Vector(1, 2, 3, 0);
    v.Transform(m);
    EXPECT_EQ(v, Vector(-2, 1, 6, 0));
    v = Vector(1, 2, 3, 0);
    // Treats the vector as a point whatever its w: the 0 set above does not keep the translation
    // out.
    v.Transform3D(m);
    EXPECT_EQ(v, Vector(8, 21, 36, 1));
    v = Vector(1, 2, 3, 1);
    // The reverse case: w is 1 going in, yet no translation is added and w comes out 0.
    v.TransformDirection3D(m);
    EXPECT_EQ(v, Vector(-2, 1, 6, 0));

    const Matrix projective(Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 1), Vector(0, 0, 0, 0));
    // The third row copies z into w, giving (2, 4, 8, 8), and the division by w = 8 yields the
    // expected values.
    v.TransformHomogen(Vector(2, 4, 8, 1), projective);
    EXPECT_EQ(v, Vector(0.25f, 0.5f, 1, 1));
}

TEST(Vector, SinCosPerComponent)
{
    Vector s, c;
    Vector(0, 1.5707964f, 3.1415927f, -1).SinCos(s, c);
    EXPECT_TRUE(VectorsNear(s, Vector(0, 1, 0, std::sin(-1.0f)), 1e-6));
    EXPECT_TRUE(VectorsNear(c, Vector(1, 0, -1, std::cos(-1.0f)), 1e-6));
}

TEST(Vector, LogPrintsOneLineWithOrWithoutPrefix)
{
    testing::internal::CaptureStderr();
    Vector(1, 2.5f, -3, 0).Log(1, 2, "pos:");
    Vector(1, 2.5f, -3, 0).Log(1, 2);
    // Both lines must have reached stderr before the capture ends.
    GameConsole::Flush();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "pos: 1.000000, 2.500000, -3.000000, 0.000000\n1.000000, 2.500000, -3.000000, 0.000000\n");
}

TEST(Vector, ToStringBufferIsPerThread)
{
    const char* mine = Vector(1, 2, 3, 4).ToString();
    EXPECT_STREQ(mine, "[1.000000, 2.000000, 3.000000, 4.000000]");
    std::string theirs;
    std::thread other([&theirs] {
        // Copied into a string on that thread, because its buffer need not outlive it. With one
        // shared buffer, this call would also overwrite the text that mine points to.
        theirs = Vector(5, 6, 7, 8).ToString();
    });
    other.join();
    EXPECT_EQ(theirs, "[5.000000, 6.000000, 7.000000, 8.000000]");
    EXPECT_STREQ(mine, "[1.000000, 2.000000, 3.000000, 4.000000]");
}

namespace
{
// Hue is a circle of length 1, so 0.99 and 0.01 are 0.02 apart, not 0.98. Both arguments must lie
// within 0 to 1.
double HueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::fmin(d, 1.0 - d);
}
}  // namespace

// Hue, saturation and lightness against Python's colorsys.
TEST(Vector, HSLConversionsAgreeWithColorsys)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("color_reference.py", "1402 400"));
    int hsl = 0, rgb = 0;
    for (const auto& f : lines)
    {
        if (f[0] == "hsl")
        {
            // The tag, four input channels and the results from f[5] on; f[8] is not read.
            ASSERT_EQ(f.size(), 9u);
            const Vector in(MathTest::ParseFloat(f[1]), MathTest::ParseFloat(f[2]), MathTest::ParseFloat(f[3]),
                            MathTest::ParseFloat(f[4]));
            Vector out;
            out.RGBToHSL(in);
            EXPECT_LE(HueDistance(out.x, MathTest::ParseDouble(f[5])), 1e-5) << in.ToString();
            EXPECT_NEAR(out.y, MathTest::ParseDouble(f[6]), 1e-5) << in.ToString();
            EXPECT_NEAR(out.z, MathTest::ParseDouble(f[7]), 1e-5) << in.ToString();
            EXPECT_EQ(out.w, in.w);
            ++hsl;
        }
        else if (f[0] == "rgb")
        {
            ASSERT_EQ(f.size(), 9u);
            const Vector in(MathTest::ParseFloat(f[1]), MathTest::ParseFloat(f[2]), MathTest::ParseFloat(f[3]),
                            MathTest::ParseFloat(f[4]));
            Vector out;
            out.HSLToRGB(in);
            const Vector expected(MathTest::ParseFloat(f[5]), MathTest::ParseFloat(f[6]), MathTest::ParseFloat(f[7]),
                                  in.w);
            EXPECT_TRUE(VectorsNear(out, expected, 1e-5)) << in.ToString();
            ++rgb;
        }
    }
    // Without these counts, a script that printed nothing would let the test pass with no
    // comparison made.
    EXPECT_EQ(hsl, 400);
    EXPECT_EQ(rgb, 400);
}

TEST(Vector, PackedColourAgreesWithReference)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("color_reference.py", "77 300"));
    int packs = 0;
    for (const auto& f : lines)
    {
        // The same script also prints the lines used by the HSL test, which are skipped here.
        if (f[0] != "pack")
            continue;
        ASSERT_EQ(f.size(), 6u);
        const Vector c(MathTest::ParseFloat(f[1]), MathTest::ParseFloat(f[2]), MathTest::ParseFloat(f[3]),
                       MathTest::ParseFloat(f[4]));
        EXPECT_EQ(c.GetRGBA(), MathTest::ParseUnsigned(f[5])) << c.ToString();
        ++packs;
    }
    EXPECT_EQ(packs, 300);
}

TEST(Vector, HSLRoundTrip)
{
    MathTest::Random rnd(5);
    for (int i = 0; i < 200; ++i)
    {
        const Vector c(rnd.Uniform(0, 1), rnd.Uniform(0, 1), rnd.Uniform(0, 1), rnd.Uniform(0, 1));
        Vector hsl, back;
        hsl.RGBToHSL(c);
        back.HSLToRGB(hsl);
        // Rounding adds up over two conversions, so the tolerance is wider than the 1e-5 used
        // against the reference.
        EXPECT_TRUE(VectorsNear(back, c, 2e-3)) << c.ToString();
    }
}
