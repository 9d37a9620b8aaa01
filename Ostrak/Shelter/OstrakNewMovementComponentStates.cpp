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
#include <cstring>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Data/OstrakWinterConfig.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"

namespace
{
// "action-<stem>-<part>".
void ActionAnimationName(char (&out)[1024], const NameString& stem, const char* part)
{
    // The array reference keeps `sizeof(out)` at the full 1024, so a name that is too long is cut
    // short and still terminated. A stem of "Chair" with the part "idle" gives
    // "action-Chair-idle".
    std::snprintf(out, sizeof(out), "action-%s-%s", stem.GetText(), part);
}

// A yaw facing straight left or right along the building (0 or 180), the
// one nearest to `yaw`.
float SnapYawToSide(float yaw)
{
    // `fmod` keeps the sign of its input, so a yaw of -30 stays -30 here and needs the added turn
    // to become 330. The integer steps below rely on a value that is not negative.
    yaw = std::fmod(yaw, 360.0f);
    if (yaw < 0.0f)
        yaw += 360.0f;
    // The division counts half turns after adding a quarter turn. 89 gives 179 / 180 = 0 and so 0;
    // 100 gives 190 / 180 = 1 and so 180; 330 gives 420 / 180 = 2, which is 360 and wraps to 0. A
    // yaw of exactly 90 goes to 180.
    return float(((int(yaw) + 90) / 180) * 180 % 360);
}

// The horizontal facing of the body: the third row of its world matrix in x
// and z, normalised (x when it has none).
Vector BodyFacing(const Entity* body)
{
    // The y part of the row is ignored, so a leaning body still yields a level direction.
    const Vector row = body->GetGlobalLocationMatrix().v[2];
    const float length = std::sqrt(row.x * row.x + row.z * row.z);
    // A row that points straight up has no horizontal length; the test keeps the division from
    // running on zero.
    return length > 0.0f ? Vector(row.x / length, 0.0f, row.z / length, 0.0f) : Vector(1.0f, 0.0f, 0.0f, 0.0f);
}
}  // namespace

// ---- Special movements and the turn in place (4 to 11).

float OstrakNewMovementComponent::UpdateSpecialMovement(float available)
{
    (void)available;
    // The flag belongs to the animation started last. The play states below wait on it instead of
    // counting time themselves.
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    const OstrakWalkerConfig* config = GetWalkerConfig();
    // Without a walker config the multiplier counts as 1, so the movement still plays, scaled by
    // the component's own factor alone.
    const float speed = (config ? config->SpecialMovementMultiplier : 1.0f) * SpeedMultipliers[3];
    switch (MovementState)
    {
    // The special movement runs through three states: turn, approach, play. A turn that is still
    // under way is left to end first, so the new heading does not replace it halfway.
    case OSTRAKMOVEMENTSTATE_SPECIAL_TURN:
        if (Turning)
            return 0.0f;
        RotateTo(FLOATTRANSITION_LINEAR, false, false, SpecialHeading, 0.2f);
        SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH:
    {
        // The w of the link's start point serves as the mark that the point is set. With w at 0
        // the character stays where it is and only the turn is awaited.
        if (LinkStartPoint.w > 0.0f)
        {
            Vector p;
            // The slide is tied to the turn: at a rotation progress of 0.5 the body is halfway
            // between the two points. Once the rotation is no longer active the factor is 1, which
            // puts the body exactly on the start point. This runs before the test of `Turning`
            // below, so that last placement is made before the animation starts.
            p.Lerp(SegmentOrigin, LinkStartPoint, Rotation.Active ? Rotation.Progress : 1.0f);
            SetPosition(p);
        }
        if (Turning)
            return 0.0f;
        SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_PLAY);
        AnimationParams params;
        // The bit for walls is added only when `SpecialWall` is set; the other one is common to
        // each movement started here.
        params.Flags |= 0x800 | (SpecialWall ? 0x1000 : 0);
        params.Id = OSTRAKANIM_SPECIAL_MOVEMENT;
        params.AutoFinishTime = SpecialBlendOutTime;
        params.SpeedMultiplier = speed;
        GameConsole::Print(4, 0, "SpecialMovementModeAnimation %s", SpecialStartAnimation.GetText());
        PlayAnimation(SpecialStartAnimation.GetText(), params, true);
        // The movement's sounds are due as soon as the animation plays.
        TimedSoundName1 = SpecialSound1;
        // The second sound is cleared so that a name left from an earlier movement is not played
        // during this one.
        TimedSoundName2 = NameString();
        TimedSoundTime1 = GetNow();
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_SPECIAL_PLAY:
        // Each name is cleared once its sound has played, so an empty name means that nothing is
        // due. The approach sets the first time to the current time, and the comparison includes
        // equality, so that sound plays on the first update of this state.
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
        // The movement ends with its animation, and `ResumeAfterTurn` picks up what follows.
        if (finished)
            ResumeAfterTurn();
        return 0.0f;
    // The way down a ladder has its own three states. Unlike the approach above, it does not slide
    // the body to a start point and does not set up any sounds; it turns, waits for the turn and
    // plays the same start animation.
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
        // No early finish is asked for here, whereas the approach above passes the movement's own
        // blend-out time.
        params.AutoFinishTime = 0.0f;
        params.SpeedMultiplier = speed;
        PlayAnimation(SpecialStartAnimation.GetText(), params, true);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY:
        if (finished)
            ResumeAfterTurn();
        return 0.0f;
    // This state only waits for a turn begun elsewhere, for example by `UpdatePushedState`, and
    // then takes up the link.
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
    // The flag is read once, before the switch, so an animation started in a case below cannot
    // change the decision made in the same update.
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    QVOstrakItemAction* action = CurrentAction.Get();
    // The action survives a new path if either the stored request asks for it or the component's
    // own flag does. It is used twice: to stay in the loop although a path point exists, and to
    // hold on to the action after the exit.
    const bool keep = (HasStoredRequest && StoredRequest.KeepActionIfBusy) || KeepCurrentAction;
    char name[1024];
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_ACTION_START:
    {
        QVOstrakItemAction* pending = PendingAction.Get();
        // A pending action may have vanished, or may be running already by the time the character
        // arrives. In both cases the pending entry is dropped and the character stops instead of
        // beginning it a second time.
        if (!pending || pending->GetIsRunning())
        {
            SetPendingAction(nullptr, false, true);
            StopMovement(false, false, false, true);
            return 0.0f;
        }
        FacingSide = 0;
        SetCurrentAction(pending);
        // The pending name, when given, replaces the action's own name as the stem of the
        // animations. It is copied here because the pending entry is cleared a few lines below.
        CurrentActionName = PendingActionName.IsEmpty() ? pending->GetName() : PendingActionName;
        CurrentActionReserved = PendingActionReserved;
        PendingActionReserved = 0;
        // The pending entry is cleared only after its name and reservation have been handed to the
        // current action. The reservation flag is zeroed before this call, so it belongs to just
        // one of the two.
        SetPendingAction(nullptr, false, false);
        CurrentActionIsCover = pending->IsCover() ? 1 : 0;
        // Cover attacks start out forbidden for each newly begun action. `SingleShot`,
        // `BeginCoverLean` and `EndCoverLean` test this flag before they play a cover's attack
        // clip from its loop or idle.
        CoverAttackAllowed = 0;
        // Its Lua class runs it from here; a refused or at once completed
        // action leaves through the loop start's exit.
        pending->Begin(GetGameEntity());
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART);
        return 0.0f;
    }
    // These two states do not wait for anything: on the next update they lead to the loop start,
    // or to the exit when the action has disappeared.
    case OSTRAKMOVEMENTSTATE_ACTION_ALIGN:
    case OSTRAKMOVEMENTSTATE_ACTION_ENTER:
        SetMovementState(action ? OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART : OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        return 0.0f;
    // The states that return from a cover attack, a hit or a custom animation come back through
    // here, so the idle animation is started again after each of them. An action that has stopped
    // in the meantime leads to the exit instead.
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
        // Only the idle part loops; the state machine ends it by leaving the loop state, not by
        // waiting for a finish.
        params.Flags |= 0x1800 | ANIMFLAG_LOOP;
        PlayAnimation(name, params, false);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_LOOP);
        return 0.0f;
    }
    // Three things end the loop: a path to follow when the action is not to be kept, an action
    // that no longer exists, and an action that has stopped running.
    case OSTRAKMOVEMENTSTATE_ACTION_LOOP:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE:
        if ((HasCurrentPoint() && !keep) || !action || !action->GetIsRunning())
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN:
        if (finished)
            SetMovementState(OSTRAKMOVEMENTSTATE_COVER_ATTACK);
        return 0.0f;
    // This state lasts one update. It marks the shot as having happened and moves on, to the
    // attack's end while the action exists or back to the path when it does not.
    case OSTRAKMOVEMENTSTATE_COVER_ATTACK:
        ShotOccurred = 1;
        SetMovementState(action ? OSTRAKMOVEMENTSTATE_COVER_ATTACKEND : OSTRAKMOVEMENTSTATE_NEXTLINK);
        return 0.0f;
    // These states share one rule: wait for the current animation, then return to the loop start.
    // A lost action is tested first, so the character does not wait for an animation that belongs
    // to it.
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
    // Both exits play the same animation. The fast one, which `SingleShot` chooses when the
    // character has to leave its place in order to shoot, plays it at ten times the speed.
    case OSTRAKMOVEMENTSTATE_ACTION_EXIT:
    case OSTRAKMOVEMENTSTATE_ACTION_EXITFAST:
    {
        ActionAnimationName(name, CurrentActionName, "exit");
        AnimationParams params;
        params.Id = OSTRAKANIM_ACTION_EXIT;
        params.Flags |= 0x1800;
        // The state has to be read before it is set to the end state below, since that is where
        // the two exits stop being distinguishable.
        if (MovementState == OSTRAKMOVEMENTSTATE_ACTION_EXITFAST)
            params.SpeedMultiplier = 10.0f;
        PlayAnimation(name, params, true);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_END);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_ACTION_END:
        if (!finished)
            return 0.0f;
        // On the fast exit `SingleShot` has already cleared the current action, so the last one is
        // used as the fallback to receive the call. The call comes before the current action is
        // cleared below.
        if (QVOstrakItemAction* last = action ? action : LastAction.Get())
            last->CallLua("OnAfterLastAnimation", 0);
        if (!keep)
            SetCurrentAction(nullptr);
        IsBusy = 0;
        PlayIdle(true, true);
        // With no point left to walk to, a next state already chosen sends the character through
        // the link logic; otherwise it stops for good. With a point left, the walk is taken up
        // directly.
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
    // Only a timer above zero counts down. The value -1 means that there is no time limit, so such
    // an animation ends through its finish flag or through a new request. A loop of 2 seconds,
    // updated in steps of 0.5, runs out on the fourth update.
    if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION && SimpleAnimationTimer > 0.0f)
    {
        SimpleAnimationTimer -= available;
        if (SimpleAnimationTimer <= 0.0f)
        {
            MeshEntity* mesh = GetMesh();
            // While the animation still drives the body it is led out through its exit part.
            // Without driving parameters there is nothing to lead out, and the character goes
            // straight on to its path.
            if (mesh && mesh->GetDrivingAnimationParams())
            {
                AnimationRequest current = SimpleAnimation;
                EndSimpleAnimation(current, false);
                return 0.0f;
            }
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
            return available;
        }
    }
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    // The stopping flag tells an exit that `EndSimpleAnimation` started from the ordinary end of
    // an animation, which is handled further down.
    if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END && SimpleAnimationStopping)
    {
        // The exit part has played: the animation waiting behind it starts,
        // or the character goes on.
        if (!finished)
            return 0.0f;
        if (!QueuedSimpleAnimation.Name.IsEmpty())
        {
            // The waiting request is copied before the slot is reset, because the reset would
            // empty the very request about to be played.
            AnimationRequest queued = QueuedSimpleAnimation;
            QueuedSimpleAnimation.Reset();
            // The flag that reported the end of the exit is still set. Rearming keeps the new
            // animation from being taken as finished on the next update.
            AnimationCompletion.Rearm();
            SimpleAnimationStopping = 0;
            PlaySimpleAnimation(queued, false);
            return 0.0f;
        }
        // With nothing waiting, the rotation drive and the root drive are both switched off, so
        // the finished exit no longer moves the body when the walk takes over.
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        RotationDriveActive = 0;
        DisableRootDrive(true);
        SimpleAnimationStopping = 0;
        return available;
    }
    // This is the normal end of an animation that does not loop: its finish flag comes up without
    // any exit part having been requested.
    if (finished)
    {
        SimpleAnimationStopping = 0;
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        PlayIdle(true, true);
        return available;
    }
    return 0.0f;
}

// One entry serves four cases: an empty name ends the current animation, the same name again only
// refreshes it, another name while one plays is put behind the current one, and otherwise the
// animation starts at once. `request.Accepted` tells the caller whether the request was taken up.
void OstrakNewMovementComponent::PlaySimpleAnimation(AnimationRequest& request, bool resuming)
{
    // A blocked character refuses new animations. Resuming an earlier one, or a request marked as
    // forced, passes this test.
    if (Blocked && !resuming && !request.Force)
        return;
    const bool playing = MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION ||
                         MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END;
    // An empty name is a request to stop. When nothing is playing, only the wish to resume is
    // dropped.
    if (request.Name.IsEmpty())
    {
        if (!playing)
        {
            ResumeSimpleAnimation = 0;
            return;
        }
        // Ended without a follow-up: through its exit while it still drives
        // the body.
        SimpleAnimationTimer = -1.0f;
        MeshEntity* mesh = GetMesh();
        if (mesh && mesh->GetDrivingAnimationParams())
        {
            AnimationRequest current = SimpleAnimation;
            EndSimpleAnimation(current, false);
        }
        else
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        ResumeSimpleAnimation = 0;
        return;
    }
    // The comparison ignores case. The animation is not restarted, so repeating a request each
    // frame does not throw it back to its beginning; just the position flag is taken over from the
    // new request.
    if (playing && strcasecmp(request.Name.GetText(), SimpleAnimation.Name.GetTextSafe()) == 0)
    {
        request.Accepted = 1;
        KeepPositionAfterAnimation = request.KeepPosition;
        return;
    }
    if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION && !SimpleAnimation.Name.IsEmpty())
    {
        // Another animation while one plays: it follows the current one's
        // exit, or replaces the one already waiting.
        if (QueuedSimpleAnimation.Name.IsEmpty())
            EndSimpleAnimation(request, true);
        else
        {
            QueuedSimpleAnimation = request;
            request.Accepted = 1;
        }
        return;
    }
    // The request is remembered before the state is checked, so a refused one also remains in
    // `SimpleAnimation`. The caller sees the refusal through `Accepted`, which stays 0 until the
    // animation has been started.
    SimpleAnimation = request;
    request.Accepted = 0;
    const int32_t state = MovementState;
    // Without force, an animation may begin only from standing or from another simple animation. A
    // walking character or one busy at an item refuses it.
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
    // A blend time of practically zero is replaced by 0.1 for the blend-in, while the finish time
    // keeps the value as requested. A request of 0 thus gives 0.1 and 0; a request of 0.3 gives
    // 0.3 for both.
    params.AttackTime = request.BlendTime > 1.1920929e-7f ? request.BlendTime : 0.1f;
    params.AutoFinishTime = request.BlendTime;
    PlayAnimation(name, params, true);
    // The timer is set only for loops, and a duration of 0 or less lets the loop run without a
    // limit. An animation without a loop keeps the -1 set above and ends by its finish flag.
    if (request.Loop)
        SimpleAnimationTimer = request.LoopDuration;
    request.Accepted = 1;
    SimpleAnimation.Accepted = 1;
    SetMovementState(OSTRAKMOVEMENTSTATE_SIMPLEANIMATION);
    KeepPositionAfterAnimation = request.KeepPosition;
}

// Leads the current simple animation out. The exit clip is that of `SimpleAnimation`, while
// `request` supplies the blend time and, with `queueIt`, the animation to play afterwards. The
// caller learns how it went from the movement state: the end state while an exit plays, or the
// outcome of the direct follow-up when there is no exit.
void OstrakNewMovementComponent::EndSimpleAnimation(AnimationRequest& request, bool queueIt)
{
    // The completion is rearmed first, so that a finish reported by the animation being left does
    // not count for its exit.
    AnimationCompletion.Rearm();
    char name[1024];
    std::snprintf(name, sizeof(name), "%s-exit", SimpleAnimation.Name.GetTextSafe());
    AnimationParams params;
    params.Id = OSTRAKANIM_SIMPLE_EXIT;
    params.AttackTime = request.BlendTime;
    params.AutoFinishTime = request.BlendTime;
    MeshEntity* mesh = GetMesh();
    const bool rootPlays = mesh && mesh->QueryNodeAnimations("root", -1, BAFLAG_USED) != 0;
    const bool queued = queueIt && !request.Name.IsEmpty();
    // An exit needs both its clip and something playing on the root node to lead out of. If either
    // is absent, the change happens at once.
    if (!HasAnimation(name) || !rootPlays)
    {
        // The state has to leave the simple animation before the follow-up is played. Otherwise
        // `PlaySimpleAnimation` would find an animation playing and an empty queue, and would call
        // this method again with the same request, without end.
        SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
        if (queued)
            PlaySimpleAnimation(request, false);
        else
            PlayIdle(false, true);
        return;
    }
    StopRootAnimations(request.BlendTime);
    PlayAnimation(name, params, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END);
    // The request waits until `UpdateSimpleAnimationState` sees the end of the exit and starts it.
    // Until then its `Accepted` is not set here.
    if (queued)
        QueuedSimpleAnimation = request;
    SimpleAnimationStopping = 1;
}

// ---- Shots, cover leans and the action's enter animation.

void OstrakNewMovementComponent::SingleShot(OstrakShotRecord& record)
{
    ShotOccurred = 0;
    ShotPending = 0;
    record.Result = 4;
    // The aim target is taken over even when the request is then refused.
    AimTarget = SafePointer<Entity>(record.Target);
    if (ShotInProgress)
        return;
    // Above 0: the target lies ahead along the look direction.
    float s = 0.0f;
    if (record.Target)
    {
        MeshEntity* mesh = GetMesh();
        const float look = mesh ? mesh->GetGlobalLocationMatrix().v[2].x : 0.0f;
        // The sign combines the side of the target with the x of the look direction. A character
        // at 5, a target at 2 and a look of 1 give 3; a look of -1 gives -3. Without a target the
        // value stays 0, which makes the enter states answer 2 and the action loop leave the item.
        s = (GetPosition().x - record.Target->GetGlobalPosition().x) * look;
    }
    QVOstrakItemAction* action = CurrentAction.Get();
    // The action is cleared before the exit state is set, and the exit's end then falls back on
    // `LastAction`. The answer 3 tells the caller that the shot has not begun.
    const auto leaveAction = [this, &record]() {
        SetCurrentAction(nullptr);
        SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXITFAST);
        record.Result = 3;
    };
    const auto shoot = [this, &record]() {
        SetMovementState(OSTRAKMOVEMENTSTATE_SHOT);
        record.Result = 0;
    };
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
    case OSTRAKMOVEMENTSTATE_WALK:
        // A walking character is stopped before the shot state is set; the standing states below
        // need no such step.
        StopMovement(false, false, false, true);
        shoot();
        return;
    case OSTRAKMOVEMENTSTATE_IDLE:
    case OSTRAKMOVEMENTSTATE_AIM:
    case OSTRAKMOVEMENTSTATE_SHOT:
        shoot();
        return;
    case OSTRAKMOVEMENTSTATE_ACTION_ENTER:
    case OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN:
        if (s > 0.0f)
            leaveAction();
        else
            record.Result = 2;
        return;
    case OSTRAKMOVEMENTSTATE_ACTION_LOOP:
    {
        // In this short gap the action has stopped but its exit has not begun. The answer stays 4,
        // and the state is left for `UpdateActionState` to change.
        if (!action || !action->GetIsRunning())
            return;
        // Shooting from cover needs a real cover, the permission flag and a value strictly below
        // 0. With any of these missing the character gives up the place, quickly.
        if (!action->IsCover() || !CoverAttackAllowed || s >= 0.0f)
        {
            leaveAction();
            return;
        }
        char name[1024];
        ActionAnimationName(name, CurrentActionName, "attack-enter");
        AnimationParams params;
        params.Id = OSTRAKANIM_ATTACK_BEGIN;
        // The state changes only if the clip could be started. Without it the character stays in
        // its loop and the answer remains 4.
        if (PlayAnimation(name, params, false))
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN);
            record.Result = 0;
        }
        return;
    }
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKEND:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE:
    case OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGINFROMLEAN:
    case OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP:
    {
        if (s > 0.0f)
        {
            leaveAction();
            return;
        }
        // A character already in a cover move joins the attack at the fitting place: one that is
        // leaning out goes on to the attack's beginning, one that is returning to the loop goes
        // from lean to attack, and one at the end or idle of an attack attacks again directly.
        const int32_t state = MovementState;
        SetMovementState(state == OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGINFROMLEAN ? OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGIN
                         : state == OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP   ? OSTRAKMOVEMENTSTATE_COVER_LEANTOATTACK
                                                                          : OSTRAKMOVEMENTSTATE_COVER_ATTACK);
        record.Result = 0;
        return;
    }
    // The character is already on its way out of an item or an animation. Nothing is hurried, and
    // the answer asks for patience.
    case OSTRAKMOVEMENTSTATE_ACTION_EXIT:
    case OSTRAKMOVEMENTSTATE_ACTION_EXITFAST:
    case OSTRAKMOVEMENTSTATE_ACTION_END:
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END:
        record.Result = 3;
        return;
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
    {
        AnimationRequest current = SimpleAnimation;
        // Without an exit clip this call leaves the character idle at once, and the test below
        // then starts the shot in the same call, replacing the 3 by 0. With an exit clip the shot
        // has to be requested again once the exit has played.
        EndSimpleAnimation(current, false);
        record.Result = 3;
        if (MovementState == OSTRAKMOVEMENTSTATE_IDLE)
            shoot();
        return;
    }
    case OSTRAKMOVEMENTSTATE_SUFFER:
    {
        // Suffering can be cut short only when its request allowed it; otherwise the answer stays
        // 4.
        if (!SufferInterruptible)
            return;
        MeshEntity* mesh = GetMesh();
        if (AnimationParams* driving = mesh ? mesh->GetDrivingAnimationParams() : nullptr)
        {
            // The timer gets the smallest useful value above zero, so the next update takes it
            // below zero and `UpdateSufferState` ends the suffering. The answer stays 4 here,
            // since the shot has not started yet.
            SufferTimer = 1.1920929e-7f;
            AnimationParams restart = *driving;
            mesh->StartRootAnimation(restart);
        }
        else
            shoot();
        return;
    }
    default:
        return;
    }
}

// Starts leaning out of a cover. From the way back to the loop the lean is taken up directly; from
// the loop it needs a running cover action with attacks allowed and the matching clip. If a
// condition fails, the state stays as it is.
void OstrakNewMovementComponent::BeginCoverLean()
{
    if (MovementState == OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP)
    {
        SetMovementState(OSTRAKMOVEMENTSTATE_COVER_LEAN);
        return;
    }
    QVOstrakItemAction* action = CurrentAction.Get();
    if (MovementState != OSTRAKMOVEMENTSTATE_ACTION_LOOP || !action || !action->GetIsRunning() ||
        !action->IsCover() || !CoverAttackAllowed)
        return;
    char name[1024];
    ActionAnimationName(name, CurrentActionName, "attack-begin");
    AnimationParams params;
    params.Id = OSTRAKANIM_ATTACK_BEGIN;
    if (PlayAnimation(name, params, false))
        SetMovementState(OSTRAKMOVEMENTSTATE_COVER_ATTACKBEGINFROMLEAN);
}

// The counterpart of `BeginCoverLean`: it leads from the attack idle back towards the loop, under
// the same conditions on the action. Without the clip the character remains in the attack idle.
void OstrakNewMovementComponent::EndCoverLean()
{
    QVOstrakItemAction* action = CurrentAction.Get();
    if (MovementState != OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE || !action || !action->GetIsRunning() ||
        !action->IsCover() || !CoverAttackAllowed)
        return;
    char name[1024];
    ActionAnimationName(name, CurrentActionName, "attack-end");
    AnimationParams params;
    params.Id = OSTRAKANIM_ATTACK_END;
    if (PlayAnimation(name, params, false))
        SetMovementState(OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP);
}

// Changes the animation stem of the running action without restarting the action itself. After the
// name "Sit", the enter clip is "action-Sit-enter", and the later idle and exit are built from
// "Sit" as well. Without a running action the call has no effect.
void OstrakNewMovementComponent::ChangeActionAnimation(const NameString& name)
{
    QVOstrakItemAction* action = CurrentAction.Get();
    if (!action || !action->GetIsRunning())
        return;
    CurrentActionName = name;
    char full[1024];
    ActionAnimationName(full, CurrentActionName, "enter");
    AnimationParams params;
    params.Id = OSTRAKANIM_ACTION_ENTER;
    params.Flags |= ANIMFLAG_POSITIONDRIVE | ANIMFLAG_ROTATIONDRIVE;
    PlayAnimation(full, params, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_ENTER);
}

// ---- Aiming and shots (33, 34).

float OstrakNewMovementComponent::UpdateAimState(float available)
{
    (void)available;
    // The target is refreshed on each update of both states, before the shot is reported.
    RefreshAimTarget();
    if (MovementState == OSTRAKMOVEMENTSTATE_SHOT)
    {
        // The shot state lasts one update: it sets the mark that `SingleShot` cleared and releases
        // the character to its path. The state is written directly here, so nothing that
        // `SetMovementState` does besides takes place.
        ShotOccurred = 1;
        MovementState = OSTRAKMOVEMENTSTATE_NEXTLINK;
        return 0.0f;
    }
    if (AnimationCompletion.SuccessAnimationFinishFlag)
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    return 0.0f;
}

// ---- Doors (35 to 37, 60): the character waits for a door that is moving,
// turns to it, opens (or kicks, or unlocks) it and walks on; behind it the
// door is closed or locked again by the door mode.

bool OstrakNewMovementComponent::PlayAnimationOrFinish(const char* name, AnimationParams& params)
{
    // The caller's parameters are passed on as they are. The return value tells whether something
    // really plays; the states that wait on the finish flag work in both cases.
    if (PlayAnimation(name, params, false))
        return true;
    // A body without the animation would wait for it forever: it counts as
    // played, and the data's gap shows in the log.
    OstrakGameEntity* entity = GetGameEntity();
    GameConsole::Print(2, 0, "Animation %s missing on %s: taken as finished", name ? name : "",
                       entity ? entity->GetName().GetTextSafe() : "");
    // These are the values the update methods read as a finished animation. `SuppressSuccess` is
    // cleared as well, because `UpdateRunStopState` and `UpdateTurnAndStopState` take it as a sign
    // to wait.
    AnimationCompletion.AnimationFinished = 1;
    AnimationCompletion.SuccessAnimationFinishFlag = 1;
    AnimationCompletion.SuppressSuccess = 0;
    return false;
}

int32_t OstrakNewMovementComponent::DoorModeBits(const OstrakGameEntity* door) const
{
    // The shelter's exit is always closed behind ("Close All").
    return door && door->HasTag("ShelterExitDoor") ? 56 : DoorMode;
}

bool OstrakNewMovementComponent::IsDoorwayCrowded(const Entity* door) const
{
    NearEntitiesGatherer gatherer;
    // The result is read through static functions, so it is shared by all gatherers and has to be
    // counted before another gathering replaces it.
    gatherer.InitWithEntitiesInRange(OSTRAK_GROUP_ENEMY, door->GetGlobalPosition(), 1.0f);
    int count = 0;
    for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber(); ++i)
        if (NearEntitiesGatherer::GetEntity(i))
            ++count;
    // A single match within one unit does not count as a crowd; it takes at least two. Empty
    // entries are left out of the count.
    return count > 1;
}

float OstrakNewMovementComponent::UpdateDoorState(float available)
{
    (void)available;
    // The action and its owner are looked up anew on each update, because the pointer may have
    // become empty since the last one. Each state checks for that before using them.
    QVOstrakItemAction* action = DoorAction.Get();
    OstrakItemEntity* door = action ? action->GetOwner() : nullptr;
    OstrakGameEntity* self = GetGameEntity();
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_DOOR_WAIT:
    {
        if (!action || !door)
        {
            StopMovement(false, false, false, true);
            return 0.0f;
        }
        // A door being toggled by somebody else is waited for; the character remains in this state
        // without a time limit of its own.
        if (action->HasTag("DoorToggling"))
            return 0.0f;
        // An action marked "Open" without either side mark is still between two positions. "Open"
        // together with "OpenedLeft" counts as settled, and so does an action without "Open".
        const bool settled = !(action->HasTag("Open") && !action->HasTag("OpenedLeft") && !action->HasTag("OpenedRight"));
        if (action->GetIsRunning() || !settled)
            return 0.0f;
        if (door->HasTag("OPEN"))
        {
            // Someone opened it meanwhile.
            DoorAction = nullptr;
            // An open door needs no handling, so the walk goes on at once. The door action is
            // cleared first, which ends the door's part in this path.
            BeginLink(true);
            return 0.0f;
        }
        bool answered = false;
        float yaw = action->GetAnimRotation(self, &answered);
        // An action that gives no answer leaves the character facing as it does, so the turn below
        // then goes nowhere.
        if (!answered)
            yaw = GetYaw();
        RotateTo(FLOATTRANSITION_LINEAR, false, false, yaw, 0.2f);
        SetMovementState(OSTRAKMOVEMENTSTATE_DOOR_TURN);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_DOOR_TURN:
    {
        if (!action)
        {
            StopMovement(false, false, false, true);
            return 0.0f;
        }
        // Both the character's turn and any run of the action have to be over, because the action
        // is begun from here.
        if (Turning || action->GetIsRunning())
            return 0.0f;
        // The door may have been opened during the turn. Without this second test, toggling it now
        // could act on an open door.
        if (door && door->HasTag("OPEN"))
        {
            DoorAction = nullptr;
            BeginLink(true);
            return 0.0f;
        }
        // The door's script opens it without sending the character to it.
        action->AddTag("ToggleWhileMovement");
        action->Begin(self);
        // The tag is set only for the duration of the `Begin` call, so later uses of the same door
        // action do not see it.
        action->RemoveTag("ToggleWhileMovement");
        AnimationParams params;
        // The value 3 stands for a door being unlocked. Its animation loops, and `DOOR_PASS` ends
        // it when the action stops, not by its finish flag.
        if (PassedDoorState == 3)
        {
            char name[1024];
            ActionAnimationName(name, action->GetName(), "idle");
            params.Id = OSTRAKANIM_ACTION_IDLE;
            params.Flags |= ANIMFLAG_LOOP;
            PlayAnimation(name, params, false);
            SetMovementState(OSTRAKMOVEMENTSTATE_DOOR_PASS);
            return 0.0f;
        }
        if (MoveMode == 1)
        {
            // A runner kicks the door open and keeps its speed.
            params.Id = OSTRAKANIM_DOOR_KICK;
            params.Flags |= 0x800;
            PlayAnimationOrFinish("Run-kick", params);
            SetMovementState(OSTRAKMOVEMENTSTATE_DOOR_KICK);
            const OstrakWalkerConfig* config = GetWalkerConfig();
            // The run speed is set directly, without acceleration. With no config it becomes 0.
            SetSpeedAtOnce((config ? config->RunSpeed : 0.0f) * SpeedMultipliers[0]);
            // The gamepad shakes only for the selected dweller during a scavenge; other characters
            // kick doors without it.
            if (self && self->IsInGroups(OSTRAK_GROUP_DWELLER) && IsSelectedCharacter() &&
                gOstrakGameDelegate.IsScavenge())
                gOstrakGameDelegate.VibrateGamepad(gOstrakMainParams.GamepadVibrationDwellerSlamDoorStrength,
                                                   gOstrakMainParams.GamepadVibrationDwellerSlamDoorStrength,
                                                   gOstrakMainParams.GamepadVibrationDwellerSlamDoorDuration);
            return 0.0f;
        }
        // The sign tells on which side of the action's stop place the character stands. At 5 with
        // the stop at 4 the value is 1 and the left clip is chosen; at 3 it is -1 and the right
        // one is. Exactly 0 also chooses right.
        const float side = GetPosition().x - action->GetUserStopTransform(self).v[3].x;
        const char* name = nullptr;
        // The mask covers the bits 8, 16 and 32. A mode of 16 thus picks a clip that opens and
        // closes in one go, while a mode of 7 has none of them and picks the plain opening. The
        // two use different animation ids because `DOOR_PASS` asks for the progress of the first.
        if (DoorModeBits(door) & 0x38)
        {
            name = side > 0.0f ? "action-Door-OpenClose-Left-idle" : "action-Door-OpenClose-Right-idle";
            params.Id = OSTRAKANIM_ACTION_SPECIAL;
        }
        else
        {
            name = side > 0.0f ? "Door-Open-Left-WALK" : "Door-Open-Right-WALK";
            params.Id = OSTRAKANIM_ACTION_IDLE;
        }
        params.AutoFinishTime = 0.1f;
        params.Flags |= 0x1800;
        PlayAnimationOrFinish(name, params);
        SetMovementState(OSTRAKMOVEMENTSTATE_DOOR_PASS);
        return 0.0f;
    }
    case OSTRAKMOVEMENTSTATE_DOOR_PASS:
    {
        if (!action)
        {
            StopMovement(false, false, false, true);
            return 0.0f;
        }
        if (PassedDoorState == 3)
        {
            // The unlock loop lasts as long as the door's action.
            if (!action->GetIsRunning())
                BeginLink(false);
            return 0.0f;
        }
        // Passing normally means that the animation has finished. A door that was closed before
        // and has one of the closing modes counts as passed earlier, once the combined clip is
        // beyond 35 percent, so the character does not stand through the rest of it.
        bool passed = AnimationCompletion.SuccessAnimationFinishFlag != 0;
        if (!passed && PassedDoorState == 2 && (DoorModeBits(door) & 0x38))
            if (MeshEntity* mesh = GetMesh())
                passed = mesh->GetNodeAnimationProgress(OSTRAKANIM_ACTION_SPECIAL) > 0.35f;
        if (!passed)
            return 0.0f;
        // The clip may have moved the character, so the segment now ends where it stands, and the
        // root animations are stopped before the walk resumes.
        SegmentTarget = GetPosition();
        StopRootAnimations(0.2f);
        if (door && door->HasTag("DoorToggling"))
        {
            door->RemoveTag(NameString("DoorToggling"));
            // The transit mark is exchanged for the side on which the character now stands. At x 3
            // with the door at 4 the door is marked "OpenedLeft".
            door->AddTag(NameString(GetPosition().x < door->GetGlobalPosition().x ? "OpenedLeft" : "OpenedRight"));
        }
        // The place in the path is found again from the present position, and `HasCurrentPoint`
        // then guards the access to `Path[PathIndex]`. A link leading out of a door counts as
        // reached even when the point itself is not.
        ResumeFromNearestPoint(true);
        if (HasCurrentPoint())
            BeginLink(PointReached() || Path[PathIndex].LinkType == OSTRAK_LINK_DOOROUT);
        else
            BeginLink(false);
        LocomotionStartPhase = 0.45f;
        return 0.0f;
    }
    default:
        return 0.0f;
    }
}

// Handles the door that the character has just gone through, according to the door mode and the
// keys it carries. The result is one of three: the door stays as it is, its action is begun from a
// distance, or the character is sent to the action itself, which is the way locking is done.
void OstrakNewMovementComponent::CloseDoorBehind()
{
    // The remembered entity may be gone or may be something other than an item entity. Both give a
    // null door and skip straight to the clearing at the end.
    Entity* passed = PassedDoor.Get();
    OstrakItemEntity* door = passed && TemplateRegister::GetInstance().IsA(passed->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY)
                                 ? static_cast<OstrakItemEntity*>(passed)
                                 : nullptr;
    // A crowded doorway stays open: closing it would shut the others out.
    if (door && !IsDoorwayCrowded(door))
    {
        OstrakGameEntity* self = GetGameEntity();
        // The value 2 records that the door was closed when the character came to it; the branches
        // below use it to restore that condition.
        const bool wasClosed = PassedDoorState == 2;
        const NameString skip("SkipAnimations");
        QVOstrakItemAction* action = nullptr;
        // From here on `IsBusy` says whether the character has to lock the door in person. It is
        // cleared first, so that an earlier value does not lead into that branch.
        IsBusy = 0;
        // A key holder locks behind, unless told to leave the door open.
        if (self && self->HasTag("Key") && !(DoorMode & 7) && !StopRequested && door->GetActionWithTag("LockDoor"))
        {
            // A door that was closed before is locked directly, with its animations skipped. One
            // that was open is first toggled, and the lock is attached as the action to follow. In
            // the second case the lock therefore does not run until the toggle has been done.
            if (wasClosed)
            {
                door->AddTag(skip);
                action = door->GetActionWithTag("LockDoor");
            }
            else if ((action = door->GetActionWithTag("ToggleDoor")) != nullptr)
                action->SetFollowingActionTag(NameString("LockDoor"));
            IsBusy = action ? 1 : 0;
        }
        const int32_t mode = DoorModeBits(door);
        bool leave = false;
        // 528 is 16 + 512, and 568 further down is 56 + 512, so each mode is recognised with and
        // without that additional bit. Other values close nothing unless a lock was chosen above.
        if (mode == 16 || mode == 528)
        {
            // "Close when previously closed".
            if (!action)
            {
                if (wasClosed)
                {
                    action = door->GetActionWithTag("ToggleDoor");
                    door->AddTag(skip);
                }
                else if (!IsBusy)
                    leave = true;
            }
        }
        else if (mode == 56 || mode == 568)
        {
            // "Close All".
            if (!action)
            {
                action = door->GetActionWithTag("ToggleDoor");
                if (wasClosed)
                    door->AddTag(skip);
            }
        }
        if (action && !leave)
        {
            // An action still running is broken off before it is begun again.
            if (action->GetIsRunning())
                action->Interrupt();
            if (IsBusy)
            {
                // The character locks the door itself, where it stands.
                const Vector position = GetPosition();
                // The action goes in as the pending one, because the start state takes it from
                // there. The destination keeps the orientation of the action's stop place but gets
                // the character's present position, so there is nothing left to walk.
                SetPendingAction(action, false, true);
                FinalPoint = position;
                Destination = action->GetUserStopTransform(self);
                Destination.v[3] = position;
                SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_START);
            }
            else if (!action->GetFollowingActionTag().IsEmpty() || door->HasTag("Open") || door->HasTag(skip))
                action->Begin(self);
        }
    }
    // The door is forgotten whatever was decided, a crowded doorway included, so it is handled
    // once per passage.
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
    ReleaseEdge();
    DisableRootDrive(true);
    DeathFallRate = 0.0f;
    const Vector p = GetPosition();
    // This is the resting height when no line test is made or none hits anything. It lies 0.1
    // above the position, the same offset from which the drop is measured below.
    DeathFloorHeight = p.z + 0.1f;
    // Close-combat deaths from behind fall where they stand; the others drop
    // to the fall boxes under them (a ledge, a hole in the floor).
    if (record.A != 2 && record.A != 3)
    {
        const Vector from(p.x, p.y, p.z + 0.1f, 1.0f);
        // Both hits begin at the largest float, so a line that was not tested or did not hit loses
        // against the other in the minimum. With one hit at 2 the floor height becomes 2. The
        // second line, 0.15 to the other side, is tried only when the first one is clear; two
        // clear lines leave the height set above.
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
    // Less than 0.1 of drop counts as lying on the floor already. Everything after this point,
    // from the flags to the yaw and the root motion, depends on that distinction.
    const bool onFloor = drop < 0.1f;
    if (onFloor)
        params.Flags |= 0x800;
    else
        DeathFallRate = (p.y - 1.0f) / (drop / 9.0f);
    MeshEntity* mesh = GetMesh();
    Vector direction = BodyFacing(mesh ? static_cast<const Entity*>(mesh) : GetGameEntity());
    // A body on the floor lies across the building, facing left or right.
    if (onFloor)
    {
        // A yaw given by the record is used exactly as it is; otherwise the present one is snapped
        // to a side.
        const float yaw = record.B ? record.C : SnapYawToSide(GetYaw());
        SetYaw(yaw);
        // The value and all stored ends of the rotation are made equal, so that a turn left
        // unfinished cannot pull the dead body round again.
        Rotation.Active = false;
        Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
    }
    const char* name = nullptr;
    if (record.A == 2)
        name = "battle-behind-die-backstab";
    else if (record.A == 3)
        name = "battle-behind-die";
    else
    {
        const DynArray<NameString>& names =
            record.A == 4 ? gOstrakMainParams.DieInCloseCombatAnimations : gOstrakMainParams.DieAnimations;
        // The remainder keeps the index within the list. An empty list leaves `name` null, and
        // then no death animation is played.
        if (names.Size() > 0)
            name = names[int(gRandomSeed.MultiplyCarryRandom() % uint32_t(names.Size()))].GetText();
        // These deaths fall backwards, so the search for free ground below has to look the other
        // way along x. The two deaths from behind keep the facing direction.
        direction.x = -direction.x;
    }
    if (name)
        PlayAnimation(name, params, true);
    LastDeathAnimation = NameString(name);
    RootMotionActive = 0;
    if (onFloor)
    {
        RotateTo(FLOATTRANSITION_SINE_EASEINOUT, false, false, SnapYawToSide(GetYaw()), 0.2f);
        // The fall carries the body only as far as the walking graph goes.
        OstrakWalkingNode node;
        int32_t walked = 0;
        // Up to four steps of the walking graph are followed in the direction of the fall. If none
        // is possible, the root drive is switched off and the body falls on the spot.
        LookAhead(4, direction, &node, &walked);
        if (walked > 0)
        {
            RootMotionStart = GetPosition();
            // The budget is the horizontal distance to the last node reached: from 10 to a node at
            // 8.5 it is 1.5. `CorrectRootMotion` uses it up as the animation moves the body.
            RootMotionBudget = std::fabs(node.Position[0] - p.x);
            RootMotionActive = 1;
        }
        else
            DisableRootDrive(true);
    }
    SetMovementState(OSTRAKMOVEMENTSTATE_DEAD);
    // This comes last because the container is placed at the resting height found above.
    LeaveKilledDwellerContainer();
}

bool OstrakNewMovementComponent::DefaultIsScavengeNow() { return gOstrakGameDelegate.IsScavenge(); }

Entity* OstrakNewMovementComponent::DefaultCreateContainerEntity(const char* templateName, const Matrix& placement)
{
    return gEntityManager.CreateEntityInGame(templateName, nullptr, placement, 0);
}

// Both calls go through replaceable static pointers, which are shared by all components; the
// default functions above forward to the game.
bool (*OstrakNewMovementComponent::IsScavengeNow)() = &OstrakNewMovementComponent::DefaultIsScavengeNow;
Entity* (*OstrakNewMovementComponent::CreateContainerEntity)(const char*, const Matrix&) =
    &OstrakNewMovementComponent::DefaultCreateContainerEntity;

// When a dweller dies during a scavenge, a container with its belongings is put where the body
// will lie. Other characters and other phases of the game leave nothing behind.
void OstrakNewMovementComponent::LeaveKilledDwellerContainer()
{
    OstrakGameEntity* entity = GetGameEntity();
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_DWELLER) || !IsScavengeNow())
        return;
    OstrakPersonalInfo info;
    entity->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    const bool isItem = TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY);
    OstrakItemEntity* dweller = isItem ? static_cast<OstrakItemEntity*>(entity) : nullptr;
    // The slots are emptied before the belongings are counted and moved, so that equipped things
    // are no longer tied to a slot of the dead character.
    if (dweller)
        for (uint32_t slot = 0; slot < uint32_t(OstrakCarriedItems::SLOT_COUNT); ++slot)
            dweller->UnequipSlot(slot);
    Matrix placement = entity->GetGlobalLocationMatrix();
    // The container stands at the height where the body comes to rest, not where the character was
    // hit, so it does not float above a hole.
    placement.v[3].z = DeathFloorHeight;
    Entity* made = CreateContainerEntity("LevelItems/SimpleContainer_KilledDweller", placement);
    // A container of the wrong type is treated like none at all: the loss is logged and the
    // belongings stay with the dweller.
    if (!made || !TemplateRegister::GetInstance().IsA(made->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        GameConsole::PrintWarning(0, "No container for the belongings of %s", entity->GetName().GetTextSafe());
        return;
    }
    OstrakItemEntity* container = static_cast<OstrakItemEntity*>(made);
    DynArray<char16_t> name;
    info.GetDisplayName(name);
    gDefaultReplacementContainer.AddWideText(NameString("CharacterName"), name.GetData());
    container->SetStoryString(info.DeathNote);
    if (gOstrakScene)
        gOstrakScene->AddEntity(container);
    OstrakInventoryContainer* belongings = dweller ? &dweller->EquipmentContainer : nullptr;
    // A dweller that is not an item entity has no belongings to offer and leads to an empty
    // container too, with the tag to show it.
    if (!belongings || belongings->GetTotalItemCount() == 0)
    {
        container->AddTag(NameString("Empty"));
        return;
    }
    OstrakInventoryContainer& store = container->EquipmentContainer;
    // Whatever the template put into the container is removed, so it holds only what the dweller
    // carried.
    store.Elements.Clear();
    store.EquippedIdx.Clear();
    // Every unit goes over; an element that will not move ends the loop.
    while (belongings->GetElementCount() > 0)
    {
        const int before = belongings->GetTotalItemCount();
        OstrakInventoryElement& element = belongings->GetElement(0);
        // An element with a count of 0 is taken out directly. A transfer of it would not lower the
        // total, and the test below would then end the loop with other elements still to be moved.
        if (element.GetCount() == 0)
        {
            belongings->Elements.Remove(0);
            continue;
        }
        store.TransferEntriesFrom(*belongings, element, 0, -1);
        // The total has to shrink with each round. If it is 5 before and 5 after, nothing was
        // moved, and the loop ends instead of repeating forever.
        if (belongings->GetTotalItemCount() >= before)
            break;
    }
}

// Lets the body sink to its resting height after `Die`. Root motion and the sideways shift in y
// exclude each other: the first belongs to a body on the floor, the second to one that is falling.
float OstrakNewMovementComponent::UpdateDeadState(float available)
{
    Vector position = GetPosition();
    const float before = position.z;
    // From 8 with the floor at 4, an update of 0.1 seconds gives 7.1. The maximum stops the body
    // exactly at the floor, and it also lifts a body that begins below that height.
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
    // A positive timer is counted down and the suffering goes on until it falls below zero. When
    // the timer is already used up, the code goes straight to the end.
    if (SufferTimer > 0.0f)
    {
        SufferTimer -= available;
        if (SufferTimer >= 0.0f)
            return 0.0f;
    }
    EndSuffer(false);
    return 0.0f;
}

// Returns the character from suffering to the state that `Suffer` noted for it, or to its path
// when none was noted. Without `forced` it acts only in the two suffering states, so a late call
// does not disturb something newer.
void OstrakNewMovementComponent::EndSuffer(bool forced)
{
    if (!forced && MovementState != OSTRAKMOVEMENTSTATE_SUFFER && MovementState != OSTRAKMOVEMENTSTATE_SUFFER_ANIMATED)
        return;
    // The timer goes back to its idle value, so a remainder cannot affect the next suffering.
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
    // A missing mesh and a null name both count as a missing animation, so callers need not check
    // them first.
    return mesh && name && mesh->FindAnimationIndex(name) >= 0;
}

// Decides whether the character may show a hit reaction now, notes the state to return to, and
// starts the animation. `data` has to point to an `OstrakSufferRequest`; its `Accepted` stays
// false whenever the method returns early.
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
    // `back` is the state to return to. It begins as the present state, and the cases below
    // replace it where returning to that state would not make sense.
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
    // For a moving character the class of the link decides whether it may stand still here and
    // resume later. If it may not, the request's own wish to resume decides further down.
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
        // The stem is combined with the part that belongs to the present state: exit for 26 to 28,
        // enter for 14 and 15, and idle for the rest.
        char name[1024];
        ActionAnimationName(name, CurrentActionName,
                            exitState ? "exit" : ((state == 14 || state == 15) ? "enter" : "idle"));
        const bool exists = HasAnimation(name);
        // Without the clip and without a cover, the character later goes on with its path from an
        // exit state, or begins the action again from state 14. With the clip, or at a cover, the
        // reaction is refused unless cover attacks are possible; then it goes ahead and returns to
        // the present state.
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
        // The shot that was being prepared has not been fired, and this is noted before the state
        // is left.
        if (!ShotOccurred)
            ShotPending = 1;
        break;
    case OSTRAKMOVEMENTSTATE_RUNTURN:
    case OSTRAKMOVEMENTSTATE_WALKTURNRUN:
    case OSTRAKMOVEMENTSTATE_RUNSTART:
    case OSTRAKMOVEMENTSTATE_STOPBEFORETARGET:
    case OSTRAKMOVEMENTSTATE_RUNSTOP:
        // During run turns, starts and stops the request has to allow a reaction explicitly.
        if (!request.DuringTurns)
            return;
        standPoint = IsStoppableLink(CurrentLinkClass);
        if (state == OSTRAKMOVEMENTSTATE_RUNTURN || state == OSTRAKMOVEMENTSTATE_WALKTURNRUN)
        {
            // The turn is completed at once to the side the character was heading for, and the
            // rotation drive is released, since the turn's own animation is not going to finish.
            Vector facing(float(FacingSide), 0.0f, 0.1f, 0.0f);
            RotateTowards(facing, FLOATTRANSITION_LINEAR, false, false, 0.0f);
            RotationDriveActive = 0;
        }
        // The place in the path is found again first, because `PointReached` and the link begun
        // below depend on it.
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
        // The reaction is passed on as a push, with the animation and the state to return to, the
        // same two values that `PushAfterShot` takes. The structure lives on the stack, so it is
        // valid only during this call.
        GetGameEntity()->GetHost().SendEvent(OSTRAK_EVENT_PUSHAFTERSHOT, &push, false);
        request.Accepted = true;
        return;
    }
    if (request.Resume || standPoint)
    {
        // To be able to resume, the action is paused, not interrupted, and the path is kept. A
        // moving character is not stopped here.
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
        // Without resuming, the path and the action are given up completely, and the character
        // starts over from the link logic after the reaction.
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
    // The names are taken as enter, idle and exit, in that order, and at most three are used. Only
    // the middle one loops, and only when a duration is given: with a duration of 2, the idle part
    // repeats while the timer below counts the 2 seconds.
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
        // An overlay plays on top of what the character does, so the state goes straight back and
        // the suffering state is not entered.
        SetMovementState(back, true);
        request.Accepted = true;
        return;
    }
    AssertionCheck(SufferNextMovementState != OSTRAKMOVEMENTSTATE_IDLE || !MovingMarker,
                   "SufferNextMovementState!=OSTRAKMOVEMENTSTATE_IDLE || !MovingMarker", __FILE__, __LINE__);
    SufferState = 0;
    SetMovementState(OSTRAKMOVEMENTSTATE_SUFFER, true);
    // `SingleShot` reads this flag to decide whether it may cut the reaction short.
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
    // When the step covers the rest of the way, the target is set exactly. This also catches a
    // distance of 0, which would otherwise be a divisor below.
    if (step >= remaining)
    {
        SetPosition(Vector(FreeFlyTarget.x, FreeFlyTarget.y, FreeFlyTarget.z, position.w));
        SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
        PlayIdle(true, true);
        return 0.0f;
    }
    // With 4 units to go and an update of 0.1 seconds, the step is 0.9 and the fraction 0.225, so
    // the body moves 0.9 along the line.
    const float f = step / remaining;
    SetPosition(Vector(position.x + dx * f, position.y + dy * f, position.z + dz * f, position.w));
    return 0.0f;
}

// Sends the character to the floor above or below. It only computes the target height and enters
// the free flight; `UpdateFreeFly` does the moving and returns to idle.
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
        // The room is looked up by the centre of the body's box in the world, not by the position
        // at its feet, which lies on the border between two floors.
        box.GetCenter(centre);
        if (gOstrakScene)
            room = gOstrakScene->FindRoomAt(centre);
    }
    if (room)
    {
        h = room->Box.Min.z;
        // The half unit decides whether the character stands off the room's floor. In a room with
        // its floor at 0 and the character at 2, up gives 4 and down gives 0. With the room's
        // floor at 4 and the character still at 3, down gives 0.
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
        // An action is interrupted, not paused, so it does not continue after the fight.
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
    // The test relies on the close combat states following each other in the enumeration, from
    // enter to attack. Outside that range the call has no effect.
    if (MovementState < OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER || MovementState > OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK)
        return;
    SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
    PlayIdle(true, true);
}

// Plays this fighter's part of the fight, or the push that goes before it. It also works out how
// far the animation may carry the body, so that neither fighter is moved off the walkable ground.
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
        // Kind 1 differs from kind 0 only in the push played first; the main part is the same for
        // both.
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
        // For another kind no animation is chosen, although the state is still set below.
        default:
            break;
        }
    // The direction has to match the way this fighter's animation moves it, since both the path
    // search and the sign in `CorrectRootMotion` depend on it.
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
    // The opponent is asked to test the same direction from its own place. Its answer is used
    // together with this fighter's own search.
    if (auto* opponent = dynamic_cast<OstrakGameEntity*>(CloseCombatOpponent.Get()))
        opponent->GetHost().SendEvent(OSTRAK_EVENT_CHECKIFWALKABLEPATHEXISTS, &theirs, true);
    DisableRootDrive(true);
    RootMotionActive = 0;
    RootMotionBudget = 0.0f;
    // The body is moved by the animation only if both fighters have room. The budget is the
    // smaller of the two distances: with 1.5 here and 0.8 for the opponent, it is 0.8, which keeps
    // the pair together.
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
    // The push leads to the attack state, whose end calls this method again for the main part; the
    // main part leads to the state that ends the fight.
    SetMovementState(push ? OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK : OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM);
    RotationDriveActive = 1;
}

// Counts the movement of the animation against the budget and switches the root drive off when it
// is used up. It has to be called on each update while the motion lasts, because it measures from
// the position of the previous call.
void OstrakNewMovementComponent::CorrectRootMotion(bool signedAlongCombat)
{
    if (!RootMotionActive)
        return;
    const Vector position = GetPosition();
    const float change = position.x - RootMotionStart.x;
    if (signedAlongCombat)
    {
        const float along = CloseCombatDirection.x >= 0.0f ? 1.0f : -1.0f;
        // In a fight, movement along the combat direction uses up the budget and movement against
        // it gives some back. With a direction of -1 and a budget of 1, a change of -0.3 leaves
        // 0.7, and a following change of +0.1 brings it to 0.8.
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
    // The next call measures from here, so a stretch is not counted twice.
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
        // The start is stored before the turn begins, because the approach interpolates from it by
        // the turn's progress.
        CloseCombatStart = GetPosition();
        RotateTowards(CloseCombatVector2, FLOATTRANSITION_LINEAR, false, false, 0.2f);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_APPROACH:
    {
        // The approach lasts as long as the turn. Once the rotation is no longer active the factor
        // is 1, which places the fighter exactly at its target before the animation below starts.
        const float p = Rotation.Active ? Rotation.Progress : 1.0f;
        Vector at;
        at.Lerp(CloseCombatStart, CloseCombatVector1, p);
        at.w = 1.0f;
        SetPosition(at);
        // Only kind 1 begins with a push; the others go straight to the main animation.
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
            // `PlayCloseCombatAnimation` switched the rotation drive on, and it has to be released
            // before the character is controlled normally again.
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
            // The state becomes idle while the looping winner or loser animation goes on playing.
            SetMovementState(OSTRAKMOVEMENTSTATE_IDLE);
        }
        else
            CorrectRootMotion(false);
        return 0.0f;
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK:
        if (finished)
        {
            RotationDriveActive = 0;
            // The push is over, and the main part of the fight follows directly.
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
    // Allowed are the states 0 and 1, the running simple animation (31) and the close combat
    // states from 42 to 47, with the exception of 46.
    if (!(s == 0 || s == 1 || s == 31 || s == 42 || s == 43 || s == 44 || s == 45 || s == 47))
        return;
    IsCloseCombatWinner = lost ? 0 : 1;
    MeshEntity* mesh = GetMesh();
    if (!mesh)
        return;
    const Vector row = mesh->GetGlobalLocationMatrix().v[2];
    const float length = std::sqrt(row.x * row.x + row.z * row.z);
    // Only x is reversed, so the search goes backwards along the building. Without a usable facing
    // it goes towards -x.
    const Vector direction = length > 0.0f ? Vector(-row.x / length, 0.0f, row.z / length, 0.0f)
                                           : Vector(-1.0f, 0.0f, 0.0f, 0.0f);
    OstrakWalkingNode node;
    int32_t walked = 0;
    // A loser is thrown up to four steps back, while the other fighter retreats up to two.
    LookAhead(lost ? 4 : 2, direction, &node, &walked);
    DisableRootDrive(true);
    AnimationParams params;
    params.Id = OSTRAKANIM_CLOSECOMBAT;
    // Only with free ground behind does the animation move the body; otherwise it plays on the
    // spot.
    if (walked > 0)
    {
        params.Flags |= 0x800;
        RootMotionStart = GetPosition();
        RootMotionBudget = std::fabs(node.Position[0] - RootMotionStart.x);
        RootMotionActive = 1;
    }
    else
        RootMotionActive = 0;
    if (OstrakGameEntity* entity = GetGameEntity())
        GameConsole::Print(0, 0, "Close combat: %s %s", entity->GetName().GetTextSafe(),
                           lost ? "is pushed back" : "steps back");
    // A missing push counts as played (the result state ends at once).
    PlayAnimationOrFinish(lost ? "battle-pushback" : "battle-retreat", params);
    SetMovementState(OSTRAKMOVEMENTSTATE_CLOSECOMBAT_RESULT);
}

// Shows a hit that throws the character. At an item it is handled in place; elsewhere the body is
// pushed along the walking graph and `UpdatePushedState` continues with `nextState` afterwards.
void OstrakNewMovementComponent::PushAfterShot(const NameString& animation, int32_t nextState)
{
    const int32_t s = MovementState;
    AnimationParams params;
    params.Id = OSTRAKANIM_BATTLE;
    if (s >= OSTRAKMOVEMENTSTATE_ACTION_START && s <= OSTRAKMOVEMENTSTATE_ACTION_CUSTOMANIM)
    {
        // At an item: a cover takes the hit in place, anything else stops.
        QVOstrakItemAction* action = CurrentAction.Get();
        if (!action || !action->GetIsRunning())
            return;
        if (action->IsCover() && CoverAttackAllowed)
        {
            PlayAnimationOrFinish(animation.GetTextSafe(), params);
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_HIT);
        }
        else
            action->Interrupt();
        return;
    }
    // Dead, falling and fighting characters are not pushed, as their own states control the body.
    if (s == OSTRAKMOVEMENTSTATE_DEAD || (s >= OSTRAKMOVEMENTSTATE_FREEFLY && s <= OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK))
        return;
    MeshEntity* mesh = GetMesh();
    if (!mesh)
        return;
    // A shot not yet fired is marked as pending; `UpdatePushedState` clears the mark.
    if (!ShotOccurred)
        ShotPending = 1;
    const Vector facing = BodyFacing(mesh);
    Vector direction(-facing.x, 0.0f, facing.z, 0.0f);
    // A hit from behind throws the body forward.
    if (std::strstr(animation.GetTextSafe(), "back"))
        direction = Vector(-direction.x, 0.0f, -direction.z, 0.0f);
    OstrakWalkingNode node;
    int32_t walked = 0;
    LookAhead(3, direction, &node, &walked);
    // The original yaw is kept, because it is put back further down after the snapped one has been
    // used.
    const float yaw0 = GetYaw();
    DisableRootDrive(true);
    float target = yaw0;
    if (walked > 0)
    {
        // The push plays straight along the building.
        const float snapped = SnapYawToSide(yaw0);
        SetYaw(snapped);
        Rotation.Active = false;
        Rotation.Current = Rotation.StartValue = Rotation.Target = snapped;
        params.Flags |= 0x800;
        RootMotionStart = GetPosition();
        RootMotionBudget = std::fabs(node.Position[0] - RootMotionStart.x);
        RootMotionActive = 1;
        target = snapped;
        PushedTargetYaw = snapped;
    }
    else
    {
        // Without room the body keeps its yaw and plays the push on the spot. The rotation's
        // previous target is kept as the yaw to take up after the push.
        RootMotionActive = 0;
        PushedTargetYaw = Rotation.Target;
    }
    NextAfterStopState = nextState;
    // A missing push counts as played: the pushed state ends at once.
    PlayAnimationOrFinish(animation.GetTextSafe(), params);
    SetMovementState(OSTRAKMOVEMENTSTATE_PUSHED);
    // The animation was started with the snapped yaw. The old yaw is now restored and turned
    // towards the target, so the body does not jump: from 30, it is set to 0 for the start, put
    // back to 30 and then turned to 0.
    SetYaw(yaw0);
    RotateTo(FLOATTRANSITION_LINEAR, true, false, target, 0.4f);
}

// ---- Turn, run-start and stop animations, pushes, door kicks (54 to 60):
// when the animation ends the walk goes on or the character stops.

float OstrakNewMovementComponent::UpdateTurnAndStopState(float /*available*/)
{
    if (MovementState == OSTRAKMOVEMENTSTATE_DOOR_KICK)
    {
        // If the door action is lost during the kick, the character stops. Otherwise the walk is
        // resumed from the nearest point when the kick has played.
        if (!DoorAction.Get())
            StopMovement(false, false, false, true);
        else if (AnimationCompletion.SuccessAnimationFinishFlag)
        {
            ResumeFromNearestPoint(true);
            BeginLink(false);
        }
        return 0.0f;
    }
    if (MovementState == OSTRAKMOVEMENTSTATE_PUSHED)
        return UpdatePushedState();
    if (MovementState == OSTRAKMOVEMENTSTATE_STOPBEFORETARGET)
    {
        BeginRunStop();
        return 0.0f;
    }
    if (MovementState == OSTRAKMOVEMENTSTATE_RUNSTOP)
    {
        UpdateRunStopState();
        return 0.0f;
    }
    const bool finished = AnimationCompletion.SuccessAnimationFinishFlag != 0;
    // A new path asked for a turn the animation cannot give: it is cut short.
    const bool cut = AnimationCompletion.TurnNeeded && !AnimationCompletion.SuppressSuccess;
    if (!finished && !cut)
        return 0.0f;
    // The state is kept because `BeginLink` may change it, while the switch has to know which
    // animation has just ended.
    const int32_t state = MovementState;
    TurnStarted = 0;
    ResumeFromNearestPoint(true);
    BeginLink(PointReached());
    switch (state)
    {
    case OSTRAKMOVEMENTSTATE_RUNTURN:
        // After a run turn the walk state and its animation are set right here, so there is no gap
        // between the turn and the steps.
        if (HasCurrentPoint())
        {
            SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
            UpdateSlopeMode();
            ChooseLocomotionAnimation();
        }
        ResetRotationToYaw();
        RotationDriveActive = 0;
        break;
    case OSTRAKMOVEMENTSTATE_WALKTURNRUN:
        // A turn that was cut short does not give the character its full speed; only a completed
        // one does.
        if (finished)
            SetSpeedAtOnce(GetSpeed(MovementKind));
        RotationDriveActive = 0;
        if (HasCurrentPoint())
            ChooseLocomotionAnimation();
        break;
    // A run start ends at full speed, both in the speed transition and in the current value.
    default:  // run start
        SetSpeedAtOnce(GetSpeed(MovementKind));
        CurrentSpeed = GetSpeed(MovementKind);
        break;
    }
    return 0.0f;
}

// ---- Stopping from a run before a target (57, 58): the stop animation
// carries the character on; it may not carry it past the stop point.

void OstrakNewMovementComponent::BeginRunStop()
{
    ForceNextTurn = 1;
    SavedPendingAction = PendingAction;
    SavedDestination = Destination;
    const Vector position = GetPosition();
    RunStopStart = position;
    // Only the distance along x counts, in line with the way the remaining distance is reduced
    // later.
    RunStopDistance = std::fabs(StopPoint.x - position.x);
    RunStopActive = 1;
    // Which foot leads: the phase of the run's cycle (a clip of three
    // steps gives the phase of its step).
    float phase = 0.0f;
    if (MeshEntity* mesh = GetMesh())
    {
        // The phase has to be read before the root animations are stopped below.
        phase = mesh->GetNodeAnimationProgress(OSTRAKANIM_RUN);
        if (mesh->GetNodeAnimationFlags(OSTRAKANIM_RUN) & 0x200000u)
        {
            // A progress of 0.6 in a clip of three steps gives 1.8 and so a phase of 0.8, which
            // chooses the left stop. A progress of 0.5 gives 1.5 and so 0.5, which is not above
            // the limit and chooses the right one.
            const float steps = 3.0f * phase;
            phase = steps - std::floor(steps);
        }
    }
    StopRootAnimations(0.2f);
    AnimationParams params;
    params.Id = OSTRAKANIM_RUN_STOP;
    params.Flags |= 0x800;
    params.AttackTime = 0.2f;
    params.AutoFinishTime = 0.2f;
    // A body without the stop animation ends the stop at once.
    PlayAnimation(phase > 0.5f ? "Run-stop-left" : "Run-stop-right", params, true);
    SetMovementState(OSTRAKMOVEMENTSTATE_RUNSTOP);
}

namespace
{
float Distance3D(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

void OstrakNewMovementComponent::ResumeAfterRunStop()
{
    QVOstrakItemAction* saved = SavedPendingAction.Get();
    if (saved)
    {
        // The destination is copied before its saved version is wiped, and it is written back only
        // after `SetPendingAction`, so that this call cannot leave a different one behind.
        const Matrix destination = SavedDestination;
        SavedPendingAction = SafePointer<QVOstrakItemAction>();
        std::memset(&SavedDestination, 0, sizeof(SavedDestination));
        if (PendingAction.Get() != saved)
            SetPendingAction(saved, false, true);
        Destination = destination;
        // The first argument tells whether the character already stands at the final point, to
        // within a hundredth of a unit.
        StopMovement(Distance3D(GetPosition(), FinalPoint) <= 0.01f, false, true, true);
    }
    else if (PathIndex >= int32_t(Path.Size()) - 1)
        StopMovement(false, false, false, true);
}

void OstrakNewMovementComponent::UpdateRunStopState()
{
    if (AnimationCompletion.SuccessAnimationFinishFlag)
    {
        RunStopActive = 0;
        // In this mode the character simply stops where the animation ended, without taking up a
        // link or a saved action.
        if (StopBeforeTargetMode)
        {
            StopBeforeTargetMode = 0;
            ResumeFromNearestPoint(true);
            StopMovement(false, false, false, true);
            return;
        }
        // A small remaining gap is closed by setting the stop point directly; from 0.7 units on,
        // the character stays where it is. This comes before the search for the nearest point,
        // which needs the final position.
        if (Distance3D(GetPosition(), StopPoint) < 0.7f)
            SetPosition(StopPoint);
        ResumeFromNearestPoint(true);
        BeginLink(PointReached());
        ResumeAfterRunStop();
        return;
    }
    // There is no reason to end the animation early while no turn is needed and no action is
    // waiting, or while the finish is suppressed. In that case it just plays out.
    const bool drifting = (!AnimationCompletion.TurnNeeded && !SavedPendingAction.Get()) ||
                          AnimationCompletion.SuppressSuccess;
    if (!RunStopActive)
    {
        if (drifting)
            return;
        ResumeFromNearestPoint(true);
        BeginLink(PointReached());
        ResumeAfterRunStop();
        return;
    }
    Vector position = GetPosition();
    // With 2 units left and 0.3 covered since the last update, 1.7 remain. The start moves along
    // with the body, so each stretch counts once.
    RunStopDistance -= std::fabs(position.x - RunStopStart.x);
    if (RunStopDistance > 0.0f)
    {
        RunStopStart = position;
        return;
    }
    DisableRootDrive(true);
    RunStopActive = 0;
    // Carried past the stop point on the way to no action: the overshoot
    // is taken back.
    if (!SavedPendingAction.Get())
    {
        // The remaining distance is now zero or negative. With -0.2 and a facing of 1, x goes back
        // by 0.2; with a facing of -1 it goes forward by 0.2. With a saved action the position is
        // left as it is.
        position.x += RunStopDistance * float(FacingSide);
        SetPosition(position);
    }
}

float OstrakNewMovementComponent::UpdatePushedState()
{
    if (!AnimationCompletion.SuccessAnimationFinishFlag)
    {
        if (RootMotionActive)
        {
            CorrectRootMotion(false);
            // Once the budget is used up the push counts as over for the shot, even though the
            // animation still plays.
            if (!RootMotionActive)
                ShotPending = 0;
        }
        return 0.0f;
    }
    ShotPending = 0;
    PlayIdle(true, true);
    ResumeFromNearestPoint(true);
    // A reaction that can be resumed paused the action in `Suffer`; here it goes on.
    if (QVOstrakItemAction* action = CurrentAction.Get())
        action->SetIsPaused(false);
    // The next state is taken out and cleared before it is used, so it is applied to this push
    // only.
    const int32_t next = NextAfterStopState;
    NextAfterStopState = OSTRAKMOVEMENTSTATE_NONE;
    if (next == OSTRAKMOVEMENTSTATE_NONE || next == OSTRAKMOVEMENTSTATE_IDLE)
    {
        StopMovement(false, false, false, true);
        return 0.0f;
    }
    SetMovementState(next);
    // The turn state only waits, so the turn itself has to be started here, to the yaw remembered
    // at the push.
    if (next == OSTRAKMOVEMENTSTATE_TURNTOPOINT)
        RotateTo(FLOATTRANSITION_LINEAR, false, false, PushedTargetYaw, 0.2f);
    else
    {
        // After being pushed the character starts again from standstill instead of with its
        // earlier speed.
        SetSpeedAtOnce(0.0f);
        BeginLink(PointReached());
    }
    return 0.0f;
}

float OstrakNewMovementComponent::UpdateLeaveLevel(float available)
{
    (void)available;
    // Off the level: a disposable character that still lives is removed; any
    // other one stays out of the level.
    OstrakGameEntity* entity = GetGameEntity();
    // A dead character is left out of the removal here, so its body is not scheduled for it by
    // this state.
    if (gOstrakScene && entity && entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY) && entity->HasTag("Disposable") &&
        !entity->IsDead())
        gOstrakScene->ScheduleKill(entity);
    return 0.0f;
}

float OstrakNewMovementComponent::UpdateRepositionState(float available)
{
    (void)available;
    // Half a second on the game clock, so a paused gameplay clock does not
    // hold the character between the two places; the turn started with it.
    const float p = RepositionProgress;
    // The position uses the progress as it was before this update's increase, so the first update
    // still shows the starting place.
    Vector at;
    at.x = RepositionStart.x * (1.0f - p) + RepositionTarget.x * p;
    at.y = RepositionStart.y * (1.0f - p) + RepositionTarget.y * p;
    at.z = RepositionStart.z * (1.0f - p) + RepositionTarget.z * p;
    at.w = 1.0f;
    SetPosition(at);
    // The factor 2 makes the progress reach 1 after half a second: an update of 0.1 seconds adds
    // 0.2.
    RepositionProgress += 2.0f * gGame.GameTimer.GetElapsedGameTime();
    if (RepositionProgress < 1.0f)
        return 0.0f;
    // The progress can go beyond 1, so the target is set exactly at the end.
    SetPosition(RepositionTarget);
    // A next state equal to the present one would keep the character in this state, so it is
    // replaced by idle, as is an empty one.
    const int32_t next = RepositionNextState != OSTRAKMOVEMENTSTATE_NONE && RepositionNextState != MovementState
                             ? RepositionNextState
                             : OSTRAKMOVEMENTSTATE_IDLE;
    RepositionNextState = OSTRAKMOVEMENTSTATE_NONE;
    if (next == OSTRAKMOVEMENTSTATE_IDLE)
        StopMovement(false, true, false, false);
    else
        SetMovementState(next);
    return 0.0f;
}

// ---- Carried items.

void OstrakNewMovementComponent::FillCarriedItems(OstrakCarriedItems& out) const
{
    // Only pointers to the item definitions are handed out. An empty slot gives a null pointer.
    out.Name = CarriedItemName;
    for (int slot = 0; slot < OstrakCarriedItems::SLOT_COUNT; ++slot)
        out.Slots[slot] = CarriedDefinitions[slot];
}

// Changes what the character visibly holds: the slots concerned are emptied first, then the new
// item's animation tag and model are attached. An empty or unknown item name only empties the slot
// given in `request.Flag`.
void OstrakNewMovementComponent::CarryItem(const OstrakCarryItemRequest& request)
{
    const OstrakItemElementConfig* item =
        request.ItemName.IsEmpty() ? nullptr : gOstrakItemConfig.GetEntryByName(request.ItemName);
    OstrakGameEntity* entity = GetGameEntity();
    if (entity)
        if (AICarriedItem* carried = entity->GetBlackboard().GetCarriedItem(NameString("CarriedItem")))
            carried->ItemConfig = item;
    CarryTime = GetNow();
    MeshEntity* mesh = GetMesh();
    // An item without a tag of its own uses its name. Adding and removing both go through this
    // function, so the tag removed is the one that was added.
    auto tagOf = [](const OstrakItemElementConfig* definition) {
        return definition->AnimationTag.IsEmpty() ? definition->Name : definition->AnimationTag;
    };
    // A character holds one weapon: a gun or a melee weapon empties both
    // hands; without an item the request's slot is emptied.
    uint32_t emptied[2] = {OstrakItemElementConfig::SLOT_NONE, OstrakItemElementConfig::SLOT_NONE};
    int emptiedCount = 0;
    if (!item)
        emptied[emptiedCount++] = request.Flag;
    else if (item->Slot == OstrakItemElementConfig::SLOT_GUN || item->Slot == OstrakItemElementConfig::SLOT_MEELEE)
    {
        emptied[emptiedCount++] = OstrakItemElementConfig::SLOT_GUN;
        emptied[emptiedCount++] = OstrakItemElementConfig::SLOT_MEELEE;
    }
    else
        emptied[emptiedCount++] = item->Slot;
    for (int i = 0; i < emptiedCount; ++i)
    {
        const uint32_t slot = emptied[i];
        // A slot outside the table, whether from the request or from the item, is skipped before
        // it is used as an index.
        if (slot >= uint32_t(OstrakCarriedItems::SLOT_COUNT))
            continue;
        if (const OstrakItemElementConfig* held = CarriedDefinitions[slot])
            if (mesh)
                mesh->RemoveAnimationTag(tagOf(held));
        CarriedDefinitions[slot] = nullptr;
        if (slot == OstrakItemElementConfig::SLOT_GUN)
            CarriedItemName = NameString();
        if (Entity* mounted = CarriedEntities[slot].Get())
            mounted->DeleteMe();
        CarriedEntities[slot] = nullptr;
    }
    if (mesh && item && item->Slot < uint32_t(OstrakCarriedItems::SLOT_COUNT))
    {
        const uint32_t slot = item->Slot;
        const NameString tag = tagOf(item);
        if (slot == OstrakItemElementConfig::SLOT_GUN)
            CarriedItemName = tag;
        CarriedDefinitions[slot] = item;
        mesh->AddAnimationTag(tag);
        // An item without a model or without a mounting place still changes the animations through
        // its tag; it just has nothing to show.
        if (!item->Template.IsEmpty() && !item->Mount.IsEmpty())
        {
            Entity* mounted = gEntityManager.CreateEntityInGame(item->Template.GetText(), mesh, Matrix::ONE, 0);
            Matrix offset;
            offset.LoadComplexTransformation(item->MountPosition, item->MountRotation, Vector(1.0f, 1.0f, 1.0f, 1.0f));
            // The model is created before it is known whether the mesh has the place for it. If it
            // has not, the model is deleted again, while tag and definition stay.
            if (mounted && !mesh->MountEntityByName(item->Mount.GetText(), mounted, offset, 0))
            {
                GameConsole::PrintWarning(0, "No bone %s to carry %s on", item->Mount.GetText(), item->Name.GetTextSafe());
                mounted->DeleteMe();
                mounted = nullptr;
            }
            if (mounted)
            {
                CarriedEntities[slot] = mounted;
                // The model takes over layer and visibility from the body, so a hidden character
                // does not show a floating item.
                mounted->SetLayer(mesh->GetLayer());
                if (mesh->IsHidden())
                    mounted->Hide(true);
                if (TemplateRegister::GetInstance().IsA(mounted->GetTypeId(), ENTITY_MESH))
                {
                    MeshEntity* model = static_cast<MeshEntity*>(mounted);
                    // The new model is brought to the character's present highlighting, since it
                    // was not there when that was last set.
                    model->SetShaderPreset(Focused ? "Focused" : "Default");
                    model->SetEntityOutlineState(!MeshEntity::AreEntityOutlinesDisabled());
                }
                if (entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
                    static_cast<OstrakItemEntity*>(entity)->EquipmentContainer.NotifyChangeListeners(1);
            }
        }
    }
    // The set of tags has changed, so a standing character starts its idle anew. In other states
    // the flag is left for the next idle.
    if (MovementState == OSTRAKMOVEMENTSTATE_IDLE)
        PlayIdle(false, true);
    else
        NoIdleBlend = 1;
}

// ---- Sounds and breath.

void OstrakNewMovementComponent::UpdateMovementSoundPosition()
{
    // The walk or run noise goes along with the character.
    OstrakSoundEntry* sound = MovementSound.Get();
    OstrakGameEntity* entity = GetGameEntity();
    if (sound && entity)
        sound->Position = entity->GetSoundPosition();
}

float OstrakNewMovementComponent::NextBreathInterval()
{
    const float u = gRandomSeed.CongruentialRandom();
    // The random part spreads evenly around the frequency. With a frequency of 4 and a spread of
    // 1, a random value of 0 gives 5, 0.5 gives 4, and a value near 1 gives almost 3.
    return gOstrakWinterConfig.SteamFrequency + gOstrakWinterConfig.SteamRand * (1.0f - 2.0f * u);
}

void OstrakNewMovementComponent::CreateBreathEffects()
{
    // The first interval is random too, so characters created together do not breathe in step.
    SteamTimer = NextBreathInterval();
    MeshEntity* mesh = GetMesh();
    if (!mesh || gOstrakWinterConfig.SteamTemplate.IsEmpty() || gOstrakWinterConfig.SteamTemplateLocomotion.IsEmpty())
        return;
    Entity* standing = gEntityManager.CreateEntityInGame(gOstrakWinterConfig.SteamTemplate.GetText(), mesh, Matrix::ONE, 0);
    Entity* moving =
        gEntityManager.CreateEntityInGame(gOstrakWinterConfig.SteamTemplateLocomotion.GetText(), mesh, Matrix::ONE, 0);
    if (!standing || !moving)
    {
        // Both or none: a half-made pair mounts nothing.
        if (standing)
            standing->DeleteMe();
        if (moving)
            moving->DeleteMe();
        return;
    }
    for (Entity* effect : {standing, moving})
    {
        mesh->MountEntityByName("glowa", effect, Matrix::ONE, 0);
        // The effects are started again for each breath, so they must not be deleted when they
        // stop.
        if (effect->IsSFX())
            static_cast<SFXEntity*>(effect)->SetDeleteAtStop(false);
    }
    SteamEffect = standing;
    SteamLocomotionEffect = moving;
}

void OstrakNewMovementComponent::UpdateBreathEffects()
{
    OstrakGameEntity* entity = GetGameEntity();
    if (!entity)
        return;
    const int32_t threshold = gOstrakWinterConfig.WinterEffectsStartsAt;
    const OstrakGameEntity* home = gOstrakScene ? gOstrakScene->GetHomeEntity() : nullptr;
    auto coldEnough = [threshold](const OstrakGameEntity* e) {
        return e && TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
               static_cast<const OstrakItemEntity*>(e)->GetParameterLevel("Heat") <= threshold;
    };
    // One reason is enough for visible breath: being outside, a cold home, a cold character or the
    // debug switch. Cold means a heat level at or below the threshold, and a missing home does not
    // count as cold.
    if (!entity->HasTag("Outside_Shelter") && !coldEnough(home) && !coldEnough(entity) &&
        !gOstrakWinterConfig.DebugWinter)
        return;
    const bool moving = MovementKind != OSTRAKMOVEMENTKIND_NONE;
    // The multiplier makes the interval pass faster or slower while moving. At 2, an interval of 4
    // seconds is used up in 2.
    SteamTimer -= gGame.GameplayTimer.GetElapsedGameTime() *
                  (moving ? gOstrakWinterConfig.SteamFrequencyLocomotionMult : 1.0f);
    if (SteamTimer > 0.0f)
        return;
    SteamTimer = NextBreathInterval();
    // The moving character uses its own effect and the standing one the other. If the effect
    // needed no longer exists, this breath is skipped, with the timer already set for the next.
    Entity* effect = nullptr;
    if (SteamEffect.Get())
        effect = moving ? SteamLocomotionEffect.Get() : SteamEffect.Get();
    else if (moving)
        effect = SteamLocomotionEffect.Get();
    if (effect && effect->IsSFX())
        static_cast<SFXEntity*>(effect)->Restart();
}
