// MeshEntity: the entity that shows a MeshTemplate (ENTITY_MESH). It keeps
// the appearance an instance was given (shader preset, local colour,
// lightmap mapping), the animations started on it and the entities mounted
// on its bones, and forwards what the renderer needs to its rendering
// context. Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Engine/Graphics/LightmapMapping.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Multiplayer/ReplicatedEnc.h"
#include "Engine/Scene/Entity.h"

class BaseAnimation;
class MeshHierarchy;
class MeshTemplate;
class MeshTemplateRenderingData;
class ProceduralTargetingAnimation;

enum : uint32_t
{
    MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY = 1,
};

// TestCollision flags (beside the MESHLOS_ bits passed to the face test).
enum : uint32_t
{
    MESHCOLLISION_EXACT = 0x4,          // the template's exact line-of-sight type
    MESHCOLLISION_PLAYER = 0x8,         // the template's player collision type
    MESHCOLLISION_HONOUR_DISABLE = 0x10,  // an entity with ENTITYFLAG_DISABLE_LOS is transparent
    MESHCOLLISION_ENTITY_BOX = 0x20,    // the box test uses the entity's own box
};

// What TestCollision reports (world space): the hit point and, for a box hit,
// the segment (end - start), for a face hit the triangle's unnormalised normal.
struct MeshCollisionHit
{
    uint32_t Hit = 0;
    Entity* Ent = nullptr;
    Vector Point;
    Vector Direction;
};

class MeshEntity : public Entity
{
    RTTI_DECLARE_CLASS(MeshEntity)
public:
    MeshEntity();
    ~MeshEntity() override;

    const HDRColor& GetLocalColor() const override { return LocalColor; }
    void OnInit() override;
    // The template binding: the entity base's, then the hierarchy state, the
    // temporary preset of all meshes, the animation template and the tags.
    void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags) override;
    void ChangeTemplate(EntityTemplate* entityTemplate) override;
    // Once per rendered frame (and on demand): evaluates the hierarchy state
    // and posts the bone matrices to the rendering context.
    void Animate(uint32_t flags) override;
    void Animate() { Animate(0); }
    // The game's per-step hook: Animate of a mesh entity.
    static void AnimateEntity(Entity* entity);
    // Only a plain "MeshEntity" with "Optimizable" of a template with
    // "Optimizable mesh".
    virtual bool IsOptimizable() const;

    // ---- Appearance.
    // Stores the preset name and selects the preset's index (an unknown name
    // falls back to "Default", else to index 0); flag
    // MESH_SHADER_PRESET_USE_CUSTOM_TEMPORARY prefers the custom temporary one.
    void SetShaderPreset(const NameString& name, uint32_t flags);
    void SetShaderPreset(const char* name) { SetShaderPreset(NameString(name), 0); }
    // Selection only (the stored name stays), names compared ignoring case.
    void SetShaderPresetFromString(const char* name, uint32_t flags);
    bool HasShaderPreset(const char* name) const;
    // The template's collision box ("Collision bounding box non source").
    const BoundingBox4& GetLocalCollisionBoundingBox() const;
    void SetCustomTemporaryShaderPreset(const char* name);
    // Every live mesh entity shows that preset (those that lack it keep
    // theirs), new ones too, until ReturnAllMeshesToDefaultShaderPreset.
    static void TemporarySetShaderPresetForAllMeshes(const char* name, uint32_t flags);
    static void ReturnAllMeshesToDefaultShaderPreset();
    static const NameString& GetTemporaryShaderPresetForAllMeshes();
    const NameString& GetShaderPreset() const { return ShaderPreset; }
    uint32_t GetShaderPresetIndex() const { return ShaderPresetIndex; }
    int32_t GetSkinningPresetIndex() const { return SkinningPresetIndex; }
    void SetSkinningPreset(const NameString& name);
    // Packs the colour and gives it unchanged to the rendering context.
    void SetLocalColor(const Vector& color);
    void SetLocalColor(const HDRColor& color) { SetLocalColor(color.ToVector()); }
    // Stores a changed colour and gives its linear form to the context.
    void ApplyLocalColor(const HDRColor& color);
    void SetLightmapMapping(const LightmapMapping& mapping);
    void SetFakeShadowStrength(float strength);
    void SetEntityOutlineState(bool state);
    // The global switch: while outlines are disabled, the game switches no
    // entity's outline on.
    static void SetEntityOutlinesDisabled(bool disabled);
    static bool AreEntityOutlinesDisabled();
    // An index of 0 or more raises render flag 0x200; a negative one clears
    // it unless the rendering data's flag byte 3 keeps it.
    void SetEntityOutlineIndex(int32_t index);
    // One colour per draw call of the selected preset, varied by the entity's
    // random id where the draw call asks for it; posted to the context.
    void UpdateDrawCallColors();
    // The colours UpdateDrawCallColors posts (empty when no draw call varies).
    void BuildDrawCallColors(DynArray<Vector>& colours) const;
    // After its template changed: a new rendering context, then every child
    // that names a bone is mounted to it again.
    void ReapplyTemplate();
    const LightmapMapping& GetLightmapMapping() const { return LmMapping; }

    // ---- Animation (MeshEntityAnimation.cpp).
    // Starts a named animation of the animation template on a node of the
    // animation tree; false when it cannot be started.
    bool StartAnimation(const char* nodeName, const char* animationName, const AnimationParams* params);
    bool StartAnimationOnNode(const char* nodeName, int32_t index, const AnimationParams* params);
    // Chains (ANIMFLAG_CHAIN): the first entry of the record's NestedParams
    // on a node, and the record's next entry on "root" (what a finishing
    // chained animation asks for); false when there is none to start.
    bool StartAnimationFromEntry(const char* nodeName, AnimationParams& params);
    bool StartRootAnimation(AnimationParams& params);
    // A bone turning towards a target on the node, configured afterwards by
    // the caller; null when the node is missing.
    ProceduralTargetingAnimation* StartProceduralTargetingAnimation(const char* nodeName, uint32_t flags);
    // The record of the first animation of "root" when it plays a chain.
    AnimationParams* GetDrivingAnimationParams() const;
    // Frame events: 1 spawns the template's item of that name and mounts it,
    // 2 removes it, 3 lets an effect item end by itself. Virtual so that a
    // kind of mesh may watch its frame events.
    virtual void HandleAnimationItemAction(const NameString& itemName, uint32_t action);
    // Removes every item an animation spawned.
    void ReleaseMountedEntities();
    // Fades out the node's animations of that id (-1: all).
    void StopAnimation(const char* nodeName, int32_t id, float blendTime);
    void StopAllAnimations(const char* nodeName, float blendTime);
    bool SetAnimationProgress(const char* nodeName, int32_t id, float value);
    bool SetAnimationSpeedMultiplier(const char* nodeName, int32_t id, float value);
    // Switches the clock (the ANIMFLAG_ clock bits) of the animation; true
    // when the node was found.
    bool SetAnimationTimeFlags(const char* nodeName, int32_t id, uint32_t flags);
    // Flips ANIMFLAG_BACKWARDS of the node's animations of that id (-1: all);
    // false when the node is missing.
    bool ToggleNodeAnimationsBackwards(const char* nodeName, int32_t id);
    // `mask` & the state flags (BAFLAG_) of the node's first animation of that
    // id (-1: the first one); 0 when there is none.
    int32_t QueryNodeAnimations(const char* nodeName, int32_t id, int32_t mask) const;
    // The node's animations stop moving (and with `alsoRotation` turning)
    // the entity.
    void DisableNodeRootMotion(const char* nodeName, bool alsoRotation);
    // The speed of the movement the running animations drive, 0 without state.
    float GetAnimationDrivenMovementSpeed() const;
    float GetNodeAnimationProgress(int32_t id) const;
    // Flags of the root node's playing animation of that id, 0 when none.
    uint32_t GetNodeAnimationFlags(int32_t id) const;
    // "UserData" of the variant the current tags pick for the named
    // animation; 0 when the template lacks it.
    uint32_t GetAnimationUserData(const char* name) const;
    // Index of the named animation of the animation template, -1 when none.
    int32_t FindAnimationIndex(const char* name) const;
    void ResetAnimationTags();
    // Tags that pick animation variants: added once, removed everywhere; an
    // empty tag is never held.
    void AddAnimationTag(const NameString& tag);
    void RemoveAnimationTag(const NameString& tag);
    bool HasAnimationTag(const NameString& tag) const;
    const DynArray<NameString>& GetAnimationTags() const { return AnimationTags; }
    // Appends the other mesh's tags (with unique, those already present are
    // skipped); removes each of them.
    void AddAnimationTagsFrom(const MeshEntity* other, bool unique);
    void RemoveAnimationTagsFrom(const MeshEntity* other);
    // The index of the animation template's targeting mode of that name
    // (ignoring case), -1 when none.
    int32_t GetTargetingModeIndex(const char* name) const;
    // Passes the two targeting angles to the animation state, if any.
    void SetTargetingAngles(float horizontal, float vertical);

    // ---- Animation replication (MeshEntityAnimation.cpp).
    // Where ReplicateAnimationState writes the root animation: `target`'s
    // replicated properties `animProperty` and `progressProperty`.
    void SetAnimationSource(Entity* target, uint8_t animProperty, uint8_t progressProperty);
    // Once per frame from the game's list: evaluates and posts as Animate
    // does, then writes the root animation to the target's properties.
    void ReplicateAnimationState();
    // The game's per-frame hook: ReplicateAnimationState of a mesh entity.
    static void ReplicateEntity(Entity* entity);
    // The root animation and its progress in the three bytes of the
    // replicated encoding (first byte lowest); index 255 without one.
    uint32_t GetReplicatedEncAnimData() const;
    // The receiving side: starts the animation of the state on "root"
    // unless it is none (255) or the one started last, pinned at the last
    // replicated progress.
    void ApplyReplicatedAnimation(const ReplicatedAnimState& state);
    // The same from this entity's own replicated property.
    void ApplyReplicatedAnimation(uint32_t property);
    // This entity's replicated float property becomes the replicated
    // progress.
    void ApplyReplicatedFloat(uint32_t property);
    // Kept for later starts, and pins the first root animation that is not
    // fading out.
    void SetReplicatedAnimationProgress(float value);
    // The same operations on `source`'s properties (the holder entity that
    // carries them for this mesh).
    void OnReplicatedAnim(Entity* source, uint32_t property) override;
    void OnReplicatedAnimProgress(Entity* source, uint32_t property) override;
    void SetRootAnimProgress(float value) override { SetReplicatedAnimationProgress(value); }
    Entity* GetAnimationReplicationTarget() const { return AnimationReplicationTarget.Get(); }
    uint8_t GetLastReplicatedAnimation() const { return LastReplicatedAnimation; }

    // ---- Hierarchy state.
    // Drops the state (and its animations) and builds it again for the
    // template's hierarchy.
    void RecreateHierarchyState();
    void RefreshLevelOfDetail(int32_t level);
    MeshHierarchyState* GetHierarchyState() const { return HierarchyState; }
    MeshTemplate* GetMeshTemplate() const;
    MeshTemplate* GetAnimationTemplate() const { return AnimationTemplate; }
    // The template's hierarchy of the current level; null without one.
    MeshHierarchy* GetCurrentHierarchy() const;

    // Node queries (an index of -1, a name the hierarchy lacks, gives the
    // identity). The node's index in the current hierarchy, -1 without one.
    int32_t GetHierarchySubobjectIndex(const char* name) const;
    // The node's current model-space transform (the state is evaluated now
    // when needed); the identity without state or hierarchy.
    Matrix GetLocalHierarchyPosition(int32_t index);
    // The same times the entity's world matrix (the world matrix alone
    // without state or hierarchy), and its translation row.
    Matrix GetGlobalHierarchyPosition(int32_t index);
    Vector GetGlobalHierarchyPositionVector(int32_t index) { return GetGlobalHierarchyPosition(index).v[3]; }
    // The node's rest-pose model transform; running animations do not move it.
    Matrix GetTemplateHierarchyPosition(int32_t index) const;

    // Mounts a child entity on a node of the hierarchy state (see
    // MeshHierarchyState::MountEntity); a non-child or a mesh without state
    // is refused with an error on channel 2.
    bool MountEntityByName(const char* boneName, Entity* child, const Matrix& offset, uint32_t faceCameraMode);
    bool MountEntityByIndex(int32_t boneIndex, Entity* child, const Matrix& offset);
    void UnmountEntity(Entity* child);
    // Every record of that child gets the offset.
    void SetMountedEntityOffset(Entity* child, const Matrix& offset);
    // Places every mounted child at its bone now, from the current pose.
    void UpdateMountedObjects();
    // A child mounted to a bone is unmounted first.
    void RemoveChild(Entity* child) override;
    // The state's mount records (none without a state).
    const DynArray<MountRecord>& GetMountedEntities() const;

    // ---- Collision (MeshEntityCPUSkinning.cpp).
    // The positions a face test must use: the current level's collision copy,
    // or, for a mesh with a hierarchy state and bone influences, that copy
    // skinned to the current pose (type 1, stride 12) at most once per
    // animation-buffer generation. The unskinned copy when the state has no
    // palette or the buffer cannot hold the skinned one. True when there are
    // any positions.
    bool GetCollisionVertices(uint32_t& outVertexType, const uint8_t*& outData, uint32_t& outStride);
    // The segment (world space) against the entity's collision shape chosen
    // by `flags` (MESHCOLLISION_ bits and the TestLineOfSight bits it passes
    // on): 0 and `hit` filled on a hit, 1 otherwise. A mask sharing a bit with
    // the template's "LOS mask" makes the entity transparent.
    uint32_t TestCollision(const Vector& start, const Vector& end, uint32_t flags, uint32_t mask, MeshCollisionHit& hit);
    // The engine's line-of-sight query: TestCollision without a mask; the hit
    // point goes to `hit`.
    bool TestLineOfSight(const Vector& from, const Vector& to, uint32_t flags, Vector* hit, float* distance) override;

    // The rendering data the entity shows: the template's active level, else
    // level 0; null without one.
    MeshTemplateRenderingData* GetCurrentRenderingData() const;
    // Render flags 0x40, 0x80, 0x20 and 0x200 follow the rendering data's flag
    // bytes 0 to 3.
    void UpdateRenderFlagsFromRenderingData(const MeshTemplateRenderingData* data);

protected:
    EntityRenderingContext* CreateRenderingContext() override;

    // The preset index a name selects: exact (or, with `ignoreCase`, case
    // ignored), else "Default", else 0.
    int32_t ResolveShaderPreset(const char* name, bool ignoreCase) const;
    void SelectShaderPreset(int32_t index);
    void ResolveAnimationTemplate();
    // Binds a new animation to the tree node of that name with the
    // template's scales; on failure (a warning when the node is missing)
    // the animation is deleted and the result is false.
    bool AttachAnimation(const char* nodeName, BaseAnimation* animation);
    // The animation-tree node of that name, -1 without state or hierarchy.
    int32_t FindAnimationTreeNode(const char* nodeName) const;
    // Takes an animation item off the entity: unmounted, hidden, deleted soon.
    void DropAnimationItem(Entity* item);
    void DeleteHierarchyState();

    HDRColor LocalColor = HDRColor::WHITE;
    NameString ShaderPreset;
    NameString SkinningPreset;
    NameString AnimationPreset;
    MeshHierarchyState* HierarchyState = nullptr;
    MeshHierarchyState* OwnedHierarchyState = nullptr;
    MeshTemplate* AnimationTemplate = nullptr;  // one entity reference
    DynArray<NameString> AnimationTags;
    bool Optimizable = true;
    LightmapMapping LmMapping = LightmapMapping::GetDefault();
    bool PutPhysXBodyToSleepOnInit = false;
    uint32_t ShaderPresetIndex = 0;
    int32_t SkinningPresetIndex = 0;
    uint8_t CustomTemporaryShaderPreset = 255;
    int32_t CachedTemplateLevel = 0;
    SafePointer<Entity> AnimationReplicationTarget;
    uint8_t ReplicatePropAnimIndex = 255;
    uint8_t ReplicatePropAnimProgressIndex = 255;
    uint8_t LastReplicatedAnimation = 255;
    float ReplicatedProgress = -1.0f;
};
