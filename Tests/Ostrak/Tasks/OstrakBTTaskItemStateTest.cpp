// Item state: the destination's item and action staying free, a character's
// item action watched tick by tick, and waiting for it to end. The
// character's movement is a fake answering the item-action query.
#include <gtest/gtest.h>

#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
using TaskTest::Answer;

// The lambda reads State when the query arrives, not when it is registered, so a test changes the
// movement's answer for the next tick simply by writing to State.
class OstrakBTTaskItemStateTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        Character->GetHost().AddComponent(new Answer(OSTRAK_EVENT_ISRUNNINGITEMACTION, [this](void* data) {
            *static_cast<OstrakRunningItemActionInfo*>(data) = State;
        }));
    }
    // What the fake movement answers.
    OstrakRunningItemActionInfo State;
};
}  // namespace

TEST_F(OstrakBTTaskItemStateTest, BreakOnConditionChangeEndsTheBranchTheTickTheActionStops)
{
    OstrakItemEntity* crate = MakeItem("Crate", 2.0f, true);
    QVOstrakItemAction* scavenge = crate->GetActionWithTag("Scavenge");
    ASSERT_NE(scavenge, nullptr);
    BTTaskOstrakEntityIsRunningItemActionDecorator* decorator =
        Run(new BTTaskOstrakEntityIsRunningItemActionDecorator(), true);
    decorator->ActionTag = NameString("Scavenge");
    decorator->BreakOnConditionChange = true;

    // State is still at its defaults, so no action is running and the branch may not start.
    EXPECT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    State.Running = 1;
    State.Action = scavenge;
    ASSERT_EQ(decorator->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    State.Running = 0;
    // Without BreakOnConditionChange nothing here would ask again once the branch is running; with
    // it, the condition is tested on each tick and its loss ends the branch as a failure.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
}

TEST_F(OstrakBTTaskItemStateTest, TheRunningTestHonoursTagsExclusionsInversionAndTheTarget)
{
    OstrakItemEntity* crate = MakeItem("Crate", 2.0f, true);
    crate->AddTag(NameString("Loot"));
    QVOstrakItemAction* scavenge = crate->GetActionWithTag("Scavenge");
    // Lives on the stack and is never put into a tree, since the condition can be asked with the
    // context alone.
    BTTaskOstrakEntityIsRunningItemActionDecorator decorator;
    struct Case
    {
        const char* Name;
        bool Running;
        const char* ActionTag;
        const char* ItemTag;
        const char* Excluded;
        bool Invert;
        BehaviourStatus Expected;
    };
    // Inversion is applied last, to the combined result of running, tags and exclusions. That is
    // why "excluded inverted" succeeds while the action runs: the exclusion makes it false, and
    // the inversion turns that into true.
    const Case cases[] = {
        {"running", true, "", "", "", false, BEHAVIOUR_SUCCESS},
        {"idle", false, "", "", "", false, BEHAVIOUR_FAILURE},
        {"idle inverted", false, "", "", "", true, BEHAVIOUR_SUCCESS},
        {"action tag", true, "Scavenge", "", "", false, BEHAVIOUR_SUCCESS},
        {"other action tag", true, "Sit", "", "", false, BEHAVIOUR_FAILURE},
        {"item tag", true, "", "Loot", "", false, BEHAVIOUR_SUCCESS},
        {"other item tag", true, "", "Bed", "", false, BEHAVIOUR_FAILURE},
        {"excluded", true, "", "", "Loot", false, BEHAVIOUR_FAILURE},
        {"excluded inverted", true, "", "", "Loot", true, BEHAVIOUR_SUCCESS},
    };
    for (const Case& c : cases)
    {
        State.Running = c.Running;
        // Set for the idle rows as well, so only Running tells them apart from the running ones.
        State.Action = scavenge;
        decorator.ActionTag = NameString(c.ActionTag);
        decorator.ItemTag = NameString(c.ItemTag);
        decorator.ExcludeItemTags.Clear();
        // An empty name in the table means no exclusion, so nothing is added and the list stays
        // empty.
        if (*c.Excluded)
            decorator.ExcludeItemTags.Add(NameString(c.Excluded));
        decorator.InvertCondition = c.Invert;
        EXPECT_EQ(decorator.OnCheckCondition(&Context, 0), c.Expected) << c.Name;
    }
    // The target instead of me: none fails even inverted; a target without
    // movement never performs an action.
    decorator.ExcludeItemTags.Clear();
    decorator.CheckTargetInsteadOfMe = true;
    decorator.InvertCondition = true;
    // No target is staged yet. The missing target has to be rejected before the inversion, or this
    // would turn into a success.
    EXPECT_EQ(decorator.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("ConditionAttackTarget", MakeCharacter("Still", 3.0f));
    // This character was given no component that answers the query, so it counts as not running,
    // and the inversion makes that a success.
    EXPECT_EQ(decorator.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskItemStateTest, TheWaitRunsUntilTheActionAndItsLeavingEnd)
{
    BTTaskOstrakWaitForActionCompletion* wait = Run(new BTTaskOstrakWaitForActionCompletion(), false);
    State.Running = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    State.Running = 0;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);

    // With the final end: the leaving animation still plays.
    wait->WaitForFinalActionEnd = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // Running is already 0 here, so this flag alone decides the end: at 0 the wait goes on, at 1
    // it finishes.
    State.OutsideActionStates = 1;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);

    // No time to wait: done on the first update even while the action runs.
    State.Running = 1;
    wait->MaxWaitTime = 0.0f;
    // The time limit overrides Running. WaitForFinalActionEnd is still on, but OutsideActionStates
    // is still 1 as well, so the running action is the only thing that could have held the wait.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
}

// Each obstacle is removed again before the next one is added, so a failure always has a single
// cause.
TEST_F(OstrakBTTaskItemStateTest, TheDestinationCheckRejectsOthersReservationsAndRunningActions)
{
    OstrakItemEntity* stool = MakeItem("Stool", 2.0f, true);
    QVOstrakItemAction* sit = stool->GetActionWithTag("Scavenge");
    OstrakGameEntity* other = MakeCharacter("Other", 4.0f);
    BTTaskOstrakEntityCheckDestinationItemStateDecorator* check =
        Run(new BTTaskOstrakEntityCheckDestinationItemStateDecorator(), true);
    AIDestination& staged = Destination("ConditionGoToDestination");

    // Without an item every item option passes.
    check->NotReservedItem = check->NotRunningItem = true;
    check->ExcludeItemTags.Add(NameString("Broken"));
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);

    staged.Action = sit;
    staged.TargetEntity = stool;
    check->NotReservedAction = true;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    sit->AddReservation(Character);
    // The character's own reservation does not block it; the same call with another character's
    // reservation fails below.
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    sit->RemoveReservation(Character);
    sit->AddReservation(other);
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    sit->RemoveReservation(other);

    sit->SetIsRunning(true);
    sit->SetUser(other);
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // The action is still running. Only the user changed, which shows that the check is about who
    // runs it.
    sit->SetUser(Character);
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    sit->SetIsRunning(false);

    stool->AddTag(NameString("Broken"));
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    stool->RemoveTag(NameString("Broken"));

    // While the branch runs, the working destination is watched.
    Destination("GoToDestination") = staged;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // Made after the branch has started, so the failure below comes from watching
    // "GoToDestination" during the run and not from the first admission.
    sit->AddReservation(other);
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
}
