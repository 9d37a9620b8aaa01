// Mesh-template blocks of every layout written by the independent writer:
// level records, rendering data, draw calls, presets, flag bytes, collision
// copies, damaged data and the newest layout written back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "Core/FileSystem.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/MeshDataCreationJob.h"
#include "Engine/Graphics/RenderingDeviceMetaliOS.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

using MeshFixtures::FixtureReader;

namespace
{
// Adds a reader to the mounted fixtures that captures the error lines, so tests can check both the
// result and what was reported.
class MeshTemplateRenderingDataTest : public MeshFixtures::MountedFixtures
{
protected:
    // Reads a fixture's mesh block into the template; the console's error lines go to `err`.
    bool Read(MeshTemplate& t, const char* name, uint32_t version, std::string* err = nullptr)
    {
        FixtureReader f(name);
        bool ok = false;
        // The read runs inside the capture, so the text holds the lines written during this one
        // read.
        const std::string text = TestSupport::Stderr([&] { ok = t.ReadBinaryData(f.Reader, version); });
        if (err)
            *err = text;
        if (ok)
        {
            // An accepted block must be consumed to its last byte. A rejected one may stop
            // anywhere, so the check applies to success only.
            EXPECT_EQ(f.Reader.GetRemaining(), 0u) << name;
        }
        return ok;
    }
};

// Compares exactly on purpose: the values are stored floats that reading must not change, even for
// 0.1.
bool SameVector(const Vector& a, float x, float y, float z, float w)
{
    return a.x == x && a.y == y && a.z == z && a.w == w;
}
}  // namespace

TEST_F(MeshTemplateRenderingDataTest, EveryLayoutReads)
{
    // What one layout version must give after reading. The version both picks the fixture file and
    // is passed to the reader.
    struct Case
    {
        uint32_t v;
        int levels;
        uint8_t flags[8];
        int presets;
        uint32_t outlineGroups;
        uint8_t outlineGroup;
        bool positionBox, mappingBox, hierarchy, outdated;
        uint32_t trailing0;
    };
    // Between neighbouring rows a part of the layout appears: the hierarchy by 10, presets by 20,
    // the position box and outline groups by 33, the mapping box and trailing words by 53. Fields
    // absent from a version must come out with the defaults listed in its row.
    const Case cases[] = {
        {5, 1, {1, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, false, false, false, true, 0},
        {10, 1, {1, 0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, false, false, true, false, 0},
        {20, 1, {10, 0, 12, 0, 1, 0, 0, 0}, 1, 0, 0, false, false, true, false, 0},
        {33, 1, {10, 11, 12, 13, 14, 0, 0, 17}, 1, 1u << 2, 2, true, false, true, false, 0},
        {40, 1, {10, 11, 12, 13, 14, 0, 0, 17}, 1, 0x40, 2, true, false, true, false, 0},
        {53, 1, {10, 11, 12, 13, 14, 15, 16, 17}, 1, 0x40, 2, true, true, true, false, 0xA1},
        {54, 4, {10, 11, 12, 13, 14, 15, 16, 17}, 1, 0x40, 2, true, true, true, false, 0xA1},
        {61, 4, {10, 11, 12, 13, 14, 15, 16, 17}, 1, 0x40, 2, true, true, true, false, 0xA1},
    };
    for (const Case& c : cases)
    {
        // Names the version in each failure message, as all rows share the same checks.
        SCOPED_TRACE("version " + std::to_string(c.v));
        MeshTemplate t;
        std::string err;
        ASSERT_TRUE(Read(t, ("mesh_v" + std::to_string(c.v) + ".bin").c_str(), c.v, &err)) << err;
        // The double space belongs to the text looked for. Only the version 5 block may give this
        // line, and it still loads.
        EXPECT_EQ(err.find("Collision info for  outdated. Please use mesh editor to refresh it") != std::string::npos,
                  c.outdated)
            << err;
        // Rejected blocks are reported with lines that start with this word, so an accepted one
        // must not print it.
        EXPECT_EQ(err.find("Broken"), std::string::npos) << err;
        MeshTemplateRenderingData* d = t.GetRenderingData(0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(t.GetActiveRenderingData(), d);
        // These fixtures fill level 0 alone, whatever their version.
        for (int i = 1; i < MeshTemplate::LEVEL_COUNT; ++i)
            EXPECT_EQ(t.GetRenderingData(i), nullptr);
        EXPECT_EQ(t.GetHierarchy(0) != nullptr, c.hierarchy);
        // Holds for version 5 too, where both are null.
        EXPECT_EQ(t.GetActiveHierarchy(), t.GetHierarchy(0));
        EXPECT_EQ(std::memcmp(d->Flags, c.flags, 8), 0);
        EXPECT_EQ(d->VertexCount, 4u);
        EXPECT_EQ(d->VertexStride, 20u);
        EXPECT_EQ(d->PrimitiveCount, 2u);
        EXPECT_EQ(d->EdgePrimitiveCount, 4u);
        EXPECT_EQ(d->SecondaryDeclaration.Strides[1], 52u);
        ASSERT_NE(d->CollisionIndices, nullptr);
        // Two triangles have six indices, so this is the last one, and it names the last of the
        // four vertices.
        EXPECT_EQ(d->CollisionIndices[5], 3);
        // The position box is offset then scale; absent boxes keep their defaults.
        EXPECT_TRUE(c.positionBox ? SameVector(d->PositionBoxOffset, 0, 1, 0, 0) && SameVector(d->PositionBoxScale, 0.5f, 1, 0.5f, 1)
                                  : SameVector(d->PositionBoxOffset, 0, 0, 0, 1) && SameVector(d->PositionBoxScale, 1, 1, 1, 1));
        // The defaults are offset (0, 0, 0, 1) and scale 1, which differ from the stored boxes, so
        // a box that was skipped by mistake cannot pass for one that was read.
        EXPECT_TRUE(c.mappingBox ? SameVector(d->MappingBoxOffset, 0.1f, 0.2f, 0, 1) && SameVector(d->MappingBoxScale, 2, 3, 1, 1)
                                 : SameVector(d->MappingBoxOffset, 0, 0, 0, 1) && SameVector(d->MappingBoxScale, 1, 1, 1, 1));
        // Collision copies are kept from version 10 on.
        EXPECT_EQ(d->CollisionVertexType, c.v >= 10 ? uint32_t(MESHVERTEX_FLOAT3) : 0u);
        EXPECT_EQ(t.TrailingWords[0], c.trailing0);
        ASSERT_EQ(d->ShaderPresetDefinitions.Size(), c.presets);
        // Versions 5 and 10 have no preset, and indexing the empty array must be avoided.
        if (c.presets)
        {
            const ShaderPresetDefinition& preset = d->ShaderPresetDefinitions[0];
            EXPECT_STREQ(preset.Name.GetTextSafe(), "metal");
            EXPECT_EQ(preset.OutlineGroups, c.outlineGroups);
            ASSERT_EQ(preset.DrawCallDefinitions.Size(), 1);
            const MeshTemplateDrawCallDefinition& call = preset.DrawCallDefinitions[0];
            // The reader converts the old unit: triangle 1 in an older file becomes index 1 x 3 =
            // 3, so all versions agree here.
            EXPECT_EQ(call.StartIndex, 3u);  // triangles before 59, indices after
            EXPECT_EQ(call.PrimitiveCount, 1u);
            // The call's group is a plain number, while the preset's OutlineGroups above is a
            // mask. Group 2 appears there as 1 << 2 in version 33 but as 0x40 from version 40 on.
            EXPECT_EQ(call.OutlineGroup, c.outlineGroup);
            EXPECT_STREQ(call.ShaderFamilyName.GetTextSafe(), "Mesh");
            EXPECT_STREQ(call.ShaderOptionsText.GetTextSafe(), "LIGHTMAP");
            EXPECT_EQ(call.DrawCallFlags, 0x100000u);
            // The stage-1 texture is dropped.
            ASSERT_EQ(call.TextureValues.Size(), 1);
            EXPECT_STREQ(call.TextureValues[0].Name.GetTextSafe(), "crate");
            EXPECT_EQ(call.TextureValues[0].SamplerFlags, 3u);
            EXPECT_FALSE(call.DrawCallFlags & DRAWCALLFLAG_FRAME_ANIMATION);
        }
    }
}

TEST_F(MeshTemplateRenderingDataTest, NewestDrawCallFields)
{
    MeshTemplate t;
    ASSERT_TRUE(Read(t, "mesh_v61.bin", 61));
    const MeshTemplateRenderingData* d = t.GetRenderingData(0);
    const MeshTemplateDrawCallDefinition& call = d->ShaderPresetDefinitions[0].DrawCallDefinitions[0];
    // 200 pixel bytes: the first 176 are kept.
    EXPECT_EQ(call.PixelValues[10].w, 43.0f);
    EXPECT_EQ(call.VertexValues[2].y, 0.5f);
    EXPECT_EQ(call.DiffuseColor().w, 1.0f);
    const Vector target = call.GetVariationTarget();
    EXPECT_TRUE(SameVector(target, 0.5f, 0.25f, 0.75f, 0));
    EXPECT_EQ(call.StoredExponent, 32.0f);
    EXPECT_EQ(call.CullMode, 1);
    EXPECT_EQ(call.DepthTest, 1u);
    ASSERT_EQ(d->SkinningPresetDefinitions.Size(), 1);
    EXPECT_STREQ(d->SkinningPresetDefinitions[0].Name.GetTextSafe(), "rigid");
    EXPECT_EQ(d->SkinningPresetDefinitions[0].RigidDrawCalls.Size(), 1);
    // The lookup by plain text ignores case, the one by NameString does not: "METAL" finds "metal"
    // here and gives -1 on the next line.
    EXPECT_EQ(t.FindShaderPreset("METAL"), 0);
    EXPECT_EQ(t.FindShaderPresetByNameString(NameString("METAL")), -1);
    EXPECT_EQ(t.FindShaderPresetByNameString(NameString("metal")), 0);
    EXPECT_EQ(t.FindSkinningPreset(NameString("rigid")), 0);
    // Null text counts as not found.
    EXPECT_EQ(t.FindShaderPreset(nullptr), -1);
    EXPECT_EQ(d->GetShaderPresetFlags(0), 0x40u);
    // The single preset is number 0. An index past the end or below zero gives no flags instead of
    // reading outside the array.
    EXPECT_EQ(d->GetShaderPresetFlags(1), 0u);
    EXPECT_EQ(d->GetShaderPresetFlags(-1), 0u);

    MeshTemplate shortPixels;
    ASSERT_TRUE(Read(shortPixels, "mesh_pixel100.bin", 61));
    const MeshTemplateDrawCallDefinition& small =
        shortPixels.GetRenderingData(0)->ShaderPresetDefinitions[0].DrawCallDefinitions[0];
    // The test values count up with their position. 100 bytes hold floats 0 to 24, and float 24 is
    // element 6 x, the last one stored. In the longer block, the 176 bytes kept are 44 floats, so
    // element 10 w is the last, 43.
    EXPECT_EQ(small.PixelValues[6].x, 24.0f);
    EXPECT_EQ(small.PixelValues[6].y, 0.0f);  // past the 100 stored bytes
}

TEST_F(MeshTemplateRenderingDataTest, CollisionCopies)
{
    MeshTemplate skinned;
    ASSERT_TRUE(Read(skinned, "mesh_skinned.bin", 61));
    const MeshTemplateRenderingData* d = skinned.GetRenderingData(0);
    EXPECT_EQ(d->BoneCount, 2u);
    // The type is a set of flags: the position format combined with a bit that says bone indices
    // and weights follow.
    EXPECT_EQ(d->CollisionVertexType, uint32_t(MESHVERTEX_SHORT4N | MESHVERTEX_INFLUENCES));
    // Eight bytes of position, four of bone indices and four of weights.
    ASSERT_EQ(d->CollisionVertexStride, 16u);
    // Vertex 2: position (32767, 32767, 0, 32767), then indices (2, 1, 0, 0) and weights (255, 0, 0, 0).
    const uint8_t* v2 = d->CollisionVertexData + 2 * 16;
    int16_t position[4];
    // Copied out because the data is a plain byte array, which must not be read through an int16_t
    // pointer.
    std::memcpy(position, v2, 8);
    EXPECT_EQ(position[0], 32767);
    EXPECT_EQ(position[2], 0);
    EXPECT_EQ(v2[8], 2);
    EXPECT_EQ(v2[9], 1);
    EXPECT_EQ(v2[12], 255);

    const bool saved = gProjectConfig.CollisionVertices;
    // Set before the read, since the collision copy is made or left out while the block is read.
    gProjectConfig.CollisionVertices = false;
    MeshTemplate off;
    const bool ok = Read(off, "mesh_v61.bin", 61);
    // Restored before the assertion on the result. ASSERT_TRUE leaves the test at once on failure,
    // and the setting would otherwise stay off for the tests after it.
    gProjectConfig.CollisionVertices = saved;
    ASSERT_TRUE(ok);
    // Without the copy both the pointer and the stride must be empty; the mesh itself still loads.
    EXPECT_EQ(off.GetRenderingData(0)->CollisionVertexData, nullptr);
    EXPECT_EQ(off.GetRenderingData(0)->CollisionVertexStride, 0u);
}

TEST_F(MeshTemplateRenderingDataTest, MissingMappingIsReportedAndLoads)
{
    MeshTemplate t;
    std::string err;
    // Unlike the damaged blocks below, a mesh without texture coordinates is usable: it gives an
    // error line, not a rejection.
    ASSERT_TRUE(Read(t, "mesh_nomapping.bin", 61, &err));
    EXPECT_NE(err.find("Mesh without mapping: "), std::string::npos) << err;
}

TEST_F(MeshTemplateRenderingDataTest, DamagedBlocksRejectTheTemplateWhole)
{
    // Each file with the error text it must give. The search is for a part of the output, so the
    // shorter messages match whatever detail follows them.
    const struct
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"bad_17elements.bin", "Broken mesh data: a vertex declaration of 17 elements, more than 16"},
        {"bad_longname.bin", "Broken mesh data"},
        {"bad_index.bin", "Broken mesh data"},
        {"bad_range.bin", "Broken mesh data"},
        {"bad_truncated.bin", "Broken mesh data"},
        {"bad_hierarchy.bin", "Broken mesh hierarchy data"},
    };
    for (const auto& c : cases)
    {
        MeshTemplate t;
        std::string err;
        EXPECT_FALSE(Read(t, c.file, 61, &err)) << c.file;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.file << err;
        // A damaged file is outside data: lines, no assertion.
        EXPECT_EQ(err.find("Assertion failed!"), std::string::npos) << c.file << err;
        // Nothing read before the damage may remain. That includes the rendering data when the
        // fault lies in the hierarchy, and the active pointers, which must not lead to dropped
        // levels.
        EXPECT_EQ(t.GetRenderingData(0), nullptr) << c.file;
        EXPECT_EQ(t.GetHierarchy(0), nullptr) << c.file;
        EXPECT_EQ(t.GetActiveRenderingData(), nullptr) << c.file;
        // A search on a template without any data must give "not found" as well.
        EXPECT_EQ(t.FindShaderPreset("metal"), -1);
    }
}

TEST_F(MeshTemplateRenderingDataTest, LevelSelectionFallsBackToTheNextLowerLevel)
{
    MeshTemplate t;
    ASSERT_TRUE(Read(t, "mesh_levels01.bin", 61));
    // The fixture has levels 0 and 1, and the fallback below relies on level 1 being there.
    ASSERT_NE(t.GetRenderingData(1), nullptr);
    t.SelectLevel(3, false);
    // Level 3 is empty and so is 2, so the search goes down to 1.
    EXPECT_EQ(t.GetActualLevel(), 1);
    EXPECT_EQ(t.GetActiveRenderingData(), t.GetRenderingData(1));
    // Asking again for the same missing level must not move the choice further down.
    t.SelectLevel(3, false);
    EXPECT_EQ(t.GetActualLevel(), 1);
    t.SelectLevel(1, false);
    // Now the requested and the actual level agree, as level 1 exists.
    EXPECT_EQ(t.GetRequestedLevel(), 1);
    EXPECT_EQ(t.GetActualLevel(), 1);
    t.SelectLevel(0, false);
    EXPECT_EQ(t.GetActiveRenderingData(), t.GetRenderingData(0));
}

TEST_F(MeshTemplateRenderingDataTest, WrittenDataReadsBackEqual)
{
    for (const char* fixture : {"mesh_v61.bin", "mesh_skinned.bin", "mesh_v33.bin"})
    {
        SCOPED_TRACE(fixture);
        // The version is not taken from the file, so the caller has to name it: 33 for the old
        // fixture and 61 for the others.
        const uint32_t version = std::strcmp(fixture, "mesh_v33.bin") == 0 ? 33 : 61;
        MeshTemplate first;
        ASSERT_TRUE(Read(first, fixture, version));
        {
            // Written through the mounted name "fixture", which is the directory that
            // MeshFixtures::Directory() names on the host. The inner block destroys the writer
            // before the file is read back.
            FileWriter out("fixture/written_a.bin", nullptr, nullptr, 0);
            ASSERT_TRUE(out.IsOpen());
            first.WriteBinaryData(out);
        }
        MeshTemplate second;
        // Read as 61 whatever the source version was, because WriteBinaryData writes the newest
        // layout. The version 33 fixture is thus converted on the way.
        ASSERT_TRUE(Read(second, "written_a.bin", 61));
        for (int i = 0; i < MeshTemplate::LEVEL_COUNT; ++i)
        {
            // Both sides must have the level or both lack it; only then may the second pointer be
            // dereferenced below.
            ASSERT_EQ(first.GetRenderingData(i) != nullptr, second.GetRenderingData(i) != nullptr);
            if (first.GetRenderingData(i))
            {
                EXPECT_TRUE(first.GetRenderingData(i)->Equals(*second.GetRenderingData(i))) << i;
            }
            ASSERT_EQ(first.GetHierarchy(i) != nullptr, second.GetHierarchy(i) != nullptr);
            if (first.GetHierarchy(i))
            {
                EXPECT_TRUE(first.GetHierarchy(i)->Equals(*second.GetHierarchy(i))) << i;
            }
        }
        {
            FileWriter out("fixture/written_b.bin", nullptr, nullptr, 0);
            second.WriteBinaryData(out);
        }
        const std::string a = TestSupport::ReadFile(MeshFixtures::Directory() + "/written_a.bin");
        // Writing the reread template must give the same bytes again, which also catches
        // differences that Equals does not look at.
        EXPECT_EQ(a, TestSupport::ReadFile(MeshFixtures::Directory() + "/written_b.bin"));
        // Two missing or empty files would compare equal too.
        EXPECT_FALSE(a.empty());
    }
    // The independent reader follows the written layout to its last byte.
    int status = -1;
    // The file left over is from the last fixture of the loop, the version 33 one, and the checks
    // below expect its contents. A new fixture belongs before it in the list.
    const std::string json = MeshFixtures::RunWriter("parse \"" + MeshFixtures::Directory() + "/written_a.bin\"", &status);
    EXPECT_EQ(status, 0) << json;
    // No bytes are left after the last part the reader knows.
    EXPECT_NE(json.find("\"rest\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"family\": \"Mesh\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": \"metal\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"start\": 3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"tree\": [\"root\", \"upper\"]"), std::string::npos) << json;
    // Zeros, since the version 33 block has no trailing words; the version 61 fixture would show
    // other values.
    EXPECT_NE(json.find("\"trailing\": [0, 0, 0, 0]"), std::string::npos) << json;
}

TEST(MeshDataLayoutTest, StoredTypesFollowTheDirect3D9Header)
{
    const char* header = "/usr/share/mingw-w64/include/d3d9types.h";
    if (access(header, R_OK) != 0)
        GTEST_SKIP() << "mingw-w64-common is missing (scripts/install-deps.sh installs it)";
    int status = -1;
    // The script takes the expected lines from the real header, so no numbers are copied by hand.
    // Both texts are compared whole, so the lines below must keep the script's order and spelling.
    const std::string expected = MeshFixtures::RunWriter(std::string("d3d9-layout ") + header, &status);
    ASSERT_EQ(status, 0) << expected;

    std::string engine;
    auto line = [&engine](const std::string& name, size_t value) { engine += name + "=" + std::to_string(value) + "\n"; };
    // Vertex element fields by their position in the record.
    const std::pair<const char*, size_t> elementFields[] = {
        {"Stream", offsetof(VertexElement, Stream)}, {"Offset", offsetof(VertexElement, Offset)},
        {"Type", offsetof(VertexElement, Type)},     {"Method", offsetof(VertexElement, Method)},
        {"Usage", offsetof(VertexElement, Usage)},   {"UsageIndex", offsetof(VertexElement, UsageIndex)}};
    for (const auto& field : elementFields)
    {
        // The rank is the number of fields that start earlier, which gives the position without
        // depending on field sizes. Offsets 0, 2 and 4 give ranks 0, 1 and 2.
        size_t rank = 0;
        for (const auto& other : elementFields)
            rank += other.second < field.second ? 1 : 0;
        line(std::string("D3DVERTEXELEMENT9.") + field.first, rank);
    }
    // All fields of the buffer descriptions take four bytes, so the offset divided by 4 is the
    // field's position.
    line("D3DVERTEXBUFFER_DESC.Format", offsetof(MeshVertexBufferDesc, Format) / 4);
    line("D3DVERTEXBUFFER_DESC.Type", offsetof(MeshVertexBufferDesc, Type) / 4);
    line("D3DVERTEXBUFFER_DESC.Usage", offsetof(MeshVertexBufferDesc, Usage) / 4);
    line("D3DVERTEXBUFFER_DESC.Pool", offsetof(MeshVertexBufferDesc, Pool) / 4);
    line("D3DVERTEXBUFFER_DESC.Size", offsetof(MeshVertexBufferDesc, Size) / 4);
    line("D3DVERTEXBUFFER_DESC.FVF", offsetof(MeshVertexBufferDesc, FVF) / 4);
    line("D3DINDEXBUFFER_DESC.Format", offsetof(MeshIndexBufferDesc, Format) / 4);
    line("D3DINDEXBUFFER_DESC.Type", offsetof(MeshIndexBufferDesc, Type) / 4);
    line("D3DINDEXBUFFER_DESC.Usage", offsetof(MeshIndexBufferDesc, Usage) / 4);
    line("D3DINDEXBUFFER_DESC.Pool", offsetof(MeshIndexBufferDesc, Pool) / 4);
    line("D3DINDEXBUFFER_DESC.Size", offsetof(MeshIndexBufferDesc, Size) / 4);
    line("D3DDECLTYPE_FLOAT2", 1);  // the converter's texture coordinates
    line("D3DDECLTYPE_FLOAT3", MESHDECLTYPE_FLOAT3);
    line("D3DDECLTYPE_SHORT4N", MESHDECLTYPE_SHORT4N);
    line("D3DDECLTYPE_UNUSED", MESHDECLTYPE_UNUSED);
    line("D3DDECLUSAGE_POSITION", MESHDECLUSAGE_POSITION);
    line("D3DDECLUSAGE_BLENDWEIGHT", MESHDECLUSAGE_BLENDWEIGHT);
    line("D3DDECLUSAGE_BLENDINDICES", MESHDECLUSAGE_BLENDINDICES);
    line("D3DDECLUSAGE_TEXCOORD", MESHDECLUSAGE_TEXCOORD);
    line("D3DUSAGE_DYNAMIC", D3DUSAGE_DYNAMIC);
    EXPECT_EQ(engine, expected);
    // The positions above say nothing about widths or padding. Stored records match only if the
    // total sizes do too: 8 bytes per element, then six and five fields of four bytes.
    EXPECT_EQ(sizeof(VertexElement), 8u);
    EXPECT_EQ(sizeof(MeshVertexBufferDesc), 24u);
    EXPECT_EQ(sizeof(MeshIndexBufferDesc), 20u);
}

TEST(MeshPositionBoxTest, QuantisedPositionsDecodeAsOffsetPlusValueTimesScale)
{
    // A 1 x 2 x 1 crate standing on the floor, quantised to its box: offset
    // (0, 1, 0), scale (0.5, 1, 0.5).
    MeshTemplateRenderingData data;
    data.PositionBoxOffset = Vector(0, 1, 0, 0);
    data.PositionBoxScale = Vector(0.5f, 1, 0.5f, 1);
    // The two opposite corners of the box, which fall on the ends of the quantised range on each
    // axis.
    const float corners[2][3] = {{-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}};
    for (const auto& corner : corners)
    {
        int16_t q[4];
        const float scale[3] = {0.5f, 1, 0.5f}, offset[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i)
        {
            // Moves the corner into the range -1 to 1. For y, (0 - 1) / 1 = -1 and (2 - 1) / 1 =
            // 1.
            const float d = (corner[i] - offset[i]) / scale[i];
            // The range of int16_t is uneven: 1 becomes 32767 and -1 becomes -32768. Multiplying 1
            // by 32768 would not fit.
            q[i] = int16_t(std::lround(d >= 0 ? d * 32767.0f : d * 32768.0f));
        }
        // The fourth component stands for 1 in the same format.
        q[3] = 32767;
        const Vector p = data.DecodePosition(q);
        // The tolerance is one step of the stored value times the scale of the axis, so y, with
        // scale 1, gets twice that of x and z.
        EXPECT_NEAR(p.x, corner[0], 0.5f / 32767);
        EXPECT_NEAR(p.y, corner[1], 1.0f / 32767);
        EXPECT_NEAR(p.z, corner[2], 0.5f / 32767);
    }
}

TEST(MeshTemplateDrawCallDefinitionTest, OnlyADeviceThatIsNotMetalTakesTheDepthInAlphaOption)
{
    RenderingDeviceNull device;  // offers depth-based softness, as the base device does
    // The Metal switch is global, so its value is saved and put back at the end. The checks
    // between are EXPECT, which do not leave the test, so the last line is reached even when one
    // fails.
    const uint32_t metal = IsMetalEnabled();
    SetMetalEnabled(0);
    EXPECT_TRUE(MeshTemplateDrawCallDefinition::WantsDepthInAlpha(&device));
    // Tested while Metal is off, so the missing device alone decides the answer.
    EXPECT_FALSE(MeshTemplateDrawCallDefinition::WantsDepthInAlpha(nullptr));
    SetMetalEnabled(1);
    // The same device as before now gives the opposite answer, so the switch overrules what the
    // device offers.
    EXPECT_FALSE(MeshTemplateDrawCallDefinition::WantsDepthInAlpha(&device));
    SetMetalEnabled(metal);
}
