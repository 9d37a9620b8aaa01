// The animation interface of MeshEntity: starting named animations of the
// animation template on nodes of the animation tree, stopping them and the
// node-wise setters; the AnimationParams record.
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ResourceAnimation.h"

// ---------------------------------------------------------------------------
// AnimationParams

AnimationParams::AnimationParams() = default;

AnimationParams::AnimationParams(const AnimationParams& other) { *this = other; }

AnimationParams& AnimationParams::operator=(const AnimationParams& other)
{
    if (this == &other)
        return *this;
    Flags = other.Flags;
    Id = other.Id;
    AnimationIndex = other.AnimationIndex;
    GroupMask = other.GroupMask;
    AttackTime = other.AttackTime;
    AutoFinishTime = other.AutoFinishTime;
    OverrideProgress = other.OverrideProgress;
    SpeedMultiplier = other.SpeedMultiplier;
    DesiredMovementSpeed = other.DesiredMovementSpeed;
    StartTimeOffset = other.StartTimeOffset;
    StartProgress = other.StartProgress;
    SyncMask = other.SyncMask;
    TargetingModeIndex = other.TargetingModeIndex;
    CallbackObject = other.CallbackObject;
    WeightFactor = other.WeightFactor;
    DynArray<NamedAnimationParams>* nested =
        other.NestedParams ? new DynArray<NamedAnimationParams>(*other.NestedParams) : nullptr;
    delete NestedParams;
    NestedParams = nested;
    NestedIndex = other.NestedIndex;
    return *this;
}

AnimationParams::~AnimationParams() { delete NestedParams; }

void AnimationParams::LoadDefaults()
{
    const float desired = DesiredMovementSpeed;
    const int32_t syncMask = SyncMask;
    DynArray<NamedAnimationParams>* nested = NestedParams;
    NestedParams = nullptr;
    *this = AnimationParams();
    DesiredMovementSpeed = desired;
    SyncMask = syncMask;
    NestedParams = nested;
}

const AnimationParams& AnimationParams::GetDefault()
{
    static const AnimationParams defaults;
    return defaults;
}

// ---------------------------------------------------------------------------
// MeshEntity

void MeshEntity::ResetAnimationTags()
{
    AnimationTags.Resize(0);
    if (const MeshTemplate* meshTemplate = GetMeshTemplate())
        AnimationTags.Append(meshTemplate->BaseAnimationsTags);
}

int32_t MeshEntity::FindAnimationIndex(const char* name) const
{
    if (!AnimationTemplate || !name)
        return -1;
    return AnimationTemplate->FindAnimation(name, AnimationPreset.GetText());
}

bool MeshEntity::StartAnimation(const char* nodeName, const char* animationName, const AnimationParams* params)
{
    const int32_t index = FindAnimationIndex(animationName);
    if (index >= 0)
        return StartAnimationOnNode(nodeName, index, params);
    if (params && (params->Flags & ANIMFLAG_QUIET))
        return false;
    GameConsole::PrintError(2, "Animation %s not found in %s", animationName ? animationName : "",
                            AnimationTemplate && AnimationTemplate->GetName() ? AnimationTemplate->GetName() : "");
    return false;
}

bool MeshEntity::StartAnimationOnNode(const char* nodeName, int32_t index, const AnimationParams* params)
{
    if (!AnimationTemplate || index < 0 || index >= AnimationTemplate->GetOverlayIndexEnd())
        return false;
    const MeshTemplateAnimationPreset setup = AnimationTemplate->BuildAnimationSetup(index, AnimationTags);
    ResourceAnimation* resource = setup.GetLoadedAnimation();
    if (setup.FileName.IsEmpty() || !resource)
        return false;
    if (!resource->__IsLoaded())
        resource->EnsureLoaded(false);
    // An animation without a playable length is not started.
    const float endOffset = float(setup.RemovedFrames) / 30.0f;
    if (!(setup.Time > 0.0f) || !(setup.Time - endOffset > 0.0f))
        return false;

    AnimationParams record = params ? *params : AnimationParams::GetDefault();
    if (params && setup.ThreeCycle)
        record.Flags |= ANIMFLAG_OVERLAYMARK;
    if (record.Id == -1)
        record.Id = index;
    record.AnimationIndex = index;

    MeshTemplate* meshTemplate = GetMeshTemplate();
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    const NameString node(nodeName);
    if ((record.Flags & (ANIMFLAG_IGNORESAMEINDEX | ANIMFLAG_IGNORESAME | ANIMFLAG_IGNORESAMEGROUP)) &&
        HierarchyState && hierarchy)
    {
        const int32_t treeNode = hierarchy->FindTreeNode(node);
        if (treeNode >= 0 && HierarchyState->ReuseMatchingAnimation(hierarchy, treeNode, record))
            return true;
    }
    // Sync starts belong to the full animation interface: the new animation
    // starts at its own start time.
    auto* animation = new CurveAnimation(resource, record, AnimationTemplate, index, &setup.Frames, setup.Time,
                                         setup.MovementSpeed, endOffset, setup.Cooldown);
    animation->SetName(setup.Name);
    if (!HierarchyState || !hierarchy || !meshTemplate)
    {
        delete animation;
        return false;
    }
    if (!HierarchyState->StartAnimation(hierarchy, node, animation, meshTemplate->XSIAnimationScale,
                                        meshTemplate->XSIAnimationHierarchyTranslationScale))
    {
        GameConsole::PrintWarning(2, "Cannot start animation because the node %s cannot be found",
                                  nodeName ? nodeName : "");
        delete animation;
        return false;
    }
    return true;
}

void MeshEntity::StopAnimation(const char* nodeName, int32_t id, float blendTime)
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    if (!HierarchyState || !hierarchy)
        return;
    const int32_t treeNode = hierarchy->FindTreeNode(NameString(nodeName));
    if (treeNode >= 0)
        HierarchyState->StopAnimation(hierarchy, treeNode, id, blendTime);
}

void MeshEntity::StopAllAnimations(const char* nodeName, float blendTime)
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    if (!HierarchyState || !hierarchy)
        return;
    const int32_t treeNode = hierarchy->FindTreeNode(NameString(nodeName));
    if (treeNode >= 0)
        HierarchyState->StopAllAnimations(hierarchy, treeNode, 0, blendTime);
}

bool MeshEntity::SetAnimationProgress(const char* nodeName, int32_t id, float value)
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    const int32_t treeNode = hierarchy && HierarchyState ? hierarchy->FindTreeNode(NameString(nodeName)) : -1;
    if (treeNode < 0)
        return false;
    HierarchyState->SetProgress(treeNode, id, value);
    return true;
}

bool MeshEntity::SetAnimationSpeedMultiplier(const char* nodeName, int32_t id, float value)
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    const int32_t treeNode = hierarchy && HierarchyState ? hierarchy->FindTreeNode(NameString(nodeName)) : -1;
    if (treeNode < 0)
        return false;
    HierarchyState->SetSpeedMultiplier(treeNode, id, value);
    return true;
}

float MeshEntity::GetNodeAnimationProgress(int32_t id) const
{
    return HierarchyState ? HierarchyState->GetAnimationProgress(id) : -1.0f;
}
