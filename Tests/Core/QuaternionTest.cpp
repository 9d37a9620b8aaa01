/*
 * Compares Quaternion with glm and with the project's own Matrix, so that products, axis angles,
 * Euler angles and interpolation agree on order and sign. Random cases come from fixed seeds, so a
 * failing case can be repeated. Helpers in the unnamed namespace turn both libraries' values into
 * Vector and Matrix, where they are compared within a tolerance. Rotations recovered from a matrix
 * are compared up to sign, the others component by component.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Core/MathTestSupport.h"
#include "Core/Quaternion.h"

using MathTest::MatricesNear;
using MathTest::VectorsNear;

namespace
{
// glm's quaternion constructor takes w first.
glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
// Vector has four components, so VectorsNear can check w together with x, y and z.
Vector AsVector(const glm::quat& q) { return Vector(q.x, q.y, q.z, q.w); }
Vector AsVector(const Quaternion& q) { return Vector(q.x, q.y, q.z, q.w); }

// The indices are copied straight across although g[r] is a column in glm: Matrix keeps the same
// axes and the translation in its rows, so column 3 of glm becomes row 3 here. Swapping the
// indices would give the transposed, opposite rotation.
Matrix FromGlm(const glm::mat4& g)
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.v[r][c] = g[r][c];
    return m;
}

// The angle is in degrees and covers a full turn both ways, so quaternions with a negative w come
// up too.
Quaternion RandomRotation(MathTest::Random& rnd)
{
    Quaternion q;
    q.SetAxisAlpha(rnd.Direction(-1, 1), rnd.Uniform(-360, 360));
    return q;
}

// q and -q are the same rotation.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, double tolerance)
{
    // A comparison of one sign alone would reject correct results, for example (0, 0, 0, 1)
    // against (0, 0, 0, -1).
    const Vector va = AsVector(a), vb = AsVector(b);
    if (VectorsNear(va, vb, tolerance) || VectorsNear(va, -vb, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << va.ToString() << " vs " << vb.ToString();
}

constexpr int Cases = 500;
// Loose enough for float rounding over several operations; tests with fewer steps use 1e-6.
constexpr double Tolerance = 1e-5;
}  // namespace

TEST(Quaternion, ConstantsAndDefaults)
{
    EXPECT_EQ(Quaternion::ZERO, Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion(), Quaternion::ZERO);
    EXPECT_EQ(Quaternion::MAX, Quaternion(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX));
    // Despite its name, ZERO is the rotation that changes nothing, with w = 1, so its matrix is
    // the identity.
    Matrix m;
    m.LoadQuaternion(Quaternion::ZERO);
    EXPECT_EQ(m, Matrix::ONE);
}

TEST(Quaternion, MatrixProductAndAxisAngleAgreeWithGlm)
{
    MathTest::Random rnd(150);
    for (int i = 0; i < Cases; ++i)
    {
        const Vector axis = rnd.Direction(-1, 1);
        const float degrees = rnd.Uniform(-360, 360);
        Quaternion q;
        q.SetAxisAlpha(axis, degrees);
        // glm wants radians and a unit axis, so both are converted here; SetAxisAlpha gets the raw
        // axis and degrees.
        const glm::quat g = glm::angleAxis(glm::radians(degrees), glm::normalize(glm::vec3(axis.x, axis.y, axis.z)));
        EXPECT_TRUE(VectorsNear(AsVector(q), AsVector(g), Tolerance));

        const Vector t = rnd.Point(-10, 10);
        Matrix m;
        m.LoadQuaternion(q, t);
        glm::mat4 gm = glm::mat4_cast(g);
        // mat4_cast gives a pure rotation, so the translation is put into the last column by hand
        // to match LoadQuaternion(q, t).
        gm[3] = glm::vec4(t.x, t.y, t.z, 1.0f);
        EXPECT_TRUE(MatricesNear(m, FromGlm(gm), Tolerance));

        const Quaternion b = RandomRotation(rnd);
        Quaternion ab;
        ab.Mul(q, b);
        EXPECT_TRUE(VectorsNear(AsVector(ab), AsVector(ToGlm(q) * ToGlm(b)), Tolerance));
        // The product's rotation applies b first, like Matrix::Mul.
        Matrix ma, mb, product, fromProduct;
        // Multiplying the matrices and multiplying the quaternions must lead to the same rotation;
        // a swapped order in either product would show here, since rotations rarely commute.
        ma.LoadQuaternion(q);
        mb.LoadQuaternion(b);
        product.Mul(ma, mb);
        fromProduct.LoadQuaternion(ab);
        EXPECT_TRUE(MatricesNear(fromProduct, product, Tolerance));

        // The matrix still carries the translation t, which must not influence the result. A
        // matrix cannot tell q from -q, hence SameRotation and not a direct comparison.
        Quaternion back;
        back.LoadMatrix(m);
        EXPECT_TRUE(SameRotation(back, q, Tolerance));
        const glm::quat gq = glm::quat_cast(glm::mat3(gm));
        EXPECT_TRUE(SameRotation(back, Quaternion(gq.x, gq.y, gq.z, gq.w), Tolerance));

        // The rotated z axis is row 2 of the matrix, and GetZAxis returns it with w = 1.
        EXPECT_TRUE(VectorsNear(q.GetZAxis(), Vector(m.v[2].x, m.v[2].y, m.v[2].z, 1), Tolerance));
    }
}

TEST(Quaternion, AxisRotationsMatchMatrixRotations)
{
    // The angles include zero, negative values, more than a half turn and one just short of it,
    // where a mistake in sign or in halving the angle would show.
    for (float degrees : {-270.0f, -33.0f, 0.0f, 45.0f, 90.0f, 179.0f})
    {
        Quaternion q;
        Matrix fromQ, direct;
        q.LoadXRotation(degrees);
        fromQ.LoadQuaternion(q);
        direct.LoadXRotation(degrees);
        EXPECT_TRUE(MatricesNear(fromQ, direct, 1e-6));
        q.LoadYRotation(degrees);
        fromQ.LoadQuaternion(q);
        direct.LoadYRotation(degrees);
        EXPECT_TRUE(MatricesNear(fromQ, direct, 1e-6));
        q.LoadZRotation(degrees);
        fromQ.LoadQuaternion(q);
        direct.LoadZRotation(degrees);
        EXPECT_TRUE(MatricesNear(fromQ, direct, 1e-6));
    }
}

TEST(Quaternion, EulerDegreesMatchComplexTransformation)
{
    MathTest::Random rnd(151);
    for (int i = 0; i < Cases; ++i)
    {
        const Vector angles = rnd.Point(-360, 360);
        Matrix fromQ, direct;
        fromQ.LoadQuaternion(Quaternion::FromEulerDegrees(angles));
        // With no translation and a scale of one, the matrix holds only the rotation, so any
        // difference comes from the order or sign of the three angles.
        direct.LoadComplexTransformation(Vector::ZERO4, angles, Vector::ONE);
        EXPECT_TRUE(MatricesNear(fromQ, direct, Tolerance));
    }
}

TEST(Quaternion, SlerpAgreesWithGlmAndTakesTheShorterArc)
{
    MathTest::Random rnd(152);
    int compared = 0;
    for (int i = 0; i < Cases; ++i)
    {
        const Quaternion a = RandomRotation(rnd), b = RandomRotation(rnd);
        // Between our linear fallback (0.001) and glm's (float epsilon) the two differ by design.
        if (1.0f - std::fabs(a.Dot(b)) < 0.002f)
            continue;
        const float t = rnd.Uniform(0, 1);
        Quaternion s;
        s.Slerp(a, b, t);
        EXPECT_TRUE(VectorsNear(AsVector(s), AsVector(glm::slerp(ToGlm(a), ToGlm(b), t)), Tolerance));
        ++compared;
    }
    // Skipped pairs are not checked at all, so more than 450 of the 500 must have been compared,
    // or the test could pass while testing little.
    EXPECT_GT(compared, Cases * 9 / 10);

    // A quaternion and its negation: b flips onto a and the weights fall back to 1 - t and t.
    const Quaternion a = RandomRotation(rnd);
    // The dot product of the two is -1, so without the flip the weights would cancel: at t = 0.5
    // the sum would be zero. With it, the result is a for any t.
    const Quaternion negated(-a.x, -a.y, -a.z, -a.w);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        Quaternion s;
        s.Slerp(a, negated, t);
        EXPECT_TRUE(VectorsNear(AsVector(s), AsVector(a), 1e-6)) << t;
    }
}

TEST(Quaternion, ConjugateInvertsAUnitRotation)
{
    MathTest::Random rnd(153);
    const Quaternion q = RandomRotation(rnd);
    Quaternion c = q;
    c.Conjugate();
    EXPECT_EQ(c, Quaternion(-q.x, -q.y, -q.z, q.w));
    // For a unit quaternion the conjugate is the inverse, so the product is the identity up to
    // rounding.
    c.MulInPlace(q);
    EXPECT_TRUE(VectorsNear(AsVector(c), Vector(0, 0, 0, 1), 1e-6));
}

TEST(Quaternion, FromTwoVectorsTurnsOneOntoTheOther)
{
    MathTest::Random rnd(154);
    for (int i = 0; i < Cases; ++i)
    {
        // Both are normalized first because the limit of -0.999 below reads the dot product as a
        // cosine, which holds only for unit vectors.
        Vector from = rnd.Direction(-1, 1), to = rnd.Direction(-1, 1);
        from.Normalize();
        to.Normalize();
        if (i % 50 == 0)
            to = -from;  // opposite directions take the half-turn branch
        else if (from.Dot3(to) < -0.999f)
            continue;  // nearly opposite: a half turn that only approximates to
        // The rotation is checked by its effect on the vector, not by its components, since many
        // rotations turn one direction onto another. The tolerance is wider here, as directions
        // close to opposite lose precision.
        Matrix m;
        m.LoadQuaternion(Quaternion::FromTwoVectors(from, to));
        Vector turned = from;
        turned.TransformDirection3D(m);
        EXPECT_TRUE(VectorsNear(turned, to, 1e-4)) << from.ToString() << " -> " << to.ToString();
    }
    // Opposite to the z axis: the first axis choice vanishes and x is used.
    Matrix m;
    m.LoadQuaternion(Quaternion::FromTwoVectors(Vector(0, 0, 1, 0), Vector(0, 0, -1, 0)));
    Vector turned(0, 0, 1, 0);
    turned.TransformDirection3D(m);
    EXPECT_TRUE(VectorsNear(turned, Vector(0, 0, -1, 0), 1e-6));
}
