// The animation interface of MeshEntity: starting named animations of the
// animation template on nodes of the animation tree, stopping them and the
// node-wise setters; the AnimationParams record.
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/ProceduralTargetingAnimation.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityScriptCalls.h"

// ---------------------------------------------------------------------------
// AnimationParams

AnimationParams::AnimationParams() = default;

// Assignment deletes the list it replaces, so NestedParams must already be null when the body
// runs; a garbage pointer would be freed here.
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
    SyncObject = other.SyncObject;
    WeightFactor = other.WeightFactor;
    // The list is copied in depth, and each entry's own record is copied through this same
    // operator. Every record thus owns its list alone, which the destructor relies on: two records
    // sharing one pointer would delete it twice.
    DynArray<NamedAnimationParams>* nested =
        other.NestedParams ? new DynArray<NamedAnimationParams>(*other.NestedParams) : nullptr;
    // The old list goes only after the copy exists, so a failing allocation leaves the record with
    // its previous chain.
    delete NestedParams;
    NestedParams = nested;
    NestedIndex = other.NestedIndex;
    return *this;
}

AnimationParams::~AnimationParams() { delete NestedParams; }

AnimationSoundSyncObject* AnimationParams::GetSyncObject() const { return SyncObject.Get(); }

void AnimationParams::SetSyncObject(AnimationSoundSyncObject* object) { SyncObject = object; }

AnimationCallbackObject* AnimationParams::GetCallbackObject() const { return CallbackObject.Get(); }

void AnimationParams::SetCallbackObject(AnimationCallbackObject* object) { CallbackObject = object; }

// Resets the record but keeps the desired movement speed, the sync mask and the chain. NestedIndex
// does go back to its default, so the kept chain is no longer at the position it had reached.
void AnimationParams::LoadDefaults()
{
    const float desired = DesiredMovementSpeed;
    const int32_t syncMask = SyncMask;
    DynArray<NamedAnimationParams>* nested = NestedParams;
    // The list is detached before the assignment, which would otherwise delete it and leave the
    // saved pointer dangling.
    NestedParams = nullptr;
    *this = AnimationParams();
    DesiredMovementSpeed = desired;
    SyncMask = syncMask;
    NestedParams = nested;
}

const AnimationParams& AnimationParams::GetDefault()
{
    // One shared record, built on the first call. Callers get it read-only and copy it before
    // changing anything, as StartAnimationOnNode does.
    static const AnimationParams defaults;
    return defaults;
}

// ---------------------------------------------------------------------------
// MeshEntity

void MeshEntity::ResetAnimationTags()
{
    // Tags added at run time are lost here; what remains is the template's base list, or nothing
    // when the entity has no mesh template.
    AnimationTags.Resize(0);
    if (const MeshTemplate* meshTemplate = GetMeshTemplate())
        AnimationTags.Append(meshTemplate->BaseAnimationsTags);
}

void MeshEntity::AddAnimationTag(const NameString& tag)
{
    if (!tag.IsEmpty() && !HasAnimationTag(tag))
        AnimationTags.Add(tag);
}

void MeshEntity::AddAnimationTagsFrom(const MeshEntity* other, bool unique)
{
    // With the entity itself as source, the loop below would append to the array it is walking.
    if (!other || other == this)
        return;
    // With `unique` the check runs against the growing list, so a tag that the other mesh holds
    // twice is still added once. Without it duplicates are kept, and RemoveAnimationTag later
    // takes them all out together.
    for (const NameString& tag : other->AnimationTags)
        if (!tag.IsEmpty() && !(unique && HasAnimationTag(tag)))
            AnimationTags.Add(tag);
}

void MeshEntity::RemoveAnimationTagsFrom(const MeshEntity* other)
{
    // Removing from the own list would shrink the array under the loop and invalidate the tag
    // reference passed on.
    if (!other || other == this)
        return;
    for (const NameString& tag : other->AnimationTags)
        RemoveAnimationTag(tag);
}

int32_t MeshEntity::GetTargetingModeIndex(const char* name) const
{
    // The animation template's modes take precedence; the mesh's own template is asked only when
    // no animation template is bound. The returned index is therefore only meaningful for the
    // template that was searched.
    const MeshTemplate* source = AnimationTemplate ? AnimationTemplate : GetMeshTemplate();
    if (!source || !name)
        return -1;
    const NameString wanted(name);
    const DynArray<MeshTemplateTargetingMode>& modes = source->GetTargetingModes();
    for (int i = 0; i < modes.Size(); ++i)
        if (modes[i].Name.CompareNoCase(wanted) == 0)
            return i;
    return -1;
}

void MeshEntity::SetTargetingAngles(float horizontal, float vertical)
{
    if (HierarchyState)
        HierarchyState->SetTargetingAngles(horizontal, vertical);
}

void MeshEntity::RemoveAnimationTag(const NameString& tag)
{
    // Walking from the end keeps the indices still to be visited valid after a removal, and the
    // loop does not stop at the first match because a tag may be held more than once.
    for (int i = AnimationTags.Size() - 1; i >= 0; --i)
        if (AnimationTags[i] == tag)
            AnimationTags.Remove(i);
}

bool MeshEntity::HasAnimationTag(const NameString& tag) const
{
    if (tag.IsEmpty())
        return false;
    for (const NameString& held : AnimationTags)
        if (held == tag)
            return true;
    return false;
}

int32_t MeshEntity::FindAnimationIndex(const char* name) const
{
    if (!AnimationTemplate || !name)
        return -1;
    // The lookup also takes the entity's AnimationPreset, so the same name need not give the same
    // index on two entities sharing a template.
    return AnimationTemplate->FindAnimation(name, AnimationPreset.GetText());
}

bool MeshEntity::StartAnimation(const char* nodeName, const char* animationName, const AnimationParams* params)
{
    const int32_t index = FindAnimationIndex(animationName);
    if (index >= 0)
        return StartAnimationOnNode(nodeName, index, params);
    // ANIMFLAG_QUIET only silences the message; the caller gets false either way.
    if (params && (params->Flags & ANIMFLAG_QUIET))
        return false;
    GameConsole::PrintError(2, "Animation %s not found in %s", animationName ? animationName : "",
                            AnimationTemplate && AnimationTemplate->GetName() ? AnimationTemplate->GetName() : "");
    return false;
}

bool MeshEntity::StartAnimationOnNode(const char* nodeName, int32_t index, const AnimationParams* params)
{
    // Indices can also come straight from replicated state, without a name lookup, so the range is
    // checked here. The upper bound is exclusive.
    if (!AnimationTemplate || index < 0 || index >= AnimationTemplate->GetOverlayIndexEnd())
        return false;
    // The setup depends on the tags held at this moment; changing tags later does not alter an
    // animation that is already running.
    const MeshTemplateAnimationPreset setup = AnimationTemplate->BuildAnimationSetup(index, AnimationTags);
    ResourceAnimation* resource = setup.GetLoadedAnimation();
    if (setup.FileName.IsEmpty() || !resource)
        return false;
    if (!resource->__IsLoaded())
        resource->EnsureLoaded(false);
    // An animation without a playable length is not started.
    const float endOffset = float(setup.RemovedFrames) / 30.0f;
    // For example, 15 removed frames give an endOffset of 0.5 s: a Time of 0.5 leaves nothing and
    // is refused, while 0.75 leaves 0.25 s. Writing the tests as negated comparisons refuses a NaN
    // as well.
    if (!(setup.Time > 0.0f) || !(setup.Time - endOffset > 0.0f))
        return false;

    // All changes below go to a copy, so the caller's record, including its chain, stays untouched
    // and can be used for another start.
    AnimationParams record = params ? *params : AnimationParams::GetDefault();
    if (params && setup.ThreeCycle)
        record.Flags |= ANIMFLAG_OVERLAYMARK;
    // An id of -1 means "all" to the stop and toggle calls, so an animation without an id takes
    // its index and can be addressed singly. Starting index 7 with id -1 gives id 7.
    if (record.Id == -1)
        record.Id = index;
    record.AnimationIndex = index;

    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    const NameString node(nodeName);
    // This runs once Id and AnimationIndex are final, because the record is what running
    // animations are matched against. A reused animation counts as a successful start and nothing
    // new is created. A missing node falls through, so that AttachAnimation reports it.
    if ((record.Flags & (ANIMFLAG_IGNORESAMEINDEX | ANIMFLAG_IGNORESAME | ANIMFLAG_IGNORESAMEGROUP)) &&
        HierarchyState && hierarchy)
    {
        const int32_t treeNode = hierarchy->FindTreeNode(node);
        if (treeNode >= 0 && HierarchyState->ReuseMatchingAnimation(hierarchy, treeNode, record))
            return true;
    }
    if (record.Flags & ANIMFLAG_SYNCSTART)
    {
        // The new animation joins the group at the progress it has reached.
        float offset = 0.0f;
        const int32_t treeNode = HierarchyState && hierarchy ? hierarchy->FindTreeNode(node) : -1;
        if (treeNode >= 0)
            offset = HierarchyState->GetGroupProgress(treeNode, record.SyncMask);
        BR_ASSERT(offset <= 1.0f && "offset<=1.0f");
        // Progress is a fraction of the full length and the offset is in seconds: a group at 0.25
        // and a Time of 2 s give 0.5 s. This replaces any StartTimeOffset the caller set, with 0
        // when the node is not found.
        record.StartTimeOffset = offset * setup.Time;
    }
    auto* animation = new CurveAnimation(resource, record, AnimationTemplate, index, &setup.Frames, setup.Time,
                                         setup.MovementSpeed, endOffset, setup.Cooldown);
    // The name is set before attaching, because AttachAnimation deletes the animation when it
    // fails and the pointer must not be used after that.
    animation->SetName(setup.Name);
    return AttachAnimation(nodeName, animation);
}

// Takes over the animation from the moment of the call: on success the hierarchy state holds it,
// on any failure it is deleted here. Callers must drop their pointer when the result is false.
bool MeshEntity::AttachAnimation(const char* nodeName, BaseAnimation* animation)
{
    const MeshTemplate* meshTemplate = GetMeshTemplate();
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    if (!HierarchyState || !hierarchy || !meshTemplate)
    {
        delete animation;
        return false;
    }
    // The scales come from the mesh's own template, not from the animation template, because the
    // movement has to fit the skeleton being shown.
    if (!HierarchyState->StartAnimation(hierarchy, NameString(nodeName), animation, meshTemplate->XSIAnimationScale,
                                        meshTemplate->XSIAnimationHierarchyTranslationScale))
    {
        GameConsole::PrintWarning(2, "Cannot start animation because the node %s cannot be found",
                                  nodeName ? nodeName : "");
        delete animation;
        return false;
    }
    return true;
}

namespace
{
// A chain entry's settings over the record that starts it; the record keeps
// its callback object and its chain.
void CopyChainEntry(AnimationParams& record, const AnimationParams& entry)
{
    record.GroupMask = entry.GroupMask;
    // The entry's flags replace the record's completely, so ANIMFLAG_CHAIN must be set on the
    // entry itself for GetDrivingAnimationParams to recognise it. ANIMFLAG_AUTOFINISH is forced
    // because the next entry is requested when this one finishes.
    record.Flags = entry.Flags | ANIMFLAG_AUTOFINISH;
    record.Id = entry.Id;
    record.AttackTime = entry.AttackTime;
    record.AutoFinishTime = entry.AutoFinishTime;
    record.OverrideProgress = entry.OverrideProgress;
    record.SpeedMultiplier = entry.SpeedMultiplier;
    record.DesiredMovementSpeed = entry.DesiredMovementSpeed;
    record.StartTimeOffset = entry.StartTimeOffset;
    record.StartProgress = entry.StartProgress;
    record.SyncMask = entry.SyncMask;
    record.TargetingModeIndex = entry.TargetingModeIndex;
    record.WeightFactor = entry.WeightFactor;
}
}  // namespace

// Works on the caller's record in place: the first entry's settings are written over `params`
// before the animation is looked up in the result check, so they stay there even when the start
// fails. The entry in the caller's list is modified too.
bool MeshEntity::StartAnimationFromEntry(const char* nodeName, AnimationParams& params)
{
    if (!params.NestedParams || params.NestedParams->Size() == 0)
        return false;
    NamedAnimationParams& entry = (*params.NestedParams)[0];
    const int32_t index = FindAnimationIndex(entry.AnimationName.GetText());
    entry.Params.Flags |= ANIMFLAG_AUTOFINISH;
    entry.Params.NestedIndex = 0;
    const uint32_t entryFlags = entry.Params.Flags;
    const NameString name = entry.AnimationName;
    CopyChainEntry(params, entry.Params);
    if (index >= 0)
        return StartAnimationOnNode(nodeName, index, &params);
    if (!(entryFlags & ANIMFLAG_QUIET))
        GameConsole::PrintError(2, "Animation %s not found in %s", name.GetTextSafe(),
                                AnimationTemplate && AnimationTemplate->GetName() ? AnimationTemplate->GetName() : "");
    return false;
}

bool MeshEntity::StartRootAnimation(AnimationParams& params)
{
    // The index advances before it is read, since the entry it points at has already played. With
    // three entries, a record at 0 starts entry 1, then entry 2, and then gets false. The
    // increment stays even when the call fails.
    ++params.NestedIndex;
    if (!params.NestedParams || params.NestedIndex >= params.NestedParams->Size())
        return false;
    // The entry is copied before the start: the record may belong to the
    // animation that asks and whose list the start changes.
    const NamedAnimationParams entry = (*params.NestedParams)[params.NestedIndex];
    const int32_t index = FindAnimationIndex(entry.AnimationName.GetText());
    if (index < 0)
    {
        if (!(entry.Params.Flags & ANIMFLAG_QUIET))
            GameConsole::PrintError(
                2, "Animation %s not found in %s", entry.AnimationName.GetTextSafe(),
                AnimationTemplate && AnimationTemplate->GetName() ? AnimationTemplate->GetName() : "");
        return false;
    }
    // Copied after the increment, so the started animation carries the new position and continues
    // the chain from there when it finishes. The settings in `params` itself are not changed.
    AnimationParams record = params;
    CopyChainEntry(record, entry.Params);
    return StartAnimationOnNode("root", index, &record);
}

ProceduralTargetingAnimation* MeshEntity::StartProceduralTargetingAnimation(const char* nodeName, uint32_t flags)
{
    // There is no clip behind this animation, so it skips StartAnimationOnNode and needs no
    // animation template. Its id also stays -1 instead of being replaced by an index.
    AnimationParams record;
    record.Flags = flags;
    record.Id = -1;
    record.AnimationIndex = 0;
    record.AttackTime = 0.0f;
    auto* animation = new ProceduralTargetingAnimation(record);
    // After a failed attach the animation is already deleted, hence null. Otherwise the caller may
    // configure it but does not own it.
    return AttachAnimation(nodeName, animation) ? animation : nullptr;
}

AnimationParams* MeshEntity::GetDrivingAnimationParams() const
{
    if (!HierarchyState || HierarchyState->GetAnimationTreeSize() <= 0)
        return nullptr;
    const DynArray<SafePointer<BaseAnimation>>& list = HierarchyState->GetNodeAnimations(0);
    // Expired pointers are skipped and the first live animation decides: when it plays no chain
    // the result is null, even if a later one does. The returned record belongs to that animation,
    // so changes such as StartRootAnimation's increment act on it directly, and it must not be
    // kept beyond the animation's life.
    for (const SafePointer<BaseAnimation>& p : list)
        if (BaseAnimation* a = p.Get())
            return (a->GetParams().Flags & ANIMFLAG_CHAIN) ? &a->GetParams() : nullptr;
    return nullptr;
}

void MeshEntity::HandleAnimationItemAction(const NameString& itemName, uint32_t action)
{
    Entity* item = nullptr;
    for (int i = 0; i < GetChildrenCount() && !item; ++i)
    {
        Entity* child = GetChild(i);
        // The flag must match as well as the name, so an ordinary child that happens to share the
        // item's name is never taken for it.
        if (child && (child->GetFlags() & ENTITYFLAG_ANIMATIONITEM) && child->GetName() == itemName)
            item = child;
    }
    if (action == 1)
    {
        // A repeated spawn event for an item that is still present does nothing, so a looping
        // animation does not pile up copies.
        if (item || !AnimationTemplate)
            return;
        const MeshTemplateAnimationItemDefinition* definition = nullptr;
        for (const MeshTemplateAnimationItemDefinition* d : AnimationTemplate->AnimationsItems)
            if (d && d->Name == itemName)
            {
                definition = d;
                break;
            }
        if (!definition || definition->TemplatePath.IsZero())
            return;
        // The item is created under this entity because mounting refuses anything that is not its
        // child.
        Entity* spawned = gEntityManager.CreateEntityInGame(definition->TemplatePath, this, Matrix::ONE, 0);
        if (!spawned)
            return;
        spawned->SetName(itemName.GetText());
        // The name and this flag together are how later events and ReleaseMountedEntities find the
        // item again.
        spawned->RaiseFlags(ENTITYFLAG_ANIMATIONITEM, false);
        Matrix offset;
        offset.LoadComplexTransformation(definition->MountPosition, definition->MountRotation,
                                         Vector(1.0f, 1.0f, 1.0f, 1.0f));
        // An item whose bone cannot be found is deleted at once instead of staying attached to the
        // entity without a bone to follow.
        if (!MountEntityByName(definition->Bone.GetTextSafe(), spawned, offset, 0))
        {
            spawned->DeleteMe();
            return;
        }
        // The item starts with its owner's visibility; otherwise a hidden mesh would show a loose
        // item.
        if (IsHidden())
            spawned->Hide(true);
        else
            spawned->Show(true);
        return;
    }
    if (!item)
        return;
    // Action 3 on an item that is not an effect has no result: it stays mounted until action 2 or
    // ReleaseMountedEntities removes it.
    if (action == 2)
        DropAnimationItem(item);
    else if (action == 3 && item->IsSFX())
    {
        // Effects end their loops and delete themselves when they stop.
        item->ClearFlags(ENTITYFLAG_ANIMATIONITEM, false);
    }
}

void MeshEntity::DropAnimationItem(Entity* item)
{
    // The flag is cleared first so that nothing finds the item by name while it waits for
    // deletion.
    item->ClearFlags(ENTITYFLAG_ANIMATIONITEM, false);
    item->SetParent(nullptr, true, false);
    item->Hide(true);
    // Deletion is scheduled with no delay instead of happening inside this call, which is why the
    // item is hidden beforehand.
    ScheduleEntityCallback(item, 0, 0, 0.0f);
}

void MeshEntity::ReleaseMountedEntities()
{
    // DropAnimationItem detaches the child and so shortens the list; counting down keeps the
    // remaining indices valid.
    for (int i = GetChildrenCount() - 1; i >= 0; --i)
    {
        Entity* child = GetChild(i);
        if (child && (child->GetFlags() & ENTITYFLAG_ANIMATIONITEM))
            DropAnimationItem(child);
    }
}

int32_t MeshEntity::FindAnimationTreeNode(const char* nodeName) const
{
    const MeshHierarchy* hierarchy = GetCurrentHierarchy();
    // An index of 0 or more proves that both the state and the hierarchy exist, so the node calls
    // below use them without testing again.
    return HierarchyState && hierarchy ? hierarchy->FindTreeNode(NameString(nodeName)) : -1;
}

void MeshEntity::StopAnimation(const char* nodeName, int32_t id, float blendTime)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode >= 0)
        HierarchyState->StopAnimation(GetCurrentHierarchy(), treeNode, id, blendTime);
}

void MeshEntity::StopAllAnimations(const char* nodeName, float blendTime)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode >= 0)
        HierarchyState->StopAllAnimations(GetCurrentHierarchy(), treeNode, 0, blendTime);
}

bool MeshEntity::SetAnimationProgress(const char* nodeName, int32_t id, float value)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode < 0)
        return false;
    HierarchyState->SetProgress(treeNode, id, value);
    // True says only that the node was found; whether an animation with that id was running on it
    // is not reported. The other node setters answer the same way.
    return true;
}

bool MeshEntity::SetAnimationSpeedMultiplier(const char* nodeName, int32_t id, float value)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode < 0)
        return false;
    HierarchyState->SetSpeedMultiplier(treeNode, id, value);
    return true;
}

bool MeshEntity::SetAnimationTimeFlags(const char* nodeName, int32_t id, uint32_t flags)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode < 0)
        return false;
    HierarchyState->SetClock(treeNode, id, flags);
    return true;
}

bool MeshEntity::ToggleNodeAnimationsBackwards(const char* nodeName, int32_t id)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode < 0)
        return false;
    HierarchyState->ToggleBackwards(treeNode, id);
    return true;
}

int32_t MeshEntity::QueryNodeAnimations(const char* nodeName, int32_t id, int32_t mask) const
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    // A result of 0 can mean a missing node, no such animation or none of the asked bits set.
    return treeNode >= 0 ? HierarchyState->QueryAnimationState(treeNode, id, mask) : 0;
}

void MeshEntity::DisableNodeRootMotion(const char* nodeName, bool alsoRotation)
{
    const int32_t treeNode = FindAnimationTreeNode(nodeName);
    if (treeNode >= 0)
        HierarchyState->DisableDrives(GetCurrentHierarchy(), treeNode, alsoRotation);
}

float MeshEntity::GetAnimationDrivenMovementSpeed() const
{
    return HierarchyState ? HierarchyState->GetMovementSpeed() : 0.0f;
}

float MeshEntity::GetNodeAnimationProgress(int32_t id) const
{
    // The -1 tells "no state" apart from an animation standing at progress 0.
    return HierarchyState ? HierarchyState->GetAnimationProgress(id) : -1.0f;
}

uint32_t MeshEntity::GetNodeAnimationFlags(int32_t id) const
{
    return HierarchyState ? HierarchyState->GetAnimationFlags(id) : 0u;
}

uint32_t MeshEntity::GetAnimationUserData(const char* name) const
{
    const int32_t index = FindAnimationIndex(name);
    if (index < 0)
        return 0;
    // A found index implies an animation template, so it is used unchecked. The value can change
    // when the entity's tags do.
    return AnimationTemplate->BuildAnimationSetup(index, AnimationTags).UserData;
}

// ---------------------------------------------------------------------------
// Replication

void MeshEntity::SetAnimationSource(Entity* target, uint8_t animProperty, uint8_t progressProperty)
{
    // Both property numbers must be below MAX_ENTITY_MULTIPLAYER_PROPS, which is asserted only
    // when the state is written. A null target switches the writing off.
    AnimationReplicationTarget = target;
    ReplicatePropAnimIndex = animProperty;
    ReplicatePropAnimProgressIndex = progressProperty;
}

void MeshEntity::ReplicateEntity(Entity* entity)
{
    if (MeshEntity* mesh = entity && entity->IsMesh() ? dynamic_cast<MeshEntity*>(entity) : nullptr)
        mesh->ReplicateAnimationState();
}

void MeshEntity::ReplicateAnimationState()
{
    Entity* target = AnimationReplicationTarget.Get();
    // Without a target or a state the entity is not even evaluated by this hook.
    if (!target || !HierarchyState)
        return;
    // The pose is evaluated first so that the index and progress sent belong to the current frame.
    Animate(0);
    MeshHierarchyState::RootAnimationInfo info;
    info.AnimationIndex = -1;
    // When no root animation plays, nothing is written and the target's properties keep their last
    // values.
    if (!HierarchyState->GetRootAnimationInfo(info) || info.AnimationIndex < 0)
        return;
    // The index travels as one byte and 255 is reserved for "none", so 254 is the highest that can
    // be sent.
    BR_ASSERT(info.AnimationIndex < 0xFF && "info.ResID < 0xFF");
    BR_ASSERT(ReplicatePropAnimIndex < MAX_ENTITY_MULTIPLAYER_PROPS && "ReplicatePropAnim < MAX_ENTITY_MULTIPLAYER_PROPS");
    BR_ASSERT(ReplicatePropAnimProgressIndex < MAX_ENTITY_MULTIPLAYER_PROPS &&
              "ReplicatePropAnimProgress < MAX_ENTITY_MULTIPLAYER_PROPS");
    ReplicatedAnim anim;
    anim.Time = info.AttackTime;
    anim.ResID = static_cast<uint8_t>(info.AnimationIndex);
    anim.Looped = info.Loop;
    target->MPPropSetAnim(ReplicatePropAnimIndex, anim);
    target->MPPropSetFloat(ReplicatePropAnimProgressIndex, info.Progress);
}

uint32_t MeshEntity::GetReplicatedEncAnimData() const
{
    MeshHierarchyState::RootAnimationInfo info;
    info.AnimationIndex = -1;
    info.Loop = false;
    info.Progress = 0.0f;
    info.AttackTime = 0.0f;
    ReplicatedAnim anim;
    float progress = 0.0f;
    // When this fails, `anim` keeps its default values and progress stays 0, which is then encoded
    // as the state without an animation.
    if (HierarchyState && HierarchyState->GetRootAnimationInfo(info) && info.AnimationIndex >= 0)
    {
        anim.Time = info.AttackTime;
        anim.ResID = static_cast<uint8_t>(info.AnimationIndex);
        anim.Looped = info.Loop;
        progress = info.Progress;
    }
    uint8_t bytes[3];
    ReplicatedEnc::EncodeAnim(anim, progress, bytes);
    // Bytes 0x12, 0x34 and 0x56 give 0x563412; the top byte is always 0.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
}

void MeshEntity::ApplyReplicatedAnimation(const ReplicatedAnimState& state)
{
    // Repeated updates with the same index must not restart the animation. A 255 leaves
    // LastReplicatedAnimation alone, so the sequence 7, 255, 7 starts index 7 once.
    if (state.ResID == 0xFF || state.ResID == LastReplicatedAnimation)
        return;
    AnimationParams params;
    params.Flags = (state.Looped ? uint32_t(ANIMFLAG_LOOP) : 0u) | ANIMFLAG_SMOOTHGAMEPLAYTIME;
    params.AttackTime = state.Time;
    params.AutoFinishTime = 0.3f;
    // This is the progress received last, or -1 when none has arrived yet; later values reach the
    // running animation through SetReplicatedAnimationProgress.
    params.OverrideProgress = ReplicatedProgress;
    params.SpeedMultiplier = 1.0f;
    params.WeightFactor = 1.0f;
    // Both -1 values are placeholders that StartAnimationOnNode replaces with the replicated
    // index.
    params.Id = -1;
    params.AnimationIndex = -1;
    params.TargetingModeIndex = -1;
    StartAnimationOnNode("root", state.ResID, &params);
    // Remembered whether or not the start succeeded, so an index this template cannot play is not
    // tried again on every update.
    LastReplicatedAnimation = state.ResID;
}

void MeshEntity::ApplyReplicatedAnimation(uint32_t property) { ApplyReplicatedAnimation(GetReplicatedAnimState(property)); }

void MeshEntity::ApplyReplicatedFloat(uint32_t property) { SetReplicatedAnimationProgress(MPPropGetFloat(property)); }

void MeshEntity::SetReplicatedAnimationProgress(float value)
{
    // Progress and animation are separate properties and may arrive in either order. The stored
    // value serves an animation that starts later, the call below one that is already running.
    ReplicatedProgress = value;
    if (HierarchyState)
        HierarchyState->SetRootAnimationProgress(value);
}

void MeshEntity::OnReplicatedAnim(Entity* source, uint32_t property)
{
    // The properties are read from the holder, not from this entity, but the duplicate check and
    // the stored progress are this mesh's own.
    if (source)
        ApplyReplicatedAnimation(source->GetReplicatedAnimState(property));
}

void MeshEntity::OnReplicatedAnimProgress(Entity* source, uint32_t property)
{
    if (source)
        SetReplicatedAnimationProgress(source->MPPropGetFloat(property));
}
