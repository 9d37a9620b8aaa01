// SceneEntity: the root entity of a scene. Its settings name the
// scene-parameters box active at start and give the vertical extent of the
// world, which it passes to the EntityManager after a load or an edit.
#pragma once

#include "Core/BoundingBox4.h"
#include "Core/SimpleGUID.h"
#include "Engine/Entity.h"

class SceneEntity : public Entity
{
public:
    // Called once after a binary scene is loaded: activates the box named by
    // ActiveSceneParamBox when it exists and is a scene-parameters box,
    // otherwise the default parameters.
    void ActivateSceneParameters();

    void OnAfterDeserialize(uint32_t flags) override;
    void OnPropertyChanged(const char* propertyName) override;

    // GUID of the scene-parameters box active at start.
    SimpleGUID ActiveSceneParamBox;
    // The world's extent; its y range bounds the world's height.
    BoundingBox4 UniverseBox;

private:
    void PassHeightRange();
};
