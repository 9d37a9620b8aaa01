/*
 * Turns one bone towards a world-space point or entity by stepping stored pitch and yaw angles at
 * a limited speed. Bind picks the bone and exposes BoneTransform as the output buffer; the script
 * setters only store targets, limits and speeds for the next Update. Update builds the bone's
 * reference frame, converts the target into goal angles, moves RotationVector towards them and
 * writes the resulting rotation. RotationVector carries over between updates in degrees, x being
 * pitch and y yaw. An optional stabilizer remembers the world point the bone faced, and a small
 * state machine reports turning to a listener.
 */
#include "Engine/Meshes/ProceduralTargetingAnimation.h"

#include <cmath>

#include "Core/Memory.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Scene/Entity.h"

namespace
{
const float kDegreesPerRadian = 57.29578f;

// Into [0, 360).
float Wrap(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

// The upper bound is applied last, so it wins if the limits are crossed.
float Clamp(float value, float low, float high) { return std::fmin(std::fmax(value, low), high); }

// Lets Update run the same stepping code over each axis; an index other than 0 to 2 selects w.
float Component(const Vector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w)); }

void SetComponent(Vector& v, int i, float value)
{
    (i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w))) = value;
}

float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }
}  // namespace

ProceduralTargetingAnimation::ProceduralTargetingAnimation(const AnimationParams& params) : BaseAnimation(params)
{
    RaiseStateFlag(BAFLAG_PROCEDURAL);
}

ProceduralTargetingAnimation::~ProceduralTargetingAnimation()
{
    // The transform is the object's own, not an allocated buffer.
    TransformationBuffer = nullptr;
    // A script may still hold the animation: its userdata reads null from now
    // on, and a later object at this address gets a fresh one.
    gLua.ReleaseObject(this, "ProceduralTargetingAnimation");
}

void ProceduralTargetingAnimation::Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex)
{
    (void)hierarchy, (void)treeNodeIndex;
    BR_ASSERT(hierarchyIndex < 0xFF && "hierarchyIndex<0xFF");
    ResetTables();
    TransformationBuffer = nullptr;
    if (hierarchyIndex < 0 || hierarchyIndex >= 0xFF)
        return;
    BoneNode = hierarchyIndex;
    // Curve 0 drives the bone. 0xFF can mark the entry after it because the range check above
    // keeps that value from being a node index.
    CurveIDToNodeID[0] = static_cast<uint8_t>(hierarchyIndex);
    CurveIDToNodeID[1] = 0xFF;
    NodeIDToCurveID[hierarchyIndex] = 0;
    BoneTransform = AnimationTransform();
    TransformationBuffer = &BoneTransform;
}

// ---------------------------------------------------------------------------
// Script methods

void ProceduralTargetingAnimation::SetTargetPoint(float x, float y, float z, bool use)
{
    // With use false the point is stored but not followed. An entity target takes precedence in
    // Update and overwrites this point.
    TargetPoint = Vector(x, y, z, 0.0f);
    HasTargetPoint = use;
}

void ProceduralTargetingAnimation::SetTargetPoint(const Vector& point, bool use)
{
    TargetPoint = point;
    HasTargetPoint = use;
}

// Passing null clears only the entity flag. A position that Update already copied into TargetPoint
// stays active, so the bone keeps aiming at the last known place.
void ProceduralTargetingAnimation::SetTargetEntity(Entity* entity)
{
    TargetEntity = entity;
    HasTargetEntity = entity != nullptr;
}

bool ProceduralTargetingAnimation::GetTargetPoint(Vector* target) const
{
    if (!BR_CHECK(target != NULL && "target != NULL"))
        return HasTargetPoint;
    // Without an active point the caller's vector is left untouched, so the return value must be
    // tested first.
    if (HasTargetPoint)
        *target = TargetPoint;
    return HasTargetPoint;
}

void ProceduralTargetingAnimation::EnableStabilizer(bool enable)
{
    StabilizerEnabled = enable;
    // Drops the remembered point, so enabling the stabilizer again does not swing the bone to an
    // old direction.
    if (!enable)
        StabilizerValid = 0.0f;
}

// Limits are signed degrees, compared before the angles are wrapped: a range around zero is -45 to
// 45, not 315 to 45.
void ProceduralTargetingAnimation::SetRotationLimits(const Vector& minimum, const Vector& maximum)
{
    RotationLimitMin = minimum;
    RotationLimitMax = maximum;
}

void ProceduralTargetingAnimation::SetRotationLimits2(float minPitch, float maxPitch, float minYaw, float maxYaw)
{
    RotationLimitMin = Vector(minPitch, minYaw, 0.0f, 0.0f);
    RotationLimitMax = Vector(maxPitch, maxYaw, 0.0f, 0.0f);
}

void ProceduralTargetingAnimation::SetRotationSpeed(float pitch, float yaw)
{
    // Zero speed in z and w means Update does not turn those components.
    RotationSpeed = Vector(pitch, yaw, 0.0f, 0.0f);
}

// Remaining angle, in degrees, below which the speed falls in proportion. Zero gives full speed up
// to the goal.
void ProceduralTargetingAnimation::SetRotationSlowDownZone(float pitch, float yaw)
{
    SlowDownZone = Vector(pitch, yaw, 0.0f, 0.0f);
}

void ProceduralTargetingAnimation::SetRotationCallbackSpeed(float start, float stop)
{
    CallbackStartSpeedSquared = start * start;
    CallbackStopSpeedSquared = stop * stop;
}

void ProceduralTargetingAnimation::SetRotationVector(const Vector& angles, bool hold)
{
    RotationVector = angles;
    TargetingActive = !hold;
    // Otherwise the next Update could replace these angles with ones computed from the old
    // stabilizer point.
    StabilizerValid = 0.0f;
}

void ProceduralTargetingAnimation::Stop(float ignored)
{
    (void)ignored;
    RaiseStateFlag(BAFLAG_STOPPING);
    StartWeightTransition(FLOATTRANSITION_LINEAR, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Evaluation

Matrix ProceduralTargetingAnimation::ComputeReference(const AnimationEvaluationContext& context,
                                                      const MeshHierarchy* hierarchy) const
{
    Matrix m = context.WorldMatrix;
    if (!hierarchy || BoneNode < 0 || uint32_t(BoneNode) >= hierarchy->GetNodeCount())
        return m;
    const uint8_t parent = hierarchy->GetNode(uint32_t(BoneNode)).Parent;
    // World, parent and node matrices are chained without BoneTransform, so goal angles are
    // absolute and do not depend on how far the bone has already turned.
    m.Mul(context.WorldMatrix, context.ModelMatrices[parent < 255 ? parent : 255]);
    m.MulInPlace(hierarchy->GetNodeMatrix(uint32_t(BoneNode)));
    return m;
}

Vector ProceduralTargetingAnimation::ComputeGoalAngles(const Matrix& reference, const Vector& point) const
{
    const Vector& origin = reference.v[3];
    const Vector d(point.x - origin.x, point.y - origin.y, point.z - origin.z, 0.0f);
    float yaw = 0.0f;
    // A target along the reference z axis gives 0, one along x gives 90.
    if (YawAxisEnabled)
        yaw = std::atan2(d.Dot3(reference.v[0]), d.Dot3(reference.v[2])) * kDegreesPerRadian;
    float pitch = 0.0f;
    if (PitchAxisEnabled)
    {
        float f, g;
        if (YawAxisEnabled)
        {
            // Pitch is measured after the yaw turn, where the z axis already faces the target
            // sideways: f is the forward part of the offset and g the upward part.
            Matrix turn;
            turn.LoadYRotation(yaw);
            Matrix n;
            n.Mul(reference, turn);
            g = d.Dot3(n.v[1]);
            f = d.Dot3(n.v[2]);
        }
        else
        {
            // Dividing by the squared axis length removes the axis scale; a zero-length axis
            // yields 0 instead of a division by zero.
            const float up = reference.v[1].Dot3(reference.v[1]);
            const float forward = reference.v[2].Dot3(reference.v[2]);
            g = up > 0.0f ? d.Dot3(reference.v[1]) / up : 0.0f;
            f = forward > 0.0f ? d.Dot3(reference.v[2]) / forward : 0.0f;
        }
        // A target at the origin, or level with it, keeps pitch 0. With f = 3 and g = 4 the angle
        // is asin(0.8), about 53.1; if the target is higher in world y, pitch becomes -53.1.
        if (f * f + g * g > 0.0f && g != 0.0f)
        {
            const float a = std::asin(Clamp(std::fabs(g) / std::sqrt(f * f + g * g), 0.0f, 1.0f)) * kDegreesPerRadian;
            pitch = d.y > 0.0f ? -a : a;
        }
        if (pitch < -180.0f)
            pitch += 360.0f;
        else if (pitch > 180.0f)
            pitch -= 360.0f;
    }
    // Clamping must precede wrapping because the limits are signed: yaw -60 with a minimum of -45
    // becomes -45, then 315. The z and w goals are simply 0 brought within their limits.
    return Vector(Wrap(Clamp(pitch, RotationLimitMin.x, RotationLimitMax.x)),
                  Wrap(Clamp(yaw, RotationLimitMin.y, RotationLimitMax.y)),
                  Wrap(std::fmin(std::fmax(RotationLimitMin.z, 0.0f), RotationLimitMax.z)),
                  Wrap(std::fmin(std::fmax(RotationLimitMin.w, 0.0f), RotationLimitMax.w)));
}

void ProceduralTargetingAnimation::Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                                          MeshHierarchyState* state)
{
    (void)state;
    UpdateWeight();
    const AnimationClockReading clock = ReadClock();
    // A zero step freezes the angles and the stabilizer, while the weight and the bone rotation
    // are still updated.
    const float dt = CheckStateFlag(BAFLAG_WAITFORATTACK) ? 0.0f : clock.Step;
    const Matrix reference = ComputeReference(context, hierarchy);
    if (dt > 0.0f && TargetingActive)
    {
        // Aims the current angles back at the point faced after the previous step, which cancels
        // movement of the parent before the speed-limited turn begins.
        if (StabilizerEnabled && StabilizerValid == 1.0f)
            RotationVector = ComputeGoalAngles(reference, StabilizerPoint);
        // Without a target the goal stays zero, so the bone returns to zero angles at the same
        // limited speed.
        Vector goal(0.0f, 0.0f, 0.0f, 0.0f);
        if (HasTargetEntity)
        {
            if (const Entity* target = TargetEntity.Get())
            {
                TargetPoint = target->GetGlobalLocationMatrix().v[3];
                HasTargetPoint = true;
                goal = ComputeGoalAngles(reference, TargetPoint);
            }
            else
                HasTargetEntity = HasTargetPoint = false;
        }
        else if (HasTargetPoint)
            goal = ComputeGoalAngles(reference, TargetPoint);

        Vector velocity(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            const float current = Component(RotationVector, i);
            const float delta = Component(goal, i) - current;
            float distance, direction;
            // Takes the shorter way round: from 350 to 10 delta is -340, so distance is 20 and
            // direction is +1, and Wrap carries the angle past 360.
            if (std::fabs(delta) >= 180.0f)
            {
                distance = 360.0f - std::fabs(delta);
                direction = -Sign(delta);
            }
            else
            {
                distance = std::fabs(delta);
                direction = Sign(delta);
            }
            // With a zone of 10, distance 5, speed 60 and dt 0.1, factor is 0.5 and move is 3.
            // Capping move at distance prevents overshoot.
            const float factor = std::fmin(distance / std::fmax(Component(SlowDownZone, i), 0.0001f), 1.0f);
            const float move = std::fmin(factor * Component(RotationSpeed, i) * dt, distance);
            SetComponent(RotationVector, i, Wrap(current + direction * move));
            // Measures the turn actually made, without the stabilizer's correction, so the
            // callbacks react to tracking alone.
            SetComponent(velocity, i, direction * move / dt);
        }
        if (RotationCallbackListener.Get())
            StepRotationCallbacks(velocity, clock.Now);
    }

    Quaternion yaw, pitch;
    yaw.LoadYRotation(RotationVector.y);
    pitch.LoadXRotation(RotationVector.x);
    // The product order has to match ComputeGoalAngles, which measures pitch after yaw. This runs
    // even when targeting is held, so angles given to SetRotationVector reach the bone.
    BoneTransform.Rotation.Mul(yaw, pitch);

    if (dt > 0.0f)
    {
        if (TargetingActive && StabilizerEnabled && HasTargetPoint)
        {
            Matrix local;
            local.LoadQuaternionTranslationScale(BoneTransform.Rotation, BoneTransform.Position, BoneTransform.Scale);
            Matrix bone = reference;
            bone.MulInPlace(local);
            const Vector& at = bone.v[3];
            const Vector toTarget(TargetPoint.x - at.x, TargetPoint.y - at.y, TargetPoint.z - at.z, 0.0f);
            const float distance = std::sqrt(toTarget.Dot3(toTarget));
            const Vector& forward = bone.v[2];
            // Lies along the bone's present forward axis, not at the target, so a bone still
            // turning is held to its own line of sight. The target distance only sets how far out
            // it lies.
            StabilizerPoint = Vector(at.x + forward.x * distance, at.y + forward.y * distance,
                                     at.z + forward.z * distance, 1.0f);
            StabilizerValid = 1.0f;
        }
        else
            StabilizerValid = 0.0f;
    }
}

// Reports a start or stop only after the speed has stayed past its threshold for over 0.1 seconds.
// Each call handles one state, so a callback comes at the earliest one update after the threshold
// is crossed. While targeting is held, Update does not call this and the state stands still.
void ProceduralTargetingAnimation::StepRotationCallbacks(const Vector& velocity, const Time& now)
{
    const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    const float held = (now - CallbackTime).ToSeconds();
    switch (CallbackState)
    {
    case ROTATION_IDLE:
        if (speedSquared >= CallbackStartSpeedSquared)
        {
            CallbackTime = now;
            CallbackState = ROTATION_STARTING;
        }
        break;
    case ROTATION_STARTING:
        // Too short a movement returns to idle without any callback.
        if (speedSquared < CallbackStartSpeedSquared)
            CallbackState = ROTATION_IDLE;
        else if (held > 0.1f)
        {
            // The state changes before the listener is called, so code run from the callback
            // already sees the new state.
            CallbackState = ROTATION_ROTATING;
            if (Entity* listener = RotationCallbackListener.Get())
                listener->OnProcTargetingAnimRotStart();
        }
        break;
    case ROTATION_ROTATING:
        if (speedSquared <= CallbackStopSpeedSquared)
        {
            CallbackTime = now;
            CallbackState = ROTATION_STOPPING;
        }
        break;
    case ROTATION_STOPPING:
        // Speeding up again resumes rotation without a second start callback, which keeps start
        // and stop calls paired.
        if (speedSquared > CallbackStopSpeedSquared)
            CallbackState = ROTATION_ROTATING;
        else if (held > 0.1f)
        {
            CallbackState = ROTATION_IDLE;
            if (Entity* listener = RotationCallbackListener.Get())
                listener->OnProcTargetingAnimRotStop();
        }
        break;
    default:
        BR_ASSERT(false);
        break;
    }
}
