#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

struct ConsoleLine
{
    uint8_t Severity;
    uint8_t Channel;
    std::string Text;
};
std::vector<ConsoleLine> gLines;
void RecordLine(uint8_t severity, uint8_t channel, const char* text) { gLines.push_back({severity, channel, text}); }

// Runs the action with the console callback recording; what reached standard
// error is returned, the recorded lines stay in gLines.
template <class F>
std::string Recording(F action)
{
    gLines.clear();
    GameConsole::SetCallback(&RecordLine);
    std::string err = Stderr([&] {
        action();
        GameConsole::Flush();
    });
    GameConsole::SetCallback(nullptr);
    return err;
}
}  // namespace

TEST(OstrakAIBlackboardRecordsTest, KindsAndClashesOfTypedValues)
{
    AIBlackboard board;
    const NameString flag("Flag");
    const NameString count("Count");
    const NameString target("AttackTarget");
    const NameString chase("ChaseTarget");

    // Never set: the caller's default, nothing created.
    EXPECT_EQ(board.GetInt(count, 7), 7);
    EXPECT_EQ(board.GetCount(), 0);

    board.SetBool(flag, true);
    board.SetInt(count, 3);
    ASSERT_NE(board.GetTarget(target), nullptr);
    const AIBlackboard::Variable* v = board.FindVariable(flag);
    EXPECT_EQ(v->Kind, AIBlackboard::KIND_BOOL);
    EXPECT_EQ(board.FindVariable(count)->Kind, AIBlackboard::KIND_INT);
    EXPECT_EQ(board.FindVariable(target)->Kind, AIBlackboard::KIND_OBJECT);

    // An int read of a bool, and a weak-target read of a chase target (same
    // layout, another type): the error on the game channel, the default or
    // no record, the value untouched.
    ASSERT_NE(board.GetChaseTarget(chase), nullptr);
    int32_t read = 0;
    AITarget* wrong = reinterpret_cast<AITarget*>(1);
    const std::string err = Recording([&] {
        read = board.GetInt(flag, -5);
        wrong = board.GetTarget(chase);
        board.SetInt(flag, 9);
    });
    EXPECT_EQ(read, -5);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_TRUE(board.GetBool(flag, false));
    EXPECT_NE(err.find("AI blackboard type inconsistency for variable ChaseTarget"), std::string::npos) << err;
    ASSERT_EQ(gLines.size(), 3u);
    for (const ConsoleLine& line : gLines)
    {
        EXPECT_EQ(line.Channel, 4);
        EXPECT_EQ(line.Severity, 4);
    }
    EXPECT_EQ(gLines[0].Text.find("AI blackboard type inconsistency for variable Flag"), 0u) << gLines[0].Text;
}

TEST(OstrakAIBlackboardRecordsTest, RecordsStartWithTheirCreationValuesAndAreShared)
{
    AIBlackboard board;
    MovementRequest* request = board.GetMovementRequest(NameString("ForcedDestination"));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->DoorMode, 7u);
    EXPECT_EQ(request->AvoidEntityCostMult, 1.0f);
    EXPECT_EQ(request->AvoidWalkingNodeCostMult, 1.0f);
    EXPECT_EQ(request->MaskCostMultiplier, -1.0f);
    EXPECT_EQ(request->PreferredGoalNode, -1);
    EXPECT_EQ(request->MayUseDoors, 1);
    EXPECT_EQ(request->RequestCounter, 0u);
    EXPECT_EQ(request->Issued, 0);

    AIStopper* stopper = board.GetStopper(NameString("Rest"));
    ASSERT_NE(stopper, nullptr);
    EXPECT_EQ(stopper->Active, 1);
    EXPECT_EQ(stopper->EndTime, INT64_MAX);

    AIDestination* destination = board.GetDestination(NameString("GoToDestination"));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->Action, nullptr);
    EXPECT_EQ(destination->TargetEntity, nullptr);
    EXPECT_EQ(destination->AnimationOverride, nullptr);
    // A destination nobody wrote yet is the identity: a place at the origin.
    for (int row = 0; row < 4; ++row)
    {
        const Vector& v = destination->Transform.v[row];
        const float expected[4] = {row == 0 ? 1.0f : 0.0f, row == 1 ? 1.0f : 0.0f, row == 2 ? 1.0f : 0.0f,
                                   row == 3 ? 1.0f : 0.0f};
        EXPECT_EQ(v.x, expected[0]) << row;
        EXPECT_EQ(v.y, expected[1]) << row;
        EXPECT_EQ(v.z, expected[2]) << row;
        EXPECT_EQ(v.w, expected[3]) << row;
    }

    AIFoundItems* found = board.GetFoundItems(NameString("FoundItems"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Count, 0);
    EXPECT_EQ(found->Items[15].Item, nullptr);

    // The same record twice; a change through one is seen through the other.
    request->RequestCounter = 4;
    EXPECT_EQ(board.GetMovementRequest(NameString("ForcedDestination")), request);
    EXPECT_EQ(board.GetMovementRequest(NameString("ForcedDestination"))->RequestCounter, 4u);
    AIForcedTarget* forced = board.GetForcedTarget(NameString("ForcedCloseCombatTarget"));
    forced->SetCount = 2;
    EXPECT_EQ(board.GetForcedTarget(NameString("ForcedCloseCombatTarget"))->SetCount, 2);

    // Text values are the records the rest of the game already stores as names.
    *board.GetNameString(NameString("Attitude")) = NameString("Calm");
    EXPECT_STREQ(board.GetObject<NameString>(NameString("Attitude"))->GetTextSafe(), "Calm");
    // A patrol path name is a type of its own.
    std::string err = Stderr([&] { EXPECT_EQ(board.GetPatrolPath(NameString("Attitude")), nullptr); });
    EXPECT_NE(err.find("inconsistency for variable Attitude"), std::string::npos);
}

TEST(OstrakAIBlackboardRecordsTest, RememberedEnemiesReleaseReferencesAndResetVacatedSlots)
{
    AIBlackboard board;
    Entity* a = new Entity();
    Entity* b = new Entity();
    Entity* c = new Entity();
    RememberedEnemyList* list = board.GetRememberedEnemies(NameString("RememberedEnemies"));
    ASSERT_NE(list, nullptr);
    Entity* entities[] = {a, b, c};
    const char* names[] = {"Seen", "Heard", "Seen"};
    for (int i = 0; i < 3; ++i)
    {
        AIRememberedEnemy record;
        record.Target = SafePointer<Entity>(entities[i]);
        record.Position = Vector(float(i), 1.0f, 2.0f, 1.0f);
        record.LinkIndex = 10 + i;
        record.Name = NameString(names[i]);
        list->Add(record);
    }
    // Capacity doubles from 2.
    EXPECT_EQ(list->Size(), 3);
    EXPECT_EQ(list->GetMaxSize(), 4);

    // Adding an element of the list itself while the list grows copies it.
    list->Add((*list)[0]);
    list->Add((*list)[1]);
    ASSERT_EQ(list->Size(), 5);
    EXPECT_EQ((*list)[4].Target.Get(), b);
    EXPECT_STREQ((*list)[4].Name.GetTextSafe(), "Heard");

    // Removing from the middle keeps the order and resets the last slot.
    list->Remove(1);
    ASSERT_EQ(list->Size(), 4);
    EXPECT_EQ((*list)[1].Target.Get(), c);
    EXPECT_EQ((*list)[3].Target.Get(), b);
    const AIRememberedEnemy& vacated = list->GetData()[4];
    EXPECT_EQ(vacated.Target.Get(), nullptr);
    EXPECT_TRUE(vacated.Name.IsEmpty());
    EXPECT_EQ(vacated.LinkIndex, 0);
    EXPECT_EQ(vacated.Position.x, 0.0f);

    // A destroyed entity reads null through the list.
    c->Destroy();
    EXPECT_EQ((*list)[1].Target.Get(), nullptr);
    board.Clear();
    a->Destroy();
    b->Destroy();
}

namespace
{
// Answers the movement query with its own mark as the move mode; listeners
// that leave the slot alone show its start values.
class MovementAnswer : public OstrakComponent
{
public:
    MovementAnswer(int32_t mark, bool answers) : Mark(mark), Answers(answers)
    {
        EventList.Add(OSTRAK_EVENT_ISDURINGMOVEMENT);
    }
    const char* GetClassName() const override { return "MovementAnswer"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void* result) override
    {
        if (!Answers)
            return;
        auto* slot = static_cast<IsDuringMovementAnswer*>(result);
        slot->Moving = 1;
        slot->MoveMode = Mark;
    }
    int32_t Mark;
    bool Answers;
};
}  // namespace

TEST(OstrakAIBlackboardRecordsTest, RecordAnswersAreOneSlotPerListenerHostFirstThenChildren)
{
    OstrakComponentHost host;
    OstrakComponentHost child;
    OstrakComponentHost silent;
    host.AddComponent(new MovementAnswer(1, true));
    host.AddComponent(new MovementAnswer(2, false));
    child.AddComponent(new MovementAnswer(3, true));
    host.AddChildHost(&child);

    DynArray<IsDuringMovementAnswer> answers;
    answers.Add(IsDuringMovementAnswer());
    answers[0].MoveMode = 9;
    // No listener: nothing reached, the array as it was.
    EXPECT_EQ(silent.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true), 0);
    ASSERT_EQ(answers.Size(), 1);

    // Without recursion only the host's two; with it the child's slot follows.
    EXPECT_EQ(host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, false), 2);
    EXPECT_EQ(answers.Size(), 3);
    answers.Resize(1);
    EXPECT_EQ(host.SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true), 3);
    ASSERT_EQ(answers.Size(), 4);
    EXPECT_EQ(answers[0].MoveMode, 9);
    const int32_t marks[] = {1, 0, 3};
    for (int i = 0; i < 3; ++i)
    {
        const IsDuringMovementAnswer& slot = answers[i + 1];
        EXPECT_EQ(slot.MoveMode, marks[i]) << i;
        EXPECT_EQ(slot.Moving, marks[i] ? 1 : 0) << i;
        // A new slot: 0, 0, 1, 0...
        EXPECT_EQ(slot.NotSpecialMovement, 1) << i;
        EXPECT_EQ(slot.ClimbingUp + slot.OnStairs + slot.WaitingForLink + slot.MovedByGamepad + slot.IsForcedMove, 0);
        EXPECT_EQ(slot.DistanceMoved, 0.0f);
    }
    host.RemoveChildHost(&child);
}
