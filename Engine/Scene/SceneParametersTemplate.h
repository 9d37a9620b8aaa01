// SceneParametersTemplate: the template of scene-parameter boxes
// (ENTITY_SCENEPARAMBOX). It holds one complete look of a scene: sun and
// specular light, clouds and layer clouds, environment map, fog, glow, tone
// mapping, colour lookup, screen colours, vignette, contrast, zoom blur,
// sharpening, screen curve, RGB shift, FXAA, SSAO and four free vectors. The
// property order is the order of the binary data.
#pragma once

#include <cstdint>

#include "Core/Envelope.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Scene/EntityTemplate.h"

class ResourceTexture;
class SceneParametersWrapper;

class SceneParametersTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(SceneParametersTemplate)

public:
    static const char* const TwoSidedModeNames[];
    static const char* const VignetteNoiseModeNames[];

    SceneParametersTemplate();
    // Schedules the render-thread set for deletion and releases the textures.
    ~SceneParametersTemplate() override;

    // Older data without the mark: the iOS values start as copies of the
    // Android ones (once; the mark is saved). Then the render-thread set is
    // built, waiting for the textures unless loading on the loader thread.
    void OnAfterDeserialize(uint32_t flags) override;
    // Rebuilds the render-thread set; when this is the project's UI template
    // the UI parameters follow and the configuration's listeners are told.
    void OnPropertyChanged(const char* propertyName) override;

    // Hands the render-thread set to the scene parameters (a negative time
    // blends over AttackTime). Nothing without a set.
    void Activate(int32_t flags, float seconds);
    // Makes the set the UI scene parameters. Nothing without a set.
    void ApplyAsUIParams();
    // Loads the three textures (blocking when `wait`) and replaces the
    // render-thread set with one made from the current values.
    void BuildRenderingSet(bool wait);
    SceneParametersWrapper* GetRenderingSet() const { return RenderingSet; }

    const char* GetClassName() const override { return "SceneParametersTemplate"; }
    // Its entities are scene-parameter boxes.
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "SceneParametersEntity"; }

    float AttackTime = 1.0f;

    // Sun.
    bool AffectsSun = false;
    float LightYaw = 0.0f;
    float LightPitch = 45.0f;
    HDRColor Color = HDRColor(255, 255, 255, 255, 1.0f);
    uint32_t TwoSidedMode = 0;
    float WrapAroundFactor = 0.0f;
    HDRColor SecondaryColor = HDRColor(63, 63, 63, 0, 1.0f);
    HDRColor SideColor = HDRColor(0, 0, 0, 0, 1.0f);
    float ShadowStrength = 0.5f;
    float FakeShadowStrength = 0.8f;
    bool SeparateSpecularParams = false;
    float SpecularYaw = 0.0f;
    float SpecularPitch = 45.0f;
    HDRColor SpecularColor = HDRColor(255, 255, 255, 255, 1.0f);
    float SpecularMultiplier = 1.0f;

    // Clouds.
    bool AffectsTextureAndColor = false;
    NameString CloudTextureFileName;
    HDRColor CloudColor = HDRColor(255, 255, 255, 255, 1.0f);
    bool AffectsProjection = false;
    float CloudProjectionYaw = 0.0f;
    float CloudProjectionPitch = 60.0f;
    float CloudProjectionScale = 10.0f;
    float CloudProjectionRotation = 0.0f;
    Vector CloudDrift = Vector(0, 0, 0, 0);

    // Layer clouds.
    bool AffectsLayerTexture = false;
    NameString LayerTextureFileName;
    HDRColor LayerCloudColor = HDRColor(255, 255, 255, 255, 1.0f);
    bool AffectsLayerProjection = false;
    float LayerCloudHeight = 50.0f;
    float LayerProjectionScale = 10.0f;
    float LayerProjectionRotation = 0.0f;
    Vector LayerCloudDrift = Vector(0, 0, 0, 0);

    // Environment map.
    bool AffectsEnvironmentMap = false;
    NameString EnvMapFileName;

    // Fog.
    HDRColor FogColor = HDRColor(255, 255, 255, 255, 1.0f);
    float FogStart = 700.0f;
    float FogEnd = 1500.0f;

    // Glow.
    float GlowThreshold = 0.8f;
    float GlowThresholdAuxilary = 1.0f;
    float AuxilaryGlowMultiplier = 1.0f;
    float GlowSoftness = 2.0f;
    HDRColor GlowColor = HDRColor(255, 255, 255, 255, 1.0f);
    HDRColor NonGlowColor = HDRColor(255, 255, 255, 255, 1.0f);

    // Tone mapping.
    // The template's curves stand alone: their constant value combines with nothing.
    TEnvelopeVector ToneMappingCurve{ENVELOPE_CONSTANT_UNUSED};
    float Exposition = 1.0f;
    bool SRGB = true;
    HDRColor LowSpecModeColorCorrection = HDRColor(255, 255, 255, 255, 1.0f);

    // Colour lookup.
    TEnvelopeHDRColor ColorLookupCurve{ENVELOPE_CONSTANT_UNUSED};
    HDRColor ExcludeColor0 = HDRColor(0, 0, 0, 0, 1.0f);
    HDRColor ExcludeColor1 = HDRColor(0, 0, 0, 0, 1.0f);
    float ExcludeColor0FalloffStart = 0.0f;
    float ExcludeColor0FalloffEnd = 0.0f;
    float ExcludeColor1FalloffStart = 0.0f;
    float ExcludeColor1FalloffEnd = 0.0f;

    // Screen colour.
    HDRColor TopColor = HDRColor(0, 0, 0, 0, 1.0f);
    HDRColor BottomColor = HDRColor(0, 0, 0, 0, 1.0f);

    // Vignette.
    float VignetteStart = 0.0f;
    float VignetteEnd = 0.1f;
    float VignetteAspect = 0.8f;
    uint32_t VignetteNoiseMode = 0;
    float VignetteNoiseFrequency = 1.0f;
    float VignetteNoiseRange = 0.3f;

    // Contrast and saturation.
    float ImageLocalContrast = 1.0f;
    float ImageLocalContrastVariation = 0.9f;
    float ImageContrast = 1.0f;
    float ImageSaturation = 1.0f;
    float LowSpecContrastMultiplier = 1.0f;
    float LowSpecSaturationMultiplier = 1.0f;

    // Zoom blur.
    float ZoomBlurStrength = 0.0f;
    float ZoomBlurSourceRatio = 0.0f;
    float ZoomBlurBlurredRatio = 1.0f;
    float MacZoomBlurSourceRatioMultiplier = 1.5f;
    float MacZoomBlurBlurredRatioMultiplier = 0.8f;
    HDRColor NoBlurColorCorrection = HDRColor(255, 255, 255, 255, 1.0f);

    // Sharpen.
    float SharpenStrength = 0.0f;

    // Screen curve.
    float ScreenCurveAmplitude = 1.0f;
    float ScreenCurveCurvature = 1.0f;
    float ScreenCurveCoverage = 0.0f;

    // RGB shift.
    TEnvelopeVector RGBShiftScaleCurve{ENVELOPE_CONSTANT_UNUSED};
    float RGBShiftScaleCurveLength = 1.0f;

    // FXAA.
    bool FXAAEnabled = false;
    float SubpixAliasing = 0.75f;
    float EdgeTreshold = 0.125f;
    float EdgeTresholdMin = 0.0625f;
    float ConsoleSubpixAliasing = 0.5f;
    float ConsoleEdgeTreshold = 0.125f;
    float ConsoleEdgeTresholdMin = 0.05f;

    // SSAO.
    float SSAOIntensity = 0.0f;
    float SSAORadius = 15.0f;
    bool SSAOUseNormalMaps = true;
    float SSAODecreaseWithLighting = 0.0f;
    HDRColor SSAOColor = HDRColor(0, 0, 0, 255, 1.0f);

    // Shader effect.
    float BattleModeDesaturation = 0.0f;
    HDRColor DiffuseColorMultiplier = HDRColor(255, 255, 255, 255, 1.0f);
    HDRColor SFXColorMultiplier = HDRColor(255, 255, 255, 255, 1.0f);

    // Android specific.
    float IPad2SquareContrastFactor = 0.0f;
    float IPad2Brightness = 1.0f;
    float FakeDiffuseNormalScale = 0.5f;
    HDRColor MobileFOVRoomDarkColor = HDRColor(0, 0, 0, 191, 1.0f);

    // iOS specific.
    float IOSSquareContrastFactor = 0.0f;
    float IOSBrightness = 1.0f;
    float IOSFakeDiffuseNormalScale = 0.5f;
    HDRColor IOSFOVRoomDarkColor = HDRColor(0, 0, 0, 191, 1.0f);
    bool IOSSpecificValuesInitialized = false;

    // Lightmaps.
    HDRColor LightProbeMultiplier = HDRColor(255, 255, 255, 255, 1.0f);

    // Custom parameters.
    Vector Params[4];

    // Texture resources of the three file names (one reference each, or null).
    ResourceTexture* CloudTextureResource = nullptr;
    ResourceTexture* LayerTextureResource = nullptr;
    ResourceTexture* EnvMapTextureResource = nullptr;

private:
    void ReleaseTextures();

    // Created here, owned by the render thread once handed over.
    SceneParametersWrapper* RenderingSet = nullptr;
};
