// The patrol tasks on an enemy with two resolved paths of flag nodes: the
// walk order from the nearest node, a restart on a new path, the random
// choices, and the node action's branch with its item targets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEnemyEntity.h"
#include "Ostrak/Entities/OstrakFlagEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestHelpers.h"

namespace
{
Matrix Offset(float x, float z)
{
    Matrix m = Matrix::ONE;
    m.v[3] = Vector(x, 0.0f, z, 1.0f);
    return m;
}

class OstrakBTTaskPatrolTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        EnemyTemplate.SetName("Chars/Guard");
        FlagTemplate.SetName("Flags/Node");
        Enemy = static_cast<OstrakEnemyEntity*>(gEntityManager.CreateEntity(&EnemyTemplate, nullptr, Matrix::ONE, 0));
        Enemy->SetName("Guard");
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Enemy, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
        // "Yard": node 0 is nearest to (1, 0) in x-z although far in y.
        AddPath("Yard", {{0.0f, 30.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {8.0f, 0.0f, 3.0f}});
        // "Roof": its nearest node to (1, 0) is node 2.
        AddPath("Roof", {{20.0f, 0.0f, 8.0f}, {12.0f, 0.0f, 8.0f}, {2.0f, 0.0f, 6.0f}});
        PlaceEnemy(1.0f, 0.0f);
        SetPath("Yard");
    }
    void TearDown() override
    {
        if (Record.Root)
            Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        SceneFixture::TearDown();
    }
    struct Place
    {
        float X, Y, Z;
    };
    void AddPath(const char* name, std::initializer_list<Place> places)
    {
        EnemyPatrolPath path;
        path.PathName = NameString(name);
        int i = 0;
        for (const Place& p : places)
        {
            Entity* flag = gEntityManager.CreateEntity(&FlagTemplate, nullptr, Matrix::ONE, 0);
            flag->SetName((std::string(name) + "_n" + std::to_string(i++)).c_str());
            flag->SetGlobalPosition(Vector(p.X, p.Y, p.Z, 1.0f));
            PatrolPathNodeEntry entry;
            entry.NodeName = flag->GetName();
            entry.Node = SafePointer<Entity>(flag);
            path.PatrolPathNodeNames.Add(entry);
        }
        Enemy->PatrolPaths.Add(path);
    }
    void PlaceEnemy(float x, float z) { Enemy->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f)); }
    void SetPath(const char* name) { Board().GetPatrolPath(NameString("CurrentPatrolPath"))->Name = NameString(name); }
    EnemyPatrolPath& PathOf(const char* name) { return *Enemy->FindPatrolPath(NameString(name)); }
    AIBlackboard& Board() { return Enemy->GetBlackboard(); }
    template <class T>
    T* Run(T* node)
    {
        Record.Root = node;
        Record.BuildContext(&Context);
        return node;
    }
    // One choice: the chosen index, or -1 when the task fails to start.
    int Choose(BTTaskOstrakEntityEnemyChoosePatrolNode* node)
    {
        if (node->OnCheckCondition(&Context, 0) != BEHAVIOUR_SUCCESS ||
            node->OnStart(&Context, 0) != BEHAVIOUR_SUCCESS)
            return -1;
        const AIPatrolNode* next = Board().GetPatrolNode(NameString("NextPatrolNode"));
        const PatrolPathNodeEntry* entry = static_cast<const PatrolPathNodeEntry*>(next->PathEntry);
        const AIPatrolPathName* current = Board().GetPatrolPath(NameString("CurrentPatrolPath"));
        const EnemyPatrolPath& path = *Enemy->FindPatrolPath(current->Name);
        const int index = int(entry - path.PatrolPathNodeNames.begin());
        EXPECT_EQ(next->Node.Get(), entry->Node.Get());
        EXPECT_EQ(Board().GetInt(NameString("LastPatrolNodeIndex"), -9), index);
        return index;
    }
    Vector Destination(const char* name) { return Board().GetDestination(NameString(name))->Transform.v[3]; }

    OstrakEnemyEntityTemplate EnemyTemplate;
    OstrakFlagTemplate FlagTemplate;
    MeshTemplate BodyTemplate;
    BehaviourTreeTemplate TreeTemplate;
    OstrakEnemyEntity* Enemy = nullptr;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
};

// The first choice is the node nearest in x and z (the y difference is not
// counted); then the path is walked in order and wraps. Each choice is the
// plain position of its node in both destinations.
TEST_F(OstrakBTTaskPatrolTest, StartsAtTheNearestNodeThenWalksInOrder)
{
    auto* node = Run(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    Board().GetDestination(NameString("GoToDestination"))->TargetEntity = Enemy;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
    {
        order.push_back(Choose(node));
        const Vector node_at = PathOf("Yard").PatrolPathNodeNames[order.back()].Node.Get()->GetGlobalPosition();
        for (const char* name : {"GoToDestination", "ConditionGoToDestination"})
        {
            EXPECT_EQ(Destination(name).x, node_at.x) << name;
            EXPECT_EQ(Destination(name).y, node_at.y) << name;
            EXPECT_EQ(Destination(name).z, node_at.z) << name;
            EXPECT_EQ(Board().GetDestination(NameString(name))->TargetEntity, nullptr);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

// The nearest node is measured from the enemy's own position, not from its
// body (the collidable child) when that stands elsewhere.
TEST_F(OstrakBTTaskPatrolTest, TheNearestNodeIsMeasuredFromTheEnemyItself)
{
    BodyTemplate.Type = ENTITY_MESH;
    Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Enemy, Offset(7.0f, 3.0f), 0);
    body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    ASSERT_EQ(static_cast<Entity*>(Enemy->GetCollidableChild()), body);
    auto* node = Run(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    EXPECT_EQ(Choose(node), 0);
}

// A new current path (set by the change task) starts again from its node
// nearest to the enemy, then goes on in its own order; "PreviousPatrolPath"
// follows.
TEST_F(OstrakBTTaskPatrolTest, ChangingThePathRestartsAtItsNearestNode)
{
    auto* node = Run(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    EXPECT_EQ(Choose(node), 0);
    EXPECT_EQ(Choose(node), 1);

    BTTaskOstrakEntityEnemyChangePatrolPath change;
    change.PathName = NameString("Roof");
    EXPECT_EQ(change.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(Board().GetPatrolPath(NameString("CurrentPatrolPath"))->Name.GetTextSafe(), "Roof");
    EXPECT_EQ(Choose(node), 2);
    EXPECT_STREQ(Board().GetPatrolPath(NameString("PreviousPatrolPath"))->Name.GetTextSafe(), "Roof");
    EXPECT_EQ(Choose(node), 0);

    // Back to the yard from near its last node.
    PlaceEnemy(8.0f, 2.0f);
    change.PathName = NameString("Yard");
    change.OnStart(&Context, 0);
    EXPECT_EQ(Choose(node), 2);
    EXPECT_EQ(Choose(node), 0);
}

// Random choices (asked, or forced by the path) stay within the path and
// reach every node; avoiding the previous node never repeats it, and on two
// nodes alternates.
TEST_F(OstrakBTTaskPatrolTest, RandomChoicesStayOnThePathAndCanAvoidTheLastNode)
{
    struct Case
    {
        bool randomNode, forced, avoid;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, false, true}})
    {
        SCOPED_TRACE(testing::Message() << "random " << c.randomNode << " forced " << c.forced << " avoid "
                                        << c.avoid);
        if (Record.Root)
            Record.ReleaseContext(&Context);
        auto* node = new BTTaskOstrakEntityEnemyChoosePatrolNode();
        node->RandomNode = c.randomNode;
        node->AvoidPreviousNode = c.avoid;
        Run(node);
        PathOf("Yard").ForceRandomNode = c.forced;
        std::srand(11);
        std::set<int> seen;
        int previous = -1, repeats = 0;
        for (int i = 0; i < 60; ++i)
        {
            const int index = Choose(node);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 3);
            seen.insert(index);
            repeats += index == previous;
            previous = index;
        }
        EXPECT_EQ(seen.size(), 3u);
        if (c.avoid)
            EXPECT_EQ(repeats, 0);
        else
            EXPECT_GT(repeats, 0) << "a plain random choice may repeat";
    }

    PathOf("Yard").PatrolPathNodeNames.Remove(2);
    auto* node = static_cast<BTTaskOstrakEntityEnemyChoosePatrolNode*>(Record.Root);
    int previous = Choose(node);
    for (int i = 0; i < 10; ++i)
    {
        const int index = Choose(node);
        EXPECT_EQ(index, 1 - previous);
        previous = index;
    }
}

// No current path, a path of no nodes, or a node whose flag is gone: the
// choice fails and leaves the chosen node and the destination as they were.
TEST_F(OstrakBTTaskPatrolTest, AMissingPathOrNodeFailsAndWritesNothing)
{
    auto* node = Run(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    ASSERT_EQ(Choose(node), 0);
    const Vector before = Destination("GoToDestination");

    SetPath("Nowhere");
    EXPECT_EQ(node->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(node->OnStart(&Context, 0), BEHAVIOUR_FAILURE);

    EnemyPatrolPath empty;
    empty.PathName = NameString("Empty");
    Enemy->PatrolPaths.Add(empty);
    SetPath("Empty");
    EXPECT_EQ(node->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    // The yard again, from the start, with its first node deleted: the
    // nearest-node search cannot measure it.
    SetPath("Roof");
    ASSERT_EQ(Choose(node), 2);
    SetPath("Yard");
    gEntityManager.DestroyEntity(PathOf("Yard").PatrolPathNodeNames[0].Node.Get());
    ASSERT_EQ(PathOf("Yard").PatrolPathNodeNames[0].Node.Get(), nullptr);
    const Vector roofNode = Destination("GoToDestination");
    EXPECT_EQ(node->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Destination("GoToDestination").x, roofNode.x);
    EXPECT_NE(roofNode.x, before.x);
    EXPECT_EQ(Board().GetPatrolNode(NameString("NextPatrolNode"))->Node.Get(),
              PathOf("Roof").PatrolPathNodeNames[2].Node.Get());

    // On the enemy's own tree only: a plain character has no patrol.
    Context.Owner = SafePointer<BehaviourTreeEntity>(static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&TreeTemplate, MakeCharacter("Walker", 0.0f), Matrix::ONE, 0)));
    EXPECT_EQ(node->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(node->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
}

// The node branch runs only for its own action (names are case-sensitive)
// and a live node; its item targets are the live item entities among the
// names, one of them saved as the target alone or as the position with the
// tagged action's stop transform.
TEST_F(OstrakBTTaskPatrolTest, TheNodeActionBranchSavesOneOfItsItems)
{
    OstrakItemEntity* crate = MakeItem("Crate", 6.0f, true);
    MakeCharacter("Passer", 7.0f);  // a game entity, not an item
    PatrolPathNodeEntry& entry = PathOf("Yard").PatrolPathNodeNames[1];
    entry.ActionName = NameString("Search");
    for (const char* name : {"Passer", "NoSuchThing", "Crate"})
        entry.ItemTargetsNames.Add(NameString(name));

    auto* choose = Run(new BTTaskOstrakEntityEnemyChoosePatrolNode());
    BTTaskOstrakEntityEnemyExecutePatrolNode execute;
    execute.ActionName = NameString("Search");
    ASSERT_EQ(Choose(choose), 0);
    EXPECT_EQ(execute.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "node 0 has no action";
    ASSERT_EQ(Choose(choose), 1);
    EXPECT_EQ(execute.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    BTTaskOstrakEntityEnemyExecutePatrolNode lower;
    lower.ActionName = NameString("search");
    EXPECT_EQ(lower.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    // The target alone: the destination stays the node's.
    const Vector node_at = Destination("GoToDestination");
    execute.SaveItemTargetAsTarget = true;
    EXPECT_EQ(execute.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), crate);
    EXPECT_EQ(Destination("GoToDestination").x, node_at.x);
    EXPECT_EQ(Board().GetDestination(NameString("GoToDestination"))->TargetEntity, nullptr);

    // The position through the tagged action.
    execute.SaveItemTargetAsTarget = false;
    execute.SaveItemTargetAsPosition = true;
    execute.TargetItemActionTag = NameString("Scavenge");
    EXPECT_EQ(execute.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    AIDestination& destination = *Board().GetDestination(NameString("GoToDestination"));
    ASSERT_NE(destination.Action, nullptr);
    EXPECT_EQ(destination.Action, crate->GetActionWithTag("Scavenge"));
    EXPECT_EQ(destination.TargetEntity, crate);
    const Vector stop = destination.Action->GetUserStopTransform(Enemy).v[3];
    EXPECT_EQ(destination.Transform.v[3].x, stop.x);
    EXPECT_EQ(destination.Transform.v[3].z, stop.z);

    // An action tag the item lacks: the message, no action, the old place.
    destination.Transform.LoadTranslation(Vector(-3.0f, 0.0f, 2.0f, 1.0f));
    execute.TargetItemActionTag = NameString("Climb");
    const std::string log =
        TestSupport::Stderr([&] { EXPECT_EQ(execute.OnStart(&Context, 0), BEHAVIOUR_SUCCESS); });
    EXPECT_NE(log.find("BTTaskOstrakEntityEnemyExecutePatrolNode: Target item has no action with tag:Climb"),
              std::string::npos)
        << log;
    EXPECT_EQ(destination.Action, nullptr);
    EXPECT_EQ(destination.TargetEntity, crate);
    EXPECT_EQ(destination.Transform.v[3].x, -3.0f);

    // A dead node ends the branch.
    gEntityManager.DestroyEntity(entry.Node.Get());
    EXPECT_EQ(execute.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}
}  // namespace
