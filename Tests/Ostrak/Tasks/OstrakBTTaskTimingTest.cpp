// Time limits, once-only branches, stoppers, int values, comparisons, the
// game day and the AI constants as speaker values, on a dweller's tree; the
// timers run on the gameplay clock, which a pause holds.
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/BehaviourTreeDecorators.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Tasks/OstrakBTTaskTiming.h"
#include "Tests/Ostrak/Tasks/OstrakConditionTaskFixture.h"

using TaskTest::Instant;

namespace
{
class OstrakBTTaskTimingTest : public TaskTest::ConditionTaskFixture
{
protected:
    AIStopper& Stopper(const char* name) { return *Board().GetStopper(NameString(name)); }
    BehaviourStatus Run(BTTaskBase& task) { return task.OnStart(&Context, 0); }
};
}  // namespace

// Time 0 over a child that keeps running: the child starts in the first tick
// (the interrupt request does not end a task that was not running yet) and
// is stopped in the second, the decorator answering its timeout status.
TEST_F(OstrakBTTaskTimingTest, ATimeLimitOfZeroStopsTheChildOnTheSecondTick)
{
    for (bool success : {false, true})
    {
        auto* limit = new BTTaskOstrakEnsureMaxExecutionTimeDecorator();
        limit->Time = 0.0f;
        limit->SuccessOnTimeout = success;
        Child = new TaskTest::Hold();
        ASSERT_TRUE(limit->AddChild(Child));
        Build(limit);
        EXPECT_EQ(Tick(0.1f), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Tick(0.1f), success ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE);
    }
}

// A limit counts gameplay time: a paused game stretches it however long the
// pause lasts; a child that ends first ends the decorator with its status.
TEST_F(OstrakBTTaskTimingTest, APauseStretchesTheTimeLimit)
{
    auto* limit = new BTTaskOstrakEnsureMaxExecutionTimeDecorator();
    limit->Time = 1.0f;
    Child = new TaskTest::Hold();
    ASSERT_TRUE(limit->AddChild(Child));
    Build(limit);
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Tick(0.6f), BEHAVIOUR_RUNNING);
    gGame.GameplayTimer.Pause(true);
    EXPECT_EQ(Tick(30.0f), BEHAVIOUR_RUNNING);
    gGame.GameplayTimer.Pause(false);
    EXPECT_EQ(Tick(0.3f), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Tick(0.2f), BEHAVIOUR_FAILURE);

    Restart();
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Tick(0.5f), BEHAVIOUR_SUCCESS);
}

// Once per tree run: the child runs the first time only, whatever its
// result; afterwards the decorator answers SUCCESS (or FAILURE with
// ReturnFailure) without it. A new run of the tree starts over.
TEST_F(OstrakBTTaskTimingTest, OnlyOnceRunsItsChildOncePerRun)
{
    auto* once = new BTTaskOstrakExecuteOnlyOnceDecorator();
    auto* leaf = new Instant();
    leaf->Result = BEHAVIOUR_FAILURE;
    ASSERT_TRUE(once->AddChild(leaf));
    Build(once);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    once->ReturnFailure = true;
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(leaf->Starts, 1);
    Restart();
    leaf->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(leaf->Starts, 2);
}

// A stopper never reset runs for ever; reset for 5 s it runs until 5 s of
// gameplay time have passed (a pause between adds nothing), then it has run
// out; reset with -1 it neither runs nor has run out, so both modes fail.
TEST_F(OstrakBTTaskTimingTest, StoppersRunOnGameplayTimeAndANegativeTimeFailsBothModes)
{
    auto* check = Build(new BTTaskOstrakCheckStopperDecorator());
    check->StopperName = NameString("Rest");
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    check->InvertCondition = true;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    BTTaskOstrakResetStopper reset;
    reset.StopperName = NameString("Rest");
    reset.Time = 5.0f;
    EXPECT_EQ(Run(reset), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Stopper("Rest").Active, 1);
    const auto states = [&] {
        check->InvertCondition = false;
        const bool running = check->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS;
        check->InvertCondition = true;
        const bool ranOut = check->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS;
        return std::make_pair(running, ranOut);
    };
    gGame.GameplayTimer.Tick(4.9f);
    EXPECT_EQ(states(), std::make_pair(true, false));
    gGame.GameplayTimer.Pause(true);
    gGame.GameplayTimer.Tick(60.0f);
    gGame.GameplayTimer.Pause(false);
    EXPECT_EQ(states(), std::make_pair(true, false));
    gGame.GameplayTimer.Tick(0.2f);
    EXPECT_EQ(states(), std::make_pair(false, true));

    reset.Time = -1.0f;
    EXPECT_EQ(Run(reset), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(states(), std::make_pair(false, false));
}

// While the branch runs, a stopper that runs out stops it, unless only the
// entry is checked.
TEST_F(OstrakBTTaskTimingTest, AStopperThatRunsOutStopsTheBranch)
{
    auto* check = new BTTaskOstrakCheckStopperDecorator();
    check->StopperName = NameString("Watch");
    Child = new TaskTest::Hold();
    ASSERT_TRUE(check->AddChild(Child));
    Build(check);
    BTTaskOstrakResetStopper reset;
    reset.StopperName = NameString("Watch");
    reset.Time = 1.0f;
    for (bool onlyOnEnter : {false, true})
    {
        check->CheckOnlyOnEnter = onlyOnEnter;
        Restart();
        Run(reset);
        EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Tick(0.5f), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Tick(0.6f), onlyOnEnter ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE);
    }
    // A name that holds another kind of value has no stopper: it never runs.
    Board().SetInt(NameString("Watch2"), 3);
    check->StopperName = NameString("Watch2");
    Log = TestSupport::Stderr([&] { EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE); });
    EXPECT_NE(Log.find("AI blackboard type inconsistency for variable Watch2"), std::string::npos) << Log;
}

// Int values: set, add, subtract from a missing value; the check's relation
// as tree data give it ("Greater Equal", read through the property table).
TEST_F(OstrakBTTaskTimingTest, IntValuesChangeAndCompareWithTheRelationFromData)
{
    BTTaskOstrakEntityChangeIntValue change;
    change.ValueName = NameString("Meals");
    change.Operation = 2;  // "Sub"
    change.Value = 3;
    EXPECT_EQ(Run(change), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Board().GetInt(NameString("Meals"), 0), -3);
    change.Operation = 1;
    change.Value = 5;
    Run(change);
    EXPECT_EQ(Board().GetInt(NameString("Meals"), 0), 2);

    auto* check = Build(new BTTaskOstrakEntityCheckIntDecorator());
    RTTIPropertyManager* manager = check->GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    // Tree data hold the relation's number; the editor shows its name.
    ASSERT_TRUE(manager->SetPropertyFromText(check, "Relation", "4"));
    EXPECT_STREQ(OstrakBTTaskRegistration::RelationNames[check->Relation], "Greater Equal");
    check->ValueName = NameString("Meals");
    const int cases[][2] = {{1, 1}, {2, 1}, {3, 0}};
    for (const auto& c : cases)
    {
        check->Value = c[0];
        EXPECT_EQ(check->OnCheckCondition(&Context, 0), c[1] ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE) << c[0];
    }
}

// Two equal values (also both empty) admit the child; with SuccessOnFailure
// different values pass the condition, but the decorator then answers
// SUCCESS without running its child.
TEST_F(OstrakBTTaskTimingTest, TheComparatorRunsItsChildOnlyForEqualValues)
{
    auto* compare = new BTTaskOstrakValueComparatorDecorator();
    auto* leaf = new Instant();
    ASSERT_TRUE(compare->AddChild(leaf));
    Build(compare);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(leaf->Starts, 1);
    compare->Value1 = NameString("Bread");
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    compare->SuccessOnFailure = true;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(leaf->Starts, 1);
}

// The day decorator compares the current day as an unsigned number.
TEST_F(OstrakBTTaskTimingTest, TheGameDayPassesFromItsDayOn)
{
    auto* day = Build(new BTTaskOstrakCheckGameDayDecorator());
    day->Value = 5;
    day->Relation = 4;
    for (uint32_t d : {0u, 4u, 5u, 9u})
    {
        gOstrakGlobalState.CurrentDay = d;
        EXPECT_EQ(day->OnCheckCondition(&Context, 0), d >= 5 ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE) << d;
    }
}

namespace
{
// Reads the speaker value "Courage" that its subtree sees.
class ReadCourage : public BTTaskBase
{
public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int) override
    {
        const BehaviourTreeSpeakerValues* values = context->ActiveSpeakers;
        const int entry = values ? values->Find("Courage") : -1;
        Seen = entry >= 0 ? (*values)[entry].Value.GetTextSafe() : "";
        return BEHAVIOUR_SUCCESS;
    }
    std::string Seen;
};
}  // namespace

// The AI-constants decorator hands its subtree the character's constant of
// each speaker's name, or the speaker's own value when the character has
// none or an empty one.
TEST_F(OstrakBTTaskTimingTest, TheAIConstantsOverrideTheSpeakersOwnValues)
{
    auto* constants = new BTTaskOstrakEntityGetAIConstantsDecorator();
    auto* speaker = new BehaviourTreePropertySpeaker();
    speaker->Owner = constants;
    speaker->Listener = NameString("Courage");
    speaker->Value = NameString("10");
    constants->Speakers.Add(speaker);
    auto* read = new ReadCourage();
    ASSERT_TRUE(constants->AddChild(read));
    Build(constants);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(read->Seen, "10");

    for (const char* value : {"25", ""})
    {
        ItemTemplate.AIConstants.Clear();
        OstrakAIConstantEntry courage;
        courage.Name = NameString("Courage");
        courage.Value = NameString(value);
        ItemTemplate.AIConstants.Add(courage);
        Dweller->SyncAIConstants();
        Restart();
        EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
        EXPECT_EQ(read->Seen, *value ? value : "10") << value;
    }
    ItemTemplate.AIConstants.Clear();
}

// The tree debugger names the stopper: without an instance its name and the
// label "Stopper", with one its name and the seconds left.
TEST_F(OstrakBTTaskTimingTest, TheStopperDebugLineNamesTheStopper)
{
    auto* check = Build(new BTTaskOstrakCheckStopperDecorator());
    check->Name = NameString("node");
    check->StopperName = NameString("Rest");
    NameString line[2];
    check->GetDebugInfo(nullptr, line);
    EXPECT_STREQ(line[0].GetTextSafe(), "Rest");
    EXPECT_STREQ(line[1].GetTextSafe(), "Stopper");
    EXPECT_STREQ(check->GetDebugInfoName(), "Rest");
}
