// Combat sensing on a character of a small scene: damage of a chosen kind
// and shots stage the attacker as the condition target and destination and
// make it the target once the branch starts; a rejected branch puts back
// what was there; a shooting series ends with its end events even aborted.
#include <gtest/gtest.h>

#include <vector>

#include "Ostrak/Entities/AIBlackboard.h"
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

class OstrakBTTaskCombatSensingTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Me = MakeCharacter("Me", 0.0f);
        Attacker = MakeCharacter("Attacker", 6.0f);
        Old = MakeCharacter("Old", -3.0f);
    }
    void TearDown() override
    {
        Run.Stop();
        SceneFixture::TearDown();
    }
    AIBlackboard& Board() { return Me->GetBlackboard(); }
    Entity* Target(const char* record) { return Board().GetTarget(NameString(record))->Target.Get(); }
    float DestinationX(const char* record) { return Board().GetDestination(NameString(record))->Transform.v[3].x; }
    void AddDamage(int32_t kind, bool critical, Entity* source)
    {
        AIHPReducer r;
        r.HitKind = kind;
        r.Critical = critical ? 1 : 0;
        r.Source = SafePointer<Entity>(source);
        Board().GetHPReducers(NameString("HPReducers"))->Add(r);
    }

    OstrakGameEntity* Me = nullptr;
    OstrakGameEntity* Attacker = nullptr;
    OstrakGameEntity* Old = nullptr;
    Runner Run;
};

// "Shoot" and critical only passes for a critical shot; "Any" for anything.
TEST_F(OstrakBTTaskCombatSensingTest, DamageOfTheChosenKindStagesTheAttacker)
{
    auto* decorator = new BTTaskOstrakEntityReceivedDamageDecorator();
    auto* child = new TaskTest::Hold();
    ASSERT_TRUE(decorator->AddChild(child));
    Run.Start(Me, decorator);
    struct Case
    {
        uint32_t type;
        bool criticalOnly;
        int32_t kind;
        bool critical;
        bool passes;
    } cases[] = {
        {1, true, 1, true, true},  {1, true, 1, false, false}, {1, true, 4, true, false},
        {1, false, 1, false, true}, {0, false, 4, false, true}, {4, false, 1, true, false},
    };
    for (const Case& c : cases)
    {
        Board().GetHPReducers(NameString("HPReducers"))->Clear();
        AddDamage(c.kind, c.critical, Attacker);
        decorator->DamageType = c.type;
        decorator->OnlyCriticalDamage = c.criticalOnly;
        EXPECT_EQ(decorator->OnCheckCondition(&Run.Context, 0) == BEHAVIOUR_SUCCESS, c.passes)
            << c.type << c.criticalOnly << c.kind << c.critical;
    }

    // Staged over an earlier target, and put back when the branch is not
    // taken; then taken: the attacker is target and destination.
    Board().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(Old);
    Board().GetDestination(NameString("ConditionGoToDestination"))
        ->Transform.LoadTranslation(Vector(-3.0f, 0.0f, 0.0f, 1.0f));
    decorator->DamageType = 0;
    decorator->OnlyCriticalDamage = false;
    ASSERT_EQ(decorator->OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Target("ConditionAttackTarget"), Attacker);
    EXPECT_FLOAT_EQ(DestinationX("ConditionGoToDestination"), 6.0f);
    decorator->OnConditionRejected(&Run.Context, 0);
    EXPECT_EQ(Target("ConditionAttackTarget"), Old);
    EXPECT_FLOAT_EQ(DestinationX("ConditionGoToDestination"), -3.0f);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Target("AttackTarget"), Attacker);
    EXPECT_FLOAT_EQ(DestinationX("GoToDestination"), 6.0f);
}

// A dead attacker passes the condition without staging; the start fails.
TEST_F(OstrakBTTaskCombatSensingTest, ADeadAttackerStagesNothingAndTheStartFails)
{
    auto* decorator = new BTTaskOstrakEntityReceivedDamageDecorator();
    ASSERT_TRUE(decorator->AddChild(new TaskTest::Hold()));
    Run.Start(Me, decorator);
    OstrakGameEntity* gone = MakeCharacter("Gone", 9.0f);
    AddDamage(1, false, gone);
    gEntityManager.DestroyEntity(gone);
    EXPECT_EQ(decorator->OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Target("ConditionAttackTarget"), nullptr);
    EXPECT_EQ(decorator->OnStart(&Run.Context, 0), BEHAVIOUR_FAILURE);
}

// The first shooter becomes the target; with no shooter the branch is not
// taken. An empty condition target before staging stays staged on rejection.
TEST_F(OstrakBTTaskCombatSensingTest, TheFirstShooterIsTaken)
{
    auto* detector = new BTTaskOstrakEntityShootDetectorDecorator();
    ASSERT_TRUE(detector->AddChild(new TaskTest::Hold()));
    Run.Start(Me, detector);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_FAILURE);
    Me->OnBeingShot(Attacker);
    Me->OnBeingShot(Old);
    ASSERT_EQ(detector->OnCheckCondition(&Run.Context, 0), BEHAVIOUR_SUCCESS);
    detector->OnConditionRejected(&Run.Context, 0);
    EXPECT_EQ(Target("ConditionAttackTarget"), Attacker);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Target("AttackTarget"), Attacker);
}

// Begin events on the start, end events on an abort too.
TEST_F(OstrakBTTaskCombatSensingTest, AnAbortedShootingSeriesStillEnds)
{
    std::vector<uint32_t> heard;
    Me->GetHost().AddComponent(new Fake({OSTRAK_EVENT_BEGINSHOOTINGSERIES, OSTRAK_EVENT_ENDSHOOTINGSERIES,
                                         OSTRAK_EVENT_BEGINCOVERLEAN, OSTRAK_EVENT_ENDCOVERLEAN},
                                        [&](uint32_t e, void*) { heard.push_back(e); }));
    auto* series = new BTTaskOstrakEntityShootingSeriesDecorator();
    ASSERT_TRUE(series->AddChild(new TaskTest::Hold()));
    Run.Start(Me, series);
    EXPECT_EQ(Run.Tick(), BEHAVIOUR_RUNNING);
    series->Abort(&Run.Context, 0);
    EXPECT_EQ(heard, (std::vector<uint32_t>{OSTRAK_EVENT_BEGINSHOOTINGSERIES, OSTRAK_EVENT_BEGINCOVERLEAN,
                                            OSTRAK_EVENT_ENDSHOOTINGSERIES, OSTRAK_EVENT_ENDCOVERLEAN}));
    Run.Stop();
}
}  // namespace
