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
    Entity* a = gEntityManager.FindEntityByName("SpawnPointA");
    Entity* b = gEntityManager.FindEntityByName("SpawnPointB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(gOstrakGlobalState.GameSetup.GetDwellerSet().DwellerTemplates.Size(), 1);

    // glibc: the first rand() after srand(1) is 1804289383, odd: point B.
    std::srand(1);
    OstrakSpawnInShelterSystem spawns;
    testing::internal::CaptureStderr();
    spawns.SpawnInitialDwellers();
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    OstrakGameEntity* newcomer = spawns.GetLastSpawnedDweller();
    ASSERT_NE(newcomer, nullptr) << log;
    EXPECT_STREQ(newcomer->GetTemplateFullName(false), "Chars/Newcomer");
    EXPECT_FLOAT_EQ(newcomer->GetGlobalPosition().x, b->GetGlobalPosition().x);
    EXPECT_FLOAT_EQ(newcomer->GetGlobalPosition().z, b->GetGlobalPosition().z);
    EXPECT_TRUE(b->CheckFlag(taken));
    EXPECT_FALSE(a->CheckFlag(taken));
    ASSERT_EQ(spawns.GetSpawnedFromTemplates().Size(), 1);
    EXPECT_EQ(spawns.GetSpawnedFromTemplates()[0], NameString("Chars/Newcomer"));

    // With every point taken nobody more arrives.
    a->RaiseFlags(taken, false);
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
