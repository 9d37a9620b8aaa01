// The mesh entity's collision test: the shape each query takes by the
// template's collision types, the skinned pose a face test sees (and the
// rest pose when the animation buffer is too small), the mask and the
// disable flag, and the engine's line-of-sight query reaching it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/AnimationBuffer.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityManager.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Meshes/MeshCollisionFixtures.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// A triangle in the plane z = 2 facing -z, every vertex weighed fully to
// bone 1, whose skinning matrix moves it 0.5 along x; the entity stands at
// x = 10. Rest pose: the triangle covers local x, y >= -1, x + y <= 0;
// skinned: x >= -0.5, y >= -1, x + y <= 0.5. Local (0.9, -0.6) lies on the
// skinned triangle only, (-0.8, 0.5) on the rest pose only, (0.5, 0.5) on
// neither, all inside the entity's box.
class MeshEntityCollisionTest : public EntitySceneTest
{
protected:
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        gAnimationBuffer.Close();
        gAnimationBuffer.Init(BufferBytes);
        std::vector<float> xyz;
        MeshCollisionFixtures::AddFacingTriangle(xyz, 0, 0, 2);
        std::vector<uint8_t> bytes;
        for (int v = 0; v < 3; ++v)
        {
            uint8_t vertex[20] = {};
            std::memcpy(vertex, &xyz[v * 3], 12);
            vertex[12] = 1;    // bone 1
            vertex[16] = 255;  // its full weight
            bytes.insert(bytes.end(), vertex, vertex + 20);
        }
        auto* data = MeshCollisionFixtures::MakeData(bytes, 3, MESHVERTEX_FLOAT3 | MESHVERTEX_INFLUENCES, 20,
                                                     {0, 1, 2}, {{0, 1, 0}});
        data->BoneCount = 2;
        MeshHierarchy* hierarchy = AnimationTestSupport::MakeHierarchy(
            {{"root", 255, 0, Vector(0, 0, 0, 1)}, {"hand", 0, 1, Vector(0, 1, 0, 1)}}, 2,
            {{"root", 0, 2, -1, -1, -1}});
        hierarchy->GetBoneOffsetMatrix(1).LoadTranslation(Vector(0.5f, -1, 0, 1));
        Body.SetName("props/Skinned");
        Body.Type = ENTITY_MESH;
        Body.RoughLOSCollisionType = 2;  // "Face"
        Body.ExactLOSCollisionType = 1;  // "Box"
        Body.LOSMask = 0x4;
        Body.SetLevel(0, data, hierarchy);
        Matrix world = Matrix::ONE;
        world.v[3] = Vector(10, 0, 0, 1);
        Mesh = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Body, nullptr, world, 0));
        ASSERT_NE(Mesh, nullptr);
        ASSERT_NE(Mesh->GetHierarchyState(), nullptr);
        Mesh->GetHierarchyState()->Invalidate();
        Mesh->Animate();
    }
    void TearDown() override
    {
        EntitySceneTest::TearDown();
        gAnimationBuffer.Close();
    }
    // A segment along z through local (x, y) of the entity.
    uint32_t Along(float x, float y, uint32_t flags, uint32_t mask, MeshCollisionHit& hit)
    {
        return Mesh->TestCollision(Vector(10 + x, y, -1, 1), Vector(10 + x, y, 9, 1), flags, mask, hit);
    }
    uint32_t BufferBytes = 4096;
    MeshTemplate Body;
    MeshEntity* Mesh = nullptr;
};

class MeshEntityCollisionSmallBufferTest : public MeshEntityCollisionTest
{
protected:
    void SetUp() override
    {
        BufferBytes = 16;  // less than three skinned positions
        MeshEntityCollisionTest::SetUp();
    }
};
}  // namespace

TEST_F(MeshEntityCollisionTest, TheFaceTestSeesTheSkinnedPose)
{
    MeshCollisionHit hit;
    ASSERT_EQ(Along(0.9f, -0.6f, 0, 0, hit), 0u);
    EXPECT_EQ(hit.Hit, 1u);
    EXPECT_EQ(hit.Ent, Mesh);
    EXPECT_NEAR(hit.Point.x, 10.9f, 1e-5);
    EXPECT_NEAR(hit.Point.y, -0.6f, 1e-5);
    EXPECT_NEAR(hit.Point.z, 2.0f, 1e-5);
    EXPECT_EQ(hit.Direction, Vector(0, 0, -4, 0));
    EXPECT_EQ(Along(-0.8f, 0.5f, 0, 0, hit), 1u);  // the rest pose is not there any more

    // The skinned copy is made once per buffer generation.
    uint32_t type = 0, stride = 0;
    const uint8_t* first = nullptr;
    const uint8_t* again = nullptr;
    ASSERT_TRUE(Mesh->GetCollisionVertices(type, first, stride));
    EXPECT_EQ(type, uint32_t(MESHVERTEX_FLOAT3));
    EXPECT_EQ(stride, 12u);
    const uint32_t used = gAnimationBuffer.GetOffset();
    ASSERT_TRUE(Mesh->GetCollisionVertices(type, again, stride));
    EXPECT_EQ(first, again);
    EXPECT_EQ(gAnimationBuffer.GetOffset(), used);
    gAnimationBuffer.Swap();
    ASSERT_TRUE(Mesh->GetCollisionVertices(type, again, stride));
    EXPECT_EQ(gAnimationBuffer.GetGeneration(), Mesh->GetHierarchyState()->SkinnedCollisionGeneration);
}

TEST_F(MeshEntityCollisionSmallBufferTest, ABufferTooSmallLeavesTheRestPose)
{
    MeshCollisionHit hit;
    ASSERT_EQ(Along(-0.8f, 0.5f, 0, 0, hit), 0u);
    EXPECT_NEAR(hit.Point.x, 9.2f, 1e-5);
    EXPECT_NEAR(hit.Point.z, 2.0f, 1e-5);
    EXPECT_EQ(Along(0.9f, -0.6f, 0, 0, hit), 1u);
    uint32_t type = 0, stride = 0;
    const uint8_t* data = nullptr;
    ASSERT_TRUE(Mesh->GetCollisionVertices(type, data, stride));
    EXPECT_EQ(type, uint32_t(MESHVERTEX_FLOAT3 | MESHVERTEX_INFLUENCES));
    EXPECT_EQ(stride, 20u);
}

TEST_F(MeshEntityCollisionTest, EachQueryTakesItsCollisionType)
{
    struct Row
    {
        const char* what;
        uint32_t flags, mask, entityFlags;
        bool onTriangle;  // (0.9, -0.6), else (0.5, 0.5)
        uint32_t expected;
        float z;  // of the hit
    };
    for (const Row& row : {
             Row{"exact query: the exact type is Box", MESHCOLLISION_EXACT, 0, 0, false, 0, -1},
             Row{"rough query: the rough type is Face", 0, 0, 0, false, 1, 0},
             Row{"player query: type None", MESHCOLLISION_PLAYER, 0, 0, true, 1, 0},
             Row{"a mask sharing the LOS mask", 0, 0x6, 0, true, 1, 0},
             Row{"a mask beside it", 0, 0x3, 0, true, 0, 2},
             Row{"disabled, honoured", MESHCOLLISION_HONOUR_DISABLE, 0, ENTITYFLAG_DISABLE_LOS, true, 1, 0},
             Row{"disabled, not honoured", 0, 0, ENTITYFLAG_DISABLE_LOS, true, 0, 2},
         })
    {
        SCOPED_TRACE(row.what);
        if (row.entityFlags)
            Mesh->RaiseFlags(row.entityFlags, false);
        MeshCollisionHit hit;
        const float x = row.onTriangle ? 0.9f : 0.5f, y = row.onTriangle ? -0.6f : 0.5f;
        EXPECT_EQ(Along(x, y, row.flags, row.mask, hit), row.expected);
        if (row.expected == 0)
        {
            EXPECT_NEAR(hit.Point.x, 10 + x, 1e-5);
            EXPECT_NEAR(hit.Point.y, y, 1e-5);
            EXPECT_NEAR(hit.Point.z, row.z, 1e-5);
            if (row.flags & MESHCOLLISION_EXACT)
                EXPECT_EQ(hit.Direction, Vector(0, 0, 10, 0));  // the segment
        }
        if (row.entityFlags)
            Mesh->ClearFlags(row.entityFlags, false);
    }
}

TEST_F(MeshEntityCollisionTest, TheEnginesLineOfSightReachesTheFaces)
{
    LOSResult result;
    EXPECT_FALSE(gEntityManager.LOS(Vector(10.9f, -0.6f, -5, 1), Vector(10.9f, -0.6f, 9, 1), 0, result, 0, nullptr,
                                    nullptr));
    EXPECT_EQ(result.GetEntity(), Mesh);
    EXPECT_NEAR(result.Point.z, 2.0f, 1e-5);
    // Inside the entity's box, but past the skinned triangle.
    EXPECT_TRUE(gEntityManager.LOS(Vector(10.5f, 0.5f, -5, 1), Vector(10.5f, 0.5f, 9, 1), 0, result, 0, nullptr,
                                   nullptr));
}
