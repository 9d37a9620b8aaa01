// Render-thread half of the scene-parameter store: the five sets, activation,
// blending, drift and fog mapping, and the light-probe map.
#include <cmath>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"

namespace
{
void AccumulateDrift(float offset[4], const float drift[4], float step)
{
    for (int i = 0; i < 4; ++i)
        offset[i] = std::fmod(offset[i] + drift[i] * step, 1.0f);
}

SceneParametersWrapper* NewStoreSet()
{
    SceneParametersWrapper* set = new SceneParametersWrapper();
    set->ControlledByBRThread = true;
    return set;
}

// Takes the pointer by reference so the caller's member becomes null, which lets a later create
// command build the sets again and makes a second destroy harmless.
void DeleteStoreSet(SceneParametersWrapper*& set)
{
    delete set;
    set = nullptr;
}
}  // namespace

// The first pointer in the stream names the store. The rest of the payload is left for
// ExecuteRenderCommand, which must read it in the order it was written.
void SceneParameters::RenderCommandHandler(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    SceneParameters* store = stream.GetPointer<SceneParameters>();
    if (stream.HasFailed() || !store)
        return;
    store->ExecuteRenderCommand(command, stream);
}

// UI mode wins over an override, and an override wins over the blended set. The result is null
// until the create command has run, so callers have to test it.
const SceneParametersWrapper* SceneParameters::GetActiveParams() const
{
    if (_UIMode)
        return _UIParams;
    if (_OverrideActive)
        return _OverrideParams;
    return _CurrentParams;
}

// Reads the blended set even while UI mode or an override is active. The pointer aims into that
// set, so it ends with the destroy command and its contents change with each blend.
const Matrix* SceneParameters::GetLayerCloudMatrix() const
{
    return _CurrentParams ? &_CurrentParams->LayerProjectionMatrix : nullptr;
}

void SceneParameters::GetLightProbe(LightProbeData& record, const BoundingBox4& box, const Matrix& world,
                                    uint32_t force) const
{
    _LightProbeMap.Sample(record, box, world, force & 1u);
}

void SceneParameters::ExecuteRenderCommand(uint32_t command, RenderTaskStream& stream)
{
    switch (command)
    {
    case SCENEPARAMCMD_ACTIVATE:
    {
        const int64_t start = stream.Get<int64_t>();
        const SceneParametersWrapper* set = stream.GetPointer<SceneParametersWrapper>();
        const int32_t flags = stream.Get<int32_t>();
        const float blendTime = stream.Get<float>();
        // Failure is tested once, after the whole payload is read, so a short stream changes no
        // state.
        if (!stream.HasFailed())
            ActivateParams(set, flags, start, blendTime);
        break;
    }
    case SCENEPARAMCMD_ACTIVATE_RANGE:
    {
        const int64_t start = stream.Get<int64_t>();
        const SceneParametersWrapper* source = stream.GetPointer<SceneParametersWrapper>();
        const SceneParametersWrapper* target = stream.GetPointer<SceneParametersWrapper>();
        const float from = stream.Get<float>();
        const float to = stream.Get<float>();
        const int32_t flags = stream.Get<int32_t>();
        const float blendTime = stream.Get<float>();
        if (!stream.HasFailed())
            ActivateParamsRange(start, source, target, from, to, flags, blendTime);
        break;
    }
    case SCENEPARAMCMD_CREATE:
        // The five sets are created and destroyed together, which is why other methods test
        // _CurrentParams alone before using the rest. The test also makes a repeated create a
        // no-op instead of a leak.
        if (!_CurrentParams)
        {
            _CurrentParams = NewStoreSet();
            _UIParams = NewStoreSet();
            _BlendSourceParams = NewStoreSet();
            _BlendTargetParams = NewStoreSet();
            _OverrideParams = NewStoreSet();
        }
        break;
    case SCENEPARAMCMD_DESTROY:
        DeleteStoreSet(_CurrentParams);
        DeleteStoreSet(_UIParams);
        DeleteStoreSet(_BlendSourceParams);
        DeleteStoreSet(_BlendTargetParams);
        DeleteStoreSet(_OverrideParams);
        break;
    case SCENEPARAMCMD_SET_UI_PARAMS:
    {
        const SceneParametersWrapper* set = stream.GetPointer<SceneParametersWrapper>();
        if (!stream.HasFailed())
            CopyUIParams(set);
        break;
    }
    case SCENEPARAMCMD_UI_MODE_ON:
        _UIMode = true;
        break;
    case SCENEPARAMCMD_UI_MODE_OFF:
        _UIMode = false;
        break;
    case SCENEPARAMCMD_SET_TERRAIN_LIGHTMAP_MAPPING:
    {
        // Reading into a local array first means the three mapping vectors change together or not
        // at all.
        Vector boxes[3];
        if (stream.Read(boxes, sizeof(boxes)))
        {
            _TerrainLightmapPosBBox = boxes[0];
            _TerrainLightmapUVBBox = boxes[1];
            _TerrainLightmapUVMulAdd = boxes[2];
        }
        break;
    }
    case SCENEPARAMCMD_DESTROY_LIGHT_PROBES:
        _LightProbeMap.Clear();
        break;
    case SCENEPARAMCMD_LOAD_LIGHT_PROBES:
    {
        char* name = stream.GetPointer<char>();
        // After a failed read the pointer is neither loaded from nor freed.
        if (stream.HasFailed())
            break;
        if (name)
            _LightProbeMap.Load(name, nullptr);
        // The command owns the name buffer, so it is freed here once the load has returned. It
        // must come from new char[].
        delete[] name;
        break;
    }
    case SCENEPARAMCMD_REFRESH_LIGHT_PROBES:
        RefreshLightProbes();
        break;
    default:
        BR_ASSERT(false);
        break;
    }
}

void SceneParameters::ApplyBlend(float value)
{
    if (_CurrentParams && _BlendSourceParams && _BlendTargetParams)
        _CurrentParams->Blend(*_BlendSourceParams, *_BlendTargetParams, value);
}

// Starts a blend from the present look to the given set, or to the defaults when set is null.
// Values are copied and textures get their own reference, so the set pointer is not kept.
void SceneParameters::ActivateParams(const SceneParametersWrapper* set, int32_t flags, int64_t startTime,
                                     float blendTime)
{
    if (!_CurrentParams)
        return;
    // An override only fills or drops its own set. The blended set and a blend in progress carry
    // on underneath, and show again when a null set ends the override.
    if (flags & ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE)
    {
        if (set)
        {
            _OverrideParams->CopyBlendedParts(*set);
            _OverrideActive = true;
        }
        else
        {
            _OverrideActive = false;
        }
        return;
    }
    if (flags & ACTIVATESCENEPARAMSETFLAG_KILLOVERRIDEMODEIFANY)
        _OverrideActive = false;

    // Freezing the present values as the source lets an activation in the middle of another blend
    // start from what is there now, without a jump.
    _BlendSourceParams->CopyBlendedParts(*_CurrentParams);
    if (set)
    {
        SceneParametersWrapper& target = *_BlendTargetParams;
        // Postprocess values are taken whatever the Affects flags say. The parts guarded below
        // keep the previous target's values when their flag is off, so the blend leads to those
        // instead.
        target.CopyPostprocess(*set);
        if (set->AffectsSun)
            target.Sun = set->Sun;
        if (set->AffectsTextureAndColor)
        {
            target.CloudColor = set->CloudColor;
            // Textures cannot be interpolated, so they go straight into the current set and switch
            // at once, even when the colours take time to blend.
            _CurrentParams->SetCloudTexture(set->CloudTexture);
        }
        if (set->AffectsProjection)
            target.Cloud = set->Cloud;
        if (set->AffectsLayerTexture)
        {
            target.LayerCloudColor = set->LayerCloudColor;
            _CurrentParams->SetLayerCloudTexture(set->LayerCloudTexture);
        }
        if (set->AffectsLayerProjection)
        {
            for (int i = 0; i < 4; ++i)
                target.LayerCloudDrift[i] = set->LayerCloudDrift[i];
            target.LayerCloudHeight = set->LayerCloudHeight;
            target.LayerRotation = set->LayerRotation;
            target.LayerScale = set->LayerScale;
            target.LayerProjectionMatrix = set->LayerProjectionMatrix;
        }
        if (set->AffectsEnvironmentMap)
            _CurrentParams->SetEnvMapTexture(set->EnvMapTexture);
    }
    else
    {
        _BlendTargetParams->SetDefaults();
    }

    _BlendFrom = 0.0f;
    _BlendTo = 1.0f;
    _ActivationFlags = flags;
    if (blendTime != 0.0f)
    {
        _Blending = true;
        _BlendValue = 0.0f;
        _BlendStartTime = startTime;
        _BlendTime = blendTime;
    }
    else
    {
        _Blending = false;
        _BlendValue = 1.0f;
        // The easing step can be skipped because each easing curve maps 1 to 1.
        ApplyBlend(1.0f);
    }
    _ParamsChanged = true;
}

// Blends between two explicit sets over any part of the range, so it can also run backwards or
// stop part way. A null set stands for the defaults, Affects flags are not consulted and textures
// stay as they are.
void SceneParameters::ActivateParamsRange(int64_t startTime, const SceneParametersWrapper* source,
                                          const SceneParametersWrapper* target, float from, float to, int32_t flags,
                                          float blendTime)
{
    if (!_CurrentParams)
        return;
    if (source)
        _BlendSourceParams->CopyBlendedParts(*source);
    else
        _BlendSourceParams->SetDefaults();
    if (target)
        _BlendTargetParams->CopyBlendedParts(*target);
    else
        _BlendTargetParams->SetDefaults();
    // A negative start means "continue from where the last blend stands". With _BlendValue at 0.4
    // and a target of 0, the blend runs back from 0.4. This must be read before _BlendValue is
    // overwritten below.
    if (from < 0.0f)
        from = _BlendValue;
    _BlendFrom = from;
    _BlendTo = to;
    _ActivationFlags = flags;
    if (blendTime == 0.0f)
    {
        _Blending = false;
        _BlendValue = to;
        // Unlike a plain activation, the end value may lie inside the range, where easing changes
        // it.
        ApplyBlend(SceneParamsEase(static_cast<uint32_t>(flags), to));
    }
    else
    {
        _Blending = true;
        _BlendValue = from;
        _BlendStartTime = startTime;
        _BlendTime = blendTime;
    }
    _ParamsChanged = true;
}

// Works whether or not UI mode is on, so the UI look can be prepared before the switch. A null set
// leaves the old values.
void SceneParameters::CopyUIParams(const SceneParametersWrapper* set)
{
    if (_UIParams && set)
        _UIParams->CopyBlendedParts(*set);
}

void SceneParameters::Update(const int64_t* systemTime, const int64_t* gameTime, const int64_t* gameplayTime,
                             const void* unused, float frameStep)
{
    (void)unused;
    if (!_CurrentParams)
        return;
    if (_Blending)
    {
        const int64_t* clock = gameTime;
        // Only these two bits choose the clock, and a combination matching neither test uses game
        // time. _BlendStartTime has to come from the same clock.
        if ((_ActivationFlags & 0xC) == ACTIVATESCENEPARAMSETFLAG_BYSYSTEMTIME)
            clock = systemTime;
        else if ((_ActivationFlags & 0xC) == ACTIVATESCENEPARAMSETFLAG_BYGAMEPLAYTIME)
            clock = gameplayTime;
        float e = _BlendTo;
        // Shorter or negative times skip the division and finish on _BlendTo in this update.
        if (_BlendTime > 0.001f)
        {
            // Despite its name this is the elapsed fraction of the blend. One second into a
            // two-second blend from 0.25 to 0.75 gives 0.5, so e becomes 0.5.
            const double seconds =
                static_cast<double>(*clock - _BlendStartTime) / Timer::TicksPerSecond / static_cast<double>(_BlendTime);
            e = _BlendFrom + static_cast<float>(seconds) * (_BlendTo - _BlendFrom);
            // The comparison depends on the direction, since a falling blend arrives from above.
            // Equal ends count as reached on the first update.
            const bool reached = _BlendFrom <= _BlendTo ? e >= _BlendTo : e <= _BlendTo;
            if (reached)
            {
                e = _BlendTo;
                _Blending = false;
            }
        }
        else
        {
            _Blending = false;
        }
        // The uneased value is stored, so that a later range activation can resume from it and
        // have easing applied once.
        _BlendValue = e;
        ApplyBlend(SceneParamsEase(static_cast<uint32_t>(_ActivationFlags), e));
        _ParamsChanged = true;
    }

    // Runs after the blend so the drift speed is the freshly blended one. The offset itself
    // outlives activations, which keeps the clouds from jumping when the look changes.
    AccumulateDrift(_CloudDriftOffset, _CurrentParams->Cloud.Drift, frameStep);
    Matrix drift;
    drift.LoadTranslationXYZ(_CloudDriftOffset[0], _CloudDriftOffset[1], _CloudDriftOffset[2]);
    // Mul applies its second argument first, so the drift is added after projection, in the
    // projected space.
    _CloudMatrix.Mul(drift, _CurrentParams->Cloud.ProjectionMatrix);
    AccumulateDrift(_LayerCloudDriftOffset, _CurrentParams->LayerCloudDrift, frameStep);

    if (const SceneParametersWrapper* active = GetActiveParams())
    {
        // Fog and screen colours follow the active set, so UI mode and overrides affect them,
        // while the cloud drift above follows the blended set.
        const float start = active->Postprocess.FogStart;
        const float d = active->Postprocess.FogEnd - start;
        // Scale and offset that take FogStart to 0 and FogEnd to 1. With 10 and 60 they are 0.02
        // and -0.2, so a distance of 35 gives 0.5. A near-zero span would divide by almost nothing
        // and gets a constant 1 instead.
        _FogMapping = std::fabs(d) > 0.001f ? Vector(1.0f / d, -start / d, 0.0f, 0.0f) : Vector(0.0f, 1.0f, 0.0f, 0.0f);
        const Vector& top = active->Postprocess.TopColor;
        const Vector& bottom = active->Postprocess.BottomColor;
        // Fades from white to the colour by its w. With w at 0.5 and x at 0.2 the result is 0.6,
        // and a w of 0 gives 1, which leaves the screen unchanged when multiplied.
        _TopScreenMultiplier = Vector((1.0f - top.w) + top.w * top.x, (1.0f - top.w) + top.w * top.y,
                                      (1.0f - top.w) + top.w * top.z, 1.0f);
        _BottomScreenMultiplier = Vector((1.0f - bottom.w) + bottom.w * bottom.x, (1.0f - bottom.w) + bottom.w * bottom.y,
                                         (1.0f - bottom.w) + bottom.w * bottom.z, 1.0f);
    }
}

// Neither loading nor clearing the probe map calls this, so contexts keep their old samples until
// the refresh command arrives.
void SceneParameters::RefreshLightProbes()
{
    // Every context filed in the render-side grid, once per identifier, takes
    // a forced sample when it asks for light probes.
    RendererSceneSubdivisionGrid& grid = _RendererSceneSubdivisionGrid;
    if (!grid.HasCells())
        return;
    // The lambda captures nothing and receives the store through the user pointer.
    grid.VisitOnce(
        grid.GetBox(),
        [](const RendererGridEntry& entry, void* user) {
            EntityRenderingContext* context = entry.Context;
            if (!context || !(context->RenderFlags & CONTEXTRENDERFLAG_LIGHTPROBE))
                return;
            static_cast<const SceneParameters*>(user)->GetLightProbe(context->LightProbe, context->LocalBounds,
                                                                     context->World, 1u);
            context->LightProbeSampled = true;
        },
        this);
}
