/*
 * Checks the engine's shader uniform register in two ways: against a hand-written table of every
 * block's size and uniform count, and through small registers filled step by step. A block name
 * joins a structure id and one of four suffixes, and Lookup splits it again to reach the group and
 * the list inside it. Fixture tests start from a register filled by Build, while the plain tests
 * start from an empty one and create what they need. The per-frame blocks stand apart: they have
 * their own getters and do not count as groups.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Engine/Renderer/ShaderUniformRegister.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// The index into this array is the suffix number that ListOf switches on, so both must keep the
// same order. No suffix is the tail of another, so a block name can match only one of them.
const char* const kSuffixes[4] = {"VertexPerObject", "PixelPerObject", "VertexPerDrawCall", "PixelPerDrawCall"};

// Returns a pointer into the group itself, so it is usable only while the group stays where it is.
// Numbers other than 0 to 2 all give the last list; callers pass 0 to 3.
const ShaderUniformList* ListOf(const ShaderUniformGroupDefinition* group, int suffix)
{
    switch (suffix)
    {
    case 0: return &group->VertexPerObject;
    case 1: return &group->PixelPerObject;
    case 2: return &group->VertexPerDrawCall;
    default: return &group->PixelPerDrawCall;
    }
}

// Googletest makes a new fixture object for each test, so each one builds its own register and
// cannot see another test's changes.
class ShaderUniformRegisterTest : public ::testing::Test
{
protected:
    void SetUp() override { Register.Build(); }
    ShaderUniformRegister Register;
};

// Bytes covered (end of the last uniform) and number of uniforms of every
// block of the engine's table.
struct BlockCoverage
{
    // Full block name, structure id and suffix together, in the form Lookup takes apart.
    const char* block;
    // End offset of the last uniform, so gaps between uniforms count as covered.
    uint32_t bytes;
    int uniforms;
};
// Bytes and uniforms are independent checks. GraphVertexPerDrawCall has a single uniform, yet
// covers 256 bytes, because NodeParams has 16 elements of 16 bytes. GlobalPixelPerFrame reaches
// 224 bytes with 14 uniforms of 16 bytes each.
const BlockCoverage kBlocks[] = {
    {"GlobalVertexPerFrame", 576, 11}, {"GlobalPixelPerFrame", 224, 14},
    {"FontVertexPerObject", 96, 3}, {"FontPixelPerObject", 16, 1},
    {"SimpleVertexPerDrawCall", 96, 3}, {"MeshWireframeVertexPerDrawCall", 16, 1},
    {"MeshWireframeVertexPerObject", 64, 1}, {"MeshWireframePixelPerDrawCall", 16, 1},
    {"MeshVertexPerObject", 144, 3}, {"MobileMeshVertexPerObject", 320, 6},
    {"MeshVertexPerDrawCall", 48, 3}, {"MobileMeshVertexPerDrawCall", 48, 3},
    {"MeshPixelPerDrawCall", 176, 11}, {"MobileMeshPixelPerDrawCall", 176, 11},
    {"MeshOutlinesVertexPerDrawCall", 96, 2}, {"ShadowVertexPerObject", 96, 3},
    {"ShadowPixelPerObject", 16, 1}, {"GraphVertexPerObject", 96, 3},
    {"GraphVertexPerDrawCall", 256, 1}, {"DeferredCompositionPixelPerDrawCall", 64, 3},
    {"UIVertexPerObject", 64, 1}, {"UIPixelPerObject", 16, 1},
    {"PostprocessGlowSourceVertexPerDrawCall", 32, 2}, {"PostprocessGlowSourcePixelPerDrawCall", 16, 1},
    {"PostprocessGaussBlurVertexPerDrawCall", 64, 3}, {"PostprocessGaussBlurPixelPerDrawCall", 16, 1},
    {"PostprocessStandardVertexPerDrawCall", 288, 11}, {"PostprocessStandardPixelPerDrawCall", 224, 11},
    {"PostprocessFXAAVertexPerDrawCall", 16, 1}, {"PostprocessFXAAPixelPerDrawCall", 112, 7},
    {"PostprocessDilateVertexPerDrawCall", 32, 2}, {"PostprocessDilatePixelPerDrawCall", 64, 1},
    {"PostprocessZoomBlurVertexPerDrawCall", 32, 2}, {"PostprocessZoomBlurPixelPerDrawCall", 16, 1},
    {"PostprocessRGBShiftVertexPerDrawCall", 16, 1}, {"PostprocessRGBShiftPixelPerDrawCall", 16, 1},
    {"PostprocessSSAOBlurVertexPerDrawCall", 16, 1}, {"PostprocessSSAOBlurPixelPerDrawCall", 48, 1},
    {"PostprocessSSAOPreparePixelPerDrawCall", 144, 2}, {"BlurCompositionVertexPerDrawCall", 64, 1},
    {"BlurCompositionPixelPerDrawCall", 32, 2}, {"PostprocessOutlinesVertexPerDrawCall", 32, 2},
    {"PostprocessOutlinesPixelPerDrawCall", 16, 1}, {"MobilePostprocessVertexPerDrawCall", 176, 6},
    {"MobilePostprocessPixelPerDrawCall", 176, 4}, {"MobilePostprocessOutlinesVertexPerDrawCall", 32, 2},
    {"MobilePostprocessOutlinesPixelPerDrawCall", 48, 3}, {"MobileFakeShadowVertexPerObject", 64, 1},
    {"MobileLightmapCompositionVertexPerObject", 96, 2}, {"LightFinalPixelPerDrawCall", 528, 13},
    {"LightVertexPerDrawCall", 64, 1}, {"LightPixelPerDrawCall", 176, 7},
    {"LightCubeVertexPerDrawCall", 48, 3}, {"LightCubePixelPerDrawCall", 144, 6},
    {"VideoVertexPerObject", 80, 2}, {"ParticleVertexPerObject", 160, 4},
    {"ParticlePixelPerObject", 16, 1}, {"CollisionVisVertexPerObject", 144, 3},
    {"CollisionVisPixelPerObject", 32, 2}, {"SFXQuadVertexPerObject", 128, 5},
    {"SFXQuadPixelPerObject", 64, 4}, {"LightmapComposePixelPerDrawCall", 80, 5},
    {"LightmapFloodFillPixelPerDrawCall", 80, 2}, {"LightmapILGatherPixelPerDrawCall", 16, 1},
    {"LightmapILPrepassPixelPerDrawCall", 16, 1}, {"LightmapLightVertexPerDrawCall", 32, 2},
    {"LightmapLightPixelPerDrawCall", 80, 5}, {"LightmapLightFinalComponentsPixelPerDrawCall", 144, 6},
};

// Finds the list of a block without creating anything, and returns null when the suffix or the
// structure id is unknown. "UIPixelPerObject" matches suffix 1, leaves "UI" as the id and gives
// that group's PixelPerObject list.
const ShaderUniformList* Lookup(ShaderUniformRegister& reg, const std::string& block)
{
    // The two per-frame names end in none of the four suffixes, so the loop below could not
    // resolve them.
    if (block == "GlobalVertexPerFrame")
        return &reg.GetGlobalVertexPerFrame();
    if (block == "GlobalPixelPerFrame")
        return &reg.GetGlobalPixelPerFrame();
    for (int s = 0; s < 4; ++s)
    {
        const std::string suffix = kSuffixes[s];
        // The strict size comparison refuses a bare suffix, which would leave an empty id, and
        // keeps the subtraction from wrapping round.
        if (block.size() > suffix.size() && block.compare(block.size() - suffix.size(), suffix.size(), suffix) == 0)
        {
            const ShaderUniformGroupDefinition* group = reg.GetGroupDefinition(block.substr(0, block.size() - suffix.size()).c_str());
            return group ? ListOf(group, s) : nullptr;
        }
    }
    return nullptr;
}

// Walks the table and compares each list with its row, then counts in the other direction, from
// the register to the table. The first pass finds missing or wrong blocks, the second finds
// surplus ones.
TEST_F(ShaderUniformRegisterTest, EveryBlockCoversItsBytesInOrderWithoutOverlap)
{
    std::set<std::string> structureIds;
    int groupBlocks = 0;
    for (const BlockCoverage& expected : kBlocks)
    {
        SCOPED_TRACE(expected.block);
        const ShaderUniformList* list = Lookup(Register, expected.block);
        // A fatal check, because the list is dereferenced on the next line.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Size(), expected.uniforms);
        // Holds the end of the previous uniform. An offset may lie beyond it, since blocks can
        // have unused gaps, but not before it, which would mean an overlap or a wrong order.
        uint32_t end = 0;
        for (const ShaderUniformDefinition& uniform : *list)
        {
            EXPECT_GE(static_cast<uint32_t>(uniform.Offset), end) << uniform.Name.GetText();
            // Each uniform starts on a 16-byte boundary, whatever its kind.
            EXPECT_EQ(uniform.Offset % 16, 0);
            EXPECT_GE(uniform.Count, 1);
            EXPECT_TRUE(uniform.Kind == 0 || uniform.Kind == 1 || uniform.Kind == 3);
            end = uniform.GetEnd();
        }
        EXPECT_EQ(end, expected.bytes);
        // Per-frame blocks belong to no group, so they are left out of the counts: 68 rows less 2
        // give 66.
        if (std::strncmp(expected.block, "Global", 6) != 0)
        {
            ++groupBlocks;
            const std::string name = expected.block;
            for (const char* suffix : kSuffixes)
                if (name.size() > std::strlen(suffix) && name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                {
                    // The set merges the blocks of one group: MeshVertexPerObject,
                    // MeshVertexPerDrawCall and MeshPixelPerDrawCall all add just "Mesh". That is
                    // how 66 blocks come down to 38 ids.
                    structureIds.insert(name.substr(0, name.size() - std::strlen(suffix)));
                    break;
                }
        }
    }
    EXPECT_EQ(groupBlocks, 66);
    EXPECT_EQ(structureIds.size(), 38u);
    EXPECT_EQ(Register.GetGroupCount(), 38);

    // Every list of every group is one of the table's blocks: nothing extra.
    int nonEmpty = 0;
    for (int g = 0; g < Register.GetGroupCount(); ++g)
        for (int s = 0; s < 4; ++s)
            nonEmpty += ListOf(Register.GetGroup(g), s)->Size() > 0;
    // The rows above were all found with at least one uniform, so an equal count leaves no room
    // for a filled list that the table does not name.
    EXPECT_EQ(nonEmpty, 66);
}

// Spot checks of single uniforms. The coverage test would not notice two uniforms of equal size
// changing places, but the names and offsets here would.
TEST_F(ShaderUniformRegisterTest, NamedUniformsWithTheirKindsAndPlaces)
{
    struct Case
    {
        const char* block;
        const char* name;
        int32_t kind, count, offset;
    };
    // The offsets tie in with the coverage table: NeutralColor at 32 plus its 16 bytes gives the
    // 48 bytes of its block, and SunSpecularColor at 208 plus 16 gives 224.
    const Case cases[] = {
        {"GlobalVertexPerFrame", "ViewProjMatrix", 1, 1, 0},
        {"GlobalVertexPerFrame", "WorldSpaceToShadowCascadesSpace", 1, 4, 176},  // 128..175 unused
        {"GlobalVertexPerFrame", "CloudTextureProjection", 3, 1, 496},
        {"GlobalPixelPerFrame", "SunSpecularColor", 0, 1, 208},
        {"MobileMeshVertexPerObject", "LightProbe", 0, 6, 160},
        {"PostprocessStandardVertexPerDrawCall", "WorldSpaceEyePostion", 0, 1, 144},
        {"LightFinalPixelPerDrawCall", "CloudTextureProjection", 3, 1, 112},
        {"LightFinalPixelPerDrawCall", "InvViewMatrix", 1, 1, 448},
        {"GraphVertexPerDrawCall", "NodeParams", 0, 16, 0},
        {"MobilePostprocessOutlinesPixelPerDrawCall", "NeutralColor", 0, 1, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.block) + "." + c.name);
        const ShaderUniformList* list = Lookup(Register, c.block);
        ASSERT_NE(list, nullptr);
        const ShaderUniformDefinition* found = nullptr;
        for (const ShaderUniformDefinition& uniform : *list)
            if (uniform.Name == c.name)
                found = &uniform;
        // Stops here when the name is absent, since the checks below read through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Kind, c.kind);
        EXPECT_EQ(found->Count, c.count);
        EXPECT_EQ(found->Offset, c.offset);
    }
}

TEST_F(ShaderUniformRegisterTest, GroupsAreSortedByteWiseAndFoundOnlyByExactId)
{
    // Requires strictly less, so besides the order this also proves that no structure id occurs
    // twice.
    for (int g = 1; g < Register.GetGroupCount(); ++g)
        EXPECT_LT(std::strcmp(Register.GetGroup(g - 1)->StructureId.GetText(), Register.GetGroup(g)->StructureId.GetText()), 0);
    EXPECT_NE(Register.GetGroupDefinition("MobileMesh"), nullptr);
    // Lookup respects case, and an empty or null id gives null.
    EXPECT_EQ(Register.GetGroupDefinition("mobilemesh"), nullptr);
    EXPECT_EQ(Register.GetGroupDefinition(""), nullptr);
    EXPECT_EQ(Register.GetGroupDefinition(nullptr), nullptr);
    // "MobilePostprocessOutlines" is its own structure id.
    const ShaderUniformGroupDefinition* outlines = Register.GetGroupDefinition("MobilePostprocessOutlines");
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->PixelPerDrawCall.Size(), 3);
    EXPECT_EQ(Register.GetGroupDefinition("MobilePostprocess")->PixelPerDrawCall.Size(), 4);
}

// Shows that the second argument of GetGroupDefinition decides whether an unknown id is added. The
// ids fall before, between and after the existing "Mesh" and "UI", so every kind of insert
// position is tried.
TEST(ShaderUniformRegister, LookupsBeforeBetweenAndAfterInsertNothingWithoutCreate)
{
    ShaderUniformRegister reg;
    reg.GetGroupDefinition("Mesh", true);
    reg.GetGroupDefinition("UI", true);
    for (const char* id : {"AAA", "Night", "ZZZ"})
    {
        EXPECT_EQ(reg.GetGroupDefinition(id), nullptr) << id;
        EXPECT_EQ(reg.GetGroupCount(), 2);
    }
    // Four ids but only three new groups: "Mesh" exists already and is returned, so the count goes
    // from 2 to 5. They are asked for out of order to show that the register sorts them itself.
    for (const char* id : {"ZZZ", "AAA", "Night", "Mesh"})
        ASSERT_NE(reg.GetGroupDefinition(id, true), nullptr);
    ASSERT_EQ(reg.GetGroupCount(), 5);
    const char* const order[] = {"AAA", "Mesh", "Night", "UI", "ZZZ"};
    for (int g = 0; g < 5; ++g)
        EXPECT_STREQ(reg.GetGroup(g)->StructureId.GetText(), order[g]);
}

// Covers how OpenBlock treats a list that exists already, how blocks share a group, and which
// names it refuses.
TEST(ShaderUniformRegister, OpeningBlocks)
{
    // Texts of the assertions that the refused names at the end of this test set off on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "false @ ShaderUniformRegister.cpp",
        "length < sizeof(name) && \"Block names are at most 255 characters\""};
    ShaderUniformRegister reg;
    // A per-frame list is emptied on opening; a group list is returned as it is.
    ShaderUniformList* perFrame = reg.OpenBlock("GlobalPixelPerFrame");
    reg.AddUniform(perFrame, "A", 0, 1, 0);
    EXPECT_EQ(reg.OpenBlock("GlobalPixelPerFrame")->Size(), 0);
    ShaderUniformList* mesh = reg.OpenBlock("MeshVertexPerObject");
    reg.AddUniform(mesh, "ModelMatrix", 1, 1, 0);
    EXPECT_EQ(reg.OpenBlock("MeshVertexPerObject"), mesh);
    EXPECT_EQ(mesh->Size(), 1);

    // Two blocks of "UI": one group, its first and second lists.
    ShaderUniformList* uiVertex = reg.OpenBlock("UIVertexPerObject");
    ShaderUniformList* uiPixel = reg.OpenBlock("UIPixelPerObject");
    const ShaderUniformGroupDefinition* ui = reg.GetGroupDefinition("UI");
    ASSERT_NE(ui, nullptr);
    // uiVertex was taken before the second "UI" block was opened, so equal addresses show that
    // this opening neither moved the group nor made another.
    EXPECT_EQ(uiVertex, &ui->VertexPerObject);
    EXPECT_EQ(uiPixel, &ui->PixelPerObject);
    // The groups are "Mesh" and "UI"; the per-frame block opened first adds none.
    EXPECT_EQ(reg.GetGroupCount(), 2);

    testing::internal::CaptureStderr();
    EXPECT_EQ(reg.OpenBlock("MeshPerFrame"), nullptr);
    EXPECT_EQ(reg.OpenBlock("PixelPerObject"), nullptr) << "no structure id";
    // With the 14 characters of the suffix the name has 314, above the limit of 255.
    std::string longName(300, 'x');
    EXPECT_EQ(reg.OpenBlock((longName + "PixelPerObject").c_str()), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Assertion failed! (false)"), std::string::npos);
    // None of the three refused names left a group behind.
    EXPECT_EQ(reg.GetGroupCount(), 2);
}

// Clear has to empty the per-frame lists as well as the groups. The second Build must give the
// same counts as a first one, 11 and not 22 uniforms for the global vertex list.
TEST(ShaderUniformRegister, ClearEmptiesAndBuildingAgainRestoresTheTable)
{
    ShaderUniformRegister reg;
    reg.Build();
    reg.Clear();
    EXPECT_EQ(reg.GetGroupCount(), 0);
    EXPECT_EQ(reg.GetGlobalVertexPerFrame().Size(), 0);
    reg.Build();
    EXPECT_EQ(reg.GetGroupCount(), 38);
    EXPECT_EQ(reg.GetGlobalVertexPerFrame().Size(), 11);
    EXPECT_EQ(reg.GetGroupDefinition("Font")->VertexPerObject.Size(), 3);
}
}  // namespace
