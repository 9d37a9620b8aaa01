// The animation state graph: states built from the definition text, the
// shortest chain of transitions to a requested state played one animation
// after the other on the sample sentry, and the requests that play in place,
// do nothing or are refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshAnimationGraphEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Tests/Engine/Meshes/MeshFixtures.h"

namespace
{
std::vector<std::string> StateNames(const MeshAnimationGraphTemplate& graph)
{
    std::vector<std::string> names;
    for (const MeshAnimationGraphState& s : graph.GetStates())
        names.push_back(s.Name.GetTextSafe());
    return names;
}
}  // namespace

TEST(MeshAnimationGraphTemplateTest, TheDefinitionGivesStatesInOrderOfFirstMention)
{
    struct Row
    {
        const char* definition;
        std::vector<std::string> states;
        int transitionsOfFirst;
    };
    const std::string longWord(256, 'x');
    const std::string longLine = "idle " + longWord + " anim\nidle walk idle_to_walk";
    const Row rows[] = {
        {"idle walk idle_to_walk\nwalk run walk_to_run", {"idle", "walk", "run"}, 1},
        {"idle walk a\nidle run b extra words\n\n  walk\tidle c\r\n", {"idle", "walk", "run"}, 2},
        {"idle walk\nwalk run walk_to_run", {"walk", "run"}, 1},  // two words: skipped
        {"", {}, 0},
        {longLine.c_str(), {"idle", "walk"}, 1},  // a word past 255 characters: the line is skipped
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.definition);
        MeshAnimationGraphTemplate graph;
        testing::internal::CaptureStderr();
        graph.SetDefinition(row.definition);
        GameConsole::Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(StateNames(graph), row.states);
        if (!row.states.empty())
            EXPECT_EQ(graph.GetStates()[0].Transitions.Size(), row.transitionsOfFirst);
        if (row.definition == longLine.c_str())
            EXPECT_NE(log.find("Animation graph definition line 1 ignored"), std::string::npos) << log;
    }
    // Destinations resolve to their state's index.
    MeshAnimationGraphTemplate graph;
    graph.SetDefinition("idle walk idle_to_walk\nwalk run walk_to_run\nrun idle stop");
    EXPECT_EQ(graph.GetStates()[0].Transitions[0].ToStateIndex, 1);
    EXPECT_EQ(graph.GetStates()[1].Transitions[0].ToStateIndex, 2);
    EXPECT_EQ(graph.GetStates()[2].Transitions[0].ToStateIndex, 0);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// A graph entity driving a mesh entity of a sample mesh, stepped by hand.
class SampleMeshGraphTest : public MeshFixtures::SampleTemplates
{
protected:
    // The mesh (named meshName) with its animations loaded, driven through
    // the graph template.
    void Bind(const char* meshPath, const char* meshName, EntityTemplate* graph)
    {
        mesh = Load(meshPath, log);
        ASSERT_NE(mesh, nullptr) << log;
        testing::internal::CaptureStderr();
        mesh->LoadAnimationResources(true);
        log = testing::internal::GetCapturedStderr();
        SavedClock = gGame.GameTimer;
        Mesh.SetTemplate(mesh, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        Mesh.SetName(meshName);
        Entity.SetTemplate(graph, ENTITYCREATION_NOGUIDGENERATION | ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        Entity.SetControlledMesh(&Mesh);
    }
    void TearDown() override
    {
        // The mesh's animations hold the sample template: they go first.
        EntityHolder.reset();
        MeshHolder.reset();
        gGame.GameTimer = SavedClock;
        SampleTemplates::TearDown();
    }
    // Runs f and returns the console's output.
    template <class F>
    std::string Output(F f)
    {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        f();
        GameConsole::Flush();
        return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    }
    void Step(float seconds)
    {
        gGame.GameTimer.Tick(seconds);
        Mesh.GetHierarchyState()->Invalidate();
        Mesh.Animate();
    }

    MeshTemplate* mesh = nullptr;
    std::string log;
    GameTimer SavedClock;
    std::unique_ptr<MeshEntity> MeshHolder{new MeshEntity()};
    std::unique_ptr<MeshAnimationGraphEntity> EntityHolder{new MeshAnimationGraphEntity()};
    MeshEntity& Mesh = *MeshHolder;
    MeshAnimationGraphEntity& Entity = *EntityHolder;
};

// A graph over the sentry's two animations: idle -> walk by "idle",
// walk -> run by "patrol", and a state "lost" no transition reaches.
class AnimationGraphSentryTest : public SampleMeshGraphTest
{
protected:
    void SetUp() override
    {
        SampleTemplates::SetUp();
        Graph.SetDefinition("idle walk idle\nwalk run patrol\nlost idle idle");
        Bind("Chars/Sentry", "Sentry", &Graph);
        Entity.SetName("Gait");
    }
    // The animations on the mesh's root node that are not fading out.
    std::vector<std::string> Playing() const
    {
        std::vector<std::string> names;
        for (const SafePointer<BaseAnimation>& p : Mesh.GetHierarchyState()->GetNodeAnimations(0))
            if (auto* a = dynamic_cast<CurveAnimation*>(p.Get()))
                if (!a->CheckStateFlag(BAFLAG_STOPPING))
                    names.push_back(a->GetName().GetTextSafe());
        return names;
    }
    // Outlives the graph entity, which TearDown ends first.
    MeshAnimationGraphTemplate Graph;
};
}  // namespace

TEST_F(AnimationGraphSentryTest, AChainPlaysEachTransitionWhenThePreviousFinishes)
{
    // No state yet: the animation plays and its state is entered.
    Output([&] { Entity.StartAnimation("idle", "idle"); });
    EXPECT_STREQ(Entity.GetCurrentState().GetTextSafe(), "idle");
    EXPECT_EQ(Playing(), std::vector<std::string>({"idle"}));

    const std::string queued = Output([&] { Entity.StartAnimation("unused", "run"); });
    const size_t head = queued.find("Animation graph state queue:");
    const size_t walk = queued.find("walk", head);
    const size_t run = queued.find("run", walk);
    ASSERT_NE(head, std::string::npos) << queued;
    EXPECT_NE(walk, std::string::npos) << queued;
    EXPECT_NE(run, std::string::npos) << queued;
    EXPECT_NE(queued.find("Starting transition animation idle for mesh Sentry"), std::string::npos) << queued;
    EXPECT_EQ(queued.find("unused"), std::string::npos) << queued;
    EXPECT_STREQ(Entity.GetCurrentState().GetTextSafe(), "walk");
    EXPECT_EQ(Playing(), std::vector<std::string>({"idle"}));
    ASSERT_EQ(Entity.GetQueue().Size(), 1);

    // The transition lasts 1 s and reports finishing 0.3 s before its end;
    // then the next one starts.
    std::string later = Output([&] { Step(0.5f); });
    EXPECT_EQ(later.find("Starting transition"), std::string::npos) << later;
    EXPECT_EQ(Playing(), std::vector<std::string>({"idle"}));
    later = Output([&] { Step(0.3f); });
    EXPECT_NE(later.find("Starting transition animation patrol for mesh Sentry"), std::string::npos) << later;
    EXPECT_STREQ(Entity.GetCurrentState().GetTextSafe(), "run");
    EXPECT_EQ(Entity.GetQueue().Size(), 0);
    EXPECT_EQ(Playing(), std::vector<std::string>({"patrol"}));
    while (::Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}

TEST_F(AnimationGraphSentryTest, RequestsThatPlayInPlaceDoNothingOrAreRefused)
{
    Output([&] { Entity.StartAnimation("idle", "walk"); });
    ASSERT_STREQ(Entity.GetCurrentState().GetTextSafe(), "walk");
    struct Row
    {
        const char* animation;
        const char* state;
        const char* printed;  // null: nothing at all
        const char* stateAfter;
        size_t playing;
    };
    const Row rows[] = {
        // The current state replays its animation.
        {"idle", "walk", "", "walk", 2},
        // No path from walk to lost: nothing happens, nothing is printed.
        {"idle", "lost", nullptr, "walk", 2},
        {"idle", "flying", "Undefined animation state flying in entity Gait", "walk", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.state);
        const std::string printed = Output([&] { Entity.StartAnimation(row.animation, row.state); });
        if (row.printed)
            EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        else
            EXPECT_EQ(printed, "");
        EXPECT_STREQ(Entity.GetCurrentState().GetTextSafe(), row.stateAfter);
        EXPECT_EQ(Mesh.GetHierarchyState()->GetNodeAnimations(0).Size(), int(row.playing));
    }
    while (::Entity* lamp = gEntityManager.FindEntityByName("HandLamp"))
        gEntityManager.DestroyEntity(lamp);
}
#endif

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The sample's meal graph as compiled, driving the family's body.
class MealGraphTest : public SampleMeshGraphTest
{
protected:
    void SetUp() override
    {
        SampleTemplates::SetUp();
        testing::internal::CaptureStderr();
        EntityTemplate* t = gTemplateManager.FindTemplateByName("Chars/DwellerMealGraph", true);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetType(), uint32_t(ENTITY_ANIMATIONGRAPH));
        graph = static_cast<MeshAnimationGraphTemplate*>(t);
        Bind("Chars/DwellerBody", "Body", graph);
    }
    // Steps the body's clock and returns the height of its head's node.
    float HeadAfter(float seconds)
    {
        Step(seconds);
        const int32_t head = mesh->GetHierarchy(0)->FindNode(NameString("head"));
        return Mesh.GetLocalHierarchyPosition(head).v[3].z;
    }

    MeshAnimationGraphTemplate* graph = nullptr;
};
}  // namespace

// Stand, kneel and eat, each step played by one of the body's own
// animations; asked to eat while standing, the body kneels first and its
// head comes down by the hips' drop (0.45 of the figure's 0.9 hip height).
TEST_F(MealGraphTest, StandingTheBodyKneelsBeforeItEatsAndItsHeadComesDown)
{
    const DynArray<MeshAnimationGraphState>& states = graph->GetStates();
    ASSERT_EQ(states.Size(), 3);
    const char* const names[] = {"stand", "kneel", "eat"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(states[i].Name.GetTextSafe(), names[i]);
        ASSERT_EQ(states[i].Transitions.Size(), 1);
        EXPECT_EQ(states[i].Transitions[0].ToStateIndex, (i + 1) % 3);
        EXPECT_GE(mesh->FindAnimation(states[i].Transitions[0].Animation.GetTextSafe(), nullptr), 0)
            << states[i].Transitions[0].Animation.GetTextSafe();
    }

    Output([&] { Entity.StartAnimation("idle", "stand"); });
    const float standing = HeadAfter(0.1f);
    const std::string queued = Output([&] { Entity.StartAnimation("eat", "eat"); });
    const size_t head = queued.find("Animation graph state queue:\nkneel\neat\n");
    EXPECT_NE(head, std::string::npos) << queued;
    EXPECT_NE(queued.find("Starting transition animation stand-to-kneel for mesh Body"), std::string::npos) << queued;
    // The kneel (0.5 s) reports finishing 0.3 s before its end; the hand
    // then goes to the mouth (0.4 s), ending low.
    const std::string next = Output([&] { HeadAfter(0.25f); });
    EXPECT_NE(next.find("Starting transition animation kneel-to-eat for mesh Body"), std::string::npos) << next;
    EXPECT_STREQ(Entity.GetCurrentState().GetTextSafe(), "eat");
    const float eating = HeadAfter(0.5f);
    EXPECT_NEAR(standing - eating, 0.45f, 0.02f) << standing << " " << eating;
}
#endif
