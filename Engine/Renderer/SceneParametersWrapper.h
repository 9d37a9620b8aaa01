// SceneParametersWrapper: the render-thread form of one scene look. Built on
// the game thread from a SceneParametersTemplate (colours turned linear,
// angles into directions and matrices, curves sampled into tables) and from
// then on read, copied and blended only on the render thread.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"
#include "Engine/Renderer/BrenilRendererObject.h"

class DeviceTexture;
class SceneParametersTemplate;

enum : uint32_t
{
    SCENEPARAMS_TONEMAPPING_ENTRIES = 1024,
    SCENEPARAMS_COLORLOOKUP_ENTRIES = 64,
    SCENEPARAMS_COLORSHIFT_ENTRIES = 64,
};

enum SceneTwoSidedMode : uint32_t
{
    SCENETWOSIDED_SINGLE = 0,
    SCENETWOSIDED_DOUBLE = 1,
    SCENETWOSIDED_GOOCH = 2,
};

// The sun (key light).
struct SceneSunParams
{
    Vector Color;
    Vector SecondaryColor;
    Vector BackColor;
    Vector SpecularColor;
    Vector ColorAlwaysLinear;
    Vector SecondaryColorAlwaysLinear;
    Vector BackColorAlwaysLinear;
    float LightYaw, LightPitch;
    float SpecularYaw, SpecularPitch;
    float WrapAroundFactor;
    float ShadowStrength, FakeShadowStrength;
    Vector LightDirection;
    Vector SpecularDirection;
};

// Postprocess values, with the curves sampled into tables.
struct ScenePostprocessParams
{
    Vector ToneMapping[SCENEPARAMS_TONEMAPPING_ENTRIES];
    Vector ColorLookup[SCENEPARAMS_COLORLOOKUP_ENTRIES];
    float Exposition;
    Vector ExcludeColor[2];
    float ExcludeFalloffs[4];
    Vector FogColor;
    float FogStart, FogEnd;
    float GlowValues[4];  // threshold, softness, auxiliary threshold, auxiliary multiplier
    Vector GlowColor, NonGlowColor;
    float VignetteStart, VignetteEnd, VignetteAspect;
    Vector TopColor, BottomColor, LightProbeMultiplier;
    float ContrastValues[4];  // local contrast, its variation, contrast, saturation
    float DeviceValues[4];    // low-spec contrast and saturation multipliers, square contrast, brightness
    float FakeDiffuseNormalScale;
    Vector RoomDarkColor;
    float ZoomBlurStrength;
    float ZoomBlurSourceRatio, ZoomBlurBlurredRatio;
    float SharpenStrength, BattleModeDesaturation;
    bool SRGB;
    Vector ColorMultipliers[4];  // diffuse, no-blur correction, low-spec correction, SFX
    Vector CustomParams[4];
    bool FXAAEnabled;
    float FXAAValues[6];
    float SSAOIntensity, SSAORadius;
    bool SSAOUseNormalMaps;
    float SSAODecreaseWithLighting;
    Vector SSAOColor;
    Vector DiffuseMultiplierAlwaysLinear;
    float ColorShift[SCENEPARAMS_COLORSHIFT_ENTRIES];
    float ScreenCurveAmplitude, ScreenCurveCurvature, ScreenCurveCoverage;
    int32_t VignetteNoiseMode;
    float VignetteNoiseFrequency, VignetteNoiseRange;
};

// Cloud projection: drift, angles, scale and the matrix built from them.
struct SceneCloudProjection
{
    float Drift[4];
    float Yaw, Pitch, Scale, Rotation;
    Matrix ProjectionMatrix;
};

class SceneParametersWrapper : public BrenilRendererObject
{
    RTTI_DECLARE_CLASS(SceneParametersWrapper)

public:
    SceneParametersWrapper();
    // Releases the three textures (render thread).
    ~SceneParametersWrapper() override;

    // Game thread: fills every part from the template and takes the device
    // textures of its three texture resources, whose references a detached
    // render-thread job adds (immediate when `wait`).
    void Init(const SceneParametersTemplate& source, bool wait);
    // Every part back to its default; textures, affects flags and the
    // vignette-noise fields are kept.
    void SetDefaults();
    // This set = source blended towards target by f.
    void Blend(const SceneParametersWrapper& source, const SceneParametersWrapper& target, float f);
    void CopyPostprocess(const SceneParametersWrapper& source);
    // Every blended part of source (sun, postprocess, cloud and layer colours,
    // cloud projection and layer values with their matrices), no textures.
    void CopyBlendedParts(const SceneParametersWrapper& source);

    // Replace a texture: the old one released, one reference added to the new.
    void SetCloudTexture(DeviceTexture* texture);
    void SetLayerCloudTexture(DeviceTexture* texture);
    void SetEnvMapTexture(DeviceTexture* texture);

    // Directions and matrices from the angles (after Init and Blend).
    void RebuildDirections();
    void RebuildCloudMatrix();
    void RebuildLayerMatrix();
    // (0, 0, 1, 0) turned about X by the pitch, then about Y by the yaw.
    static Vector DirectionFromAngles(float yawDegrees, float pitchDegrees);

    SceneSunParams Sun;
    ScenePostprocessParams Postprocess;
    Vector CloudColor;
    Vector LayerCloudColor;
    SceneCloudProjection Cloud;
    float LayerCloudDrift[4];
    float LayerCloudHeight;
    float LayerRotation, LayerScale;
    Matrix LayerProjectionMatrix;
    bool AffectsSun = false;
    bool AffectsTextureAndColor = false;
    bool AffectsProjection = false;
    bool AffectsLayerTexture = false;
    bool AffectsLayerProjection = false;
    bool AffectsEnvironmentMap = false;
    DeviceTexture* CloudTexture = nullptr;
    DeviceTexture* LayerCloudTexture = nullptr;
    DeviceTexture* EnvMapTexture = nullptr;
};

// The ease curves of a blend (bits 4-5 of the activation flags).
float SceneParamsEase(uint32_t flags, float e);
