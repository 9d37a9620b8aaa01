// Gamepad movement waits and the gamepad locks.
#include "Ostrak/Tasks/OstrakBTTaskGamepad.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Ostrak/UI/OstrakInputController.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

namespace
{
// Whether some movement answer says the character moves; with `ordered`,
// only a move the player ordered counts.
bool IsMoving(OstrakGameEntity* character, bool ordered)
{
    // A missing character counts as standing still, which lets both waiting tasks end instead of
    // running on forever.
    if (!character)
        return false;
    // More than one part of the character may answer the event, so the answers are collected in a
    // list and one that matches is enough.
    DynArray<IsDuringMovementAnswer> answers;
    character->GetHost().SendEventWithRecordResults(OSTRAK_EVENT_ISDURINGMOVEMENT, nullptr, &answers, true);
    // An answer with Moving set and IsForcedMove clear counts when `ordered` is false and is
    // ignored when it is true. An empty list means no movement.
    for (const IsDuringMovementAnswer& status : answers)
        if (status.Moving && (!ordered || status.IsForcedMove))
            return true;
    return false;
}

// The switches follow only the selected dweller, and only while the gamepad
// drives the game: a tree of another character never locks the player out.
bool DrivesTheGamepad(OstrakGameEntity* character)
{
    const OstrakDwellerSelection* focus = gOstrakGameDelegate.GetFocusData();
    // The order matters: the character and the focus data are tested for null before the selection
    // is read. Selecting another dweller or leaving gamepad mode makes this false on the next
    // call.
    return character && focus && focus->GetSelected() == character && gConfigHelper.GetInputMode() == INPUTMODE_GAMEPAD;
}

// Writes a gamepad switch; a change is logged with the dweller's name.
void SetSwitch(bool& target, bool value, const OstrakGameEntity* character, const char* on, const char* off)
{
    // Comparing before writing keeps the log to real changes, since the conditions that call this
    // can be evaluated again and again. Writing true over true prints nothing. The character must
    // not be null here; both callers make sure of that through DrivesTheGamepad.
    if (target != value)
        GameConsole::Print(1, 4, "Gamepad: %s by %s's tree", value ? on : off, character->GetNameText());
    target = value;
}
}  // namespace

// Two things must hold for the node to start: a forced destination that has been issued, and an
// answer that the character is on an ordered move. A request still waiting to be issued fails the
// check.
BehaviourStatus BTTaskOstrakEntityWaitWhileGamepadMovemement::OnCheckCondition(BehaviourTreeContext* context,
                                                                              int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    const MovementRequest* order = board ? board->GetMovementRequest(KeyForcedDestination()) : nullptr;
    if (!order || !order->Issued)
        return BEHAVIOUR_FAILURE;
    return IsMoving(GetCharacter(context), true) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// The check has just confirmed the movement, so the start only enters the running state. OnUpdate
// decides when the wait is over.
BehaviourStatus BTTaskOstrakEntityWaitWhileGamepadMovemement::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

// Never fails. The wait succeeds once no answer reports an ordered move, which includes the
// character being gone.
BehaviourStatus BTTaskOstrakEntityWaitWhileGamepadMovemement::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return IsMoving(GetCharacter(context), true) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// Asking the same question as the update lets a character that already stands still finish in the
// start call, without spending an extra tick as running.
BehaviourStatus BTTaskOstrakEntityWaitWhileMovemement::OnStart(BehaviourTreeContext* context, int offset)
{
    return OnUpdate(context, offset);
}

// Passing false counts every kind of movement, also moves the player didn't order.
BehaviourStatus BTTaskOstrakEntityWaitWhileMovemement::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return IsMoving(GetCharacter(context), false) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                    int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    // Stays 0 when there is no character or nobody answers the event. The check then passes only
    // if Time is 0 or less.
    float pushed = 0.0f;
    // The receiver writes its answer through this pointer, so the variable has to stay a float.
    if (character)
        character->GetHost().SendEvent(OSTRAK_EVENT_GETGAMEPADMOVEATTEMPTTIME, &pushed, true);
    // The limit itself counts: with Time at 0.5, a push of 0.3 fails and one of exactly 0.5
    // succeeds.
    return pushed >= Time ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// The switch is written whenever the condition is evaluated, whether or not
// the node then runs; the node's own value counts, not a bound one.
BehaviourStatus BTTaskOstrakForceUnlockGamepadCamera::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    // The switch is shared by the whole game and keeps its value until something writes it again,
    // for example a node with the opposite setting.
    if (DrivesTheGamepad(character))
        SetSwitch(GamepadCameraUnlocked, UnlockCamera, character, "camera unlocked", "camera locked");
    return BEHAVIOUR_SUCCESS;
}

// The check has already written the switch. Returning running instead of success keeps the node
// from finishing in its start call.
BehaviourStatus BTTaskOstrakForceUnlockGamepadCamera::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

// Works like the camera check but on the input switch. It succeeds even when the character doesn't
// drive the gamepad, so the selection never decides whether the branch may run.
BehaviourStatus BTTaskOstrakForceBlockGamepadInput::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    if (DrivesTheGamepad(character))
        SetSwitch(GamepadInputBlocked, BlockInput, character, "input blocked", "input let through");
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakForceBlockGamepadInput::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

// ---------------------------------------------------------------------------
// Property tables

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileGamepadMovemement, BehaviourNode,
                      "Waits until the movement controlled by the gamepad ends, then succeeds; when there was no "
                      "gamepad movement at the start, the node fails at once.", 0)

void BTTaskOstrakEntityWaitWhileGamepadMovemement::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileMovemement, BehaviourNode,
                      "Waits until the movement ends, then succeeds; when there was no movement at the start, the "
                      "node succeeds at once.", 0)

void BTTaskOstrakEntityWaitWhileMovemement::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator, BehaviourNode,
                      "Checks whether the gamepad stick has been pushed for a given time.", 0)

void BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    // The value is compared directly with the time the event reports, so both must be in the same
    // unit.
    m->AddFloatProperty("Time", &BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator::Time, 0, nullptr,
                        "time in seconds");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakForceUnlockGamepadCamera, BehaviourNode, "Unlocks or locks the camera.", 0)

void BTTaskOstrakForceUnlockGamepadCamera::RegisterProperties(RTTIPropertyManager* m)
{
    // The default is false, so an untouched node locks the camera.
    m->AddBoolProperty("UnlockCamera", &BTTaskOstrakForceUnlockGamepadCamera::UnlockCamera, BINDABLE, nullptr,
                       "unlock (true) or lock (false) the camera");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakForceBlockGamepadInput, BehaviourNode,
                      "Blocks or unblocks the gamepad's buttons.", 0)

void BTTaskOstrakForceBlockGamepadInput::RegisterProperties(RTTIPropertyManager* m)
{
    // The default is false, so an untouched node lets the input through.
    m->AddBoolProperty("BlockInput", &BTTaskOstrakForceBlockGamepadInput::BlockInput, BINDABLE, nullptr,
                       "block (true) or unblock (false) the buttons");
}
