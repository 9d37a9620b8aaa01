/*
 * Places a UI element tree in the 3D world by way of an entity, its template and a rendering
 * context. The template type registers itself during static initialisation and creates the
 * entities. SetUIElement stores the element and rebuilds the context, which keeps a raw pointer to
 * the element, so a context must be deleted before its element is released.
 */
#include "Engine/UI/InGameUIEntity.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/UI/UIElement.h"

namespace
{
// Entity type 11 is the in-game UI template; the entry must still be free.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_INGAMEUI) == nullptr && "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_INGAMEUI, ENTITY_NULL, "InGameUITemplate");
    return true;
}
[[maybe_unused]] const bool InGameUITemplateTypeRegistered = RegisterTemplateType();
}  // namespace

RTTI_IMPLEMENT_CLASS(InGameUITemplate, EntityTemplate, "Template of UI shown in the world")

void InGameUITemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef InGameUITemplate C;
    m->AddVectorProperty("Size", &C::Size, 0, nullptr, "World units of the element's width, height and depth");
}

InGameUITemplate::InGameUITemplate() { Type = ENTITY_INGAMEUI; }

Entity* InGameUITemplate::CreateEntity() { return new InGameUIEntity(); }

RTTI_IMPLEMENT_CLASS(InGameUIEntity, Entity, "UI shown in the world")

void InGameUIEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

InGameUIEntity::InGameUIEntity() { SetTypeId(ENTITY_INGAMEUI); }

InGameUIEntity::~InGameUIEntity()
{
    // The context draws the element: it goes first.
    DeleteRenderingContext();
    if (UIElement* element = Element.Get())
        element->Release();
    Element = nullptr;
}

// Takes over the caller's reference, as no count is raised here. Passing the current element with
// a new size only rebuilds the context: releasing it would drop the reference the entity still
// needs.
void InGameUIEntity::SetUIElement(UIElement* element, float width, float height)
{
    if (element == Element.Get() && width == Width && height == Height)
        return;
    DeleteRenderingContext();
    UIElement* previous = Element.Get();
    if (previous && previous != element)
        previous->Release();
    Element = element;
    Width = width;
    Height = height;
    RecreateRenderingContext(true);
}

EntityRenderingContext* InGameUIEntity::CreateRenderingContext()
{
    UIElement* element = Element.Get();
    if (!element)
    {
        // The flag follows the element, so an entity that has lost its element no longer counts as
        // transparent.
        EnforcedRenderingFlags &= ~ENTITYRENDERFLAG_TRANSPARENT;
        return nullptr;
    }
    EnforcedRenderingFlags |= ENTITYRENDERFLAG_TRANSPARENT;
    const EntityTemplate* entityTemplate = GetTemplate();
    // The type check guards the cast; a missing template or one of another type falls back to 100
    // units per axis.
    const Vector size = entityTemplate && TemplateRegister::GetInstance().IsA(entityTemplate->GetType(), ENTITY_INGAMEUI)
                            ? static_cast<const InGameUITemplate*>(entityTemplate)->Size
                            : Vector(100, 100, 100, 0);
    return new InGameUIRenderingContext(this, entityTemplate, element, size, Width, Height);
}

// All three components of `size` are divisors and must not be zero. With Size.x 100 the scale is
// 0.02, so UI x from 0 to 100 covers two lengths of the world X axis, from -X to +X. The negative
// vertical scale makes UI y run down from +Z to -Z.
InGameUIRenderingContext::InGameUIRenderingContext(const InGameUIEntity* owner, const EntityTemplate* entityTemplate,
                                                   UIElement* element, const Vector& size, float width, float height)
    : EntityRenderingContext(0, owner, entityTemplate, 0),
      Element(element),
      HorizontalScale(2.0f / size.x),
      VerticalScale(-2.0f / size.y),
      DepthScale(-2.0f / size.z),
      Width(width),
      Height(height)
{
}
