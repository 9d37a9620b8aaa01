// ProceduralTargetingAnimation: a running animation without an animation
// file that turns one bone of a mesh (a head, a weapon arm) towards a target
// point or entity, at a limited speed that slows near the goal, within
// rotation limits, optionally stabilised on the world point it last looked
// at, and telling a listener entity when the turning starts and stops.
// Scripts start it through MeshEntity::StartProceduralTargetingAnimation and
// steer it with the methods below. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Meshes/BaseAnimation.h"

class Entity;
class GameTimer;

class ProceduralTargetingAnimation : public BaseAnimation
{
public:
    // Callback states of the rotation.
    enum : int32_t
    {
        ROTATION_STARTING = 0,
        ROTATION_ROTATING = 1,
        ROTATION_STOPPING = 2,
        ROTATION_IDLE = 3,
    };

    explicit ProceduralTargetingAnimation(const AnimationParams& params);
    ~ProceduralTargetingAnimation() override;

    // The one bound curve is the tree node's first bone.
    void Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex) override;
    void Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy, MeshHierarchyState* state) override;

    // ---- Script methods.
    void SetTargetPoint(float x, float y, float z, bool use = true);
    void SetTargetPoint(const Vector& point, bool use = true);
    void SetTargetEntity(Entity* entity);
    // Copies the point when there is one; returns whether there is.
    bool GetTargetPoint(Vector* target) const;
    void EnableAxis(bool pitch = false, bool yaw = false)
    {
        PitchAxisEnabled = pitch;
        YawAxisEnabled = yaw;
    }
    void EnableStabilizer(bool enable = false);
    void SetRotationLimits(const Vector& minimum, const Vector& maximum);
    void SetRotationLimits2(float minPitch, float maxPitch, float minYaw, float maxYaw);
    void SetRotationSpeed(float pitch, float yaw);
    void SetRotationSlowDownZone(float pitch, float yaw);
    void SetRotationCallbackListener(Entity* listener) { RotationCallbackListener = listener; }
    void SetRotationCallbackSpeed(float start, float stop);
    const Vector& GetRotationVector() const { return RotationVector; }
    // Places the angles; `hold` freezes them there.
    void SetRotationVector(const Vector& angles, bool hold = true);
    // Fades to nothing at once; the next evaluation removes the animation.
    void Stop(float ignored = 0.0f);

    int32_t GetCallbackState() const { return CallbackState; }
    float GetCallbackStartSpeedSquared() const { return CallbackStartSpeedSquared; }
    float GetCallbackStopSpeedSquared() const { return CallbackStopSpeedSquared; }
    const Vector& GetRotationSpeed() const { return RotationSpeed; }
    const Vector& GetSlowDownZone() const { return SlowDownZone; }
    bool IsStabilizerValid() const { return StabilizerValid == 1.0f; }
    const Vector& GetStabilizerPoint() const { return StabilizerPoint; }
    // Goal angles (pitch, yaw, two spare) of a world point for the bone whose
    // reference frame is `reference` (the bone's rest pose under its evaluated
    // parent, in the world); each in [0, 360).
    Vector ComputeGoalAngles(const Matrix& reference, const Vector& point) const;

private:
    // The bone's frame: world × evaluated parent × rest matrix.
    Matrix ComputeReference(const AnimationEvaluationContext& context, const MeshHierarchy* hierarchy) const;
    void StepRotationCallbacks(const Vector& velocity, const Time& now);

    Vector RotationSpeed = Vector(90.0f, 90.0f, 90.0f, 0.0f);
    Vector SlowDownZone = Vector(15.0f, 15.0f, 15.0f, 15.0f);
    Vector RotationLimitMin = Vector(-180.0f, -180.0f, -180.0f, -180.0f);
    Vector RotationLimitMax = Vector(180.0f, 180.0f, 180.0f, 180.0f);
    float CallbackStartSpeedSquared = 1.0f;
    float CallbackStopSpeedSquared = 0.64f;
    bool TargetingActive = true;
    bool PitchAxisEnabled = true;
    bool YawAxisEnabled = true;
    bool StabilizerEnabled = false;
    Vector RotationVector = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector StabilizerPoint = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    float StabilizerValid = 0.0f;
    bool HasTargetEntity = false;
    bool HasTargetPoint = false;
    Vector TargetPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    SafePointer<Entity> TargetEntity;
    SafePointer<Entity> RotationCallbackListener;
    Time CallbackTime;
    int32_t CallbackState = ROTATION_IDLE;
    int32_t BoneNode = -1;
    AnimationTransform BoneTransform;
};
