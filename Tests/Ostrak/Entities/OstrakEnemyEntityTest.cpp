// Enemies: their classes and types, patrol paths resolved over graphs of game
// flags and chosen once per graph, and the ghost modes that follow the
// dwellers' sightings on the logic clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Core/ClassFactory.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEnemyEntity.h"
#include "Ostrak/Entities/OstrakFlagEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
TEST(OstrakEnemyTypesTest, FlagAndEnemyTemplatesAreMadeByNameWithTheirTypes)
{
    // The factory's object belongs to the caller. It is deleted through the base pointer, while
    // the cast pointer serves for the checks.
    RTTIPropertiesBase* flagObject = ClassFactory::CreateObject("OstrakFlagTemplate");
    auto* flag = dynamic_cast<OstrakFlagTemplate*>(flagObject);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetType(), uint32_t(OSTRAK_ENTITY_FLAG));
    EXPECT_EQ(flag->Size, 1.0f);
    EXPECT_STREQ(flag->GetEntityClassName(), "OstrakFlagEntity");
    // IsA goes from the derived type to its base: a game flag counts as an engine flag, but not
    // the other way round.
    EXPECT_TRUE(TemplateRegister::GetInstance().IsA(OSTRAK_ENTITY_FLAG, ENTITY_FLAG));
    EXPECT_FALSE(TemplateRegister::GetInstance().IsA(ENTITY_FLAG, OSTRAK_ENTITY_FLAG));
    delete flagObject;

    RTTIPropertiesBase* enemyObject = ClassFactory::CreateObject("OstrakEnemyEntityTemplate");
    auto* enemy = dynamic_cast<OstrakEnemyEntityTemplate*>(enemyObject);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->GetType(), uint32_t(OSTRAK_ENTITY_ENEMYENTITY));
    // -1 means that the template sets no range and the main parameter applies. 0 would be a range
    // of its own.
    EXPECT_EQ(enemy->GhostVisualizationRange, -1.0f);
    EXPECT_TRUE(TemplateRegister::GetInstance().IsA(OSTRAK_ENTITY_ENEMYENTITY, OSTRAK_ENTITY_ITEMENTITY));
    delete enemyObject;

    // Built without a template or scene, so the groups, the tag and the spawn point setting come
    // from construction alone.
    OstrakEnemyEntity entity;
    EXPECT_TRUE(entity.GetGroup() & OSTRAK_GROUP_ENEMY);
    EXPECT_TRUE(entity.GetGroup() & OSTRAK_GROUP_ITEM);
    EXPECT_TRUE(entity.HasTag("Enemy"));
    EXPECT_TRUE(entity.UseSpawnPoints);
}

// Gives enemies a scene with known global parameters. The ghost range of 15 and the disappear time
// of 2 seconds set in SetUp are what the distances and step counts in the tests are worked out
// from, so a change there shifts those numbers too.
class OstrakEnemyEntityTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The main parameters are global and outlive the test, so the three changed below are kept
        // for TearDown to put back.
        SavedParams.DrawFieldOfVision = gOstrakMainParams.DrawFieldOfVision;
        SavedParams.GhostVisualizationRange = gOstrakMainParams.GhostVisualizationRange;
        SavedParams.EnemyDisappearTime = gOstrakMainParams.EnemyDisappearTime;
        gOstrakMainParams.DrawFieldOfVision = true;
        gOstrakMainParams.GhostVisualizationRange = 15.0f;
        gOstrakMainParams.EnemyDisappearTime = 2.0f;
        gOstrakFieldOfVision.SetEnabled(true, false);
        EnemyTemplate.SetName("Chars/Enemy");
        GhostTemplate.SetName("Effects/Ghost");
        PlainTemplate.SetName("Parts/Plain");
        GraphTemplate.SetName("Graph/Patrol");
    }
    void TearDown() override
    {
        gOstrakMainParams.DrawFieldOfVision = SavedParams.DrawFieldOfVision;
        gOstrakMainParams.GhostVisualizationRange = SavedParams.GhostVisualizationRange;
        gOstrakMainParams.EnemyDisappearTime = SavedParams.EnemyDisappearTime;
        gOstrakFieldOfVision.SetEnabled(true, false);
        SceneFixture::TearDown();
    }

    // An enemy at x, not yet in the scene.
    OstrakEnemyEntity* MakeEnemy(const char* name, float x)
    {
        // The cast is unchecked, so EnemyTemplate has to remain a template that creates
        // OstrakEnemyEntity.
        auto* enemy =
            static_cast<OstrakEnemyEntity*>(gEntityManager.CreateEntity(&EnemyTemplate, nullptr, Matrix::ONE, 0));
        enemy->SetName(name);
        enemy->SetGlobalPosition(Vector(x, 0, 0, 1));
        return enemy;
    }
    // parent may be null, which is how MakeGraph creates the root of a graph.
    Entity* MakeChild(EntityTemplate& t, Entity* parent, const char* name)
    {
        Entity* child = gEntityManager.CreateEntity(&t, parent, Matrix::ONE, 0);
        child->SetName(name);
        return child;
    }
    // A graph entity with game flags "n0".."n2", a plain engine flag and a
    // part between them.
    Entity* MakeGraph(const char* name)
    {
        // The order of these calls is the child order that the path test expects back as n0, n1,
        // n2. The engine flag and the part sit in between to show that they are skipped and don't
        // shift the numbering.
        Entity* graph = MakeChild(PlainTemplate, nullptr, name);
        MakeChild(FlagTemplateOfGame, graph, "n0");
        MakeChild(EngineFlagTemplate, graph, "engineFlag");
        MakeChild(FlagTemplateOfGame, graph, "n1");
        MakeChild(PlainTemplate, graph, "part");
        MakeChild(FlagTemplateOfGame, graph, "n2");
        return graph;
    }
    static EnemyPatrolPath Path(const char* name, const char* graph)
    {
        EnemyPatrolPath path;
        path.PathName = NameString(name);
        path.PatrolGraphName = NameString(graph);
        return path;
    }
    static std::string CurrentPath(OstrakEnemyEntity* enemy)
    {
        AIPatrolPathName* value = enemy->GetBlackboard().GetPatrolPath(NameString("CurrentPatrolPath"));
        return value ? value->Name.GetTextSafe() : "<none>";
    }
    // Updates the enemy directly, one logic step per call, so the tests measure time in steps and
    // not by a real clock.
    static void Steps(OstrakEnemyEntity* enemy, int count)
    {
        for (int i = 0; i < count; ++i)
            enemy->Update();
    }

    struct
    {
        bool DrawFieldOfVision;
        float GhostVisualizationRange;
        float EnemyDisappearTime;
    } SavedParams{};
    // The templates are members so that they still exist when the base class tears the scene down.
    // Entities read them while they live: changing a range here affects an enemy that was made
    // earlier.
    OstrakEnemyEntityTemplate EnemyTemplate;
    ParticleTemplate GhostTemplate;
    EntityTemplate PlainTemplate;
    EntityTemplate GraphTemplate;
    OstrakFlagTemplate FlagTemplateOfGame;
    FlagTemplate EngineFlagTemplate;
};

TEST_F(OstrakEnemyEntityTest, PathsResolveAgainstGraphsAndAGraphIsTakenOnce)
{
    MakeGraph("YardGraph");
    OstrakEnemyEntity* first = MakeEnemy("Bandit", 0);
    first->PatrolPaths.Add(Path("Yard", "YardGraph"));
    // No entity has this graph name. The failure has to be reported without stopping the paths
    // before and after it.
    first->PatrolPaths.Add(Path("Roof", "RoofGraph"));
    EnemyPatrolPath named = Path("Named", "YardGraph");
    // A path that lists its own nodes keeps that list: "n2" is in the graph and "missing" is not.
    for (const char* node : {"n2", "missing"})
    {
        PatrolPathNodeEntry entry;
        entry.NodeName = NameString(node);
        named.PatrolPathNodeNames.Add(entry);
    }
    first->PatrolPaths.Add(named);
    first->DefaultPatrolPath = NameString("Yard");
    gOstrakScene->AddEntity(first);
    // Wants the same graph as the first enemy, so the two compete for it.
    OstrakEnemyEntity* second = MakeEnemy("Bandit2", 5);
    second->PatrolPaths.Add(Path("Yard", "YardGraph"));
    second->DefaultPatrolPath = NameString("Yard");
    gOstrakScene->AddEntity(second);

    // Both streams are captured and joined, so it doesn't matter to which of them a report goes.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The order of these two calls decides who gets the graph.
    first->OnAfterSceneInit();
    second->OnAfterSceneInit();
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to find enemy graph RoofGraph for enemy Bandit in path Roof"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Unable to find node missing in enemy graph YardGraph for enemy Bandit in path Named"),
              std::string::npos)
        << log;

    // Empty node names: the game-flag children in child order.
    const EnemyPatrolPath* yard = first->FindPatrolPath(NameString("Yard"));
    ASSERT_NE(yard, nullptr);
    // The path was set up without nodes, so the entries were made from the graph: five children,
    // of which three are game flags.
    ASSERT_EQ(yard->PatrolPathNodeNames.Size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(yard->PatrolPathNodeNames[i].NodeName, NameString(("n" + std::to_string(i)).c_str()));
        ASSERT_NE(yard->PatrolPathNodeNames[i].Node.Get(), nullptr);
        EXPECT_EQ(yard->PatrolPathNodeNames[i].Node.Get()->GetTypeId(), uint32_t(OSTRAK_ENTITY_FLAG));
    }
    const EnemyPatrolPath* named2 = first->FindPatrolPath(NameString("Named"));
    EXPECT_EQ(named2->PatrolPathNodeNames[0].Node.Get()->GetName(), NameString("n2"));
    // An entry that can't be resolved stays in the list with a null node, so the indexes still
    // match the configured names. Whoever walks the path has to expect the null.
    EXPECT_EQ(named2->PatrolPathNodeNames[1].Node.Get(), nullptr);
    // A path whose graph is missing can still be found by name, so a found path doesn't mean a
    // usable graph.
    EXPECT_EQ(first->FindPatrolPath(NameString("Roof"))->Graph.Get(), nullptr);
    EXPECT_EQ(first->FindPatrolPath(NameString("Nowhere")), nullptr);

    // The first hook takes the graph; the second enemy's value stays empty.
    EXPECT_EQ(CurrentPath(first), "Yard");
    // The mark is set on the graph entity itself, where other enemies can see it, not in the
    // enemy's own path entry.
    EXPECT_TRUE(yard->Graph.Get()->GetGroup() & OSTRAK_GROUP_TAKEN);
    EXPECT_EQ(CurrentPath(second), "");
}

TEST_F(OstrakEnemyEntityTest, ARandomPathIsRandModuloTheAllowedFreeOnes)
{
    for (const char* graph : {"G0", "G1", "G2", "G3", "Taken"})
        MakeGraph(graph);
    // Marked by hand, as if another enemy had taken this graph already.
    gEntityManager.FindEntityByName("Taken")->SetGroup(OSTRAK_GROUP_TAKEN);
    OstrakEnemyEntity* enemy = MakeEnemy("Bandit", 0);
    enemy->RandomDefaultPatrolPath = true;
    // Five paths are offered. PTaken drops out because of its graph and PG1 because of its own
    // setting, which leaves PG0, PG2 and PG3 in list order.
    for (const char* graph : {"G0", "G1", "Taken", "G2", "G3"})
        enemy->PatrolPaths.Add(Path((std::string("P") + graph).c_str(), graph));
    enemy->PatrolPaths[1].CanBeChoosedByRandom = false;  // G1
    gOstrakScene->AddEntity(enemy);
    // The same seed makes rand repeat itself, so the test can work out the draw in advance. This
    // holds as long as the choice of a path is the first use of rand after the second seeding.
    std::srand(77);
    const int pick = std::rand() % 3;  // among G0, G2, G3
    std::srand(77);
    enemy->OnAfterSceneInit();
    // The remainder counts the remaining candidates, not the entries of PatrolPaths: a pick of 1
    // gives PG2, which is entry 3 of the full list.
    const char* const expected[] = {"PG0", "PG2", "PG3"};
    EXPECT_EQ(CurrentPath(enemy), expected[pick]);
    EXPECT_TRUE(enemy->FindPatrolPath(NameString(expected[pick]))->Graph.Get()->GetGroup() & OSTRAK_GROUP_TAKEN);
}

TEST_F(OstrakEnemyEntityTest, SightingsShowGhostsNearDwellersAndHideOtherwise)
{
    OstrakEnemyEntity* enemy = MakeEnemy("Bandit", 0);
    // The enemy looks for these parts by name when it enters the scene, so they have to be
    // attached before AddEntity.
    Entity* ghost = MakeChild(GhostTemplate, enemy, "~Ghost");
    Entity* base = MakeChild(PlainTemplate, enemy, "~Base");
    gOstrakScene->AddEntity(enemy);
    auto* particles = static_cast<ParticleEntity*>(ghost);
    // An enemy that no one has seen starts with its body hidden and its ghost effect off.
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_HIDDEN);
    EXPECT_TRUE(base->IsHidden());
    EXPECT_FALSE(particles->IsSpawning());
    EXPECT_TRUE(ghost->CheckFlag(ENTITYFLAG_POSTFSE));
    EXPECT_FALSE(enemy->IsVisibleToPlayer());

    OstrakGameEntity* dweller = MakeCharacter("Scavenger", 10.0f);
    gOstrakScene->AddDweller(dweller);
    // A sighting takes effect at once, without waiting for the next update.
    enemy->OnSeenByDweller();
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_SHOWN);
    EXPECT_FALSE(base->IsHidden());
    EXPECT_TRUE(enemy->IsVisibleToPlayer());
    // Shown for the disappear time (2 s of 0.1 s steps), then a ghost while
    // the dweller is within 15 m.
    Steps(enemy, 19);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_SHOWN);
    Steps(enemy, 2);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_GHOST);
    EXPECT_TRUE(particles->IsSpawning());
    EXPECT_TRUE(base->IsHidden());
    // 15.5 m is just outside the range of 15. One step is enough to hide the ghost, as no delay
    // applies to this change.
    dweller->SetGlobalPosition(Vector(0, 0, 15.5f, 1));
    Steps(enemy, 1);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_HIDDEN);
    EXPECT_FALSE(particles->IsSpawning());

    // The template's range wins over the main parameter; 0 never ghosts.
    dweller->SetGlobalPosition(Vector(1, 0, 0, 1));
    // Read from the template at the update, not copied when the enemy was made. At a distance of 1
    // m the range of 0 rules out the ghost, although the main parameter still says 15.
    EnemyTemplate.GhostVisualizationRange = 0.0f;
    Steps(enemy, 1);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_HIDDEN);
    // -1 gives the decision back to the main parameter: the distance of 1 m is outside 0.5 and,
    // further down, inside 2.
    EnemyTemplate.GhostVisualizationRange = -1.0f;
    gOstrakMainParams.GhostVisualizationRange = 0.5f;
    Steps(enemy, 1);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_HIDDEN);
    gOstrakMainParams.GhostVisualizationRange = 2.0f;
    Steps(enemy, 1);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_GHOST);

    // Without the field of vision every mode is 0 and the enemy is visible.
    gOstrakMainParams.DrawFieldOfVision = false;
    // Asks for hidden and gets shown, and the body becomes visible again with the same call.
    enemy->SetGhostMode(OSTRAK_GHOST_HIDDEN, true);
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_SHOWN);
    EXPECT_FALSE(base->IsHidden());
    EXPECT_TRUE(enemy->IsVisibleToPlayer());
}

TEST_F(OstrakEnemyEntityTest, TheDeathShoutDropsTheTruncatedShareOfEachStack)
{
    // The loss is the count times (1 - Preserve), cut down to a whole number. Wood: 1 * 0.5 = 0.5
    // drops 0 and leaves 1. Can: 5 * 0.5 = 2.5 drops 2 and leaves 3. Nails: 3 * 1 = 3 drops all
    // and leaves 0. Rounding the kept share down instead would leave 0 Wood and 2 Cans.
    const struct
    {
        const char* Item;
        float Preserve;
        int Count;
        int Left;
    } stacks[] = {{"Wood", 0.5f, 1, 1}, {"Can", 0.5f, 5, 3}, {"Nails", 0.0f, 3, 0}};
    // The share belongs to the item's entry in the global config, not to the enemy's stack, so it
    // is set there before the death that uses it.
    for (const auto& c : stacks)
        for (OstrakItemElementConfig& entry : gOstrakItemConfig.Entries)
            if (entry.Name == NameString(c.Item))
                entry.PreserveCountFractureAfterEnemyDeath = c.Preserve;
    OstrakEnemyEntity* enemy = MakeEnemy("Bandit", 0);
    gOstrakScene->AddEntity(enemy);
    for (const auto& c : stacks)
        enemy->EquipmentContainer.AddItems(NameString(c.Item), c.Count);
    // What the death prints isn't part of the check; it is captured to keep it out of the test
    // output.
    testing::internal::CaptureStderr();
    enemy->DieWithDeathShout(NameString("Shot"), 3);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(enemy->IsDead());
    for (const auto& c : stacks)
        EXPECT_EQ(enemy->EquipmentContainer.GetItemCount(NameString(c.Item)), c.Left) << c.Item;
}

TEST_F(OstrakEnemyEntityTest, AGhostChildThatIsNoParticleEntityIsDeleted)
{
    OstrakEnemyEntity* enemy = MakeEnemy("Bandit", 0);
    // A safe pointer turns null when its entity is deleted, so the deletion can be observed
    // without touching freed memory.
    SafePointer<Entity> ghost(MakeChild(PlainTemplate, enemy, "~Ghost"));
    // The child is examined here, on entering the scene. A plain entity can't serve as the
    // particle effect, so it is removed rather than kept under the reserved name.
    gOstrakScene->AddEntity(enemy);
    EXPECT_EQ(ghost.Get(), nullptr);
    // No body either: the modes change without one.
    enemy->OnSeenByDweller();
    // The mode still follows the sighting when there is neither a ghost nor a body to switch.
    EXPECT_EQ(enemy->GetGhostMode(), OSTRAK_GHOST_SHOWN);
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The compiled sample location: the bandit prototype is an enemy whose path
// "Yard" resolves over the graph of three game flags, their ways loaded with
// their destinations.
TEST(OstrakEnemySampleTest, TheSampleBanditPatrolsTheYardFlags)
{
    // The containers come first because the sample files are read from them; then follow the
    // managers, Lua, the item config and at last the location.
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    LocationTest::LoadSampleLocation();
    testing::internal::GetCapturedStderr();
    auto* bandit = dynamic_cast<OstrakEnemyEntity*>(gEntityManager.FindEntityByName("Bandit"));
    ASSERT_NE(bandit, nullptr);
    EXPECT_EQ(bandit->GetTypeId(), uint32_t(OSTRAK_ENTITY_ENEMYENTITY));
    EXPECT_TRUE(bandit->HasTag("Enemy"));
    EXPECT_NE(bandit->GetChildByName("~Base"), nullptr);
    Entity* graph = gEntityManager.FindEntityByName("BanditPatrol");
    ASSERT_NE(graph, nullptr);
    auto* middle = dynamic_cast<FlagEntity*>(graph->GetChildByName("PatrolMiddle"));
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->GetTypeId(), uint32_t(OSTRAK_ENTITY_FLAG));
    // Neighbours keep a fixed order: 0 is the way east and 1 the way west, so the length of 4
    // checked below belongs to the way east.
    ASSERT_EQ(middle->GetNeighbourCount(), 2);
    EXPECT_EQ(middle->GetNeighbour(0), graph->GetChildByName("PatrolEast"));
    EXPECT_EQ(middle->GetNeighbour(1), graph->GetChildByName("PatrolWest"));
    EXPECT_EQ(middle->GetConnectionLength(0), 4.0f);

    testing::internal::CaptureStderr();
    // Resolves the path and picks the current one. The checks of nodes and blackboard below depend
    // on this call.
    bandit->OnAfterSceneInit();
    testing::internal::GetCapturedStderr();
    const EnemyPatrolPath* yard = bandit->FindPatrolPath(NameString("Yard"));
    ASSERT_NE(yard, nullptr);
    // The path runs from west to east: index 0 is the west flag and index 2 the east one.
    ASSERT_EQ(yard->PatrolPathNodeNames.Size(), 3);
    EXPECT_EQ(yard->PatrolPathNodeNames[0].NodeName, NameString("PatrolWest"));
    EXPECT_EQ(yard->PatrolPathNodeNames[2].Node.Get(), graph->GetChildByName("PatrolEast"));
    // The choice is passed on through the blackboard by the path's name; the nodes stay in the
    // enemy's own path entry.
    AIPatrolPathName* current = bandit->GetBlackboard().GetPatrolPath(NameString("CurrentPatrolPath"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name, NameString("Yard"));

    testing::internal::CaptureStderr();
    // The entities are removed while the managers are still running, and closing the location
    // comes after that.
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
    LocationTest::CloseSampleLocation();
}
}  // namespace
#endif
