// BaseAnimation: one animation playing on one node of a mesh entity's
// animation tree. It keeps its copy of the start parameters, its blend
// weight, its state flags, the per-curve sampled transforms and the tables
// that map its curves to the nodes of a MeshHierarchy; the hierarchy state
// keeps it in a node list and the tree evaluation drives it through the
// virtual interface below. AnimationCallbackObject receives its
// notifications. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Quaternion.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Framework/FloatTransition.h"
#include "Engine/Meshes/AnimationParams.h"

class GameTimer;
class MeshHierarchy;
class MeshHierarchyState;
struct AnimationEvaluationContext;
struct MeshTemplateTargetingMode;

// Receives the finishing and cooldown notifications of the animations it is
// given to (through AnimationParams::CallbackObject).
class AnimationCallbackObject : public SafePointerRoot
{
public:
    ~AnimationCallbackObject() override = default;
    virtual void OnAnimationFinishing(int32_t id, bool reachedEnd) { (void)id, (void)reachedEnd; }
    virtual void OnAnimationCooldown(int32_t id) { (void)id; }
};

// State flags of a running animation.
enum : uint32_t
{
    BAFLAG_USED = 0x1,
    BAFLAG_STOPPING = 0x2,
    BAFLAG_PROCEDURAL = 0x4,
    BAFLAG_FINISHNOTIFIED = 0x8,
    BAFLAG_POSITIONDRIVEACTIVE = 0x10,
    BAFLAG_ROTATIONDRIVEACTIVE = 0x20,
    BAFLAG_COOLDOWNNOTIFIED = 0x40,
    BAFLAG_WAITFORATTACK = 0x80,
};

// One sampled node transform. Scale.w holds the blended key time of the
// scale channel.
struct AnimationTransform
{
    Quaternion Rotation;
    Vector Position = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Vector Scale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
};

// What a clock gives an animation: its time and the length of its last step.
struct AnimationClockReading
{
    Time Now;
    float Step = 0.0f;
};

class BaseAnimation : public SafePointerRoot
{
public:
    explicit BaseAnimation(const AnimationParams& params);
    // Asserts that the animation left its node list first.
    ~BaseAnimation() override;
    BaseAnimation(const BaseAnimation&) = delete;
    BaseAnimation& operator=(const BaseAnimation&) = delete;

    // ---- Operations of the hierarchy state and the tree evaluation.
    // Maps the animation to the nodes of `hierarchy` from `hierarchyIndex`
    // (the first node of tree node `treeNodeIndex`); the base only resets
    // the tables.
    virtual void Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex);
    // Advances the weight (the base), then time and samples (the kinds).
    virtual void Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy, MeshHierarchyState* state);
    virtual void ApplyTargetingMode(AnimationEvaluationContext& context, const MeshTemplateTargetingMode& mode)
    {
        (void)context, (void)mode;
    }
    // The last pose of a node: identity, zero and unit in the base.
    virtual void GetEndPose(const NameString& nodeName, Quaternion& rotation, Vector& position, Vector& scale) const;
    virtual void UpdateParams(const AnimationParams& params);
    virtual float GetMovementSpeed() const { return 0.0f; }
    virtual void OnRemove(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy, MeshHierarchyState* state)
    {
        (void)context, (void)hierarchy, (void)state;
    }
    // False for an animation that cannot play (a curve animation without length).
    virtual bool IsPlayable() const { return true; }

    // `FloatTransition::Start` on the weight with the animation's clock.
    void StartWeightTransition(uint32_t curve, float target, float duration);
    // Notifies the finish once, marks the animation stopping, releases its
    // drives and fades the weight to 0 over `duration` (nothing when it is
    // already stopping).
    void FadeOut(const MeshHierarchy* hierarchy, MeshHierarchyState* state, float duration);
    // The sampled transform of a hierarchy node; false when the animation
    // does not animate it.
    bool GetCurveTransform(uint32_t nodeIndex, Quaternion& rotation, Vector& position, Vector& scale) const;
    void SetClock(uint32_t flags) { Params.Flags = (Params.Flags & ~uint32_t(ANIMFLAG_CLOCKMASK)) | (flags & ANIMFLAG_CLOCKMASK); }
    void SetTimer(const GameTimer* timer)
    {
        Params.Flags &= ~uint32_t(ANIMFLAG_CLOCKMASK);
        Timer = timer;
    }
    void ToggleBackwards() { Params.Flags ^= ANIMFLAG_BACKWARDS; }
    // The clock the animation runs on: its timer, else the one its flags name.
    AnimationClockReading ReadClock() const;

    bool CheckStateFlag(uint32_t mask) const { return (StateFlags & mask) != 0; }
    void RaiseStateFlag(uint32_t mask) { StateFlags |= mask; }
    void ClearStateFlag(uint32_t mask) { StateFlags &= ~mask; }
    uint32_t GetStateFlags() const { return StateFlags; }
    float GetWeight() const { return Weight.Current; }
    bool IsWeightTransitionActive() const { return Weight.Active; }
    const FloatTransition& GetWeightTransition() const { return Weight; }
    float GetProgress() const { return Progress; }
    AnimationParams& GetParams() { return Params; }
    const AnimationParams& GetParams() const { return Params; }

    Matrix RootMotionReference = Matrix::ONE;

protected:
    // The base Update: advances the weight transition; WAITFORATTACK ends
    // with it.
    void UpdateWeight();
    void NotifyFinishing(bool reachedEnd);
    void NotifyCooldown();
    void ResetTables();

    AnimationParams Params;
    FloatTransition Weight;
    uint32_t StateFlags = 0;
    float Progress = 0.0f;
    AnimationTransform* TransformationBuffer = nullptr;  // one per bound curve
    const GameTimer* Timer = nullptr;
    uint8_t CurveIDToNodeID[255];
    uint8_t NodeIDToCurveID[255];
};
