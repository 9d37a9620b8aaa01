// TriggerTemplate: the template of trigger volumes (entity type 4). It fixes
// the volume's shape (a box, or the unit sphere of the trigger's local
// space), how entities are tested against it, and a scale applied to the
// template's box. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Engine/Scene/EntityTemplate.h"

enum TriggerShape : uint32_t
{
    TRIGGERSHAPE_BOX = 0,
    TRIGGERSHAPE_SPHERE = 1,
};

enum TriggerMode : uint32_t
{
    TRIGGERMODE_POSITIONINSIDE = 0,      // the entity's position
    TRIGGERMODE_WHOLEENTITYINSIDE = 1,   // the entity's whole box
    TRIGGERMODE_JUSTTOUCH = 2,           // any part of the entity's box
    TRIGGERMODE_POSITIONWITHRADIUS = 3,  // the entity's position grown by its trigger radius
};

class TriggerTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(TriggerTemplate)

public:
    static const char* const ShapeNames[];
    static const char* const ModeNames[];

    // Entity type 4, green wireframe.
    TriggerTemplate();
    ~TriggerTemplate() override = default;

    const char* GetClassName() const override { return "TriggerTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "TriggerEntity"; }
    // White with draw flag 2, else the wireframe colour; the sphere or the
    // static box placed by the world matrix scaled by Scale.
    bool RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags) override;
    bool RenderShapeInTemplateColour(const Matrix& world, uint32_t flags) override;

    uint32_t Shape = TRIGGERSHAPE_BOX;
    uint32_t Mode = TRIGGERMODE_POSITIONINSIDE;
    Vector Scale = Vector(1.0f, 1.0f, 1.0f, 1.0f);
};
