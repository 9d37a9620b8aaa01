// The segment test on a mesh's collision triangles: nearest and first hits,
// the ends of the segment, facing, presets, marked draw calls, the profiler's
// triangle count, bad ranges and indices, and 1000 random segments over the
// sample terminal against numpy (Tests/scripts/mesh_line_of_sight_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Support/TestFiles.h"
#include "Tests/Engine/Meshes/MeshCollisionFixtures.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

using MeshCollisionFixtures::AddFacingTriangle;
using MeshCollisionFixtures::DrawCall;

namespace
{
// The counter lives in the global profiler, which other calls also feed, so a test reads it before
// and after a call and checks the difference, not the value itself.
float TrianglesCounted() { return gProfiler.GetCounter(PROFILE_LOSTRIANGLES).Value; }

// Two triangles across the z axis: index order puts the far one (z = 4)
// first, the near one (z = 2) second, each in its own draw call; a third
// draw call, marked as excluded, holds one more at z = 1.
class MeshTemplateLineOfSightTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<float> xyz;
        AddFacingTriangle(xyz, 0, 0, 4);
        AddFacingTriangle(xyz, 0, 0, 2);
        AddFacingTriangle(xyz, 0, 0, 1);
        // Each draw call is a start index, a triangle count and flags. {3, 1, 0} starts at index 3
        // and takes one triangle, vertices 3 to 5, which is the one at z = 2.
        Mesh.SetLevel(0, MeshCollisionFixtures::MakeFloatData(xyz, {0, 1, 2, 3, 4, 5, 6, 7, 8},
                                                              {{0, 1, 0}, {3, 1, 0}, {6, 1, MESHLOS_DRAWCALL_EXCLUDED}}),
                      nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests may assume that
        // level 0 is active.
        ASSERT_NE(Mesh.GetActiveRenderingData(), nullptr);
    }
    // Returns 0 when the segment hits and 1 when it is clear. The vertex type 0, null positions
    // and stride 0 make the test run on the mesh's own collision positions.
    uint32_t Test(const Vector& from, const Vector& to, uint32_t flags, MeshLineOfSightHit& hit, int32_t preset = 0)
    {
        return Mesh.TestLineOfSight(from, to, flags, &hit, 0, nullptr, 0, preset);
    }
    MeshTemplate Mesh;
};
}  // namespace

TEST_F(MeshTemplateLineOfSightTest, ReportsTheNearestOrTheFirstHit)
{
    // The segment runs 10 units along z from -1, so it crosses z = 1 at t = 0.2, z = 2 at t = 0.3
    // and z = 4 at t = 0.5.
    const Vector from(-0.5f, -0.5f, -1, 1), to(-0.5f, -0.5f, 9, 1);
    struct Row
    {
        const char* what;
        uint32_t flags;
        float z;  // of the reported hit
    };
    // The nearest hit is independent of index order: z = 1 wins although its triangle comes last.
    // The first-hit and any-hit flags stop at the earliest triangle in index order that is hit, so
    // they report z = 4 although z = 2 is closer.
    for (const Row& row : {Row{"nearest, marked call tested", 0, 1}, Row{"nearest, marked call skipped", 0x8, 2},
                           Row{"the other skip bit", 0x10, 2}, Row{"first found", MESHLOS_FIRST_HIT | 0x8, 4},
                           Row{"any hit", MESHLOS_ANY_HIT | 0x8, 4}})
    {
        SCOPED_TRACE(row.what);
        MeshLineOfSightHit hit;
        ASSERT_EQ(Test(from, to, row.flags, hit), 0u);
        EXPECT_EQ(hit.Position, Vector(-0.5f, -0.5f, row.z, 1));
        // The unnormalised normal of a triangle with legs of 2: (0, 0, -4).
        EXPECT_EQ(hit.Normal, Vector(0, 0, -4, 0));
    }
}

TEST_F(MeshTemplateLineOfSightTest, TheSegmentsEndsAndFacing)
{
    struct Row
    {
        const char* what;
        Vector from, to;
        uint32_t expected;
        float z;
    };
    // Flags are 0 here, so the marked triangle at z = 1 takes part and is the near plane. Both
    // ends belong to the segment: t = 0 and t = 1 hit. Going from z = -1 to 0.9 would need t = 2 /
    // 1.9, about 1.05, and misses. From z = 5 the planes lie at negative t. In the last row the
    // direction has no z part, so it never crosses the plane z = 2 that it lies in.
    for (const Row& row : {
             Row{"starts on the near plane (t = 0)", Vector(-0.5f, -0.5f, 1, 1), Vector(-0.5f, -0.5f, 9, 1), 0, 1},
             Row{"ends on it (t = 1)", Vector(-0.5f, -0.5f, 0, 1), Vector(-0.5f, -0.5f, 1, 1), 0, 1},
             Row{"ends before it (t > 1)", Vector(-0.5f, -0.5f, -1, 1), Vector(-0.5f, -0.5f, 0.9f, 1), 1, 0},
             Row{"starts behind them all", Vector(-0.5f, -0.5f, 5, 1), Vector(-0.5f, -0.5f, 9, 1), 1, 0},
             Row{"meets their backs", Vector(-0.5f, -0.5f, 9, 1), Vector(-0.5f, -0.5f, -1, 1), 1, 0},
             Row{"passes beside them", Vector(0.8f, 0.8f, -1, 1), Vector(0.8f, 0.8f, 9, 1), 1, 0},
             Row{"runs along a plane", Vector(-2, -0.5f, 2, 1), Vector(2, -0.5f, 2, 1), 1, 0},
         })
    {
        SCOPED_TRACE(row.what);
        MeshLineOfSightHit hit;
        // A recognisable value goes in first, so that a miss which still wrote to the hit would
        // show up below.
        hit.Position = Vector(7, 7, 7, 7);
        ASSERT_EQ(Test(row.from, row.to, 0, hit), row.expected);
        if (row.expected == 0)
            EXPECT_EQ(hit.Position, Vector(-0.5f, -0.5f, row.z, 1));
        else
            EXPECT_EQ(hit.Position, Vector(7, 7, 7, 7));  // untouched
    }
}

TEST_F(MeshTemplateLineOfSightTest, CountsTheTrianglesItTests)
{
    const Vector from(-0.5f, -0.5f, -1, 1), to(-0.5f, -0.5f, 9, 1);
    MeshLineOfSightHit hit;
    float before = TrianglesCounted();
    // The nearest hit can't be known before the last triangle has been looked at, so all three
    // draw calls are counted, one triangle each.
    EXPECT_EQ(Test(from, to, 0, hit), 0u);
    EXPECT_EQ(TrianglesCounted() - before, 3.0f);
    before = TrianglesCounted();
    // A skipped draw call adds nothing to the counter: of the three triangles only those at z = 4
    // and z = 2 are left.
    EXPECT_EQ(Test(from, to, 0x8, hit), 0u);
    EXPECT_EQ(TrianglesCounted() - before, 2.0f);
    // The first draw call's hit ends the test.
    before = TrianglesCounted();
    EXPECT_EQ(Test(from, to, MESHLOS_FIRST_HIT, hit), 0u);
    EXPECT_EQ(TrianglesCounted() - before, 1.0f);
    // A preset index at or past the preset count: clear, nothing tested.
    before = TrianglesCounted();
    EXPECT_EQ(Test(from, to, 0, hit, 1), 1u);
    EXPECT_EQ(Test(from, to, 0, hit, -1), 1u);
    EXPECT_EQ(TrianglesCounted() - before, 0.0f);
    // No level: clear.
    MeshTemplate empty;
    // This template never had SetLevel called, so there is no rendering data to look in, and the
    // answer is 1 as for a miss.
    EXPECT_EQ(empty.TestLineOfSight(from, to, 0, &hit, 0, nullptr, 0, 0), 1u);
}

TEST_F(MeshTemplateLineOfSightTest, CallerPositionsReplaceTheCopy)
{
    // The same three triangles moved 10 along x, as a skinned copy would be.
    std::vector<float> moved;
    // Only the positions are replaced. The indices and draw calls still come from the mesh, so the
    // triangles have to be added in the same order as in SetUp.
    AddFacingTriangle(moved, 10, 0, 4);
    AddFacingTriangle(moved, 10, 0, 2);
    AddFacingTriangle(moved, 10, 0, 1);
    MeshLineOfSightHit hit;
    const auto* bytes = reinterpret_cast<const uint8_t*>(moved.data());
    // The stride of 12 is three packed floats. At x = 9.5 the segment meets the moved triangles
    // just as x = -0.5 meets the stored ones, and the nearest is again z = 1.
    EXPECT_EQ(Mesh.TestLineOfSight(Vector(9.5f, -0.5f, -1, 1), Vector(9.5f, -0.5f, 9, 1), 0, &hit, MESHVERTEX_FLOAT3,
                                   bytes, 12, 0),
              0u);
    EXPECT_EQ(hit.Position, Vector(9.5f, -0.5f, 1, 1));
    // The old place is now clear, which shows that the stored positions are not tested alongside
    // the caller's.
    EXPECT_EQ(Mesh.TestLineOfSight(Vector(-0.5f, -0.5f, -1, 1), Vector(-0.5f, -0.5f, 9, 1), 0, &hit,
                                   MESHVERTEX_FLOAT3, bytes, 12, 0),
              1u);
    // A format that is neither floats nor snorm16 alone tests nothing.
    EXPECT_EQ(Mesh.TestLineOfSight(Vector(9.5f, -0.5f, -1, 1), Vector(9.5f, -0.5f, 9, 1), 0, &hit, 0x5, bytes, 12, 0),
              1u);
}

TEST(MeshTemplateLineOfSightRangesTest, BadRangesAndIndicesAreSkipped)
{
    // Index 9 names no vertex; the second draw call runs past the index list.
    std::vector<float> xyz;
    AddFacingTriangle(xyz, 0, 0, 2);
    MeshTemplate mesh;
    // The list has six indices. {0, 2, 0} covers them all as (0, 1, 9) and (0, 1, 2). {3, 5, 0}
    // asks for 15 indices from 3 on, but three remain, so it is cut to one triangle. {60, 1, 0}
    // starts past the end and gives none.
    mesh.SetLevel(0, MeshCollisionFixtures::MakeFloatData(xyz, {0, 1, 9, 0, 1, 2}, {{0, 2, 0}, {3, 5, 0}, {60, 1, 0}}),
                  nullptr);
    MeshLineOfSightHit hit;
    const float before = TrianglesCounted();
    EXPECT_EQ(mesh.TestLineOfSight(Vector(-0.5f, -0.5f, -1, 1), Vector(-0.5f, -0.5f, 9, 1), 0, &hit, 0, nullptr, 0, 0),
              0u);
    // The triangle with index 9 can't be hit, but it doesn't stop the test either: the good one
    // after it is still found. It does count as tested, as the total below shows.
    EXPECT_EQ(hit.Position, Vector(-0.5f, -0.5f, 2, 1));
    // Two triangles fit the index list in the first call, one in the second.
    EXPECT_EQ(TrianglesCounted() - before, 3.0f);
}

TEST(MeshTemplateLineOfSightRangesTest, QuantisedPositionsDecodeThroughTheBox)
{
    // Snorm corners (-1, -1), (-1, 1), (1, -1) at z 0, scaled by 2 and moved by (0, 0, 5).
    const int16_t q[3][4] = {{-32768, -32768, 0, 32767}, {-32768, 32767, 0, 32767}, {32767, -32768, 0, 32767}};
    std::vector<uint8_t> bytes(sizeof(q));
    std::memcpy(bytes.data(), q, sizeof(q));
    auto* data = MeshCollisionFixtures::MakeData(bytes, 3, MESHVERTEX_SHORT4N, 8, {0, 1, 2}, {{0, 1, 0}});
    // A stored value decodes to value * scale + offset, so the corners become (-2, -2), (-2, 2)
    // and (2, -2), with z = 0 * 1 + 5 = 5.
    data->PositionBoxOffset = Vector(0, 0, 5, 0);
    data->PositionBoxScale = Vector(2, 2, 1, 1);
    MeshTemplate mesh;
    mesh.SetLevel(0, data, nullptr);
    MeshLineOfSightHit hit;
    // (-1.5, -1.5) lies inside the triangle only once the scale is applied, because the raw
    // corners reach no further than -1. The plane z = 5 is met at t = 0.5.
    ASSERT_EQ(mesh.TestLineOfSight(Vector(-1.5f, -1.5f, 0, 1), Vector(-1.5f, -1.5f, 10, 1), 0, &hit, 0, nullptr, 0, 0),
              0u);
    EXPECT_NEAR(hit.Position.z, 5.0f, 1e-6);
    // The long side runs along x + y = 0, and 1.5 + 1.5 = 3 is beyond it, so the segment passes
    // outside.
    EXPECT_EQ(mesh.TestLineOfSight(Vector(1.5f, 1.5f, 0, 1), Vector(1.5f, 1.5f, 10, 1), 0, &hit, 0, nullptr, 0, 0), 1u);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
class MeshTemplateLineOfSightSampleTest : public MeshFixtures::SampleTemplates
{
};

// Writes the raw bytes of the value in the host's byte order. The width of T is part of the file
// layout, so giving a member passed here another type moves all the fields after it.
template <class T>
void Put(std::ofstream& out, const T& value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}
}  // namespace

TEST_F(MeshTemplateLineOfSightSampleTest, TheTerminalAgreesWithNumpyOnRandomSegments)
{
    std::string log;
    MeshTemplate* terminal = Load("Props/Terminal", log);
    ASSERT_NE(terminal, nullptr) << log;
    const MeshTemplateRenderingData* d = terminal->GetActiveRenderingData();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->CollisionVertexData, nullptr);
    ASSERT_NE(d->CollisionIndices, nullptr);

    // The collision copy as stored, for the reference to decode itself.
    const std::string dir = TestSupport::MakeProcessTempDir("brenil_mesh_los_");
    {
        // The stream lives in its own block so that it is flushed and closed before the script
        // opens the file. The order of the writes is the format the script has to read.
        std::ofstream out(dir + "/geometry.bin", std::ios::binary);
        Put(out, d->CollisionVertexType);
        Put(out, d->CollisionVertexStride);
        Put(out, d->VertexCount);
        out.write(reinterpret_cast<const char*>(d->CollisionVertexData),
                  std::streamsize(size_t(d->VertexCount) * d->CollisionVertexStride));
        Put(out, d->IndexBufferDesc.Size / 2);
        // The size is in bytes and the indices take two each. Size / 2 * 2 drops an odd last byte,
        // so the data matches the index count written before it.
        out.write(reinterpret_cast<const char*>(d->CollisionIndices), std::streamsize(d->IndexBufferDesc.Size / 2 * 2));
        Put(out, d->PositionBoxOffset);
        Put(out, d->PositionBoxScale);
        // Only preset 0 is written, the same preset that the calls below test.
        const auto& calls = d->ShaderPresetDefinitions[0].DrawCallDefinitions;
        Put(out, uint32_t(calls.Size()));
        for (const MeshTemplateDrawCallDefinition& call : calls)
        {
            Put(out, call.StartIndex);
            Put(out, call.PrimitiveCount);
        }
    }
    const uint32_t count = 1000;
    int status = -1;
    const std::string output = TestSupport::RunCommand(MeshFixtures::Python() + " \"" + BRENIL_TEST_SCRIPTS_DIR +
                                                           "/mesh_line_of_sight_reference.py\" " + dir + " 5 " +
                                                           std::to_string(count),
                                                       &status);
    ASSERT_EQ(status, 0) << output;
    const std::string segmentBytes = TestSupport::ReadFile(dir + "/segments.bin");
    const std::string expectedBytes = TestSupport::ReadFile(dir + "/expected.bin");
    // A segment is six floats, 24 bytes, and a result is two 4-byte flags and two positions of 12
    // bytes, 32 in all. Checking the sizes first keeps the copies in the loop inside the strings.
    ASSERT_EQ(segmentBytes.size(), count * 24u);
    ASSERT_EQ(expectedBytes.size(), count * 32u);

    int hits = 0, wrong = 0;
    const float tested = float(d->PrimitiveCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        float s[6];
        std::memcpy(s, segmentBytes.data() + i * 24, 24);
        // All members are four bytes wide, so there is no padding and the struct can be filled
        // straight from the 32 bytes of a record.
        struct Expected
        {
            uint32_t hit;
            float position[3];
            uint32_t firstHit;
            float firstPosition[3];
        } e;
        std::memcpy(&e, expectedBytes.data() + i * 32, 32);
        const Vector from(s[0], s[1], s[2], 1), to(s[3], s[4], s[5], 1);
        for (const bool first : {false, true})
        {
            MeshLineOfSightHit hit;
            const float before = TrianglesCounted();
            const uint32_t result = terminal->TestLineOfSight(from, to, first ? MESHLOS_FIRST_HIT : 0, &hit, 0,
                                                              nullptr, 0, 0);
            const uint32_t expectedHit = first ? e.firstHit : e.hit;
            const float* p = first ? e.firstPosition : e.position;
            // The two sides use opposite senses: a nonzero flag from the script means a hit, while
            // TestLineOfSight returns 0 for one.
            bool ok = result == (expectedHit ? 0u : 1u);
            if (ok && expectedHit)
                ok = std::fabs(hit.Position.x - p[0]) <= 1e-4f && std::fabs(hit.Position.y - p[1]) <= 1e-4f &&
                     std::fabs(hit.Position.z - p[2]) <= 1e-4f;
            // Without the first-hit flag every triangle is tested.
            if (!first && TrianglesCounted() - before != tested)
                ok = false;
            // The count goes up for each mismatch, but only the first five are printed, so a
            // general failure doesn't flood the log.
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "segment " << i << (first ? " (first hit)" : "") << ": result " << result << " at "
                              << hit.Position.x << ", " << hit.Position.y << ", " << hit.Position.z << "; numpy "
                              << expectedHit << " at " << p[0] << ", " << p[1] << ", " << p[2];
            // Counted in the nearest-hit pass only, so a segment adds at most one.
            hits += (!first && expectedHit) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The reference aims most segments at the terminal.
    EXPECT_GT(hits, int(count) / 3);
    // At least one segment has to miss as well; otherwise the comparison would never check a clear
    // result.
    EXPECT_LT(hits, int(count));
}
#endif
