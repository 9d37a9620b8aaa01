// The predefined shapes' contents: vertex and index counts, chosen vertices
// worked out independently in double precision, indices within range, and
// closed solids whose triangles all face the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererPredefinedShapes.h"

namespace
{
// One row of expected sizes. Vertices counts vertices, Stride is in bytes, and the two index
// fields count single indices, so a line takes two and a triangle three.
struct ShapeCounts
{
    uint32_t Shape;
    const char* Name;
    uint32_t Vertices, Stride, WireIndices, SolidIndices;
    // Whether the builder must also supply a vertex declaration. Its stride is compared only for
    // rows where this is true.
    bool Declaration;
};

// The numbers follow from the geometry. The sphere has 2 poles plus 16 meridians of 15 vertices,
// 242 in all; its solid part is 16 * 14 * 2 side triangles plus 32 at the poles, 480 triangles or
// 1440 indices.
const ShapeCounts kCounts[] = {
    {PREDEFINEDSHAPE_BOX, "box", 8, 12, 24, 36, true},
    {PREDEFINEDSHAPE_SPHERE, "sphere", 242, 12, 992, 1440, true},
    {PREDEFINEDSHAPE_SPOT, "spot", 130, 12, 0, 768, true},
    {PREDEFINEDSHAPE_WIRE_POINT_LIGHT, "point light", 384, 12, 768, 0, true},
    {PREDEFINEDSHAPE_WIRE_SPOT_LIGHT, "spot light", 145, 12, 336, 0, true},
    {PREDEFINEDSHAPE_TUBE, "tube", 258, 12, 544, 1536, true},
    {PREDEFINEDSHAPE_AXES, "axes", 12, 16, 18, 0, true},
    {PREDEFINEDSHAPE_GRID, "grid", 4096, 12, 0, 0, true},
    {PREDEFINEDSHAPE_FLAG, "flag", 101, 12, 0, 194 * 3, true},
    {PREDEFINEDSHAPE_TEXTURED_QUAD, "textured quad", 4, 20, 0, 0, false},
    {PREDEFINEDSHAPE_FULL_RANGE_QUAD, "full-range quad", 4, 20, 0, 0, false},
    {PREDEFINEDSHAPE_RAMP, "ramp", 64, 12, 0, 0, false},
};

// The tolerance covers float rounding of values computed here in double. The ASSERT leaves only
// this helper, so a bad index is never read, while the calling test goes on to its next check.
void ExpectPosition(const PredefinedShapeData& data, uint32_t index, double x, double y, double z)
{
    SCOPED_TRACE(testing::Message() << "vertex " << index);
    ASSERT_LT(index, data.VertexCount);
    const float* p = data.GetPosition(index);
    EXPECT_NEAR(p[0], x, 1e-6);
    EXPECT_NEAR(p[1], y, 1e-6);
    EXPECT_NEAR(p[2], z, 1e-6);
}

TEST(PredefinedShapeDataTest, CountsStridesAndIndexRanges)
{
    for (const ShapeCounts& c : kCounts)
    {
        SCOPED_TRACE(c.Name);
        PredefinedShapeData data;
        BuildPredefinedShapeData(c.Shape, data);
        EXPECT_EQ(data.VertexCount, c.Vertices);
        EXPECT_EQ(data.VertexStride, c.Stride);
        // Vertices is a byte array, so its size is count times stride: 12 * 16 = 192 bytes for the
        // axes.
        EXPECT_EQ(static_cast<uint32_t>(data.Vertices.Size()), c.Vertices * c.Stride);
        EXPECT_EQ(static_cast<uint32_t>(data.WireIndices.Size()), c.WireIndices);
        EXPECT_EQ(static_cast<uint32_t>(data.SolidIndices.Size()), c.SolidIndices);
        EXPECT_EQ(data.HasDeclaration, c.Declaration);
        if (c.Declaration)
        {
            EXPECT_EQ(data.Declaration.Strides[0], c.Stride);
        }
        for (uint16_t index : data.WireIndices)
            ASSERT_LT(index, c.Vertices);
        for (uint16_t index : data.SolidIndices)
            ASSERT_LT(index, c.Vertices);
        // Wire indices form a line list read in pairs, hence the step of two. The bound i + 1
        // keeps the second index of a pair inside the array.
        for (int i = 0; i + 1 < data.WireIndices.Size(); i += 2)
            ASSERT_NE(data.WireIndices[i], data.WireIndices[i + 1]) << "a line of one point";
    }
}

// Every triangle of a closed convex solid faces away from (or every one
// towards) a point inside it.
void ExpectConsistentWinding(uint32_t shape, double cx, double cy, double cz)
{
    PredefinedShapeData data;
    BuildPredefinedShapeData(shape, data);
    // Either direction is accepted, so both are counted and the solid fails only if it mixes them.
    int outward = 0, inward = 0;
    for (int t = 0; t + 2 < data.SolidIndices.Size(); t += 3)
    {
        const float* a = data.GetPosition(data.SolidIndices[t]);
        const float* b = data.GetPosition(data.SolidIndices[t + 1]);
        const float* c = data.GetPosition(data.SolidIndices[t + 2]);
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Vector from the inner point to the triangle's centroid. Its dot product with the normal
        // is positive when the triangle faces outward: on the box's y = 1 face a normal along +y
        // meets m[1] = 0.5.
        const double m[3] = {(a[0] + b[0] + c[0]) / 3 - cx, (a[1] + b[1] + c[1]) / 3 - cy, (a[2] + b[2] + c[2]) / 3 - cz};
        const double side = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
        if (side > 0)
            ++outward;
        else if (side < 0)
            ++inward;
    }
    EXPECT_TRUE(outward == 0 || inward == 0) << outward << " outward, " << inward << " inward";
    // A degenerate triangle, or one whose plane passes through the inner point, gives a side of 0
    // and is counted in neither total. This comparison catches it.
    EXPECT_EQ(outward + inward, data.SolidIndices.Size() / 3);
}

TEST(PredefinedShapeDataTest, ClosedSolidsWindOneWay)
{
    {
        SCOPED_TRACE("box");
        ExpectConsistentWinding(PREDEFINEDSHAPE_BOX, 0.5, 0.5, 0.5);
    }
    {
        SCOPED_TRACE("sphere");
        ExpectConsistentWinding(PREDEFINEDSHAPE_SPHERE, 0, 0, 0);
    }
    {
        SCOPED_TRACE("spot");
        // The apex is at the origin and the cap at z = 1, so the reference point has to lie
        // strictly between them. From the origin itself every side triangle would give 0.
        ExpectConsistentWinding(PREDEFINEDSHAPE_SPOT, 0, 0, 0.7);
    }
    {
        SCOPED_TRACE("tube");
        ExpectConsistentWinding(PREDEFINEDSHAPE_TUBE, 0, 0, 0);
    }
}

TEST(PredefinedShapeDataTest, ChosenVertices)
{
    const double twoPi = 6.283185307179586, pi = 3.141592653589793;
    // One object is refilled for every shape, so the checks also depend on each build replacing
    // the previous contents, above all those that index back from the end.
    PredefinedShapeData data;

    BuildPredefinedShapeData(PREDEFINEDSHAPE_BOX, data);
    // Both corners fit an index whose bits give x = 4, y = 2 and z = 1: index 1 is (0, 0, 1) and
    // index 6 is (1, 1, 0).
    ExpectPosition(data, 1, 0, 0, 1);
    ExpectPosition(data, 6, 1, 1, 0);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_SPHERE, data);
    ExpectPosition(data, 0, 0, -1, 0);
    ExpectPosition(data, 1, 0, 1, 0);
    {
        // A vertex off every axis: index 2 + 75 + 9 = 86, phi 112.5 degrees, theta (10 / 16 - 0.5)
        // * 180 = 22.5 degrees. Mixing up meridians and rings would move it.
        const int m = 5, r = 9;
        const double phi = twoPi * m / 16, theta = ((r + 1) / 16.0 - 0.5) * pi;
        ExpectPosition(data, 2 + 15 * m + r, std::cos(phi) * std::cos(theta), std::sin(theta),
                       std::sin(phi) * std::cos(theta));
    }
    // Meridian 15 closes onto meridian 0 in the last solid triangles.
    EXPECT_EQ(data.SolidIndices[data.SolidIndices.Size() - 3], 1);
    // 2 + 225 + 14 = 241 is the last vertex of the sphere, and the next index, 16, is the matching
    // one on meridian 0.
    EXPECT_EQ(data.SolidIndices[data.SolidIndices.Size() - 2], 2 + 15 * 15 + 14);
    EXPECT_EQ(data.SolidIndices[data.SolidIndices.Size() - 1], 2 + 14);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_SPOT, data);
    ExpectPosition(data, 0, 0, 0, 0);
    ExpectPosition(data, 1, 1, 0, 1);
    ExpectPosition(data, 33, std::cos(twoPi * 32 / 128), std::sin(twoPi * 32 / 128), 1);
    ExpectPosition(data, 129, 0, 0, 1);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_WIRE_POINT_LIGHT, data);
    ExpectPosition(data, 128 + 16, 0, std::cos(twoPi * 16 / 128), std::sin(twoPi * 16 / 128));
    EXPECT_EQ(data.WireIndices[2 * 255], 128 + 127);
    EXPECT_EQ(data.WireIndices[2 * 255 + 1], 128) << "each ring is closed";

    BuildPredefinedShapeData(PREDEFINEDSHAPE_WIRE_SPOT_LIGHT, data);
    ExpectPosition(data, 144, 0.1 * std::cos(twoPi * 7 / 8), 0.1 * std::sin(twoPi * 7 / 8), -0.1);
    EXPECT_EQ(data.WireIndices[255], 1) << "the rim closes";
    EXPECT_EQ(data.WireIndices[256], 0);
    EXPECT_EQ(data.WireIndices[257], 1);
    EXPECT_EQ(data.WireIndices[286], 0);
    // The 16 spokes start at index 256 and reach every eighth rim vertex, so the last one ends at
    // 1 + 15 * 8 = 121.
    EXPECT_EQ(data.WireIndices[287], 121);
    EXPECT_EQ(data.WireIndices[334], 144);
    EXPECT_EQ(data.WireIndices[335], 130) << "the last ring segment wraps to j = 0";

    BuildPredefinedShapeData(PREDEFINEDSHAPE_TUBE, data);
    ExpectPosition(data, 2 * 32 + 1, std::cos(twoPi / 4), 1, 1);
    ExpectPosition(data, 256, 0, 0, -1);
    ExpectPosition(data, 257, 0, 0, 1);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_AXES, data);
    {
        const uint8_t* bytes = data.Vertices.GetData();
        const uint8_t x[4] = {0, 0, 255, 255}, z[4] = {255, 0, 0, 255}, y[4] = {0, 255, 0, 255};
        // The colour follows the 12-byte position in each 16-byte vertex. It is compared byte by
        // byte in memory order, so a change of channel order would fail.
        EXPECT_EQ(std::memcmp(bytes + 12, x, 4), 0);
        EXPECT_EQ(std::memcmp(bytes + 4 * 16 + 12, z, 4), 0);
        EXPECT_EQ(std::memcmp(bytes + 11 * 16 + 12, y, 4), 0);
        ExpectPosition(data, 11, -0.2, 0.8, -0.2);
        EXPECT_EQ(data.Declaration.VertexElements[1].Type, VERTEXTYPE_COLOR);
        EXPECT_EQ(data.Declaration.VertexElements[1].Usage, VERTEXUSAGE_COLOR);
    }

    BuildPredefinedShapeData(PREDEFINEDSHAPE_GRID, data);
    ExpectPosition(data, 1, 0, 0, 1024);
    ExpectPosition(data, 4 * 1023 + 3, 1023, 0, 1023);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_FLAG, data);
    // Vertex 27 is a quarter turn round the pole, at about (0, 4.8, 0.01).
    ExpectPosition(data, 3 + 3 * 8, 0.01 * std::cos(twoPi * 8 / 32), 4.8, 0.01 * std::sin(twoPi * 8 / 32));
    ExpectPosition(data, 100, 0, 3.9, 1.95);
    EXPECT_EQ(data.SolidIndices[191 * 3 + 2], 97);
    EXPECT_EQ(data.SolidIndices[193 * 3 + 1], 100);

    BuildPredefinedShapeData(PREDEFINEDSHAPE_FULL_RANGE_QUAD, data);
    {
        const float* v = reinterpret_cast<const float*>(data.Vertices.GetData());
        // Five floats per vertex, position then texture coordinates, with v growing as y falls.
        // Every value is exact in float, so plain equality is enough.
        const float expected[20] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1, -1, -1, 0, 0, 1};
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(v[i], expected[i]) << i;
    }

    BuildPredefinedShapeData(PREDEFINEDSHAPE_RAMP, data);
    ExpectPosition(data, 0, 0, 0, 0);
    // The 64 steps are divided by 63, so the ramp reaches exactly 1 at its last vertex and 1/3 at
    // vertex 21.
    ExpectPosition(data, 21, 21 / 63.0, 21 / 63.0, 21 / 63.0);
    ExpectPosition(data, 63, 1, 1, 1);
}
}  // namespace
