// UIRecipeTemplate: the entity template (type 10) whose payload is one tree
// of UI element recipes, rooted in a UIScreenRecipe. It is read and written
// in the reflection XML form (the root under a last child "HierarchyRoot")
// and in the compact binary form (a root-present byte and the root after
// the template's properties). UIRecipeEntity is its entity class; the UI
// never makes such entities.
#pragma once

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/UI/UIElementRecipeKinds.h"

class UIRecipeTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(UIRecipeTemplate)

public:
    UIRecipeTemplate();
    // Destroys the recipe tree, then the template part.
    ~UIRecipeTemplate() override;

    const char* GetClassName() const override { return "UIRecipeTemplate"; }
    const char* GetEntityClassName() const override { return "UIRecipeEntity"; }
    Entity* CreateEntity() override;

    // The root, made empty (with its defaults) and kept when there is none.
    UIScreenRecipe* GetRecipeRoot();
    UIScreenRecipe* FindRecipeRoot() const { return ScreenRecipe; }

    void WriteXML(TiXmlElement* element, uint32_t flags) override;
    // Reading into a template that has a root asserts; the read root replaces it.
    void ReadXML(TiXmlElement* element, uint32_t flags) override;
    uint32_t SolidSerialize(char* buffer, uint32_t flags) override;
    uint32_t SolidDeserialize(const char* buffer, const char* end, uint32_t flags) override;

    // Prefetches the prefabs, builds the whole tree once and releases it.
    void WarmUp();
    void AddResourceFlags(uint32_t flags) override;
    // Releases every texture the recipes hold (also at resource shutdown).
    virtual void ReleaseRecipeResources();
    void OnShutdown() override { ReleaseRecipeResources(); }

    void InvalidateSafePointers() override;
    void CheckInvalidated() override;

    Vector HierarchyViewLoc = Vector(0, 0, 0, 0);
    Vector LayoutViewLoc = Vector(0, 0, 0, 0);
    int32_t LayoutElementSnapValue = 0;
    int32_t LayoutMarginSnapValue = 0;

private:
    UIScreenRecipe* ScreenRecipe = nullptr;  // owned
};

class UIRecipeEntity : public Entity
{
    RTTI_DECLARE_CLASS(UIRecipeEntity)

public:
    UIRecipeEntity() = default;
};
