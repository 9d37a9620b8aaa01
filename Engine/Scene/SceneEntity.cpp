/*
 * Carries a scene root's settings to the systems that act on them: the height range to
 * gEntityManager, the lightmap mapping to gSceneParameters and the lighting mode to the renderer.
 * A load runs ApplySceneSettings alone; picking the look is a separate step,
 * ActivateSceneParameters, which needs the box entity to be findable by its GUID. An edit passes
 * on the height range and picks the look again.
 */
#include "Engine/Scene/SceneEntity.h"

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/SceneParametersEntity.h"

namespace
{
// Indexed by the SCENEVISUALIZATION_ value, so the order must follow that enum: 1 shows as MOBILE.
// The null ends the list.
const char* const VisualizationModeNames[] = {"PC_CONSOLE", "MOBILE", "DEFAULT", nullptr};
}

RTTI_IMPLEMENT_CLASS(SceneEntity, Entity, "Root of a scene")

void SceneEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SceneEntity C;
    m->AddGUIDProperty("Active scene param box", &C::ActiveSceneParamBox, 0, nullptr,
                       "Scene-parameters box active at start");
    m->AddBoolProperty("Requires common resources", &C::RequiresCommonResources, 0, nullptr, "");
    m->AddBoolProperty("Allow mesh optimization", &C::AllowMeshOptimization, 0, nullptr, "");
    m->AddFloatProperty("Universe bbox min y", &C::UniverseBoxMinY, 0, nullptr, "Bottom of the world");
    m->AddFloatProperty("Universe bbox max y", &C::UniverseBoxMaxY, 0, nullptr, "Top of the world");
    m->AddBoolProperty("Ground plane enabled", &C::GroundPlaneEnabled, 0, nullptr, "");
    m->AddFloatProperty("Ground plane level", &C::GroundPlaneLevel, 0, nullptr, "");
    m->AddNameStringProperty("Scene tag", &C::SceneTag, 0, nullptr, "");
    m->AddEnumProperty("Visualization mode", &C::VisualizationMode, 128,
                       const_cast<char**>(VisualizationModeNames), "");
    m->AddVectorProperty("TerrainLightmapPosBBox", &C::TerrainLightmapPosBBox, 2, nullptr, "");
    m->AddVectorProperty("TerrainLightmapUVBBox", &C::TerrainLightmapUVBBox, 2, nullptr, "");
    m->AddVectorProperty("TerrainLightmapUVMulAdd", &C::TerrainLightmapUVMulAdd, 2, nullptr, "");
    m->AddNameStringProperty("Special tag", &C::SpecialTag, 0, nullptr, "");
}

SceneEntity::SceneEntity()
{
    Flags |= ENTITYFLAG_HIDDEN;
    // The identity rotation is a quaternion with 1 in w, the identity scale has 1 in each
    // component. The valid flags below vouch for these values, so the two must change together.
    LocalRotationCache = GlobalRotationCache = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    LocalScaleCache = GlobalScaleCache = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    LocalRotationValid = LocalScaleValid = GlobalRotationValid = GlobalScaleValid = true;
}

void SceneEntity::OnPropertyChanged(const char* propertyName)
{
    Entity::OnPropertyChanged(propertyName);
    gEntityManager.SetHeightRange(UniverseBoxMinY, UniverseBoxMaxY);
    ActivateSceneParameters();
}

void SceneEntity::OnAfterDeserialize(uint32_t flags)
{
    (void)flags;
    ApplySceneSettings();
}

// Modes 0 and 1 pass through unchanged; 2 (DEFAULT) and anything larger found in the data become
// SCENE_DEFAULT_LIGHTING_MODE, which is 1.
void SceneEntity::ApplySceneSettings()
{
    // Without a running renderer there is nobody to tell, and the renderer's
    // process-wide colour-space switch stays as it is.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.SetSceneLightingMode(VisualizationMode < SCENEVISUALIZATION_DEFAULT
                                                 ? VisualizationMode
                                                 : SCENE_DEFAULT_LIGHTING_MODE);
    gEntityManager.SetHeightRange(UniverseBoxMinY, UniverseBoxMaxY);
    gSceneParameters.SetTerrainLightmapMapping(TerrainLightmapPosBBox, TerrainLightmapUVBBox, TerrainLightmapUVMulAdd);
}

void SceneEntity::ActivateSceneParameters()
{
    // A zero GUID means that no box was chosen and skips the lookup.
    Entity* box = ActiveSceneParamBox.IsZero() ? nullptr : gEntityManager.FindEntityByGUID(ActiveSceneParamBox);
    // The GUID may name an entity of another kind, for which the cast below would be undefined, so
    // the type is checked first.
    if (box && TemplateRegister::GetInstance().IsA(box->GetTypeId(), ENTITY_SCENEPARAMBOX))
    {
        GameConsole::Print(1, 0, "Scene parameters: activating box %s", box->GetNameText());
        // A time of zero, unlike a negative one, is not replaced by the template's attack time.
        static_cast<SceneParametersEntity*>(box)->Activate(ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY, 0.0f);
    }
    else
    {
        gSceneParameters.SetParams(nullptr,
                                   ACTIVATESCENEPARAMSETFLAG_BYSYSTEMTIME | ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY,
                                   0.0f);
    }
}
