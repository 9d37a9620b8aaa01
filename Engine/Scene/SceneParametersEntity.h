// SceneParametersEntity: a box of scene parameters (entity type
// ENTITY_SCENEPARAMBOX). One set of parameters is active at a time: an
// entity's own override set, or the default parameters. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class SceneParametersEntity : public Entity
{
public:
    SceneParametersEntity() { SetTypeId(ENTITY_SCENEPARAMBOX); }
    ~SceneParametersEntity() override;

    // Makes this box's parameters the active override set.
    void ActivateOverrideParams();
    // Ends the active override set: the default parameters apply.
    static void DeactivateOverrideParams();
    // The box whose parameters are active, or null for the defaults.
    static SceneParametersEntity* GetActiveOverride();
};
