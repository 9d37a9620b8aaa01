/*
 * Checks the matrix class against glm on seeded random input, and against hand-computed values
 * where exact results or edge cases matter. Two converters copy elements between the libraries
 * without transposing, so a product written in the same operand order means the same
 * transformation in both. Later tests take matrices apart into translation, angles and scale and
 * rebuild them, then turn a source matrix towards a camera in the various face-camera modes. In
 * the random tests the draws share one engine, so an added draw changes the values of the cases
 * after it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Core/GameConsole.h"
#include "Core/MathTestSupport.h"
#include "Core/Matrix.h"
#include "Support/ExpectedAssertions.h"

using MathTest::MatricesNear;
using MathTest::VectorsNear;

namespace
{
// glm keeps column vectors column by column, which is the same memory as a
// row-vector matrix kept row by row: no transposition needed.
Matrix FromGlm(const glm::mat4& g)
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.v[r][c] = g[r][c];
    return m;
}

// Exact inverse of FromGlm. Row r of a Matrix becomes glm column r, so the translation in row 3
// lands in glm's last column.
glm::mat4 ToGlm(const Matrix& m)
{
    glm::mat4 g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[r][c] = m.v[r][c];
    return g;
}

// Drops w, so points and directions convert alike.
glm::vec3 ToGlm3(const Vector& v) { return glm::vec3(v.x, v.y, v.z); }

constexpr int Cases = 500;
// Passed to Near, which scales it by the larger magnitude once that exceeds 1: values around 50
// may differ by 5e-4, values below 1 by 1e-5.
constexpr double Tolerance = 1e-5;
}  // namespace

TEST(Matrix, ConstantsAndDefaults)
{
    // A default-constructed matrix equals ZERO, not the identity, so a chain of products has to
    // start from ONE.
    EXPECT_EQ(Matrix::ZERO, Matrix());
    EXPECT_EQ(Matrix::ONE, FromGlm(glm::mat4(1.0f)));
}

// Transforming (1, 0, 0, 1) by Mul (Z90, X90) turns about X first (x stays 1),
// then about Z.
TEST(Matrix, MulAppliesTheSecondOperandFirst)
{
    Matrix z, x, m;
    z.LoadZRotation(90.0f);
    x.LoadXRotation(90.0f);
    m.Mul(z, x);
    Vector p(1, 0, 0, 1);
    p.Transform(m);
    EXPECT_TRUE(VectorsNear(p, Vector(0, 1, 0, 1), 1e-6));

    // Mul (b) puts b before the old content; either operand may be the result.
    Matrix in = z;
    in.MulInPlace(x);
    EXPECT_EQ(in, m);
    // Here the result object is also the second operand, so Mul must not overwrite elements it
    // still has to read.
    Matrix alias = x;
    alias.Mul(z, alias);
    EXPECT_EQ(alias, m);
}

TEST(Matrix, ProductInverseAndDeterminantAgreeWithGlm)
{
    MathTest::Random rnd(140);
    for (int i = 0; i < Cases; ++i)
    {
        const Matrix a = rnd.Matrix4(-3, 3), b = rnd.Matrix4(-3, 3);
        Matrix m;
        m.Mul(a, b);
        EXPECT_TRUE(MatricesNear(m, FromGlm(ToGlm(a) * ToGlm(b)), Tolerance));

        // w is random too, which also tests the translation row with weights other than 1.
        const Vector v = rnd.Vector4(-5, 5);
        Vector t;
        t.SetTransformed(a, v);
        const glm::vec4 gt = ToGlm(a) * glm::vec4(v.x, v.y, v.z, v.w);
        EXPECT_TRUE(VectorsNear(t, Vector(gt.x, gt.y, gt.z, gt.w), Tolerance));

        const float det = a.Det();
        // Looser than the other checks: the determinant sums signed products of four elements,
        // each up to 3^4 = 81 in size, and their cancellation costs digits.
        EXPECT_TRUE(MathTest::Near(det, glm::determinant(ToGlm(a)), 1e-4));

        // Inverses of well-conditioned matrices: placements.
        const Matrix p = rnd.Placement();
        Matrix inv;
        inv.InverseFrom(p);
        EXPECT_TRUE(MatricesNear(inv, FromGlm(glm::inverse(ToGlm(p))), Tolerance));
        Matrix identity;
        // Needs no glm result: a matrix times its inverse must give the identity whatever
        // convention the two libraries use.
        identity.Mul(p, inv);
        EXPECT_TRUE(MatricesNear(identity, Matrix::ONE, 1e-5));

        Matrix tr = a;
        tr.Transpose();
        // Transposing only moves elements and rounds nothing, so exact equality is required.
        EXPECT_EQ(tr, FromGlm(glm::transpose(ToGlm(a))));
    }
}

TEST(Matrix, RotationsAndComplexTransformationAgreeWithGlm)
{
    MathTest::Random rnd(141);
    for (int i = 0; i < Cases; ++i)
    {
        // Degrees, as the loaders take them; glm needs the conversion to radians below.
        const Vector angles = rnd.Point(-360, 360);
        const Vector t = rnd.Point(-50, 50);
        const Vector s = rnd.Point(0.1f, 4);
        const glm::mat4 gx = glm::rotate(glm::mat4(1.0f), glm::radians(angles.x), glm::vec3(1, 0, 0));
        const glm::mat4 gy = glm::rotate(glm::mat4(1.0f), glm::radians(angles.y), glm::vec3(0, 1, 0));
        const glm::mat4 gz = glm::rotate(glm::mat4(1.0f), glm::radians(angles.z), glm::vec3(0, 0, 1));
        Matrix m;
        m.LoadXRotation(angles.x);
        EXPECT_TRUE(MatricesNear(m, FromGlm(gx), Tolerance));
        // m still holds the x rotation. The loader has to write the whole matrix, since leftovers
        // would show up in the comparison.
        m.LoadYRotation(angles.y);
        EXPECT_TRUE(MatricesNear(m, FromGlm(gy), Tolerance));
        m.LoadZRotation(angles.z);
        EXPECT_TRUE(MatricesNear(m, FromGlm(gz), Tolerance));

        // Scale, then x, y, z rotations, then translation.
        const glm::mat4 expected = glm::translate(glm::mat4(1.0f), ToGlm3(t)) * gz * gy * gx *
                                   glm::scale(glm::mat4(1.0f), ToGlm3(s));
        m.LoadComplexTransformation(t, angles, s);
        EXPECT_TRUE(MatricesNear(m, FromGlm(expected), Tolerance));
    }
}

TEST(Matrix, ViewAndProjectionAgreeWithGlm)
{
    MathTest::Random rnd(142);
    for (int i = 0; i < Cases; ++i)
    {
        const Vector eye = rnd.Point(-20, 20);
        Vector target = rnd.Point(-20, 20);
        // Keeps the view direction long enough to normalise. If the points are closer than 0.5,
        // their x difference lies between -0.5 and 0.5, so adding 1 leaves more than 0.5: -0.4
        // becomes 0.6.
        if (target.Distance(eye) < 0.5f)
            target.x += 1.0f;
        // Neither unit length nor perpendicular to the view direction, so the loader has to derive
        // the true up axis itself.
        const Vector up(rnd.Uniform(-0.3f, 0.3f), 1.0f, rnd.Uniform(-0.3f, 0.3f), 0.0f);
        const glm::mat4 view = glm::lookAtLH(ToGlm3(eye), ToGlm3(target), ToGlm3(up));
        Matrix m;
        m.LoadLookAtLH(eye, target, up);
        EXPECT_TRUE(MatricesNear(m, FromGlm(view), Tolerance));
        m.LoadInverseLookAtLH(eye, target, up);
        // The reference is itself a numeric inverse and adds its own rounding, hence the wider
        // tolerance.
        EXPECT_TRUE(MatricesNear(m, FromGlm(glm::inverse(view)), 1e-4));

        // zf - zn is a divisor in the depth terms; the gap of at least 1 keeps it away from zero.
        const float zn = rnd.Uniform(0.05f, 2.0f), zf = zn + rnd.Uniform(1.0f, 500.0f);
        const float fov = rnd.Uniform(20.0f, 120.0f), aspect = rnd.Uniform(0.5f, 2.5f);
        m.LoadPerspectiveFovLH(fov, aspect, zn, zf);
        // glm takes the vertical field of view and width over height, which fixes the meaning of
        // fov and aspect for the loader.
        EXPECT_TRUE(MatricesNear(m, FromGlm(glm::perspectiveLH_ZO(glm::radians(fov), aspect, zn, zf)), Tolerance));

        const float w = rnd.Uniform(0.1f, 4.0f), h = rnd.Uniform(0.1f, 4.0f);
        m.LoadPerspectiveLH(w, h, zn, zf);
        // w and h are the full width and height of the window at the near plane, hence the halves
        // on either side of the axis.
        EXPECT_TRUE(MatricesNear(m, FromGlm(glm::frustumLH_ZO(-w / 2, w / 2, -h / 2, h / 2, zn, zf)), Tolerance));

        // The window may lie wholly to one side of the axis, such as l = -4 and r = -3. Its extent
        // of at least 0.5 keeps the divisors r - l and t - b away from zero.
        const float l = rnd.Uniform(-5, 0), r = l + rnd.Uniform(0.5f, 5), b = rnd.Uniform(-5, 0),
                    t = b + rnd.Uniform(0.5f, 5);
        // glm's left-handed frustum gives its two centre terms the signs of a
        // right-handed one; its right-handed frustum with z mirrored is the
        // reference (the test below checks where the corners land).
        const glm::mat4 mirrorZ = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
        m.LoadPerspectiveOffCenterLH(l, r, b, t, zn, zf);
        EXPECT_TRUE(MatricesNear(m, FromGlm(glm::frustumRH_ZO(l, r, b, t, zn, zf) * mirrorZ), Tolerance));
        m.LoadOrthoOffCenterLH(l, r, b, t, zn, zf);
        EXPECT_TRUE(MatricesNear(m, FromGlm(glm::orthoLH_ZO(l, r, b, t, zn, zf)), Tolerance));
    }
}

// The off-centre frustum's corners land on the corners of the unit square at
// depth 0 (near) and 1 (far).
TEST(Matrix, OffCenterPerspectiveMapsItsFrustumOntoClipSpace)
{
    Matrix m;
    const float l = -1, r = 3, b = 0.5f, t = 2, zn = 1, zf = 10;
    m.LoadPerspectiveOffCenterLH(l, r, b, t, zn, zf);
    Vector p;
    p.TransformHomogen(Vector(l, b, zn, 1), m);
    EXPECT_TRUE(VectorsNear(p, Vector(-1, -1, 0, 1), 1e-6));
    // l, r, b and t are measured at the near plane. Edges run through the eye, so at the far plane
    // they grow by zf / zn, here 10 / 1, giving the corner (30, 20, 10). With another zn the
    // factor zf alone would no longer do.
    p.TransformHomogen(Vector(r * zf, t * zf, zf, 1), m);
    EXPECT_TRUE(VectorsNear(p, Vector(1, 1, 1, 1), 1e-5));
}

TEST(Matrix, BoxAndScaleLoaders)
{
    Matrix m;
    // Scales by max - min = (1, 2, 5), then shifts by min, so the unit cube's far corner becomes
    // (2, 4, 8) and its origin (1, 2, 3). Both points need w = 1 to pick up the shift.
    m.LoadZeroOneToBox(Vector(1, 2, 3, 1), Vector(2, 4, 8, 1));
    Vector p(1, 1, 1, 1);
    p.Transform(m);
    EXPECT_EQ(p, Vector(2, 4, 8, 1));
    p.Set(0, 0, 0, 1);
    p.Transform(m);
    EXPECT_EQ(p, Vector(1, 2, 3, 1));

    m.LoadScale(Vector(2, 3, 4, 9));
    // The 9 in w is ignored; the last diagonal element stays 1.
    EXPECT_EQ(m, Matrix(Vector(2, 0, 0, 0), Vector(0, 3, 0, 0), Vector(0, 0, 4, 0), Vector(0, 0, 0, 1)));
    m.LoadTranslation(Vector(5, 6, 7, 0));
    // The w of 0 passed in does not reach the matrix: row 3 must end in 1 for points to keep w =
    // 1.
    EXPECT_EQ(m.v[3], Vector(5, 6, 7, 1));
}

TEST(Matrix, ThreeByFourTransposedRoundTrip)
{
    // The last column has to be (0, 0, 0, 1), because the packed form drops it and loading fills
    // it in again. Any other column would not survive the round trip.
    const Matrix m(Vector(1, 2, 3, 0), Vector(4, 5, 6, 0), Vector(7, 8, 9, 0), Vector(10, 11, 12, 1));
    float packed[12];
    m.Store3x4Transposed(packed);
    // The packed rows are the matrix columns, so the translation 10, 11, 12 sits at indices 3, 7
    // and 11.
    const float expected[12] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(packed[i], expected[i]) << i;
    Matrix back;
    back.LoadTransposed3x4(packed);
    EXPECT_EQ(back, m);
}

TEST(Matrix, LogPrintsFourRows)
{
    testing::internal::CaptureStderr();
    Matrix::ONE.Log(0, 2);
    // Flushed before the capture is read, so that lines the console may still hold are included.
    GameConsole::Flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "r0: 1.000000, 0.000000, 0.000000, 0.000000\n"
              "r1: 0.000000, 1.000000, 0.000000, 0.000000\n"
              "r2: 0.000000, 0.000000, 1.000000, 0.000000\n"
              "r3: 0.000000, 0.000000, 0.000000, 1.000000\n");
}

// ---------------------------------------------------------------------------
// Decomposition

namespace
{
// Shortest way round the circle in degrees: 359 and 1 differ by 358, and min(358, 2) gives 2.
// Angles a whole turn apart, such as -350 and 10, count as equal.
double AngleDistance(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::fmin(d, 360.0 - d);
}
}  // namespace

TEST(Matrix, DecomposeRoundTripsComplexTransformation)
{
    MathTest::Random rnd(143);
    for (int i = 0; i < Cases; ++i)
    {
        const Vector t = rnd.Point(-100, 100);
        // y stays clear of 90 degrees either way, where the x and z turns act about the same axis
        // and the angles can no longer be told apart.
        const Vector angles(rnd.Uniform(-360, 360), rnd.Uniform(-85, 85), rnd.Uniform(-360, 360), 1);
        const Vector s = rnd.Point(0.1f, 5);
        Matrix m;
        m.LoadComplexTransformation(t, angles, s);
        // The 7 is a marker: Decompose must leave the w of the scale as it finds it.
        Vector outT, outR, outS(0, 0, 0, 7);
        m.Decompose(outT, outR, outS);
        EXPECT_EQ(outT, Vector(t.x, t.y, t.z, 1));
        EXPECT_TRUE(VectorsNear(outS, Vector(s.x, s.y, s.z, 7), 1e-5));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(outR[k], 0.0f);
            EXPECT_LE(outR[k], 360.0f);
            // Inputs may be negative while results lie in 0..360, so they are compared around the
            // circle: -30 has to come back as 330.
            EXPECT_LE(AngleDistance(outR[k], angles[k]), 0.01) << k << " " << angles.ToString();
        }
        EXPECT_EQ(outR.w, 1.0f);
        Matrix rebuilt;
        rebuilt.LoadComplexTransformation(outT, outR, outS);
        // Much tighter than the angle check, and it tests the three parts together.
        EXPECT_TRUE(MatricesNear(rebuilt, m, 1e-5));
    }
}

TEST(Matrix, DecomposeEdgeCases)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "rot.x>=0 && rot.x<=360.f && rot.y>=0 && rot.y<=360.f && rot.z>=0 && rot.z<=360.f"};
    Vector t, r, s;
    Matrix::ONE.Decompose(t, r, s);
    EXPECT_EQ(t, Vector(0, 0, 0, 1));
    EXPECT_EQ(r, Vector(0, 0, 0, 1));  // a y of -0 is not raised by 360
    EXPECT_TRUE(VectorsNear(s, Vector(1, 1, 1, 0), 0));

    Matrix m;
    m.LoadComplexTransformation(Vector::ZERO4, Vector(0, -90, 0, 0), Vector(1, 1, 1, 0));
    m.Decompose(t, r, s);
    // -90 is raised by a full turn to 270. At this angle x and z turn about the same axis, and z
    // is expected to be exactly 0.
    EXPECT_NEAR(r.y, 270.0f, 1e-4f);
    EXPECT_EQ(r.z, 0.0f);

    // A mirror in x comes back as a mirror in z with half turns about x and z.
    m.LoadScale(Vector(-1, 1, 1, 1));
    m.Decompose(t, r, s);
    // The half turns about x and z combine to diag(-1, 1, -1); with the scale (1, 1, -1) that
    // gives diag(-1, 1, 1), the mirror that was loaded.
    EXPECT_TRUE(VectorsNear(s, Vector(1, 1, -1, 0), 1e-6));
    EXPECT_NEAR(r.x, 180.0f, 1e-4f);
    EXPECT_NEAR(r.y, 0.0f, 1e-4f);
    EXPECT_NEAR(r.z, 180.0f, 1e-4f);

    // A zero matrix decomposes to zero angles and scales without a report.
    testing::internal::CaptureStderr();
    Matrix::ZERO.Decompose(t, r, s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Rows of zero length have no direction, and dividing by their length would give NaN; plain
    // zero angles are required instead.
    EXPECT_EQ(r, Vector(0, 0, 0, 1));

    // An infinite row gives NaN angles, which the range assertion reports.
    m = Matrix::ONE;
    // Dividing infinity by an infinite length yields NaN, and comparisons with NaN are false, so
    // the range condition fails.
    m.v[0].x = INFINITY;
    testing::internal::CaptureStderr();
    m.Decompose(t, r, s);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("rot.x>=0 && rot.x<=360.f && rot.y>=0 && rot.y<=360.f && rot.z>=0 && rot.z<=360.f"),
              std::string::npos)
        << out;
}

TEST(Matrix, QuaternionTranslationScaleScalesRows)
{
    Quaternion q;
    q.SetAxisAlpha(Vector(1, 2, 3, 0), 40.0f);
    Matrix rotation, m;
    rotation.LoadQuaternion(q);
    m.LoadQuaternionTranslationScale(q, Vector(1, 2, 3, 0), Vector(2, 3, 4, 0));
    // Scaling rows stretches the object along its own axes before it is turned. Scaling columns
    // would stretch along the world axes and skew it. The same products are formed on both sides,
    // hence exact equality.
    EXPECT_EQ(m.v[0], rotation.v[0] * 2.0f);
    EXPECT_EQ(m.v[1], rotation.v[1] * 3.0f);
    EXPECT_EQ(m.v[2], rotation.v[2] * 4.0f);
    EXPECT_EQ(m.v[3], Vector(1, 2, 3, 1));
}

// ---------------------------------------------------------------------------
// Face-camera orientation

namespace
{
struct FaceCameraScene
{
    // The inverse of a view matrix, so it is the camera's placement in the world: rows 0 to 2 are
    // its right, up and forward axes, row 3 its position.
    Matrix Camera;
    Matrix Source;
    FaceCameraScene()
    {
        Camera.LoadInverseLookAtLH(Vector(10, 5, -20), Vector(0, 0, 0), Vector(0, 1, 0, 0));
        // Row lengths 2, 3 and 4 differ, so a mode that mixes up rows or drops the scale is
        // noticed.
        Source.LoadComplexTransformation(Vector(1, 2, 3), Vector(30, 40, 50), Vector(2, 3, 4));
    }
    Vector ToCamera() const
    {
        // Both positions have w = 1, so the difference (9, 3, -23) has w = 0 and normalises as a
        // pure direction.
        Vector d = Camera.v[3] - Source.v[3];
        d.Normalize();
        return d;
    }
};
}  // namespace

TEST(Matrix, FaceCameraNoneAndUnknownModesCopyBitForBit)
{
    const FaceCameraScene scene;
    for (uint32_t mode : {0u, 9u, 1000u})
    {
        Matrix out;
        Matrix::BuildFaceCamera(out, scene.Source, mode, scene.Camera, 5.0f);
        // Compares bits rather than values, since 0 and -0 would pass as equal. The offset of 5
        // must have no effect either.
        EXPECT_EQ(std::memcmp(&out, &scene.Source, sizeof(Matrix)), 0) << mode;
    }
}

TEST(Matrix, FaceCameraModesKeepRowLengthsAndMoveTowardsTheCamera)
{
    const FaceCameraScene scene;
    const Vector d = scene.ToCamera();
    // Stops before mode 8, World-ground, which ignores the offset and has its own test below.
    for (uint32_t mode = 1; mode <= 7; ++mode)
    {
        Matrix out;
        Matrix::BuildFaceCamera(out, scene.Source, mode, scene.Camera, 1.5f);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(out.v[r].Length(), scene.Source.v[r].Length(), 1e-4f) << mode << " row " << r;
        EXPECT_TRUE(VectorsNear(out.v[3], scene.Source.v[3] + d * 1.5f, 1e-5)) << mode;
    }

    Matrix out;
    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_SCREEN_FULL, scene.Camera, 0.0f);
    // The axes are the camera's own, whatever the object's position, with the source lengths 2, 3
    // and 4 put back. The offset is 0 from here on, so only orientation is tested.
    EXPECT_TRUE(VectorsNear(out.v[0], scene.Camera.v[0] * 2.0f, 1e-5));
    EXPECT_TRUE(VectorsNear(out.v[1], scene.Camera.v[1] * 3.0f, 1e-5));
    EXPECT_TRUE(VectorsNear(out.v[2], scene.Camera.v[2] * 4.0f, 1e-5));

    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_CAMERA_FULL, scene.Camera, 0.0f);
    // The z row points from the object to the camera, roughly opposite to the screen mode above,
    // which copies the camera's forward axis.
    EXPECT_TRUE(VectorsNear(out.v[2], Vector(d.x, d.y, d.z, 0) * 4.0f, 1e-5));

    // Fix-X keeps the x row exactly and turns z within the plane it spans with d.
    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_FIX_X, scene.Camera, 0.0f);
    EXPECT_EQ(out.v[0], scene.Source.v[0]);
    EXPECT_NEAR(out.v[1].Dot3(d), 0.0f, 1e-5f);
    EXPECT_NEAR(out.v[2].Dot3(out.v[0]), 0.0f, 1e-4f);

    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_FIX_Y, scene.Camera, 0.0f);
    EXPECT_EQ(out.v[1], scene.Source.v[1]);
    EXPECT_NEAR(out.v[0].Dot3(d), 0.0f, 1e-5f);

    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_SCREEN_FIX_Y, scene.Camera, 0.0f);
    EXPECT_EQ(out.v[1], scene.Source.v[1]);
    // Differs from Fix-Y in its reference: x is perpendicular to the camera's forward axis instead
    // of the direction to the camera.
    EXPECT_NEAR(out.v[0].Dot3(scene.Camera.v[2]), 0.0f, 1e-5f);

    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_CAMERA_OFFSET, scene.Camera, 0.0f);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(out.v[r], scene.Source.v[r]);
}

TEST(Matrix, FaceCameraWorldGroundStaysUprightAndIgnoresTheOffset)
{
    const FaceCameraScene scene;
    Matrix out;
    Matrix::BuildFaceCamera(out, scene.Source, FACECAMERA_WORLD_GROUND, scene.Camera, 100.0f);
    // World up with the source's y length of 3; the tilt from the x and z angles is gone.
    EXPECT_EQ(out.v[1], Vector(0, 3, 0, 0));
    EXPECT_EQ(out.v[3], scene.Source.v[3]);
    // A y of 0 keeps the x row level with the ground.
    EXPECT_EQ(out.v[0].y, 0.0f);
    EXPECT_NEAR(out.v[0].Length(), 2.0f, 1e-5f);
    EXPECT_NEAR(out.v[2].Length(), 4.0f, 1e-5f);

    // A source already turned about y only keeps its heading.
    Matrix yaw;
    yaw.LoadYRotation(30.0f);
    Matrix::BuildFaceCamera(out, yaw, FACECAMERA_WORLD_GROUND, scene.Camera, 0.0f);
    EXPECT_TRUE(MatricesNear(out, yaw, 1e-6));
}

TEST(Matrix, FaceCameraModeNames)
{
    // The table is indexed by mode number, so a mode inserted in the middle shifts the names after
    // it.
    EXPECT_STREQ(FaceCameraModeNames[0], "None");
    EXPECT_STREQ(FaceCameraModeNames[4], "Fix-Y");
    EXPECT_STREQ(FaceCameraModeNames[8], "World-ground");
}
