// The first day's dwellers: the sample scenario's dweller set arrives at the
// sample shelter's spawn points, picked with rand(); a used point is marked
// and leaves the choice while another remains.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
TEST(OstrakSpawnInShelterSystemTest, TheSampleFamilyArrivesAtTheShelterSpawnPoints)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    const int loaded = gOstrakScenariosConfig.Load();
    gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    OstrakScene::Create(NameString(), NameString());
    gOstrakGlobalState.GameSetup.Setup(NameString("SampleScenario"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, 1);

    const uint32_t taken = OstrakDwellerControllerComponent::SPAWNPOINT_TAKEN_FLAG;
    Entity* points[3] = {};
    const char* pointNames[3] = {"SpawnPointA", "SpawnPointB", "SpawnPointC"};
    for (int i = 0; i < 3; ++i)
    {
        points[i] = gEntityManager.FindEntityByName(pointNames[i]);
        ASSERT_NE(points[i], nullptr) << pointNames[i];
    }
    ASSERT_EQ(gOstrakGlobalState.GameSetup.GetDwellerSet().DwellerTemplates.Size(), 3);

    // Three dwellers, three points: each arrives at a point of its own.
    std::srand(1);
    OstrakSpawnInShelterSystem spawns;
    testing::internal::CaptureStderr();
    spawns.SpawnInitialDwellers();
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    OstrakGameEntity* last = spawns.GetLastSpawnedDweller();
    ASSERT_NE(last, nullptr) << log;
    EXPECT_STREQ(last->GetTemplateFullName(false), "Chars/Cook");
    const char* expected[3] = {"Chars/Newcomer", "Chars/Mechanic", "Chars/Cook"};
    ASSERT_EQ(spawns.GetSpawnedFromTemplates().Size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(spawns.GetSpawnedFromTemplates()[i], NameString(expected[i]));
    int atPoint = -1;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(points[i]->CheckFlag(taken)) << pointNames[i];
        if (points[i]->GetGlobalPosition().x == last->GetGlobalPosition().x &&
            points[i]->GetGlobalPosition().z == last->GetGlobalPosition().z)
            atPoint = i;
    }
    EXPECT_GE(atPoint, 0);

    // With every point taken nobody more arrives.
    OstrakSpawnInShelterSystem again;
    testing::internal::CaptureStderr();
    again.SpawnInitialDwellers();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.GetLastSpawnedDweller(), nullptr);
    EXPECT_EQ(again.GetSpawnedFromTemplates().Size(), 0);

    testing::internal::CaptureStderr();
    OstrakScene::Destroy();
    gOstrakItemConfig.Clear();
    gOstrakScenariosConfig.Clear();
    gOstrakGlobalState.Clear();
    gLua.Close();
    OstrakItemEntity::GetRefreshList().Reset();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
    std::srand(1);
}
}  // namespace
#endif
