// CompoundTemplate: a template describing a tree of elements, each naming
// another template placed by a local matrix relative to its parent element,
// with an optional shader preset, animation and hidden marks. Its entities
// (CompoundEntity) create one child entity per element. The element
// templates are resolved and referenced when the template loads
// (CompoundTemplateDefinitionProcessing.cpp), and the template's static
// bounding box follows them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/EntityTemplate.h"

struct CompoundTemplateElement;
template <>
struct DynArrayClassElement<CompoundTemplateElement> : std::true_type
{
};

// A shader preset override for the mesh child of one element.
struct ShaderPresetElement
{
    RTTI_DECLARE_RECORD(ShaderPresetElement)

    NameString MeshName;
    NameString ShaderPreset;
};

// One element of a compound template's tree.
struct CompoundTemplateElement
{
    RTTI_DECLARE_RECORD(CompoundTemplateElement)

    CompoundTemplateElement() = default;
    // Copies share the resolved template (one more reference).
    CompoundTemplateElement(const CompoundTemplateElement& other);
    CompoundTemplateElement& operator=(const CompoundTemplateElement& other);
    CompoundTemplateElement& operator=(CompoundTemplateElement&& other) noexcept;
    // Releases the resolved template's reference.
    ~CompoundTemplateElement();

    // Replaces the resolved template; the element takes over one resource
    // reference the caller holds on it.
    void AdoptTemplate(EntityTemplate* entityTemplate);
    EntityTemplate* GetTemplate() const { return Template; }
    // Drops the pointer without releasing it (every template is going).
    void ForgetTemplate() { Template = nullptr; }

    NameString Name;
    NameString TemplateName;
    Matrix LocationMatrix = Matrix::ONE;
    NameString ShaderPreset;
    NameString Animation;
    DynArray<CompoundTemplateElement> Children;
    bool Hidden = false;
    bool HiddenInGame = false;

private:
    EntityTemplate* Template = nullptr;  // one resource reference
};

// Templates whose elements are being expanded (entity creation, preview
// drawing): finding a template here again means its definition is cyclic.
extern DynArray<const EntityTemplate*> CompoundExpansionStack;

class CompoundTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(CompoundTemplate)

public:
    // The definition text a new template starts with.
    static const char* const DefaultDefinition;

    // Entity type ENTITY_COMPOUND, no elements, the default definition.
    CompoundTemplate();
    ~CompoundTemplate() override;

    void OnPropertyChanged(const char* propertyName) override;
    const char* GetClassName() const override { return "CompoundTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "CompoundEntity"; }
    // Every resolved element template prepares its dependencies.
    void LoadDependencies() override;
    void AddResourceFlags(uint32_t flags) override;
    // The element templates drawn at their places (hidden elements left out).
    bool RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags) override;
    // Every element template's wireframe; true when there are elements.
    bool RenderShapeInTemplateColour(const Matrix& world, uint32_t flags) override;
    // The base load, then the element templates are acquired and the static
    // bounding box recomputed from them.
    bool LoadBinary() override;
    // The resource manager deletes every template at its shutdown, in no
    // particular order: the element references are forgotten first.
    void OnShutdown() override;
    // Lets go of every element's template (the manager's close breaks
    // reference cycles between compounds this way).
    void ReleaseElementTemplates();

    // Every element of the tree, breadth first under each top-level element.
    void CollectElements(DynArray<CompoundTemplateElement*>& out);
    // Resolves every element template again by name (loading it) and
    // recomputes the static bounding box.
    void ResolveElementTemplates();

    char* Definition = nullptr;  // owned
    DynArray<CompoundTemplateElement> Elements;

private:
    bool RenderElements(const DynArray<CompoundTemplateElement>& elements, const Matrix& parentWorld,
                        const HDRColor* color, uint32_t flags);
    // Grows the box by each resolved element template's static box placed by
    // the element's own matrix; the result becomes the static bounding box.
    void RecomputeStaticBounds(const DynArray<CompoundTemplateElement*>& elements);
};
