// Tags for the run of a branch, item reservations, visitor requests, the
// kill path and turning, on a dweller of a small scene.
#include <gtest/gtest.h>

#include <string>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Tasks/OstrakBTTaskCharacter.h"
#include "Ostrak/Tasks/OstrakBTTaskTags.h"
#include "Tests/Ostrak/Tasks/OstrakConditionTaskFixture.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"

namespace
{
class OstrakBTTaskCharacterTest : public TaskTest::ConditionTaskFixture
{
protected:
    bool Tagged(OstrakGameEntity* who, const char* tag) { return who->HasTagName(NameString(tag)); }
    int TagCount(OstrakGameEntity* who, const char* tag)
    {
        int n = 0;
        for (const NameString& t : who->GetTags())
            n += t == NameString(tag) ? 1 : 0;
        return n;
    }
};
}  // namespace

// With the defaults the dweller carries the tag exactly while the branch
// runs: a tag it had already is not doubled and is gone after the branch.
// A branch broken off applies OnInterrupt, not OnComplete.
TEST_F(OstrakBTTaskCharacterTest, AddTagDecoratorOnCompleteAndOnInterrupt)
{
    auto* tag = new BTTaskOstrakEntityAddTagDecorator();
    tag->Tag = NameString("Busy");
    Child = new TaskTest::Hold();
    ASSERT_TRUE(tag->AddChild(Child));
    Build(tag);
    Dweller->AddTag(NameString("Busy"));
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(TagCount(Dweller, "Busy"), 1);
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(Tagged(Dweller, "Busy"));

    // Broken off (the tree's run ends under it): OnInterrupt "Do nothing"
    // keeps the tag, OnComplete is not applied.
    tag->OnInterrupt = BTTaskOstrakEntityAddTagInTarget::TAG_DO_NOTHING;
    Child->Result = BEHAVIOUR_RUNNING;
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    Restart();
    EXPECT_TRUE(Tagged(Dweller, "Busy"));
    // Completed with OnComplete "Do nothing" and OnInterrupt "Remove".
    Dweller->RemoveTag(NameString("Busy"));
    tag->OnComplete = BTTaskOstrakEntityAddTagInTarget::TAG_DO_NOTHING;
    tag->OnInterrupt = BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE;
    Restart();
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(Tagged(Dweller, "Busy"));
}

// The target form tags the target while the branch runs and untags the one
// "AttackTarget" holds when it ends; without a target it fails with its
// message.
TEST_F(OstrakBTTaskCharacterTest, AddTagInTargetDecoratorUntagsTheTargetItEndsWith)
{
    auto* tag = new BTTaskOstrakEntityAddTagInTargetDecorator();
    tag->Tag = NameString("Watched");
    Child = new TaskTest::Hold();
    ASSERT_TRUE(tag->AddChild(Child));
    Build(tag);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    EXPECT_NE(Log.find("BTTaskOstrakEntityAddTagInTargetDecorator: No attack target set"), std::string::npos)
        << Log;
    OstrakGameEntity* first = MakeCharacter("First", 2.0f);
    OstrakGameEntity* second = MakeCharacter("Second", 3.0f);
    SetTarget("AttackTarget", first);
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(Tagged(first, "Watched"));
    SetTarget("AttackTarget", second);
    second->AddTag(NameString("Watched"));
    Child->Result = BEHAVIOUR_SUCCESS;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(Tagged(first, "Watched"));
    EXPECT_FALSE(Tagged(second, "Watched"));
}

// "Reserve" on an item that takes one reservation: refused while another
// dweller holds it, allowed when only this dweller does; the start reserves
// or releases the working destination's action.
TEST_F(OstrakBTTaskCharacterTest, ReservationsRespectMaxReservationsOfOne)
{
    OstrakItemEntity* stove = MakeItem("Stove", 2.0f);
    stove->MaxReservations = 1;
    QVOstrakItemAction* cook = stove->AddAction("CookAction");
    OstrakGameEntity* other = MakeCharacter("Other", 4.0f);
    auto* reserve = Build(new BTTaskOstrakEntityItemReservation());
    EXPECT_EQ(reserve->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "no destination";
    for (const char* name : {"ConditionGoToDestination", "GoToDestination"})
    {
        Destination(name).Action = cook;
        Destination(name).TargetEntity = stove;
    }
    EXPECT_EQ(reserve->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    cook->AddReservation(other);
    EXPECT_EQ(reserve->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    cook->RemoveReservation(other);
    EXPECT_EQ(reserve->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(cook->GetReservedUserCount(), 1);
    EXPECT_EQ(reserve->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS) << "only its own reservation";
    reserve->Task = 1;  // "Remove Reservation"
    cook->AddReservation(other);
    EXPECT_EQ(reserve->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(reserve->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(cook->GetReservedUserCount(), 1);
    EXPECT_EQ(cook->GetReservedUser(0), other);
}

// Trade switches "TradeDisabled", a plain request "NPCRequestDisabled".
TEST_F(OstrakBTTaskCharacterTest, EnableNPCRequestTogglesItsTag)
{
    BTTaskOstrakEntityEnableNPCRequest request;
    struct Case
    {
        bool Enable;
        bool Trade;
        bool TradeDisabled;
        bool RequestDisabled;
    } cases[] = {{false, true, true, false},
                 {false, false, true, true},
                 {true, true, false, true},
                 {true, false, false, false}};
    for (const Case& c : cases)
    {
        request.Enable = c.Enable;
        request.Trade = c.Trade;
        EXPECT_EQ(request.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
        EXPECT_EQ(Tagged(Dweller, "TradeDisabled"), c.TradeDisabled) << c.Enable << c.Trade;
        EXPECT_EQ(Tagged(Dweller, "NPCRequestDisabled"), c.RequestDisabled) << c.Enable << c.Trade;
    }
}

// Asked twice, the kill path destroys the dweller once, at the scene's next
// step.
TEST_F(OstrakBTTaskCharacterTest, SuicideGoesThroughTheScenesKillPathOnce)
{
    BTTaskOstrakEntitySuicide suicide;
    EXPECT_EQ(suicide.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(suicide.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(Dweller));
}

// Tree data of class version 1 has no TurnToSnap: it reads false. The turn
// runs while the movement component answers that the dweller moves.
TEST_F(OstrakBTTaskCharacterTest, TurnTowardsPointReadsOldDataAndWaitsForTheTurn)
{
    BTTaskOstrakEntityTurnTowardsPoint turn;
    RTTIPropertyManager* manager = turn.GetPropertyManager();
    ASSERT_NE(manager, nullptr);
    // This class level as version 2 writes it: the version header, then
    // IgnoreDepth, TurnToTarget and TurnToSnap.
    turn.IgnoreDepth = false;
    turn.TurnToTarget = true;
    turn.TurnToSnap = true;
    char written[64] = {};
    const uint32_t size = manager->WriteClassLevelBinary(written, &turn, 0);
    ASSERT_EQ(size, 11u);
    // Version 1 wrote no header and no TurnToSnap; a byte of whatever
    // follows in the file must not be taken for it.
    const char v1[] = {written[8], written[9], 1};
    BTTaskOstrakEntityTurnTowardsPoint old;
    ASSERT_EQ(manager->ReadClassLevelBinary(v1, v1 + sizeof(v1), &old, 0), 2u);
    EXPECT_FALSE(old.IgnoreDepth);
    EXPECT_TRUE(old.TurnToTarget);
    EXPECT_FALSE(old.TurnToSnap);
    BTTaskOstrakEntityTurnTowardsPoint current;
    ASSERT_EQ(manager->ReadClassLevelBinary(written, written + size, &current, 0), size);
    EXPECT_TRUE(current.TurnToSnap);
    turn.IgnoreDepth = true;
    turn.TurnToTarget = turn.TurnToSnap = false;

    Vector requested;
    bool moving = true;
    auto* body = new TaskTest::Fake({OSTRAK_EVENT_TURNTOWARDSPOINT, OSTRAK_EVENT_ISDURINGMOVEMENT}, nullptr);
    body->Respond = [&](uint32_t e, void* data) {
        if (e == OSTRAK_EVENT_TURNTOWARDSPOINT)
            requested = *static_cast<Vector*>(data);
    };
    body->RespondInResult = [&](uint32_t e, void*, void* result) {
        if (e == OSTRAK_EVENT_ISDURINGMOVEMENT)
            static_cast<IsDuringMovementAnswer*>(result)->Moving = moving ? 1 : 0;
    };
    Dweller->GetHost().AddComponent(body);
    Destination("GoToDestination").Transform.LoadTranslation(Vector(-4.0f, 7.0f, 1.0f, 1.0f));
    EXPECT_EQ(turn.OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    // IgnoreDepth: the dweller's own depth.
    EXPECT_EQ(requested.x, -4.0f);
    EXPECT_EQ(requested.y, 0.0f);
    EXPECT_EQ(requested.z, 1.0f);
    EXPECT_EQ(turn.OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
    moving = false;
    EXPECT_EQ(turn.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);
    // The target wins over the snap.
    turn.TurnToTarget = turn.TurnToSnap = true;
    EXPECT_EQ(turn.OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("AttackTarget", MakeCharacter("Target", 9.0f));
    EXPECT_EQ(turn.OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(requested.x, 9.0f);
}
