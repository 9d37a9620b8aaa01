// The scene root over a running renderer: its height range, the lighting
// mode and terrain lightmap it hands on, and the scene-parameter box it
// activates after a load.
#include <gtest/gtest.h>

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Tests/Engine/Scene/SceneLookTestSupport.h"

using SceneLookTestSupport::SceneLookTest;

TEST(SceneEntity, PassesItsHeightRangeAfterALoadOrAnEdit)
{
    const uint8_t savedLightingModeSet = SceneLightingModeSet;
    SceneEntity root;
    root.OnAfterDeserialize(0);
    EXPECT_EQ(gEntityManager.GetMinimumHeight(), -25.0f);
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 200.0f);
    root.UniverseBoxMaxY = 120.0f;
    root.OnPropertyChanged("Universe bbox max y");
    EXPECT_EQ(gEntityManager.GetMaximumHeight(), 120.0f);
    SceneLightingModeSet = savedLightingModeSet;
}

TEST_F(SceneLookTest, SceneSettingsReachTheRenderer)
{
    SceneEntity* root = gEntityManager.GetSceneRoot();
    ASSERT_NE(root, nullptr);
    const BrenilRenderer::FrameState& state = gBrenilRenderer.GetFrameState();
    const struct
    {
        uint32_t Mode;
        uint32_t Sent;
    } modes[] = {{SCENEVISUALIZATION_PC_CONSOLE, 0},
                 {SCENEVISUALIZATION_MOBILE, 1},
                 {SCENEVISUALIZATION_DEFAULT, SCENE_DEFAULT_LIGHTING_MODE},
                 {7, SCENE_DEFAULT_LIGHTING_MODE}};
    for (const auto& m : modes)
    {
        // Start from the other mode so that each case shows its own send.
        gBrenilRenderer.SetSceneLightingMode(m.Sent ? 0 : 1);
        root->VisualizationMode = m.Mode;
        root->ApplySceneSettings();
        Flush();
        EXPECT_EQ(state.VisualizationMode, m.Sent) << m.Mode;
    }

    // The three terrain lightmap vectors arrive in their own places.
    root->TerrainLightmapPosBBox = Vector(-10, -20, 30, 40);
    root->TerrainLightmapUVBBox = Vector(0.1f, 0.2f, 0.3f, 0.4f);
    root->TerrainLightmapUVMulAdd = Vector(2, 3, 4, 5);
    root->UniverseBoxMinY = -5.0f;
    root->ApplySceneSettings();
    Flush();
    EXPECT_EQ(gSceneParameters.GetTerrainLightmapPosBBox(), Vector(-10, -20, 30, 40));
    EXPECT_EQ(gSceneParameters.GetTerrainLightmapUVBBox(), Vector(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(gSceneParameters.GetTerrainLightmapUVMulAdd(), Vector(2, 3, 4, 5));
    EXPECT_EQ(gEntityManager.GetMinimumHeight(), -5.0f);
}

TEST_F(SceneLookTest, ActivatesTheNamedBoxOrNoSet)
{
    SceneEntity* root = gEntityManager.GetSceneRoot();
    SceneParametersEntity* box = MakeBox(MakeTemplate(3.0f), 1);
    Entity* plain = gEntityManager.CreateEntity(&PlainTemplate, nullptr, Matrix::ONE, 0);
    SceneParametersTemplate* overrideLook = MakeTemplate(9.0f);

    // The named box: at once (time 0), and an override in force ends (flag 2).
    overrideLook->Activate(ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
    Flush();
    ASSERT_TRUE(gSceneParameters.IsOverrideActive());
    root->ActiveSceneParamBox = box->GetGUID();
    root->ActivateSceneParameters();
    Flush();
    EXPECT_FALSE(gSceneParameters.IsOverrideActive());
    EXPECT_FALSE(gSceneParameters.IsBlending());
    EXPECT_FLOAT_EQ(CurrentExposition(), 3.0f);

    // A GUID naming nothing, or an entity of another kind: no set, flags 10
    // (the defaults at once, override ended).
    const SimpleGUID unknown = [] {
        SimpleGUID g;
        g.Bytes[3] = 0x77;
        return g;
    }();
    for (const SimpleGUID& guid : {unknown, plain->GetGUID(), SimpleGUID()})
    {
        box->Activate(0, 0.0f);
        overrideLook->Activate(ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
        Flush();
        ASSERT_FLOAT_EQ(CurrentExposition(), 3.0f);
        root->ActiveSceneParamBox = guid;
        root->ActivateSceneParameters();
        Flush();
        EXPECT_FALSE(gSceneParameters.IsOverrideActive());
        EXPECT_FALSE(gSceneParameters.IsBlending());
        EXPECT_FLOAT_EQ(CurrentExposition(), 1.0f);
    }
}
