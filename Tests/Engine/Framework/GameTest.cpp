/*
 * Checks how gGame defers entity operations, paces network steps, keeps its entity lists and
 * converts between screen, world and UI coordinates. Scheduled operations enter
 * ServerDelayedEntities, MoveServerDelayedEntities gives them a due time and passes them to
 * DelayedEntities, and ProcessDelayedEntities runs those that are due. Test entities have Lua
 * classes whose methods append to a global string, so a test reads the order of calls from that
 * text. The tests share gGame, gLua and gNetworkClock, so the fixture's teardown empties the lists
 * and the tests without the fixture undo their own changes to gGame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/Matrix.h"
#include "Core/Timer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/UI/UIScreen.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// An entity whose script class ("GameTest" + its name) writes every call into
// the Lua text "log".
class LoggedEntity : public Entity
{
public:
    explicit LoggedEntity(const char* name) : ClassName(std::string("GameTest") + name) { SetName(name); }
    // The returned pointer refers to ClassName's buffer, so ClassName must not change while a
    // caller still holds it.
    const char* GetLuaClassName() const override { return ClassName.c_str(); }
    // Counts calls instead of setting a flag, so that a repeated initialisation shows up as 2.
    void OnInit() override { ++InitCount; }
    std::string ClassName;
    int InitCount = 0;
};

class GameTest : public testing::Test
{
protected:
    // A fatal failure in here makes GoogleTest skip the test body but still run TearDown, which
    // therefore has to cope with a partly finished setup.
    void SetUp() override
    {
        // Capturing stderr around Init keeps what it prints out of the test output. The captured
        // text is dropped.
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        for (const char* name : {"GameTestA", "GameTestB", "GameTestC", "GameTestD"})
            gLua.RegisterClass(name, "");
        // The Lua loops make one closure per class and method. n and m are fresh locals in each
        // iteration, so class B's OnTick appends "B.OnTick " whatever ran after it. The trailing
        // space separates entries and is part of the strings the tests expect.
        ASSERT_EQ(gLua.Execute("log = ''\n"
                               "for _, n in ipairs({'A', 'B', 'C', 'D'}) do\n"
                               "  local class = _G['GameTest' .. n]\n"
                               "  for _, m in ipairs({'OnTick', 'OnSmoothTick', 'OnNetInit', 'OnNetDestroy', 'OnTornOff'}) do\n"
                               "    class[m] = function(self) log = log .. n .. '.' .. m .. ' ' end\n"
                               "  end\n"
                               "end"),
                  1);
        // The two times differ on purpose: due times are held against the real time of 10 s, while
        // network steps use GetTime(), 0.3 s later.
        gNetworkClock.UpdateAt(10000000, -1, 1.0f);  // real time 10 s, time 10.3 s
        // Tear-offs and in-game creation reach the scripts through the delegate.
        gGame.Delegate = &ScriptDelegate;
    }
    void TearDown() override
    {
        // The flush comes first because leftover operations may still call scripts, which needs
        // both the delegate and the Lua state that are removed below.
        gGame.ProcessDelayedEntities(true);
        gGame.TickEntities.Reset();
        gGame.MPPropsEntities.Reset();
        gGame.MPPropsServerEntities.Reset();
        gGame.AnimatedMeshEntities.Reset();
        gGame.AnimationReplicationEntities.Reset();
        gGame.SetMeshAnimationFunctions(nullptr, nullptr);
        gGame.LastNetworkTime = gGame.LastMPPropsTime = 0;
        // gGame holds a plain pointer to a member of this fixture, so it has to be cleared before
        // the fixture is destroyed.
        gGame.Delegate = nullptr;
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    static std::string Log()
    {
        // Pushes the global onto the Lua stack; the pop below balances it. The text is copied
        // before the pop, since Lua guarantees the character pointer only while the value is on
        // the stack.
        lua_getglobal(gLua.GetState(), "log");
        // lua_tostring gives null for a value that is neither string nor number, and a std::string
        // must not be built from null.
        std::string text = lua_tostring(gLua.GetState(), -1) ? lua_tostring(gLua.GetState(), -1) : "";
        lua_pop(gLua.GetState(), 1);
        return text;
    }
    LuaGameDelegate ScriptDelegate;

    // The default role makes a replicated entity; ENTITYROLE_NONE makes a purely local one. The
    // test has to destroy the result itself unless an operation or a destroyed parent does it.
    static LoggedEntity* Make(const char* name, uint8_t role = ENTITYROLE_AUTHORITY)
    {
        LoggedEntity* e = new LoggedEntity(name);
        e->SetMultiplayerRole(role);
        return e;
    }
};
}  // namespace

TEST_F(GameTest, ThreeOperationsQueuedInOneFrameRunInQueueOrder)
{
    LoggedEntity* a = Make("A");
    LoggedEntity* b = Make("B");
    LoggedEntity* c = Make("C");
    // Raised beforehand so that the test can see the network initialisation clear it again.
    a->RaiseFlags(ENTITYFLAG_DISABLE_UPDATE, false);
    // A non-null id is needed to show that scheduling the destruction already removes it, before
    // the operation itself runs.
    b->SetMultiplayerId(7);

    gGame.ScheduleDelayedEntityOperation(b, DELAYEDENTITYOPERATION_DESTROY);
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
    gGame.ScheduleDelayedEntityOperation(c, DELAYEDENTITYOPERATION_TEAROFF);
    EXPECT_EQ(b->GetMultiplayerId(), uint32_t(NULL_ENTITY_MULTIPLAYER_ID));  // taken away at once
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 3);
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);

    // 9900000 lies before the real time of 10000000, so all three are due in the next pass and
    // only their queue order decides.
    gGame.MoveServerDelayedEntities(9900000);
    ASSERT_EQ(gGame.DelayedEntities.Size(), 3);
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 0);
    for (const DelayedEntityOperation& op : gGame.DelayedEntities)
        EXPECT_EQ(op.DueTime, 9900000);

    gGame.ProcessDelayedEntities(false);
    EXPECT_EQ(Log(), "B.OnNetDestroy A.OnNetInit C.OnTornOff ");
    EXPECT_EQ(a->CheckFlag(ENTITYFLAG_DISABLE_UPDATE), 0u);
    EXPECT_FALSE(c->IsMultiplayerEntity());  // no longer replicated
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    // B is missing here because its DESTROY operation has already removed it.
    a->Destroy();
    c->Destroy();
}

TEST_F(GameTest, OperationsWaitForTheirDueTimeEarlierTimesFirst)
{
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    LoggedEntity* b = Make("B", ENTITYROLE_NONE);
    LoggedEntity* c = Make("C", ENTITYROLE_NONE);
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
    // 10.2 s is past due by the network time of 10.3 s but not by the real time of 10 s. A staying
    // behind in the first pass shows which of the two is compared.
    gGame.MoveServerDelayedEntities(10200000);
    gGame.ScheduleDelayedEntityOperation(b, DELAYEDENTITYOPERATION_NETWORKINIT);
    gGame.ScheduleDelayedEntityOperation(c, DELAYEDENTITYOPERATION_NETWORKINIT);
    // B and C share the due time 9000000 and keep their queue order between themselves, although
    // both overtake A.
    gGame.MoveServerDelayedEntities(9000000);  // an earlier time goes before A

    gGame.ProcessDelayedEntities(false);  // real time 10 s: A is not due
    EXPECT_EQ(Log(), "B.OnNetInit C.OnNetInit ");
    // The ASSERT stops the test if A was run early or lost, as the second half depends on A still
    // waiting.
    ASSERT_EQ(gGame.DelayedEntities.Size(), 1);

    gNetworkClock.UpdateAt(10200000, -1, 1.0f);  // due exactly now
    gGame.ProcessDelayedEntities(false);
    EXPECT_EQ(Log(), "B.OnNetInit C.OnNetInit A.OnNetInit ");
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    for (Entity* e : {a, b, c})
        e->Destroy();
}

TEST_F(GameTest, FlushRunsTheQueuedAndTheNotYetDueOperations)
{
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    LoggedEntity* b = Make("B");
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
    // 50 s against a real time of 10 s: an ordinary pass would leave A waiting.
    gGame.MoveServerDelayedEntities(50000000);  // far in the future
    gGame.ScheduleDelayedEntityOperation(b, DELAYEDENTITYOPERATION_DESTROY);  // still queued

    gGame.ProcessDelayedEntities(true);  // what a scene switch and Game::Close do
    // B was scheduled last yet runs first, because its due time 0 sorts before A's 50000000.
    EXPECT_EQ(Log(), "B.OnNetDestroy A.OnNetInit ");  // the queued ones come in at time 0
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 0);
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    a->Destroy();
}

TEST_F(GameTest, OperationOfAnEntityDestroyedMeanwhileIsDropped)
{
    LoggedEntity* a = Make("A");
    LoggedEntity* b = Make("B", ENTITYROLE_NONE);
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_TEAROFF);
    gGame.ScheduleDelayedEntityOperation(b, DELAYEDENTITYOPERATION_NETWORKINIT);
    gGame.MoveServerDelayedEntities(0);
    // The pending tear-off does not keep A alive. Its entry stays in the list and is discarded
    // when the pass reaches it.
    a->Destroy();
    EXPECT_EQ(Log(), "A.OnNetDestroy ");

    gGame.ProcessDelayedEntities(false);
    // A.OnTornOff is absent, and B's operation behind the dropped entry still runs.
    EXPECT_EQ(Log(), "A.OnNetDestroy B.OnNetInit ");
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    b->Destroy();
}

TEST_F(GameTest, TearOffTakesReplicatedChildrenFirstDeepestFirst)
{
    // A -> B -> C are replicated; D under A is not.
    LoggedEntity* a = Make("A");
    LoggedEntity* b = Make("B");
    LoggedEntity* c = Make("C");
    LoggedEntity* d = Make("D", ENTITYROLE_NONE);
    a->AddChild(b);
    a->AddChild(d);
    b->AddChild(c);
    // Only A's tear-off is needed to reach B and C, as it walks down the replicated children
    // before handling A itself.
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_TEAROFF);
    gGame.ScheduleDelayedEntityOperation(c, DELAYEDENTITYOPERATION_TEAROFF);  // pending: dropped by A's
    gGame.ScheduleDelayedEntityOperation(d, DELAYEDENTITYOPERATION_NETWORKINIT);
    gGame.MoveServerDelayedEntities(0);

    gGame.ProcessDelayedEntities(false);
    // C appears once although it had an operation of its own. D is not replicated, so the tear-off
    // passes it by and its separate initialisation still runs.
    EXPECT_EQ(Log(), "C.OnTornOff B.OnTornOff A.OnTornOff D.OnNetInit ");
    for (Entity* e : {a, b, c})
        EXPECT_FALSE(e->IsMultiplayerEntity());
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    a->Destroy();  // takes its children with it
}

TEST_F(GameTest, NetworkStepCountsPeriodsLimitedByStepsUnlessTheBacklogIsLong)
{
    // One row is one call of RunNetworkStep. The rows imply a period of 100000 microseconds:
    // 300000 is three whole periods and 50000 is less than one.
    struct Case
    {
        int64_t backlog;  // microseconds behind the network clock
        // Upper limit on the periods taken from the backlog, not a demand: with 5 steps and a
        // backlog of 300000 only three periods are used. Zero steps also rules out the catch-up,
        // even though 450000 exceeds the 300000 limit.
        uint32_t steps;
        // Distance to the clock after the call. For 550000 with 2 steps: 550000 - 200000 = 350000,
        // which reaches 300000, so three more periods go and 50000 is left.
        int64_t remaining;
        bool stepped;
    };
    const Case cases[] = {
        {550000, 2, 50000, true},    // 2 periods, then 3 more: 0.35 s is at least 0.3 s
        {450000, 2, 250000, true},   // 2 periods; 0.25 s stays as backlog
        {450000, 0, 450000, false},  // no fixed step, no period
        {50000, 3, 50000, false},    // less than one period
        {-70000, 1, 0, false},       // later than the clock: pulled back to it
        {300000, 5, 0, true},        // three whole periods
    };
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    const int64_t t = gNetworkClock.GetTime();
    for (const Case& c : cases)
    {
        gGame.LastNetworkTime = t - c.backlog;
        // Set to 0 so that the check below can tell a step, which stores t, from a call that did
        // not step.
        gGame.LastMPPropsTime = 0;
        // This operation serves as a probe: it moves to DelayedEntities only if the call really
        // stepped. Several periods in one call still move it once.
        gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
        gGame.RunNetworkStep(c.steps);
        EXPECT_EQ(t - gGame.LastNetworkTime, c.remaining) << c.backlog << " " << c.steps;
        EXPECT_EQ(gGame.DelayedEntities.Size(), c.stepped ? 1 : 0) << c.backlog << " " << c.steps;
        // The size is tested again because EXPECT_EQ does not stop the test, and element 0 must
        // not be read from an empty list.
        if (c.stepped && gGame.DelayedEntities.Size() == 1)
        {
            EXPECT_EQ(gGame.DelayedEntities[0].DueTime, t);
        }
        EXPECT_EQ(gGame.LastMPPropsTime, c.stepped ? t : 0);
        // A flush is needed: a moved operation is due at 10.3 s, after the real time of 10 s, and
        // one that was not moved is still queued. Either would spoil the next row's count.
        gGame.ProcessDelayedEntities(true);
    }
    a->Destroy();
}

TEST_F(GameTest, TickListCallsEachEntityOnceAndForgetsTheGone)
{
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    LoggedEntity* b = Make("B", ENTITYROLE_NONE);
    gGame.RegisterTickEntity(a);
    gGame.RegisterTickEntity(b);
    gGame.RegisterTickEntity(a);  // already listed
    gGame.CallEntitiesOnTick();
    EXPECT_EQ(Log(), "A.OnTick B.OnTick ");

    gGame.UnregisterTickEntity(a);
    // Unregistering only empties the entry and leaves the size alone; the next pass over the list
    // removes it.
    EXPECT_EQ(gGame.TickEntities.Size(), 2);  // an empty reference until the next pass
    gGame.CallEntitiesOnSmoothTick();
    EXPECT_EQ(Log(), "A.OnTick B.OnTick B.OnSmoothTick ");
    EXPECT_EQ(gGame.TickEntities.Size(), 1);

    // B is destroyed without being unregistered, so this covers the other way an entry can become
    // empty.
    b->Destroy();
    gGame.CallEntitiesOnTick();
    EXPECT_EQ(gGame.TickEntities.Size(), 0);
    a->Destroy();
}

TEST_F(GameTest, ReplicatedPropertyListsHoldAnEntityOnce)
{
    LoggedEntity* a = Make("A");
    // Passing true enters the entity in the authority's list as well as in the common one.
    gGame.RegisterMPPropsEntity(a, true);
    gGame.RegisterMPPropsEntity(a, true);
    EXPECT_EQ(gGame.MPPropsEntities.Size(), 1);
    EXPECT_EQ(gGame.MPPropsServerEntities.Size(), 1);

    // Nothing received is left to apply: the entity leaves the list.
    gGame.TickMPPropsEntities();
    EXPECT_EQ(gGame.MPPropsEntities.Size(), 0);
    gGame.CollectMPPropsServerEntities(1000, 900);
    EXPECT_EQ(gGame.MPPropsServerEntities.Size(), 0);
    gGame.RegisterMPPropsEntity(a, true);  // the marks were cleared: listed again
    EXPECT_EQ(gGame.MPPropsServerEntities.Size(), 1);
    // Destroyed while still listed: the next pass has to drop the entry without using the entity.
    a->Destroy();
    gGame.TickMPPropsEntities();
    EXPECT_EQ(gGame.MPPropsEntities.Size(), 0);
}

// The list is emptied by every step and filled by the next: each entity is
// listed once, in the order of the step's registrations, whatever order the
// step before had; a destroyed entity's old place names nothing.
TEST_F(GameTest, ReplicatedListEmptiedAndRefilledHoldsEachEntityOnce)
{
    std::vector<LoggedEntity*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(Make("E"));
    for (int step = 0; step < 3; ++step)
    {
        for (int i = 0; i < 100; ++i)
        {
            // Even steps register 0 to 99 and odd steps 99 to 0, so in step 1 the first entry is
            // made[99]. A position remembered from the previous step would therefore point at a
            // different entity.
            LoggedEntity* e = made[step % 2 ? 99 - i : i];
            gGame.RegisterMPPropsEntity(e, false);
            gGame.RegisterMPPropsEntity(e, false);
        }
        ASSERT_EQ(gGame.MPPropsEntities.Size(), 100) << "step " << step;
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(gGame.MPPropsEntities[i].Get(), made[step % 2 ? 99 - i : i]) << "step " << step;
        gGame.TickMPPropsEntities();  // nothing to apply: every entity leaves
        ASSERT_EQ(gGame.MPPropsEntities.Size(), 0);
    }
    gGame.RegisterMPPropsEntity(made[0], false);
    // Leaves a dead entry at index 0, which is why the list below has size 2 and the new entity
    // sits at index 1.
    made[0]->Destroy();
    LoggedEntity* next = Make("F");
    gGame.RegisterMPPropsEntity(next, false);
    gGame.RegisterMPPropsEntity(next, false);
    EXPECT_EQ(gGame.MPPropsEntities.Size(), 2);
    EXPECT_EQ(gGame.MPPropsEntities[1].Get(), next);
    next->Destroy();
    // Starts at 1 because made[0] is already destroyed.
    for (int i = 1; i < 100; ++i)
        made[i]->Destroy();
}

namespace
{
// Lives at namespace scope because the callbacks below capture nothing and have no other way to
// reach it.
std::vector<std::string> gAnimated;
}

TEST_F(GameTest, MeshesAnimateThroughTheMeshSystemOncePerPass)
{
    // The list outlives a test run, so entries from a repeated run have to go first.
    gAnimated.clear();
    gGame.SetMeshAnimationFunctions([](Entity* e) { gAnimated.push_back(std::string("animate ") + e->GetNameText()); },
                                    [](Entity* e) { gAnimated.push_back(std::string("send ") + e->GetNameText()); });
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    LoggedEntity* b = Make("B", ENTITYROLE_NONE);
    gGame.RegisterAnimatedMesh(a);
    gGame.RegisterAnimatedMesh(a);
    gGame.RegisterAnimatedMesh(b);
    gGame.UnregisterAnimatedMesh(b);
    // B has just left the animation list and joins only the replication list, which shows that the
    // two are independent.
    gGame.RegisterAnimationReplication(b);
    gGame.AnimateMeshes();
    gGame.ReplicateAnimations();
    // A was registered twice but animates once.
    EXPECT_EQ(gAnimated, (std::vector<std::string>{"animate A", "send B"}));
    EXPECT_EQ(gGame.AnimatedMeshEntities.Size(), 1);
    gGame.UnregisterAnimationReplication(b);
    gGame.ReplicateAnimations();
    EXPECT_EQ(gGame.AnimationReplicationEntities.Size(), 0);
    a->Destroy();
    b->Destroy();
}

TEST_F(GameTest, InitEntitiesSkipsEntitiesThatAskForNoInitialisation)
{
    LoggedEntity* plain = Make("A", ENTITYROLE_NONE);
    LoggedEntity* noInit = Make("B", ENTITYROLE_NONE);
    LoggedEntity* compound = Make("C", ENTITYROLE_NONE);
    noInit->RaiseFlags(ENTITYFLAG_NOINITIALIZATION, false);
    compound->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    gGame.InitEntities(0);
    EXPECT_EQ(plain->InitCount, 1);
    EXPECT_EQ(noInit->InitCount, 0);
    EXPECT_EQ(compound->InitCount, 0);
    // Entities without a template are loaded on clients too: none is deleted.
    gGame.InitEntities(NEWSCENEREQUEST_MULTIPLAYER_CLIENT);
    // The count reaches 2 because InitEntities calls OnInit again on an entity it has initialised
    // before.
    EXPECT_EQ(plain->InitCount, 2);
    for (Entity* e : {plain, noInit, compound})
        e->Destroy();
}

namespace
{
// A camera away from the origin, turned, with a near plane that is not 1.
void PlaceCamera(GameCameraController& camera)
{
    camera.Position = Vector(10.0f, 5.0f, -20.0f, 1.0f);
    camera.Rotation.LoadYRotation(30.0f);
    camera.FOV = 60.0f;
    camera.zNear = 0.5f;
    camera.zFar = 500.0f;
    // Submitted after all the values above are set, so the tests work with the complete placement.
    camera.Submit(true);
}

// Compares w as well, which tells a position (w = 1) from a direction (w = 0). The tolerance is
// absolute and applies to each component.
void ExpectNear(const Vector& a, const Vector& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}
}  // namespace

TEST(GameCoordinatesTest, WithoutACameraTheDefaultsAreReturned)
{
    // The defaults below apply only without a camera, so a controller left behind by another test
    // ends this one at once.
    ASSERT_EQ(gGame.CameraController, nullptr);
    Vector origin, direction, point;
    gGame.ScreenPointToWorld(Vector(0.3f, 0.7f, 0.0f, 0.0f), origin, direction);
    ExpectNear(origin, Vector(0.0f, 0.0f, 0.0f, 1.0f));
    ExpectNear(direction, Vector(0.0f, 0.0f, 1.0f, 0.0f));
    gGame.WorldPositionToScreenPoint(Vector(1.0f, 2.0f, 3.0f, 1.0f), point);
    ExpectNear(point, Vector(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(gGame.UIPointToScreenPoint(Vector(), point));
    EXPECT_FALSE(gGame.ScreenPointToUIPoint(Vector(), point));
    EXPECT_FALSE(gGame.WorldPositionToUIPoint(Vector(), point));
}

TEST(GameCoordinatesTest, ScreenCentreLooksAlongTheCameraAndPointsRoundTrip)
{
    GameCameraController camera(1280, 720);
    PlaceCamera(camera);
    // The camera is a local object, so the pointer is set back to null at the end of the test.
    gGame.CameraController = &camera;

    Vector origin, direction;
    gGame.ScreenPointToWorld(Vector(0.5f, 0.5f, 0.0f, 0.0f), origin, direction);
    // The ray starts at the camera position itself, not at a point on the near plane 0.5 in front
    // of it.
    ExpectNear(origin, Vector(10.0f, 5.0f, -20.0f, 1.0f));
    // Row 2 of the inverse view matrix is the camera's forward axis in world space. It is scaled
    // to length 1 to match the returned direction.
    Vector forward = camera.GetInvViewMatrix().v[2];
    forward.Mul(1.0f / forward.Length());
    ExpectNear(direction, forward);

    // A screen point below the centre meets the ground y = 0 in front of the camera.
    const Vector screen(0.5f, 0.9f, 0.0f, 0.0f);
    Vector ground, back;
    // The camera stands at height 5 and is turned only about the vertical axis, so its horizon is
    // at screen y = 0.5. Screen y grows downwards: 0.9 hits the ground, 0.1 points at the sky.
    ASSERT_TRUE(gGame.LoadScreenPointProjectedOnWorldPlane(screen, Vector(0.0f, 1.0f, 0.0f, 0.0f), ground));
    EXPECT_NEAR(ground.y, 0.0f, 1e-3f);
    gGame.WorldPositionToScreenPoint(ground, back);
    ExpectNear(back, Vector(0.5f, 0.9f, 0.0f, 1.0f));
    // Above the horizon the ray never meets the ground.
    EXPECT_FALSE(gGame.LoadScreenPointProjectedOnWorldPlane(Vector(0.5f, 0.1f, 0.0f, 0.0f),
                                                            Vector(0.0f, 1.0f, 0.0f, 0.0f), ground));
    gGame.CameraController = nullptr;
}

TEST(GameCoordinatesTest, UIConversionsUseTheTopScreen)
{
    UIScreen screen;
    gGame.ScreenStack.PushScreen(&screen);
    Vector point;
    ASSERT_TRUE(gGame.UIPointToScreenPoint(Vector(640.0f, 180.0f, 0.0f, 1.0f), point));
    // 640 / 1280 = 0.5 and 180 / 720 = 0.25: UI points are in units of the screen's size, screen
    // points are fractions of it.
    ExpectNear(point, Vector(0.5f, 0.25f, 0.0f, 1.0f));
    // The same vector is input and output, so the conversion may not overwrite a component it
    // still has to read.
    ASSERT_TRUE(gGame.ScreenPointToUIPoint(point, point));
    ExpectNear(point, Vector(640.0f, 180.0f, 0.0f, 1.0f));
    EXPECT_FALSE(gGame.WorldPositionToUIPoint(Vector(), point));  // no camera
    // The stack holds a pointer to the local screen, which has to be taken off before it goes out
    // of scope.
    gGame.ScreenStack.Clear(false);
}

TEST_F(GameTest, AGameDestroyedWithOperationsLeftReportsThem)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"DelayedEntities.Size() == 0", "ServerDelayedEntities.Size() == 0"};
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    testing::internal::CaptureStderr();
    {
        // The inner block ends the Game's life while stderr is still captured, so the reports from
        // its destructor land in the text examined below.
        Game game;
        game.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
        game.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
        // Moves the first two operations on; the third is scheduled afterwards and stays queued.
        // Both lists are thus non-empty when the Game is destroyed.
        game.MoveServerDelayedEntities(5);
        game.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("ServerDelayedEntities.Size() == 0"), std::string::npos);
    EXPECT_NE(errors.find("DelayedEntities.Size() == 0"), std::string::npos);
    EXPECT_EQ(Log(), "");  // nothing ran
    a->Destroy();
}

namespace
{
// Frame-time commands (18) waiting in the engine's command queue; consumes them.
int CountFramesPosted(MultiplayerEngine& session)
{
    // Drains the queue completely, whatever the command types, so a second call counts only what
    // was posted since the first.
    int n = 0;
    MessageQueue& commands = session.GetCommandQueue();
    while (commands.BeginRead())
    {
        // The comparison adds 1 for a match and 0 otherwise.
        n += commands.GetReadType() == MPCOMMAND_FRAME_TIME;
        commands.EndRead();
    }
    return n;
}

// Queues an event the engine ignores; its consumption shows a message pass.
void QueueIgnoredEvent(MultiplayerEngine& session)
{
    session.GetEventQueue().BeginWrite(5, 0);
    session.GetEventQueue().EndWrite();
}
}  // namespace

TEST_F(GameTest, AClientNeitherCollectsNorMovesButTheSessionIsStepped)
{
    LoggedEntity* a = Make("A", ENTITYROLE_NONE);
    gGame.ScheduleDelayedEntityOperation(a, DELAYEDENTITYOPERATION_NETWORKINIT);  // queued while authority
    gGame.RegisterMPPropsEntity(a, true);
    MultiplayerEngine session(nullptr);  // no worker: commands stay queued
    session.Mode = 2;                    // a client
    // From here gGame acts as a client. The operation and the property entry above were made
    // before this, so they exist although a client would not process them.
    gMultiplayerEngine = &session;

    gGame.RegisterMPPropsEntity(a, true);  // a client keeps no authority list
    // 200000 microseconds are two whole periods, and the limit of 2 steps lets both count.
    gGame.LastNetworkTime = gNetworkClock.GetTime() - 200000;
    QueueIgnoredEvent(session);
    gGame.RunNetworkStep(2);
    // One command is posted for the call, not one for each of the two periods.
    EXPECT_EQ(CountFramesPosted(session), 1);
    EXPECT_TRUE(session.GetEventQueue().IsEmpty());
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 1);
    EXPECT_EQ(gGame.MPPropsServerEntities.Size(), 1);
    QueueIgnoredEvent(session);
    gGame.RunNetworkStep(0);  // no period: only the messages
    EXPECT_EQ(CountFramesPosted(session), 0);
    EXPECT_TRUE(session.GetEventQueue().IsEmpty());
    // Even a flush does not move the server queue on a client, in contrast to the flush with
    // authority further down.
    gGame.ProcessDelayedEntities(true);  // the queued operation stays queued
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 1);
    EXPECT_EQ(Log(), "");

    // The session is a local object, so the global pointer is cleared before it goes out of scope.
    // Without it gGame has authority again, and the next flush runs the operation that had been
    // waiting.
    gMultiplayerEngine = nullptr;
    gGame.ProcessDelayedEntities(true);
    EXPECT_EQ(Log(), "A.OnNetInit ");
    a->Destroy();
}
