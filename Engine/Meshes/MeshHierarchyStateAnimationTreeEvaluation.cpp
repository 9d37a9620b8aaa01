// The evaluation of a MeshHierarchyState: the running animations of the
// animation tree, deeper tree nodes over their ancestors, blended into
// model-space node transforms and one skinning matrix per bone; then root
// motion moves the entity.
#include <cmath>

#include "Core/Memory.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"

// Constructing this object allocates its matrices during static initialisation and its destructor
// frees them at exit. Since every evaluation can share it, ModelMatrices holds the pose of
// whichever state was evaluated last, and callers must copy what they want to keep.
AnimationEvaluationContext gAnimationEvaluationContext;

AnimationEvaluationContext::AnimationEvaluationContext()
{
    ModelMatrices = new Matrix[MeshHierarchy::MAX_HIERARCHY_MATRICES_COUNT];
}

AnimationEvaluationContext::~AnimationEvaluationContext() { delete[] ModelMatrices; }

// Runs one evaluation in a fixed order: fill the shared context, walk the animation tree from node
// 0, apply root motion to the drive target, place the mounts, copy the requested node transforms,
// and only then start what the callbacks queued. Mounts and requested nodes must come before the
// context is given up, because they read its ModelMatrices.
void MeshHierarchyState::Evaluate(AnimationEvaluationContext& context, const MeshHierarchy* hierarchy,
                                  const Matrix* world, float rootScale, float hierarchyTranslationScale)
{
    if (!BR_CHECK(!context.Running && "nested animation evaluation") || !hierarchy)
        return;
    // Repeated calls within one tick are cheap: the work is skipped while both the system frame
    // and the game frame are those of the last run. Either counter moving is enough to evaluate
    // again, and ForceEvaluation overrides the test once.
    if (!EvaluatedEveryCall)
    {
        const uint32_t systemTick = static_cast<uint32_t>(gEngineTimer.GetSystemFrame());
        const uint32_t gameTick = gGame.GameTimer.GetCurrentFrame();
        if (!ForceEvaluation && systemTick == LastSystemTick && gameTick == LastGameTick)
            return;
        LastSystemTick = systemTick;
        LastGameTick = gameTick;
    }
    ForceEvaluation = false;
    // BoneMatrices and NodeAnimations are sized by the state, not by the hierarchy, so a hierarchy
    // of another shape would be evaluated against the wrong arrays. The tick is already recorded
    // here, so a refused call is not retried within the same tick unless the state is invalidated.
    if (!BR_CHECK(BoneCount == hierarchy->GetBoneCount()) ||
        !BR_CHECK(AnimationTreeSize == hierarchy->GetAnimationTreeSize()))
        return;
    ++EvaluationCount;

    context.Running = true;
    Evaluating = true;
    context.ActiveAnimations.Resize(0);
    context.VisitCount = 0;
    context.RootMotionMatrix = Matrix::ONE;
    const Entity* ownerEntity = Owner;
    context.WorldMatrix = world ? *world : (ownerEntity ? ownerEntity->GetGlobalLocationMatrix() : Matrix::ONE);
    context.Hierarchy = hierarchy;
    context.RootScale = rootScale;
    context.HierarchyTranslationScale = hierarchyTranslationScale;
    context.AnimationTemplate = Owner ? Owner->GetAnimationTemplate() : nullptr;
    context.EntityTemplate = Owner ? Owner->GetMeshTemplate() : nullptr;
    // The sign of an angle picks the direction and its size the strength, with 90 degrees as full
    // weight. A horizontal angle of -45 gives range 2 with weight 0.5. The weight is not clamped,
    // so 135 degrees gives 1.5.
    context.TargetingSelection.HorizontalRange = TargetingAngles[0] < 0.0f ? 2 : 3;
    context.TargetingSelection.VerticalRange = TargetingAngles[1] < 0.0f ? 1 : 0;
    context.TargetingSelection.HorizontalWeight = std::fabs(TargetingAngles[0]) / 90.0f;
    context.TargetingSelection.VerticalWeight = std::fabs(TargetingAngles[1]) / 90.0f;
    // Root nodes carry parent 255 and read this slot as their parent matrix, so it is set again
    // before each walk.
    context.ModelMatrices[255] = Matrix::ONE;

    if (AnimationTreeSize > 0)
        EvaluateTreeNode(context, 0);

    if (PostionDriveEnabledAnimationCount + RotationDriveEnabledAnimationCount != 0)
    {
        if (Entity* target = GetDriveTarget())
        {
            // Starting from the target's present matrix keeps what is not driven: a position drive
            // replaces the translation row alone, and a rotation drive replaces the three axis
            // rows alone.
            Matrix w = target->GetGlobalLocationMatrix();
            Matrix m;
            m.Mul(context.RootMotionMatrix, InverseReferenceMatrix);
            m.Mul(DriveBaseMatrix, m);
            if (PostionDriveEnabledAnimationCount)
                w.v[3] = m.v[3];
            if (RotationDriveEnabledAnimationCount)
            {
                w.v[0] = m.v[0];
                w.v[1] = m.v[1];
                w.v[2] = m.v[2];
            }
            target->SetGlobalLocationMatrix(w);
            // The mounts are placed with this matrix further down. Without the update they would
            // trail the owner by the motion just applied, and a world matrix passed in by the
            // caller gives way to it as well.
            if (target == ownerEntity)
                context.WorldMatrix = w;
        }
    }
    // Each EvaluateTreeNode call cuts the stack back to the size it found, so it must be empty
    // once the walk is over.
    BR_ASSERT(context.ActiveAnimations.Size() == 0);
    context.ActiveAnimations.Resize(0);
    UpdateMounts(context.ModelMatrices, context.WorldMatrix);
    UpdateRequestedNodes(context, hierarchy);
    // Both flags drop before the queued starts are handled, so those starts run outside the
    // evaluation.
    context.Running = false;
    Evaluating = false;

    // Starts asked for by the animations' callbacks join their lists now.
    for (int i = 0; i < PendingStarts.Size(); ++i)
    {
        // A copy, so the values survive if the array is changed while the animation starts.
        const PendingStart pending = PendingStarts[i];
        StartBoundAnimation(hierarchy, pending.TreeNode, pending.Animation, pending.RootScale,
                            pending.HierarchyTranslationScale);
    }
    PendingStarts.Resize(0);
    // This must stay the last statement, as no member may be touched after it.
    if (ReleaseRequested)
        delete this;
}

// Updates the animations of one tree node, pushes those with weight on the shared stack, and
// evaluates the node's range of hierarchy nodes with each child's range handed to the child. While
// a child runs, its ancestors' entries lie below its own on the stack, which is how ComputeWeights
// lets the deeper node take precedence.
void MeshHierarchyState::EvaluateTreeNode(AnimationEvaluationContext& context, int32_t treeNode)
{
    const MeshHierarchy* hierarchy = context.Hierarchy;
    const AnimationTreeNode& node = hierarchy->GetAnimationTree()[treeNode];
    // Lists are taken by order of visit while the tree is read by treeNode. The two agree only if
    // the tree is numbered in the depth-first order of this walk, a parent first and then each
    // child with its whole subtree.
    const int32_t listIndex = context.VisitCount++;
    if (!BR_CHECK(listIndex < AnimationTreeSize))
        return;
    DynArray<SafePointer<BaseAnimation>>& list = NodeAnimations[listIndex];
    const int32_t stackSize = context.ActiveAnimations.Size();
    bool hasActive = false;
    bool hasProcedural = false;
    const DynArray<MeshTemplateTargetingMode>* modes =
        context.EntityTemplate ? &context.EntityTemplate->GetTargetingModes() : nullptr;

    // By index: an animation's callbacks may append to the list.
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseAnimation* a = list[i].Get();
        if (!a)
            continue;
        a->Update(context, hierarchy, this);
        const int32_t mode = a->GetParams().TargetingModeIndex;
        if (modes && mode >= 0 && mode < modes->Size())
            a->ApplyTargetingMode(context, (*modes)[mode]);
        // A stopping animation is removed only after its fade has ended. Its drives are released
        // first, so the drive counts are lowered while the animation still exists, and OnRemove
        // runs before the flag is cleared and the object deleted.
        if (a->CheckStateFlag(BAFLAG_STOPPING) && !a->IsWeightTransitionActive())
        {
            BR_ASSERT(a->CheckStateFlag(BAFLAG_USED));
            ReleaseDrives(hierarchy, a);
            a->OnRemove(context, hierarchy, this);
            a->ClearStateFlag(BAFLAG_USED);
            delete a;  // its list entry now reads null
        }
        else if (a->GetWeight() * a->GetParams().WeightFactor > 0.0f)
        {
            // An animation of zero weight is still updated and stays in its list, but it is kept
            // off the stack and takes no part in the blend.
            context.ActiveAnimations.Add(ActiveAnimationEntry{a, treeNode, 0.0f, false});
            hasActive = true;
            hasProcedural = hasProcedural || a->CheckStateFlag(BAFLAG_PROCEDURAL);
        }
    }
    if (hasActive)
        ComputeWeights(context, node.FirstNode);
    // Null entries go only after the update loop, whose indices would shift otherwise, and before
    // the speed loop, which uses each entry unchecked. Going backwards keeps the indices still to
    // visit valid.
    for (int i = list.Size() - 1; i >= 0; --i)
        if (!list[i].Get())
            list.Remove(i);

    if (treeNode == 0)
    {
        // The movement speed is the weighted mean over the animations of the top tree node.
        // Weights 0.25 and 0.75 with speeds 4 and 2 and multipliers of 1 give (1 + 1.5) / 1 = 2.5.
        // With almost no weight the division is skipped.
        float sum = 0.0f, weights = 0.0f;
        for (const SafePointer<BaseAnimation>& p : list)
        {
            const BaseAnimation* a = p.Get();
            const float wf = a->GetWeight() * a->GetParams().WeightFactor;
            sum += wf * a->GetMovementSpeed() * a->GetParams().SpeedMultiplier;
            weights += wf;
        }
        MovementSpeed = weights > 0.000001f ? sum / weights : sum;
    }

    const int32_t end = node.FirstNode + node.NodeCount;
    int32_t cursor = node.FirstNode;
    bool firstRange = true;
    auto evaluateRange = [&](int32_t from, int32_t to) {
        if (from >= to)
            return;
        // Weights are computed afresh for each range, because a child evaluated in between has
        // left the ancestors' entries reduced by its own coverage.
        ComputeWeights(context, from);
        // Procedural animations count only at the first hierarchy node of their tree node. That
        // node is evaluated alone, then the weights are recomputed without them for the rest of
        // the range.
        if (hasProcedural && firstRange)
        {
            EvaluateNodeRange(context, from, from + 1);
            ComputeWeights(context, from + 1);
            from += 1;
        }
        firstRange = false;
        EvaluateNodeRange(context, from, to);
    };
    const AnimationTreeNode* tree = hierarchy->GetAnimationTree();
    // The walk covers the gaps between children. If this node spans 0 to 10 and a child spans 3 to
    // 6, ends excluded, it evaluates 0 to 3, then the child, then 6 to 10.
    for (int32_t child = node.FirstChild; child >= 0 && child < AnimationTreeSize; child = tree[child].NextSibling)
    {
        const int32_t childFirst = tree[child].FirstNode;
        evaluateRange(cursor, childFirst < end ? childFirst : end);
        EvaluateTreeNode(context, child);
        const int32_t childEnd = childFirst + tree[child].NodeCount;
        if (childEnd > cursor)
            cursor = childEnd;
    }
    evaluateRange(cursor, end);
    context.ActiveAnimations.Resize(stackSize);
}

void MeshHierarchyState::ComputeWeights(AnimationEvaluationContext& context, int32_t node)
{
    const AnimationTreeNode* tree = context.Hierarchy->GetAnimationTree();
    float coverage = 1.0f;
    int i = context.ActiveAnimations.Size() - 1;
    while (i >= 0)
    {
        const int32_t group = context.ActiveAnimations[i].TreeNode;
        float sum = 0.0f;
        for (; i >= 0 && context.ActiveAnimations[i].TreeNode == group; --i)
        {
            ActiveAnimationEntry& entry = context.ActiveAnimations[i];
            const BaseAnimation* a = entry.Animation;
            float w = a->GetWeight() * a->GetParams().WeightFactor;
            // With w at zero the entry also adds nothing to the group's sum, so it hides no
            // ancestor on nodes it does not animate.
            if (a->CheckStateFlag(BAFLAG_PROCEDURAL) && node != tree[group].FirstNode)
                w = 0.0f;
            entry.Weight = coverage * w;
            entry.Active = entry.Weight > 0.0f;
            sum += w;
        }
        const float rest = 1.0f - sum;
        coverage *= rest > 0.0f ? rest : 0.0f;
    }
}

// Parents must have lower indices than their children, since a node's model matrix is built from
// the parent's entry in ModelMatrices, written earlier in the same walk.
void MeshHierarchyState::EvaluateNodeRange(AnimationEvaluationContext& context, int32_t first, int32_t end)
{
    const MeshHierarchy* hierarchy = context.Hierarchy;
    const int32_t nodeCount = int32_t(hierarchy->GetNodeCount());
    if (end > nodeCount)
        end = nodeCount;
    const int entryCount = context.ActiveAnimations.Size();
    for (int32_t j = first < 0 ? 0 : first; j < end; ++j)
    {
        const HierarchyNode& node = hierarchy->GetNode(uint32_t(j));
        const Matrix& r = hierarchy->GetNodeMatrix(uint32_t(j));
        const Matrix& parent = context.ModelMatrices[node.Parent < 255 ? node.Parent : 255];
        Matrix& model = context.ModelMatrices[j];
        Quaternion rotation;
        Vector position, scale;
        // On a node with this flag the curve goes into RootMotionMatrix instead of the pose. Each
        // driving animation that has a curve here overwrites the matrix, so the last one on the
        // stack decides. The node itself keeps its rest transform, otherwise the movement would
        // show in the mesh and in the entity.
        if (node.Flags & 1)
        {
            int e = 0;
            while (e < entryCount && !context.ActiveAnimations[e].Active)
                ++e;
            for (; e < entryCount; ++e)
            {
                const BaseAnimation* a = context.ActiveAnimations[e].Animation;
                if (!a->CheckStateFlag(BAFLAG_POSITIONDRIVEACTIVE | BAFLAG_ROTATIONDRIVEACTIVE) ||
                    !a->GetCurveTransform(uint32_t(j), rotation, position, scale))
                    continue;
                position = r.RowTimes(position);
                Matrix l;
                l.LoadQuaternionTranslationScale(rotation, position, scale);
                context.RootMotionMatrix.Mul(a->RootMotionReference, l);
            }
            model.Mul(parent, r);
        }
        else
        {
            bool contributed = false;
            float total = 0.0f;
            Quaternion blendRotation;
            Vector blendPosition, blendScale;
            for (int e = 0; e < entryCount; ++e)
            {
                const ActiveAnimationEntry& entry = context.ActiveAnimations[e];
                if (!entry.Active || !entry.Animation->GetCurveTransform(uint32_t(j), rotation, position, scale))
                    continue;
                if (!contributed)
                {
                    blendRotation = rotation;
                    blendPosition = position;
                    blendScale = scale;
                    total = entry.Weight;
                    contributed = true;
                    continue;
                }
                // Folding entries in one by one with t = weight / running total gives each its
                // proper share of position and scale. For weights 0.5, 0.25 and 0.25, t is 1/3 and
                // then 1/4, which leaves 0.5, 0.25 and 0.25. An animation without a curve for this
                // node drops out, and the others fill its share.
                total += entry.Weight;
                const float t = total > 0.0f ? entry.Weight / total : 0.0f;
                blendRotation.Slerp(blendRotation, rotation, t);
                blendPosition = Vector(blendPosition.x * (1.0f - t) + position.x * t,
                                       blendPosition.y * (1.0f - t) + position.y * t,
                                       blendPosition.z * (1.0f - t) + position.z * t,
                                       blendPosition.w * (1.0f - t) + position.w * t);
                blendScale = Vector(blendScale.x * (1.0f - t) + scale.x * t, blendScale.y * (1.0f - t) + scale.y * t,
                                    blendScale.z * (1.0f - t) + scale.z * t, blendScale.w * (1.0f - t) + scale.w * t);
            }
            if (contributed)
            {
                Matrix s;
                s.LoadQuaternionTranslationScale(blendRotation, blendPosition, blendScale);
                Matrix local;
                local.Mul(r, s);
                model.Mul(parent, local);
            }
            else
                model.Mul(parent, r);
        }
        // The capacity test protects the buffer, which holds 12 floats per bone: bone 2 starts at
        // float 24. Nodes whose index fails a test get a model matrix but no skinning matrix.
        if (node.BoneIndex < 128 && node.BoneIndex < BoneCapacity && node.BoneIndex < hierarchy->GetBoneCount())
        {
            Matrix skin;
            skin.Mul(model, hierarchy->GetBoneOffsetMatrix(node.BoneIndex));
            skin.Store3x4Transposed(BoneMatrices + size_t(node.BoneIndex) * 12);
        }
    }
}

void MeshHierarchyState::UpdateRequestedNodes(const AnimationEvaluationContext& context, const MeshHierarchy* hierarchy)
{
    for (RequestedNodeRecord& record : RequestedNodes)
    {
        const int32_t node = record.NodeIndex;
        if (node < 0 || uint32_t(node) >= hierarchy->GetNodeCount())
            record.Transform = Matrix::ONE;
        else if (AnimationTreeSize > 0)
            record.Transform = context.ModelMatrices[node];
        else
            // Without a tree nothing was evaluated: the rest pose.
            record.Transform = hierarchy->GetNodeModelMatrix(node);
    }
}

// Finds the node's record by binary search and evaluates the state so the record is fresh. If this
// tick was already evaluated, the record from that run is returned unchanged.
Matrix MeshHierarchyState::GetNodeTransform(int32_t node, AnimationEvaluationContext& context,
                                            const MeshHierarchy* hierarchy, float rootScale,
                                            float hierarchyTranslationScale)
{
    if (node < 0 || !hierarchy)
        return Matrix::ONE;
    int lo = 0, hi = RequestedNodes.Size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (RequestedNodes[mid].NodeIndex < node)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Inserting at the lower bound keeps the records sorted for the next search. The state is
    // invalidated because an evaluation already done this tick did not fill the new record, which
    // would stay the identity.
    if (lo == RequestedNodes.Size() || RequestedNodes[lo].NodeIndex != node)
    {
        RequestedNodeRecord record;
        record.Transform = Matrix::ONE;
        record.NodeIndex = node;
        RequestedNodes.Insert(lo, record);
        Invalidate();
    }
    // Asked for by a callback of a running evaluation: evaluations do not
    // nest, the last evaluation's transform stands.
    if (!context.Running)
        Evaluate(context, hierarchy, nullptr, rootScale, hierarchyTranslationScale);
    return RequestedNodes[lo].Transform;
}
