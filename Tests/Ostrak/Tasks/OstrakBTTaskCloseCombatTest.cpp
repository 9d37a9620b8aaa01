// Close combat against fake combat and movement components: the reach test
// as a table (the pull up and push down reaches of a climbing target, the
// plain distance, free fly, cooldown, busy characters), the fight running
// through the push back (movement state 46), and the in-combat decorator
// passing once per fight with FirstTime.
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
using TaskTest::Fake;
using TaskTest::Runner;

// What one character's fake components answer.
struct Body
{
    // With every flag at its default the character stands idle: not climbing, not busy, in no
    // fight. The tests change these fields between ticks and the fake reads them anew at each
    // event, so a change takes effect with the next question.
    bool FreeFly = false;
    bool Cooldown = false;
    bool Climbing = false;
    bool Special = false;  // on stairs, a ladder or a link
    int32_t MovementState = 0;
    OstrakCloseCombatState Combat;

    // The handlers capture this Body by address, so it must stay where it is for as long as the
    // component can still be asked. The fixture holds both bodies as members for that reason.
    void Attach(OstrakGameEntity* who)
    {
        // Two of the events listed have no branch in the handler below: the movement question is
        // answered through RespondInResult, and the begin of a fight is heard but changes nothing
        // unless a test wraps Respond.
        Component = new Fake({OSTRAK_EVENT_ISDURINGFREEFLY, OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN,
                              OSTRAK_EVENT_ISDURINGMOVEMENT, OSTRAK_EVENT_GETMOVEMENTSTATE,
                              OSTRAK_EVENT_ISDURINGCLOSECOMBAT, OSTRAK_EVENT_BEGINCLOSECOMBAT},
                             [this](uint32_t e, void* data) {
                                 if (e == OSTRAK_EVENT_ISDURINGFREEFLY)
                                     *static_cast<bool*>(data) = FreeFly;
                                 else if (e == OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN)
                                     *static_cast<bool*>(data) = Cooldown;
                                 else if (e == OSTRAK_EVENT_GETMOVEMENTSTATE)
                                     *static_cast<int32_t*>(data) = MovementState;
                                 else if (e == OSTRAK_EVENT_ISDURINGCLOSECOMBAT)
                                     *static_cast<OstrakCloseCombatState*>(data) = Combat;
                             });
        // The movement answer is written to the separate result pointer, not to the event's data,
        // hence the second handler.
        Component->RespondInResult = [this](uint32_t e, void*, void* result) {
            // For an idle character the result stays untouched, so the asker keeps whatever it had
            // initialised it with.
            if (e != OSTRAK_EVENT_ISDURINGMOVEMENT || !(Climbing || Special))
                return;
            auto* status = static_cast<IsDuringMovementAnswer*>(result);
            // Both flags count as moving. Climbing alone gives ClimbingUp 1 and NotSpecialMovement
            // 1, a climb that can still be fought; Special alone gives 0 and 0, which makes the
            // character busy.
            status->Moving = 1;
            status->ClimbingUp = Climbing ? 1 : 0;
            status->NotSpecialMovement = Special ? 0 : 1;
        };
        who->GetHost().AddComponent(Component);
    }
    Fake* Component = nullptr;
};

class OstrakBTTaskCloseCombatTest : public LocationTest::SceneFixture
{
protected:
    // The reaches are globals shared with other tests, so they are saved before being overwritten,
    // and TearDown puts them back. The three values differ, so a mix-up of two reaches can show in
    // the table.
    void SetUp() override
    {
        SceneFixture::SetUp();
        Saved[0] = gOstrakMainParams.CloseCombatRange;
        Saved[1] = gOstrakMainParams.CloseCombatPushDownRange;
        Saved[2] = gOstrakMainParams.CloseCombatPullUpRange;
        gOstrakMainParams.CloseCombatRange = 1.5f;
        gOstrakMainParams.CloseCombatPushDownRange = 1.0f;
        gOstrakMainParams.CloseCombatPullUpRange = 3.0f;
        Me = MakeCharacter("Me", 0.0f);
        Foe = MakeCharacter("Foe", 1.0f);
        MyBody.Attach(Me);
        FoeBody.Attach(Foe);
        // Both records point at Foe, so a task finds the same opponent whether it reads the
        // current target or the one staged by a condition.
        for (const char* record : {"AttackTarget", "ConditionAttackTarget"})
            Me->GetBlackboard().GetTarget(NameString(record))->Target = SafePointer<Entity>(Foe);
    }
    void TearDown() override
    {
        // The tree is stopped while its character still exists; the scene goes last. This also
        // runs after tests that never started a tree, such as the reach table.
        Run.Stop();
        gOstrakMainParams.CloseCombatRange = Saved[0];
        gOstrakMainParams.CloseCombatPushDownRange = Saved[1];
        gOstrakMainParams.CloseCombatPullUpRange = Saved[2];
        SceneFixture::TearDown();
    }
    // The last argument separates being in range from being allowed to start. In the table the two
    // differ only for a target in free fly, which is in range at any distance tried but may not be
    // attacked anew.
    bool InRange() { return BTTaskOstrakEntityIsInCloseCombatRangeDecorator::IsInRange(Me, Foe, false); }
    bool MayStart() { return BTTaskOstrakEntityIsInCloseCombatRangeDecorator::IsInRange(Me, Foe, true); }

    // Same order in SetUp and TearDown: plain range, push down, pull up.
    float Saved[3] = {};
    OstrakGameEntity* Me = nullptr;
    OstrakGameEntity* Foe = nullptr;
    Body MyBody, FoeBody;
    Runner Run;
};

// dx and dz are mine minus the target's.
TEST_F(OstrakBTTaskCloseCombatTest, TheReachTable)
{
    struct Case
    {
        const char* what;
        // A negative dz puts me below the target, where the pull up reach applies; a positive one
        // puts me above it, where the push down applies.
        float dx, dz;
        bool climbing, meSpecial, foeSpecial, freeFly, cooldown;
        bool inRange, mayStart;
    } cases[] = {
        {"near", 1.0f, 0.5f, false, false, false, false, false, true, true},
        {"on the range", 1.5f, 0.0f, false, false, false, false, false, true, true},
        {"too far", 1.2f, 1.2f, false, false, false, false, false, false, false},
        {"climbing, pulled up from just inside the reach", 0.2f, -(3.0f - 0.1f), true, false, false, false, false,
         true, true},
        {"climbing, beyond the pull up", 0.2f, -3.1f, true, false, false, false, false, false, false},
        {"climbing, pushed down", 0.2f, 0.9f, true, false, false, false, false, true, true},
        {"climbing, beyond the push down", 0.2f, 1.2f, true, false, false, false, false, true, true},
        {"climbing, too far to the side", 0.6f, -2.0f, true, false, false, false, false, false, false},
        // dz = 0 is neither reach: the plain distance decides.
        {"climbing, level", 0.2f, 0.0f, true, false, false, false, false, true, true},
        {"I am busy", 1.0f, 0.0f, false, true, false, false, false, false, false},
        {"the target is busy", 1.0f, 0.0f, false, false, true, false, false, false, false},
        {"free fly", 9.0f, 9.0f, false, false, false, true, false, true, false},
        {"cooldown", 1.0f, 0.0f, false, false, false, false, true, false, false},
    };
    // Worked rows: "too far" is 1.2 and 1.2, a distance of 1.70 against 1.5. "On the range" is
    // exactly 1.5, so the limit is inclusive. "Too far to the side" has a dz well within the pull
    // up of 3.0, but dx 0.6 rules that reach out, and the plain distance of 2.09 fails as well.
    for (const Case& c : cases)
    {
        Me->SetGlobalPosition(Vector(5.0f + c.dx, 0.0f, 5.0f + c.dz, 1.0f));
        Foe->SetGlobalPosition(Vector(5.0f, 0.0f, 5.0f, 1.0f));
        // Each flag the table uses is assigned in every row, so no row inherits state from the one
        // before. The cooldown is mine, the climb and the free fly are the target's.
        FoeBody.Climbing = c.climbing;
        MyBody.Special = c.meSpecial;
        FoeBody.Special = c.foeSpecial;
        FoeBody.FreeFly = c.freeFly;
        MyBody.Cooldown = c.cooldown;
        EXPECT_EQ(InRange(), c.inRange) << c.what;
        EXPECT_EQ(MayStart(), c.mayStart) << c.what;
    }
    // The "beyond the push down" row is in range by the plain distance (1.22
    // < 1.5); one beyond both reaches is not.
    Me->SetGlobalPosition(Vector(5.2f, 0.0f, 7.0f, 1.0f));
    FoeBody.Climbing = true;
    FoeBody.FreeFly = false;
    // The last row left my cooldown on, which would refuse the range by itself. With it cleared,
    // the refusal comes from the distance: dz 2.0 is beyond the push down of 1.0, and the plain
    // distance is 2.01.
    MyBody.Cooldown = false;
    MyBody.Special = FoeBody.Special = false;
    EXPECT_FALSE(InRange());

    // No target is logged.
    const std::string log = TestSupport::Stderr(
        [&] { EXPECT_FALSE(BTTaskOstrakEntityIsInCloseCombatRangeDecorator::IsInRange(Me, nullptr, false)); });
    EXPECT_NE(log.find("No attack target specified in BTTaskOstrakEntityIsInCloseCombatRangeDecorator"),
              std::string::npos)
        << log;
}

// The fight runs while the combat component says so and then through the
// push back of state 46; the first tick outside it ends the node.
TEST_F(OstrakBTTaskCloseCombatTest, CloseCombatRunsThroughThePushBack)
{
    Me->SetGlobalPosition(Vector(1.0f, 0.0f, 0.0f, 1.0f));
    Foe->SetGlobalPosition(Vector(0.0f, 0.0f, 0.0f, 1.0f));
    Entity* begun = nullptr;
    // The movement question goes unanswered in this test. Climbing and Special are both false
    // here, so the handler would have left the result alone anyway.
    MyBody.Component->RespondInResult = nullptr;
    // A copy of the handler, since the wrapper replaces the one stored in the component and
    // calling that would recurse. It is captured by value so that it outlives this test body.
    auto previous = MyBody.Component->Respond;
    MyBody.Component->Respond = [&, previous](uint32_t e, void* data) {
        if (e == OSTRAK_EVENT_BEGINCLOSECOMBAT)
        {
            // The event's data is the address of the opponent's pointer, not the entity itself.
            begun = *static_cast<Entity**>(data);
            // The fight begins inside the event, so a state question that follows it already
            // reports the combat.
            MyBody.Combat.DuringCloseCombat = true;
            MyBody.Combat.Opponent = Foe;
        }
        previous(e, data);
    };
    auto* node = new BTTaskOstrakEntityCloseCombat();
    Run.Start(Me, node);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(begun, Foe);
    // The combat component now reports no fight, so only movement state 46 can keep the node
    // running. Two ticks show that the push back holds it for as long as it lasts, not just once.
    MyBody.Combat.DuringCloseCombat = false;
    MyBody.MovementState = 46;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    MyBody.MovementState = 0;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_SUCCESS);
    Run.Stop();

    // Waiting while in combat: with FailWhenNoCombat false and no fight it
    // passes and ends in the same tick.
    auto* wait = new BTTaskOstrakEntityWaitWhileInCloseCombat();
    // The combat state is still off from the first half, so the node meets no fight.
    wait->FailWhenNoCombat = false;
    Run.Start(Me, wait);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_SUCCESS);
    // The node ended in the previous tick, so the next one starts it again and reads the changed
    // switch.
    wait->FailWhenNoCombat = true;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_FAILURE);
}

// With FirstTime the branch runs once per fight: the next evaluation in the
// same fight fails, the next fight passes again. The opponent is staged as
// the condition target and, once started, becomes the target.
TEST_F(OstrakBTTaskCloseCombatTest, InCloseCombatPassesOncePerFight)
{
    auto* decorator = new BTTaskOstrakEntityIsInCloseCombatDecorator();
    decorator->FirstTime = true;
    auto* child = new TaskTest::Hold();
    ASSERT_TRUE(decorator->AddChild(child));
    Run.Start(Me, decorator);
    // Clears what the decorator remembers of earlier fights before the first evaluation; it needs
    // the runner's context, so it follows Run.Start.
    decorator->ResetOwnData(&Run.Context, 0);
    // An opponent other than the Foe from SetUp, with both records emptied: if third turns up in
    // them later, the decorator must have put it there.
    OstrakGameEntity* third = MakeCharacter("Third", 4.0f);
    for (const char* record : {"AttackTarget", "ConditionAttackTarget"})
        Me->GetBlackboard().GetTarget(NameString(record))->Target = SafePointer<Entity>();

    EXPECT_EQ(Run.Tick(), BEHAVIOUR_FAILURE) << "not fighting";
    MyBody.Combat.DuringCloseCombat = true;
    MyBody.Combat.Opponent = third;
    // The count tells one fight from the next.
    MyBody.Combat.CloseCombatCount = 1;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Me->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target.Get(), third);
    EXPECT_EQ(Me->GetBlackboard().GetTarget(NameString("ConditionAttackTarget"))->Target.Get(), third);
    child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_SUCCESS);
    // The child would run again if it were admitted, so the failure below can only come from the
    // decorator, which has already seen count 1.
    child->Result = BEHAVIOUR_RUNNING;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_FAILURE) << "the same fight";
    // DuringCloseCombat stays true throughout: a new count is enough for a new fight, without a
    // pause in between.
    MyBody.Combat.CloseCombatCount = 2;
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING) << "the next fight";
}

// Hit points as fractions and as values, the last fight's result, and a
// suffer mode the movement refuses.
TEST_F(OstrakBTTaskCloseCombatTest, HitPointsResultsAndSuffering)
{
    float myHP = 25.0f, foeHP = 40.0f;
    // The pair is current and maximal points: 25 of 100 for me, 40 of 50 for the target. The
    // suffer event is heard but gets no answer, which the last check relies on.
    Me->GetHost().AddComponent(new Fake({OSTRAK_EVENT_GETHP, OSTRAK_EVENT_SUFFER}, [&](uint32_t e, void* data) {
        if (e == OSTRAK_EVENT_GETHP)
            *static_cast<OstrakHPInfo*>(data) = OstrakHPInfo{myHP, 100.0f};
    }));
    Foe->GetHost().AddComponent(new Fake({OSTRAK_EVENT_GETHP}, [&](uint32_t, void* data) {
        *static_cast<OstrakHPInfo*>(data) = OstrakHPInfo{foeHP, 50.0f};
    }));
    BTTaskOstrakEntityHPCheckDecorator check;
    // A fraction, not a percentage. 25 / 100 is exactly 0.25, so the check sits on the boundary,
    // where "Less Equal" passes and "Less" fails.
    check.HPPercent = 0.25f;
    check.Relation = 1;  // Less Equal
    // This tree is never ticked; it only sets up the context for the direct calls below.
    Run.Start(Me, new TaskTest::Hold());
    EXPECT_EQ(check.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);
    check.Relation = 0;  // Less
    EXPECT_EQ(check.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_FAILURE);
    check.CheckTargetInsteadOfMe = true;
    check.Relation = 3;  // Greater: 0.8 > 0.25
    EXPECT_EQ(check.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntityCompareHPDecorator compare;
    compare.Relation = 0;  // 25 < 40 - 10
    // The offset is added to the target's points, not to a fraction: 40 - 10 = 30 is above my 25,
    // while 40 - 20 = 20 is not.
    compare.HPOffset = -10.0f;
    EXPECT_EQ(compare.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);
    compare.HPOffset = -20.0f;
    EXPECT_EQ(compare.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_FAILURE);

    BTTaskOstrakEntityCloseCombatResultDecorator result;
    EXPECT_EQ(result.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS) << "never fought: a draw";
    // The decorator still asks for its default result, so a recorded 1 fails until Result is set
    // to match.
    Me->GetBlackboard().SetInt(NameString("LastCloseCombatResult"), 1);
    EXPECT_EQ(result.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_FAILURE);
    result.Result = 1;
    EXPECT_EQ(result.OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);

    BTTaskOstrakEntitySuffer suffer;
    EXPECT_EQ(suffer.OnStart(&Run.Context, 0), BEHAVIOUR_FAILURE) << "refused";
}
}  // namespace
