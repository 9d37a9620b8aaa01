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

class MeshTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(MeshTemplate)

public:
    static const int32_t LEVEL_COUNT = 4;

    MeshTemplate();
    // Hands the rendering data to the render thread for deletion (deletes it
    // at once when it never went there) and deletes the hierarchies.
    ~MeshTemplate() override;

    // The base step, then the targeting modes (with a hierarchy) and the index
    // space. Animation trees read from the data are kept.
    void OnPropertyChanged(const char* propertyName) override;
    // Builds the animation index space.
    void OnAfterDeserialize(uint32_t flags) override;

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

    // Test and tool access: gives a level its data (owned from then on).
    void SetLevel(int32_t level, MeshTemplateRenderingData* data, MeshHierarchy* hierarchy);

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
