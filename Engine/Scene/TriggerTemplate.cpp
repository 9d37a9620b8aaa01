/*
 * Registers the trigger template type at program start, exposes its shape, mode and scale as
 * properties, and creates the matching TriggerEntity. The values set here are read by that entity
 * for its volume tests, while the drawing code places the same shape in the world for debugging.
 */
#include "Engine/Scene/TriggerTemplate.h"

#include "Core/Matrix.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"

namespace
{
// The property calls take a plain void pointer, so constness is cast away; the name tables remain
// read-only.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Entity type 4 is the trigger template; the entry must still be free.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_TRIGGER) == nullptr && "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_TRIGGER, ENTITY_NULL, "TriggerTemplate");
    return true;
}
// Exists so that its initialiser runs the registration during static initialisation; its value is
// not read.
[[maybe_unused]] const bool TriggerTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

// The order must follow TriggerShape and TriggerMode, because a name's position stands for the
// value: index 1 is "Sphere". The null ends each table.
const char* const TriggerTemplate::ShapeNames[] = {"Box", "Sphere", nullptr};
const char* const TriggerTemplate::ModeNames[] = {"Position inside", "Whole entity inside", "Just touch",
                                                  "Position with radius", nullptr};

RTTI_IMPLEMENT_CLASS(TriggerTemplate, EntityTemplate, "Template of trigger volumes")

void TriggerTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef TriggerTemplate C;
    m->AddEnumProperty("Trigger shape", &C::Shape, PROP_HASVALUENAMES, Names(ShapeNames), "Box or sphere");
    m->AddEnumProperty("Trigger mode", &C::Mode, PROP_HASVALUENAMES, Names(ModeNames),
                       "How an entity is tested against the volume");
    m->AddVectorProperty("Scale", &C::Scale, 64, nullptr, "Multiplies the template's box");
}

TriggerTemplate::TriggerTemplate()
{
    Type = ENTITY_TRIGGER;
    WireframeColor = HDRColor(0, 255, 0, 255, 1.0f);
}

Entity* TriggerTemplate::CreateEntity() { return new TriggerEntity(); }

bool TriggerTemplate::RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags)
{
    const Vector c = (flags & 2) ? Vector(1.0f, 1.0f, 1.0f, 1.0f) : color.ToLinearVector();
    const float rgba[4] = {c.x, c.y, c.z, c.w};
    Matrix scale;
    scale.LoadScale(Scale);
    Matrix placed;
    // Scale acts first, in local space, and the world matrix after it: a corner at x = 1 with
    // scale 2 and a world offset of 10 lands at 12.
    placed.Mul(world, scale);
    if (Shape == TRIGGERSHAPE_SPHERE)
        gBrenilRenderer.DrawDebugSphere(placed, rgba);
    else
        gBrenilRenderer.DrawDebugBox(StaticBoundingBox, placed, rgba);
    return true;
}

bool TriggerTemplate::RenderShapeInTemplateColour(const Matrix& world, uint32_t flags)
{
    return RenderShape(world, WireframeColor, flags);
}
