/*
 * Checks how an entity stores its mount data and how a bone name turns that data into a mount on a
 * mesh parent. The first tests use plain entities to check the defaults and the conversion between
 * a matrix and its rotation, scale and position. The last builds a MeshEntity from a small skinned
 * template, gives it children and reads its list of mounted entities.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// glm's column-vector matrices have the memory of our row-vector ones.
Matrix FromGlm(const glm::mat4& g)
{
    // g[r] is glm's column r and becomes row r here, so nothing is transposed and the translation,
    // glm's last column, lands in v[3].
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.v[r][c] = g[r][c];
    return m;
}

void ExpectNear(const Vector& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
    EXPECT_NEAR(v.w, w, 1e-4f);
}

// Adds a skinned mesh template to the entity fixture. The base SetUp runs first, then the template
// gets its type, rendering data and skeleton.
class EntityMountTest : public EntitySceneTest
{
protected:
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        Mesh.SetName("props/Body");
        Mesh.Type = ENTITY_MESH;
        // A skinned body: bones "hand" and "back" to mount on.
        auto* data = new MeshTemplateRenderingData();
        data->ShaderPresetDefinitions.Resize(1);
        data->ShaderPresetDefinitions[0].Name = NameString("Default");
        data->BoneCount = 3;
        // The position in this list is the node index the tests check later: hand is 1 and back is
        // 2. The three bones agree with BoneCount.
        Mesh.SetLevel(0, data,
                      AnimationTestSupport::MakeHierarchy({{"root", 255, 0, Vector(0, 0, 0, 1)},
                                                           {"hand", 0, 1, Vector(0, 1, 0, 1)},
                                                           {"back", 0, 2, Vector(0, 0, 1, 1)}},
                                                          3, {{"root", 0, 3, -1, -1, -1}}));
    }
    MeshTemplate Mesh;
};
}  // namespace

TEST_F(EntityMountTest, ReadingWithoutARecordGivesDefaultsAndCreatesNone)
{
    Entity* e = Make("E");
    ExpectNear(e->GetMountRotation(), 0, 0, 0, 0);
    ExpectNear(e->GetMountScale(), 1, 1, 1, 1);
    // With no record the w component reads 0; once a location is stored it reads 1, as the next
    // test shows.
    ExpectNear(e->GetMountPosition(), 0, 0, 0, 0);
    EXPECT_EQ(e->GetMountLocation(), Matrix::ONE);
    EXPECT_TRUE(e->GetMountBone().IsEmpty());
    // Writing the defaults creates none either.
    e->SetMountRotation(Vector(0, 0, 0, 0));
    e->SetMountScale(Vector(1, 1, 1, 1));
    e->SetMountPosition(Vector(0, 0, 0, 1));
    e->SetMountLocation(Matrix::ONE);
    e->SetMountBone(NameString());
    // None of the five writes differed from its default, so there is still no record. The position
    // counts as default with w at 1.
    EXPECT_EQ(e->GetMountToBone(), nullptr);
    e->SetMountPosition(Vector(1, 2, 3, 1));
    ASSERT_NE(e->GetMountToBone(), nullptr);
}

TEST_F(EntityMountTest, ALocationReadsBackAsRotationAndScale)
{
    Entity* e = Make("E");
    // glm applies the last call first: a point is scaled by 2, turned by 30 degrees about y and
    // then moved.
    glm::mat4 g = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    g = glm::rotate(g, glm::radians(30.0f), glm::vec3(0, 1, 0));
    g = glm::scale(g, glm::vec3(2, 2, 2));
    e->SetMountLocation(FromGlm(g));
    const Vector rotation = e->GetMountRotation();
    EXPECT_NEAR(rotation.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rotation.y, 30.0f, 1e-3f);
    EXPECT_NEAR(rotation.z, 0.0f, 1e-3f);
    // The scale's own w is passed as the expected value, so only x, y and z are really tested.
    ExpectNear(e->GetMountScale(), 2, 2, 2, e->GetMountScale().w);
    ExpectNear(e->GetMountPosition(), 1, 2, 3, 1);
    // Setting the scale twice keeps the rotation cached by the first
    // decomposition, and the matrix is rebuilt from both.
    e->SetMountScale(Vector(1, 1, 1, 1));
    e->SetMountScale(Vector(3, 3, 3, 1));
    const Vector again = e->GetMountRotation();
    EXPECT_NEAR(again.y, rotation.y, 1e-4f);
    const Matrix& m = e->GetMountLocation();
    // A row's length is the scale on that axis, so the second call replaced the 1 with 3 and did
    // not multiply into it.
    EXPECT_NEAR(m.v[0].Length(), 3.0f, 1e-4f);
    ExpectNear(m.v[3], 1, 2, 3, 1);
}

TEST_F(EntityMountTest, ABoneNameMountsUnderAMeshParentOnly)
{
    // The template's type, ENTITY_MESH, makes CreateEntity return a MeshEntity, which the cast
    // confirms.
    auto* body = dynamic_cast<MeshEntity*>(gEntityManager.CreateEntity(&Mesh, nullptr, Matrix::ONE, 0));
    ASSERT_NE(body, nullptr);
    Entity* sword = Make("Sword", body);
    // Set before the bone name, so the mount made by the next call already carries this offset.
    sword->SetMountPosition(Vector(0, 0.5f, 0, 1));
    sword->SetMountBone(NameString("hand"));
    ASSERT_EQ(body->GetMountedEntities().Size(), 1);
    EXPECT_EQ(body->GetMountedEntities()[0].Entity.Get(), sword);
    EXPECT_EQ(body->GetMountedEntities()[0].NodeIndex, 1);
    ExpectNear(body->GetMountedEntities()[0].Offset.v[3], 0, 0.5f, 0, 1);
    EXPECT_TRUE(sword->IsMountedToBone());
    // A new bone: unmounted, then mounted again.
    sword->SetMountBone(NameString("back"));
    // Still one entry: the old mount was replaced, not joined by a second.
    ASSERT_EQ(body->GetMountedEntities().Size(), 1);
    EXPECT_EQ(body->GetMountedEntities()[0].NodeIndex, 2);

    // Under a plain parent the name is stored and nothing is mounted.
    Entity* crate = Make("Crate");
    Entity* lid = Make("Lid", crate);
    lid->SetMountBone(NameString("hand"));
    EXPECT_STREQ(lid->GetMountBone().GetTextSafe(), "hand");
    EXPECT_FALSE(lid->IsMountedToBone());

    // Only children can be mounted.
    const std::string log = StderrOf([&] { EXPECT_FALSE(body->MountEntityByName("hand", lid, Matrix::ONE, 0)); });
    // The lid is a child of the crate and not of the body, so a direct request to the body is
    // refused.
    EXPECT_NE(log.find("Cannot mount Lid to hand in "), std::string::npos) << log;
    EXPECT_NE(log.find("because only children can be mounted"), std::string::npos) << log;
}
