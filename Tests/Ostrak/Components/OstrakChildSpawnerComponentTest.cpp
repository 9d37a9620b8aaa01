/*
 * Checks that a child spawner component makes its child when it joins a host, scales it and
 * registers it with the scene, and that a template that cannot be found is logged and makes
 * nothing. The fixture mounts the sample containers, starts the managers, Lua and a scene, and
 * each test then sets Config, makes a host and adds the component. Everything below the includes
 * is compiled only when the sample data directory is defined.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakChildSpawnerComponent.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

// Children made from the compiled sample templates.
namespace
{
class OstrakChildSpawnerComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without the containers no template can be loaded, so the rest of the set-up is skipped.
        // The scene comes last, after the managers and Lua, and TearDown removes it first.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        Quiet([] { gLua.Init(); });
        OstrakScene::Create(NameString(), NameString());
        HostTemplate.SetName("Location/Spawner");
    }
    void TearDown() override
    {
        Quiet([] { OstrakScene::Destroy(); });
        TestSupport::StopSampleManagers();
        Quiet([] { gLua.Close(); });
        gOstrakGlobalState.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
    // Runs the function with stderr captured and returns the text. The console is flushed before
    // the capture ends, so buffered lines land in the result and not in the next capture.
    static std::string Quiet(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }
    OstrakItemEntity* MakeHost()
    {
        return static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&HostTemplate, nullptr, Matrix::ONE, 0));
    }

    OstrakItemEntityTemplate HostTemplate;
    OstrakChildSpawnerComponentConfig Config;
};
}  // namespace

TEST_F(OstrakChildSpawnerComponentTest, JoiningMakesOneScaledChildInTheScene)
{
    Config.ChildTemplateName = NameString("Location/ExitHatch");
    Config.GlobalScale = Vector(2.0f, 0.5f, 3.0f, 1.0f);
    OstrakItemEntity* host = MakeHost();
    // Counted after the host is made, so a rise of one can come just from the child.
    const int before = gOstrakScene->GetEntityCount();
    Quiet([&] { host->GetHost().AddComponent(Config.CreateComponent()); });
    ASSERT_EQ(host->GetChildrenCount(), 1);
    Entity* child = host->GetChild(0);
    // The host sits at the identity matrix, so the child's global scale is the configured one with
    // no parent scale mixed in.
    const Vector scale = child->GetGlobalScale();
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.y, 0.5f);
    EXPECT_FLOAT_EQ(scale.z, 3.0f);
    EXPECT_EQ(gOstrakScene->GetEntityCount(), before + 1);
    // Removing the component leaves the child.
    host->GetHost().RemoveAllComponents();
    EXPECT_EQ(host->GetChildrenCount(), 1);
}

TEST_F(OstrakChildSpawnerComponentTest, AMissingTemplateMakesNothing)
{
    Config.ChildTemplateName = NameString("Location/NoSuchChild");
    OstrakItemEntity* host = MakeHost();
    const std::string err = Quiet([&] { host->GetHost().AddComponent(Config.CreateComponent()); });
    EXPECT_NE(err.find("Unable to find template: Location/NoSuchChild"), std::string::npos) << err;
    // The host survives the failed lookup and simply has no child.
    EXPECT_EQ(host->GetChildrenCount(), 0);
    host->GetHost().RemoveAllComponents();
}

#endif
