/*
 * Follows a camera limiter from its registered template to a loaded scene. The template is made by
 * class name and then creates the entity, whose start values are checked. The drawing test sends
 * the debug box through a logging renderer and reads the recorded uniforms back, so that the
 * matrix and the color can be compared with expected ones. If a sample data directory is
 * configured, a last test mounts packed containers, starts the managers, loads a scene and looks
 * up the limiter in it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakCameraLimiterEntity.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

namespace
{
using RendererTestSupport::gLog;

TEST(OstrakCameraLimiterTest, RegisteredTypeAndANewEntity)
{
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(776), "OstrakCameraLimiterTemplate");
    // A null parent makes 776 a root type that inherits from no other registered template.
    EXPECT_EQ(TemplateRegister::GetInstance().GetParentType(776), static_cast<uint32_t>(ENTITY_NULL));

    std::unique_ptr<RTTIPropertiesBase> made(ClassFactory::CreateObject("OstrakCameraLimiterTemplate"));
    OstrakCameraLimiterTemplate* limiterTemplate = dynamic_cast<OstrakCameraLimiterTemplate*>(made.get());
    ASSERT_NE(limiterTemplate, nullptr);
    EXPECT_EQ(limiterTemplate->Type, 776u);
    EXPECT_STREQ(limiterTemplate->GetEntityClassName(), "OstrakCameraLimiterEntity");

    // The entity is created straight from the template, outside the entity manager, so the test
    // owns it and deletes it.
    std::unique_ptr<Entity> entity(limiterTemplate->CreateEntity());
    OstrakCameraLimiterEntity* limiter = dynamic_cast<OstrakCameraLimiterEntity*>(entity.get());
    ASSERT_NE(limiter, nullptr);
    EXPECT_TRUE(limiter->Enabled);
    EXPECT_EQ(limiter->GetType(), 776u);
    EXPECT_NE(limiter->GetFlags() & ENTITYFLAG_POSTFSE, 0u);
    RTTIPropertyManager* manager = limiter->GetPropertyManager();
    // Properties are found by name and read as text, where a true bool appears as "1".
    EXPECT_STREQ(manager->GetPropertyValueAsText(limiter, "Enabled"), "1");
    // The entity class can't be made by name; it comes from its template's CreateEntity.
    EXPECT_EQ(ClassFactory::CreateObject("OstrakCameraLimiterEntity"), nullptr);
}

class OstrakCameraLimiterDrawTest : public RendererTestSupport::RendererFixture
{
};

TEST_F(OstrakCameraLimiterDrawTest, DebugDrawIsARedBoxAtThePositionAndScale)
{
    RendererTestSupport::UseFakeSimpleShaders();
    Start(640, 360);
    Matrix view, projection;
    view.LoadLookAtLH(Vector(0, 2, -30, 1), Vector(0, 0, 0, 1), Vector(0, 1, 0, 0));
    projection.LoadPerspectiveFovLH(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    gBrenilRenderer.SetCamera(view, projection, Matrix::ONE);

    OstrakCameraLimiterTemplate limiterTemplate;
    std::unique_ptr<Entity> entity(limiterTemplate.CreateEntity());
    OstrakCameraLimiterEntity& limiter = static_cast<OstrakCameraLimiterEntity&>(*entity);
    limiter.SetLocalPosition3(4, 1, -2);
    limiter.SetLocalRotation3(0, 45, 0);  // the box is drawn unrotated
    limiter.SetLocalScale3(3, 2, 5);

    // Earlier work is flushed out and the log cleared, so the count below covers DebugDraw alone.
    // The second flush lets the queued draw reach the log before it is read.
    gBrenilRenderer.FlushTasks(true);
    gLog.Clear();
    limiter.DebugDraw(0);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gLog.Count("DrawIndexedPrimitive 4 8 0 12"), 1);
    const RecordedUniforms* block = gLog.LastUniforms(false, UNIFORMFREQUENCY_PER_DRAW_CALL);
    ASSERT_NE(block, nullptr);
    // The last bytes read below are the color's: 16 bytes from offset 80 end at 96.
    ASSERT_GE(block->Data.size(), 96u);
    Matrix wvp;
    std::memcpy(&wvp, block->Data.data(), sizeof(wvp));
    const Matrix& viewProjection = Device()->GetPerFrameData().ViewProjection;
    // The unit cube's corners land on position -/+ scale.
    const struct
    {
        // With position (4, 1, -2) and scale (3, 2, 5), unit corner 1 lands on 4+3, 1+2, -2+5 =
        // (7, 3, 3) and corner 0 on 4-3, 1-2, -2-5 = (1, -1, -7). Applying the 45 degree rotation
        // would move both.
        Vector Unit, World;
    } corners[] = {{Vector(1, 1, 1, 1), Vector(7, 3, 3, 1)}, {Vector(0, 0, 0, 1), Vector(1, -1, -7, 1)}};
    for (const auto& c : corners)
    {
        Vector got, expected;
        // Both points are compared before the division by w, so the loop checks w as well.
        got.SetTransformed(wvp, c.Unit);
        expected.SetTransformed(viewProjection, c.World);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-3f) << i;
    }
    float color[4];
    std::memcpy(color, block->Data.data() + 80, sizeof(color));
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_EQ(color[2], 0.0f);
    EXPECT_EQ(color[3], 0.5f);
}
#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample shelter places a limiter over the whole room.
TEST(OstrakCameraLimiterSampleTest, TheSampleSceneHasALimiterBox)
{
    FileSystem::UnmountAll();
    const struct
    {
        const char* Name;
        uint32_t Index;
    } packs[] = {{"common", 1}, {"scenes", 2}, {"templates", 4}};
    // A mount that fails ends the test here, before any manager has been started.
    for (const auto& pack : packs)
        ASSERT_TRUE(FileSystem::MountContainer(
            pack.Name, (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/" + pack.Name + ".dat").c_str(), pack.Index,
            0x5BD1E995, 8));
    testing::internal::CaptureStderr();
    ResourceList::InstallPreloader();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-64, -25, -64, 1), Vector(64, 200, 64, 1)), 16.0f);
    gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    // Flushed before the capture ends, so that console lines are part of the text shown with a
    // failure.
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gEntityManager.GetLastLoadSucceeded()) << err;

    // The cast gives null for a missing entity as well as for one of another class, so one
    // assertion covers both.
    OstrakCameraLimiterEntity* limiter =
        dynamic_cast<OstrakCameraLimiterEntity*>(gEntityManager.FindEntityByName("CameraLimiter"));
    ASSERT_NE(limiter, nullptr) << err;
    EXPECT_EQ(limiter->GetType(), 776u);
    EXPECT_TRUE(limiter->Enabled);
    EXPECT_NE(limiter->GetFlags() & ENTITYFLAG_POSTFSE, 0u);
    // Around the shelter's cross-section (x -6..6, floors at z -40..-32),
    // wider than the view so that the camera pans.
    EXPECT_EQ(limiter->GetGlobalPosition(), Vector(0, 0, -36, 1));
    // The scale works as a half extent: x covers -20..20, and z around -36 covers -48..-24, which
    // encloses the shelter's -6..6 and -40..-32.
    const Vector scale = limiter->GetLocalScale();
    EXPECT_NEAR(scale.x, 20.0f, 1e-4f);
    EXPECT_NEAR(scale.z, 12.0f, 1e-4f);
    EXPECT_EQ(limiter->GetLocalBoundingBox().Max, Vector(1, 1, 1, 1));

    testing::internal::CaptureStderr();
    // Taken down in the reverse order of the start: entities first, then templates, then
    // resources, and the containers last.
    gEntityManager.Clear();
    gTemplateManager.Close();
    gResourceManager.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
}
#endif
}  // namespace
