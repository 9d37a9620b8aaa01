// A small game scene for the location tests: a Lua state whose game-entity
// and item-action classes do nothing, the game scene, an item table, and
// entities made to order - item containers (with a "Scavenge" action and a
// loot component on request), characters, spawn points of a group (with
// their own spawn-point component), loot markers. A probe component logs
// the events it receives as "entity:event id" and answers the questions
// the tests set it up for.
// The random words, the global state and the item table are restored.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Components/OstrakScavengableItem.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/SampleDataTestSupport.h"

class LocationProbeConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(LocationProbeConfig)
public:
    const char* GetClassName() const override { return "LocationProbeConfig"; }
    OstrakComponent* CreateComponent() override;

    // Listens to OSTRAK_EVENT_KILL_CHOPPING_ITEM.
    bool Choppable = false;
    // Answers OSTRAK_EVENT_ISINCOVER with this cover when set.
    OstrakGameEntity* Cover = nullptr;
    // Answers OSTRAK_EVENT_GET_STIMULANTS_INFO with this smoke need (-2: not at all).
    int32_t SmokeNeed = -2;
};

namespace LocationTest
{
// The game's script package opened on gLua, with do-nothing script methods
// for the game entity and the item action, and an action class deriving
// from the item action.
void OpenScriptedGameClasses(const char* actionClass);

// "entity:event id" lines of the probes.
extern std::vector<std::string> gEvents;

class SceneFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An item entity at x (y 0, z 0) added to the scene; with `scavenge` it
    // offers an action tagged "Scavenge", with `lootValue` >= 0 it carries a
    // loot component accepting everything tagged "Loot" up to that value.
    OstrakItemEntity* MakeItem(const char* name, float x, bool scavenge = false, float lootValue = -1.0f,
                               LocationProbeConfig* probe = nullptr, Entity* parent = nullptr);
    // A game entity (not an item) with an optional probe.
    OstrakGameEntity* MakeCharacter(const char* name, float x, LocationProbeConfig* probe = nullptr);
    OstrakItemEntity* MakeSpawnPoint(const char* name, const char* group, float x);
    OstrakScavengableItemEntity* MakeMarker(OstrakScavengableItemTemplate& t, float x, Entity* parent = nullptr);
    static LocationProbeConfig* Probe() { return new LocationProbeConfig(); }
    static void Seed(uint32_t lcg, uint32_t z, uint32_t w);
    static std::string Contents(const OstrakInventoryContainer& c);

    OstrakItemEntityTemplate ItemTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    RandomSeed SavedSeed;
};

// The compiled sample location as the game loads it: its entities, then the
// game scene holding its game entities.
inline void LoadSampleLocation()
{
    gEntityManager.LoadBinarySceneFile("SampleLocation", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    gEntityManager.SetSceneFileName("SampleLocation");
    OstrakScene::Create(NameString(), NameString());
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* e : entities)
        if (TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
            gOstrakScene->AddEntity(static_cast<OstrakGameEntity*>(e));
}

// Undoes a sample location test: the scene, the game's records and
// configurations, the script state and the sample managers.
inline void CloseSampleLocation()
{
    testing::internal::CaptureStderr();
    OstrakScene::Destroy();
    gOstrakGlobalState.Clear();
    gOstrakItemConfig.Clear();
    gOstrakLootGeneratorListConfig.Clear();
    gEntityManager.SetSceneFileName(nullptr);
    gLua.Close();
    OstrakItemEntity::GetRefreshList().Reset();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
}
}  // namespace LocationTest
