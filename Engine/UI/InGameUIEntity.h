// In-world UI: an InGameUIEntity is a scene entity that shows one UI element
// tree in the 3D world (a label or marker over an object). Its template,
// InGameUITemplate (entity type 11), gives the size in world units that the
// element's pixel size maps onto. The entity's rendering context draws the
// tree with the entity's world transform on the render thread, among the
// scene's transparent objects.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/UI/UIElement.h"

// Entity render flag of an entity that draws with the transparent objects.
enum : uint32_t
{
    ENTITYRENDERFLAG_TRANSPARENT = 0x20,
};

class InGameUITemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(InGameUITemplate)

public:
    InGameUITemplate();
    const char* GetClassName() const override { return "InGameUITemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "InGameUIEntity"; }

    // World units the element's width, height and depth map onto.
    Vector Size = Vector(100, 100, 100, 0);
};

class InGameUIEntity : public Entity
{
    RTTI_DECLARE_CLASS(InGameUIEntity)

public:
    InGameUIEntity();
    // Releases the element.
    ~InGameUIEntity() override;

    // Takes the element (or none) with its width and height in pixels; the
    // previous element is released and the rendering context rebuilt. The
    // same element with the same sizes changes nothing.
    void SetUIElement(UIElement* element, float width, float height);
    UIElement* GetUIElement() const { return Element.Get(); }
    float GetUIWidth() const { return Width; }
    float GetUIHeight() const { return Height; }

    // Without an element none (render flag 0x20 cleared); otherwise an
    // InGameUIRenderingContext scaled by the template's "Size".
    EntityRenderingContext* CreateRenderingContext() override;

private:
    SafePointer<UIElement> Element;
    float Width = 0.0f;
    float Height = 0.0f;
};

class InGameUIRenderingContext : public EntityRenderingContext
{
public:
    // Game thread: the element and the scales 2 / Size.x, -2 / Size.y and
    // -2 / Size.z.
    InGameUIRenderingContext(const InGameUIEntity* owner, const EntityTemplate* entityTemplate, UIElement* element,
                             const Vector& size, float width, float height);

    // Render thread: the tree under the drawing matrix built from the world
    // matrix, depth-tested unless flags bit 4 is set.
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    // The drawing matrix: rows X * h, Z * v, Y * d and T + Y + Z - X.
    static Matrix BuildDrawingMatrix(const Matrix& world, float horizontal, float vertical, float depth);

    UIElement* GetElement() const { return Element; }
    float GetHorizontalScale() const { return HorizontalScale; }
    float GetVerticalScale() const { return VerticalScale; }
    float GetDepthScale() const { return DepthScale; }

private:
    UIElement* Element;  // released by the entity after this context
    float HorizontalScale;
    float VerticalScale;
    float DepthScale;
    float Width;
    float Height;
};
