// The math package as scripts use it, against numpy (matrix products,
// inverse, determinant, transpose, placements and their decomposition,
// quaternion blends) and against the values the package states.
#include <gtest/gtest.h>

#include <tolua++.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/Quaternion.h"
#include "Core/Vector.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Support/TestFiles.h"

namespace
{
// Builds Lua chunks from C++ numbers, runs them, and compares the resulting Lua globals with
// reference values from a Python script or with constants written in the tests. Numbers travel to
// Lua as text with nine significant digits, enough to restore any float exactly. Results come back
// as pointers to the objects that Lua holds, so a test reads a global before a later chunk
// replaces it.
std::string Num(double v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

// Reads four doubles from v on.
std::string VectorOf(const double* v) { return "Vector:Instance(" + Num(v[0]) + "," + Num(v[1]) + "," + Num(v[2]) + "," + Num(v[3]) + ")"; }

// Sixteen doubles, row by row: the four vectors start at 0, 4, 8 and 12.
std::string MatrixOf(const double* m)
{
    return "Matrix:Instance(" + VectorOf(m) + "," + VectorOf(m + 4) + "," + VectorOf(m + 8) + "," + VectorOf(m + 12) + ")";
}

class MathPackageTest : public LuaPackageTest
{
protected:
    // Gives the object behind a Lua global without copying it. The pointer stays good after the
    // pop because the global still holds the userdata; once the global is reassigned, the
    // collector may free the object. The caller must pick the T that the chunk created. A value
    // that is no userdata gives null and fails the test.
    template <typename T>
    const T* Global(const char* name)
    {
        lua_getglobal(L(), name);
        const T* value = static_cast<const T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        EXPECT_NE(value, nullptr) << name;
        return value;
    }

    // The tolerance is absolute for small values and relative for large ones: 1e-5 for an expected
    // 0.01, 2e-3 for an expected 200. The floats are read as one run, so a vector is passed from x
    // with 4 and a matrix from v[0].x with 16.
    static void ExpectNear(const float* actual, const double* expected, int n, const std::string& what)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << what << " [" << i << "]";
    }
};

// One reference line: tag, then numbers.
struct Line
{
    std::string Tag;
    std::vector<double> Values;
};

std::vector<Line> Reference(int seed, int count)
{
    int status = 0;
    const std::string text = TestSupport::RunTestScript("math_binding_reference.py",
                                                        std::to_string(seed) + " " + std::to_string(count), &status);
    EXPECT_EQ(status, 0) << text;
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row))
    {
        std::istringstream fields(row);
        Line line;
        fields >> line.Tag;
        std::string field;
        // Fields are read as words and converted by strtod, which also accepts inf and nan.
        while (fields >> field)
            line.Values.push_back(std::strtod(field.c_str(), nullptr));
        // Blank rows give an empty tag and are dropped.
        if (!line.Tag.empty())
            lines.push_back(line);
    }
    return lines;
}
}  // namespace

TEST_F(MathPackageTest, MatricesAgreeWithNumpy)
{
    const std::vector<Line> lines = Reference(18, 12);
    // 60 lines are 12 for each of the five tags handled below.
    ASSERT_EQ(lines.size(), 60u);
    for (const Line& line : lines)
    {
        const double* v = line.Values.data();
        if (line.Tag == "mul")
        {
            // Layout of the numbers: a from 0, b from 16, the vector from 32 and the expected
            // product from 36. Mul(a, b) writes into m, and u is then transformed in place.
            MustRun("m = Matrix:Instance() m:Mul(" + MatrixOf(v) + "," + MatrixOf(v + 16) + ") u = " + VectorOf(v + 32) +
                    " u:Transform(m)");
            ExpectNear(&Global<Vector>("u")->x, v + 36, 4, "u:Transform(m) after m:Mul(a, b)");
        }
        else if (line.Tag == "inplace")
        {
            // The form with one argument multiplies m by b and keeps the result in m; the expected
            // matrix starts at 32.
            MustRun("m = " + MatrixOf(v) + " m:Mul(" + MatrixOf(v + 16) + ")");
            ExpectNear(&Global<Matrix>("m")->v[0].x, v + 32, 16, "m:Mul(b)");
        }
        else if (line.Tag == "inverse")
        {
            // Layout: a from 0, its inverse from 16, the determinant at 32, the transpose from 33.
            // Both forms of Inverse are tried; n starts as a copy of a, so a itself is still
            // unchanged for Transpose and Det.
            MustRun("a = " + MatrixOf(v) + " m = Matrix:Instance() m:Inverse(a) n = Matrix:Instance(a) n:Inverse() "
                    "t = Matrix:Instance() t:Transpose(a) d = a:Det()");
            ExpectNear(&Global<Matrix>("m")->v[0].x, v + 16, 16, "Inverse(a)");
            ExpectNear(&Global<Matrix>("n")->v[0].x, v + 16, 16, "Inverse()");
            EXPECT_NEAR(Number("d"), v[32], 1e-5 * std::max(1.0, std::fabs(v[32])));
            ExpectNear(&Global<Matrix>("t")->v[0].x, v + 33, 16, "Transpose(a)");
            // Transposing the transpose in place must give a back, so the comparison is with the
            // start of v.
            MustRun("t:Transpose()");
            ExpectNear(&Global<Matrix>("t")->v[0].x, v, 16, "Transpose()");
        }
        else if (line.Tag == "complex")
        {
            // Layout: translation from 0, angles from 3, scale from 6, and the expected matrix
            // from 9 to 24. Its fourth row starts at 9 + 12 = 21 and doubles as the expected
            // translation. The angles expected from Decompose start at 25.
            const double t[4] = {v[0], v[1], v[2], 1}, a[4] = {v[3], v[4], v[5], 0}, s[4] = {v[6], v[7], v[8], 1};
            MustRun("m = Matrix:Instance() m:LoadComplexTransformation(" + VectorOf(t) + "," + VectorOf(a) + "," +
                    VectorOf(s) + ") dt = Vector:Instance() da = Vector:Instance() ds = Vector:Instance() "
                    "m:Decompose(dt, da, ds)");
            ExpectNear(&Global<Matrix>("m")->v[0].x, v + 9, 16, "LoadComplexTransformation");
            const Vector* angles = Global<Vector>("da");
            for (int i = 0; i < 3; ++i)
            {
                const float got = (&angles->x)[i];
                EXPECT_GE(got, 0.0f);
                EXPECT_LT(got, 360.0f);
                double diff = std::fabs(got - v[25 + i]);
                // Angles are compared around the circle: 359.999 against 0.001 differs by 359.998,
                // which becomes 0.002.
                diff = std::min(diff, 360.0 - diff);
                EXPECT_LT(diff, 1e-2) << "Decompose angle " << i;
            }
            ExpectNear(&Global<Vector>("ds")->x, s, 3, "Decompose scale");
            ExpectNear(&Global<Vector>("dt")->x, v + 21, 3, "Decompose translation");
        }
        else if (line.Tag == "slerp")
        {
            // Two quaternions from 0 and 4, blended halfway; the expected result starts at 8.
            MustRun("q = Quaternion:Instance() q:Slerp(Quaternion:Instance(" + Num(v[0]) + "," + Num(v[1]) + "," +
                    Num(v[2]) + "," + Num(v[3]) + "), Quaternion:Instance(" + Num(v[4]) + "," + Num(v[5]) + "," +
                    Num(v[6]) + "," + Num(v[7]) + "), 0.5)");
            ExpectNear(&Global<Quaternion>("q")->x, v + 8, 4, "Slerp midpoint");
        }
    }
}

TEST_F(MathPackageTest, RotationsColoursAndBoxes)
{
    MustRun("m = Matrix:Instance() m:LoadXRotation(90)");
    const Matrix* m = Global<Matrix>("m");
    // Vectors are rows here, so the second row shows where the y axis goes: to +z. The third row
    // sends z to -y.
    const float rows[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&m->v[0].x)[i], rows[i], 1e-6) << i;

    // Packed with alpha on top, then red, green and blue. The green 0.5 * 255 = 127.5 is cut to
    // 127, giving 0xFFFF7F00.
    EXPECT_EQ(Number("Vector:Instance(1, 0.5, 0, 1):GetRGBA()"), 4294934272.0);
    // The bytes are 204, 51, 102 and 153, or 3425920665 when packed. Floats of this size lie 256
    // apart, and the nearest one is 3425920768, the number the script sees.
    EXPECT_EQ(Number("Vector:Instance(0.2, 0.4, 0.6, 0.8):GetRGBA()"), 3425920768.0);

    // Two extents go in through the setter and the third through the array field, which GetExtent
    // must then read. An extent reaches from the centre to a face, so x = 2 lies on the face and
    // still counts as inside.
    MustRun("o = OBBox4:Instance() o:SetCenter(Vector.ZERO4) o:SetExtent(0, Vector:Instance(2, 0, 0, 0)) "
            "o:SetExtent(1, Vector:Instance(0, 1, 0, 0)) o.Extent[2] = Vector:Instance(0, 0, 1, 0)");
    EXPECT_TRUE(Bool("o:Inside3D(Vector:Instance(2, 0, 0))"));
    EXPECT_FALSE(Bool("o:Inside3D(Vector:Instance(2.1, 0, 0))"));
    EXPECT_EQ(Number("o:GetExtent(2).z"), 1.0);

    // Expanding a copy of the invalid box by one point must leave Min and Max both at that point.
    MustRun("b = BoundingBox4:Instance(BoundingBox4.INVALID) p = Vector:Instance(1, -2, 3, 1) b:Expand(p)");
    const BoundingBox4* box = Global<BoundingBox4>("b");
    EXPECT_EQ(box->Min, Vector(1, -2, 3, 1));
    EXPECT_EQ(box->Max, Vector(1, -2, 3, 1));
    EXPECT_TRUE(Bool("b:GetMin():Equal(p) and b:GetMax():Equal(p)"));
    EXPECT_TRUE(Bool("BoundingBox4.UNITCUBE3D:Inside3D(Vector.ZERO4)"));
    // Vertex 7 is the corner at the maximum of all three axes, with w set to 1.
    MustRun("c = Vector:Instance() BoundingBox4.UNITCUBE3D:GetVertex(c, 7)");
    EXPECT_EQ(*Global<Vector>("c"), Vector(1, 1, 1, 1));
}

TEST_F(MathPackageTest, VectorArithmeticOfTheBinders)
{
    struct Case
    {
        const char* Chunk;  // leaves the result in r
        Vector Expected;
    };
    // Some results are easy to misjudge. Set fills missing components with 0, while Set3 sets w to
    // 1. Clamp takes value, lower and upper bound; in x the lower bound 2 exceeds the upper bound
    // 1, and the upper one wins. Lerp does not limit its factor, so 2 goes past the end to twice
    // the target. Normalize takes the length from x, y and z (5 for 0, 3, 4) but divides w too: 2
    // / 5 = 0.4. MulAdd gives 1 + 2 * v.
    const Case cases[] = {
        {"r = Vector:Instance() r:Set(1, 2)", Vector(1, 2, 0, 0)},
        {"r = Vector:Instance() r:Set3(1, 2, 3)", Vector(1, 2, 3, 1)},
        {"r = Vector:Instance(1, 2, 3, 4) r:Mul(2)", Vector(2, 4, 6, 8)},
        {"r = Vector:Instance() r:Mul(Vector:Instance(1, 2, 3, 4), 2)", Vector(2, 4, 6, 8)},
        {"r = Vector:Instance(1, 2, 3, 4) r:Mul(Vector:Instance(2, 2, 2, 2))", Vector(2, 4, 6, 8)},
        {"r = Vector:Instance() r:Add(Vector:Instance(1, 2, 3, 4), Vector.ONE)", Vector(2, 3, 4, 5)},
        {"r = Vector:Instance(1, 2, 3, 4) r:Negate()", Vector(-1, -2, -3, -4)},
        {"r = Vector:Instance(1, 2, 3, 4) r:NegateXYZ()", Vector(-1, -2, -3, 4)},
        {"r = Vector:Instance() r:Clamp(Vector:Instance(5, -5, 0, 0), Vector:Instance(2, 0, 1, 1), Vector:Instance(1, 1, 1, 1))",
         Vector(1, 0, 1, 1)},
        {"r = Vector:Instance() r:Lerp(Vector.ZERO4, Vector:Instance(1, 2, 3, 4), 2)", Vector(2, 4, 6, 8)},
        {"r = Vector:Instance() r:Cross(Vector.UNITX, Vector.UNITY)", Vector(0, 0, 1, 0)},
        {"r = Vector:Instance(0, 3, 4, 2) r:Normalize()", Vector(0, 0.6f, 0.8f, 0.4f)},
        {"r = Vector:Instance() r:MulAdd(Vector.ONE, Vector:Instance(1, 2, 3, 4), 2)", Vector(3, 5, 7, 9)},
        {"r = Vector:Instance(1, 1, 1, 1) r:Div(2)", Vector(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        MustRun(c.Chunk);
        const Vector* r = Global<Vector>("r");
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((&r->x)[i], (&c.Expected.x)[i], 1e-6) << c.Chunk << " [" << i << "]";
    }
    // w takes no part in the length: 3 and 4 give 5 despite the 9.
    EXPECT_EQ(Number("Vector:Instance(3, 4, 0, 9):Length()"), 5.0);
    // Equal has no tolerance: 4.0000005 becomes the float next above 4, and that is enough to
    // differ.
    EXPECT_FALSE(Bool("Vector:Instance(1, 2, 3, 4):Equal(Vector:Instance(1, 2, 3, 4.0000005))"));
    // No operator entries: scripts use the named methods.
    MustRun("function _ERRORMESSAGE(message) lastError = message end");
    // Run rather than MustRun, since the chunk has to fail; the global handler set just before
    // keeps the message for the next check.
    EXPECT_FALSE(Run("local x = Vector.ONE + Vector.ONE"));
    EXPECT_NE(String("lastError").find("Attempt to perform operation on an invalid operand"), std::string::npos);
}
