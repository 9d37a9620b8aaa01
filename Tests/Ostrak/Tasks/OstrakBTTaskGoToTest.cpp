/*
 * Ticks the go-to and chase tasks, and the decorators that admit move orders, attack orders and
 * sighted enemies, against a scripted movement component. A test builds a small tree on one
 * character, writes orders or targets into that character's blackboard, ticks, and then reads back
 * the status, the requests the fake stored and the blackboard records. Decorators stage their
 * choice in the "Condition..." records while deciding, and the running branch works from
 * "AttackTarget" and "GoToDestination". Because the records are shared, the order of writes and
 * ticks matters in each test, and many steps rely on what the previous tick left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Engine/Behaviour/BehaviourTreeComposites.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
using TestSupport::Stderr;

// Stands in for the movement component: keeps the go-to requests it gets,
// finds a path or not, walks while told to, and moves the chased target.
class FakeMover : public OstrakComponent
{
public:
    FakeMover()
    {
        // These four ids are the ones HandleEvent has a case for; keep the list and the switch in
        // step when adding an event.
        for (uint32_t id : {OSTRAK_EVENT_GOTOCELL, OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE,
                            OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION})
            EventList.Add(id);
    }
    const char* GetClassName() const override { return "FakeMover"; }
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void* result) override
    {
        switch (id)
        {
        case OSTRAK_EVENT_GOTOCELL:
        {
            MovementRequest* request = static_cast<MovementRequest*>(data);
            // The answer goes into the caller's record before the copy is stored, so the task and
            // the stored request both carry PathFound. The forced-destination test depends on this
            // when it reads PathFound back from the blackboard.
            request->PathFound = FindsPath ? 1 : 0;
            Requests.push_back(*request);
            // A refused request leaves Moving false, so the next movement query answers "not
            // moving". That lets a task whose path was not found end in the tick it started.
            Moving = FindsPath;
            return;
        }
        case OSTRAK_EVENT_ISDURINGMOVEMENT:
            static_cast<IsDuringMovementAnswer*>(result)->Moving = Moving ? 1 : 0;
            return;
        case OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE:
            // Only counts the request and reports StopsAtOnce; Moving stays as it was, so a test
            // that wants the walk to end must clear it itself.
            ++Stops;
            static_cast<OstrakStopRecord*>(data)->StoppedAtOnce = StopsAtOnce ? 1 : 0;
            return;
        case OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION:
            // Adds to the position already in the query instead of replacing it: a target at x 5.0
            // with StopAhead 0.5 is answered as 5.5.
            static_cast<OstrakStopPositionQuery*>(data)->Position.x += StopAhead;
            return;
        default:
            return;
        }
    }

    std::vector<MovementRequest> Requests;
    bool FindsPath = true;
    bool Moving = false;
    bool StopsAtOnce = false;
    int Stops = 0;
    float StopAhead = 0.0f;
};

// Gives each test a character at x 1 with a FakeMover and an empty tree record. The test
// configures its node, passes it to Build once, and may go on changing the node's properties
// between ticks.
class OstrakBTTaskGoToTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Character = MakeCharacter("Walker", 1.0f);
        Mover = new FakeMover();
        Character->GetHost().AddComponent(Mover);
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Character, Matrix::ONE, 0));
        // The owner is the tasks' way from the context back to the character: the tree entity was
        // created with Character as its parent. It is set here so that tests calling a task
        // directly, without Build, have it too.
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
    }
    void TearDown() override
    {
        // Tests that never call Build have no context to release. The release comes first, while
        // the nodes and the scene entities they may refer to still exist.
        if (Built)
            Record.ReleaseContext(&Context);
        // Record is a member and outlives this method, so its root is dropped now, before the base
        // class takes the scene down, and not later in the fixture's destructor.
        Record.Root = nullptr;
        SceneFixture::TearDown();
    }
    // A tree of the one node (and its children).
    void Build(BehaviourNode* task)
    {
        // The root has to be in place before BuildContext, which prepares the context for that
        // tree. Built then tells TearDown that there is something to release.
        Record.Root = task;
        Record.BuildContext(&Context);
        Built = true;
    }
    AIBlackboard& Board() { return Character->GetBlackboard(); }
    void SetDestination(float x, float z)
    {
        AIDestination* d = Board().GetDestination(NameString("GoToDestination"));
        d->Transform.LoadTranslation(Vector(x, 0.0f, z, 1.0f));
        // With no action and no target entity the destination is a bare position. Clearing both
        // also removes whatever an earlier step left in the record.
        d->Action = nullptr;
        d->TargetEntity = nullptr;
    }

    OstrakGameEntity* Character = nullptr;
    FakeMover* Mover = nullptr;
    BehaviourTreeTemplate TreeTemplate;
    MeshTemplate BodyTemplate;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    bool Built = false;
};
}  // namespace

TEST_F(OstrakBTTaskGoToTest, TheRequestFollowsThePropertiesAndTheirBindings)
{
    // DoorMode picks the base value 7, 16 or 56, and UnlockLockedDoors adds 512 to it: 56 + 512 =
    // 568 for mode 2 and 7 + 512 = 519 for mode 0.
    const struct
    {
        uint32_t DoorMode;
        bool Unlock;
        uint32_t Expected;
    } doors[] = {{0, false, 7}, {1, false, 16}, {2, false, 56}, {2, true, 568}, {0, true, 519}};
    for (const auto& c : doors)
    {
        // A fresh task for each row keeps one row's settings out of the next. FillMovementRequest
        // needs only the context, so no tree is built.
        BTTaskOstrakEntityGoTo task;
        task.DoorMode = c.DoorMode;
        task.UnlockLockedDoors = c.Unlock;
        MovementRequest request;
        EXPECT_EQ(task.FillMovementRequest(request, &Context, 0), BTTaskOstrakEntityGoTo::REQUEST_READY);
        EXPECT_EQ(request.DoorMode, c.Expected) << c.DoorMode << " " << c.Unlock;
    }

    BTTaskOstrakEntityGoTo task;
    SetDestination(4.0f, 2.0f);
    // The single tag and the additional list end up in one list in the request, the single tag
    // first and the others in the order they were added: Busy, Guard, Door.
    task.IgnoreWalkingNodeEntityTag = NameString("Busy");
    task.AdditionalIgnoreWalkingNodeEntityTags.Add(NameString("Guard"));
    task.AdditionalIgnoreWalkingNodeEntityTags.Add(NameString("Door"));
    task.SkipActionExecution = true;
    task.DistanceToStop = 1.5f;
    // "Move Mode" bound to a speaker value given by its name.
    auto* listener = new BehaviourTreePropertyListener();
    // The listener links three things: the task, the property's bindable name and the speaker
    // value's name. The property itself is never set here, so the MoveMode 1 expected below can
    // only come from "Run" being looked up under "Gait".
    listener->Owner = &task;
    listener->Property = NameString("Move Mode");
    listener->Listener = NameString("Gait");
    task.Listeners.Add(listener);
    BehaviourTreeSpeakerValues speakers;
    speakers.Set(NameString("Gait"), NameString("Run"));
    Context.ActiveSpeakers = &speakers;

    MovementRequest request;
    ASSERT_EQ(task.FillMovementRequest(request, &Context, 0), BTTaskOstrakEntityGoTo::REQUEST_READY);
    // speakers is a local while Context belongs to the fixture and is used again in TearDown, so
    // the pointer must not stay behind.
    Context.ActiveSpeakers = nullptr;
    EXPECT_EQ(request.MoveMode, 1u);
    EXPECT_EQ(request.Destination.v[3].x, 4.0f);
    EXPECT_EQ(request.Destination.v[3].z, 2.0f);
    ASSERT_EQ(request.IgnoreWalkingNodeEntityTags.Size(), 3);
    EXPECT_STREQ(request.IgnoreWalkingNodeEntityTags[0].GetText(), "Busy");
    EXPECT_STREQ(request.IgnoreWalkingNodeEntityTags[1].GetText(), "Guard");
    EXPECT_STREQ(request.IgnoreWalkingNodeEntityTags[2].GetText(), "Door");
    EXPECT_EQ(request.SkipActionExecution, 1);
    // From here on, apart from DistanceToStop, the values are those of properties the test left
    // untouched, so these lines pin the defaults a plain go-to sends.
    EXPECT_EQ(request.ExactDestination, 0);
    EXPECT_EQ(request.KeepActionIfBusy, 0);
    EXPECT_EQ(request.GoalMustBeStandable, 1);
    EXPECT_EQ(request.DistanceToStop, 1.5f);
    EXPECT_EQ(request.AvoidEntityCostMult, 10.0f);
    EXPECT_EQ(request.IsChase, 0);
}

TEST_F(OstrakBTTaskGoToTest, RunsWhileTheCharacterWalksAndChecksWhereItStopped)
{
    auto* task = new BTTaskOstrakEntityGoTo();
    task->FailWhenDestinationNotReached = true;
    task->DistanceToStop = 3.0f;
    Build(task);
    SetDestination(1.0f, 0.0f);

    // The character stands at x 1; it stops 2.0 and 2.1 away from the destination.
    const struct
    {
        float StopX;
        BehaviourStatus Expected;
    } cases[] = {{3.0f, BEHAVIOUR_SUCCESS}, {3.1f, BEHAVIOUR_FAILURE}};
    for (const auto& c : cases)
    {
        // Emptied so that the size check below counts this round's request alone.
        Mover->Requests.clear();
        EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
        ASSERT_EQ(Mover->Requests.size(), 1u);
        EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
        // Ends the walk as the task sees it: the next tick gets "not moving" and goes on to judge
        // the position.
        Mover->Moving = false;
        // The height of 5 shows that only the horizontal distance counts. For x 3.0 the full
        // distance to the destination would be about 5.4, yet the task succeeds on the horizontal
        // 2.0.
        Character->SetGlobalPosition(Vector(c.StopX, 5.0f, 0.0f, 1.0f));
        EXPECT_EQ(Record.Tick(&Context), c.Expected) << c.StopX;
        // Back to the start, so the second case begins from the same place as the first.
        Character->SetGlobalPosition(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    }
}

TEST_F(OstrakBTTaskGoToTest, AnUnreachableDestinationIsLoggedAndFailsOnlyWhenAsked)
{
    auto* task = new BTTaskOstrakEntityGoTo();
    Build(task);
    SetDestination(7.0f, 0.5f);
    Mover->FindsPath = false;
    // The character does not move: the task ends in the tick it started.
    std::string err = Stderr([&] { EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS); });
    char expected[160];
    // The start is the character's own position, x 1 from SetUp, and the end is the destination
    // set above. Both are printed with six decimals, so 0.5 appears as 0.500000.
    std::snprintf(expected, sizeof expected, "Path not found from %f %f %f to %f %f %f", 1.0, 0.0, 0.0, 7.0, 0.0, 0.5);
    EXPECT_NE(err.find(expected), std::string::npos) << err;

    task->FailOnPathNotFound = true;
    err = Stderr([&] { EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE); });
    EXPECT_NE(err.find("Path not found"), std::string::npos);
    // The failing task still uses its own properties here and not the player's order, so there
    // must be no sound attempt.
    EXPECT_EQ(err.find("UI_Wrong"), std::string::npos);

    // The player's own order that cannot be walked sounds "UI_Wrong" (the
    // tests' sound table has no such entry, so the attempt shows in the log);
    // an order the controller issued itself, or a character the player does
    // not lead, stays silent.
    task->InheritAllGoToData = true;
    // With InheritAllGoToData the task takes its request from this blackboard record. The rows
    // below therefore change Issued on the record and leave the task alone.
    MovementRequest* order = Board().GetMovementRequest(NameString("ForcedDestination"));
    const struct
    {
        bool Player;
        uint8_t Issued;
        bool Sounds;
    } cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const auto& c : cases)
    {
        Character->SetPlayerCharacter(c.Player);
        order->Issued = c.Issued;
        // FailOnPathNotFound is still set from above, so each row fails and logs the path. The
        // rows differ only in the sound, which needs both a player character and Issued 0.
        err = Stderr([&] { EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE); });
        EXPECT_NE(err.find("Path not found"), std::string::npos);
        EXPECT_EQ(err.find("sound entry UI_Wrong") != std::string::npos, c.Sounds) << c.Player << int(c.Issued) << err;
    }
    Character->SetPlayerCharacter(false);
}

TEST_F(OstrakBTTaskGoToTest, InstantStopAndTheForcedDestination)
{
    // A stop without offset and without waiting: one stop request, SUCCESS at once.
    auto* task = new BTTaskOstrakEntityGoTo();
    task->InstantStop = true;
    task->WaitForCompletion = false;
    Build(task);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Mover->Stops, 1);
    // The stop replaces the go-to: no destination may be sent along with it.
    EXPECT_TRUE(Mover->Requests.empty());

    // The player's order is sent as it stands.
    task->InstantStop = false;
    // The same node is ticked again with other settings. This works because the previous run ended
    // with SUCCESS, so the next tick starts the task anew.
    task->WaitForCompletion = true;
    task->InheritAllGoToData = true;
    MovementRequest* forced = Board().GetMovementRequest(NameString("ForcedDestination"));
    forced->MoveMode = 2;
    forced->Destination.LoadTranslation(Vector(9.0f, 0.0f, 0.0f, 1.0f));
    forced->Issued = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    ASSERT_EQ(Mover->Requests.size(), 1u);
    // MoveMode 2 and x 9 exist only in the blackboard's order, so finding them in the request
    // shows that none of the task's own properties replaced them.
    EXPECT_EQ(Mover->Requests[0].MoveMode, 2u);
    EXPECT_EQ(Mover->Requests[0].Destination.v[3].x, 9.0f);
    // The movement's answer has to come back to the blackboard's own record, not just to a
    // temporary copy of the order.
    EXPECT_EQ(forced->PathFound, 1);
}

TEST_F(OstrakBTTaskGoToTest, TheChaseFollowsItsTargetAndClearsChaseTargetAtTheEnd)
{
    OstrakGameEntity* target = MakeCharacter("Runner", 5.0f);
    // The target needs its own mover because the chase asks the target, not the chaser, where it
    // could come to a stop.
    auto* targetMover = new FakeMover();
    target->GetHost().AddComponent(targetMover);
    auto* chase = new BTTaskOstrakEntityChaseTarget();
    Build(chase);

    // No staged target: the chase may not start.
    EXPECT_EQ(chase->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // The condition reads the staged record, while the running task reads "AttackTarget". No
    // decorator sits above the chase here to carry the target over, so the test fills both records
    // by hand.
    Board().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(target);
    EXPECT_EQ(chase->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    Board().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(target);

    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    ASSERT_EQ(Mover->Requests.size(), 1u);
    EXPECT_EQ(Mover->Requests[0].IsChase, 1);
    EXPECT_EQ(Mover->Requests[0].Destination.v[3].x, 5.0f);
    EXPECT_EQ(Board().GetChaseTarget(NameString("ChaseTarget"))->Target.Get(), target);

    // A target that will stop 0.4 further keeps the move; 0.5 re-issues it.
    targetMover->StopAhead = 0.4f;
    // The shift is measured against the destination last requested, x 5.0. An expected stop at 5.4
    // sends nothing, so the count stays at one.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Mover->Requests.size(), 1u);
    targetMover->StopAhead = 0.5f;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // At 5.5 the shift reaches the limit and a second request goes out, aimed at the expected stop
    // position and not at x 5.0 where the target stands.
    ASSERT_EQ(Mover->Requests.size(), 2u);
    EXPECT_EQ(Mover->Requests[1].Destination.v[3].x, 5.5f);

    // The target is destroyed: the chase ends and forgets it.
    gEntityManager.DestroyEntity(target);
    // The blackboard's safe pointer no longer yields the entity, and the chase treats that as a
    // normal end, not a failure. From here on target and targetMover must not be used.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Board().GetChaseTarget(NameString("ChaseTarget"))->Target.Get(), nullptr);
}

TEST(OstrakBTTaskRegistrationTest, GoToAndChaseAreMadeByNameWithTheirDefaultsAndBindings)
{
    // The comparison below is by position, so the order matters as well as the names. Both classes
    // must give this same list, which means the chase adds no bindable property of its own.
    const char* const bindable[] = {"Door Mode",          "Move Mode",
                                    "IgnoreMask",         "DistanceToStop",
                                    "AvoidEntityTag",     "FailOnPathNotFound",
                                    "IgnoreWalkingNodeEntityTag", "AdditionalIgnoreWalkingNodeEntityTags",
                                    "Interrupted",        "Disabled",
                                    "Weight"};
    for (const char* className : {"BTTaskOstrakEntityGoTo", "BTTaskOstrakEntityChaseTarget"})
    {
        RTTIPropertiesBase* made = ClassFactory::CreateObject(className);
        ASSERT_NE(made, nullptr) << className;
        // The cast to the go-to class has to work for both names, since the chase derives from it.
        // It also lets one set of default checks serve both.
        auto* task = dynamic_cast<BTTaskOstrakEntityGoTo*>(made);
        ASSERT_NE(task, nullptr) << className;
        EXPECT_TRUE(task->WaitForCompletion);
        EXPECT_EQ(task->MaskCostMultiplier, -1.0f);
        EXPECT_EQ(task->AvoidEntityCostMult, 10.0f);
        EXPECT_EQ(task->AvoidWalkingNodeCostMult, 10.0f);
        DynArray<NameString> names;
        task->GetBindableProperties(names);
        std::vector<std::string> listed;
        for (const NameString& name : names)
            listed.push_back(name.GetTextSafe());
        EXPECT_EQ(listed, std::vector<std::string>(std::begin(bindable), std::end(bindable))) << className;
        delete made;
    }
    // Compares addresses: the chase's property manager must be chained to the very object the
    // go-to class returns, so repeated calls have to give the same one.
    EXPECT_EQ(BTTaskOstrakEntityChaseTarget::BuildPropertyManager()->GetParent(), BTTaskOstrakEntityGoTo::BuildPropertyManager());
}

using TaskTest::Hold;

TEST_F(OstrakBTTaskGoToTest, EachNewMoveOrderRunsTheBranchAndANewerOneInterruptsIt)
{
    auto* decorator = new BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator();
    ASSERT_TRUE(decorator->AddChild(new BTTaskOstrakEntityGoTo()));
    Build(decorator);
    MovementRequest* order = Board().GetMovementRequest(NameString("ForcedDestination"));

    // No order yet: the counter is still 0.
    order->Destination.LoadTranslation(Vector(6.0f, 0.0f, 0.0f, 1.0f));
    // A destination alone is not an order. The decorator goes by RequestCounter, and 0 means none
    // was given.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
    EXPECT_TRUE(Mover->Requests.empty());

    order->RequestCounter = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    ASSERT_EQ(Mover->Requests.size(), 1u);
    EXPECT_EQ(Mover->Requests[0].Destination.v[3].x, 6.0f);
    // Admitting the order also stages its destination, so conditions further down the branch can
    // read it before anything runs.
    EXPECT_EQ(Board().GetDestination(NameString("ConditionGoToDestination"))->Transform.v[3].x, 6.0f);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // The counter has not changed, so the second tick goes on with the walk and does not send the
    // order again.
    EXPECT_EQ(Mover->Requests.size(), 1u);

    // A newer order ends the branch; the next evaluation admits it.
    order->RequestCounter = 2;
    order->Destination.LoadTranslation(Vector(-2.0f, 0.0f, 0.0f, 1.0f));
    // A replacement takes two ticks: this one sees counter 2 while order 1 is running and ends the
    // branch, and the next one starts order 2.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    ASSERT_EQ(Mover->Requests.size(), 2u);
    EXPECT_EQ(Mover->Requests[1].Destination.v[3].x, -2.0f);

    // Arrival: the branch succeeds, and the same order is not run again.
    Mover->Moving = false;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    // The counter is still 2, the order just handled, so it is refused although the destination is
    // still in the record. Otherwise the character would walk the same order for ever.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Mover->Requests.size(), 2u);
}

TEST_F(OstrakBTTaskGoToTest, AttackOrdersStageTheirTargetAndAreConsumedByAFinishedBranch)
{
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 4.0f);
    OstrakGameEntity* other = MakeCharacter("Other", 8.0f);
    auto* decorator = new BTTaskOstrakDwellerIsForcedTargetPresentDecorator();
    // The type selects which blackboard order is read: this one reads "ForcedCloseCombatTarget",
    // while a decorator left at its default reads "ForcedTarget", as the next test shows.
    decorator->TargetType = BTTaskOstrakDwellerIsForcedTargetPresentDecorator::TARGET_CLOSE_COMBAT;
    auto* hold = new Hold();
    ASSERT_TRUE(decorator->AddChild(hold));
    Build(decorator);
    AIForcedTarget* order = Board().GetForcedTarget(NameString("ForcedCloseCombatTarget"));
    AITarget* staged = Board().GetTarget(NameString("ConditionAttackTarget"));

    // With CheckMoveMode the staged values are left alone.
    decorator->CheckMoveMode = true;
    decorator->AcceptedMoveMode = 1;
    order->Target = SafePointer<Entity>(enemy);
    staged->Target = SafePointer<Entity>(other);
    // The order's MoveMode does not yet match the accepted 1, so it is refused even though it has
    // a target.
    EXPECT_EQ(decorator->CheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    order->MoveMode = 1;
    EXPECT_EQ(decorator->CheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(staged->Target.Get(), other);
    decorator->CheckMoveMode = false;

    // Running: "AttackTarget" is the ordered entity; a repeated order stops
    // the branch without consuming the new one.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), enemy);
    EXPECT_EQ(Board().GetDestination(NameString("GoToDestination"))->Transform.v[3].x, 4.0f);
    // The entity stays the same, so comparing targets could not reveal the repeat; the raised
    // SetCount does. The order must keep its target so that the next start can pick it up.
    order->SetCount += 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
    EXPECT_EQ(order->Target.Get(), enemy);

    // A branch that finishes consumes the order and ends the attack animation.
    BodyTemplate.Type = ENTITY_MESH;
    Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Character, Matrix::ONE, 0);
    // The flag is what makes GetCollidableChild find this mesh. The assertion below matters
    // because the tag checks at the end go through that child without testing it for null.
    body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    ASSERT_EQ(Character->GetCollidableChild(), body);
    Character->AddAnimationTag(NameString("Attack"));
    // A second tag that must survive: finishing the branch removes "Attack" alone and does not
    // clear the whole set.
    Character->AddAnimationTag(NameString("Angry"));
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    hold->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(order->Target.Get(), nullptr);
    EXPECT_FALSE(Character->GetCollidableChild()->HasAnimationTag(NameString("Attack")));
    EXPECT_TRUE(Character->GetCollidableChild()->HasAnimationTag(NameString("Angry")));
}

TEST_F(OstrakBTTaskGoToTest, AnAbortedAttackBranchKeepsTheOrderAndAMoveOrderEndsIt)
{
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 4.0f);
    auto* root = new BTTaskPrioritySelector();
    auto* moves = new BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator();
    ASSERT_TRUE(moves->AddChild(new Hold()));
    auto* attacks = new BTTaskOstrakDwellerIsForcedTargetPresentDecorator();
    ASSERT_TRUE(attacks->AddChild(new Hold()));
    // The order of the children is their priority. Moves come first, so a move order can take over
    // from a running attack.
    ASSERT_TRUE(root->AddChild(moves));
    ASSERT_TRUE(root->AddChild(attacks));
    Build(root);
    AIForcedTarget* attack = Board().GetForcedTarget(NameString("ForcedTarget"));
    attack->Target = SafePointer<Entity>(enemy);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), enemy);

    // The tree instance released while the attack runs: aborted, the order stays.
    Record.ReleaseContext(&Context);
    EXPECT_EQ(attack->Target.Get(), enemy);
    // The new context replaces the released one, and Built is still true, so TearDown releases
    // this one. The attack starts again because its order was kept.
    Record.BuildContext(&Context);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);

    // A move order takes over: the attack branch ends as finished and the
    // attack order is done with.
    Board().GetMovementRequest(NameString("ForcedDestination"))->RequestCounter = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // Being overtaken counts as finished and consumes the order, unlike the release above. If it
    // stayed, the attack would resume once the move was over.
    EXPECT_EQ(attack->Target.Get(), nullptr);
}

TEST_F(OstrakBTTaskGoToTest, TheSensorDecoratorFiltersStagesAndRestores)
{
    OstrakGameEntity* a = MakeCharacter("A", 4.0f);
    OstrakGameEntity* b = MakeCharacter("B", 8.0f);
    OstrakGameEntity* other = MakeCharacter("Other", -3.0f);
    a->AddTag(NameString("Enemy"));
    b->AddTag(NameString("Enemy"));
    b->AddTag(NameString("Ghost"));
    auto* sensor = new BTTaskOstrakEntitySensorConditionDecorator();
    auto* hold = new Hold();
    ASSERT_TRUE(sensor->AddChild(hold));
    Build(sensor);
    AISightTargetList* seen = Board().GetSightTargets(NameString("SightTargets"));
    // The order of adding fixes the indexes used below: a is entry 0 and b is entry 1.
    for (OstrakGameEntity* e : {a, b})
    {
        AISightTarget sight;
        sight.Target = SafePointer<Entity>(e);
        seen->Add(sight);
    }
    AITarget* staged = Board().GetTarget(NameString("ConditionAttackTarget"));

    // Defaults: admitted, nothing staged.
    EXPECT_EQ(sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // Without a required number of visible enemies the decorator is open and chooses nobody, even
    // though two entries are listed.
    EXPECT_EQ(staged->Target.Get(), nullptr);

    sensor->AtLeastVisibleEnemies = 1;
    sensor->SaveLastSightedPos = true;
    // Nobody sees them outside a cover: nothing passes.
    EXPECT_EQ(sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    sensor->IgnoreCovers = true;

    struct Case
    {
        const char* Name;
        const char* TargetTag;
        const char* Exclude;
        bool FirstTime;
        bool OnlyActive;
        OstrakGameEntity* Expected;  // null: refused
    };
    // When both entries pass, the later one, b, wins. The "first time" row gives b 3 updates since
    // it was seen, which leaves a; the last two rows mark b as lost, so it is skipped with
    // OnlyActiveTargets and taken without it.
    const Case cases[] = {
        {"the later of two", "", "", false, true, b},
        {"excluded tag", "Enemy", "Ghost", false, true, a},
        {"missing tag", "Nobody", "", false, true, nullptr},
        {"first time", "", "", true, true, a},
        {"only active", "", "", false, true, a},
        {"remembered too", "", "", false, false, b},
    };
    for (const Case& c : cases)
    {
        // Cleared so that an entity staged by the row before cannot satisfy this row's check.
        staged->Target = SafePointer<Entity>();
        sensor->TargetTag = NameString(c.TargetTag);
        sensor->ExcludeTargetTags.Clear();
        if (*c.Exclude)
            sensor->ExcludeTargetTags.Add(NameString(c.Exclude));
        sensor->FirstTime = c.FirstTime;
        sensor->OnlyActiveTargets = c.OnlyActive;
        (*seen)[1].UpdatesSinceSeen = c.FirstTime ? 3 : 0;
        (*seen)[1].Lost = std::string(c.Name) == "only active" || std::string(c.Name) == "remembered too" ? 1 : 0;
        const BehaviourStatus r = sensor->OnCheckCondition(&Context, 0);
        EXPECT_EQ(r, c.Expected ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE) << c.Name;
        if (c.Expected)
        {
            EXPECT_EQ(staged->Target.Get(), c.Expected) << c.Name;
            // SaveLastSightedPos is on, so the chosen entity's position is staged together with
            // the entity: x 4 for a, x 8 for b.
            EXPECT_EQ(Board().GetDestination(NameString("ConditionGoToDestination"))->Transform.v[3].x,
                      c.Expected->GetGlobalPosition().x)
                << c.Name;
        }
    }
    sensor->TargetTag = NameString();
    sensor->ExcludeTargetTags.Clear();
    sensor->FirstTime = false;
    sensor->OnlyActiveTargets = true;
    (*seen)[1].Lost = 0;
    (*seen)[1].UpdatesSinceSeen = 0;

    // A refusal below restores a previous staged entity...
    staged->Target = SafePointer<Entity>(other);
    Board().GetDestination(NameString("ConditionGoToDestination"))->Transform.LoadTranslation(Vector(-3, 0, 0, 1));
    EXPECT_EQ(sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(staged->Target.Get(), b);
    // Plays the part of a child refusing after this decorator admitted, and must undo both the
    // staged entity and the staged destination.
    sensor->OnConditionRejected(&Context, 0);
    EXPECT_EQ(staged->Target.Get(), other);
    EXPECT_EQ(Board().GetDestination(NameString("ConditionGoToDestination"))->Transform.v[3].x, -3.0f);
    // ...but leaves the stage when nothing was staged before.
    staged->Target = SafePointer<Entity>();
    EXPECT_EQ(sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    sensor->OnConditionRejected(&Context, 0);
    EXPECT_EQ(staged->Target.Get(), b);

    // FirstTimePerTarget: a handled target is marked and not taken again.
    sensor->FirstTimePerTarget = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), b);
    // The mark is set when the branch starts running, not when it finishes.
    EXPECT_EQ((*seen)[1].Reported, 1);
    hold->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(sensor->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // b is marked now, so the choice falls back to a, which has not been handled yet.
    EXPECT_EQ(staged->Target.Get(), a);
}

TEST_F(OstrakBTTaskGoToTest, TheSensorDecoratorRemembersUnderAName)
{
    OstrakGameEntity* intruder = MakeCharacter("Intruder", 2.5f);
    // Coordinates whose decimal text depends on rounding: a fraction without an exact binary form,
    // a large negative value and a very small one.
    const Vector where(1.0f / 3.0f, -12345.678f, 0.0000005f, 1.0f);
    intruder->SetGlobalPosition(where);
    auto* sensor = new BTTaskOstrakEntitySensorConditionDecorator();
    sensor->AtLeastVisibleEnemies = 1;
    sensor->SaveLastSightedPos = true;
    sensor->IgnoreCovers = true;
    sensor->SaveAsRememberedEntityName = NameString("Burglar");
    ASSERT_TRUE(sensor->AddChild(new Hold()));
    Build(sensor);
    AISightTarget sight;
    sight.Target = SafePointer<Entity>(intruder);
    Board().GetSightTargets(NameString("SightTargets"))->Add(sight);

    std::string out = Stderr([&] { EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING); });
    // The same text as Python's %-formatting of the same three floats.
    char bits[64];
    uint32_t words[3];
    // The floats travel to the script as raw bits, so no precision is lost on the way. The copy
    // takes 12 bytes, the first three floats, and leaves out the fourth.
    std::memcpy(words, &where, sizeof words);
    std::snprintf(bits, sizeof bits, "%08x %08x %08x", words[0], words[1], words[2]);
    const std::string expected =
        TestSupport::RunTestScript("ostrak_task_log_text.py", std::string("remember Intruder Burglar ") + bits);
    // Must come before the next check, where size() - 1 on an empty string would wrap round.
    ASSERT_FALSE(expected.empty());
    // The last character of the script's output is left out of the search, so only the text before
    // it has to appear in the log.
    EXPECT_NE(out.find(expected.substr(0, expected.size() - 1)), std::string::npos) << out << expected;
    const RememberedEnemyList* memories = Board().GetRememberedEnemies(NameString("RememberedEnemies"));
    ASSERT_EQ(memories->Size(), 1);
    // The entry keeps the entity itself as well as being stored under the given name.
    EXPECT_EQ((*memories)[0].Target.Get(), intruder);
    // Nothing became the working target.
    EXPECT_EQ(Board().GetTarget(NameString("AttackTarget"))->Target.Get(), nullptr);
}
