// Go-to and chase: the tasks that send the character's movement component its
// go-to requests and wait for the moves to end.
#include <cmath>
#include <cstdio>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Indexed by DoorMode, in the same order as DoorModeNames, so the two tables have to change
// together. FillMovementRequest uses the first entry for an index past the end.
const uint32_t DOOR_FLAGS[] = {7, 16, 56};
constexpr uint32_t DOOR_FLAG_UNLOCK = 512;

// A target that moved this little (squared, x-z) keeps the running move.
constexpr float CHASE_RETARGET_DISTANCE_SQUARED = 0.2f;

// Compares exactly and leaves out w, so even a tiny offset on one axis counts as a real offset.
bool IsZero3(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Places a marker of the template at the position (the move order's feedback).
void PlaceMarker(const NameString& templatePath, const Vector& position)
{
    // An empty template path turns the marker off.
    if (templatePath.IsEmpty())
        return;
    if (Entity* marker = gEntityManager.CreateEntity(templatePath.GetText(), nullptr, Matrix::ONE, 0))
        marker->SetGlobalPosition(position);
}
}  // namespace

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityGoTo

Entity* BTTaskOstrakEntityGoTo::GetAttackTarget(BehaviourTreeContext* context)
{
    // Gives null when the board, the target record or the entity itself is gone, so callers test
    // one pointer only.
    AIBlackboard* board = GetBlackboard(context);
    const AITarget* target = board ? board->GetTarget(KeyAttackTarget()) : nullptr;
    return target ? target->Target.Get() : nullptr;
}

// Asks the movement component to stop and returns whether there is nothing left to wait for: true
// when it stopped at once or when there is no character, false when the stop is still pending.
// OnUpdate repeats the call until it gets true.
bool BTTaskOstrakEntityGoTo::SendStopRequest(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return true;
    // Carries the question out and the answer back: StoppedAtOnce is read from this same record
    // right after the event.
    OstrakStopRecord stop;
    Entity* target = GetAttackTarget(context);
    // Without a target a push becomes a plain stop, as HasTarget is then left untouched.
    if (PushToTarget && target)
    {
        stop.Target = target;
        stop.HasTarget = 1;
    }
    const bool respect = ReadBoundBool(context, "RespectReservations", RespectReservations);
    stop.RespectReservations = respect ? 1 : 0;
    // May hand over null when there is no target; the reservations are then still respected, just
    // without a target to weigh.
    if (respect && RespectReservationsWithTarget)
        stop.ReservationTarget = target;
    character->GetHost().SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, &stop, true);
    return stop.StoppedAtOnce != 0;
}

// Builds the request from the node's settings and the blackboard. REQUEST_READY means the caller
// still has to send it. The other results are final: BEHAVIOUR_RUNNING after a stop request was
// sent from here, BEHAVIOUR_SUCCESS after an instant action was begun, BEHAVIOUR_FAILURE without a
// character, board or destination.
int BTTaskOstrakEntityGoTo::FillMovementRequest(MovementRequest& request, BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!character || !board)
        return BEHAVIOUR_FAILURE;
    const Vector start = GetMovingPosition(character);
    request.SkipActionExecution = SkipActionExecution ? 1 : 0;

    QVOstrakItemAction* action = nullptr;
    // PushToTarget takes this branch even with InstantStop off, so GoToDestination is not read for
    // either kind of stop.
    if (InstantStop || PushToTarget)
    {
        // Stopping in place needs no path, so it goes out as a stop event and the request is
        // dropped half filled.
        if (IsZero3(StopOffset))
        {
            SendStopRequest(context);
            return BEHAVIOUR_RUNNING;
        }
        // A stop with an offset is an ordinary move to a point beside the character: from (10, 0,
        // 2) with the offset (1, 0, 0) it goes to (11, 0, 2). The action stays null and the
        // rotation is identity.
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(start.x + StopOffset.x, start.y + StopOffset.y, start.z + StopOffset.z,
                                          start.w + StopOffset.w);
    }
    else
    {
        const AIDestination* destination = board->GetDestination(KeyGoToDestination());
        if (!destination)
            return BEHAVIOUR_FAILURE;
        request.Destination = destination->Transform;
        // A destination without an override gives an empty name, never a null pointer, to the
        // request.
        request.OverrideActionAnimation =
            destination->AnimationOverride ? *destination->AnimationOverride : NameString();
        action = destination->Action;
        // An instant action is begun where the character stands, with no walk to the destination.
        // With SkipActionExecution on, the walk takes place even for such an action.
        if (action && action->IsInstant() && !SkipActionExecution)
        {
            action->Begin(character);
            return BEHAVIOUR_SUCCESS;
        }
    }

    request.TargetAction = action;
    request.CheckReturnPath = CheckReturnPath ? 1 : 0;
    request.GoalMustBeStandable = 1;
    // The strings given to the ReadBound calls are the property names from RegisterProperties;
    // rename them in both places.
    const uint32_t doors = ReadBoundEnum(this, context, "Door Mode", DoorModeNames, DoorMode);
    // The door mode picks a table entry and the unlock flag is added on top: mode 1 with
    // UnlockLockedDoors gives 16 | 512 = 528, mode 2 without it gives 56.
    request.DoorMode = (doors < 3 ? DOOR_FLAGS[doors] : DOOR_FLAGS[0]) | (UnlockLockedDoors ? DOOR_FLAG_UNLOCK : 0);
    request.MoveMode = ReadBoundEnum(this, context, "Move Mode", MoveModeNames, MoveMode);
    request.IgnoreMask = ReadBoundUnsigned(context, "IgnoreMask", IgnoreMask);
    request.WithItemActionReservation = WithItemActionReservation ? 1 : 0;
    request.DistanceToStop = ReadBoundFloat(context, "DistanceToStop", DistanceToStop);
    request.AvoidEntityTag = ReadBoundName(this, context, "AvoidEntityTag", AvoidEntityTag);
    request.AvoidEntityCostMult = AvoidEntityCostMult;
    request.AvoidWalkingNodeEntityTag = AvoidWalkingNodeEntityTag;
    request.AvoidWalkingNodeCostMult = AvoidWalkingNodeCostMult;
    request.MaskCostMultiplier = MaskCostMultiplier;
    // The list is rebuilt from nothing, the single tag first and then the additional ones.
    request.IgnoreWalkingNodeEntityTags.Clear();
    const NameString ignored = ReadBoundName(this, context, "IgnoreWalkingNodeEntityTag", IgnoreWalkingNodeEntityTag);
    // An unset single tag must not enter the list as an empty name. The tags of the additional
    // list are added as they are.
    if (!ignored.IsEmpty())
        request.IgnoreWalkingNodeEntityTags.Add(ignored);
    const DynArray<NameString> additional = ReadBoundNameList(
        this, context, "AdditionalIgnoreWalkingNodeEntityTags", AdditionalIgnoreWalkingNodeEntityTags);
    for (const NameString& tag : additional)
        request.IgnoreWalkingNodeEntityTags.Add(tag);
    request.IgnoreDangerModules = IgnoreDangerModules ? 1 : 0;
    request.DistanceFromDwellerToDangerModule = DistanceFromDwellerToDangerModule;
    request.AllowRunOnShortDistances = AllowRunOnShortDistances ? 1 : 0;
    const bool respect = ReadBoundBool(context, "RespectReservations", RespectReservations);
    request.RespectReservations = respect ? 1 : 0;
    // Needs both flags; otherwise ReservationTarget keeps the value the request was created with.
    if (respect && RespectReservationsWithTarget)
        request.ReservationTarget = GetAttackTarget(context);
    return REQUEST_READY;
}

// Lets the node through every time. A missing character, board or destination shows up only in
// OnStart, through FillMovementRequest.
BehaviourStatus BTTaskOstrakEntityGoTo::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityGoTo::OnStart(BehaviourTreeContext* context, int offset)
{
    // Lives on the stack for the length of this call, so nothing may keep a pointer to it after
    // the event returns.
    MovementRequest built;
    const int filled = FillMovementRequest(built, context, offset);
    // The stop request is already out and there is no move to send; OnUpdate does the waiting.
    if (filled == BEHAVIOUR_RUNNING)
        return WaitForCompletion ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
    // Passes on the success of an instant action or the failure to build a request, before any
    // event is sent.
    if (filled != REQUEST_READY)
        return static_cast<BehaviourStatus>(filled);

    // Needs no null test: REQUEST_READY comes only after a character was found.
    OstrakGameEntity* character = GetCharacter(context);
    MovementRequest* sent = &built;
    // The forced request replaces the built one whole, so the move settings of this node do not
    // reach the movement component. FillMovementRequest still has to succeed first, which means
    // that GoToDestination must exist here too, unless the node is a stop.
    if (InheritAllGoToData)
    {
        // Points into the blackboard, so whatever the event handler writes to the request stays
        // there after this node.
        MovementRequest* forced = character->GetBlackboard().GetMovementRequest(KeyForcedDestination());
        if (!forced)
            return BEHAVIOUR_FAILURE;
        sent = forced;
    }
    // PathFound is read from the request straight after this call, so the handler has to answer
    // before SendEvent returns.
    character->GetHost().SendEvent(OSTRAK_EVENT_GOTOCELL, sent, true);
    // Feedback is for the player's own order only, and a request marked Issued gives none.
    if (InheritAllGoToData && character->IsPlayerCharacter() && !sent->Issued)
    {
        Vector marker = built.Destination.v[3];
        marker.z -= gOstrakMainParams.MoveInputOffset;
        // Three outcomes: a path without an action gets the move marker, a path with an action
        // gets no marker, and a missing path gets the reject marker and a sound.
        if (sent->PathFound && !sent->TargetAction)
            PlaceMarker(gOstrakMainParams.MoveDestinationTemplate, marker);
        else if (!sent->PathFound)
        {
            PlaceMarker(gOstrakMainParams.RejectMoveDestinationTemplate, marker);
            gSoundEntriesContainer.PlaySoundEntry("UI_Wrong", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
        }
    }

    const Vector destination = sent->Destination.v[3];
    // Stored before the path test, because the node may go on without a path and OnUpdate then
    // measures against this point. The chase compares its target's stop position with it as well.
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->Destination = destination;
    if (!sent->PathFound)
    {
        const Vector from = GetMovingPosition(character);
        GameConsole::PrintError(0, "Path not found from %f %f %f to %f %f %f", double(from.x), double(from.y),
                                double(from.z), double(destination.x), double(destination.y), double(destination.z));
        // With the option off, a missing path is only printed and the node goes on as if the move
        // had been issued.
        if (ReadBoundBool(context, "FailOnPathNotFound", FailOnPathNotFound))
            return BEHAVIOUR_FAILURE;
    }
    // Reached only when the node goes on; the failures above leave the item tree setting as it
    // was.
    character->SetItemTreeToRun(NameString(), NameString(), nullptr);
    return WaitForCompletion ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// Waits in a fixed order: a stop in place ends by the answer of the stop request, everything else
// by the end of the movement, and only then is the distance to the destination judged.
BehaviourStatus BTTaskOstrakEntityGoTo::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_FAILURE;
    // Sends the stop again on each update, since a character that could not stop before may be
    // able to now.
    if (InstantStop && IsZero3(StopOffset))
        return SendStopRequest(context) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_RUNNING;
    if (character->IsDuringMovement())
        return BEHAVIOUR_RUNNING;
    const OwnData* own = GetOwnData<OwnData>(context, offset);
    // The end of the player's own order: where the walk ended.
    if (InheritAllGoToData && character->IsPlayerCharacter() && own)
    {
        const Vector at = character->GetGlobalPosition();
        GameConsole::Print(1, 4, "Dweller %s ends the walk at (%.1f, %.1f, %.1f), %.2f from the destination",
                           character->GetName().GetTextSafe(), double(at.x), double(at.y), double(at.z),
                           double(std::sqrt(DistanceSquaredXZ(at, own->Destination))));
    }
    // By default the end of the movement counts as success, wherever the character ended up.
    if (!FailWhenDestinationNotReached)
        return BEHAVIOUR_SUCCESS;
    if (!own)
        return BEHAVIOUR_FAILURE;
    // The squared distance against the stop distance plus one, as the trees
    // were tuned with.
    const float reach = ReadBoundFloat(context, "DistanceToStop", DistanceToStop) + 1.0f;
    // The limit is a squared distance. With DistanceToStop 0 it is 1, so ending 0.9 away (0.81)
    // succeeds and 1.1 away (1.21) fails; with DistanceToStop 3 it is 4, which allows 2 units. A
    // distance exactly at the limit succeeds.
    return DistanceSquaredXZ(character->GetGlobalPosition(), own->Destination) > reach ? BEHAVIOUR_FAILURE
                                                                                         : BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityGoTo::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)context, (void)offset, (void)aborted;
}

// ---------------------------------------------------------------------------
// BTTaskOstrakEntityChaseTarget

int BTTaskOstrakEntityChaseTarget::FillMovementRequest(MovementRequest& request, BehaviourTreeContext* context,
                                                       int offset)
{
    // The chase uses the same settings as the go-to and only marks the finished request. Results
    // other than REQUEST_READY have no request to mark and pass through unchanged.
    const int filled = BTTaskOstrakEntityGoTo::FillMovementRequest(request, context, offset);
    if (filled == REQUEST_READY)
        request.IsChase = 1;
    return filled;
}

BehaviourStatus BTTaskOstrakEntityChaseTarget::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Looks at the staged target, because AttackTarget is used only from the start on. A record
    // whose entity is gone fails like a missing record.
    AIBlackboard* board = GetBlackboard(context);
    const AITarget* staged = board ? board->GetTarget(KeyConditionAttackTarget()) : nullptr;
    return staged && staged->Target.Get() ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

Vector BTTaskOstrakEntityChaseTarget::GetTargetStopPosition(OstrakGameEntity* character, Entity* target)
{
    // Stays -1 when nobody answers the event.
    int32_t linkIndex = -1;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETCURRENTLINKINDEX, &linkIndex, true);
    OstrakStopPositionQuery query;
    // The target's own position is the default answer. It stands for targets that are not game
    // entities and for those that leave the query alone.
    query.Position = target->GetGlobalPosition();
    query.LinkIndex = linkIndex;
    // The group test guards the cast: only an entity of this group may be treated as an
    // OstrakGameEntity.
    if (target->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(target)->GetHost().SendEvent(OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION, &query,
                                                                     true);
    return query.Position;
}

BehaviourStatus BTTaskOstrakEntityChaseTarget::Approach(BehaviourTreeContext* context, int offset,
                                                         OstrakGameEntity* character, Entity* target)
{
    // The chase steers the go-to through the shared GoToDestination record, so it overwrites the
    // transform there. The record's action and animation override stay and go into the request.
    AIDestination* destination = character->GetBlackboard().GetDestination(KeyGoToDestination());
    if (!destination)
        return BEHAVIOUR_FAILURE;
    const Vector stop = GetTargetStopPosition(character, target);
    destination->Transform = Matrix::ONE;
    destination->Transform.v[3] = Vector(stop.x, stop.y, stop.z, 1.0f);
    // Runs the whole go-to start again, which also stores the new destination in the node's own
    // data for the next comparison in OnUpdate.
    return BTTaskOstrakEntityGoTo::OnStart(context, offset);
}

BehaviourStatus BTTaskOstrakEntityChaseTarget::OnStart(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    Entity* target = GetAttackTarget(context);
    if (!character || !target)
        return BEHAVIOUR_SUCCESS;
    // Only failure matters here. A success, as given with WaitForCompletion off, still leaves the
    // chase running.
    if (Approach(context, offset, character, target) == BEHAVIOUR_FAILURE)
        return BEHAVIOUR_FAILURE;
    // Fixes the entity to follow. OnUpdate reads this record and not AttackTarget, so a later
    // change of the attack target does not redirect a running chase.
    if (AIChaseTarget* chase = character->GetBlackboard().GetChaseTarget(NameString("ChaseTarget")))
        chase->Target = SafePointer<Entity>(target);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityChaseTarget::OnUpdate(BehaviourTreeContext* context, int offset)
{
    OstrakGameEntity* character = GetCharacter(context);
    const AIChaseTarget* chase =
        character ? character->GetBlackboard().GetChaseTarget(NameString("ChaseTarget")) : nullptr;
    Entity* target = chase ? chase->Target.Get() : nullptr;
    // A target implies a character, so the second test cannot meet a null pointer. The chase
    // succeeds both when its target has vanished and when the movement has ended.
    if (!target || !character->IsDuringMovement())
        return BEHAVIOUR_SUCCESS;
    const OwnData* own = GetOwnData<OwnData>(context, offset);
    // Avoids a new path search for small shifts. A stop position 0.4 away from the stored
    // destination gives 0.16 and keeps the move; 0.5 away gives 0.25 and sends a new request.
    // Without own data a new request goes out on each update.
    if (own && DistanceSquaredXZ(GetTargetStopPosition(character, target), own->Destination) <=
                   CHASE_RETARGET_DISTANCE_SQUARED)
        return BEHAVIOUR_RUNNING;
    return Approach(context, offset, character, target) == BEHAVIOUR_FAILURE ? BEHAVIOUR_FAILURE
                                                                              : BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityChaseTarget::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    // Cleared after an abort as well as a normal end, so no later reader finds the entity of a
    // finished chase.
    if (AIBlackboard* board = GetBlackboard(context))
        if (AIChaseTarget* chase = board->GetChaseTarget(NameString("ChaseTarget")))
            chase->Target = SafePointer<Entity>();
}

// ---------------------------------------------------------------------------
// Property tables

const char* const BTTaskOstrakEntityGoTo::DoorModeNames[] = {"Leave Open", "Close when previously closed",
                                                             "Close All", nullptr};
// The position in the list is the stored value and goes into the request as it is: Walk is 0, Run
// 1, Slow Walk 2. Reordering the names would change the gait of existing trees.
const char* const BTTaskOstrakEntityGoTo::MoveModeNames[] = {"Walk", "Run", "Slow Walk", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityGoTo, BehaviourNode,
                     "Starts the character's movement to the position (GoToDestination) and, by default, waits "
                     "for its end; can also stop the character. Reads the position and its optional action.", 0)

void BTTaskOstrakEntityGoTo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityGoTo C;
    m->AddEnumProperty("Door Mode", &C::DoorMode, BINDABLE_ENUM, Names(DoorModeNames),
                       "how doors passed on the way are closed");
    m->AddBoolProperty("Unlock locked doors", &C::UnlockLockedDoors, 0, nullptr, "open locked doors");
    m->AddEnumProperty("Move Mode", &C::MoveMode, BINDABLE_ENUM, Names(MoveModeNames), "gait");
    m->AddBoolProperty("InstantStop", &C::InstantStop, 0, nullptr, "stop as soon as the character can stop");
    m->AddBoolProperty("PushToTarget", &C::PushToTarget, 0, nullptr,
                       "with the stop: close in to the target instead of the nearest free place");
    // A zero offset means stopping in place by the stop event; any other value makes the stop a
    // move with a path.
    m->AddVectorProperty("StopOffset", &C::StopOffset, 0, nullptr,
                         "with InstantStop: offset of the stop point from the current position");
    m->AddMemberProperty<RTTIPropertyUnsigned>("IgnoreMask", &C::IgnoreMask, BINDABLE_MASK, nullptr,
                                                "walking-link classes the path search leaves out");
    m->AddFloatProperty("MaskCostMultiplier", &C::MaskCostMultiplier, 0, nullptr,
                        "0 or more: links of IgnoreMask cost this much more instead of being left out");
    m->AddBoolProperty("WithItemActionReservation", &C::WithItemActionReservation, 0, nullptr,
                       "reserve the action's item when the move starts");
    m->AddBoolProperty("WaitForCompletion", &C::WaitForCompletion, 0, nullptr,
                       "run until the move ends; off: succeed once the move is issued");
    // Also sets the tolerance of FailWhenDestinationNotReached.
    m->AddFloatProperty("DistanceToStop", &C::DistanceToStop, BINDABLE, nullptr,
                        "stop this far from the destination");
    m->AddNameStringProperty("AvoidEntityTag", &C::AvoidEntityTag, BINDABLE, nullptr,
                             "rooms holding an entity with this tag cost more");
    m->AddFloatProperty("AvoidEntityCostMult", &C::AvoidEntityCostMult, 0, nullptr, "cost multiplier of those rooms");
    m->AddNameStringProperty("AvoidWalkingNodeEntityTag", &C::AvoidWalkingNodeEntityTag, 0, nullptr,
                             "walking nodes with an entity of this tag on them cost more");
    m->AddFloatProperty("AvoidWalkingNodeCostMult", &C::AvoidWalkingNodeCostMult, 0, nullptr,
                        "cost multiplier of those nodes");
    m->AddBoolProperty("FailOnPathNotFound", &C::FailOnPathNotFound, BINDABLE, nullptr, "fail when no path is found");
    m->AddNameStringProperty("IgnoreWalkingNodeEntityTag", &C::IgnoreWalkingNodeEntityTag, BINDABLE, nullptr,
                             "walking nodes with an entity of this tag on them are skipped");
    m->AddBoolProperty("CheckReturnPath", &C::CheckReturnPath, 0, nullptr,
                       "accept only destinations with a way back");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalIgnoreWalkingNodeEntityTags", &C::AdditionalIgnoreWalkingNodeEntityTags, BINDABLE, nullptr,
        "more tags like IgnoreWalkingNodeEntityTag");
    m->AddBoolProperty("InheritAllGoToData", &C::InheritAllGoToData, 0, nullptr,
                       "send the player's order (ForcedDestination) as it stands");
    // Also keeps an instant action from being begun at the start of the node.
    m->AddBoolProperty("SkipActionExecution", &C::SkipActionExecution, 0, nullptr,
                       "do not perform the destination's action");
    // Judged in OnUpdate, so it has no effect when WaitForCompletion is off and the node ends at
    // its start.
    m->AddBoolProperty("FailWhenDestinationNotReached", &C::FailWhenDestinationNotReached, 0, nullptr,
                       "fail when the move ends away from the destination");
    m->AddBoolProperty("IgnoreDangerModules", &C::IgnoreDangerModules, 0, nullptr,
                       "avoid stairs, ladders and edges near a dweller");
    m->AddFloatProperty("DistanceFromDwellerToDangerModule", &C::DistanceFromDwellerToDangerModule, 0, nullptr,
                        "how near a dweller makes such a module dangerous");
    m->AddBoolProperty("RespectReservations", &C::RespectReservations, 0, nullptr,
                       "look for a destination place nobody reserved");
    m->AddBoolProperty("RespectReservationsWithTarget", &C::RespectReservationsWithTarget, 0, nullptr,
                       "with RespectReservations: the target's visibility counts");
    m->AddBoolProperty("AllowRunOnShortDistances", &C::AllowRunOnShortDistances, 0, nullptr,
                       "run even where the run-up does not fit");
}

// Registered with the go-to as its parent and adds no properties of its own.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChaseTarget, BTTaskOstrakEntityGoTo,
                     "Follows the target (AttackTarget) until the character has run up to it; keeps following "
                     "the entity it began with. Fails without a target.", 0)

void BTTaskOstrakEntityChaseTarget::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
