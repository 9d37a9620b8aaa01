// MeshHierarchyState: the animation state of one instance over a
// MeshHierarchy: the running animations of every animation-tree node, the
// root-motion bookkeeping and the skinning matrices the evaluation writes
// (three rows of four floats per bone). A MeshEntity owns one; effect meshes
// make their own without owner. The state holds no pointer to the hierarchy:
// every operation that needs it is given it. AnimationEvaluationContext is
// the one scratch space every evaluation shares. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Meshes/BaseAnimation.h"

class Entity;
class MeshEntity;
class MeshHierarchy;
class MeshTemplate;

struct AnimationTargetingSelection
{
    int32_t HorizontalRange = 3;  // 2 left, 3 right
    int32_t VerticalRange = 0;    // 1 down, 0 up
    float HorizontalWeight = 0.0f;
    float VerticalWeight = 0.0f;
};

struct ActiveAnimationEntry
{
    BaseAnimation* Animation;
    int32_t TreeNode;
    float Weight;
    bool Active;
};

// Scratch of one evaluation; one instance for the whole program.
struct AnimationEvaluationContext
{
    AnimationEvaluationContext();
    ~AnimationEvaluationContext();
    AnimationEvaluationContext(const AnimationEvaluationContext&) = delete;
    AnimationEvaluationContext& operator=(const AnimationEvaluationContext&) = delete;

    DynArray<ActiveAnimationEntry> ActiveAnimations;
    Matrix WorldMatrix = Matrix::ONE;
    Matrix RootMotionMatrix = Matrix::ONE;
    const MeshHierarchy* Hierarchy = nullptr;
    int32_t VisitCount = 0;
    float RootScale = 1.0f;
    float HierarchyTranslationScale = 1.0f;
    const MeshTemplate* AnimationTemplate = nullptr;
    const MeshTemplate* EntityTemplate = nullptr;
    AnimationTargetingSelection TargetingSelection;
    Matrix* ModelMatrices = nullptr;  // 256, slot 255 the identity
    // Set while an evaluation runs: evaluations never nest.
    bool Running = false;
};

extern AnimationEvaluationContext gAnimationEvaluationContext;

// One entity mounted on a node: placed at Offset × the node's model
// transform × the world matrix after every evaluation.
struct MountRecord
{
    typedef void DynArrayClassElementTag;
    Matrix Offset;
    SafePointer<::Entity> Entity;
    int32_t NodeIndex;
    int32_t FaceCameraMode;  // 0: a plain mount
};

class MeshHierarchyState
{
public:
    MeshHierarchyState(uint32_t nodeCount, uint32_t boneCount, int32_t animationTreeSize, MeshEntity* owner);
    // Unmounts every mounted entity, deletes every animation (no
    // notifications) and the bone matrices.
    ~MeshHierarchyState();
    MeshHierarchyState(const MeshHierarchyState&) = delete;
    MeshHierarchyState& operator=(const MeshHierarchyState&) = delete;

    // Deletes the state now, or, while it is being evaluated, at the end of
    // that evaluation.
    void Release();

    // Binds the animation to the tree node of that name and appends it to
    // its list (fading out the animations of other groups), then sets up its
    // drives. False (the caller keeps and deletes the animation) when the
    // node is missing or the animation cannot play. A start asked for while
    // the state is being evaluated joins the list when that evaluation ends.
    bool StartAnimation(const MeshHierarchy* hierarchy, const NameString& treeNodeName, BaseAnimation* animation,
                        float rootScale, float hierarchyTranslationScale);
    // True when a running animation of the node matched the parameters and
    // was updated (or brought back) instead of a new start.
    bool ReuseMatchingAnimation(const MeshHierarchy* hierarchy, int32_t treeNode, const AnimationParams& params);
    void StopAnimation(const MeshHierarchy* hierarchy, int32_t treeNode, int32_t id, float blendTime);
    void StopAllAnimations(const MeshHierarchy* hierarchy, int32_t treeNode, int32_t keepMask, float blendTime);
    void SetSpeedMultiplier(int32_t treeNode, int32_t id, float value);
    void SetClock(int32_t treeNode, int32_t id, uint32_t flags);
    void SetProgress(int32_t treeNode, int32_t id, float value);
    void ToggleBackwards(int32_t treeNode, int32_t id);
    int32_t QueryAnimationState(int32_t treeNode, int32_t id, int32_t mask) const;
    float GetGroupProgress(int32_t treeNode, int32_t mask) const;
    void DisableDrives(const MeshHierarchy* hierarchy, int32_t treeNode, bool alsoRotation);
    // Ends the animation's active drives, lowering the counts.
    void ReleaseDrives(const MeshHierarchy* hierarchy, BaseAnimation* animation);
    float GetAnimationProgress(int32_t id) const;
    uint32_t GetAnimationFlags(int32_t id) const;
    void SetRootAnimationProgress(float value);
    // The owner's next chained entry on "root"; false without an owner.
    bool StartNextChainedAnimation(AnimationParams& params);
    void SetReferenceEntity(Entity* entity, const Matrix& matrix);
    void SetTargetingAngles(float horizontal, float vertical)
    {
        TargetingAngles[0] = horizontal;
        TargetingAngles[1] = vertical;
    }
    void SetBoneCount(uint32_t count) { BoneCount = count <= BoneCapacity ? count : BoneCapacity; }
    // Forces the next evaluation to run.
    void Invalidate()
    {
        LastSystemTick = LastGameTick = 0;
        ForceEvaluation = true;
    }
    // A state evaluated off the game thread (an effect's mesh on the render
    // thread) runs every evaluation it is asked for and reads neither the
    // system nor the game clock's frame, which the game thread advances.
    void SetEvaluatedEveryCall(bool every) { EvaluatedEveryCall = every; }

    // ---- Mounts. An entity is mounted here at most once and carries the
    // mounted mark meanwhile. False, with the error on channel 2, for a
    // negative index, an entity already mounted or a name the hierarchy
    // lacks; on success the next evaluation places the entity.
    bool MountEntity(int32_t nodeIndex, Entity* entity, const Matrix& offset, int32_t faceCameraMode);
    bool MountEntityByName(const MeshHierarchy* hierarchy, const NameString& nodeName, Entity* entity,
                           const Matrix& offset, int32_t faceCameraMode);
    // Drops the entity's record and its mark (an entity not mounted here is
    // ignored); null unmounts every entity.
    void UnmountEntity(Entity* entity);
    // Every record of that entity gets the offset.
    void SetMountOffset(const Entity* entity, const Matrix& offset);
    // Places every live mounted entity from the evaluation's model matrices;
    // the records of destroyed entities go (the last record takes the place).
    void UpdateMounts(const Matrix* modelMatrices, const Matrix& world);
    const DynArray<MountRecord>& GetMounts() const { return Mounts; }

    // The evaluation (MeshHierarchyStateAnimationTreeEvaluation.cpp): once
    // per clock tick, the running animations into bone matrices. `world`
    // defaults to the owner's world matrix (the identity without owner).
    void Evaluate(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy, const Matrix* world,
                  float rootScale, float hierarchyTranslationScale);

    // The node's model-space transform after an evaluation run now: a node
    // asked for the first time is kept and refreshed by every later
    // evaluation. The identity for a negative index; during an evaluation,
    // the transform of the last one.
    Matrix GetNodeTransform(int32_t node, AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                            float rootScale, float hierarchyTranslationScale);
    int32_t GetRequestedNodeCount() const { return RequestedNodes.Size(); }
    // The first animation of tree node 0 that is alive and not fading out;
    // false (nothing written) when there is none.
    struct RootAnimationInfo
    {
        int32_t AnimationIndex;
        bool Loop;
        float Progress;
        float AttackTime;
    };
    bool GetRootAnimationInfo(RootAnimationInfo& info) const;

    uint32_t GetBoneCount() const { return BoneCount; }
    uint32_t GetBoneCapacity() const { return BoneCapacity; }
    const float* GetBoneMatrices() const { return BoneMatrices; }
    int32_t GetAnimationTreeSize() const { return AnimationTreeSize; }
    const DynArray<SafePointer<BaseAnimation>>& GetNodeAnimations(int32_t treeNode) const { return NodeAnimations[treeNode]; }
    MeshEntity* GetOwner() const { return Owner; }
    float GetMovementSpeed() const { return MovementSpeed; }
    int32_t GetPositionDriveCount() const { return PostionDriveEnabledAnimationCount; }
    int32_t GetRotationDriveCount() const { return RotationDriveEnabledAnimationCount; }
    const Matrix& GetDriveBaseMatrix() const { return DriveBaseMatrix; }
    bool IsEvaluating() const { return Evaluating; }
    // Counts evaluations that ran (tests and profiling).
    uint32_t GetEvaluationCount() const { return EvaluationCount; }

    // The collision positions skinned on the CPU (x, y, z per vertex, in the
    // animation buffer) and the buffer generation they were made in; they
    // are valid only while the buffer is in that generation.
    const float* SkinnedCollisionVertices = nullptr;
    uint32_t SkinnedCollisionGeneration = 0;

private:
    bool CheckTreeNode(int32_t treeNode) const;
    void AddAnimationToNode(DynArray<SafePointer<BaseAnimation>>& list, BaseAnimation* animation);
    void SetupDrive(const MeshHierarchy* hierarchy, BaseAnimation* animation, float rootScale,
                    float hierarchyTranslationScale);
    void StartBoundAnimation(const MeshHierarchy* hierarchy, int32_t treeNode, BaseAnimation* animation,
                             float rootScale, float hierarchyTranslationScale);
    // The first animation of tree node 0 with that id that is alive and not
    // fading out.
    BaseAnimation* FindRootAnimation(int32_t id) const;
    const Matrix& GetDriveTargetWorld() const;
    Entity* GetDriveTarget() const;

    // Every requested node's record from the evaluation's model matrices.
    void UpdateRequestedNodes(const AnimationEvaluationContext& context, const MeshHierarchy* hierarchy);

    // Evaluation steps.
    void EvaluateTreeNode(AnimationEvaluationContext& context, int32_t treeNode);
    void ComputeWeights(AnimationEvaluationContext& context, int32_t node);
    void EvaluateNodeRange(AnimationEvaluationContext& context, int32_t first, int32_t end);

    uint32_t BoneCount = 0;
    uint32_t BoneCapacity = 0;
    float* BoneMatrices = nullptr;  // 12 floats per bone
    Matrix DriveBaseMatrix = Matrix::ONE;
    Matrix ReferenceMatrix = Matrix::ONE;
    Matrix InverseReferenceMatrix = Matrix::ONE;
    int32_t PostionDriveEnabledAnimationCount = 0;
    int32_t RotationDriveEnabledAnimationCount = 0;
    MeshEntity* Owner = nullptr;
    SafePointer<Entity> ReferenceEntity;
    uint32_t LastSystemTick = 0;
    uint32_t LastGameTick = 0;
    int32_t AnimationTreeSize = 0;
    DynArray<SafePointer<BaseAnimation>>* NodeAnimations = nullptr;  // one per tree node
    float MovementSpeed = 0.0f;
    float TargetingAngles[2] = {0.0f, 0.0f};
    bool Evaluating = false;
    bool ForceEvaluation = true;
    bool EvaluatedEveryCall = false;
    bool ReleaseRequested = false;
    uint32_t EvaluationCount = 0;

    // Nodes whose transforms were asked for, sorted by node index.
    struct RequestedNodeRecord
    {
        typedef void DynArrayClassElementTag;
        Matrix Transform;
        int32_t NodeIndex;
    };
    DynArray<RequestedNodeRecord> RequestedNodes;

    // Starts asked for during an evaluation.
    struct PendingStart
    {
        typedef void DynArrayClassElementTag;
        int32_t TreeNode;
        BaseAnimation* Animation;
        float RootScale;
        float HierarchyTranslationScale;
    };
    DynArray<PendingStart> PendingStarts;
    DynArray<MountRecord> Mounts;
};
