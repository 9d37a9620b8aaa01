// The renderer's per-frame step of the scene parameters: the store advances
// its blend and drift on the frame's clocks (render task 34), and the values
// the per-frame uniforms carry follow the set in force.
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"

void BrenilRenderer::UpdateSceneParameters()
{
    gSceneParameters.Update(&State.FrameTimes[0], &State.FrameTimes[1], &State.FrameTimes[2], nullptr, State.FrameStep);
    const SceneParametersWrapper* active = gSceneParameters.GetActiveParams();
    if (!active)
        return;
    RendererSceneValues& values = SceneValues;
    const Vector previousFog = values.FogParams;
    values.FogParams = gSceneParameters.GetFogMapping();
    values.FogColor = active->Postprocess.FogColor;
    values.SunDirection = active->Sun.LightDirection;
    values.SunSpecularDirection = active->Sun.SpecularDirection;
    values.SunColorLinear = active->Sun.ColorAlwaysLinear;
    values.FakeDiffuseNormalScale = active->Postprocess.FakeDiffuseNormalScale;
    values.ShadowStrength = active->Sun.ShadowStrength;
    // While fog is on, the fog parameters in use follow the new mapping.
    const Vector fogOff(0.0f, 1.0f, 0.0f, 0.0f);
    if (Camera.FogParams == previousFog && !(previousFog == fogOff))
        Camera.FogParams = values.FogParams;
    UpdatePerFrameUniforms();
}
