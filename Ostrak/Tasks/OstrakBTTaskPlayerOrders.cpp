// The decorators of the player's orders: attack and move orders the dweller
// controller writes into the dweller's blackboard, and gamepad control.
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// The body's attack animation tag, interned once instead of on every tick.
const NameString& KeyAttack()
{
    static const NameString name("Attack");
    return name;
}

// A plain destination at the entity's position.
void SetPlainDestination(AIDestination* destination, const Entity* entity, bool clearAnimation)
{
    if (!destination)
        return;
    destination->Transform.LoadTranslation(entity->GetGlobalPosition());
    destination->Action = nullptr;
    destination->TargetEntity = nullptr;
    if (clearAnimation)
        destination->AnimationOverride = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskOstrakDwellerIsForcedTargetPresentDecorator

const char* BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OrderName() const
{
    return TargetType == TARGET_CLOSE_COMBAT ? "ForcedCloseCombatTarget" : "ForcedTarget";
}

BehaviourStatus BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                     int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    const AIForcedTarget* order = board ? board->GetForcedTarget(NameString(OrderName())) : nullptr;
    Entity* ordered = order ? order->Target.Get() : nullptr;
    if (!ordered)
        return BEHAVIOUR_FAILURE;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (CheckMoveMode)
    {
        // Nothing staged, so nothing to restore: a target saved by an earlier
        // evaluation may be gone by now.
        if (own)
            own->SavedConditionTarget = nullptr;
        return uint32_t(order->MoveMode) == AcceptedMoveMode ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    }
    AITarget* staged = board->GetTarget(KeyConditionAttackTarget());
    if (own)
        own->SavedConditionTarget = staged ? staged->Target.Get() : nullptr;
    if (staged)
        staged->Target = SafePointer<Entity>(ordered);
    SetPlainDestination(board->GetDestination(KeyConditionGoToDestination()), ordered, false);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !own->SavedConditionTarget || !board)
        return;
    if (AITarget* staged = board->GetTarget(KeyConditionAttackTarget()))
        staged->Target = SafePointer<Entity>(own->SavedConditionTarget);
    SetPlainDestination(board->GetDestination(KeyConditionGoToDestination()), own->SavedConditionTarget,
                        false);
}

BehaviourStatus BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    const AIForcedTarget* order = board ? board->GetForcedTarget(NameString(OrderName())) : nullptr;
    Entity* ordered = order ? order->Target.Get() : nullptr;
    if (!ordered)
        return BEHAVIOUR_FAILURE;
    if (AITarget* target = board->GetTarget(KeyAttackTarget()))
        target->Target = SafePointer<Entity>(ordered);
    SetPlainDestination(board->GetDestination(KeyGoToDestination()), ordered, true);
    if (AITarget* staged = board->GetTarget(KeyConditionAttackTarget()))
        staged->Target = SafePointer<Entity>(ordered);
    SetPlainDestination(board->GetDestination(KeyConditionGoToDestination()), ordered, false);
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->ForcedEntity = ordered;
        own->SetCount = order->SetCount;
        own->MoveMode = order->MoveMode;
        own->Started = 1;
    }
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    const AIForcedTarget* order = board ? board->GetForcedTarget(NameString(OrderName())) : nullptr;
    if (own && order && order->Target.Get() == own->ForcedEntity && order->MoveMode == own->MoveMode &&
        (TargetType != TARGET_CLOSE_COMBAT || order->SetCount == own->SetCount))
        return BEHAVIOUR_RUNNING;
    if (own)
        own->Started = 0;
    return BEHAVIOUR_FAILURE;
}

void BTTaskOstrakDwellerIsForcedTargetPresentDecorator::OnFinish(BehaviourTreeContext* context, int offset,
                                                                 bool aborted)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    if (aborted || !own || !own->Started || !character)
        return;
    if (AIForcedTarget* order = character->GetBlackboard().GetForcedTarget(NameString(OrderName())))
        order->Target = SafePointer<Entity>();
    if (TargetType == TARGET_CLOSE_COMBAT)
        if (MeshEntity* body = character->GetCollidableChild())
            body->RemoveAnimationTag(KeyAttack());
}

void BTTaskOstrakDwellerIsForcedTargetPresentDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SavedConditionTarget = nullptr;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator

BehaviourStatus BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::OnCheckCondition(
    BehaviourTreeContext* context, int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    const MovementRequest* order = board ? board->GetMovementRequest(KeyForcedDestination()) : nullptr;
    const OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!order || !own || order->RequestCounter == own->LastRequest)
        return BEHAVIOUR_FAILURE;
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::OnConditionRejected(BehaviourTreeContext* context,
                                                                                      int offset)
{
    (void)context, (void)offset;
}

BehaviourStatus BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::OnStart(BehaviourTreeContext* context,
                                                                                     int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    const MovementRequest* order = board ? board->GetMovementRequest(KeyForcedDestination()) : nullptr;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (!order || !own)
        return BEHAVIOUR_FAILURE;
    own->LastRequest = order->RequestCounter;
    for (const char* name : {"GoToDestination", "ConditionGoToDestination"})
    {
        AIDestination* destination = board->GetDestination(NameString(name));
        if (!destination)
            continue;
        destination->Action = order->TargetAction;
        if (order->TargetAction)
            destination->TargetEntity = order->TargetAction->GetOwner();
        destination->Transform = order->Destination;
        if (std::strcmp(name, "GoToDestination") == 0)
            destination->AnimationOverride = nullptr;
    }
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::OnUpdate(BehaviourTreeContext* context,
                                                                                      int offset)
{
    AIBlackboard* board = GetBlackboard(context);
    const MovementRequest* order = board ? board->GetMovementRequest(KeyForcedDestination()) : nullptr;
    const OwnData* own = GetOwnData<OwnData>(context, offset);
    return order && own && order->RequestCounter == own->LastRequest ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::OnFinish(BehaviourTreeContext* context, int offset,
                                                                          bool aborted)
{
    (void)context, (void)offset, (void)aborted;
}

void BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::ResetOwnData(BehaviourTreeContext* context,
                                                                              int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->LastRequest = 0;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakDwellerIsControlledWithGamepad

BehaviourStatus BTTaskOstrakDwellerIsControlledWithGamepad::OnCheckCondition(BehaviourTreeContext* context,
                                                                             int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    const auto* focus = gOstrakGameDelegate.GetFocusData();
    const bool controlled = character && focus && focus->GetSelected() == character &&
                            gConfigHelper.GetInputMode() == INPUTMODE_GAMEPAD;
    return controlled != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Property tables

const char* const BTTaskOstrakDwellerIsForcedTargetPresentDecorator::TargetTypeNames[] = {"Shoot", "Close Combat",
                                                                                        nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDwellerIsForcedTargetPresentDecorator, BehaviourNode,
                     "Runs its branch while the player's attack order of the chosen kind stands; breaks off with "
                     "FAILURE when the order goes or changes. Reads the forced target; writes the position and the "
                     "target.", 0)

void BTTaskOstrakDwellerIsForcedTargetPresentDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakDwellerIsForcedTargetPresentDecorator C;
    m->AddEnumProperty("Target Type", &C::TargetType, 0x80, Names(TargetTypeNames),
                       "which order: a shot or close combat");
    m->AddBoolProperty("CheckMoveMode", &C::CheckMoveMode, 0, nullptr,
                       "test the order's movement mode instead of taking its target");
    m->AddEnumProperty("AcceptedMoveMode", &C::AcceptedMoveMode, 0x80,
                       Names(BTTaskOstrakEntityGoTo::MoveModeNames), "with CheckMoveMode: the mode accepted");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator, BehaviourNode,
                     "Runs its branch for each new move order of the player; breaks off with FAILURE when a newer "
                     "order comes. Reads the forced position; writes the position and its action.", 0)

void BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    (void)m;
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDwellerIsControlledWithGamepad, BehaviourNode,
                     "Admits its branch when the player steers this dweller with a gamepad now.", 0)

void BTTaskOstrakDwellerIsControlledWithGamepad::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakDwellerIsControlledWithGamepad C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "admit the branch when the dweller is not steered with a gamepad");
}
