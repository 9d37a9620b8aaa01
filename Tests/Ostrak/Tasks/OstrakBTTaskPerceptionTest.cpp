// Remembered entities and the sight decorators: what is remembered under
// which name, which memory a decorator takes, what it stages and restores,
// and what the aiming decorator asks the character to aim at.
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Tasks/OstrakBTTaskPerception.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TaskTest::Answer;

// Puts memories and sight targets straight into the blackboard lists, so each test decides the
// entries and their order. The tasks under test then run on the Context and Record of the base
// fixture, either by direct calls to OnCheckCondition and OnStart or by a whole tick of the tree.
class OstrakBTTaskPerceptionTest : public TaskTest::TaskFixture
{
protected:
    // Appends without looking for an existing entry, so the order of the calls is the order in
    // which a decorator meets the memories. The place is given apart from where the entity stands:
    // an enemy at x 4 may be remembered at x 20.
    void Remember(Entity* entity, const char* name, float x)
    {
        AIRememberedEnemy memory;
        memory.Target = SafePointer<Entity>(entity);
        memory.Name = NameString(name);
        memory.Position = Vector(x, 0.0f, 0.0f, 1.0f);
        Memories().Add(memory);
    }
    // The default lost of 0 stands for a target in sight. Tests pass 1 for one that has just left
    // it, which stays in the list but fails under OnlyActiveTargets.
    void See(Entity* entity, int32_t lost = 0)
    {
        AISightTarget element;
        element.Target = SafePointer<Entity>(entity);
        element.Lost = lost;
        Board().GetSightTargets(NameString("SightTargets"))->Add(element);
    }
};
}  // namespace

TEST_F(OstrakBTTaskPerceptionTest, RememberAndForgetKeepOneMemoryPerNameAndLogTheNewOnes)
{
    OstrakGameEntity* t = MakeCharacter("T", 6.5f);
    // T's own movement would stop it a little further on.
    t->GetHost().AddComponent(new Answer(OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION, [](void* data) {
        // Only z is changed. A memory at z -1.25 with x still 6.5 therefore shows that the task
        // asked T where it would stop instead of storing its plain position.
        static_cast<OstrakStopPositionQuery*>(data)->Position.z = -1.25f;
    }));
    BTTaskOstrakEntityRememberedEnemy* task = Run(new BTTaskOstrakEntityRememberedEnemy(), false);

    // No target: FAILURE and nothing remembered.
    task->WithName = NameString("A");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Memories().Size(), 0);

    SetTarget("AttackTarget", t);
    // Both streams are captured and joined, so the check does not depend on which of them the log
    // line goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Python: "Remembering enemy with name: %s as: %s at: %f %f %f" % ("T", "A", 6.5, 0.0, -1.25)
    EXPECT_NE(log.find("Remembering enemy with name: T as: A at: 6.500000 0.000000 -1.250000"), std::string::npos)
        << log;
    // A second name for the same entity adds a second memory instead of renaming the first, so T
    // is now held as A and as B.
    task->WithName = NameString("B");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(Memories().Size(), 2);
    EXPECT_STREQ(Memories()[1].Name.GetTextSafe(), "B");

    // Anonymous: refreshes the first memory of T (A), adds nothing, logs nothing.
    Memories()[0].Position = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    task->WithName = NameString();
    testing::internal::CaptureStdout();
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Remembering"), std::string::npos);
    ASSERT_EQ(Memories().Size(), 2);
    // The place was zeroed just above, so 6.5 and -1.25 can only come from a fresh query of T.
    EXPECT_EQ(Memories()[0].Position.x, 6.5f);
    EXPECT_EQ(Memories()[0].Position.z, -1.25f);

    // Forget under A removes only that one; anonymously, every memory of T.
    OstrakGameEntity* other = MakeCharacter("Other", 1.0f);
    // The list is now T as A, T as B, Other as A. Forgetting under A must match both the name and
    // the target: T's A goes, while Other's A stays although the name is the same.
    Remember(other, "A", 1.0f);
    task->Task = BTTaskOstrakEntityRememberedEnemy::TASK_FORGET;
    task->WithName = NameString("A");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(Memories().Size(), 2);
    EXPECT_STREQ(Memories()[0].Name.GetTextSafe(), "B");
    // The order is now T as B, Other as A, T as A. The anonymous forget has to remove entries on
    // both sides of Other, which would show up a loop that skips an entry or stops after the first
    // removal.
    Remember(t, "A", 2.0f);
    task->WithName = NameString();
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(Memories().Size(), 1);
    EXPECT_EQ(Memories()[0].Target.Get(), other);
}

// The condition check writes its choice to the Condition slots, and the start copies it to the
// working slots AttackTarget and GoToDestination. The table looks at the staged values, the tick
// after it at the working ones.
TEST_F(OstrakBTTaskPerceptionTest, TheDecoratorTakesTheFirstOrLastMatchingMemoryAndStagesItsPlace)
{
    OstrakGameEntity* x = MakeCharacter("X", 1.0f);
    OstrakGameEntity* y = MakeCharacter("Y", 2.0f);
    OstrakGameEntity* z = MakeCharacter("Z", 3.0f);
    Remember(x, "A", 11.0f);
    Remember(y, "B", 12.0f);
    Remember(z, "A", 13.0f);
    BTTaskOstrakEntityRememberedEnemyDecorator* decorator =
        Run(new BTTaskOstrakEntityRememberedEnemyDecorator(), true);

    struct Case
    {
        const char* Names;
        bool GetLast;
        Entity* Chosen;
        float Place;
    };
    // An empty name list accepts every memory, and GetLast then changes nothing: both such rows
    // give x at 11. With "A" the first and third memories match, so GetLast moves the choice from
    // x at 11 to z at 13. In the last row C matches nothing and A alone decides.
    const Case cases[] = {
        {"", false, x, 11.0f},  {"", true, x, 11.0f},   {"A", false, x, 11.0f},
        {"A", true, z, 13.0f},  {"B", true, y, 12.0f},  {"C,A", false, x, 11.0f},
    };
    for (const Case& c : cases)
    {
        // One decorator serves all rows, so the names of the row before must go first.
        decorator->OnlyRememberedWithNames.Clear();
        // The names are single letters, so a plain text search is enough to split the row. They
        // are added in the order A, B, C whatever the row's own order: "C,A" gives the list A, C.
        for (const char* n : {"A", "B", "C"})
            if (std::string(c.Names).find(n) != std::string::npos)
                decorator->OnlyRememberedWithNames.Add(NameString(n));
        decorator->GetLast = c.GetLast;
        // Several rows in a row expect x. Emptying the slot first keeps a check that stages
        // nothing from passing on the entity left by the row before.
        SetTarget("ConditionAttackTarget", nullptr);
        ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS) << c.Names << c.GetLast;
        EXPECT_EQ(TargetIn("ConditionAttackTarget"), c.Chosen) << c.Names << c.GetLast;
        EXPECT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, c.Place) << c.Names << c.GetLast;
    }

    // The start makes it the working target at its remembered place.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // The decorator still has the settings of the last row, the names A and C with GetLast off, so
    // the tick takes x at 11.
    EXPECT_EQ(TargetIn("AttackTarget"), x);
    EXPECT_EQ(Destination("GoToDestination").Transform.v[3].x, 11.0f);

    // No memory of the names: FAILURE; SuccessOnFailure passes but ends without the child.
    decorator->OnlyRememberedWithNames.Clear();
    decorator->OnlyRememberedWithNames.Add(NameString("Nobody"));
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    decorator->SuccessOnFailure = true;
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(decorator->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);

    // Inverted: a memory present fails; none lets the child run with the old target.
    decorator->SuccessOnFailure = false;
    decorator->InvertCondition = true;
    // With no names every memory qualifies, and the three still held make the inverted condition
    // fail.
    decorator->OnlyRememberedWithNames.Clear();
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Memories().Clear();
    // The tick above made x the working target. Finding y after the start shows that an inverted
    // pass copies no staged target over it.
    SetTarget("AttackTarget", y);
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(decorator->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TargetIn("AttackTarget"), y);
}

// The check keeps what the two Condition slots held before it overwrites them, and the rejection
// puts both back or neither. What decides is whether the old target slot held an entity, not
// whether the old destination had a value.
TEST_F(OstrakBTTaskPerceptionTest, ARejectedStagingIsUndoneOnlyWhenTheOldTargetHeldAnEntity)
{
    OstrakGameEntity* x = MakeCharacter("X", 1.0f);
    OstrakGameEntity* old = MakeCharacter("Old", 5.0f);
    Remember(x, "A", 11.0f);
    BTTaskOstrakEntityRememberedEnemyDecorator* decorator =
        Run(new BTTaskOstrakEntityRememberedEnemyDecorator(), true);
    Destination("ConditionGoToDestination").Transform.v[3].x = 7.0f;

    // Held nothing: the staged values stay.
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    decorator->OnConditionRejected(&Context, 0);
    // The destination had held 7 but stays at the staged 11, because the empty target slot leaves
    // the pair as it is.
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), x);
    EXPECT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 11.0f);

    // Held an entity: both come back.
    SetTarget("ConditionAttackTarget", old);
    // The first half left 11 in the slot. It is set back to 7 so that the restored value differs
    // from the remembered place.
    Destination("ConditionGoToDestination").Transform.v[3].x = 7.0f;
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    decorator->OnConditionRejected(&Context, 0);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), old);
    EXPECT_EQ(Destination("ConditionGoToDestination").Transform.v[3].x, 7.0f);
}

// The tree debugger's column "RememberedEnemy": the task lists every
// remembered entity, the decorator names the first memory it matches.
TEST_F(OstrakBTTaskPerceptionTest, TheDebugColumnsNameTheRememberedEntities)
{
    OstrakGameEntity* x = MakeCharacter("X", 1.0f);
    OstrakGameEntity* y = MakeCharacter("Y", 2.0f);
    Remember(x, "A", 11.0f);
    Remember(y, "B", 12.0f);
    auto* task = new BTTaskOstrakEntityRememberedEnemy();
    task->WithName = NameString("A");
    auto* decorator = new BTTaskOstrakEntityRememberedEnemyDecorator();
    ASSERT_TRUE(decorator->AddChild(task));
    Run(decorator, false);
    // Each query fills both entries: the label in the first, the value in the second.
    NameString line[2];
    ASSERT_TRUE(task->HasDebugInfo());
    EXPECT_STREQ(task->GetDebugInfoName(), "RememberedEnemy");
    task->GetDebugInfo(&Context, line);
    EXPECT_STREQ(line[0].GetTextSafe(), "A");
    // Each name is followed by a comma and a blank, the last one too. WithName is A, yet Y,
    // remembered as B, is listed as well: the name is a label here, not a filter.
    EXPECT_STREQ(line[1].GetTextSafe(), "X, Y, ");

    // The rows cover no filter, a filter that finds the second memory, and one that finds none.
    // The last still shows its label C, with an empty value.
    const struct
    {
        const char* Name;  // of OnlyRememberedWithNames, or none
        const char* Label;
        const char* Value;
    } cases[] = {{nullptr, "", "X"}, {"B", "B", "Y"}, {"C", "C", ""}};
    for (const auto& c : cases)
    {
        decorator->OnlyRememberedWithNames.Clear();
        if (c.Name)
            decorator->OnlyRememberedWithNames.Add(NameString(c.Name));
        ASSERT_TRUE(decorator->HasDebugInfo());
        EXPECT_STREQ(decorator->GetDebugInfoName(), "RememberedEnemy");
        decorator->GetDebugInfo(&Context, line);
        EXPECT_STREQ(line[0].GetTextSafe(), c.Label);
        EXPECT_STREQ(line[1].GetTextSafe(), c.Value);
    }
}

TEST_F(OstrakBTTaskPerceptionTest, TheRememberedEnemyInSightPrefersSightAndPublishesTheRememberedPlace)
{
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 4.0f);
    OstrakGameEntity* stranger = MakeCharacter("Stranger", 2.0f);
    BTTaskOstrakEntityIsRememberedEnemyInSightDecorator* decorator =
        Run(new BTTaskOstrakEntityIsRememberedEnemyInSightDecorator(), true);
    // The stranger comes first in the sight list but has no memory, so the decorator has to pass
    // over it to reach the enemy.
    See(stranger);
    See(enemy, 1);
    // No memory at all fails.
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Remember(enemy, "Intruder", 20.0f);
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(TargetIn("ConditionAttackTarget"), enemy);
    // Only active: the enemy has just left sight.
    decorator->OnlyActiveTargets = true;
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // Another name does not qualify.
    decorator->OnlyActiveTargets = false;
    decorator->OnlyRememberedWithNames.Add(NameString("Guest"));
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // The list now holds Guest and Intruder. One matching name is enough, so the tick below
    // succeeds where Guest alone failed.
    decorator->OnlyRememberedWithNames.Add(NameString("Intruder"));

    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TargetIn("AttackTarget"), enemy);
    // The remembered place, not where the enemy stands.
    EXPECT_EQ(Destination("GoToDestination").Transform.v[3].x, 20.0f);
}

TEST_F(OstrakBTTaskPerceptionTest, TheTaggedEntityInSightNeedsAMemoryAndPublishesTheCurrentPosition)
{
    OstrakGameEntity* dweller = MakeCharacter("Dweller", 4.0f);
    dweller->AddTag(NameString("Dweller"));
    BTTaskOstrakEntityIsTaggedEntityInSightDecorator* decorator =
        Run(new BTTaskOstrakEntityIsTaggedEntityInSightDecorator(), true);
    decorator->OnlyRememberedWithTags.Add(NameString("Dweller"));
    See(dweller);
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // The memory is of the character itself, not of the dweller: the decorator needs some memory
    // to exist, but not one of the tagged entity. The destination below is the dweller's own x of
    // 4, not the remembered 0.
    Remember(Character, "Self", 0.0f);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TargetIn("AttackTarget"), dweller);
    EXPECT_EQ(Destination("GoToDestination").Transform.v[3].x, 4.0f);
}

TEST_F(OstrakBTTaskPerceptionTest, TheTargetingDecoratorAimsEachTickAndStopsAimingAtTheEnd)
{
    OstrakGameEntity* enemy = MakeCharacter("Enemy", 4.0f);
    std::vector<Entity*> aims;
    // Records each target the character is asked to aim at, in order. A null entry is a request to
    // aim at nothing, so it is stored like the others.
    Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_BEGINTARGETING, [&](void* data) {
        aims.push_back(static_cast<OstrakTargetingRequest*>(data)->Target);
    }));
    BTTaskOstrakTargetingDecorator* decorator = Run(new BTTaskOstrakTargetingDecorator(), true);
    SetTarget("AttackTarget", enemy);

    // Not in the sight list: aims at nothing while the child runs on.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    See(enemy, 1);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // With the sight list empty as well, the next aim at the enemy can come only from the working
    // target.
    decorator->OnlyTargetsInSight = false;
    Board().GetSightTargets(NameString("SightTargets"))->Clear();
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // A memory name that names nothing: nothing.
    decorator->RememberedInsteadOfTargetName = NameString("Intruder");
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // The child's success ends the decorator, so this tick yields two requests: its own aim, still
    // null because of the unknown name, and the one that stops aiming.
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
    // Traced: not in sight gives null, seen gives enemy, sight not required gives enemy, unknown
    // name gives null, the last tick gives null and the end gives null. Five ticks and one end
    // make six entries.
    const std::vector<Entity*> expected = {nullptr, enemy, enemy, nullptr, nullptr, nullptr};
    EXPECT_EQ(aims, expected);
}
