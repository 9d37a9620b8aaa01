/*
 * Holds one complete scene look, made of sun, postprocess, cloud and texture values, and knows how
 * to fill, blend and copy it. Init turns a template into values ready for use: converted colours,
 * sampled curve tables, light directions and projection matrices. Blend then mixes two such looks
 * into a third. Directions and matrices are derived from angles and scales, so code that changes
 * those inputs must rebuild them or copy both together. Textures are reference counted and stay
 * outside blending and copying; they change only through Init and the setters, and the destructor
 * releases them.
 */
#include "Engine/Renderer/SceneParametersWrapper.h"

#include <cmath>
#include <cstring>

#include "Core/Envelope.h"
#include "Core/GameConsole.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Scene/SceneParametersTemplate.h"

namespace
{
const float PI = 3.14159265358979f;

// This form returns exactly a at 0 and b at 1 for finite inputs. The factor is not clamped, so
// values outside 0 to 1 extrapolate.
inline float Lerp(float a, float b, float f) { return a * (1.0f - f) + b * f; }
inline Vector LerpV(const Vector& a, const Vector& b, float f)
{
    Vector r;
    r.Lerp(a, b, f);
    return r;
}
inline void LerpArray(float* out, const float* a, const float* b, uint32_t n, float f)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Lerp(a[i], b[i], f);
}
inline void LerpVectors(Vector* out, const Vector* a, const Vector* b, uint32_t n, float f)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i].Lerp(a[i], b[i], f);
}
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline Vector Clamp01(const Vector& v) { return Vector(Clamp01(v.x), Clamp01(v.y), Clamp01(v.z), Clamp01(v.w)); }

// m = m followed by next (the row-vector product m * next).
inline void Then(Matrix& m, const Matrix& next) { m.Mul(next, m); }

DeviceTexture* DeviceTextureOf(const ResourceTexture* resource) { return resource ? resource->GetTexture() : nullptr; }

// The new reference is taken before the old one is dropped, so setting the texture already in the
// slot cannot destroy it in between. A null texture just empties the slot.
void ReplaceTexture(DeviceTexture*& slot, DeviceTexture* texture)
{
    if (texture)
        texture->AddRef();
    BrenilRenderer::SafeRelease(slot);
    slot = texture;
}
}  // namespace

// Shapes linear blend progress. Each curve maps 0 to 0 and 1 to 1, so only the path between the
// ends differs. The input is not clamped.
float SceneParamsEase(uint32_t flags, float e)
{
    switch (flags & 0x30u)
    {
    case 0x00u:
        // Slow at both ends, and the choice when neither bit is set: 0.25 gives about 0.146 and
        // 0.5 stays 0.5.
        return (std::sin((e - 0.5f) * PI) + 1.0f) * 0.5f;
    case 0x10u:
        // Fast start and slow finish: 0.5 already gives about 0.707.
        return std::sin(e * PI * 0.5f);
    case 0x20u:
        // Slow start and fast finish, the mirror of the case above: 0.5 gives about 0.293.
        return std::sin(-(1.0f - e) * PI * 0.5f) + 1.0f;
    default:
        return e;
    }
}

RTTI_IMPLEMENT_CLASS(SceneParametersWrapper, BrenilRendererObject, "One scene look on the render thread")

void SceneParametersWrapper::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

SceneParametersWrapper::SceneParametersWrapper()
{
    // SetDefaults does not write each postprocess field, so the block is zeroed first. It has to
    // come before SetDefaults, or it would wipe the defaults.
    std::memset(static_cast<void*>(&Postprocess), 0, sizeof(Postprocess));
    SetDefaults();
    // A new set has no vignette noise until a set is copied or blended into it.
    Postprocess.VignetteNoiseMode = 0;
    Postprocess.VignetteNoiseFrequency = 0.0f;
    Postprocess.VignetteNoiseRange = 0.0f;
}

// Gives back one reference per slot, taken either by the job queued in Init or by a setter.
SceneParametersWrapper::~SceneParametersWrapper()
{
    BrenilRenderer::SafeRelease(CloudTexture);
    BrenilRenderer::SafeRelease(LayerCloudTexture);
    BrenilRenderer::SafeRelease(EnvMapTexture);
}

// Turns +Z by the pitch about X and then by the yaw about Y, so both angles at 0 give +Z. Swapping
// the order would tilt about a fixed axis after the turn and give another direction. The w of 0
// marks a direction, which no translation can move.
Vector SceneParametersWrapper::DirectionFromAngles(float yawDegrees, float pitchDegrees)
{
    Matrix rotation, yaw;
    rotation.LoadXRotation(pitchDegrees);
    yaw.LoadYRotation(yawDegrees);
    Then(rotation, yaw);
    Vector direction;
    direction.SetTransformed(rotation, Vector(0.0f, 0.0f, 1.0f, 0.0f));
    return direction;
}

// Must follow any change to the four sun angles, as the directions are stored and not computed on
// demand.
void SceneParametersWrapper::RebuildDirections()
{
    Sun.LightDirection = DirectionFromAngles(Sun.LightYaw, Sun.LightPitch);
    Sun.SpecularDirection = DirectionFromAngles(Sun.SpecularYaw, Sun.SpecularPitch);
}

// Undoes yaw and then pitch, the reverse of the order in DirectionFromAngles, so a direction with
// the same two angles is brought back to +Z. Rotation then turns the pattern about that axis.
void SceneParametersWrapper::RebuildCloudMatrix()
{
    Matrix m, step;
    m.LoadYRotation(-Cloud.Yaw);
    step.LoadXRotation(-Cloud.Pitch);
    Then(m, step);
    step.LoadZRotation(Cloud.Rotation);
    Then(m, step);
    // The reciprocal makes a larger Scale stretch the pattern: with the default of 5, a distance
    // of 5 maps to 1.
    step.LoadUniformScale(1.0f / Cloud.Scale);
    Then(m, step);
    Cloud.ProjectionMatrix = m;
}

// The layer has no yaw or pitch, only a turn about Z and a scale. LayerCloudHeight is not part of
// the matrix.
void SceneParametersWrapper::RebuildLayerMatrix()
{
    Matrix m, step;
    m.LoadZRotation(LayerRotation);
    step.LoadUniformScale(1.0f / LayerScale);
    Then(m, step);
    LayerProjectionMatrix = m;
}

// Resets the values that take part in blending, except the vignette noise fields, which keep what
// they held. Textures and the Affects flags are left alone too, so a blend to the defaults does
// not drop a texture.
void SceneParametersWrapper::SetDefaults()
{
    SceneSunParams& s = Sun;
    s.Color = Vector(1, 1, 1, 1);
    s.SecondaryColor = s.BackColor = s.SpecularColor = Vector(0, 0, 0, 0);
    s.ColorAlwaysLinear = Vector(1, 1, 1, 1);
    s.SecondaryColorAlwaysLinear = s.BackColorAlwaysLinear = Vector(0, 0, 0, 0);
    s.LightYaw = 0.0f;
    s.LightPitch = 45.0f;
    s.SpecularYaw = s.SpecularPitch = 0.0f;
    s.WrapAroundFactor = 0.0f;
    s.ShadowStrength = s.FakeShadowStrength = 0.0f;
    // The pitch of 45 set above only takes effect through this call.
    RebuildDirections();

    ScenePostprocessParams& p = Postprocess;
    for (uint32_t i = 0; i < SCENEPARAMS_TONEMAPPING_ENTRIES; ++i)
    {
        // An identity ramp. The divisor is 1023 / 4, so entry i holds 4i / 1023, the same spacing
        // at which Init samples its curve; entry 128 holds about 0.5005.
        const float v = static_cast<float>(i) / 255.75f;
        p.ToneMapping[i] = Vector(v, v, v, 0.0f);
    }
    for (uint32_t i = 0; i < SCENEPARAMS_COLORLOOKUP_ENTRIES; ++i)
    {
        // Also an identity ramp, in which entry 63 would hold exactly 1.
        const float v = static_cast<float>(i) / 63.0f;
        p.ColorLookup[i] = Vector(v, v, v, 0.0f);
    }
    p.Exposition = 1.0f;
    p.ExcludeColor[0] = p.ExcludeColor[1] = Vector(0, 0, 0, 0);
    for (float& f : p.ExcludeFalloffs)
        f = 0.0f;
    p.FogColor = Vector(1, 1, 1, 1);
    // Equal ends give an empty fog span, for which SceneParameters::Update uses its constant
    // mapping.
    p.FogStart = p.FogEnd = 0.0f;
    p.GlowValues[0] = 0.8f;
    p.GlowValues[1] = 2.0f;
    p.GlowValues[2] = 1.0f;
    p.GlowValues[3] = 1.0f;
    p.GlowColor = p.NonGlowColor = Vector(1, 1, 1, 1);
    p.VignetteStart = 0.0f;
    p.VignetteEnd = 0.1f;
    p.VignetteAspect = 0.8f;
    // A w of 0 makes the screen multipliers computed in SceneParameters::Update come out as 1.
    p.TopColor = p.BottomColor = Vector(0, 0, 0, 0);
    p.LightProbeMultiplier = Vector(1, 1, 1, 1);
    p.ContrastValues[0] = 1.0f;
    p.ContrastValues[1] = 0.9f;
    p.ContrastValues[2] = 1.0f;
    p.ContrastValues[3] = 1.0f;
    p.DeviceValues[0] = 1.0f;
    p.DeviceValues[1] = 1.0f;
    p.DeviceValues[2] = 0.0f;
    p.DeviceValues[3] = 1.0f;
    p.FakeDiffuseNormalScale = 0.5f;
    p.RoomDarkColor = Vector(0, 0, 0, 0.74902f);
    p.ZoomBlurStrength = 0.0f;
    p.ZoomBlurSourceRatio = 0.0f;
    p.ZoomBlurBlurredRatio = 1.0f;
    p.SharpenStrength = p.BattleModeDesaturation = 0.0f;
    p.SRGB = true;
    for (Vector& v : p.ColorMultipliers)
        v = Vector(1, 1, 1, 1);
    for (Vector& v : p.CustomParams)
        v = Vector(0, 0, 0, 0);
    p.FXAAEnabled = false;
    // Same order as the six assignments in Init: three general values, then their three console
    // counterparts.
    const float fxaa[6] = {0.75f, 0.125f, 0.0625f, 0.5f, 0.125f, 0.05f};
    std::memcpy(p.FXAAValues, fxaa, sizeof(fxaa));
    p.SSAOIntensity = 0.0f;
    p.SSAORadius = 15.0f;
    p.SSAOUseNormalMaps = false;
    p.SSAODecreaseWithLighting = 0.0f;
    p.SSAOColor = Vector(0, 0, 0, 0);
    p.DiffuseMultiplierAlwaysLinear = Vector(1, 1, 1, 1);
    for (float& f : p.ColorShift)
        f = 0.0f;
    p.ScreenCurveAmplitude = p.ScreenCurveCurvature = 1.0f;
    p.ScreenCurveCoverage = 0.0f;

    CloudColor = LayerCloudColor = Vector(0, 0, 0, 0);
    for (float& f : Cloud.Drift)
        f = 0.0f;
    Cloud.Yaw = 0.0f;
    Cloud.Pitch = 60.0f;
    Cloud.Scale = 5.0f;
    Cloud.Rotation = 0.0f;
    RebuildCloudMatrix();
    for (float& f : LayerCloudDrift)
        f = 0.0f;
    LayerCloudHeight = 0.0f;
    LayerRotation = 0.0f;
    LayerScale = 0.0f;
    RebuildLayerMatrix();
}

// Fills the whole set from the template, whatever the Affects flags say; those are only stored
// here and read later by SceneParameters::ActivateParams. The texture slots must be empty on
// entry, so a set is meant to be initialised once.
void SceneParametersWrapper::Init(const SceneParametersTemplate& t, bool wait)
{
    AffectsSun = t.AffectsSun;
    AffectsTextureAndColor = t.AffectsTextureAndColor;
    AffectsProjection = t.AffectsProjection;
    AffectsLayerTexture = t.AffectsLayerTexture;
    AffectsLayerProjection = t.AffectsLayerProjection;
    AffectsEnvironmentMap = t.AffectsEnvironmentMap;

    // Sun.
    SceneSunParams& s = Sun;
    s.LightYaw = t.LightYaw;
    s.LightPitch = t.LightPitch;
    s.Color = t.Color.ToLinearVector();
    // The same colour is kept in two conversions, and Blend carries both along separately.
    s.ColorAlwaysLinear = t.Color.ToLinearVectorAlways();
    if (t.SeparateSpecularParams)
    {
        const Vector specular = t.SpecularColor.ToLinearVector();
        // The w component holds the product of the two multipliers, not an alpha. The fallback
        // below fills it the same way from the sun colour.
        s.SpecularColor = Vector(specular.x * t.SpecularMultiplier, specular.y * t.SpecularMultiplier,
                                 specular.z * t.SpecularMultiplier, t.SpecularColor.Multiplier * t.SpecularMultiplier);
        s.SpecularYaw = t.SpecularYaw;
        s.SpecularPitch = t.SpecularPitch;
    }
    else
    {
        s.SpecularColor = Vector(s.Color.x * t.SpecularMultiplier, s.Color.y * t.SpecularMultiplier,
                                 s.Color.z * t.SpecularMultiplier, t.Color.Multiplier * t.SpecularMultiplier);
        // Without separate specular settings the highlight follows the light itself, so both
        // directions come out equal.
        s.SpecularYaw = t.LightYaw;
        s.SpecularPitch = t.LightPitch;
    }
    s.WrapAroundFactor = t.WrapAroundFactor;
    s.ShadowStrength = t.ShadowStrength;
    s.FakeShadowStrength = t.FakeShadowStrength;
    // Cleared for an unknown mode, in which case the secondary and back colours keep their former
    // values and the side colour is not mixed in.
    bool modeKnown = true;
    switch (t.TwoSidedMode)
    {
    case SCENETWOSIDED_SINGLE:
        s.SecondaryColor = s.BackColor = Vector(0, 0, 0, 0);
        s.SecondaryColorAlwaysLinear = s.BackColorAlwaysLinear = Vector(0, 0, 0, 0);
        break;
    case SCENETWOSIDED_DOUBLE:
        s.SecondaryColor = t.SecondaryColor.ToLinearVector();
        s.BackColor = Vector(0, 0, 0, 0);
        s.SecondaryColorAlwaysLinear = s.BackColorAlwaysLinear = Vector(0, 0, 0, 0);
        break;
    case SCENETWOSIDED_GOOCH:
        s.SecondaryColor = t.SecondaryColor.ToLinearVector();
        // The back colour is the midpoint of the main and secondary colours: 1.0 and 0.5 in a
        // channel give 0.75. The secondary colour must therefore be assigned first.
        s.BackColor = LerpV(s.Color, s.SecondaryColor, 0.5f);
        s.SecondaryColorAlwaysLinear = t.SecondaryColor.ToLinearVectorAlways();
        s.BackColorAlwaysLinear = LerpV(s.ColorAlwaysLinear, s.SecondaryColorAlwaysLinear, 0.5f);
        break;
    default:
        BR_ASSERT(false);
        modeKnown = false;
        break;
    }
    if (modeKnown)
    {
        const Vector side = t.SideColor.ToLinearVector();
        const float a = side.w;
        // The side colour covers the back colour by its own w. At 0 the back colour stays, at 1 it
        // is replaced, and over a black back a w of 0.25 leaves a quarter of the side colour.
        s.BackColor = LerpV(s.BackColor, side, a);
    }
    // Waits until the specular angles are settled by the branch above.
    RebuildDirections();

    // Postprocess: the curves sampled into their tables.
    ScenePostprocessParams& p = Postprocess;
    EnvelopeState state;
    t.ToneMappingCurve.ResetState(state);
    // Each pass evaluates before it advances, so entry 0 is the start of the curve and entry i
    // lies at 4i / 1023.
    for (uint32_t i = 0; i < SCENEPARAMS_TONEMAPPING_ENTRIES; ++i)
    {
        Vector value;
        EnvelopeEvaluateFloat(t.ToneMappingCurve, state, value);
        // Curve values outside 0 to 1 are cut off, so the table stays in that range in each
        // component.
        p.ToneMapping[i] = Clamp01(value);
        t.ToneMappingCurve.Advance(state, 4.0f / 1023.0f);
    }
    // The state tracks a position within one curve, so it starts afresh before being used with
    // another.
    state = EnvelopeState();
    t.ColorLookupCurve.ResetState(state);
    for (uint32_t i = 0; i < SCENEPARAMS_COLORLOOKUP_ENTRIES; ++i)
    {
        HDRColor color;
        t.ColorLookupCurve.Evaluate(state, color);
        p.ColorLookup[i] = Clamp01(color.ToVector());
        // Steps of 1 / 63 put entry 63 at time 1, the end of the default ramp too.
        t.ColorLookupCurve.Advance(state, 1.0f / 63.0f);
    }
    p.Exposition = t.Exposition;
    p.ExcludeColor[0] = t.ExcludeColor0.ToVector();
    p.ExcludeColor[1] = t.ExcludeColor1.ToVector();
    // Packed as start and end for the first colour, then start and end for the second.
    p.ExcludeFalloffs[0] = t.ExcludeColor0FalloffStart;
    p.ExcludeFalloffs[1] = t.ExcludeColor0FalloffEnd;
    p.ExcludeFalloffs[2] = t.ExcludeColor1FalloffStart;
    p.ExcludeFalloffs[3] = t.ExcludeColor1FalloffEnd;
    p.FogColor = t.FogColor.ToLinearVector();
    p.FogStart = t.FogStart;
    p.FogEnd = t.FogEnd;
    // The slot order here must match the one in SetDefaults, because Blend mixes the arrays index
    // by index.
    p.GlowValues[0] = t.GlowThreshold;
    p.GlowValues[1] = t.GlowSoftness;
    p.GlowValues[2] = t.GlowThresholdAuxilary;
    p.GlowValues[3] = t.AuxilaryGlowMultiplier;
    p.GlowColor = t.GlowColor.ToLinearVector();
    p.NonGlowColor = t.NonGlowColor.ToLinearVector();
    p.VignetteStart = t.VignetteStart;
    p.VignetteEnd = t.VignetteEnd;
    p.VignetteAspect = t.VignetteAspect;
    p.TopColor = t.TopColor.ToLinearVector();
    p.BottomColor = t.BottomColor.ToLinearVector();
    p.LightProbeMultiplier = t.LightProbeMultiplier.ToLinearVector();
    p.ContrastValues[0] = t.ImageLocalContrast;
    p.ContrastValues[1] = t.ImageLocalContrastVariation;
    p.ContrastValues[2] = t.ImageContrast;
    p.ContrastValues[3] = t.ImageSaturation;
    p.DeviceValues[0] = t.LowSpecContrastMultiplier;
    p.DeviceValues[1] = t.LowSpecSaturationMultiplier;
    p.DeviceValues[2] = t.IOSSquareContrastFactor;
    p.DeviceValues[3] = t.IOSBrightness;
    p.FakeDiffuseNormalScale = t.IOSFakeDiffuseNormalScale;
    p.RoomDarkColor = t.IOSFOVRoomDarkColor.ToVector();
    p.ZoomBlurStrength = t.ZoomBlurStrength;
    p.ZoomBlurSourceRatio = t.ZoomBlurSourceRatio;
    p.ZoomBlurBlurredRatio = t.ZoomBlurBlurredRatio;
    p.SharpenStrength = t.SharpenStrength;
    p.BattleModeDesaturation = t.BattleModeDesaturation;
    p.SRGB = t.SRGB;
    p.ColorMultipliers[0] = t.DiffuseColorMultiplier.ToLinearVector();
    p.ColorMultipliers[1] = t.NoBlurColorCorrection.ToLinearVector();
    p.ColorMultipliers[2] = t.LowSpecModeColorCorrection.ToLinearVector();
    p.ColorMultipliers[3] = t.SFXColorMultiplier.ToLinearVector();
    for (int i = 0; i < 4; ++i)
        p.CustomParams[i] = t.Params[i];
    p.FXAAEnabled = t.FXAAEnabled;
    p.FXAAValues[0] = t.SubpixAliasing;
    p.FXAAValues[1] = t.EdgeTreshold;
    p.FXAAValues[2] = t.EdgeTresholdMin;
    p.FXAAValues[3] = t.ConsoleSubpixAliasing;
    p.FXAAValues[4] = t.ConsoleEdgeTreshold;
    p.FXAAValues[5] = t.ConsoleEdgeTresholdMin;
    p.SSAOIntensity = t.SSAOIntensity;
    p.SSAORadius = t.SSAORadius;
    p.SSAOUseNormalMaps = t.SSAOUseNormalMaps;
    p.SSAODecreaseWithLighting = t.SSAODecreaseWithLighting;
    p.SSAOColor = t.SSAOColor.ToLinearVector();
    // Second conversion of the colour already stored in ColorMultipliers[0].
    p.DiffuseMultiplierAlwaysLinear = t.DiffuseColorMultiplier.ToLinearVectorAlways();
    p.ScreenCurveAmplitude = t.ScreenCurveAmplitude;
    p.ScreenCurveCurvature = t.ScreenCurveCurvature;
    p.ScreenCurveCoverage = t.ScreenCurveCoverage;
    p.VignetteNoiseMode = static_cast<int32_t>(t.VignetteNoiseMode);
    p.VignetteNoiseFrequency = t.VignetteNoiseFrequency;
    p.VignetteNoiseRange = t.VignetteNoiseRange;

    // The colour-shift table repeats the first `length` seconds of its curve.
    const float step = 5.0f / 63.0f;
    const float length = t.RGBShiftScaleCurveLength;
    state = EnvelopeState();
    t.RGBShiftScaleCurve.ResetState(state);
    float accumulated = 0.0f;
    // Entries are 5 / 63, about 0.079, apart in curve time. With a length of 1, thirteen steps
    // reach about 1.032, so entry 13 is sampled at about 0.032 of the next repeat.
    for (uint32_t i = 0; i < SCENEPARAMS_COLORSHIFT_ENTRIES; ++i)
    {
        Vector value;
        EnvelopeEvaluateFloat(t.RGBShiftScaleCurve, state, value);
        p.ColorShift[i] = value.x;
        accumulated += step;
        // A length of zero or less switches the repeat off, and the curve is read straight on.
        if (accumulated > length && length > 0.0f)
        {
            // The state is rewound first and then moved by the leftover time. Restarting at
            // exactly 0 would lose that remainder and make the repeats drift.
            t.RGBShiftScaleCurve.ResetState(state);
            accumulated -= length;
            t.RGBShiftScaleCurve.Advance(state, accumulated);
        }
        else
        {
            t.RGBShiftScaleCurve.Advance(state, step);
        }
    }

    // Clouds.
    CloudColor = t.CloudTextureResource ? t.CloudColor.ToLinearVector() : Vector(0, 0, 0, 0);
    Cloud.Drift[0] = t.CloudDrift.x;
    Cloud.Drift[1] = t.CloudDrift.y;
    Cloud.Drift[2] = t.CloudDrift.z;
    Cloud.Drift[3] = t.CloudDrift.w;
    Cloud.Yaw = t.CloudProjectionYaw;
    Cloud.Pitch = t.CloudProjectionPitch;
    Cloud.Scale = t.CloudProjectionScale;
    Cloud.Rotation = t.CloudProjectionRotation;
    RebuildCloudMatrix();
    // Without a layer texture the colour is zero, as with the cloud colour, so a blend towards
    // this set fades the colour out.
    LayerCloudColor = t.LayerTextureResource ? t.LayerCloudColor.ToLinearVector() : Vector(0, 0, 0, 0);
    LayerCloudHeight = t.LayerCloudHeight;
    LayerCloudDrift[0] = t.LayerCloudDrift.x;
    LayerCloudDrift[1] = t.LayerCloudDrift.y;
    LayerCloudDrift[2] = t.LayerCloudDrift.z;
    LayerCloudDrift[3] = t.LayerCloudDrift.w;
    LayerScale = t.LayerProjectionScale;
    LayerRotation = t.LayerProjectionRotation;
    RebuildLayerMatrix();

    // Textures: the references are added on the render thread.
    BR_ASSERT(!CloudTexture);
    CloudTexture = DeviceTextureOf(t.CloudTextureResource);
    BrenilRendererStreamingInterface::AddRefResourceJob(CloudTexture, wait);
    // The slot is overwritten without a release, so a texture already in it would lose its
    // reference.
    BR_ASSERT(!LayerCloudTexture);
    LayerCloudTexture = DeviceTextureOf(t.LayerTextureResource);
    BrenilRendererStreamingInterface::AddRefResourceJob(LayerCloudTexture, wait);
    BR_ASSERT(!EnvMapTexture);
    EnvMapTexture = DeviceTextureOf(t.EnvMapTextureResource);
    // The wait argument is passed on unchanged to each of the three jobs.
    BrenilRendererStreamingInterface::AddRefResourceJob(EnvMapTexture, wait);
}

// Writes the mix of a and b into this set, with f at 0 giving a and at 1 giving b for the
// interpolated fields. Switches and some settings take b's value at once, whatever f is. Textures
// and the Affects flags are not touched.
void SceneParametersWrapper::Blend(const SceneParametersWrapper& a, const SceneParametersWrapper& b, float f)
{
    // Sun: colours and angles; the directions follow the blended angles.
    SceneSunParams& s = Sun;
    s.Color.Lerp(a.Sun.Color, b.Sun.Color, f);
    s.SecondaryColor.Lerp(a.Sun.SecondaryColor, b.Sun.SecondaryColor, f);
    s.BackColor.Lerp(a.Sun.BackColor, b.Sun.BackColor, f);
    s.SpecularColor.Lerp(a.Sun.SpecularColor, b.Sun.SpecularColor, f);
    s.ColorAlwaysLinear.Lerp(a.Sun.ColorAlwaysLinear, b.Sun.ColorAlwaysLinear, f);
    s.SecondaryColorAlwaysLinear.Lerp(a.Sun.SecondaryColorAlwaysLinear, b.Sun.SecondaryColorAlwaysLinear, f);
    s.BackColorAlwaysLinear.Lerp(a.Sun.BackColorAlwaysLinear, b.Sun.BackColorAlwaysLinear, f);
    // Angles are mixed as plain numbers, with no shortest way round: 350 to 10 passes through 180,
    // not 0.
    s.LightYaw = Lerp(a.Sun.LightYaw, b.Sun.LightYaw, f);
    s.LightPitch = Lerp(a.Sun.LightPitch, b.Sun.LightPitch, f);
    s.SpecularYaw = Lerp(a.Sun.SpecularYaw, b.Sun.SpecularYaw, f);
    s.SpecularPitch = Lerp(a.Sun.SpecularPitch, b.Sun.SpecularPitch, f);
    s.WrapAroundFactor = Lerp(a.Sun.WrapAroundFactor, b.Sun.WrapAroundFactor, f);
    s.ShadowStrength = Lerp(a.Sun.ShadowStrength, b.Sun.ShadowStrength, f);
    s.FakeShadowStrength = Lerp(a.Sun.FakeShadowStrength, b.Sun.FakeShadowStrength, f);
    // Rebuilding from the mixed angles keeps the directions at unit length, which mixing the two
    // vectors would not.
    RebuildDirections();

    // Postprocess, field by field.
    ScenePostprocessParams& p = Postprocess;
    const ScenePostprocessParams& pa = a.Postprocess;
    const ScenePostprocessParams& pb = b.Postprocess;
    // Tables are mixed entry by entry, which works because both sets sample their curves at the
    // same spacing.
    LerpVectors(p.ToneMapping, pa.ToneMapping, pb.ToneMapping, SCENEPARAMS_TONEMAPPING_ENTRIES, f);
    LerpVectors(p.ColorLookup, pa.ColorLookup, pb.ColorLookup, SCENEPARAMS_COLORLOOKUP_ENTRIES, f);
    p.Exposition = Lerp(pa.Exposition, pb.Exposition, f);
    LerpVectors(p.ExcludeColor, pa.ExcludeColor, pb.ExcludeColor, 2, f);
    LerpArray(p.ExcludeFalloffs, pa.ExcludeFalloffs, pb.ExcludeFalloffs, 4, f);
    p.FogColor.Lerp(pa.FogColor, pb.FogColor, f);
    p.FogStart = Lerp(pa.FogStart, pb.FogStart, f);
    p.FogEnd = Lerp(pa.FogEnd, pb.FogEnd, f);
    LerpArray(p.GlowValues, pa.GlowValues, pb.GlowValues, 4, f);
    p.GlowColor.Lerp(pa.GlowColor, pb.GlowColor, f);
    p.NonGlowColor.Lerp(pa.NonGlowColor, pb.NonGlowColor, f);
    p.VignetteStart = Lerp(pa.VignetteStart, pb.VignetteStart, f);
    p.VignetteEnd = Lerp(pa.VignetteEnd, pb.VignetteEnd, f);
    p.VignetteAspect = Lerp(pa.VignetteAspect, pb.VignetteAspect, f);
    p.TopColor.Lerp(pa.TopColor, pb.TopColor, f);
    p.BottomColor.Lerp(pa.BottomColor, pb.BottomColor, f);
    p.LightProbeMultiplier.Lerp(pa.LightProbeMultiplier, pb.LightProbeMultiplier, f);
    LerpArray(p.ContrastValues, pa.ContrastValues, pb.ContrastValues, 4, f);
    LerpArray(p.DeviceValues, pa.DeviceValues, pb.DeviceValues, 4, f);
    p.FakeDiffuseNormalScale = Lerp(pa.FakeDiffuseNormalScale, pb.FakeDiffuseNormalScale, f);
    // Taken from b straight away, so it changes on the first step of a blend.
    p.RoomDarkColor = pb.RoomDarkColor;
    p.ZoomBlurStrength = Lerp(pa.ZoomBlurStrength, pb.ZoomBlurStrength, f);
    // With no blur in a, its ratios have no visible history to blend from, so b's apply at once
    // and only the strength fades in.
    if (!(pa.ZoomBlurStrength > 0.0f))
    {
        p.ZoomBlurSourceRatio = pb.ZoomBlurSourceRatio;
        p.ZoomBlurBlurredRatio = pb.ZoomBlurBlurredRatio;
    }
    else if (pb.ZoomBlurStrength > 0.0f)
    {
        p.ZoomBlurSourceRatio = Lerp(pa.ZoomBlurSourceRatio, pb.ZoomBlurSourceRatio, f);
        p.ZoomBlurBlurredRatio = Lerp(pa.ZoomBlurBlurredRatio, pb.ZoomBlurBlurredRatio, f);
    }
    else
    {
        // Blur is fading out, so the ratios head for 1 and 0 rather than b's own values. From 0.4
        // and 0.6, halfway gives 0.7 and 0.3.
        p.ZoomBlurSourceRatio = pa.ZoomBlurSourceRatio * (1.0f - f) + f;
        p.ZoomBlurBlurredRatio = pa.ZoomBlurBlurredRatio * (1.0f - f);
    }
    p.SharpenStrength = Lerp(pa.SharpenStrength, pb.SharpenStrength, f);
    p.BattleModeDesaturation = Lerp(pa.BattleModeDesaturation, pb.BattleModeDesaturation, f);
    // A flag has no halfway state, so b's value holds for the whole blend.
    p.SRGB = pb.SRGB;
    LerpVectors(p.ColorMultipliers, pa.ColorMultipliers, pb.ColorMultipliers, 4, f);
    LerpVectors(p.CustomParams, pa.CustomParams, pb.CustomParams, 4, f);
    p.FXAAEnabled = pb.FXAAEnabled;
    std::memcpy(p.FXAAValues, pb.FXAAValues, sizeof(p.FXAAValues));
    // The ambient occlusion group moves to b as a block, without a fade.
    p.SSAOIntensity = pb.SSAOIntensity;
    p.SSAORadius = pb.SSAORadius;
    p.SSAOUseNormalMaps = pb.SSAOUseNormalMaps;
    p.SSAODecreaseWithLighting = pb.SSAODecreaseWithLighting;
    p.SSAOColor = pb.SSAOColor;
    p.DiffuseMultiplierAlwaysLinear.Lerp(pa.DiffuseMultiplierAlwaysLinear, pb.DiffuseMultiplierAlwaysLinear, f);
    LerpArray(p.ColorShift, pa.ColorShift, pb.ColorShift, SCENEPARAMS_COLORSHIFT_ENTRIES, f);
    p.ScreenCurveAmplitude = pb.ScreenCurveAmplitude;
    p.ScreenCurveCurvature = pb.ScreenCurveCurvature;
    p.ScreenCurveCoverage = pb.ScreenCurveCoverage;
    // The mode switches at once while the frequency and range below still fade.
    p.VignetteNoiseMode = pb.VignetteNoiseMode;
    p.VignetteNoiseFrequency = Lerp(pa.VignetteNoiseFrequency, pb.VignetteNoiseFrequency, f);
    p.VignetteNoiseRange = Lerp(pa.VignetteNoiseRange, pb.VignetteNoiseRange, f);

    // Clouds and layer clouds; the matrices follow the blended values.
    CloudColor.Lerp(a.CloudColor, b.CloudColor, f);
    LayerCloudColor.Lerp(a.LayerCloudColor, b.LayerCloudColor, f);
    LerpArray(Cloud.Drift, a.Cloud.Drift, b.Cloud.Drift, 4, f);
    Cloud.Yaw = Lerp(a.Cloud.Yaw, b.Cloud.Yaw, f);
    Cloud.Pitch = Lerp(a.Cloud.Pitch, b.Cloud.Pitch, f);
    // The scale is mixed before its reciprocal is taken: halfway from 5 to 10 is 7.5, so the
    // matrix uses 1 / 7.5.
    Cloud.Scale = Lerp(a.Cloud.Scale, b.Cloud.Scale, f);
    Cloud.Rotation = Lerp(a.Cloud.Rotation, b.Cloud.Rotation, f);
    // Mixing the two finished matrices instead would not give a clean rotation in between.
    RebuildCloudMatrix();
    LerpArray(LayerCloudDrift, a.LayerCloudDrift, b.LayerCloudDrift, 4, f);
    LayerCloudHeight = Lerp(a.LayerCloudHeight, b.LayerCloudHeight, f);
    LayerRotation = Lerp(a.LayerRotation, b.LayerRotation, f);
    LayerScale = Lerp(a.LayerScale, b.LayerScale, f);
    // Overwrites the matrix in place, so a pointer obtained from GetLayerCloudMatrix sees the new
    // values.
    RebuildLayerMatrix();
}

// A byte copy, so the struct must hold only plain values and never an owning pointer. Copying onto
// itself is skipped because memcpy does not allow overlapping ranges.
void SceneParametersWrapper::CopyPostprocess(const SceneParametersWrapper& source)
{
    if (&source != this)
        std::memcpy(static_cast<void*>(&Postprocess), &source.Postprocess, sizeof(Postprocess));
}

// Copies what Blend writes, including the derived directions and matrices, so no rebuild is
// needed. A new blended field has to be added here as well as in Blend, or the source snapshot of
// an activation would miss it.
void SceneParametersWrapper::CopyBlendedParts(const SceneParametersWrapper& source)
{
    if (&source == this)
        return;
    Sun = source.Sun;
    CopyPostprocess(source);
    CloudColor = source.CloudColor;
    LayerCloudColor = source.LayerCloudColor;
    // Brings the projection matrix along with the angles it was built from.
    Cloud = source.Cloud;
    std::memcpy(LayerCloudDrift, source.LayerCloudDrift, sizeof(LayerCloudDrift));
    LayerCloudHeight = source.LayerCloudHeight;
    LayerRotation = source.LayerRotation;
    LayerScale = source.LayerScale;
    LayerProjectionMatrix = source.LayerProjectionMatrix;
}

// The set takes its own reference, so the caller keeps its own and stays responsible for it.
void SceneParametersWrapper::SetCloudTexture(DeviceTexture* texture) { ReplaceTexture(CloudTexture, texture); }
void SceneParametersWrapper::SetLayerCloudTexture(DeviceTexture* texture) { ReplaceTexture(LayerCloudTexture, texture); }
void SceneParametersWrapper::SetEnvMapTexture(DeviceTexture* texture) { ReplaceTexture(EnvMapTexture, texture); }
