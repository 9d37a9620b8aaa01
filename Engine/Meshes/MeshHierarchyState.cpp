/*
 * Keeps the changing state of one animated skeleton: a list of running animations per animation
 * tree node, the counters of animations that drive an entity, and the entities mounted on nodes.
 * StartAnimation binds an animation and either queues it while Evaluating is set or passes it to
 * StartBoundAnimation, which adds it to its list and sets up its drive. Most other animation calls
 * pick a list by tree node and filter it by id or group mask. UpdateMounts takes finished model
 * matrices and places the mounted entities, dropping records whose entity is gone.
 */
#include "Engine/Meshes/MeshHierarchyState.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/Entity.h"

namespace
{
// The animations of a list that match an id (-1: every one).
bool MatchesId(const BaseAnimation* a, int32_t id) { return a && (id == -1 || a->GetParams().Id == id); }
}  // namespace

MeshHierarchyState::MeshHierarchyState(uint32_t nodeCount, uint32_t boneCount, int32_t animationTreeSize,
                                       MeshEntity* owner)
    : BoneCount(boneCount), BoneCapacity(boneCount), Owner(owner), AnimationTreeSize(animationTreeSize)
{
    (void)nodeCount;
    // Each bone takes 12 floats, a 3x4 matrix, so bone 3 starts at float 36. All start as
    // identity, so the buffer never holds uninitialised values.
    if (BoneCapacity)
    {
        BoneMatrices = new float[size_t(BoneCapacity) * 12];
        for (uint32_t b = 0; b < BoneCapacity; ++b)
            Matrix::ONE.Store3x4Transposed(BoneMatrices + size_t(b) * 12);
    }
    if (AnimationTreeSize > 0)
        NodeAnimations = new DynArray<SafePointer<BaseAnimation>>[AnimationTreeSize];
}

// Deletes the animations it holds, both those in the lists and those still pending. Pending ones
// never went through AddAnimationToNode, so they have no BAFLAG_USED to clear. Unmounting first
// lets the entities be mounted elsewhere later.
MeshHierarchyState::~MeshHierarchyState()
{
    BR_ASSERT(!Evaluating);
    UnmountEntity(nullptr);
    delete[] BoneMatrices;
    for (int32_t t = 0; t < AnimationTreeSize; ++t)
    {
        DynArray<SafePointer<BaseAnimation>>& list = NodeAnimations[t];
        for (int i = 0; i < list.Size(); ++i)
            if (BaseAnimation* a = list[i].Get())
            {
                BR_ASSERT(a->CheckStateFlag(BAFLAG_USED));
                a->ClearStateFlag(BAFLAG_USED);
                delete a;
            }
    }
    delete[] NodeAnimations;
    for (const PendingStart& pending : PendingStarts)
        delete pending.Animation;
}

// Outside an evaluation the object is gone when this returns, so the caller must not use it again.
// During one, the request is only recorded, because deleting now would pull the lists from under
// the running code.
void MeshHierarchyState::Release()
{
    if (Evaluating)
    {
        // The owner is going: the rest of the evaluation must not reach it.
        ReleaseRequested = true;
        Owner = nullptr;
    }
    else
        delete this;
}

// The bound is the tree size given to the constructor, which is the length of NodeAnimations; with
// no tree, every index fails.
bool MeshHierarchyState::CheckTreeNode(int32_t treeNode) const
{
    return BR_CHECK(treeNode >= 0 && treeNode < (int)AnimationTreeSize);
}

// On false the animation has not been bound or stored and stays with the caller. On true this
// object owns it, whether it was queued or started. The index is checked against AnimationTreeSize
// too, because the hierarchy passed in could have a larger tree than the one this state was made
// for.
bool MeshHierarchyState::StartAnimation(const MeshHierarchy* hierarchy, const NameString& treeNodeName,
                                        BaseAnimation* animation, float rootScale, float hierarchyTranslationScale)
{
    if (!hierarchy || !animation || !animation->IsPlayable())
        return false;
    const int32_t treeNode = hierarchy->FindTreeNode(treeNodeName);
    if (treeNode < 0 || treeNode >= AnimationTreeSize)
        return false;
    animation->Bind(hierarchy, treeNode, hierarchy->GetAnimationTree()[treeNode].FirstNode);
    if (Evaluating)
    {
        // A callback of the running evaluation asked for it: the node lists
        // take it once the evaluation is over.
        PendingStarts.Add(PendingStart{treeNode, animation, rootScale, hierarchyTranslationScale});
        return true;
    }
    StartBoundAnimation(hierarchy, treeNode, animation, rootScale, hierarchyTranslationScale);
    return true;
}

void MeshHierarchyState::StartBoundAnimation(const MeshHierarchy* hierarchy, int32_t treeNode,
                                             BaseAnimation* animation, float rootScale,
                                             float hierarchyTranslationScale)
{
    // Adding comes first, so SetupDrive sees the drive counters after any change made by the
    // fade-outs.
    AddAnimationToNode(NodeAnimations[treeNode], animation);
    SetupDrive(hierarchy, animation, rootScale, hierarchyTranslationScale);
    Invalidate();
}

// Animations whose group masks share no bit with the new one fade out over its AttackTime while it
// fades in. A new mask of 2 fades out mask 1 but leaves mask 3 running. The new entry is added
// after the loop, so a mask of 0 cannot fade itself out.
void MeshHierarchyState::AddAnimationToNode(DynArray<SafePointer<BaseAnimation>>& list, BaseAnimation* animation)
{
    const AnimationParams& p = animation->GetParams();
    for (int i = 0; i < list.Size(); ++i)
        if (BaseAnimation* other = list[i].Get())
            if ((other->GetParams().GroupMask & p.GroupMask) == 0)
                other->FadeOut(nullptr, this, p.AttackTime);
    BR_ASSERT(!animation->CheckStateFlag(BAFLAG_USED));
    animation->RaiseStateFlag(BAFLAG_USED);
    animation->StartWeightTransition(FLOATTRANSITION_SINE_EASEINOUT, 1.0f, p.AttackTime);
    if (p.Flags & ANIMFLAG_STARTAFTERATTACK)
        animation->RaiseStateFlag(BAFLAG_WAITFORATTACK);
    list.Add(SafePointer<BaseAnimation>(animation));
}

// Tries to satisfy a start request with animations already in the list; true means at least one
// took the new parameters. Each ANIMFLAG_IGNORESAME flag enables its own comparison, so without
// them nothing matches. A match that is already stopping is revived only if it loops.
bool MeshHierarchyState::ReuseMatchingAnimation(const MeshHierarchy* hierarchy, int32_t treeNode,
                                                const AnimationParams& p)
{
    if (!CheckTreeNode(treeNode))
        return false;
    DynArray<SafePointer<BaseAnimation>>& list = NodeAnimations[treeNode];
    auto matches = [&p](const BaseAnimation* r) {
        const AnimationParams& rp = r->GetParams();
        return ((p.Flags & ANIMFLAG_IGNORESAME) && rp.Id == p.Id) ||
               ((p.Flags & ANIMFLAG_IGNORESAMEINDEX) && rp.AnimationIndex == p.AnimationIndex) ||
               ((p.Flags & ANIMFLAG_IGNORESAMEGROUP) && rp.GroupMask == p.GroupMask);
    };
    bool result = false;
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseAnimation* r = list[i].Get();
        if (!r || !matches(r))
            continue;
        if (!r->CheckStateFlag(BAFLAG_STOPPING))
        {
            r->UpdateParams(p);
            result = true;
        }
        else if (r->GetParams().Flags & ANIMFLAG_LOOP)
        {
            r->ClearStateFlag(BAFLAG_STOPPING);
            // The blend covers only the missing weight: at weight 0.75 an AttackTime of 0.4
            // shrinks to 0.1.
            r->StartWeightTransition(FLOATTRANSITION_SINE_EASEINOUT, 1.0f, p.AttackTime * (1.0f - r->GetWeight()));
            r->UpdateParams(p);
            result = true;
        }
    }
    if (!result)
        return false;
    // A reused animation never passes through AddAnimationToNode, so the group rule is applied
    // here: whatever shares no mask bit with the request is stopped.
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseAnimation* r = list[i].Get();
        if (!r || r->CheckStateFlag(BAFLAG_STOPPING) || matches(r) || (r->GetParams().GroupMask & p.GroupMask) != 0)
            continue;
        if (!r->CheckStateFlag(BAFLAG_FINISHNOTIFIED))
        {
            // The flag goes up before the callback runs, so a nested call cannot send the notice
            // twice.
            r->RaiseStateFlag(BAFLAG_FINISHNOTIFIED);
            if (AnimationCallbackObject* callback = r->GetParams().CallbackObject.Get())
                callback->OnAnimationFinishing(r->GetParams().Id, false);
        }
        r->RaiseStateFlag(BAFLAG_STOPPING);
        // What stops here stops driving too.
        ReleaseDrives(hierarchy, r);
        r->StartWeightTransition(FLOATTRANSITION_SINE_EASEINOUT, 0.0f, p.AttackTime * (1.0f - r->GetWeight()));
    }
    return true;
}

void MeshHierarchyState::SetupDrive(const MeshHierarchy* hierarchy, BaseAnimation* a, float rootScale,
                                    float hierarchyTranslationScale)
{
    const uint32_t flags = a->GetParams().Flags;
    if (!(flags & (ANIMFLAG_POSITIONDRIVE | ANIMFLAG_ROTATIONDRIVE)))
        return;
    // An animation that already drives must not be counted a second time.
    if (!BR_CHECK(!a->CheckStateFlag(BAFLAG_POSITIONDRIVEACTIVE | BAFLAG_ROTATIONDRIVEACTIVE)))
        return;
    // Root motion moves an entity: without one the drive is ignored.
    if (!GetDriveTarget())
        return;
    // Backwards playback uses the inverse of the end pose as its reference. It is taken from the
    // first node with flag bit 0 and the search ends there. A root's translation is scaled by
    // rootScale, any other node's by hierarchyTranslationScale.
    if ((flags & ANIMFLAG_BACKWARDS) && hierarchy)
    {
        for (uint32_t n = 0; n < hierarchy->GetNodeCount(); ++n)
        {
            const HierarchyNode& node = hierarchy->GetNode(n);
            if (!(node.Flags & 1))
                continue;
            Quaternion rotation;
            Vector position, scale;
            a->GetEndPose(node.Name, rotation, position, scale);
            position = hierarchy->GetNodeMatrix(n).RowTimes(position);
            const float s = node.Parent == 255 ? rootScale : hierarchyTranslationScale;
            position = Vector(position.x * s, position.y * s, position.z * s, position.w * s);
            Matrix m;
            m.LoadQuaternionTranslationScale(rotation, position, scale);
            a->RootMotionReference.InverseFrom(m);
            break;
        }
    }
    // The base is captured only when nothing drives yet; later drives join it. If one animation
    // drives position and rotation, the counters are 1 and 1; a second driving only position makes
    // them 2 and 1 and keeps the base.
    if (PostionDriveEnabledAnimationCount == 0 && RotationDriveEnabledAnimationCount == 0)
        DriveBaseMatrix.Mul(GetDriveTargetWorld(), ReferenceMatrix);
    if (flags & ANIMFLAG_POSITIONDRIVE)
    {
        ++PostionDriveEnabledAnimationCount;
        a->RaiseStateFlag(BAFLAG_POSITIONDRIVEACTIVE);
    }
    if (flags & ANIMFLAG_ROTATIONDRIVE)
    {
        ++RotationDriveEnabledAnimationCount;
        a->RaiseStateFlag(BAFLAG_ROTATIONDRIVEACTIVE);
    }
}

// The reference entity takes precedence over the owner. The result can be null, since Release
// clears Owner during an evaluation.
Entity* MeshHierarchyState::GetDriveTarget() const
{
    if (Entity* reference = ReferenceEntity.Get())
        return reference;
    return static_cast<Entity*>(Owner);
}

const Matrix& MeshHierarchyState::GetDriveTargetWorld() const
{
    const Entity* target = GetDriveTarget();
    return target ? target->GetGlobalLocationMatrix() : Matrix::ONE;
}

// Each active flag stands for one count in its counter, so both must change together. Clearing the
// flag makes a repeated call do nothing.
void MeshHierarchyState::ReleaseDrives(const MeshHierarchy* hierarchy, BaseAnimation* a)
{
    (void)hierarchy;
    if (!a)
        return;
    if (a->CheckStateFlag(BAFLAG_POSITIONDRIVEACTIVE))
    {
        a->ClearStateFlag(BAFLAG_POSITIONDRIVEACTIVE);
        if (BR_CHECK(PostionDriveEnabledAnimationCount))
            --PostionDriveEnabledAnimationCount;
    }
    if (a->CheckStateFlag(BAFLAG_ROTATIONDRIVEACTIVE))
    {
        a->ClearStateFlag(BAFLAG_ROTATIONDRIVEACTIVE);
        if (BR_CHECK(RotationDriveEnabledAnimationCount))
            --RotationDriveEnabledAnimationCount;
    }
}

void MeshHierarchyState::StopAnimation(const MeshHierarchy* hierarchy, int32_t treeNode, int32_t id, float blendTime)
{
    if (!CheckTreeNode(treeNode))
        return;
    DynArray<SafePointer<BaseAnimation>>& list = NodeAnimations[treeNode];
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseAnimation* a = list[i].Get();
        // Animations already stopping are left alone, so their fade is not started again.
        if (MatchesId(a, id) && !a->CheckStateFlag(BAFLAG_STOPPING))
            a->FadeOut(hierarchy, this, blendTime);
    }
}

// Keeps animations that share a bit with keepMask: 4 spares masks 4 and 6 but fades 3. A keepMask
// of 0 fades the whole list.
void MeshHierarchyState::StopAllAnimations(const MeshHierarchy* hierarchy, int32_t treeNode, int32_t keepMask,
                                           float blendTime)
{
    if (!CheckTreeNode(treeNode))
        return;
    DynArray<SafePointer<BaseAnimation>>& list = NodeAnimations[treeNode];
    for (int i = 0; i < list.Size(); ++i)
    {
        BaseAnimation* a = list[i].Get();
        if (a && (a->GetParams().GroupMask & keepMask) == 0)
            a->FadeOut(hierarchy, this, blendTime);
    }
}

void MeshHierarchyState::SetSpeedMultiplier(int32_t treeNode, int32_t id, float value)
{
    if (!CheckTreeNode(treeNode))
        return;
    for (SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (MatchesId(p.Get(), id))
            p->GetParams().SpeedMultiplier = value;
}

void MeshHierarchyState::SetClock(int32_t treeNode, int32_t id, uint32_t flags)
{
    if (!CheckTreeNode(treeNode))
        return;
    for (SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (MatchesId(p.Get(), id))
            p->SetClock(flags);
}

void MeshHierarchyState::SetProgress(int32_t treeNode, int32_t id, float value)
{
    if (!CheckTreeNode(treeNode))
        return;
    // Only stores the wanted value in the parameters; the animation's progress is not changed
    // here.
    for (SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (MatchesId(p.Get(), id))
            p->GetParams().OverrideProgress = value;
}

void MeshHierarchyState::ToggleBackwards(int32_t treeNode, int32_t id)
{
    if (!CheckTreeNode(treeNode))
        return;
    for (SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (MatchesId(p.Get(), id))
            p->ToggleBackwards();
}

// Only the first match answers, so with id -1 the flags of later animations are not merged in.
int32_t MeshHierarchyState::QueryAnimationState(int32_t treeNode, int32_t id, int32_t mask) const
{
    if (!CheckTreeNode(treeNode))
        return 0;
    for (const SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (MatchesId(p.Get(), id))
            return mask & int32_t(p->GetStateFlags());
    return 0;
}

// A result of 0 can mean no match or an animation at its start; GetAnimationProgress returns -1
// for no match instead.
float MeshHierarchyState::GetGroupProgress(int32_t treeNode, int32_t mask) const
{
    if (!CheckTreeNode(treeNode))
        return 0.0f;
    for (const SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
        if (p.Get() && (p->GetParams().GroupMask & mask) != 0)
            return p->GetProgress();
    return 0.0f;
}

// Position drives always end and rotation drives only on request, so an animation can go on
// driving rotation alone. Playback itself is not stopped.
void MeshHierarchyState::DisableDrives(const MeshHierarchy* hierarchy, int32_t treeNode, bool alsoRotation)
{
    (void)hierarchy;
    if (!CheckTreeNode(treeNode))
        return;
    for (SafePointer<BaseAnimation>& p : NodeAnimations[treeNode])
    {
        BaseAnimation* a = p.Get();
        if (!a)
            continue;
        if (a->CheckStateFlag(BAFLAG_POSITIONDRIVEACTIVE))
        {
            a->ClearStateFlag(BAFLAG_POSITIONDRIVEACTIVE);
            if (BR_CHECK(PostionDriveEnabledAnimationCount))
                --PostionDriveEnabledAnimationCount;
        }
        if (alsoRotation && a->CheckStateFlag(BAFLAG_ROTATIONDRIVEACTIVE))
        {
            a->ClearStateFlag(BAFLAG_ROTATIONDRIVEACTIVE);
            if (BR_CHECK(RotationDriveEnabledAnimationCount))
                --RotationDriveEnabledAnimationCount;
        }
    }
}

// Tree node 0 is the root, as TreeIsValid allows no other node without a parent. Animations that
// are stopping are passed over.
BaseAnimation* MeshHierarchyState::FindRootAnimation(int32_t id) const
{
    if (AnimationTreeSize <= 0)
        return nullptr;
    for (const SafePointer<BaseAnimation>& p : NodeAnimations[0])
        if (MatchesId(p.Get(), id) && !p->CheckStateFlag(BAFLAG_STOPPING))
            return p.Get();
    return nullptr;
}

bool MeshHierarchyState::GetRootAnimationInfo(RootAnimationInfo& info) const
{
    const BaseAnimation* a = FindRootAnimation(-1);
    if (!a)
        return false;
    info.AnimationIndex = a->GetParams().AnimationIndex;
    info.Loop = (a->GetParams().Flags & ANIMFLAG_LOOP) != 0;
    info.Progress = a->GetProgress();
    info.AttackTime = a->GetParams().AttackTime;
    return true;
}

float MeshHierarchyState::GetAnimationProgress(int32_t id) const
{
    const BaseAnimation* a = FindRootAnimation(id);
    return a ? a->GetProgress() : -1.0f;
}

uint32_t MeshHierarchyState::GetAnimationFlags(int32_t id) const
{
    const BaseAnimation* a = FindRootAnimation(id);
    return a ? a->GetParams().Flags : 0u;
}

void MeshHierarchyState::SetRootAnimationProgress(float value)
{
    if (BaseAnimation* a = FindRootAnimation(-1))
        a->GetParams().OverrideProgress = value;
}

// Fails once Release has cleared Owner, so no chain continues for an owner that is going.
bool MeshHierarchyState::StartNextChainedAnimation(AnimationParams& params)
{
    return Owner && Owner->StartRootAnimation(params);
}

// The matrix and its inverse must change together. DriveBaseMatrix is not recomputed here.
void MeshHierarchyState::SetReferenceEntity(Entity* entity, const Matrix& matrix)
{
    ReferenceEntity = entity;
    ReferenceMatrix = matrix;
    InverseReferenceMatrix.InverseFrom(matrix);
}

// ---------------------------------------------------------------------------
// Mounts

bool MeshHierarchyState::MountEntity(int32_t nodeIndex, Entity* entity, const Matrix& offset, int32_t faceCameraMode)
{
    if (!BR_CHECK(entity))
        return false;
    if (nodeIndex < 0)
    {
        GameConsole::PrintError(2, "Cannot mount entity to bone with %d index", nodeIndex);
        return false;
    }
    if (entity->IsMountedToBone())
    {
        GameConsole::PrintError(2, "Entity %s has already been mounted to some other entity", entity->GetNameText());
        return false;
    }
    // The flag sits on the entity, so it can have one mount at a time across all states. The
    // record does not own the entity.
    entity->SetMountedToBone(true);
    MountRecord record;
    record.Offset = offset;
    record.Entity = entity;
    record.NodeIndex = nodeIndex;
    record.FaceCameraMode = faceCameraMode;
    Mounts.Add(record);
    LastSystemTick = LastGameTick = 0;
    return true;
}

bool MeshHierarchyState::MountEntityByName(const MeshHierarchy* hierarchy, const NameString& nodeName, Entity* entity,
                                           const Matrix& offset, int32_t faceCameraMode)
{
    if (!BR_CHECK(entity && hierarchy))
        return false;
    if (entity->IsMountedToBone())
    {
        GameConsole::PrintError(2, "Entity %s has already been mounted to some other entity", entity->GetNameText());
        return false;
    }
    // The name is resolved once and the record keeps the index, so it depends on the node order of
    // this hierarchy.
    const int32_t node = hierarchy->FindNode(nodeName);
    if (node < 0)
    {
        GameConsole::PrintError(2, "Cannot mount entity %s because %s cannot be found", entity->GetNameText(),
                                nodeName.GetTextSafe());
        return false;
    }
    return MountEntity(node, entity, offset, faceCameraMode);
}

// Null unmounts everything. Otherwise the last record fills the gap, so order is not kept:
// removing B from A, B, C, D leaves A, D, C. An entity not found here keeps its mounted flag,
// which may belong to another state.
void MeshHierarchyState::UnmountEntity(Entity* entity)
{
    if (!entity)
    {
        for (const MountRecord& record : Mounts)
            if (Entity* e = record.Entity.Get())
                e->SetMountedToBone(false);
        Mounts.Resize(0);
        return;
    }
    for (int i = 0; i < Mounts.Size(); ++i)
        if (Mounts[i].Entity.Get() == entity)
        {
            Mounts[i] = Mounts[Mounts.Size() - 1];
            Mounts.Resize(Mounts.Size() - 1);
            entity->SetMountedToBone(false);
            return;
        }
}

// Records of vanished entities also read as null, so the null test keeps a null argument from
// matching them. The entity moves at the next UpdateMounts.
void MeshHierarchyState::SetMountOffset(const Entity* entity, const Matrix& offset)
{
    for (MountRecord& record : Mounts)
        if (entity && record.Entity.Get() == entity)
            record.Offset = offset;
}

void MeshHierarchyState::UpdateMounts(const Matrix* modelMatrices, const Matrix& world)
{
    for (int i = 0; i < Mounts.Size();)
    {
        MountRecord& record = Mounts[i];
        Entity* entity = record.Entity.Get();
        if (!entity)
        {
            // The index does not advance, because the record moved into this slot has yet to be
            // handled.
            Mounts[i] = Mounts[Mounts.Size() - 1];
            Mounts.Resize(Mounts.Size() - 1);
            continue;
        }
        // The evaluation scratch holds 256 model matrices; an index beyond
        // them is a caller's error and places nothing.
        if (record.NodeIndex < 256)
        {
            // MountEntity refuses negative indices, so only the upper bound is tested. The offset
            // applies first, then the node's model matrix, then the world matrix.
            Matrix m;
            m.Mul(modelMatrices[record.NodeIndex], record.Offset);
            m.Mul(world, m);
            if (record.FaceCameraMode)
            {
                Matrix faced;
                Matrix::BuildFaceCamera(faced, m, uint32_t(record.FaceCameraMode), gBrenilRenderer.GetCameraState().CameraToWorld, 0.0f);
                m = faced;
            }
            entity->SetGlobalLocationMatrix(m);
        }
        ++i;
    }
}
