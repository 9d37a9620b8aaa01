// Remembered values: where they are written, how the checks compare them and
// how a watching check ends its branch.
#include <gtest/gtest.h>

#include "Ostrak/Tasks/OstrakBTTaskMemory.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
// Most tests call OnCheckCondition and OnStart directly, so each answer is judged apart from the
// tree. Record.Tick is kept for the break test, where what matters is how the branch behaves from
// one tick to the next.
class OstrakBTTaskMemoryTest : public TaskTest::TaskFixture
{
protected:
    // Returns a reference into the acting character's own blackboard, so tests both read and
    // assign through it. The lookup's result is dereferenced at once, so use it with names that
    // hold a NameString or nothing yet. A name never written reads as empty.
    NameString& Mine(const char* name) { return *Board().GetNameString(NameString(name)); }
};
}  // namespace

TEST_F(OstrakBTTaskMemoryTest, RememberWritesWhereItIsToldAndFailsWithoutANameOrTarget)
{
    OstrakGameEntity* other = MakeCharacter("Other", 3.0f);
    BTTaskOstrakRememberValue* task = Run(new BTTaskOstrakRememberValue(), false);
    task->ValueName = NameString("Door");
    task->Value = NameString("Open");

    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(Mine("Door").GetTextSafe(), "Open");

    // In the target: none yet fails and writes nothing.
    task->InTarget = true;
    // A new text for each step shows which write landed where: "Open" must survive on the own
    // blackboard through both the failed start and the write into the target.
    task->Value = NameString("Shut");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("AttackTarget", other);
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(other->GetBlackboard().GetNameString(NameString("Door"))->GetTextSafe(), "Shut");
    EXPECT_STREQ(Mine("Door").GetTextSafe(), "Open");

    // Global, preserved, then written again unpreserved: the scene's kept copy goes.
    task->InTarget = false;
    task->GlobalValue = true;
    task->PreserveValue = true;
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(gOstrakScene->GetGlobalBlackboard().GetNameString(NameString("Door"))->GetTextSafe(), "Shut");
    // The kept copy has to exist here, or finding none after the unpreserved write would prove
    // nothing.
    ASSERT_NE(gOstrakScene->FindRememberedValue(NameString("Door")), nullptr);
    task->PreserveValue = false;
    task->Value = NameString("Ajar");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(gOstrakScene->FindRememberedValue(NameString("Door")), nullptr);
    // Losing the kept copy does not lose the value: the global blackboard still takes the new
    // text.
    EXPECT_STREQ(gOstrakScene->GetGlobalBlackboard().GetNameString(NameString("Door"))->GetTextSafe(), "Ajar");

    // No name: the message, nothing written.
    task->ValueName = NameString();
    // Both streams are captured, so the test does not depend on which one carries the message.
    // Each capture must be read back before the next begins, as gtest allows one per stream at a
    // time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("BTTaskOstrakRememberValue without value NAME!"), std::string::npos) << log;

    // A name holding another kind is not overwritten.
    Board().GetTarget(NameString("Kind"));
    task->ValueName = NameString("Kind");
    // "Kind" was taken as a target on the own blackboard, so the task must be sent back there. On
    // the global one the name would not clash.
    task->GlobalValue = false;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

TEST_F(OstrakBTTaskMemoryTest, RememberRemoteWritesEveryTaggedEntityInTheScene)
{
    OstrakGameEntity* a = MakeCharacter("A", 1.0f);
    OstrakGameEntity* b = MakeCharacter("B", 2.0f);
    a->AddTag(NameString("Guard"));
    BTTaskOstrakRememberRemoteValue* task = Run(new BTTaskOstrakRememberRemoteValue(), false);
    task->ValueName = NameString("Alarm");
    task->Value = NameString("On");

    // No tag touches nobody and still succeeds.
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(a->GetBlackboard().GetNameString(NameString("Alarm"))->IsEmpty());

    task->TargetTag = NameString("Guard");
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_STREQ(a->GetBlackboard().GetNameString(NameString("Alarm"))->GetTextSafe(), "On");
    // B has no tag and serves as the control. The next line checks that the acting character's own
    // blackboard is left alone too.
    EXPECT_TRUE(b->GetBlackboard().GetNameString(NameString("Alarm"))->IsEmpty());
    EXPECT_TRUE(Mine("Alarm").IsEmpty());
}

TEST_F(OstrakBTTaskMemoryTest, TheCheckComparesCaseSensitivelyAndAnEmptyValueMatchesANameNeverWritten)
{
    BTTaskOstrakCheckValueDecorator* check = Run(new BTTaskOstrakCheckValueDecorator(), true);
    // Condition is the expected answer of OnCheckCondition and Start that of OnStart. They are
    // listed apart because OnStart does not repeat the refusal: a plain mismatch fails the
    // condition, yet a direct start still gives RUNNING.
    struct Case
    {
        const char* Written;  // null: never written
        const char* Expected;
        bool SuccessOnFailure;
        BehaviourStatus Condition;
        BehaviourStatus Start;
    };
    // With SuccessOnFailure the condition passes for a match and a mismatch alike, and OnStart
    // tells them apart: "open" against "Open" gives SUCCESS at once, "Open" against "Open" gives
    // RUNNING.
    const Case cases[] = {
        {nullptr, "", false, BEHAVIOUR_SUCCESS, BEHAVIOUR_RUNNING},
        {"Open", "", false, BEHAVIOUR_FAILURE, BEHAVIOUR_RUNNING},
        {"Open", "Open", false, BEHAVIOUR_SUCCESS, BEHAVIOUR_RUNNING},
        {"open", "Open", false, BEHAVIOUR_FAILURE, BEHAVIOUR_RUNNING},
        // Passes, but ends at once with SUCCESS without running the child.
        {"open", "Open", true, BEHAVIOUR_SUCCESS, BEHAVIOUR_SUCCESS},
        {"Open", "Open", true, BEHAVIOUR_SUCCESS, BEHAVIOUR_RUNNING},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // A fresh name per row, Value0 to Value5, keeps one row's text out of the next. The first
        // row depends on this, since its name must never have been written.
        const std::string name = "Value" + std::to_string(n++);
        check->ValueName = NameString(name.c_str());
        if (c.Written)
            Mine(name.c_str()) = NameString(c.Written);
        check->Value = NameString(c.Expected);
        check->SuccessOnFailure = c.SuccessOnFailure;
        EXPECT_EQ(check->OnCheckCondition(&Context, 0), c.Condition) << name;
        EXPECT_EQ(check->OnStart(&Context, 0), c.Start) << name;
    }
    // An empty name fails the check; a missing target with InTarget too.
    check->ValueName = NameString();
    check->Value = NameString();
    // SuccessOnFailure is still true from the last row, so it excuses a wrong value but not a
    // missing name or, below, a missing target.
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // Value0 was never written and the expected value is empty, so on the own blackboard this
    // would match. The failure therefore comes from the missing target.
    check->ValueName = NameString("Value0");
    check->InTarget = true;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

TEST_F(OstrakBTTaskMemoryTest, BreakOnConditionChangeEndsTheBranchTheTickTheValueChanges)
{
    BTTaskOstrakCheckValueDecorator* check = Run(new BTTaskOstrakCheckValueDecorator(), true);
    check->ValueName = NameString("Door");
    check->Value = NameString("Open");
    Mine("Door") = NameString("Open");

    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    Mine("Door") = NameString("Shut");
    // Not watching: the child runs on.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    check->BreakOnConditionChange = true;
    // The value changed before watching was switched on, and the branch still ends. The watch does
    // not need to see the change happen during its own tick.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);

    // Again, with SuccessOnFailure the break ends it with SUCCESS.
    Mine("Door") = NameString("Open");
    // The door is open again before this tick starts the branch anew. Had it stayed "Shut",
    // SuccessOnFailure would end the branch at its start and the break would not be reached.
    check->SuccessOnFailure = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // A second tick with the value unchanged shows that watching alone does not end the branch.
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    Mine("Door") = NameString("Shut");
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskMemoryTest, TheMultipleValuesCheckAcceptsAnyListedValue)
{
    BTTaskOstrakCheckMutipleValuesDecorator* check = Run(new BTTaskOstrakCheckMutipleValuesDecorator(), true);
    check->ValueName = NameString("Mood");
    check->Values.Add(NameString("Calm"));
    check->Values.Add(NameString("Bored"));
    struct Case
    {
        const char* Value;
        bool SuccessOnFailure;
        BehaviourStatus Condition;
        BehaviourStatus Start;
    };
    // "Calm" and "Bored" are the first and last entries of the list, so a match does not depend on
    // position. "Angry" is in neither and passes through SuccessOnFailure alone.
    const Case cases[] = {
        {"Bored", false, BEHAVIOUR_SUCCESS, BEHAVIOUR_RUNNING},
        {"bored", false, BEHAVIOUR_FAILURE, BEHAVIOUR_RUNNING},
        {"Angry", true, BEHAVIOUR_SUCCESS, BEHAVIOUR_SUCCESS},
        {"Calm", true, BEHAVIOUR_SUCCESS, BEHAVIOUR_RUNNING},
    };
    for (const Case& c : cases)
    {
        Mine("Mood") = NameString(c.Value);
        check->SuccessOnFailure = c.SuccessOnFailure;
        EXPECT_EQ(check->OnCheckCondition(&Context, 0), c.Condition) << c.Value;
        EXPECT_EQ(check->OnStart(&Context, 0), c.Start) << c.Value;
    }
    // The global blackboard instead of mine.
    check->GlobalValue = true;
    // The last row left this true, which would let a mismatch pass. The own "Mood" is still
    // "Calm", so the failure below shows that it is not consulted.
    check->SuccessOnFailure = false;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    *gOstrakScene->GetGlobalBlackboard().GetNameString(NameString("Mood")) = NameString("Calm");
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// The tree debugger's column is the value's name; without an instance both
// tasks show it with the label "Value", with one the remembering task shows
// the value's current text and the check shows nothing.
TEST_F(OstrakBTTaskMemoryTest, TheDebugColumnIsTheValuesName)
{
    auto* check = new BTTaskOstrakCheckValueDecorator();
    auto* task = new BTTaskOstrakRememberValue();
    ASSERT_TRUE(check->AddChild(task));
    Run(check, false);
    check->ValueName = task->ValueName = NameString("Door");
    *Board().GetNameString(NameString("Door")) = NameString("Open");
    // The casts give both list elements one type, which the braced list needs to be looped over.
    for (const BehaviourNode* node : {static_cast<const BehaviourNode*>(task), static_cast<const BehaviourNode*>(check)})
    {
        ASSERT_TRUE(node->HasDebugInfo());
        EXPECT_STREQ(node->GetDebugInfoName(), "Door");
        NameString line[2];
        node->GetDebugInfo(nullptr, line);
        EXPECT_STREQ(line[0].GetTextSafe(), "Door");
        EXPECT_STREQ(line[1].GetTextSafe(), "Value");
    }
    NameString line[2];
    task->GetDebugInfo(&Context, line);
    EXPECT_STREQ(line[1].GetTextSafe(), "Open");
    // Filled beforehand, so that a check writing nothing can be told from one writing empty text.
    NameString untouched[2] = {NameString("x"), NameString("y")};
    check->GetDebugInfo(&Context, untouched);
    EXPECT_STREQ(untouched[0].GetTextSafe(), "x");
}
