// SceneEntity: the root entity of a scene, named "SCENE ROOT" and made by
// EntityManager::NewScene without a template. Its settings name the
// scene-parameters box active at start and give the vertical extent of the
// world, the ground plane, the visualisation mode, the terrain lightmap
// mapping and two tags. It is never drawn.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"

enum : uint32_t
{
    SCENEVISUALIZATION_PC_CONSOLE = 0,
    SCENEVISUALIZATION_MOBILE = 1,
    SCENEVISUALIZATION_DEFAULT = 2,
};

// The lighting mode a scene asking for the renderer's default gets: this
// platform's renderer lights scenes the mobile way.
constexpr uint32_t SCENE_DEFAULT_LIGHTING_MODE = SCENEVISUALIZATION_MOBILE;

class SceneEntity : public Entity
{
    RTTI_DECLARE_CLASS(SceneEntity)
public:
    // Hidden, with its transform caches preset for the identity.
    SceneEntity();

    // After an edit: the entity's own handling, then the height range and
    // the scene parameters.
    void OnPropertyChanged(const char* propertyName) override;
    // After a load: ApplySceneSettings only.
    void OnAfterDeserialize(uint32_t flags) override;

    // Passes the world's height range to the EntityManager (and the
    // visualisation mode and lightmap mapping to the renderer once it takes them).
    void ApplySceneSettings();
    // Called once after a binary scene is loaded: activates the box named by
    // ActiveSceneParamBox when it exists and is a scene-parameters box,
    // otherwise the default parameters.
    void ActivateSceneParameters();

    SimpleGUID ActiveSceneParamBox;
    bool RequiresCommonResources = true;
    bool AllowMeshOptimization = true;
    bool GroundPlaneEnabled = true;
    float GroundPlaneLevel = 0.0f;
    float UniverseBoxMinY = -25.0f;
    float UniverseBoxMaxY = 200.0f;
    NameString SceneTag;
    NameString SpecialTag;
    Vector TerrainLightmapPosBBox = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    Vector TerrainLightmapUVBBox = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    Vector TerrainLightmapUVMulAdd = Vector(0.0f, 0.0f, 1.0f, 1.0f);
    uint32_t VisualizationMode = SCENEVISUALIZATION_DEFAULT;
};
