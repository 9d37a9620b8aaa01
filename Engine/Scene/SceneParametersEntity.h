// SceneParametersEntity: a box of scene parameters (entity type
// ENTITY_SCENEPARAMBOX) placed in a scene. Its template holds the look; the
// scene root's "Active scene param box" names the box whose look is the
// scene's default. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class SceneParametersEntity : public Entity
{
    RTTI_DECLARE_CLASS(SceneParametersEntity)
public:
    SceneParametersEntity() { SetTypeId(ENTITY_SCENEPARAMBOX); }
    ~SceneParametersEntity() override;

    // Shows this box's look (ACTIVATESCENEPARAMSETFLAG_ values; a negative
    // time blends over the template's attack time). Without the override
    // flag the box becomes the scene's default; with the reset flag the look
    // jumps to the defaults first.
    void Activate(int32_t flags = 0, float seconds = -1.0f);
    // Activates the scene root's default box when it is a live box;
    // otherwise only the reset flag acts.
    static void ActivateDefaultSceneParams(int32_t flags = 0, float seconds = -1.0f);
    // Ends any override look.
    static void DeactivateOverrideParams();

    // The template's look is shown at once when this is the scene's default box.
    void ApplyTemplateOverrides() override;
};
