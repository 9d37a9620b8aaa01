// Animation starts, turning and the locomotion animation choice of
// OstrakNewMovementComponent: the least form (plain starts on "root", a
// plain yaw drive, one locomotion animation per movement kind).
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include <cmath>
#include <cstdio>

#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"

bool OstrakNewMovementComponent::PlayAnimation(const char* name, AnimationParams& params, bool completeIfMissing,
                                               const char*, int32_t* outIndex)
{
    DisableRootDrive(true);
    AnimationCompletion.Rearm();
    params.CallbackObject = &AnimationCompletion;
    MeshEntity* mesh = GetMesh();
    const int32_t index = mesh && name ? mesh->FindAnimationIndex(name) : -1;
    params.Flags |= ANIMFLAG_GAMEPLAYTIME;
    bool started = false;
    if (index >= 0)
        started = mesh->StartAnimation("root", name, &params);
    // Finishes of the animations this one replaced came first; from now on
    // a finish is this animation's.
    if (started)
        AnimationCompletion.Reset();
    if (outIndex)
        *outIndex = index;
    if (!started && completeIfMissing)
    {
        AnimationCompletion.AnimationFinished = 1;
        AnimationCompletion.SuccessAnimationFinishFlag = 1;
        AnimationCompletion.SuppressSuccess = 0;
    }
    return started;
}

bool OstrakNewMovementComponent::PlayAnimationSequence(AnimationParams& params, bool completeIfMissing,
                                                       const char* targetingMode, int32_t* outIndex)
{
    if (!params.NestedParams || params.NestedParams->Size() == 0)
        return PlayAnimation(nullptr, params, completeIfMissing, targetingMode, outIndex);
    NamedAnimationParams& first = (*params.NestedParams)[0];
    AnimationParams single = first.Params;
    return PlayAnimation(first.AnimationName.GetText(), single, completeIfMissing, targetingMode, outIndex);
}

void OstrakNewMovementComponent::AddSuffixedNames(DynArray<NameString>& names, const char* stem)
{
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

void OstrakNewMovementComponent::RotateTo(uint32_t curve, bool absolute, bool noWrap, float yaw, float time)
{
    if (!Rotation.Active)
    {
        Rotation.Current = std::fmod(Rotation.Current, 360.0f);
        Rotation.Progress = 0.0f;
    }
    float target = yaw;
    if (!noWrap && std::fabs(target - Rotation.Current) > 180.0f)
        target += target > Rotation.Current ? -360.0f : 360.0f;
    const float difference = std::fabs(target - Rotation.Current);
    if (!absolute)
    {
        if (difference <= 0.0001f)
            return;
        time = difference / 180.0f * time;
    }
    Rotation.Start(GetNow(), target, curve, time);
}

void OstrakNewMovementComponent::RotateTowards(const Vector& direction, uint32_t curve, bool absolute, bool noWrap,
                                               float time)
{
    float yaw = 0.0f;
    if (std::fabs(direction.x) >= 0.001f || std::fabs(direction.y) >= 0.001f)
        yaw = std::atan2(direction.y, direction.x) * 57.29578f;
    RotateTo(curve, absolute, noWrap, yaw, time);
}

bool OstrakNewMovementComponent::BeginTurn(const Vector&, bool) { return false; }

void OstrakNewMovementComponent::TurnTowardsPoint(const OstrakTurnRequest& record)
{
    Vector d;
    d.Sub(record.Point, GetPosition());
    RotateTowards(d, FLOATTRANSITION_LINEAR, false, false, 0.3f);
}

void OstrakNewMovementComponent::RefreshLinkContext() {}

int32_t OstrakNewMovementComponent::CountPointsAhead(float) { return 0; }

float OstrakNewMovementComponent::StartSegment()
{
    SegmentStartPosition = GetPosition();
    ChooseLocomotionAnimation();
    return CurrentSpeed;
}

void OstrakNewMovementComponent::UpdateSlopeMode() {}

void OstrakNewMovementComponent::ChooseLocomotionAnimation()
{
    const char* name = MovementKind == OSTRAKMOVEMENTKIND_RUN        ? "run"
                       : MovementKind == OSTRAKMOVEMENTKIND_SLOWWALK ? "slowwalk"
                                                                     : "walk";
    const int32_t code = MovementKind == OSTRAKMOVEMENTKIND_RUN        ? OSTRAKANIM_RUN
                         : MovementKind == OSTRAKMOVEMENTKIND_SLOWWALK ? OSTRAKANIM_SLOWWALK
                                                                       : OSTRAKANIM_WALK;
    AnimationParams params;
    params.Flags = ANIMFLAG_SOUNDS | ANIMFLAG_LOOP | ANIMFLAG_IGNORESAME;
    params.Id = code;
    PlayAnimation(name, params, false);
}

bool OstrakNewMovementComponent::TryRunStart() { return true; }

void OstrakNewMovementComponent::ResumeAfterTurn()
{
    if (const OstrakPathPoint* point = GetCurrentPoint())
        SetPosition(point->Position);
    BeginLink(true);
}

void OstrakNewMovementComponent::RefreshAimTarget() {}

void OstrakNewMovementComponent::UpdateAimAngles() {}
