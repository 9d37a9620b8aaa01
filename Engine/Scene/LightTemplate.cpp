/*
 * Makes the light entity type known to the template register, creates its entities and draws a
 * preview gizmo. LightTypeValue selects the gizmo here, and LightEntity reads the same value to
 * choose the parameters it sends.
 */
#include "Engine/Scene/LightTemplate.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/LightEntity.h"

namespace
{
bool RegisterTemplateType()
{
    // Each type may be registered once; a class name already present means that the type is taken.
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_LIGHT) == nullptr && "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_LIGHT, ENTITY_NULL, "LightTemplate");
    return true;
}
// The value itself is not used: initialising it runs the registration during static
// initialisation.
[[maybe_unused]] const bool LightTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

// A name's position is its LightType value, so "Tube" at index 2 is LIGHTTYPE_TUBE. Extend both
// together.
const char* const LightTemplate::LightTypeNames[] = {"Point", "Spot", "Tube", "Directional ambient", nullptr};

RTTI_IMPLEMENT_CLASS(LightTemplate, EntityTemplate, "Template of dynamic lights")

void LightTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef LightTemplate C;
    m->AddEnumProperty("Light type", &C::LightTypeValue, PROP_HASVALUENAMES, const_cast<char**>(LightTypeNames),
                       "Point, spot, tube or directional ambient");
}

LightTemplate::LightTemplate()
{
    Type = ENTITY_LIGHT;
    WireframeColor = HDRColor::FromVector(Vector(0.0f, 1.0f, 0.0f, 1.0f));
}

Entity* LightTemplate::CreateEntity() { return new LightEntity(); }

bool LightTemplate::RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags)
{
    const Vector c = (flags & 2) ? Vector(1.0f, 1.0f, 1.0f, 1.0f) : color.ToLinearVector();
    const float rgba[4] = {c.x, c.y, c.z, c.w};
    switch (LightTypeValue)
    {
    case LIGHTTYPE_POINT:
        gBrenilRenderer.DrawDebugPointLight(world, rgba, 0.3f, 1.0f);
        return true;
    case LIGHTTYPE_SPOT:
        gBrenilRenderer.DrawDebugSpotLight(world, rgba, 0.3f, 1.0f, 30.0f);
        return true;
    case LIGHTTYPE_TUBE:
        // The last argument is half the length, so 1.0 previews the default tube length of 2.0 in
        // LightEntity.
        gBrenilRenderer.DrawDebugTubeLight(world, rgba, 0.3f, 1.0f, 1.0f);
        return true;
    case LIGHTTYPE_DIRECTIONAL_AMBIENT:
        gBrenilRenderer.DrawDebugLightMarker(world, rgba);
        return true;
    default:
        return false;
    }
}
