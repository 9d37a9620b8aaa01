// Item search and item state: whether the destination's item and action are
// still free, whether a character performs an item action, and waiting for
// one to end. The property tables are in OstrakBTTaskItems.cpp.
#include "Engine/Framework/Game.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;

namespace
{
Entity* TargetIn(AIBlackboard& board, const char* name)
{
    AITarget* target = board.GetTarget(NameString(name));
    return target ? target->Target.Get() : nullptr;
}

// The entity's answer about its item action; zero without a listener.
OstrakRunningItemActionInfo AskItemAction(Entity* entity)
{
    OstrakRunningItemActionInfo info;
    if (entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(entity)->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &info, true);
    return info;
}

bool CarriesAny(const OstrakGameEntity* entity, const DynArray<NameString>& tags)
{
    for (const NameString& tag : tags)
        if (entity->HasTagName(tag))
            return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// The destination's item and action.

bool BTTaskOstrakEntityCheckDestinationItemStateDecorator::Passes(BehaviourTreeContext* context,
                                                                  const char* destinationName) const
{
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return false;
    const AIDestination* destination = me->GetBlackboard().GetDestination(NameString(destinationName));
    if (!destination)
        return false;
    if (QVOstrakItemAction* action = destination->Action)
    {
        if (NotReservedAction && action->GetReservedUserCount() > 0 && action->GetReservedUser(0) != me)
            return false;
        if (NotRunningAction && action->GetIsRunning() && action->GetUser() != me)
            return false;
    }
    Entity* entity = destination->TargetEntity;
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return true;
    if (entity->IsInGroups(OSTRAK_GROUP_ITEM))
    {
        const OstrakItemEntity* item = static_cast<const OstrakItemEntity*>(entity);
        if (NotReservedItem && !item->CanBeReservedBy(me))
            return false;
        if (NotRunningItem && item->HasAnyRunningAction(me))
            return false;
    }
    return !CarriesAny(static_cast<OstrakGameEntity*>(entity), ExcludeItemTags);
}

BehaviourStatus BTTaskOstrakEntityCheckDestinationItemStateDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                      int)
{
    return Passes(context, "ConditionGoToDestination") ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCheckDestinationItemStateDecorator::OnUpdate(BehaviourTreeContext* context, int)
{
    return Passes(context, "GoToDestination") ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

// ---------------------------------------------------------------------------
// Waiting for the character's item action.

BehaviourStatus BTTaskOstrakWaitForActionCompletion::OnStart(BehaviourTreeContext* context, int offset)
{
    if (float* elapsed = GetOwnData<float>(context, offset))
        *elapsed = 0.0f;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakWaitForActionCompletion::OnUpdate(BehaviourTreeContext* context, int offset)
{
    float* elapsed = GetOwnData<float>(context, offset);
    if (!elapsed)
        return BEHAVIOUR_SUCCESS;
    const OstrakRunningItemActionInfo info = AskItemAction(GetCharacter(context));
    *elapsed += gGame.GameplayTimer.GetElapsedGameTime();
    const bool ended = !info.Running && (!WaitForFinalActionEnd || info.OutsideActionStates);
    return ended || *elapsed >= MaxWaitTime ? BEHAVIOUR_SUCCESS : BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// Whether a character performs an item action.

bool BTTaskOstrakEntityIsRunningItemActionDecorator::Holds(BehaviourTreeContext* context, Entity* subject) const
{
    (void)context;
    const OstrakRunningItemActionInfo info = AskItemAction(subject);
    const QVOstrakItemAction* action = static_cast<const QVOstrakItemAction*>(info.Action);
    const OstrakItemEntity* item = action ? action->GetOwner() : nullptr;
    bool holds = false;
    if (!(item && CarriesAny(item, ExcludeItemTags)) && info.Running)
        holds = (ActionTag.IsEmpty() || (action && action->HasTagName(ActionTag))) &&
                (ItemTag.IsEmpty() || (item && item->HasTagName(ItemTag)));
    return holds != InvertCondition;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnCheckCondition(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return BEHAVIOUR_FAILURE;
    Entity* subject = CheckTargetInsteadOfMe ? TargetIn(me->GetBlackboard(), "ConditionAttackTarget") : me;
    if (!subject)
        return BEHAVIOUR_FAILURE;
    return Holds(context, subject) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* me = GetCharacter(context);
    OwnData* own = GetOwnData<OwnData>(context, offset);
    if (me && own && CheckTargetInsteadOfMe)
        own->Subject = TargetIn(me->GetBlackboard(), "ConditionAttackTarget");
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityIsRunningItemActionDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Entity* subject = CheckTargetInsteadOfMe ? (own ? own->Subject.Get() : nullptr) : GetCharacter(context);
    if (!subject)
        return BEHAVIOUR_FAILURE;
    return Holds(context, subject) ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

void BTTaskOstrakEntityIsRunningItemActionDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->Subject = nullptr;
}
