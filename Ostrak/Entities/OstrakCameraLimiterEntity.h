// The camera limiter: a box that designers place in a scene to bound how far
// the shelter camera may move. The game scene reads the box (the template's
// static bounding box at the entity's world matrix) when a level starts; the
// entity itself only draws in debug views.
#pragma once

#include <cstdint>

#include "Core/RTTIRegistration.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

enum : uint32_t
{
    ENTITY_OSTRAK_CAMERALIMITER = 776,
};

class OstrakCameraLimiterTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(OstrakCameraLimiterTemplate)
public:
    OstrakCameraLimiterTemplate();

    const char* GetClassName() const override { return "OstrakCameraLimiterTemplate"; }
    const char* GetEntityClassName() const override { return "OstrakCameraLimiterEntity"; }
    Entity* CreateEntity() override;
};

class OstrakCameraLimiterEntity : public Entity
{
    RTTI_DECLARE_CLASS(OstrakCameraLimiterEntity)
public:
    OstrakCameraLimiterEntity();

    // A red, half-transparent box from (-1, -1, -1) to (1, 1, 1), scaled by the
    // local scale, unrotated, at the world position; then the base drawing.
    void DebugDraw(uint32_t flags) override;
    // The matrix of that box.
    Matrix GetDebugBoxMatrix();

    // Stored with the entity; the camera box is taken whatever it says.
    bool Enabled = true;
};
