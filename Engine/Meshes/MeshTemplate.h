// MeshTemplate: the template of every mesh entity (ENTITY_MESH). It owns up
// to four levels of detail, each with its rendering data and bone hierarchy,
// which follow the template's property block in its binary data.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Engine/Graphics/MeshFakeShadowDefinition.h"
#include "Engine/Meshes/MeshTemplateAnimation.h"
#include "Engine/Scene/EntityTemplate.h"

class MeshTemplateRenderingData;
class MeshHierarchy;

// The shader preset mesh entities fall back to; "Default" while the template
// directory is up, empty otherwise.
extern NameString DefaultShaderPresetName;
// The level of detail used for new mesh entities, bone lists and head bones.
extern int32_t MeshDetailLevel;

// What a line-of-sight hit on a mesh's triangles reports (local space): the
// hit point (w 1) and the hit triangle's unnormalised normal (w 0).
struct MeshLineOfSightHit
{
    Vector Position;
    Vector Normal;
};

// TestLineOfSight flags.
enum : uint32_t
{
    MESHLOS_FIRST_HIT = 0x1,       // stop at the first hit found
    MESHLOS_ANY_HIT = 0x2,         // stop at the first triangle hit, in index order
    MESHLOS_SKIP_MARKED = 0x18,    // either bit skips draw calls marked MESHLOS_DRAWCALL_EXCLUDED
    MESHLOS_DRAWCALL_EXCLUDED = 0x80,
};

class MeshTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(MeshTemplate)

public:
    static const int32_t LEVEL_COUNT = 4;
    // 0 "None", 1 "Box", 2 "Face".
    static const char* const CollisionTypeNames[];
    static const char* const PhysXSceneLoadingBehaviorNames[];

    MeshTemplate();
    // Hands the rendering data to the render thread for deletion (deletes it
    // at once when it never went there) and deletes the hierarchies.
    ~MeshTemplate() override;

    // The base step, then the targeting modes (with a hierarchy) and the index
    // space. Animation trees read from the data are kept.
    void OnPropertyChanged(const char* propertyName) override;
    // Builds the animation index space; off the loader thread it then checks
    // that the overlay lists and animation items hold no weak references.
    void OnAfterDeserialize(uint32_t flags) override;
    // "HeadA bone" and "HeadB bone": the node names of the hierarchy at
    // MeshDetailLevel, then the empty name.
    void GetChoicesForProperty(const char* propertyName, DynArray<NameString>& choices) override;
    // The base, then every animation item and overlay list.
    void InvalidateSafePointers() override;
    void CheckInvalidated() override;
    // Prefetches the animation source template and loads the templates of
    // the animation items.
    void LoadDependencies() override;
    // The base, then the draw calls' resources of every level.
    void AddResourceFlags(uint32_t flags) override;

    const char* GetClassName() const override { return "MeshTemplate"; }
    bool IsMeshTemplate() const override { return true; }
    // A new MeshEntity.
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "MeshEntity"; }
    // The base block, then the levels of detail and the trailing words. A
    // level that does not read rejects the whole template (false, no levels).
    bool ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion) override;
    // The newest layout of the mesh block.
    void WriteBinaryData(FileWriter& writer) override;
    // The base load; the rendering data is prepared once it succeeded.
    bool LoadBinary() override;

    // Makes the best existing level at or below `level` current.
    void SelectLevel(int32_t level, bool force);
    // Re-applies the template to the live mesh entities made from it.
    void RefreshEntities();
    // The fake shadow's head positions and bone indices from the current hierarchy.
    void ResolveHeadBones();
    // Index of the shader preset of that name (case ignored), -1 when none.
    int32_t FindShaderPreset(const char* name) const;
    int32_t FindShaderPresetByNameString(const NameString& name) const;
    int32_t FindSkinningPreset(const NameString& name) const;
    // Empties the list and appends the bone names of the hierarchy at MeshDetailLevel.
    void ListBoneNames(DynArray<NameString>& names, bool bonesOnly) const;

    MeshTemplateRenderingData* GetRenderingData(int32_t level) const;
    MeshHierarchy* GetHierarchy(int32_t level) const;
    MeshTemplateRenderingData* GetActiveRenderingData() const { return ActiveRenderingData; }
    MeshHierarchy* GetActiveHierarchy() const { return ActiveHierarchy; }
    int32_t GetRequestedLevel() const { return RequestedLevel; }
    int32_t GetActualLevel() const { return ActualLevel; }

    const NameString& GetHeadABone() const { return HeadABone; }
    const NameString& GetHeadBBone() const { return HeadBBone; }
    void SetHeadABone(const NameString& name);
    void SetHeadBBone(const NameString& name);

    // The animation index space: definitions' presets, then overlay lists.
    void BuildAnimationIndexSpace();
    // The animation index of a definition or overlay list (case ignored) and
    // preset tag; -1 after "Couldn`t find animation %s!" when none.
    int32_t FindAnimation(const char* name, const char* presetTag) const;
    const MeshTemplateAnimationPreset* GetPresetByAnimationIndex(int32_t index) const;
    const MeshTemplateAnimationPreset* FindPreset(const char* definitionName, const char* tag) const;
    const MeshTemplateAnimationPreset* GetAnimationByIndex(int32_t index) const;
    // The preset record an animation of that index starts from, for an entity
    // with those tags; plain defaults when the index names nothing.
    MeshTemplateAnimationPreset BuildAnimationSetup(int32_t index, const DynArray<NameString>& entityTags) const;
    ResourceAnimation* GetAnimationResource(int32_t index, const DynArray<NameString>& entityTags) const;
    // Requests the animation resource of every preset (waiting with `block`).
    void LoadAnimationResources(bool block);
    // The targeting modes from the "targeting-<mode>-<direction>" animations.
    void BuildTargetingModes(bool block);
    const DynArray<MeshTemplateTargetingMode>& GetTargetingModes() const { return TargetingModes; }
    int32_t GetAnimationCount() const { return AnimationCount; }
    int32_t GetOverlayIndexEnd() const { return OverlayIndexEnd; }

    // The segment from..to (local space) against the triangles of shader
    // preset `presetIndex` of the active level: 1 when nothing is hit, 0 on a
    // hit, with `hit` (may be null) set. vertexType 0 tests the level's own
    // collision copy; otherwise `vertices` (same vertex count, `stride`
    // apart) are tested. A triangle is hit from its front (counter-clockwise)
    // side only, at a fraction t of the segment with 0 <= t <= 1; the nearest
    // hit is reported unless a MESHLOS_ flag stops earlier. Adds the
    // triangles tested to profiler counter PROFILE_LOSTRIANGLES.
    uint32_t TestLineOfSight(const Vector& from, const Vector& to, uint32_t flags, MeshLineOfSightHit* hit,
                             uint32_t vertexType, const uint8_t* vertices, uint32_t stride, int32_t presetIndex) const;

    // Test and tool access: gives a level its data (owned from then on).
    void SetLevel(int32_t level, MeshTemplateRenderingData* data, MeshHierarchy* hierarchy);

    // Reflected data the meshes do not read themselves (collision, line of
    // sight and physics settings for the rest of the system).
    char* ImportedFromFile = nullptr;  // owned
    bool OptimizableMesh = true;
    uint32_t PlayerCollisionType = 0;
    bool DynamicPlayerCollision = false;
    BoundingBox4 CollisionBoundingBox = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    BoundingBox4 CollisionBoundingBoxNonSource = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    uint32_t RoughLOSCollisionType = 0;
    uint32_t ExactLOSCollisionType = 0;
    uint32_t LOSMask = 0;
    bool ExpandsWalkableArea = false;
    uint32_t PhysXSceneLoadingBehavior = 0;
    float PhysXDensity = 7000.0f;
    float PhysXRestitution = 0.2f;
    float PhysXAngularDamping = 0.05f;
    float PhysXLinearDamping = 0.0f;
    float PhysXStaticFriction = 0.9f;
    float PhysXDynamicFriction = 0.9f;
    // Trees come from the binary data; the text is kept for the tools.
    char* AnimationTreeDefinitionText = nullptr;  // owned
    NameString AnimationDrivingBone;
    NameString AnimationSourceTemplate;
    MeshTemplateAnimationPresetTree PresetTree;
    // Kept in ascending order of their names, case ignored.
    DynArray<MeshTemplateAnimationDefinition> Animations;
    DynArray<MeshTemplateAnimationOverlayList*> OverlaysList;  // owned
    DynArray<MeshTemplateAnimationItemDefinition*> AnimationsItems;  // owned
    DynArray<NameString> BaseAnimationsTags;
    float XSIAnimationScale = 1.0f;
    float XSIAnimationHierarchyTranslationScale = 1.0f;
    MeshFakeShadowDefinition FakeShadow;
    uint32_t TrailingWords[4] = {};

private:
    void FreeLevels();

    MeshTemplateRenderingData* RenderingDataArray[LEVEL_COUNT] = {};
    MeshTemplateRenderingData* ActiveRenderingData = nullptr;
    MeshHierarchy* Hierarchies[LEVEL_COUNT] = {};
    MeshHierarchy* ActiveHierarchy = nullptr;
    int32_t RequestedLevel = 0;
    int32_t ActualLevel = 0;
    NameString HeadABone;
    NameString HeadBBone;
    int32_t AnimationCount = -1;
    int32_t OverlayIndexEnd = 0;
    DynArray<MeshTemplateTargetingMode> TargetingModes;
};
