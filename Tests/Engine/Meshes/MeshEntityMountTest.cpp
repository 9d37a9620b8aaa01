// Mounting children on the nodes of a mesh's hierarchy state: the refusals
// and their messages, placement after each evaluation, offsets, and records
// of destroyed children.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityManager.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// A body whose "hand" sits one up and "finger" a further half up.
class MeshEntityMountTest : public EntitySceneTest
{
protected:
    // The base set-up runs first, since the entity is created in the scene it prepares. Both
    // templates need their type and name, and Body its level, before an entity is made from them.
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        Body.SetName("chars/MountBody");
        Body.Type = ENTITY_MESH;
        auto* data = new MeshTemplateRenderingData();
        data->ShaderPresetDefinitions.Resize(1);
        data->ShaderPresetDefinitions[0].Name = NameString("Default");
        // There are two bones but three nodes: "finger" lies outside the bone count, yet the tests
        // mount to it by index 2. Mount indices therefore count hierarchy nodes, not bones.
        data->BoneCount = 2;
        Body.SetLevel(0, data,
                      AnimationTestSupport::MakeHierarchy({{"root", 255, 0, Vector(0, 0, 0, 1)},
                                                           {"hand", 0, 1, Vector(0, 1, 0, 1)},
                                                           {"finger", 1, 255, Vector(0, 0.5f, 0, 1)}},
                                                          2, {{"root", 0, 3, -1, -1, -1}}));
        // No SetLevel call follows for this template, so its entity gets no hierarchy state, which
        // the refusal rows rely on.
        Still.SetName("props/Still");
        Still.Type = ENTITY_MESH;
        Mesh = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Body, nullptr, Matrix::ONE, 0));
        ASSERT_NE(Mesh, nullptr);
        Mesh->SetName("Body");
        // Moving the body to x = 10 lets a test tell a world position from a mesh-local one:
        // "hand" ends up at (10, 1, 0) and "finger" at (10, 1.5, 0).
        Matrix world = Matrix::ONE;
        world.v[3] = Vector(10, 0, 0, 1);
        Mesh->SetGlobalLocationMatrix(world);
    }
    // Evaluated now, as a rendered frame would.
    void Place()
    {
        // Invalidating first makes Animate evaluate the nodes again instead of keeping the earlier
        // result, and that evaluation is what places the mounted children.
        Mesh->GetHierarchyState()->Invalidate();
        Mesh->Animate();
    }
    MeshTemplate Body;
    MeshTemplate Still;  // no hierarchy
    MeshEntity* Mesh = nullptr;
};

// The translation goes in row 3, the same row the tests read positions from.
Matrix Translation(float x, float y, float z)
{
    Matrix m = Matrix::ONE;
    m.v[3] = Vector(x, y, z, 1);
    return m;
}
}  // namespace

TEST_F(MeshEntityMountTest, RefusalsNameTheirReason)
{
    Entity* child = Make("Sword", Mesh);
    // Made without a parent, so it is no child of Mesh and both ways of mounting must refuse it.
    Entity* stranger = Make("Stranger");
    auto* still = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Still, nullptr, Matrix::ONE, 0));
    ASSERT_NE(still, nullptr);
    still->SetName("Still");
    Entity* stillChild = Make("Cup", still);
    ASSERT_EQ(still->GetHierarchyState(), nullptr);
    struct Row
    {
        const char* what;
        std::function<bool()> mount;
        const char* message;
    };
    // Each mount is a lambda so that it runs inside the loop, where its messages can be captured,
    // and not while the table is built.
    const Row rows[] = {
        {"a stranger by name", [&] { return Mesh->MountEntityByName("hand", stranger, Matrix::ONE, 0); },
         "Cannot mount Stranger to hand in Body because only children can be mounted"},
        {"a stranger by index", [&] { return Mesh->MountEntityByIndex(1, stranger, Matrix::ONE); },
         "Cannot mount Stranger to Body because only children can be mounted"},
        {"a mesh without hierarchy by name", [&] { return still->MountEntityByName("hand", stillChild, Matrix::ONE, 0); },
         "Cannot mount Cup to hand in Still because Still has no hierarchy"},
        {"a mesh without hierarchy by index", [&] { return still->MountEntityByIndex(0, stillChild, Matrix::ONE); },
         "Cannot mount Cup to Still because Still has no hierarchy"},
        {"a negative index", [&] { return Mesh->MountEntityByIndex(-1, child, Matrix::ONE); },
         "Cannot mount entity to bone with -1 index"},
        {"a missing node", [&] { return Mesh->MountEntityByName("tail", child, Matrix::ONE, 0); },
         "Cannot mount entity Sword because tail cannot be found"},
        {"a second mount by name",
         [&] {
             // The first mount has to succeed, or the refusal that follows would have another
             // cause. Only the second call's result is returned to the loop.
             EXPECT_TRUE(Mesh->MountEntityByName("hand", child, Matrix::ONE, 0));
             return Mesh->MountEntityByName("finger", child, Matrix::ONE, 0);
         },
         "Entity Sword has already been mounted to some other entity"},
        {"a second mount by index",
         [&] {
             EXPECT_TRUE(Mesh->MountEntityByIndex(1, child, Matrix::ONE));
             return Mesh->MountEntityByIndex(2, child, Matrix::ONE);
         },
         "Entity Sword has already been mounted to some other entity"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Starts as true so that the check below passes only if the mount itself returned false.
        bool result = true;
        const std::string log = StderrOf([&] { result = row.mount(); });
        EXPECT_FALSE(result);
        EXPECT_NE(log.find(row.message), std::string::npos) << log;
        // Whatever mounted before the refusal is the one record.
        EXPECT_LE(Mesh->GetMountedEntities().Size(), 1);
        // Each row must leave the sword free for the next. Without this, the last row's first
        // mount would be refused because the row before it had already mounted the sword. For rows
        // that mounted nothing, the call must change nothing.
        Mesh->UnmountEntity(child);
        EXPECT_EQ(Mesh->GetMountedEntities().Size(), 0);
        EXPECT_FALSE(child->IsMountedToBone());
    }
}

TEST_F(MeshEntityMountTest, ChildrenFollowTheirNodeUntilUnmountedOrGone)
{
    Entity* sword = Make("Sword", Mesh);
    Entity* ring = Make("Ring", Mesh);
    // The two children take different routes: the sword by name with an offset of 2 along z, the
    // ring by node index with none.
    ASSERT_TRUE(Mesh->MountEntityByName("hand", sword, Translation(0, 0, 2), 0));
    ASSERT_TRUE(Mesh->MountEntityByIndex(2, ring, Matrix::ONE));
    // Placed by the next evaluation: offset, then the node, then the world.
    Mesh->Animate();
    // The sums are (0, 0, 2) + (0, 1, 0) + (10, 0, 0) = (10, 1, 2) for the sword, and 1 + 0.5 =
    // 1.5 in y for the ring.
    const Vector at = sword->GetGlobalLocationMatrix().v[3];
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    EXPECT_FLOAT_EQ(ring->GetGlobalLocationMatrix().v[3].y, 1.5f);

    // A new offset moves the sword at the next evaluation.
    Mesh->SetMountedEntityOffset(sword, Translation(1, 0, 0));
    Place();
    EXPECT_FLOAT_EQ(sword->GetGlobalLocationMatrix().v[3].x, 11.0f);
    EXPECT_FLOAT_EQ(sword->GetGlobalLocationMatrix().v[3].z, 0.0f);

    // A destroyed child's record goes at the next placement; the other stays.
    testing::internal::CaptureStderr();
    gEntityManager.DestroyEntity(sword);
    testing::internal::GetCapturedStderr();
    // Destroying the child leaves its record in the list until Place runs, so code that walks the
    // list between the two must expect an entry whose entity is gone. The sword pointer is not
    // used from here on.
    ASSERT_EQ(Mesh->GetMountedEntities().Size(), 2);
    Place();
    // Fatal on failure, because the next line indexes the first record.
    ASSERT_EQ(Mesh->GetMountedEntities().Size(), 1);
    EXPECT_EQ(Mesh->GetMountedEntities()[0].Entity.Get(), ring);

    // Removed from the children: unmounted, and no longer placed.
    Mesh->RemoveChild(ring);
    EXPECT_FALSE(ring->IsMountedToBone());
    EXPECT_EQ(Mesh->GetMountedEntities().Size(), 0);
    // Moves the ring to the origin so that a leftover mount would show: Place would lift it back
    // to y = 1.5.
    ring->SetGlobalLocationMatrix(Matrix::ONE);
    Place();
    EXPECT_FLOAT_EQ(ring->GetGlobalLocationMatrix().v[3].y, 0.0f);
    // Unmounted, it can be mounted again.
    ring->SetParent(Mesh, true, false);
    EXPECT_TRUE(Mesh->MountEntityByName("finger", ring, Matrix::ONE, 0));
    // Taken away from the mesh, it is unmounted first.
    testing::internal::CaptureStderr();
    ring->SetParent(nullptr, true, false);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ring->IsMountedToBone());
}
