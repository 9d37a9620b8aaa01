// Animation starts, turning and the locomotion animation choice of
// OstrakNewMovementComponent: the common start with its completion
// tracking, the yaw drive, BeginTurn (idle turns, run turns, the walk-to-run
// turn), turning toward a point, the link context, walk / slow walk / run
// with their stair variants, the run start and the upper body's aim angles.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateAnimation.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

namespace
{
const float RADIANS_TO_DEGREES = 57.2957795f;

// Move modes 0, 1 and 2 are the level walk, run and slow walk; 3/4, 5/6 and 7/8 are their up and
// down stair variants. These three tests fold a variant back to its gait, so they must agree with
// the Choices table in ChooseLocomotionAnimation, which the mode indexes.
bool IsRunningMode(int32_t mode) { return mode == 1 || mode == 5 || mode == 6; }
bool IsWalkingMode(int32_t mode) { return mode == 0 || mode == 3 || mode == 4; }
bool IsSlowWalkingMode(int32_t mode) { return mode == 2 || mode == 7 || mode == 8; }

float LengthXZ(float x, float z) { return std::sqrt(x * x + z * z); }

// The index of a targeting mode of the mesh's template, names compared
// ignoring case; -1 when none.
int32_t FindTargetingMode(MeshEntity* mesh, const char* name)
{
    const MeshTemplate* meshTemplate = mesh ? mesh->GetAnimationTemplate() : nullptr;
    if (!meshTemplate || !name)
        return -1;
    const DynArray<MeshTemplateTargetingMode>& modes = meshTemplate->GetTargetingModes();
    for (int i = 0; i < modes.Size(); ++i)
        if (strcasecmp(modes[i].Name.GetTextSafe(), name) == 0)
            return i;
    return -1;
}

// The length in seconds of an animation of the mesh's template; 0 when unknown.
float AnimationLength(MeshEntity* mesh, int32_t index)
{
    // A null mesh, a mesh without a template and an index of -1 all give 0, which BeginTurn
    // replaces with a fixed turn time.
    const MeshTemplate* meshTemplate = mesh ? mesh->GetAnimationTemplate() : nullptr;
    if (!meshTemplate || index < 0 || index >= meshTemplate->Animations.Size())
        return 0.0f;
    const MeshTemplateAnimationPreset* preset = meshTemplate->Animations[index].FindPresetForTag(NameString());
    return preset ? preset->Time : 0.0f;
}
}  // namespace

// Optional hook, null by default. It is called after each start attempt that gets as far as the
// mesh, failed ones included, with the final parameters and the outcome.
void (*OstrakNewMovementComponent::AnimationRecorder)(OstrakNewMovementComponent*, const char*,
                                                      const AnimationParams&, bool) = nullptr;

// ---------------------------------------------------------------------------
// Animation starts

bool OstrakNewMovementComponent::PlayAnimation(const char* name, AnimationParams& params, bool completeIfMissing,
                                               const char* targetingMode, int32_t* outIndex)
{
    // The caller's params are changed in place: callback object, targeting mode index and flags
    // are filled in here, so a params object used for a second start carries them over. Returns
    // whether the mesh really started the animation, even when completeIfMissing has marked a
    // failed one as finished.
    DisableRootDrive(true);
    // Rearm has to come before StartAnimation and Reset after it, because starting an animation
    // can end the ones it replaces and their finishes would otherwise count for the new one.
    AnimationCompletion.Rearm();
    params.CallbackObject = SafePointer<AnimationCallbackObject>(&AnimationCompletion);
    OstrakGameEntity* entity = GetGameEntity();
    // This overwrites a SpeedMultiplier set by the caller instead of scaling it.
    if (params.Id == OSTRAKANIM_ATTACK_BEGIN && entity && entity->IsInGroups(OSTRAK_GROUP_DWELLER))
        params.SpeedMultiplier = gOstrakMainParams.DwellerLeanAnimationSpeedMultiplier;
    MeshEntity* mesh = GetMesh();
    params.TargetingModeIndex = -1;
    if (targetingMode)
    {
        int32_t mode = -1;
        // With an item carried, the mode named "<mode>-<item>" is tried first and the plain mode
        // is the fallback. If neither exists the index stays -1 and the animation is still
        // started.
        if (!CarriedItemName.IsEmpty())
        {
            char combined[256];
            std::snprintf(combined, sizeof(combined), "%s-%s", targetingMode, CarriedItemName.GetTextSafe());
            mode = FindTargetingMode(mesh, combined);
        }
        if (mode < 0)
            mode = FindTargetingMode(mesh, targetingMode);
        params.TargetingModeIndex = mode;
    }
    // A null name is allowed and counts as a missing animation; PlayAnimationSequence relies on
    // that for a malformed sequence.
    const int32_t index = mesh && name ? mesh->FindAnimationIndex(name) : -1;
    params.Flags |= ANIMFLAG_GAMEPLAYTIME;
    bool started = false;
    if (index >= 0)
        started = mesh->StartAnimation("root", name, &params);
    // Finishes of the animations this one replaced came first; from now on
    // a finish is this animation's.
    if (started)
        AnimationCompletion.Reset();
    // The index found is handed out even if the start failed, whereas LastStartedAnimationIndex
    // becomes -1 then. BeginTurn takes its rotation time from the latter.
    if (outIndex)
        *outIndex = index;
    LastStartedAnimationIndex = started ? index : -1;
    // A missing animation sends no finish callback, so the finish is recorded by hand and code
    // waiting for the completion can go on.
    if (!started && completeIfMissing)
    {
        AnimationCompletion.AnimationFinished = 1;
        AnimationCompletion.SuccessAnimationFinishFlag = 1;
        AnimationCompletion.SuppressSuccess = 0;
    }
    if (AnimationRecorder)
        AnimationRecorder(this, name, params, started);
    return started;
}

bool OstrakNewMovementComponent::PlayAnimationSequence(AnimationParams& params, bool completeIfMissing,
                                                       const char* targetingMode, int32_t* outIndex)
{
    // The parts are indexed below as enter, idle and exit, the order in which AddSuffixedNames
    // appends them. With fewer than three, the null name makes PlayAnimation start nothing and
    // apply just its completeIfMissing handling.
    if (!params.NestedParams || params.NestedParams->Size() < 3)
    {
        BR_ASSERT(false && "a sequence needs its three parts");
        return PlayAnimation(nullptr, params, completeIfMissing, targetingMode, outIndex);
    }
    DynArray<NamedAnimationParams>& parts = *params.NestedParams;
    MeshEntity* mesh = GetMesh();
    const char* firstName = parts[0].AnimationName.GetTextSafe();
    if (!mesh || mesh->FindAnimationIndex(firstName) < 0)
    {
        // No "-enter" part: the whole sequence plays as one animation.
        AnimationParams single = params;
        delete single.NestedParams;
        single.NestedParams = nullptr;
        // The single animation behaves like the middle part, without the chain bit since nothing
        // follows it, and carries the last part's Id, so its end is reported under the code of the
        // sequence's end.
        single.Flags = (parts[1].Params.Flags & ~uint32_t(ANIMFLAG_CHAIN)) | ANIMFLAG_GAMEPLAYTIME;
        single.AutoFinishTime = 0.2f;
        single.Id = parts[2].Params.Id;
        char name[1024];
        std::snprintf(name, sizeof(name), "%s", firstName);
        if (char* suffix = std::strstr(name, "-enter"))
        {
            // Removes the last "-enter" and keeps earlier ones: "a-enter-b-enter" has matches at 1
            // and 9, and cutting six characters at 9 leaves "a-enter-b". The + 1 in the move takes
            // the terminator along, and memmove is needed because source and destination can
            // overlap.
            char* last = suffix;
            while ((suffix = std::strstr(suffix + 1, "-enter")) != nullptr)
                last = suffix;
            std::memmove(last, last + 6, std::strlen(last + 6) + 1);
        }
        return PlayAnimation(name, single, completeIfMissing, targetingMode, outIndex);
    }
    DisableRootDrive(true);
    AnimationCompletion.Rearm();
    params.Flags |= ANIMFLAG_CHAIN | ANIMFLAG_GAMEPLAYTIME;
    // A chain reports to AnimationEventListener, while the single animation above reports to
    // AnimationCompletion through PlayAnimation.
    params.CallbackObject = SafePointer<AnimationCallbackObject>(&AnimationEventListener);
    params.TargetingModeIndex = targetingMode ? FindTargetingMode(mesh, targetingMode) : -1;
    const bool started = mesh->StartAnimationFromEntry("root", params);
    if (started)
        AnimationCompletion.Reset();
    if (outIndex)
        *outIndex = mesh->FindAnimationIndex(firstName);
    if (AnimationRecorder)
        AnimationRecorder(this, firstName, params, started);
    return started;
}

void OstrakNewMovementComponent::AddSuffixedNames(DynArray<NameString>& names, const char* stem)
{
    // Appends to names without clearing it. The order must stay enter, idle, exit, because
    // PlayAnimationSequence addresses the parts by position. A stem "sit" gives "sit-enter",
    // "sit-idle" and "sit-exit"; a null stem counts as empty.
    static const char* const Suffixes[3] = {"%s-enter", "%s-idle", "%s-exit"};
    for (const char* suffix : Suffixes)
    {
        char text[1024];
        std::snprintf(text, sizeof(text), suffix, stem ? stem : "");
        names.Add(NameString(text));
    }
}

float OstrakNewMovementComponent::GetSpeed(int32_t kind)
{
    // Kind 0 stands for the current MovementKind, so a caller that changes the kind must do so
    // before asking. SpeedMultipliers has its own order: 0 is run, 1 walk, 2 slow walk. Without a
    // config, or for an unknown kind, the speed is 0.
    const OstrakWalkerConfig* config = GetWalkerConfig();
    if (!config)
        return 0.0f;
    switch (kind == 0 ? MovementKind : kind)
    {
    case OSTRAKMOVEMENTKIND_WALK:
        return config->WalkSpeed * SpeedMultipliers[1];
    case OSTRAKMOVEMENTKIND_SLOWWALK:
        return config->SlowWalkSpeed * SpeedMultipliers[2];
    case OSTRAKMOVEMENTKIND_RUN:
        return config->RunSpeed * SpeedMultipliers[0];
    default:
        return 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The yaw drive

void OstrakNewMovementComponent::RotateTo(uint32_t curve, bool absolute, bool noWrap, float yaw, float time)
{
    // Whole turns are dropped only while the drive is at rest, for example 725 becomes 5 and -725
    // becomes -5. Doing it during a rotation would shift Current away from the start and target
    // values it is moving between.
    if (!Rotation.Active)
    {
        Rotation.Current = std::fmod(Rotation.Current, 360.0f);
        Rotation.Progress = 0.0f;
    }
    float target = yaw;
    // Takes the shorter way round: from 170 to -170 the difference is 340, so the target becomes
    // 190 and the turn is 20 degrees. One correction is enough as long as yaw lies within -180 to
    // 180. With noWrap the target is used as given, even if that is the long way.
    if (!noWrap && std::fabs(target - Rotation.Current) > 180.0f)
        target += target > Rotation.Current ? -360.0f : 360.0f;
    // When absolute is false, time is the duration of a half turn and is scaled to the angle: 90
    // degrees at 0.3 takes 0.15. If the target is already reached nothing is started, and a
    // rotation in progress is left alone.
    if (!absolute)
    {
        const float difference = std::fabs(target - Rotation.Current);
        if (difference <= 0.0001f)
            return;
        time = difference / 180.0f * time;
    }
    Rotation.Start(GetNow(), target, curve, time);
}

void OstrakNewMovementComponent::RotateTowards(const Vector& direction, uint32_t curve, bool absolute, bool noWrap,
                                               float time)
{
    // The yaw comes from x and y alone. When both are nearly zero there is no usable heading, so
    // the target is yaw 0 and not the arbitrary angle of a tiny vector.
    float yaw = 0.0f;
    if (std::fabs(direction.x) >= 0.001f || std::fabs(direction.y) >= 0.001f)
        yaw = std::atan2(direction.y, direction.x) * RADIANS_TO_DEGREES;
    RotateTo(curve, absolute, noWrap, yaw, time);
}

void OstrakNewMovementComponent::ResetRotationToYaw()
{
    // Brings the drive to rest at the yaw the character really has, so the next RotateTo starts
    // from there. Current, start and target must agree, or a stale value would remain in the
    // drive.
    const float yaw = GetYaw();
    Rotation.Active = false;
    Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
}

void OstrakNewMovementComponent::SetSpeedAtOnce(float speed)
{
    // Cancels a running speed transition and puts all three values at the new speed, so no older
    // target can pull it back.
    Speed.Active = false;
    Speed.Current = Speed.StartValue = Speed.Target = speed;
}

void OstrakNewMovementComponent::StopRootAnimations(float blendTime)
{
    if (MeshEntity* mesh = GetMesh())
        mesh->StopAllAnimations("root", blendTime);
}

// ---------------------------------------------------------------------------
// Turns

bool OstrakNewMovementComponent::BeginTurn(const Vector& direction, bool force)
{
    // Picks the side to face, starts a turn animation that suits gait, links and room ahead, then
    // starts the yaw rotation unless the animation drives the turn. It reads PointsAhead,
    // StepsAhead, LookDirection and LookAheadNode as RefreshLinkContext left them, so that context
    // must be current.
    int32_t side = direction.x < 0.0f ? -1 : 1;
    const bool hasNext = HasCurrentPoint() && PathIndex + 1 < Path.Size();
    if (std::fabs(direction.x) < 0.0001f && hasNext)
    {
        const Vector& current = Path[PathIndex].Position;
        const Vector& next = Path[PathIndex + 1].Position;
        // With no sideways direction the side comes from the next path segment. A segment that
        // changes z by more than 2 is treated as vertical and causes no turn; otherwise going from
        // x 4 to x 2.5 gives side -1.
        if (std::fabs(next.z - current.z) > 2.0f)
            return false;
        side = next.x - current.x < 0.0f ? -1 : 1;
    }
    // Already facing that side: nothing has been changed yet, so a refused turn leaves the state,
    // including ForceNextTurn, as it was.
    if (!force && side == FacingSide && !ForceNextTurn)
        return false;

    // Saved now because the branches below may call ResetRotationToYaw, which overwrites Current,
    // while the wrap near the end needs the yaw from before the turn.
    const float oldYaw = Rotation.Current;
    FacingSide = side;
    const OstrakWalkerConfig* config = GetWalkerConfig();
    const float walkSpeed = config ? config->WalkSpeed * SpeedMultipliers[1] : 0.0f;
    const float runSpeed = config ? config->RunSpeed * SpeedMultipliers[0] : 0.0f;
    AnimationParams params;
    params.AutoFinishTime = 0.0f;
    params.Flags |= 0x8000Cu;
    params.GroupMask = 4096;
    // Slows the animation by the factor that lengthens the rotation further down, so both stay in
    // step: a multiplier of 2 halves the playback speed and doubles the time. Zero is excluded
    // because of the division.
    if (GamepadDriven && gOstrakMainParams.GamepadRotationTimeMultiplier != 0.0f)
        params.SpeedMultiplier /= gOstrakMainParams.GamepadRotationTimeMultiplier;
    char name[128];
    std::snprintf(name, sizeof(name), "idle-turn-%s", FacingSide == 1 ? "left" : "right");
    // Side 1 plays the left turn and side -1 the right one. After a right turn
    // LocomotionStartPhase is set to 0.5, and ChooseLocomotionAnimation uses that once as the
    // start progress of the next gait.
    const bool turnRight = std::strcmp(name, "idle-turn-right") == 0;

    const Vector c(direction.y * LookDirection.z - direction.z * LookDirection.y,
             direction.z * LookDirection.x - direction.x * LookDirection.z,
             direction.x * LookDirection.y - direction.y * LookDirection.x, 0.0f);
    // The cross product shrinks to zero for parallel and for opposite vectors alike, so an exact
    // about-turn also counts as aligned. For unit vectors its length is the sine of the angle, and
    // 0.05 is about 2.9 degrees.
    const float crossLength = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const bool aligned = crossLength < 0.05f;
    const bool unsteady = !(aligned && StepsAhead > 2);
    RotationDriveActive = 0;

    // Without a current point the link types are -1, which matches no link test below. At either
    // end of the path the missing neighbour is replaced by the current point.
    const int32_t currentLink = HasCurrentPoint() ? Path[PathIndex].LinkType : -1;
    const int32_t previousLink = HasCurrentPoint() ? Path[PathIndex > 0 ? PathIndex - 1 : 0].LinkType : -1;
    const int32_t nextLink = hasNext ? Path[PathIndex + 1].LinkType : currentLink;
    // Counts the current point too: index 2 in a path of 5 leaves 3.
    const int pointsLeft = HasCurrentPoint() ? Path.Size() - PathIndex : 0;
    int32_t startedCode = 0;
    bool fromStep6 = false;
    OstrakGameEntity* entity = GetGameEntity();

    // Starts a turn that the animation itself drives. RotationDriveActive makes the end of
    // BeginTurn skip its own rotation, and the drive is first aligned with the real yaw so that
    // nothing jumps. The speed multiplier goes back to 1, which drops the gamepad scaling set
    // above.
    auto playTurnToRun = [&](const char* animation, int32_t state) {
        SetMovementState(state);
        RotationDriveActive = 1;
        ResetRotationToYaw();
        SetYaw(Rotation.Current);
        params.Flags |= 0x1802u;
        params.Id = OSTRAKANIM_RUN_TURN;
        params.AutoFinishTime = 0.5f;
        params.SpeedMultiplier = 1.0f;
        StopRootAnimations(0.1f);
        PlayAnimation(animation, params, true);
        startedCode = OSTRAKANIM_RUN_TURN;
    };

    if (StartedFromStandstill)
    {
        params.Id = OSTRAKANIM_IDLE_TURN;
        bool turnRun = false;
        // Turning straight into a run needs a steady stance, more than two points ahead and no
        // ladder, stairs or edge link close by. If any of this fails, the idle turn below is
        // played.
        if (PointsAhead > 2 && MovementKind == OSTRAKMOVEMENTKIND_RUN && !unsteady && currentLink != OSTRAK_LINK_LADDER &&
            nextLink != OSTRAK_LINK_STAIRS && nextLink != OSTRAK_LINK_LADDER && nextLink != OSTRAK_LINK_EDGELEFT &&
            nextLink != OSTRAK_LINK_EDGERIGHT && entity)
        {
            const Vector& forward = entity->GetGlobalLocationMatrix().v[0];
            const float dot = LookDirection.x * forward.x + LookDirection.y * forward.y + LookDirection.z * forward.z;
            Ostrak* shelter = GetShelter();
            const Vector own = GetPosition();
            // A null shelter gives -1, so the node >= 0 test in the condition below also protects
            // the shelter access that follows it.
            const int node = shelter ? shelter->FindNearestNode(true, own.x, own.y, own.z) : -1;
            // For unit vectors a dot product of -0.7 means at least about 134 degrees apart, so
            // this is a real about-turn. The x distance to the look-ahead node must also exceed
            // 3.25 to leave room for the run.
            if (dot <= -0.7f && node >= 0 &&
                std::fabs(shelter->GetNode(node).Position[0] - LookAheadNode.Position[0]) > 3.25f)
                turnRun = true;
        }
        if (turnRun)
        {
            params.AutoFinishTime = 0.5f;
            params.Flags |= 0x1802u;
            params.Id = OSTRAKANIM_RUN_TURN;
            StopRootAnimations(0.1f);
            PlayAnimation("Walk-turn-run", params, true);
            SetMovementState(OSTRAKMOVEMENTSTATE_WALKTURNRUN);
            RotationDriveActive = 1;
            StartedFromStandstill = 0;
            startedCode = OSTRAKANIM_RUN_TURN;
        }
        else
        {
            // After a climb or without room the turn starts from rest; a runner gets walking
            // speed, other gaits their own. The low-path branch near the end resets this speed to
            // 0.
            if (AfterClimb || unsteady)
                SetSpeedAtOnce(0.0f);
            else if (MovementKind == OSTRAKMOVEMENTKIND_RUN)
                SetSpeedAtOnce(walkSpeed);
            else
                SetSpeedAtOnce(GetSpeed(0));
            params.AutoFinishTime = 0.3f;
            PlayAnimation(name, params, false);
            if (turnRight)
                LocomotionStartPhase = 0.5f;
            StartedFromStandstill = 0;
            startedCode = OSTRAKANIM_IDLE_TURN;
        }
    }
    else
    {
        fromStep6 = true;
        params.Id = OSTRAKANIM_IDLE_TURN;
        // Plays the idle turn for a running character. If stop is set or too little path is left,
        // the gait also drops to a walk and the run is kept in DeferredMoveMode.
        auto idleTurnWhileRunning = [&](bool stop) {
            params.Flags &= ~0x8000Cu;
            StopRootAnimations(0.2f);
            PlayAnimation(name, params, true);
            ResetRotationToYaw();
            if (previousLink == OSTRAK_LINK_STAIRS || previousLink == OSTRAK_LINK_LADDER ||
                nextLink == OSTRAK_LINK_STAIRS || nextLink == OSTRAK_LINK_LADDER)
                SetSpeedAtOnce(walkSpeed);
            if (pointsLeft < 3 || PointsAhead < 3 || stop)
            {
                // -1 means that no mode is held. Without this test a second turn would store the
                // walk set by the first: mode 1 is deferred, MoveMode becomes 0, and the next call
                // would replace the deferred 1 with 0.
                if (DeferredMoveMode == -1)
                    DeferredMoveMode = MoveMode;
                MovementKind = OSTRAKMOVEMENTKIND_WALK;
                MoveMode = 0;
                SetSpeedAtOnce(unsteady ? 0.0f : walkSpeed);
            }
            if (turnRight)
                LocomotionStartPhase = 0.5f;
            startedCode = OSTRAKANIM_IDLE_TURN;
        };
        if (MovementKind == OSTRAKMOVEMENTKIND_WALK || MovementKind == OSTRAKMOVEMENTKIND_SLOWWALK)
        {
            if (currentLink == OSTRAK_LINK_STAIRS)
                params.AutoFinishTime = 0.1f;
            else
            {
                params.Flags |= 0x2u;
                params.AutoFinishTime = 0.3f;
            }
            StopRootAnimations(0.2f);
            PlayAnimation(name, params, true);
            if (turnRight)
                LocomotionStartPhase = 0.5f;
            ResetRotationToYaw();
            // This walking turn on stairs takes the RUNTURN state as well, but RotationDriveActive
            // stays 0, so the yaw is still turned by the rotation at the end.
            if (currentLink == OSTRAK_LINK_STAIRS && previousLink != OSTRAK_LINK_SIMPLE &&
                previousLink != OSTRAK_LINK_SIMPLENONSTOP)
                SetMovementState(OSTRAKMOVEMENTSTATE_RUNTURN);
            startedCode = OSTRAKANIM_IDLE_TURN;
        }
        else if (MovementKind == OSTRAKMOVEMENTKIND_RUN)
        {
            if (ForceNextTurn)
                SetSpeedAtOnce(runSpeed * 0.5f);
            // This branch is for a character that was already running, on a link other than stairs
            // or a hole. Right after stairs or a ladder, the larger turns also need a finished
            // idle animation or a forced turn.
            if (IsRunningMode(PreviousMoveMode) && currentLink != OSTRAK_LINK_STAIRS && currentLink != OSTRAK_LINK_HOLE)
            {
                if (unsteady)
                    idleTurnWhileRunning(true);
                else if (!(previousLink == OSTRAK_LINK_STAIRS || previousLink == OSTRAK_LINK_LADDER) ||
                         AnimationCompletion.FinishedAnimationCode == OSTRAKANIM_IDLE || ForceNextTurn)
                {
                    const Vector last = Path.Size() > 0 ? Path[Path.Size() - 1].Position : GetPosition();
                    OstrakWalkingNode reached;
                    int32_t steps = 0;
                    const bool ahead =
                        LookAhead(2, Vector(-static_cast<float>(FacingSide), 0.0f, 0.0f, 1.0f), &reached, &steps);
                    const Vector own = GetPosition();
                    const float dx = own.x - last.x, dy = own.y - last.y, dz = own.z - last.z;
                    const float toLast = std::sqrt(dx * dx + dy * dy + dz * dz);
                    // Three choices by available room: "Run-turn" needs the look-ahead to succeed,
                    // more than two points ahead and more than 2 units to the path's end;
                    // "Walk-turn-run" needs more than three points and 2 units of remaining
                    // distance; otherwise the character turns on the spot and goes on walking with
                    // the run deferred.
                    if (ahead && PointsAhead > 2 && toLast > 2.0f && currentLink != OSTRAK_LINK_STAIRS)
                        playTurnToRun("Run-turn", OSTRAKMOVEMENTSTATE_RUNTURN);
                    else if (PointsAhead > 3 && HasCurrentPoint() && Path[PathIndex].RemainingDistance > 2.0f)
                        playTurnToRun("Walk-turn-run", OSTRAKMOVEMENTSTATE_WALKTURNRUN);
                    else
                    {
                        params.AutoFinishTime = 0.3f;
                        ResetRotationToYaw();
                        if (DeferredMoveMode == -1)
                            DeferredMoveMode = MoveMode;
                        MoveMode = 0;
                        MovementKind = OSTRAKMOVEMENTKIND_WALK;
                        SetSpeedAtOnce(walkSpeed);
                        PlayAnimation(name, params, false);
                        // The look-ahead failed, so the walking speed set just before is
                        // withdrawn.
                        if (!ahead)
                            SetSpeedAtOnce(0.0f);
                        if (turnRight)
                            LocomotionStartPhase = 0.5f;
                        startedCode = OSTRAKANIM_IDLE_TURN;
                    }
                }
                else
                    idleTurnWhileRunning(false);
            }
            else if (PointsAhead < 4 || unsteady)
                idleTurnWhileRunning(unsteady);
            else if (previousLink == OSTRAK_LINK_STAIRS || previousLink == OSTRAK_LINK_LADDER ||
                     currentLink == OSTRAK_LINK_STAIRS || currentLink == OSTRAK_LINK_LADDER || pointsLeft < 4)
                idleTurnWhileRunning(false);
            else
                playTurnToRun("Walk-turn-run", OSTRAKMOVEMENTSTATE_WALKTURNRUN);
        }
    }

    // The rotation that goes with the turn.
    float yaw = std::atan2(direction.y, direction.x) * RADIANS_TO_DEGREES;
    // Expresses yaw relative to the old one, so it can pass 180: from 170 a yaw of -170 becomes
    // 190, which counts as sharp in the next line. This value decides sharp and nothing else;
    // RotateTowards computes its own.
    if (std::fabs(yaw - oldYaw) > 180.0f)
        yaw += yaw > oldYaw ? -360.0f : 360.0f;
    // Must be evaluated before AfterClimb is cleared two lines down.
    const bool sharp = currentLink == OSTRAK_LINK_LADDER || (std::fabs(yaw) > 145.0f && !AfterClimb);
    ForceNextTurn = 0;
    AfterClimb = 0;
    TurnAnimationCode = startedCode;
    // The rotation lasts as long as the turn animation. startedCode is checked because
    // LastStartedAnimationIndex may belong to an earlier animation if this turn started none; an
    // unknown length falls back to 0.2.
    float time = startedCode != 0 && LastStartedAnimationIndex >= 0
                     ? AnimationLength(GetMesh(), LastStartedAnimationIndex)
                     : 0.0f;
    if (time <= 0.0f)
        time = 0.2f;
    if (GamepadDriven)
        time *= gOstrakMainParams.GamepadRotationTimeMultiplier;
    // Either the animation drives the turn or an earlier rotation is still running, so no new one
    // is started. Off the stairs the drive is brought to rest at the actual yaw; on stairs a
    // running rotation continues.
    if (Rotation.Active || RotationDriveActive)
    {
        if (currentLink != OSTRAK_LINK_STAIRS)
            ResetRotationToYaw();
        return RotationDriveActive != 0;
    }
    // 0.9 is also the minimum y that RefreshLinkContext passes to CountPointsAhead. Having no
    // current point counts as low.
    const bool low = !HasCurrentPoint() || !(Path[PathIndex].Position.y > 0.9f);
    // On a low point the character turns in place towards the given direction, with its speed cut
    // to 0. RotationDriveActive is 0 at this point, so the method returns false although a
    // rotation has begun; TurnStarted records it.
    if (low && currentLink != OSTRAK_LINK_STAIRS)
    {
        SetSpeedAtOnce(0.0f);
        Speed.Current = 0.0f;
        RotateTowards(direction, FLOATTRANSITION_SINE_EASEINOUT, true, false, time);
        TurnStarted = 1;
        return RotationDriveActive != 0;
    }
    // The small y keeps both targets in the same half circle: side 1 gives about 5.7 degrees and
    // side -1 about 174.3, 168.6 apart. For a sharp turn begun in motion wrapping is off, so from
    // -10 the drive goes 184.3 up and not 175.7 down.
    RotateTowards(Vector(static_cast<float>(FacingSide), 0.1f, 0.0f, 1.0f), FLOATTRANSITION_SINE_EASEINOUT, true,
                  sharp && fromStep6, time);
    TurnStarted = 1;
    return true;
}

void OstrakNewMovementComponent::TurnTowardsPoint(const OstrakTurnRequest& record)
{
    if (Blocked)
        return;
    Vector d;
    d.Sub(record.Point, GetPosition());
    const int32_t side = d.x < 0.0f ? -1 : 1;
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_WALK:
    case OSTRAKMOVEMENTSTATE_TURNTOPOINT:
    case OSTRAKMOVEMENTSTATE_WAITFORLINK:
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END:
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
        // Noted before StopMovement is called, while MovementState still names the interrupted
        // state.
        if (MovementState == OSTRAKMOVEMENTSTATE_SIMPLEANIMATION)
            ResumeSimpleAnimation = 1;
        StopMovement(false, false, false, true);
        // fall through
    case OSTRAKMOVEMENTSTATE_IDLE:
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
        // Here 0.3 is the time for a half turn, so 60 degrees takes 0.1. The call below, made in
        // other states, uses 0.3 whatever the angle.
        RotateTowards(d, FLOATTRANSITION_LINEAR, false, false, 0.3f);
        FacingSide = side;
        SetMovementState(OSTRAKMOVEMENTSTATE_TURNTOPOINT);
        RotationDriveActive = 0;
        DisableRootDrive(true);
        return;
    case OSTRAKMOVEMENTSTATE_PUSHED:
        // A pushed character keeps its state and turns afterwards; the wanted yaw is stored for
        // that. It still goes on to the Mode test below, as other states do.
        NextAfterStopState = OSTRAKMOVEMENTSTATE_TURNTOPOINT;
        PushedTargetYaw = std::atan2(d.y, d.x) * RADIANS_TO_DEGREES;
        break;
    default:
        break;
    }
    // In states that were not interrupted above, the turn happens at once only if the request's
    // Mode is set.
    if (!record.Mode)
        return;
    if (Rotation.Active)
    {
        // Updates the rotation to the present moment before freezing it, so the new one starts
        // from the current yaw and not from the last value computed. With Active cleared, RotateTo
        // also folds whole turns out of it.
        Rotation.Update(GetNow());
        Rotation.Active = false;
        Rotation.StartValue = Rotation.Target = Rotation.Current;
    }
    RotateTowards(d, FLOATTRANSITION_LINEAR, true, false, 0.3f);
    FacingSide = side;
    RotationDriveActive = 0;
    DisableRootDrive(true);
}

// ---------------------------------------------------------------------------
// The link context and the locomotion choice

void OstrakNewMovementComponent::RefreshLinkContext()
{
    PointsAhead = CountPointsAhead(0.9f);
    // The largest integer means that no stopping point was found. Adding it to PathIndex could
    // overflow, so it is tested first, and FarthestAheadDistance then keeps its earlier value.
    if (PointsAhead != 2147483647)
    {
        const int index = PathIndex + PointsAhead;
        if (index >= 0 && index < Path.Size())
        {
            const Vector own = GetPosition();
            FarthestAheadDistance = LengthXZ(Path[index].Position.x - own.x, Path[index].Position.z - own.z);
        }
    }
    // At the ends of the path the missing neighbour is replaced by the current point. With no
    // current point the three link classes keep their last values.
    if (HasCurrentPoint())
    {
        CurrentLinkClass = Path[PathIndex].LinkType;
        PreviousPointLinkClass = Path[PathIndex > 0 ? PathIndex - 1 : PathIndex].LinkType;
        NextLinkClass = Path[PathIndex + 1 < Path.Size() ? PathIndex + 1 : PathIndex].LinkType;
    }
    MeshEntity* mesh = GetMesh();
    const Vector a = mesh ? mesh->GetGlobalLocationMatrix().v[2] : Vector(0.0f, 0.0f, 1.0f, 0.0f);
    const float length = LengthXZ(a.x, a.z);
    // The mesh's third axis with x negated and y dropped, scaled by its x/z length: x 3 and z 4
    // give (-0.6, 0, 0.8). If the axis has no x/z part the former direction stays, which avoids
    // dividing by zero.
    if (length > 0.0f)
        LookDirection = Vector(-a.x / length, 0.0f, a.z / length, a.w / length);
    int32_t steps = 0;
    // Three steps are asked for because BeginTurn treats two or fewer as too little room.
    LookAhead(3, LookDirection, &LookAheadNode, &steps);
    StepsAhead = steps;
}

int32_t OstrakNewMovementComponent::CountPointsAhead(float minimumY)
{
    // Returns how many points lie between the current one and the first that needs a stop: with
    // PathIndex 2 and stairs at index 5 the result is 3, and 0 if the current point is itself one.
    // The largest integer means no stop, so it passes every "enough points ahead" test even on a
    // short path; BeginTurn therefore also looks at pointsLeft.
    if (PathIndex < 0)
        return 2147483647;
    OstrakGameEntity* entity = GetGameEntity();
    for (int i = PathIndex; i < Path.Size(); ++i)
    {
        const OstrakPathPoint& point = Path[i];
        bool stop = point.LinkType != OSTRAK_LINK_SIMPLE && point.LinkType != OSTRAK_LINK_SIMPLENONSTOP &&
                    point.LinkType != OSTRAK_LINK_DOORIN && point.LinkType != OSTRAK_LINK_DOOROUT;
        stop = stop || point.Position.y < minimumY;
        // Evaluators are asked only about points that passed the link and height tests. One
        // refusal is enough, and empty references are skipped.
        if (!stop)
            if (OstrakEdgeRecord* record = GetLinkEvaluators(i))
                for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
                    if (QVOstrakWalkingLinkEvaluator* e = evaluator.Get())
                        if (!e->Evaluate(entity, true))
                        {
                            stop = true;
                            break;
                        }
        if (stop)
            return i - PathIndex;
    }
    return 2147483647;
}

float OstrakNewMovementComponent::StartSegment()
{
    // Must run before SegmentStartPosition is overwritten below, because on stairs it measures the
    // rise from the previous start. It also settles MoveMode for the test and the animation choice
    // that follow.
    UpdateSlopeMode();
    MeshEntity* mesh = GetMesh();
    const Vector a = mesh ? mesh->GetGlobalLocationMatrix().v[2] : Vector(1.0f, 0.0f, 0.0f, 0.0f);
    const float length = LengthXZ(a.x, a.z);
    const Vector f = length > 0.0f ? Vector(a.x / length, 0.0f, a.z / length, 0.0f) : Vector(1.0f, 0.0f, 0.0f, 0.0f);
    OstrakWalkingNode reached;
    int32_t steps = 0;
    const bool ok = LookAhead(2, f, &reached, &steps);
    // The next link is checked in advance only for a level run with the look-ahead clear, and not
    // straight after one of the two stopping states.
    if (PreviousMovementState != OSTRAKMOVEMENTSTATE_STOPBEFORETARGET &&
        PreviousMovementState != OSTRAKMOVEMENTSTATE_RUNSTOP && ok && HasCurrentPoint() &&
        PathIndex + 1 < Path.Size() && MoveMode == 1)
    {
        bool refused = false;
        if (OstrakEdgeRecord* record = GetLinkEvaluators(PathIndex + 1))
            for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
                if (QVOstrakWalkingLinkEvaluator* e = evaluator.Get())
                    if (!e->Evaluate(GetGameEntity(), false))
                    {
                        refused = true;
                        break;
                    }
        // If the link refuses and TryStopBeforeTarget returns false, the segment does not start:
        // no gait is chosen, the start position stays as it was and the speed returned is 0.
        if (refused && !TryStopBeforeTarget(0, 0.7f, 3.4028235e38f))
            return 0.0f;
    }
    SegmentStartPosition = GetPosition();
    ChooseLocomotionAnimation();
    // Read after the choice so that the new animation is taken into account. The larger of the two
    // speeds is returned, so a new gait does not drop below the speed already reached.
    float driven = 0.0f;
    if (mesh && mesh->GetHierarchyState())
        driven = mesh->GetHierarchyState()->GetMovementSpeed();
    return driven > CurrentSpeed ? driven : CurrentSpeed;
}

void OstrakNewMovementComponent::UpdateSlopeMode()
{
    if (!HasCurrentPoint())
        return;
    // Simple links fold stair modes back to level ones, for example 3 to 0 and 6 to 1, and stairs
    // do the reverse. On any other link the mode is left as it is.
    const int32_t link = Path[PathIndex].LinkType;
    if (link == OSTRAK_LINK_SIMPLE || link == OSTRAK_LINK_SIMPLENONSTOP)
    {
        if (IsWalkingMode(MoveMode))
            MoveMode = 0;
        else if (IsRunningMode(MoveMode))
            MoveMode = 1;
        else if (IsSlowWalkingMode(MoveMode))
            MoveMode = 2;
    }
    else if (link == OSTRAK_LINK_STAIRS)
    {
        // The z change since the segment's start tells up from down. Walks ignore changes within
        // 0.003 and keep their mode, so standing almost level does not flip the animation. Runs
        // have no such band, and a change of exactly 0 selects 6.
        const float dz = GetPosition().z - SegmentStartPosition.z;
        if (IsWalkingMode(MoveMode))
        {
            if (dz > 0.003f)
                MoveMode = 3;
            else if (dz < -0.003f)
                MoveMode = 4;
        }
        else if (IsRunningMode(MoveMode))
            MoveMode = dz > 0.0f ? 5 : 6;
        else if (IsSlowWalkingMode(MoveMode))
        {
            if (dz > 0.003f)
                MoveMode = 7;
            else if (dz < -0.003f)
                MoveMode = 8;
        }
    }
}

void OstrakNewMovementComponent::ChooseLocomotionAnimation()
{
    AnimationParams params;
    params.Flags |= 0x3000Bu;
    params.SyncMask = 74747;
    const int32_t finished = AnimationCompletion.FinishedAnimationCode;
    // The blend time follows the gait change: 0.3 when slowing from a run, 0.4 when speeding up
    // into one, 0.2 otherwise. For mode 1 the switch below sets its own value, so the 0.4 takes
    // effect just for the stair runs 5 and 6.
    if (TurnAnimationCode == 0)
    {
        const bool afterTurn = finished == OSTRAKANIM_IDLE_TURN || finished == OSTRAKANIM_RUN_TURN;
        if (!afterTurn && (IsWalkingMode(MoveMode) || IsSlowWalkingMode(MoveMode)) && IsRunningMode(PreviousMoveMode))
            params.AttackTime = 0.3f;
        else if (!afterTurn && IsRunningMode(MoveMode) &&
                 (IsWalkingMode(PreviousMoveMode) || IsSlowWalkingMode(PreviousMoveMode)))
            params.AttackTime = 0.4f;
        else if (IsWalkingMode(MoveMode) && finished == OSTRAKANIM_IDLE_TURN)
        {
            params.Flags |= 0x100000u;
            params.AttackTime = 0.3f;
        }
        else
        {
            params.AttackTime = 0.2f;
            if (finished == OSTRAKANIM_RUN_TURN)
                params.DesiredMovementSpeed = CurrentSpeed;
        }
        // The finish is used up here, so the next choice does not blend as if it too came straight
        // from that animation.
        AnimationCompletion.FinishedAnimationCode = 0;
    }
    params.StartProgress = LocomotionStartPhase;

    // Without a config the speeds are 0 and the stair factors 1; the animation is still chosen and
    // started.
    const OstrakWalkerConfig* config = GetWalkerConfig();
    const float walk = config ? config->WalkSpeed * SpeedMultipliers[1] : 0.0f;
    const float run = config ? config->RunSpeed * SpeedMultipliers[0] : 0.0f;
    const float slow = config ? config->SlowWalkSpeed * SpeedMultipliers[2] : 0.0f;
    const float stairsWalk = config ? config->StairsWalkMultiplier : 1.0f;
    const float stairsRun = config ? config->StairsRunMultiplier : 1.0f;
    const float g = GamepadDriven ? gOstrakMainParams.GamepadRotationTimeMultiplier : 1.0f;

    struct Choice
    {
        const char* Name;
        int32_t Code;
        int32_t GroupMask;
    };
    // Indexed by MoveMode, so the order is fixed by the mode numbers. A new mode needs an entry
    // here, the bound of 9 raised and a place in the gait tests at the top.
    static const Choice Choices[9] = {
        {"walk", OSTRAKANIM_WALK, 64},           {"run", OSTRAKANIM_RUN, 8},
        {"slowwalk", OSTRAKANIM_SLOWWALK, 512},  {"walk-up", OSTRAKANIM_WALK_UP, 128},
        {"walk-down", OSTRAKANIM_WALK_DOWN, 256}, {"run-up", OSTRAKANIM_RUN_UP, 16},
        {"run-down", OSTRAKANIM_RUN_DOWN, 32},    {"slowwalk-up", OSTRAKANIM_SLOWWALK_UP, 1024},
        {"slowwalk-down", OSTRAKANIM_SLOWWALK_DOWN, 2048},
    };
    // A mode outside the table is played as a walk.
    const int mode = MoveMode >= 0 && MoveMode < 9 ? MoveMode : 0;
    const Choice& choice = Choices[mode];
    params.Id = choice.Code;
    params.GroupMask = choice.GroupMask;
    switch (mode)
    {
    case 0:
        params.DesiredMovementSpeed = walk;
        params.AttackTime *= g;
        break;
    case 1:
        params.DesiredMovementSpeed = run;
        if (PreviousMovementState == OSTRAKMOVEMENTSTATE_RUNTURN)
        {
            // After a run turn the run begins at progress 0.05, replacing LocomotionStartPhase.
            // Synchronised starting is switched off along with the mask, since it would compete
            // with that fixed starting point.
            params.Flags &= ~uint32_t(ANIMFLAG_SYNCSTART);
            params.StartProgress = 0.05f;
            params.SyncMask = 0;
            params.AttackTime = 0.5f;
        }
        else if (PreviousMovementState == OSTRAKMOVEMENTSTATE_WALKTURNRUN)
        {
            params.Flags &= ~uint32_t(ANIMFLAG_SYNCSTART);
            params.AttackTime = 0.5f;
        }
        else if (PreviousMovementState == OSTRAKMOVEMENTSTATE_RUNSTART)
            params.AttackTime = 0.1f;
        else
            params.AttackTime = 0.6f;
        // The gamepad factor stretches the blends of the level gaits: after a walk-to-run turn,
        // 0.5 with a factor of 2 becomes 1.0. Stair modes are not scaled.
        params.AttackTime *= g;
        break;
    case 2:
        params.DesiredMovementSpeed = slow;
        params.AttackTime *= g;
        break;
    case 3:
    case 4:
        params.DesiredMovementSpeed = walk * stairsWalk;
        break;
    case 5:
    case 6:
        params.DesiredMovementSpeed = run * stairsRun;
        break;
    default:
        params.DesiredMovementSpeed = slow * stairsWalk;
        break;
    }
    PlayAnimation(choice.Name, params, true);
    // The start phase is used once; without this reset each later gait change would start in
    // mid-cycle too.
    LocomotionStartPhase = 0.0f;
}

bool OstrakNewMovementComponent::TryRunStart()
{
    // Returns true if the caller may go on with the normal gait and false if the "Run-start"
    // animation has taken over. The special start applies to a level run from near standstill on a
    // path of more than two points, not after stairs, a door exit or the excluded states.
    if (!(CurrentSpeed <= 0.1f && MoveMode == 1 && PreviousLinkClass != OSTRAK_LINK_STAIRS &&
          PreviousLinkClass != OSTRAK_LINK_DOOROUT && Path.Size() > 2 &&
          PreviousMovementState != OSTRAKMOVEMENTSTATE_ACTION_END &&
          PreviousMovementState != OSTRAKMOVEMENTSTATE_WALKTURNRUN &&
          PreviousMovementState != OSTRAKMOVEMENTSTATE_RUNSTOP))
        return true;
    if (PointsAhead > 2)
    {
        DisableRootDrive(true);
        SetMovementState(OSTRAKMOVEMENTSTATE_RUNSTART);
        AnimationParams params;
        // Assigned and not combined, so the default flags are dropped; PlayAnimation adds the
        // gameplay-time flag afterwards.
        params.Flags = 0x1800u;
        params.Id = OSTRAKANIM_RUN_START;
        params.GroupMask = 8192;
        params.AutoFinishTime = 0.1f;
        if (GamepadDriven && gOstrakMainParams.GamepadRotationTimeMultiplier != 0.0f)
            params.SpeedMultiplier /= gOstrakMainParams.GamepadRotationTimeMultiplier;
        PlayAnimation("Run-start", params, true);
        return false;
    }
    // Too few points ahead for a run: the character walks and the run is deferred. MoveMode is
    // known to be 1 here, and a mode already deferred is kept.
    HoldMoveMode = 1;
    if (DeferredMoveMode == -1)
        DeferredMoveMode = 1;
    MoveMode = 0;
    MovementKind = OSTRAKMOVEMENTKIND_WALK;
    // GetSpeed(0) reads MovementKind, so the change to walking just above must come first.
    SetSpeedAtOnce(GetSpeed(0));
    return true;
}

void OstrakNewMovementComponent::ResumeAfterTurn()
{
    HoldMoveMode = 0;
    if (SpecialAlignment)
    {
        // Makes the next BeginTurn go ahead even if the character already faces the right side.
        ForceNextTurn = 1;
        SetSpeedAtOnce(0.0f);
    }
    // Each sound is cleared once played, so it is heard once per special movement.
    if (!SpecialSound1.IsEmpty())
    {
        PlayMovementSound(SpecialSound1);
        SpecialSound1 = NameString();
    }
    if (!SpecialSound2.IsEmpty())
    {
        PlayMovementSound(SpecialSound2);
        SpecialSound2 = NameString();
    }
    MeshEntity* mesh = GetMesh();
    // The special movement may have turned the character, so the side is read back from the mesh.
    // Without a mesh the current side is kept.
    const float x = mesh ? mesh->GetGlobalLocationMatrix().v[2].x : static_cast<float>(FacingSide);
    FacingSide = x > 0.0f ? 1 : -1;
    // A special movement whose animation is missing or does not drive the
    // character leaves it at the link's start: it ends where the link leads,
    // or the path would begin the same link again for ever.
    if (const OstrakPathPoint* point = GetCurrentPoint())
    {
        const Vector own = GetPosition();
        const float dx = own.x - SegmentTarget.x, dz = own.z - SegmentTarget.z;
        // 0.01 is a squared distance, so an offset of up to 0.1 is accepted. The exact comparison
        // makes sure that the current point is still the target of this segment before the
        // character is moved there.
        if (dx * dx + dz * dz > 0.01f && point->Position.x == SegmentTarget.x && point->Position.z == SegmentTarget.z)
            SetPosition(SegmentTarget);
    }
    // Comes after the position correction, because the path is picked up again from where the
    // character stands.
    ResumeFromNearestPoint(true);
    BeginLink(true);
    // Within the last two points, index 3 or 4 of 5, there is no room for a run. Set after
    // BeginLink so that the walk is what remains.
    if (PathIndex > Path.Size() - 3)
    {
        MoveMode = 0;
        MovementKind = OSTRAKMOVEMENTKIND_WALK;
    }
}

// ---------------------------------------------------------------------------
// Aiming

void OstrakNewMovementComponent::RefreshAimTarget()
{
    // If the target is gone, the last position and HasAimTarget stay, so aiming continues at the
    // place where it was last seen.
    Entity* target = AimTarget.Get();
    if (!target)
        return;
    AimTargetPosition = target->GetGlobalPosition();
    // The type test must precede the cast, since the target may be any entity. Without a bone or a
    // mesh the entity's own position is used.
    if (AimTargetBone >= 0 && TemplateRegister::GetInstance().IsA(target->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        if (MeshEntity* mesh = static_cast<OstrakGameEntity*>(target)->GetCollidableChild())
            AimTargetPosition = mesh->GetGlobalHierarchyPositionVector(AimTargetBone);
    HasAimTarget = 1;
}

void OstrakNewMovementComponent::UpdateAimAngles()
{
    // Eases the two angles towards the target each call. Without a target they return to 0 at half
    // the rate.
    MeshEntity* mesh = GetMesh();
    if (!mesh)
        return;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float rate = 400.0f;
    if (HasAimTarget)
    {
        rate = 800.0f;
        Matrix inverse;
        inverse.InverseFrom(mesh->GetGlobalLocationMatrix());
        Vector p = AimTargetPosition;
        // With w at 1 the inverse matrix also applies its translation, which turns the world
        // position into one relative to the mesh.
        p.w = 1.0f;
        p.Transform(inverse);
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (length > 0.0f)
        {
            p.x /= length;
            p.y /= length;
            p.z /= length;
        }
        // Rounding can leave a normalised component slightly above 1, for which asin would return
        // NaN.
        auto clamp = [](float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; };
        p.x = clamp(p.x);
        p.y = clamp(p.y);
        p.z = clamp(p.z);
        // Only a target in front of the mesh is aimed at, which also keeps yaw within 90 degrees
        // either way. For one behind, or at the mesh's own origin, the angles ease back to 0.
        if (p.z > 0.0f)
        {
            yaw = std::atan2(p.x, p.z) * RADIANS_TO_DEGREES;
            pitch = std::asin(p.y) * RADIANS_TO_DEGREES;
            BR_ASSERT(yaw >= -90.0f && yaw <= 90.0f && "xa>=-90.0f && xa<=90.0f");
            BR_ASSERT(pitch >= -90.0f && pitch <= 90.0f && "ya>=-90.0f && ya<=90.0f");
        }
    }
    const float elapsed = gGame.GameplayTimer.GetElapsedGameTime();
    // The exponent makes the smoothing independent of the frame rate: two steps of 0.01 move the
    // angles as far as one of 0.02. For 0.02 the share covered is about 0.28 at rate 800 and 0.15
    // at rate 400.
    const float k = 1.0f - std::pow(0.98f, rate * elapsed);
    AimYaw = AimYaw * (1.0f - k) + yaw * k;
    AimPitch = AimPitch * (1.0f - k) + pitch * k;
    if (MeshHierarchyState* state = mesh->GetHierarchyState())
        state->SetTargetingAngles(AimYaw, AimPitch);
}
