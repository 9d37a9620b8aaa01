// The movement states of OstrakNewMovementComponent besides walking:
// special movements (ladders, wall edges, holes), the turn in place, item
// actions, simple animations, aiming, doors, death, suffering, pushes, close
// combat, turn and stop animations, leaving the level and repositioning.
// Each state ends where its animation or timer says, so that no character
// stays stuck in one.
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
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
        CurrentActionIsCover = pending->IsCover() ? 1 : 0;
        CoverAttackAllowed = 0;
        // Its Lua class runs it from here; a refused or at once completed
        // action leaves through the loop start's exit.
        pending->Begin(GetGameEntity());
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
    if (QVOstrakItemAction* action = CurrentAction.Get())
        if (action->GetIsRunning())
            action->Interrupt();
    // B is the keep-yaw flag.
    StopMovement(false, true, false, record.B == 0);
    DisableRootDrive(true);
    DeathFallRate = 0.0f;
    const Vector p = GetPosition();
    DeathFloorHeight = p.z + 0.1f;
    // Close-combat deaths from behind fall where they stand; the others drop
    // to the fall boxes under them (a ledge, a hole in the floor).
    if (record.A != 2 && record.A != 3)
    {
        const Vector from(p.x, p.y, p.z + 0.1f, 1.0f);
        Vector hitA(0.0f, 0.0f, 3.4028235e38f, 1.0f), hitB(0.0f, 0.0f, 3.4028235e38f, 1.0f);
        const bool clearA = gOstrakFieldOfVision.TestFallLine(from, Vector(p.x + 0.15f, p.y, p.z - 1000.0f, 1.0f), &hitA);
        bool clearB = true;
        if (clearA)
            clearB = gOstrakFieldOfVision.TestFallLine(from, Vector(p.x - 0.15f, p.y, p.z - 1000.0f, 1.0f), &hitB);
        if (!(clearA && clearB))
            DeathFloorHeight = std::min(hitA.z, hitB.z);
    }
    AnimationParams params;
    params.Id = OSTRAKANIM_DIE;
    const float drop = std::fabs(DeathFloorHeight - (p.z + 0.1f));
    if (drop < 0.1f)
        params.Flags |= 0x800;
    else
        DeathFallRate = (p.y - 1.0f) / (drop / 9.0f);
    const char* name = nullptr;
    if (record.A == 2)
        name = "battle-behind-die-backstab";
    else if (record.A == 3)
        name = "battle-behind-die";
    else
    {
        const DynArray<NameString>& names =
            record.A == 4 ? gOstrakMainParams.DieInCloseCombatAnimations : gOstrakMainParams.DieAnimations;
        if (names.Size() > 0)
            name = names[int(gRandomSeed.MultiplyCarryRandom() % uint32_t(names.Size()))].GetText();
    }
    if (name)
        PlayAnimation(name, params, true);
    LastDeathAnimation = NameString(name);
    RootMotionActive = 0;
    SetMovementState(OSTRAKMOVEMENTSTATE_DEAD);
}

float OstrakNewMovementComponent::UpdateDeadState(float available)
{
    Vector position = GetPosition();
    const float before = position.z;
    position.z = std::max(position.z - 9.0f * available, DeathFloorHeight);
    if (RootMotionActive)
        CorrectRootMotion(false);
    else if (before > DeathFloorHeight)
        position.y = std::min(position.y - DeathFallRate * available, 1.0f);
    SetPosition(position);
    return 0.0f;
}

float OstrakNewMovementComponent::UpdateSufferState(float available)
{
    // The animated suffering waits for its exit event or a forced end.
    if (MovementState != OSTRAKMOVEMENTSTATE_SUFFER)
        return 0.0f;
    if (SufferTimer > 0.0f)
    {
        SufferTimer -= available;
        if (SufferTimer >= 0.0f)
            return 0.0f;
    }
    EndSuffer(false);
    return 0.0f;
}

void OstrakNewMovementComponent::EndSuffer(bool forced)
{
    if (!forced && MovementState != OSTRAKMOVEMENTSTATE_SUFFER && MovementState != OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
        return;
    SufferTimer = -1.0f;
    SufferState = 1;
    SufferInterruptible = 0;
    PlayIdle(true, true);
    const int32_t next =
        SufferNextMovementState != OSTRAKMOVEMENTSTATE_NONE ? SufferNextMovementState : OSTRAKMOVEMENTSTATE_NEXTLINK;
    SetMovementState(next, true);
}

bool OstrakNewMovementComponent::HasAnimation(const char* name) const
{
    MeshEntity* mesh = GetMesh();
    return mesh && name && mesh->FindAnimationIndex(name) >= 0;
}

void OstrakNewMovementComponent::Suffer(void* data)
{
    if (!data)
        return;
    OstrakSufferRequest& request = *static_cast<OstrakSufferRequest*>(data);
    request.Accepted = false;
    if (Blocked)
        return;
    QVOstrakItemAction* action = CurrentAction.Get();
    const bool coverAttacks = action && action->IsCover() && CoverAttackAllowed;
    const int32_t state = MovementState;
    int32_t back = state;
    bool moving = false;
    bool standPoint = false;
    switch (state)
    {
    case OSTRAKMOVEMENTSTATE_IDLE:
        back = OSTRAKMOVEMENTSTATE_IDLE;
        break;
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
    case OSTRAKMOVEMENTSTATE_WALK:
    case 11:
    case 12:
    case OSTRAKMOVEMENTSTATE_DOOR_WAIT:
    case OSTRAKMOVEMENTSTATE_DOOR_PASS:
    case OSTRAKMOVEMENTSTATE_DOOR_TURN:
        moving = true;
        standPoint = IsStoppableLink(CurrentLinkClass);
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 29:
    case 26:
    case 27:
    case 28:
    {
        // Without its animation a plain action cannot show the reaction
        // mixed in: the character leaves it and comes back afterwards.
        const bool exitState = state >= 26 && state <= 28;
        char name[1024];
        ActionAnimationName(name, CurrentActionName,
                            exitState ? "exit" : ((state == 14 || state == 15) ? "enter" : "idle"));
        const bool exists = HasAnimation(name);
        if (!exists && !(action && action->IsCover()))
            back = exitState ? OSTRAKMOVEMENTSTATE_NEXTLINK : 14;
        else if (!coverAttacks)
            return;
        break;
    }
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END:
        if (HasAnimation(SimpleAnimation.Name.GetTextSafe()) || (action && action->IsCover()))
            return;
        back = OSTRAKMOVEMENTSTATE_NEXTLINK;
        break;
    case OSTRAKMOVEMENTSTATE_AIM:
    case OSTRAKMOVEMENTSTATE_SHOT:
        back = OSTRAKMOVEMENTSTATE_IDLE;
        if (request.Interruptible)
            return;
        if (!ShotOccurred)
            ShotPending = 1;
        break;
    case OSTRAKMOVEMENTSTATE_RUNTURN:
    case OSTRAKMOVEMENTSTATE_WALKTURNRUN:
    case OSTRAKMOVEMENTSTATE_RUNSTART:
    case OSTRAKMOVEMENTSTATE_STOPBEFORETARGET:
    case OSTRAKMOVEMENTSTATE_RUNSTOP:
        if (!request.DuringTurns)
            return;
        standPoint = IsStoppableLink(CurrentLinkClass);
        if (state == OSTRAKMOVEMENTSTATE_RUNTURN || state == OSTRAKMOVEMENTSTATE_WALKTURNRUN)
        {
            Vector facing(float(FacingSide), 0.0f, 0.1f, 0.0f);
            RotateTowards(facing, FLOATTRANSITION_LINEAR, false, false, 0.0f);
            RotationDriveActive = 0;
        }
        ResumeFromNearestPoint(true);
        BeginLink(PointReached());
        moving = true;
        break;
    default:
        return;
    }
    if (request.Overlay && request.AsPush)
    {
        struct
        {
            NameString Animation;
            int32_t NextState;
        } push{request.Stem, back};
        GetGameEntity()->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERSHOT, &push, false);
        request.Accepted = true;
        return;
    }
    if (request.Resume || standPoint)
    {
        SufferNextMovementState = back;
        if (action)
            action->SetIsPaused(true);
        if (!moving)
            StopMovement(false, false, false, true);
    }
    else
    {
        if (action)
        {
            action->Interrupt();
            SetCurrentAction(nullptr);
        }
        Path.Clear();
        PathIndex = -1;
        StopMovement(false, false, false, true);
        DisableRootDrive(true);
        SufferNextMovementState = OSTRAKMOVEMENTSTATE_NEXTLINK;
    }
    DynArray<NameString> names;
    AddSuffixedNames(names, request.Stem.GetTextSafe());
    AnimationParams params;
    params.Flags |= 0x40010;
    params.NestedParams = new DynArray<NamedAnimationParams>();
    const int32_t codes[3] = {OSTRAKANIM_SUFFER_ENTER, OSTRAKANIM_SUFFER_IDLE, OSTRAKANIM_SUFFER_EXIT};
    for (int i = 0; i < names.Size() && i < 3; ++i)
    {
        NamedAnimationParams part;
        part.AnimationName = names[i];
        part.Params.Id = codes[i];
        if (i == 1 && request.Duration > 0.0f)
            part.Params.Flags |= ANIMFLAG_LOOP;
        params.NestedParams->Add(part);
    }
    if (request.Duration > 0.0f)
        SufferTimer = request.Duration;
    PlayAnimationSequence(params, true);
    if (request.Overlay)
    {
        SetMovementState(back, true);
        request.Accepted = true;
        return;
    }
    AssertionCheck(SufferNextMovementState != OSTRAKMOVEMENTSTATE_IDLE || !MovingMarker,
                   "SufferNextMovementState!=OSTRAKMOVEMENTSTATE_IDLE || !MovingMarker", __FILE__, __LINE__);
    SufferState = 0;
    SetMovementState(OSTRAKMOVEMENTSTATE_SUFFER, true);
    SufferInterruptible = request.Interruptible ? 1 : 0;
    request.Accepted = true;
}

float OstrakNewMovementComponent::UpdateFreeFly(float available)
{
    // A straight fall (or lift) to the other floor at 9 units a second.
    const Vector position = GetPosition();
    const float dx = FreeFlyTarget.x - position.x, dy = FreeFlyTarget.y - position.y,
                dz = FreeFlyTarget.z - position.z;
    const float remaining = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float step = 9.0f * available;
    if (step >= remaining)
    {
        SetPosition(Vector(FreeFlyTarget.x, FreeFlyTarget.y, FreeFlyTarget.z, position.w));
        SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
        PlayIdle(true, true);
        return 0.0f;
    }
    const float f = step / remaining;
    SetPosition(Vector(position.x + dx * f, position.y + dy * f, position.z + dz * f, position.w));
    return 0.0f;
}

void OstrakNewMovementComponent::PushDownOrUp(bool up)
{
    StopMovement(false, true, false, true);
    AnimationParams params;
    params.Id = OSTRAKANIM_DIE;
    PlayAnimation("Die", params, true);
    const Vector position = GetPosition();
    const float z = position.z;
    float h = 0.0f;
    const OstrakSceneRoom* room = nullptr;
    if (MeshEntity* mesh = GetMesh())
    {
        BoundingBox4 box;
        box.Transform3D(mesh->GetLocalBoundingBox(), mesh->GetGlobalLocationMatrix());
        Vector centre;
        box.GetCenter(centre);
        if (gOstrakScene)
            room = gOstrakScene->FindRoomAt(centre);
    }
    if (room)
    {
        h = room->Box.Min.z;
        if (up)
            h = z > h + 0.5f ? h + 4.0f : h;
        else
            h = h > z + 0.5f ? h - 4.0f : h;
    }
    else
    {
        // Floors are 4 apart: the floor nearest under the character.
        const float f = 4.0f * std::trunc((z + 2.0f) * 0.25f);
        if (up)
            h = f < z ? f + 4.0f : f;
        else
            h = z < f ? f - 4.0f : f;
    }
    FreeFlyTarget = Vector(position.x, position.y, h, position.w);
    SetMovementState(OSTRAKMOVEMENTSTATE_FREEFLY);
}

// ---- Close combat (42 to 47) and the push after it.

void OstrakNewMovementComponent::EnterCloseCombat(const OstrakCloseCombatEnter& record)
{
    StopMovement(false, false, false, true);
    if (QVOstrakItemAction* action = CurrentAction.Get())
    {
        action->Interrupt();
        SetCurrentAction(nullptr);
    }
    CloseCombatOpponent = record.Other;
    CloseCombatVector1 = record.TargetPosition;
    CloseCombatVector2 = record.Facing;
    IsCloseCombatWinner = record.Winner ? 1 : 0;
    CloseCombatKind = int32_t(record.AnimationKind);
    StopMovement(false, false, false, true);
    PlayIdle(true, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER);
    ShotPending = 1;
}

void OstrakNewMovementComponent::LeaveCloseCombat()
{
    if (MovementState < OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER || MovementState > OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK)
        return;
    SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
    PlayIdle(true, true);
}

void OstrakNewMovementComponent::PlayCloseCombatAnimation(bool push)
{
    MeshEntity* mesh = GetMesh();
    const Entity* body = mesh ? static_cast<const Entity*>(mesh) : GetGameEntity();
    const Vector row = body->GetGlobalLocationMatrix().v[2];
    const float length = std::sqrt(row.x * row.x + row.z * row.z);
    CloseCombatDirection = length > 0.0f ? Vector(row.x / length, 0.0f, row.z / length, 0.0f) : Vector(1, 0, 0, 0);
    const char* name = nullptr;
    bool negate = false;
    if (push)
    {
        name = IsCloseCombatWinner ? "battle-push-lose" : "battle-push-win";
        negate = IsCloseCombatWinner != 0;
    }
    else
        switch (CloseCombatKind)
        {
        case 0:
        case 1:
            name = IsCloseCombatWinner ? "battle-win" : "battle-lose";
            negate = !IsCloseCombatWinner;
            break;
        case 2:
            name = IsCloseCombatWinner ? "battle-behind-attack-backstab" : "battle-behind-die";
            negate = !IsCloseCombatWinner;
            break;
        case 3:
            name = IsCloseCombatWinner ? "battle-behind-attack" : "battle-behind-defend";
            break;
        default:
            break;
        }
    if (negate)
        CloseCombatDirection =
            Vector(-CloseCombatDirection.x, -CloseCombatDirection.y, -CloseCombatDirection.z, CloseCombatDirection.w);
    AnimationParams params;
    params.Id = OSTRAKANIM_CLOSECOMBAT;
    OstrakWalkingNode node;
    int32_t walked = 0;
    LookAhead(4, CloseCombatDirection, &node, &walked);
    OstrakWalkablePathQuery theirs;
    theirs.Steps = 4;
    theirs.Direction = CloseCombatDirection;
    if (auto* opponent = dynamic_cast<OstrakGameEntity*>(CloseCombatOpponent.Get()))
        opponent->GetHost().SendEvent(OSTRAK_EVENT_CHECKIFWALKABLEPATHEXISTS, &theirs, true);
    DisableRootDrive(true);
    RootMotionActive = 0;
    RootMotionBudget = 0.0f;
    if (walked > 0 && theirs.StepsWalked > 0)
    {
        RootMotionStart = GetPosition();
        RootMotionBudget = std::min(std::fabs(node.Position[0] - RootMotionStart.x), theirs.Distance);
        RootMotionActive = 1;
        params.Flags |= 0x800;
    }
    params.Flags |= 0x1000;
    if (name)
        PlayAnimation(name, params, true);
    SetMovementState(push ? OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK : OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM);
    RotationDriveActive = 1;
}

void OstrakNewMovementComponent::CorrectRootMotion(bool signedAlongCombat)
{
    if (!RootMotionActive)
        return;
    const Vector position = GetPosition();
    const float change = position.x - RootMotionStart.x;
    if (signedAlongCombat)
    {
        const float along = CloseCombatDirection.x >= 0.0f ? 1.0f : -1.0f;
        RootMotionBudget -= change * along > 0.0f ? std::fabs(change) : -std::fabs(change);
    }
    else
        RootMotionBudget -= std::fabs(change);
    if (RootMotionBudget <= 0.0f)
    {
        DisableRootDrive(!signedAlongCombat);
        RootMotionActive = 0;
        if (signedAlongCombat)
            NextAfterStopState = OSTRAKMOVEMENTSTATE_NONE;
        return;
    }
    RootMotionStart = position;
}

float OstrakNewMovementComponent::UpdateCloseCombatState(float available)
{
    (void)available;
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER:
        SetMovementState(OSTRAKMOVEMENTSTATE_CLOSECOMBAT_APPROACH);
        CloseCombatStart = GetPosition();
        RotateTowards(CloseCombatVector2, FLOATTRANSITION_LINEAR, false, false, 0.2f);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_APPROACH:
    {
        const float p = Rotation.Active ? Rotation.Progress : 1.0f;
        Vector at;
        at.Lerp(CloseCombatStart, CloseCombatVector1, p);
        at.w = 1.0f;
        SetPosition(at);
        if (!Rotation.Active)
            PlayCloseCombatAnimation(CloseCombatKind == 1);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_LEAVE:
        if (!Rotation.Active)
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
            PlayIdle(true, true);
        }
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM:
        if (finished)
        {
            RotationDriveActive = 0;
            SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
            PlayIdle(true, true);
        }
        else
            CorrectRootMotion(true);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_RESULT:
        if (finished)
        {
            AnimationParams params;
            params.Id = OSTRAKANIM_CLOSECOMBAT;
            params.Flags |= ANIMFLAG_LOOP;
            PlayAnimation(IsCloseCombatWinner ? "battle-idle-winner" : "battle-idle-loser", params, false);
            SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
        }
        else
            CorrectRootMotion(false);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK:
        if (finished)
        {
            RotationDriveActive = 0;
            PlayCloseCombatAnimation(false);
        }
        else
            CorrectRootMotion(true);
        return 0.0f;
    default:
        return 0.0f;
    }
}

void OstrakNewMovementComponent::PushAfterCloseCombat(bool lost)
{
    const int32_t s = MovementState;
    if (!(s == 0 || s == 1 || s == 31 || s == 42 || s == 43 || s == 44 || s == 45 || s == 47))
        return;
    IsCloseCombatWinner = lost ? 0 : 1;
    MeshEntity* mesh = GetMesh();
    if (!mesh)
        return;
    const Vector row = mesh->GetGlobalLocationMatrix().v[2];
    const float length = std::sqrt(row.x * row.x + row.z * row.z);
    const Vector direction = length > 0.0f ? Vector(-row.x / length, 0.0f, row.z / length, 0.0f)
                                           : Vector(-1.0f, 0.0f, 0.0f, 0.0f);
    OstrakWalkingNode node;
    int32_t walked = 0;
    LookAhead(lost ? 4 : 2, direction, &node, &walked);
    DisableRootDrive(true);
    AnimationParams params;
    params.Id = OSTRAKANIM_CLOSECOMBAT;
    if (walked > 0)
    {
        params.Flags |= 0x800;
        RootMotionStart = GetPosition();
        RootMotionBudget = std::fabs(node.Position[0] - RootMotionStart.x);
        RootMotionActive = 1;
    }
    else
        RootMotionActive = 0;
    if (PlayAnimation(lost ? "battle-pushback" : "battle-retreat", params, false))
        SetMovementState(OSTRAKMOVEMENTSTATE_CLOSECOMBAT_RESULT);
}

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
