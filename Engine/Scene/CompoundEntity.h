// CompoundEntity: the entity of a CompoundTemplate. When its template is set
// it creates one child entity per template element, depth first, named "~"
// and the element's name and marked ENTITYFLAG_COMPOUNDCHILD; mesh children
// get their shader preset, the compound's colour and their looping
// animation. Scenes store per-child overrides (a lightmap mapping per
// direct-child position, shader presets of the mesh children, a tint) that
// are applied after loading. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Engine/Graphics/LightmapMapping.h"
#include "Engine/Scene/CompoundTemplate.h"
#include "Engine/Scene/Entity.h"

class CompoundEntity : public Entity
{
    RTTI_DECLARE_CLASS(CompoundEntity)
public:
    CompoundEntity() = default;
    ~CompoundEntity() override;

    // Any property change rebuilds the children from the template and the
    // current mappings.
    void OnPropertyChanged(const char* propertyName) override;
    // Fits the lightmap mappings to the direct children and applies both
    // mappings to the mesh children by position.
    void OnAfterDeserialize(uint32_t flags) override;
    // Stores the union of the compound children's boxes.
    void OnBeforeSerialize(uint32_t flags) override;
    // The Entity operation, then the children (unless creation flag 0x80).
    void SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags) override;
    const HDRColor& GetLocalColor() const override { return LocalColor; }
    // Compound children made while loading get GUIDs, contexts and the tint.
    void OnSceneLoaded() override;
    void SetLayer(const uint8_t* layer) override;
    using Entity::SetLayer;
    // Hides HiddenInGame children and initialises every compound child.
    void OnInit() override;
    void RestartEffects() override;
    // A wire box of the local bounds when no direct child is a compound child.
    void DebugDraw(uint32_t renderFlags) override;

    void CreateCompoundChildren(uint32_t creationFlags);
    void CreateElementChildren(const DynArray<CompoundTemplateElement>& elements, Entity* parent,
                               uint32_t creationFlags);
    void DestroyCompoundChildren();
    // Local bounds = union of the direct compound children's local boxes
    // placed by their local matrices; unchanged when none contributes.
    void RecomputeLocalBounds();
    bool AreChildrenCreated() const { return ChildrenCreated; }

    HDRColor LocalColor = HDRColor::WHITE;
    DynArray<LightmapMapping> ElemLmMappingArr;
    DynArray<ShaderPresetElement> ShaderPresetMapping;

private:
    // Every compound child below the entity, breadth first under each
    // direct child.
    void CollectCompoundChildren(DynArray<Entity*>& out) const;
    // The union of step RecomputeLocalBounds; false when nothing contributed.
    bool ComputeChildrenBounds(BoundingBox4& out) const;
    CompoundTemplate* GetCompoundTemplate() const;

    bool ChildrenCreated = false;
};
