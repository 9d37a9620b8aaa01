// The records the tasks keep in the blackboard and the requests they send:
// their creation and reset values, the weak references in them, and the
// array mechanics of the remembered enemies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Tasks/AnimationRequest.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Support/TestHelpers.h"

TEST(OstrakTaskRequestRecords, ATargetAskedOfATextValueIsRefusedWithTheBlackboardMessage)
{
    AIBlackboard board;
    *board.GetNameString(NameString("AttackTarget")) = NameString("Door");
    // The start value is a non-null marker that is never dereferenced. A null afterwards therefore
    // proves that GetTarget returned it, which a pointer starting as null could not show.
    AITarget* target = reinterpret_cast<AITarget*>(1);
    const std::string printed =
        TestSupport::Stderr([&] { target = board.GetTarget(NameString("AttackTarget")); });
    EXPECT_EQ(target, nullptr);
    // The variable already holds a text, so asking for it as a target must print the complaint,
    // and exactly once for the one call.
    EXPECT_EQ(TestSupport::CountOccurrences(printed, "AI blackboard type inconsistency for variable AttackTarget"), 1)
        << printed;
    // The text stays as it was.
    EXPECT_STREQ(board.GetNameString(NameString("AttackTarget"))->GetTextSafe(), "Door");
}

TEST(OstrakTaskRequestRecords, AFreshStopperRunsForeverAndKeepsItsName)
{
    AIBlackboard board;
    const NameString stopperName("GuardRound");
    // Nothing was stored under this name before, so the lookup itself creates the record.
    // INT64_MAX as the end time is what makes it run without a limit.
    AIStopper* stopper = board.GetStopper(stopperName);
    ASSERT_NE(stopper, nullptr);
    EXPECT_EQ(stopper->Active, 1);
    EXPECT_EQ(stopper->EndTime, INT64_MAX);
    // The key is not copied into the record: Name stays empty until the caller fills it, as the
    // next step does.
    EXPECT_TRUE(stopper->Name.IsEmpty());
    stopper->Name = stopperName;
    // A second lookup must return the same record, not a new or reset one, or the name just
    // written would be lost.
    EXPECT_EQ(board.GetStopper(stopperName), stopper);
    EXPECT_EQ(board.GetStopper(stopperName)->Name, stopperName);
}

TEST(OstrakTaskRequestRecords, RemovingEveryRememberedEnemyLeavesTheSlotsForReuse)
{
    AIBlackboard board;
    Entity* enemy = new Entity();
    RememberedEnemyList* list = board.GetRememberedEnemies(NameString("RememberedEnemies"));
    ASSERT_NE(list, nullptr);
    AIRememberedEnemy record;
    record.Target = SafePointer<Entity>(enemy);
    record.Name = NameString("Intruder");
    record.LinkIndex = 4;
    // The same record goes in twice, so duplicates are kept as two entries and both slots hold
    // values that a removal has to wipe.
    list->Add(record);
    list->Add(record);
    // Capacity and storage address are taken after the last growth, so that a later reallocation
    // would show up as a difference.
    const int capacity = list->GetMaxSize();
    const AIRememberedEnemy* storage = list->GetData();
    // Index 0 is right both times: after the first removal the remaining entry is at the front.
    list->Remove(0);
    list->Remove(0);
    EXPECT_EQ(list->Size(), 0);
    // The list is empty now, so the vacated slots are read through the raw storage pointer. Each
    // must be back at its blank state, for example LinkIndex 0 instead of 4, or a stale enemy
    // would stay referenced behind the end of the list.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(storage[i].Target.Get(), nullptr) << i;
        EXPECT_TRUE(storage[i].Name.IsEmpty()) << i;
        EXPECT_EQ(storage[i].LinkIndex, 0) << i;
    }
    // The next one takes the first slot without growing.
    list->Add(record);
    EXPECT_EQ(list->GetData(), storage);
    EXPECT_EQ(list->GetMaxSize(), capacity);
    EXPECT_EQ((*list)[0].Target.Get(), enemy);
    // The local record and the list both still refer to the enemy; these references are released
    // before it is destroyed.
    record.Target.Reset();
    board.Clear();
    enemy->Destroy();
}

TEST(OstrakTaskRequestRecords, AWeakReferenceIsAssignedAndReleased)
{
    Entity* a = new Entity();
    Entity* b = new Entity();
    AITarget target;
    target.Target.AssignObject(a);
    EXPECT_EQ(target.Target.Get(), a);
    // The node is remembered to show that assigning another entity switches to that entity's node,
    // instead of changing the node that other references to the first one share.
    SafePointerNode* nodeOfA = target.Target.GetNode();
    target.Target.AssignObject(b);
    EXPECT_EQ(target.Target.Get(), b);
    EXPECT_NE(target.Target.GetNode(), nodeOfA);
    target.Target.AssignObject(nullptr);
    EXPECT_EQ(target.Target.Get(), nullptr);
    // Assigning null gives up the node as well as the pointer.
    EXPECT_EQ(target.Target.GetNode(), nullptr);
    // It never keeps the entity: destroyed, it reads null.
    target.Target.AssignObject(a);
    // The entity is destroyed while the reference is still assigned, which is the case a task
    // meets when its target disappears.
    a->Destroy();
    EXPECT_EQ(target.Target.Get(), nullptr);
    target.Target.Reset();
    b->Destroy();
}

TEST(OstrakTaskRequestRecords, AMovementRequestResetsToItsInitialState)
{
    MovementRequest request;
    // The values assigned here all differ from what the reset gives, so a field it forgot would
    // fail its check.
    request.MoveMode = 1;  // "Run"
    // 56 | 512 is 568, which shares no bit with the expected 7 (1 + 2 + 4). A reset that merely
    // added or masked bits could not end at 7.
    request.DoorMode = 56 | 512;
    request.AvoidEntityCostMult = 10.0f;
    request.AvoidWalkingNodeCostMult = 10.0f;
    request.MaskCostMultiplier = 2.0f;
    request.AvoidEntityTag = NameString("Enemy");
    request.IgnoreWalkingNodeEntityTags.Add(NameString("Child"));
    request.PreferredGoalNode = 12;
    request.SkipActionExecution = 1;
    request.RespectReservations = 1;
    for (const bool keep : {true, false})
    {
        // Both passes start from a fresh copy of the same changed request. Of the fields checked
        // below, MoveMode alone depends on the argument: 1 survives with true and becomes 0 with
        // false.
        MovementRequest copy = request;
        copy.Reset(keep);
        EXPECT_EQ(copy.MoveMode, keep ? 1u : 0u);
        EXPECT_EQ(copy.DoorMode, 7u);
        EXPECT_EQ(copy.AvoidEntityCostMult, 1.0f);
        EXPECT_EQ(copy.AvoidWalkingNodeCostMult, 1.0f);
        EXPECT_EQ(copy.MaskCostMultiplier, -1.0f);
        EXPECT_EQ(copy.PreferredGoalNode, -1);
        EXPECT_EQ(copy.MayUseDoors, 1);
        EXPECT_EQ(copy.SkipActionExecution, 0);
        EXPECT_EQ(copy.RespectReservations, 0);
        // IgnoreMask, DistanceToStop and TargetAction were not changed above, so these checks show
        // that the reset leaves them at their initial values.
        EXPECT_EQ(copy.IgnoreMask, 0u);
        EXPECT_EQ(copy.DistanceToStop, 0.0f);
        EXPECT_EQ(copy.TargetAction, nullptr);
        // The names and the tag list are the task's to fill, not the reset's.
        EXPECT_EQ(copy.AvoidEntityTag, NameString("Enemy"));
        EXPECT_EQ(copy.IgnoreWalkingNodeEntityTags.Size(), 1);
    }
}

TEST(OstrakTaskRequestRecords, TheAnimationAndSpeechRequestsStartAsTheirTablesSay)
{
    // As with the movement request, the fields are first moved away from their initial values, so
    // that Reset has something to undo.
    SimpleAnimationRequest animation;
    animation.Name = NameString("Wave");
    animation.Loop = 1;
    animation.PivotMode = 2;
    animation.Accepted = 1;
    animation.LoopDuration = 4.0f;
    animation.BlendTime = 0.5f;
    animation.RootMotion = 1;
    animation.KeepPosition = 1;
    animation.Force = 1;
    animation.Reset();
    EXPECT_TRUE(animation.Name.IsEmpty());
    EXPECT_EQ(animation.Loop, 0);
    EXPECT_EQ(animation.PivotMode, 0u);
    EXPECT_EQ(animation.Accepted, 0);
    // The loop duration goes back to -1, not to 0 like the blend time.
    EXPECT_EQ(animation.LoopDuration, -1.0f);
    EXPECT_EQ(animation.BlendTime, 0.0f);
    EXPECT_EQ(animation.RootMotion, 0);
    EXPECT_EQ(animation.KeepPosition, 0);
    EXPECT_EQ(animation.Force, 0);

    // No Reset here: the values come from construction alone.
    const SpeechRequest speech;
    EXPECT_EQ(speech.Texts.Size(), 0);
    EXPECT_EQ(speech.Animations.Size(), 0);
    EXPECT_TRUE(speech.ShowBubble);
    EXPECT_FALSE(speech.ExactTextIds);
    EXPECT_EQ(speech.Priority, 0);
    EXPECT_TRUE(speech.Localized);
    EXPECT_EQ(speech.Delay, 0.0f);
    EXPECT_TRUE(speech.SpeechClass.IsEmpty());
    EXPECT_FALSE(speech.EventText);
    // The number of event texts starts at 1 even though EventText itself is off.
    EXPECT_EQ(speech.EventTextsToFetch, 1u);
    EXPECT_EQ(speech.Target.Get(), nullptr);
    EXPECT_FALSE(speech.SequencedSpeak);
    EXPECT_FALSE(speech.SequencedSpeakWithLoop);
    EXPECT_FALSE(speech.SkipRepetitionFilter);
    EXPECT_EQ(speech.SequenceIndex, 0);
    EXPECT_EQ(speech.TargetName.Size(), 0);
    EXPECT_EQ(speech.TargetGender, 0);
    EXPECT_FALSE(speech.TargetBlockingSpeak);
    EXPECT_FALSE(speech.MarkDuringSpeech);
    EXPECT_EQ(speech.MinVisibleTime, 0.0f);
}

TEST(OstrakTaskRequestRecords, AConversationTakesOneParticipantPerRole)
{
    Entity* partner = new Entity();
    ConversationRequest request;
    EXPECT_EQ(request.Timeout, -1.0f);
    EXPECT_EQ(request.RotateToSpeaker, 0);
    EXPECT_EQ(request.Looped, 1);
    // One entity may fill several roles: the same partner added under two names gives two entries,
    // kept in the order of the calls, so index 1 is the Witness.
    for (const char* role : {"Listener", "Witness"})
        request.AddParticipant(NameString(role), partner);
    ASSERT_EQ(request.Participants.Size(), 2);
    EXPECT_EQ(request.Participants[1].Role, NameString("Witness"));
    EXPECT_EQ(request.Participants[0].Participant.Get(), partner);
    // The entries refer to the partner and are dropped before it is destroyed.
    request.Participants.Reset();
    partner->Destroy();
}
