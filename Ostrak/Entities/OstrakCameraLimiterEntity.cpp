/*
 * Registers the camera limiter's template type during static initialisation and provides the
 * template, the entity it creates and the entity's debug box. One type id links the three: the
 * register entry, the template's Type and the entity's type id must stay the same value.
 */
#include "Ostrak/Entities/OstrakCameraLimiterEntity.h"

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(ENTITY_OSTRAK_CAMERALIMITER) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(ENTITY_OSTRAK_CAMERALIMITER, ENTITY_NULL, "OstrakCameraLimiterTemplate");
    return true;
}
// The constant exists for its initialiser, which runs the registration; its value is not read.
[[maybe_unused]] const bool CameraLimiterTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakCameraLimiterTemplate, EntityTemplate, "Template of the shelter camera's limit box")

void OstrakCameraLimiterTemplate::RegisterProperties(RTTIPropertyManager*) {}

OstrakCameraLimiterTemplate::OstrakCameraLimiterTemplate() { Type = ENTITY_OSTRAK_CAMERALIMITER; }

Entity* OstrakCameraLimiterTemplate::CreateEntity() { return new OstrakCameraLimiterEntity(); }

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakCameraLimiterEntity, Entity::BuildPropertyManager(), "Entity",
                       "Box that limits the shelter camera",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakCameraLimiterEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakCameraLimiterEntity>))
RTTIPropertyManager* OstrakCameraLimiterEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void OstrakCameraLimiterEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Enabled", &OstrakCameraLimiterEntity::Enabled, 0, nullptr, "Switch stored with the entity");
}

OstrakCameraLimiterEntity::OstrakCameraLimiterEntity()
{
    SetTypeId(ENTITY_OSTRAK_CAMERALIMITER);
    RaiseFlags(ENTITYFLAG_POSTFSE, false);
}

// Combines the local scale with the world position, so a parent's scale does not show in the box,
// and a zero rotation keeps it aligned to the axes. With scale (3, 2, 1) at (10, 0, 0), the unit
// box DebugDraw passes in spans (7, -2, -1) to (13, 2, 1).
Matrix OstrakCameraLimiterEntity::GetDebugBoxMatrix()
{
    const Vector scale = GetLocalScale();
    Matrix matrix;
    matrix.LoadComplexTransformation(GetGlobalPosition(), Vector(0.0f, 0.0f, 0.0f, 0.0f), scale);
    return matrix;
}

void OstrakCameraLimiterEntity::DebugDraw(uint32_t flags)
{
    static const float Red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    // The corners lie one unit either side of the origin, so the scale acts as half the box's size
    // on each axis.
    const BoundingBox4 box(Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    gBrenilRenderer.DrawDebugBoxEx(box, GetDebugBoxMatrix(), Red, false, false);
    Entity::DebugDraw(flags);
}
