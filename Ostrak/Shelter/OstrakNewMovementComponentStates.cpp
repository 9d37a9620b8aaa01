// The movement states of OstrakNewMovementComponent besides walking:
// special movements (ladders, wall edges, holes), the turn in place, item
// actions, simple animations, aiming, doors, death, suffering, pushes, close
// combat, turn and stop animations, leaving the level and repositioning.
// Each state ends where its animation or timer says, so that no character
// stays stuck in one.
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <cstdio>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"

namespace
{
// "action-<stem>-<part>".
void ActionAnimationName(char (&out)[1024], const NameString& stem, const char* part)
{
    std::snprintf(out, sizeof(out), "action-%s-%s", stem.GetText(), part);
}
}  // namespace

// ---- Special movements and the turn in place (4 to 11).

float OstrakNewMovementComponent::UpdateSpecialMovement(float available)
{
    (void)available;
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    const OstrakWalkerConfig* config = GetWalkerConfig();
    const float speed = (config ? config->SpecialMovementMultiplier : 1.0f) * SpeedMultipliers[3];
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_SPECIAL_TURN:
        if (Turning)
            return 0.0f;
        RotateTo(FLOATTRANSITION_LINEAR, false, false, SpecialHeading, 0.2f);
        SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH:
    {
        if (LinkStartPoint.w > 0.0f)
        {
            Vector p;
            p.Lerp(SegmentOrigin, LinkStartPoint, Rotation.Active ? Rotation.Progress : 1.0f);
            SetPosition(p);
        }
        if (Turning)
            return 0.0f;
        SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_PLAY);
        AnimationParams params;
        params.Flags |= 0x800 | (SpecialWall ? 0x1000 : 0);
        params.Id = OSTRAKANIM_SPECIAL_MOVEMENT;
        params.AutoFinishTime = SpecialBlendOutTime;
        params.SpeedMultiplier = speed;
        GameConsole::Print(4, 0, "SpecialMovementModeAnimation %s", SpecialStartAnimation.GetText());
        PlayAnimation(SpecialStartAnimation.GetText(), params, true);
        // The movement's sounds are due as soon as the animation plays.
        TimedSoundName1 = SpecialSound1;
        TimedSoundName2 = NameString();
        TimedSoundTime1 = GetNow();
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_SPECIAL_PLAY:
        if (!TimedSoundName1.IsEmpty() && GetNow().Ticks >= TimedSoundTime1.Ticks)
        {
            PlayMovementSound(TimedSoundName1);
            TimedSoundName1 = NameString();
        }
        if (!TimedSoundName2.IsEmpty() && GetNow().Ticks >= TimedSoundTime2.Ticks)
        {
            PlayMovementSound(TimedSoundName2);
            TimedSoundName2 = NameString();
        }
        if (finished)
            ResumeAfterTurn();
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_TURN:
        RotateTo(FLOATTRANSITION_LINEAR, false, false, SpecialHeading, 0.2f);
        SetMovementState(OSTRAKMOVEMENTSTATE_LADDERDOWN_START);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_START:
    {
        if (Turning)
            return 0.0f;
        SetMovementState(OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY);
        AnimationParams params;
        params.Flags |= 0x2800 | (SpecialWall ? 0x1000 : 0);
        params.Id = OSTRAKANIM_SPECIAL_MOVEMENT;
        params.AutoFinishTime = 0.0f;
        params.SpeedMultiplier = speed;
        PlayAnimation(SpecialStartAnimation.GetText(), params, true);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY:
        if (finished)
            ResumeAfterTurn();
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_TURNTOPOINT:
        if (!Turning)
            BeginLink(false);
        return 0.0f;
    default:
        return 0.0f;
    }
}

// ---- Item actions (13 to 30): the action is begun on arrival and runs in
// its loop until it stops; then its exit plays and the character settles.

float OstrakNewMovementComponent::UpdateActionState(float available)
{
    (void)available;
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    QVOstrakItemAction* action = CurrentAction.Get();
    const bool keep = (HasStoredRequest && StoredRequest.KeepActionIfBusy) || KeepCurrentAction;
    char name[1024];
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_ACTION_START:
    {
        QVOstrakItemAction* pending = PendingAction.Get();
        if (!pending || pending->GetIsRunning())
        {
            SetPendingAction(nullptr, false, true);
            StopMovement(false, false, false, true);
            return 0.0f;
        }
        FacingSide = 0;
        SetCurrentAction(pending);
        CurrentActionName = PendingActionName.IsEmpty() ? pending->GetName() : PendingActionName;
        CurrentActionReserved = PendingActionReserved;
        PendingActionReserved = 0;
        SetPendingAction(nullptr, false, false);
        CurrentActionIsCover = 0;
        CoverAttackAllowed = 0;
        pending->SetUser(GetGameEntity());
        pending->SetIsRunning(true);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_ACTION_ALIGN:
    case OSTRAKMOVEMENTSTATE_ACTION_ENTER:
        SetMovementState(action ? OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART : OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART:
    {
        if (!action || !action->GetIsRunning())
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
            return 0.0f;
        }
        ActionAnimationName(name, CurrentActionName, "idle");
        AnimationParams params;
        params.Id = OSTRAKANIM_ACTION_IDLE;
        params.Flags |= 0x1800 | ANIMFLAG_LOOP;
        PlayAnimation(name, params, false);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOP);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_ACTION_LOOP:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE:
        if ((HasCurrentPoint() && !keep) || !action || !action->GetIsRunning())
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN:
        if (finished)
            SetMovementState(OSTRAKMOVEMENTSTATE_COVER_ATTACK);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_COVER_ATTACK:
        ShotOccurred = 1;
        SetMovementState(action ? OSTRAKMOVEMENTSTATE_COVER_ATTACKEND : OSTRAKMOVEMENTSTATE_NEXTLINK);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKEND:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGINFROMLEAN:
    case OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP:
    case OSTRAKMOVEMENTSTATE_COVER_LEAN:
    case OSTRAKMOVEMENTSTATE_COVER_LEANTOATTACK:
    case OSTRAKMOVEMENTSTATE_ACTION_CUSTOMANIM:
    case OSTRAKMOVEMENTSTATE_ACTION_HIT:
        if (!action)
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        else if (finished)
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_ACTION_EXIT:
    case OSTRAKMOVEMENTSTATE_ACTION_EXITFAST:
    {
        ActionAnimationName(name, CurrentActionName, "exit");
        AnimationParams params;
        params.Id = OSTRAKANIM_ACTION_EXIT;
        params.Flags |= 0x1800;
        if (MovementState == OSTRAKMOVEMENTSTATE_ACTION_EXITFAST)
            params.SpeedMultiplier = 10.0f;
        PlayAnimation(name, params, true);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_END);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_ACTION_END:
        if (!finished)
            return 0.0f;
        if (QVOstrakItemAction* last = action ? action : LastAction.Get())
            last->CallLua("OnAfterLastAnimation", 0);
        if (!keep)
            SetCurrentAction(nullptr);
        IsBusy = 0;
        PlayIdle(true, true);
        if (!HasCurrentPoint())
        {
            if (NextMovementState != OSTRAKMOVEMENTSTATE_NONE)
                SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
            else
                StopMovement(true, false, false, true);
        }
        else
            BeginLink(false);
        StartedFromStandstill = 1;
        return 0.0f;
    default:
        return 0.0f;
    }
}

// ---- Simple animations (31, 32).

float OstrakNewMovementComponent::UpdateSimpleAnimationState(float available)
{
    if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION && SimpleAnimationTimer > 0.0f)
    {
        SimpleAnimationTimer -= available;
        if (SimpleAnimationTimer <= 0.0f)
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
            return available;
        }
    }
    if (AnimationCompletion.SuccessAnimationFinishFlag)
    {
        SimpleAnimationStopping = 0;
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        PlayIdle(true, true);
        return available;
    }
    return 0.0f;
}

void OstrakNewMovementComponent::PlaySimpleAnimation(AnimationRequest& request, bool resuming)
{
    if (Blocked && !resuming && !request.Force)
        return;
    if (request.Name.IsEmpty())
    {
        SimpleAnimationTimer = -1.0f;
        ResumeSimpleAnimation = 0;
        if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION ||
            MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END)
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        return;
    }
    if ((MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION ||
         MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END) &&
        strcasecmp(request.Name.GetText(), SimpleAnimation.Name.GetText()) == 0)
    {
        request.Accepted = 1;
        KeepPositionAfterAnimation = request.KeepPosition;
        return;
    }
    SimpleAnimation = request;
    request.Accepted = 0;
    const int32_t state = MovementState;
    if (!request.Force && state != OSTRAKMOVEMENTSTATE_IDLE && state != OSTRAKMOVEMENTSTATE_SIMPLEANIMATION &&
        state != OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END)
        return;
    SimpleAnimationTimer = -1.0f;
    SimpleAnimationStopping = 0;
    char name[1024];
    std::snprintf(name, sizeof(name), "%s-idle", request.Name.GetText());
    AnimationParams params;
    params.Id = OSTRAKANIM_SIMPLE_IDLE;
    if (request.Loop)
        params.Flags |= ANIMFLAG_LOOP;
    params.AttackTime = request.BlendTime > 1.1920929e-7f ? request.BlendTime : 0.1f;
    params.AutoFinishTime = request.BlendTime;
    PlayAnimation(name, params, true);
    if (request.Loop)
        SimpleAnimationTimer = request.LoopDuration;
    request.Accepted = 1;
    SimpleAnimation.Accepted = 1;
    SetMovementState(OSTRAKMOVEMENTSTATE_SIMPLEANIMATION);
    KeepPositionAfterAnimation = request.KeepPosition;
}

// ---- Aiming and shots (33, 34).

float OstrakNewMovementComponent::UpdateAimState(float available)
{
    (void)available;
    RefreshAimTarget();
    if (MovementState == OSTRAKMOVEMENTSTATE_SHOT)
    {
        ShotOccurred = 1;
        MovementState = OSTRAKMOVEMENTSTATE_NEXTLINK;
        return 0.0f;
    }
    if (AnimationCompletion.SuccessAnimationFinishFlag)
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    return 0.0f;
}

// ---- Doors (35 to 37): the door is passed as an open one.

float OstrakNewMovementComponent::UpdateDoorState(float available)
{
    PassedDoorState = 1;
    DoorAction = nullptr;
    SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
    SetMovementKind(MoveMode == 1 ? OSTRAKMOVEMENTKIND_RUN
                                  : (MoveMode == 2 ? OSTRAKMOVEMENTKIND_SLOWWALK : OSTRAKMOVEMENTKIND_WALK));
    return available;
}

void OstrakNewMovementComponent::CloseDoorBehind()
{
    PassedDoor = nullptr;
    PassedDoorState = 0;
}

// ---- Death, suffering, free fall, close combat.

void OstrakNewMovementComponent::Die(const OstrakDieRequest& record)
{
    // B is the keep-yaw flag.
    StopMovement(false, true, false, record.B == 0);
    AnimationParams params;
    params.Id = OSTRAKANIM_DIE;
    PlayAnimation("Die", params, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_DEAD);
}

float OstrakNewMovementComponent::UpdateSufferState(float available)
{
    if (SufferTimer > 0.0f)
    {
        SufferTimer -= available;
        return 0.0f;
    }
    EndSuffer(false);
    return 0.0f;
}

void OstrakNewMovementComponent::EndSuffer(bool forced)
{
    (void)forced;
    SufferState = 2;
    const int32_t next =
        SufferNextMovementState != OSTRAKMOVEMENTSTATE_NONE ? SufferNextMovementState : OSTRAKMOVEMENTSTATE_NEXTLINK;
    SetMovementState(next, true);
}

void OstrakNewMovementComponent::Suffer(void* record) { (void)record; }

float OstrakNewMovementComponent::UpdateFreeFly(float available)
{
    (void)available;
    SetPosition(FreeFlyTarget);
    SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    return 0.0f;
}

float OstrakNewMovementComponent::UpdateCloseCombatState(float available)
{
    (void)available;
    if (AnimationCompletion.SuccessAnimationFinishFlag || MovementState == OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER)
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    return 0.0f;
}

void OstrakNewMovementComponent::PushAfterCloseCombat(bool lost) { (void)lost; }

void OstrakNewMovementComponent::PushAfterShot(const NameString& animation, int32_t nextState)
{
    (void)animation;
    (void)nextState;
}

// ---- Turn, run-start and stop animations, pushes, door kicks (54 to 60):
// when the animation ends the walk goes on or the character stops.

float OstrakNewMovementComponent::UpdateTurnAndStopState(float available)
{
    if (!AnimationCompletion.SuccessAnimationFinishFlag)
        return 0.0f;
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_STOPBEFORETARGET:
    case OSTRAKMOVEMENTSTATE_RUNSTOP:
        RotationDriveActive = 0;
        if (NextAfterStopState != OSTRAKMOVEMENTSTATE_NONE && NextAfterStopState != OSTRAKMOVEMENTSTATE_IDLE)
        {
            SetMovementState(NextAfterStopState);
            NextAfterStopState = OSTRAKMOVEMENTSTATE_NONE;
        }
        else
            StopMovement(true, false, false, true);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_PUSHED:
        RotationDriveActive = 0;
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        return available;
    default:
        RotationDriveActive = 0;
        TurnStarted = 0;
        SetMovementState(HasCurrentPoint() ? OSTRAKMOVEMENTSTATE_WALK : OSTRAKMOVEMENTSTATE_NEXTLINK);
        return available;
    }
}

float OstrakNewMovementComponent::UpdateLeaveLevel(float available)
{
    (void)available;
    StopMovement(false, true, false, true);
    return 0.0f;
}

float OstrakNewMovementComponent::UpdateRepositionState(float available)
{
    (void)available;
    SetPosition(RepositionTarget);
    RotateTowards(RepositionFacing, FLOATTRANSITION_LINEAR, false, false, 0.3f);
    const int32_t next = RepositionNextState != OSTRAKMOVEMENTSTATE_NONE && RepositionNextState != MovementState
                             ? RepositionNextState
                             : OSTRAKMOVEMENTSTATE_IDLE;
    if (next == OSTRAKMOVEMENTSTATE_IDLE)
        StopMovement(false, true, false, false);
    else
        SetMovementState(next);
    return 0.0f;
}

// ---- Carried items, sounds, breath (the sound and effect systems own them).

void OstrakNewMovementComponent::UpdateMovementSoundPosition() {}

void OstrakNewMovementComponent::UpdateBreathEffects() {}
