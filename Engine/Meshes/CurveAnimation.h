// CurveAnimation: the running animation that plays an animation file (a
// ResourceAnimation). It advances its own time on one of the game's clocks,
// loops or finishes (fading out by itself with ANIMFLAG_AUTOFINISH), sends
// the finishing and cooldown notifications, fires the template animation's
// frame events (item actions and sounds) and samples the quantised keys of
// every bound curve into the node transforms the tree evaluation blends.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Meshes/BaseAnimation.h"
#include "Engine/Meshes/MeshTemplateAnimation.h"
#include "Engine/Meshes/XSIFileAnimation.h"

class MeshEntity;
class MeshTemplate;
class ResourceAnimation;

class CurveAnimation : public BaseAnimation
{
public:
    // Takes one reference of the resource and one entity reference of the
    // template (both may be null). Mesh effects pass no template, their
    // length only and zero for the other numbers.
    CurveAnimation(ResourceAnimation* resource, const AnimationParams& params, MeshTemplate* meshTemplate,
                   int32_t animationIndex, const DynArray<MeshTemplateAnimationFrameData>* events, float length,
                   float movementSpeed, float endTimeOffset, float cooldownPoint);
    ~CurveAnimation() override;

    void Bind(const MeshHierarchy* hierarchy, int32_t treeNodeIndex, int32_t hierarchyIndex) override;
    void Update(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy, MeshHierarchyState* state) override;
    void ApplyTargetingMode(AnimationEvaluationContext& context, const MeshTemplateTargetingMode& mode) override;
    void GetEndPose(const NameString& nodeName, Quaternion& rotation, Vector& position, Vector& scale) const override;
    void UpdateParams(const AnimationParams& params) override;
    float GetMovementSpeed() const override { return MovementSpeed; }
    // Applies the hide-type item events still ahead, so no item stays shown
    // after an interrupted animation.
    void OnRemove(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                  MeshHierarchyState* state) override;
    // A positive length with a positive playable part.
    bool IsPlayable() const override { return Length > 0.0f && Length - AnimationEndTimeOffset > 0.0f; }

    void SetName(const NameString& name) { Name = name; }
    const NameString& GetName() const { return Name; }
    float GetTime() const { return Time; }
    float GetLength() const { return Length; }
    int32_t GetAnimationIndex() const { return AnimationIndex; }
    ResourceAnimation* GetResource() const { return AnimationResource; }
    // Number of curves matched to hierarchy nodes by Bind.
    int32_t GetBoundCurveCount() const { return BoundCurveCount; }
    const AnimationTransform* GetTransforms() const { return TransformationBuffer; }
    // Sounds started by sound events that follow the weight.
    int32_t GetFollowingSoundCount() const { return Sounds.Size(); }

    // The action a frame event applies when played backwards.
    static uint32_t MirrorItemAction(uint32_t action);

private:
    struct PlayingSound
    {
        uint32_t Id;
        float BaseVolume;
    };

    // Fires the frame events passed between progress `p0` and Progress.
    void FireItemEvents(MeshEntity* entity, bool stopping, float p0);
    void FireSoundEvents(MeshEntity* entity, bool stopping, float p0);
    void PlaySoundEvent(MeshEntity* entity, const MeshTemplateAnimationFrameData& event);
    void DeriveSpeed();
    // Samples every bound curve at Progress.
    void SampleKeys(const AnimationEvaluationContext& context, const MeshHierarchy* hierarchy);

    uint16_t* KeyHintTable = nullptr;  // three per bound curve
    uint8_t* BoundCurves = nullptr;    // resource curve index of each bound curve
    int32_t BoundCurveCount = 0;
    ResourceAnimation* AnimationResource = nullptr;
    float Length = 0.0f;
    float MovementSpeed = 0.0f;
    float Time = 0.0f;
    float AnimationEndTimeOffset = 0.0f;
    float CooldownPoint = 0.0f;
    MeshTemplate* Template = nullptr;
    int32_t AnimationIndex = -1;
    DynArray<MeshTemplateAnimationFrameData> Events;
    NameString Name;
    DynArray<PlayingSound> Sounds;
    float LastSoundWeight = 0.0f;
};

// One channel of a curve sampled at a progress, for the curve animation and
// its tests: `keys` are the channel's `count` keys, `bounds` the channel's
// box. `hint` keeps the last key found. Rotations rebuild w and slerp; other
// channels blend linearly, w holding the blended key time.
enum : int32_t
{
    ANIMCHANNEL_ROTATION = 0,
    ANIMCHANNEL_POSITION = 1,
    ANIMCHANNEL_SCALE = 2,
};
Vector SampleAnimationChannel(const AnimationKey* keys, uint32_t count, const AnimationBounds& bounds, int32_t channel,
                              float progress, bool loop, uint16_t* hint);
// The quantised key time of a progress in a channel's time bounds.
int32_t QuantiseAnimationTime(float progress, const AnimationBounds& bounds);
