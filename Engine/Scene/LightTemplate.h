// LightTemplate: the template of dynamic lights (entity type ENTITY_LIGHT).
// It fixes the light's type; the entities keep the light's settings.
#pragma once

#include <cstdint>

#include "Engine/Scene/EntityTemplate.h"

enum LightType : uint32_t
{
    LIGHTTYPE_POINT = 0,
    LIGHTTYPE_SPOT = 1,
    LIGHTTYPE_TUBE = 2,
    LIGHTTYPE_DIRECTIONAL_AMBIENT = 3,
};

class LightTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(LightTemplate)

public:
    static const char* const LightTypeNames[];

    // Entity type 8, green wireframe.
    LightTemplate();
    ~LightTemplate() override = default;

    const char* GetClassName() const override { return "LightTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "LightEntity"; }
    // The gizmo of the type at fixed sizes: white with draw flag 2, else the
    // given colour. An unknown type draws nothing.
    bool RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags) override;

    uint32_t LightTypeValue = LIGHTTYPE_POINT;
};
