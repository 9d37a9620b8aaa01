/*
 * Turns the editable values of a look into a SceneParametersWrapper that the render thread can
 * use, and passes that set to gSceneParameters on request. A load or an edit goes through
 * BuildRenderingSet, which acquires the textures, fills a new set from the template and hands it
 * over; the previous set is never modified in place. Activate and ApplyAsUIParams only pass on the
 * current set, so they do nothing until a first build has run. The template holds one reference to
 * each texture it has acquired and gives it back on a rebuild or in the destructor.
 */
#include "Engine/Scene/SceneParametersTemplate.h"

#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Renderer/SceneParametersWrapper.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneParametersEntity.h"

namespace
{
// Registration is a side effect of initialising this constant: the comma operator drops the result
// of Register and yields true. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool SceneParametersTemplateTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_SCENEPARAMBOX, ENTITY_NULL, "SceneParametersTemplate"), true);

// The cast only satisfies a parameter type without const. The text is a string literal, so writing
// through this pointer would be undefined behaviour.
char* const TexturesFolder = const_cast<char*>("Textures");
const uint32_t TEXTURE_NAME_FLAGS = 0x800;
const uint32_t COLOR_FLAGS = 8;

// Drops the const for AddEnumProperty in the same way; the name tables themselves are constant and
// must not be written through the result.
char** Names(const char* const* names) { return const_cast<char**>(names); }

// The texture of a file name with one reference, queued for loading (and
// loaded before returning when `wait`); null for an empty name.
ResourceTexture* AcquireTexture(const NameString& fileName, bool wait)
{
    // An uninitialised resource manager is treated like an empty name, so a template can still
    // build its set, just without textures.
    if (fileName.IsEmpty() || !gResourceManager.IsInitialized())
        return nullptr;
    Resource* resource = gResourceManager.GetResource(RESOURCECLASS_TEXTURE, fileName.GetText(), 0, true, 0);
    if (!resource)
        return nullptr;
    // Waiting loads the texture before going on. Otherwise a load is requested only while the
    // manager is running; if it is not, the resource comes back with its reference but with no
    // request made here.
    if (wait)
        resource->EnsureLoaded(true);
    else if (gResourceManager.IsRunning())
        resource->RequestLoad();
    // The cast relies on the class asked for above, RESOURCECLASS_TEXTURE; change one and the
    // other must follow.
    return static_cast<ResourceTexture*>(resource);
}

// A set handed to a running renderer is deleted on the render thread (after
// the tasks that still name it); one no render thread ever saw is deleted here.
void ReleaseRenderingSet(SceneParametersWrapper* set, bool wait)
{
    // Null is normal here: a template has no set before its first build.
    if (!set)
        return;
    // Both conditions are needed. A set marked as controlled by the render thread is still deleted
    // directly when the thread interface is not up, because a scheduled deletion needs that thread
    // to carry it out.
    if (set->ControlledByBRThread && gBrenilRenderer.IsThreadInterfaceInitialized())
        set->ScheduleDeletion(false, wait);
    else
        delete set;
}

// Takes the pointer by reference so that it can be cleared. A second call then finds null and does
// not give back a reference the template no longer holds.
void ReleaseTexture(ResourceTexture*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}
}  // namespace

// The stored TwoSidedMode is the index into this table, so 1 shows as "Double sided". Reordering
// the names would change the meaning of saved values; the null ends the list.
const char* const SceneParametersTemplate::TwoSidedModeNames[] = {"Single sided", "Double sided", "Gooch lighting",
                                                                  nullptr};
// Indexed by VignetteNoiseMode under the same rule: the default 0 is NONE and 2 is
// INTERPOLATED_NOISE.
const char* const SceneParametersTemplate::VignetteNoiseModeNames[] = {"NONE", "PERLIN_NOISE", "INTERPOLATED_NOISE",
                                                                       "NOISE", nullptr};

RTTI_IMPLEMENT_CLASS(SceneParametersTemplate, EntityTemplate, "Template of scene-parameter boxes")

void SceneParametersTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    // Since binary data follows the order of these calls, moving, inserting or removing one shifts
    // what the later properties read from existing data. The order of the fields in the class does
    // not matter for this.
    typedef SceneParametersTemplate C;
    m->AddFloatProperty("Attack time", &C::AttackTime, 0, nullptr, "Blend seconds of an activation without a time");

    // The number given to a group is the count of entries that follow and belong to it, and it
    // must be kept in step with them. SUN has 16: ten properties, the "Specular" separator, which
    // counts as an entry too, and five more properties.
    m->AddGroupProperty("SUN", 16, 0, nullptr);
    m->AddBoolProperty("Affects sun", &C::AffectsSun, 0, nullptr, "");
    m->AddFloatProperty("Light yaw", &C::LightYaw, 0, nullptr, "Degrees");
    m->AddFloatProperty("Light pitch", &C::LightPitch, 0, nullptr, "Degrees");
    m->AddColorProperty("Color", &C::Color, COLOR_FLAGS, nullptr, "");
    m->AddEnumProperty("Two sided mode", &C::TwoSidedMode, PROP_HASVALUENAMES, Names(TwoSidedModeNames), "");
    m->AddFloatProperty("Wrap around factor", &C::WrapAroundFactor, 0, nullptr, "");
    m->AddColorProperty("Secondary color", &C::SecondaryColor, COLOR_FLAGS, nullptr, "");
    m->AddColorProperty("Side color", &C::SideColor, 0, nullptr, "");
    m->AddFloatProperty("Shadow strength", &C::ShadowStrength, 0, nullptr, "");
    m->AddFloatProperty("Fake shadow strength", &C::FakeShadowStrength, 0, nullptr, "");
    m->AddSeparatorProperty("Specular", 0, nullptr);
    m->AddBoolProperty("Separate specular params", &C::SeparateSpecularParams, 0, nullptr, "");
    m->AddFloatProperty("Specular yaw", &C::SpecularYaw, 0, nullptr, "Degrees");
    m->AddFloatProperty("Specular pitch", &C::SpecularPitch, 0, nullptr, "Degrees");
    m->AddColorProperty("Specular color", &C::SpecularColor, COLOR_FLAGS, nullptr, "");
    m->AddFloatProperty("Specular multiplier", &C::SpecularMultiplier, 0, nullptr, "");

    m->AddGroupProperty("Cloud look", 3, 0, nullptr);
    m->AddBoolProperty("Affects texture and color", &C::AffectsTextureAndColor, 0, nullptr, "");
    m->AddNameStringProperty("Cloud texture file name", &C::CloudTextureFileName, TEXTURE_NAME_FLAGS, TexturesFolder, "");
    m->AddColorProperty("Cloud color", &C::CloudColor, 0, nullptr, "");

    m->AddGroupProperty("Cloud projection", 6, 0, nullptr);
    m->AddBoolProperty("Affects projection", &C::AffectsProjection, 0, nullptr, "");
    m->AddFloatProperty("Cloud projection yaw", &C::CloudProjectionYaw, 0, nullptr, "");
    m->AddFloatProperty("Cloud projection pitch", &C::CloudProjectionPitch, 0, nullptr, "");
    m->AddFloatProperty("Cloud projection scale", &C::CloudProjectionScale, 0, nullptr, "");
    m->AddFloatProperty("Cloud projection rotation", &C::CloudProjectionRotation, 0, nullptr, "");
    m->AddVectorProperty("Cloud drift", &C::CloudDrift, 0, nullptr, "");

    m->AddGroupProperty("Layer clouds", 8, 0, nullptr);
    m->AddBoolProperty("Affects layer texture", &C::AffectsLayerTexture, 0, nullptr, "");
    m->AddNameStringProperty("Texture file name", &C::LayerTextureFileName, TEXTURE_NAME_FLAGS, TexturesFolder, "");
    m->AddColorProperty("Layer cloud color", &C::LayerCloudColor, 0, nullptr, "");
    m->AddBoolProperty("Affects layer projection", &C::AffectsLayerProjection, 0, nullptr, "");
    m->AddFloatProperty("Layer cloud heigh", &C::LayerCloudHeight, 0, nullptr, "");
    m->AddFloatProperty("Layer projection scale", &C::LayerProjectionScale, 0, nullptr, "");
    m->AddFloatProperty("Layer projection rotation", &C::LayerProjectionRotation, 0, nullptr, "");
    m->AddVectorProperty("Layer cloud drift", &C::LayerCloudDrift, 0, nullptr, "");

    m->AddGroupProperty("Environment map", 2, 0, nullptr);
    m->AddBoolProperty("Affects environment map", &C::AffectsEnvironmentMap, 0, nullptr, "");
    m->AddNameStringProperty("Env map file name", &C::EnvMapFileName, TEXTURE_NAME_FLAGS, TexturesFolder, "");

    m->AddGroupProperty("Fog", 3, 0, nullptr);
    m->AddColorProperty("Fog color", &C::FogColor, 0, nullptr, "");
    m->AddFloatProperty("Fog start", &C::FogStart, 0, nullptr, "");
    m->AddFloatProperty("Fog end", &C::FogEnd, 0, nullptr, "");

    m->AddGroupProperty("Glow", 6, 0, nullptr);
    m->AddFloatProperty("Glow threshold", &C::GlowThreshold, 0, nullptr, "");
    m->AddFloatProperty("Glow threshold auxilary", &C::GlowThresholdAuxilary, 0, nullptr, "");
    m->AddFloatProperty("Auxilary glow multiplier", &C::AuxilaryGlowMultiplier, 0, nullptr, "");
    m->AddFloatProperty("Glow softness", &C::GlowSoftness, 0, nullptr, "");
    m->AddColorProperty("Glow color", &C::GlowColor, 0, nullptr, "");
    m->AddColorProperty("Non glow color", &C::NonGlowColor, 0, nullptr, "");

    m->AddGroupProperty("Tone mapping", 4, 0, nullptr);
    // The curve is a member by value, so it is registered as an embedded object, with the envelope
    // type as template argument, and not as a plain number or vector.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>("Tone mapping curve", &C::ToneMappingCurve, 0,
                                                                      nullptr, "");
    m->AddFloatProperty("Exposition", &C::Exposition, 0, nullptr, "");
    m->AddBoolProperty("SRGB", &C::SRGB, 0, nullptr, "");
    m->AddColorProperty("Low spec mode color correction", &C::LowSpecModeColorCorrection, 0, nullptr, "");

    m->AddGroupProperty("Color lookup", 7, 0, nullptr);
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeHDRColor>>("Color lookup curve", &C::ColorLookupCurve, 0,
                                                                        nullptr, "");
    m->AddColorProperty("Exclude color 0", &C::ExcludeColor0, 0, nullptr, "");
    m->AddColorProperty("Exclude color 1", &C::ExcludeColor1, 0, nullptr, "");
    m->AddFloatProperty("Exclude color 0 falloff start", &C::ExcludeColor0FalloffStart, 0, nullptr, "");
    m->AddFloatProperty("Exclude color 0 falloff end", &C::ExcludeColor0FalloffEnd, 0, nullptr, "");
    m->AddFloatProperty("Exclude color 1 falloff start", &C::ExcludeColor1FalloffStart, 0, nullptr, "");
    m->AddFloatProperty("Exclude color 1 falloff end", &C::ExcludeColor1FalloffEnd, 0, nullptr, "");

    m->AddGroupProperty("Screen color", 2, 0, nullptr);
    m->AddColorProperty("Top color", &C::TopColor, 0, nullptr, "");
    m->AddColorProperty("Bottom color", &C::BottomColor, 0, nullptr, "");

    m->AddGroupProperty("Vignette", 6, 0, nullptr);
    m->AddFloatProperty("Vignette start", &C::VignetteStart, 0, nullptr, "");
    m->AddFloatProperty("Vignette end", &C::VignetteEnd, 0, nullptr, "");
    m->AddFloatProperty("Vignette aspect", &C::VignetteAspect, 0, nullptr, "");
    m->AddEnumProperty("Vignette noise mode", &C::VignetteNoiseMode, PROP_HASVALUENAMES, Names(VignetteNoiseModeNames),
                       "");
    m->AddFloatProperty("Vignette noise frequency", &C::VignetteNoiseFrequency, 0, nullptr, "");
    m->AddFloatProperty("Vignette noise range", &C::VignetteNoiseRange, 0, nullptr, "");

    m->AddGroupProperty("Contrast and saturation", 6, 0, nullptr);
    m->AddFloatProperty("Image local contrast", &C::ImageLocalContrast, 0, nullptr, "");
    m->AddFloatProperty("Image local contrast variation", &C::ImageLocalContrastVariation, 0, nullptr, "");
    m->AddFloatProperty("Image contrast", &C::ImageContrast, 0, nullptr, "");
    m->AddFloatProperty("Image saturation", &C::ImageSaturation, 0, nullptr, "");
    m->AddFloatProperty("Low spec contrast multiplier", &C::LowSpecContrastMultiplier, 0, nullptr, "");
    m->AddFloatProperty("Low spec saturation multiplier", &C::LowSpecSaturationMultiplier, 0, nullptr, "");

    m->AddGroupProperty("Zoom blur", 6, 0, nullptr);
    m->AddFloatProperty("Zoom blur strength", &C::ZoomBlurStrength, 0, nullptr, "");
    m->AddFloatProperty("Zoom blur source ratio", &C::ZoomBlurSourceRatio, 0, nullptr, "");
    m->AddFloatProperty("Zoom blur blurred ratio", &C::ZoomBlurBlurredRatio, 0, nullptr, "");
    m->AddFloatProperty("Mac zoom blur source ratio multiplier", &C::MacZoomBlurSourceRatioMultiplier, 0, nullptr, "");
    m->AddFloatProperty("Mac zoom blur blurred ratio multiplier", &C::MacZoomBlurBlurredRatioMultiplier, 0, nullptr,
                        "");
    m->AddColorProperty("No blur color correction", &C::NoBlurColorCorrection, 0, nullptr, "");

    m->AddGroupProperty("Sharpen", 1, 0, nullptr);
    m->AddFloatProperty("Sharpen strength", &C::SharpenStrength, 0, nullptr, "");

    m->AddGroupProperty("Screen curve effect", 3, 0, nullptr);
    m->AddFloatProperty("Screen curve amplitude", &C::ScreenCurveAmplitude, 0, nullptr, "");
    m->AddFloatProperty("Screen curve curvature", &C::ScreenCurveCurvature, 0, nullptr, "");
    m->AddFloatProperty("Screen curve coverage", &C::ScreenCurveCoverage, 0, nullptr, "");

    m->AddGroupProperty("RGB shift", 2, 0, nullptr);
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>("RGB shift scale curve", &C::RGBShiftScaleCurve,
                                                                      0, nullptr, "");
    m->AddFloatProperty("RGB shift scale curve length (max=5)", &C::RGBShiftScaleCurveLength, 0, nullptr, "");

    m->AddGroupProperty("FXAA", 7, 0, nullptr);
    m->AddBoolProperty("FXAA enabled", &C::FXAAEnabled, 0, nullptr, "");
    m->AddFloatProperty("Subpix aliasing (0.5 - sharper, 1.0 - softer)", &C::SubpixAliasing, 0, nullptr, "");
    m->AddFloatProperty("Edge treshold", &C::EdgeTreshold, 0, nullptr, "");
    m->AddFloatProperty("Edge treshold min", &C::EdgeTresholdMin, 0, nullptr, "");
    m->AddFloatProperty("Console subpix aliasing (0.33 - sharper, 0.5 - default)", &C::ConsoleSubpixAliasing, 0,
                        nullptr, "");
    m->AddFloatProperty("Console edge treshold", &C::ConsoleEdgeTreshold, 0, nullptr, "");
    m->AddFloatProperty("Console edge treshold min", &C::ConsoleEdgeTresholdMin, 0, nullptr, "");

    m->AddGroupProperty("SSAO", 5, 0, nullptr);
    m->AddFloatProperty("SSAO intensity", &C::SSAOIntensity, 0, nullptr, "");
    m->AddFloatProperty("SSAO radius", &C::SSAORadius, 0, nullptr, "");
    m->AddBoolProperty("SSAO use normal maps", &C::SSAOUseNormalMaps, 0, nullptr, "");
    m->AddFloatProperty("SSAO decrease with lighting", &C::SSAODecreaseWithLighting, 0, nullptr, "");
    m->AddColorProperty("SSAO color", &C::SSAOColor, COLOR_FLAGS, nullptr, "");

    m->AddGroupProperty("Shader effect", 3, 0, nullptr);
    m->AddFloatProperty("Battle mode desaturation", &C::BattleModeDesaturation, 0, nullptr, "");
    m->AddColorProperty("Diffuse color multiplier", &C::DiffuseColorMultiplier, 0, nullptr, "");
    m->AddColorProperty("SFX color multiplier", &C::SFXColorMultiplier, 0, nullptr, "");

    // These four values are also the source from which OnAfterDeserialize fills the iOS group when
    // the data has no iOS values of its own.
    m->AddGroupProperty("Android specific", 4, 0, nullptr);
    m->AddFloatProperty("iPad2 square contrast factor", &C::IPad2SquareContrastFactor, 0, nullptr, "");
    m->AddFloatProperty("iPad2 brightness", &C::IPad2Brightness, 0, nullptr, "");
    m->AddFloatProperty("Fake diffuse normal scale", &C::FakeDiffuseNormalScale, 0, nullptr, "");
    m->AddColorProperty("Mobile FOV Room Dark Color", &C::MobileFOVRoomDarkColor, 0, nullptr, "");

    m->AddGroupProperty("iOS specific", 5, 0, nullptr);
    m->AddFloatProperty("iOS square contrast factor", &C::IOSSquareContrastFactor, 0, nullptr, "");
    m->AddFloatProperty("iOS brightness", &C::IOSBrightness, 0, nullptr, "");
    m->AddFloatProperty("iOS Fake diffuse normal scale", &C::IOSFakeDiffuseNormalScale, 0, nullptr, "");
    m->AddColorProperty("iOS FOV Room Dark Color", &C::IOSFOVRoomDarkColor, 0, nullptr, "");
    // The mark has to be a property itself. If it were not stored, each load would find it false
    // and overwrite the edited iOS values with the Android ones.
    m->AddBoolProperty("iOS specific values initialized", &C::IOSSpecificValuesInitialized, 2, nullptr, "");

    m->AddGroupProperty("Lightmaps", 1, 0, nullptr);
    m->AddColorProperty("Light proble multiplier", &C::LightProbeMultiplier, 0, nullptr, "");

    m->AddGroupProperty("Custom params", 4, 0, nullptr);
    // Params is one array, so its elements are registered by byte offset instead of by member
    // pointer: the array's offset plus the index times sizeof(Vector). The names count from 1 and
    // the indices from 0, so "Param 3" is Params[2].
    m->AddVectorProperty("Param 1", RTTIMemberOffset(&C::Params) + 0 * sizeof(Vector), 0, nullptr, "");
    m->AddVectorProperty("Param 2", RTTIMemberOffset(&C::Params) + 1 * sizeof(Vector), 0, nullptr, "");
    m->AddVectorProperty("Param 3", RTTIMemberOffset(&C::Params) + 2 * sizeof(Vector), 0, nullptr, "");
    m->AddVectorProperty("Param 4", RTTIMemberOffset(&C::Params) + 3 * sizeof(Vector), 0, nullptr, "");
}

SceneParametersTemplate::SceneParametersTemplate()
{
    // A box's Activate casts its template to this class only if the template's type is
    // ENTITY_SCENEPARAMBOX, so a template without this type would never show its look.
    Type = ENTITY_SCENEPARAMBOX;
    WireframeColor = HDRColor::FromVector(Vector(1.0f, 0.5f, 0.0f, 1.0f));

    // The default tone curve has the value 0 at position 0, 1 at 1 and again 1 at 4, so its last
    // stretch begins and ends at full value.
    ToneMappingCurve.AddKey(Vector(0, 0, 0, 0), -1, 0.0f);
    ToneMappingCurve.AddKey(Vector(1, 1, 1, 1), -1, 1.0f);
    ToneMappingCurve.AddKey(Vector(1, 1, 1, 1), -1, 4.0f);
    // The default colour lookup goes from black at 0 to white at 1.
    ColorLookupCurve.AddKey(HDRColor(0, 0, 0, 0, 1.0f), -1, 0.0f);
    ColorLookupCurve.AddKey(HDRColor(255, 255, 255, 0, 1.0f), -1, 1.0f);
    // Both keys are zero, so by default there is no RGB shift at either end of the range from 0 to
    // 10.
    RGBShiftScaleCurve.AddKey(Vector(0, 0, 0, 0), -1, 0.0f);
    RGBShiftScaleCurve.AddKey(Vector(0, 0, 0, 0), -1, 10.0f);
    // Copies the project's values as a starting point. A later change to the configuration does
    // not reach a template that already exists, and the template's own "Param 1" to "Param 4"
    // replace them when loaded.
    for (int i = 0; i < 4; ++i)
        Params[i] = gProjectConfig.PostprocessParams[i];
}

SceneParametersTemplate::~SceneParametersTemplate()
{
    // Passes false so that the destructor does not ask to wait for the render thread. The set may
    // therefore outlive the template.
    ReleaseRenderingSet(RenderingSet, false);
    RenderingSet = nullptr;
    ReleaseTextures();
}

// The box sets its own entity type in its constructor; nothing here links it to this template.
Entity* SceneParametersTemplate::CreateEntity() { return new SceneParametersEntity(); }

void SceneParametersTemplate::OnAfterDeserialize(uint32_t flags)
{
    EntityTemplate::OnAfterDeserialize(flags);
    // For example, data without the mark and with IPad2Brightness 1.3 gets IOSBrightness 1.3 and
    // the mark set. Once that is saved, the next load skips the block and an iOS value edited to
    // 1.1 stays 1.1. The copy must come before BuildRenderingSet, which makes the set from the
    // values as they are at that moment.
    if (!IOSSpecificValuesInitialized)
    {
        IOSFOVRoomDarkColor = MobileFOVRoomDarkColor;
        IOSFakeDiffuseNormalScale = FakeDiffuseNormalScale;
        IOSBrightness = IPad2Brightness;
        IOSSquareContrastFactor = IPad2SquareContrastFactor;
        IOSSpecificValuesInitialized = true;
    }
    // With the loading-thread flag set, the comparison gives false and the textures are merely
    // requested; without it, the call returns after they have been loaded.
    BuildRenderingSet((flags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0);
}

void SceneParametersTemplate::OnPropertyChanged(const char* propertyName)
{
    // The whole set is rebuilt whichever property changed, and the call blocks on the textures. It
    // comes first so that the base class and the listeners told below already find the new set.
    BuildRenderingSet(true);
    EntityTemplate::OnPropertyChanged(propertyName);
    // A template without a GUID would otherwise match a configuration that names no UI template,
    // as both would be zero.
    if (!GUID.IsZero() && GUID == gProjectConfig.UISceneParamTemplate)
    {
        // The rebuild has just released the set that the UI parameters may still point to, so they
        // must be given the new one before the listeners run.
        gSceneParameters.SetUIParams(RenderingSet);
        gProjectConfig.NotifyPropertyChanged("UI scene param template");
    }
}

void SceneParametersTemplate::Activate(int32_t flags, float seconds)
{
    // The constructor leaves the set null, so a template that was neither loaded nor edited has
    // nothing to show yet.
    if (!RenderingSet)
        return;
    // Only a negative time stands for the template's own: -1 becomes AttackTime, 1.0 by default,
    // while 0 is passed on as 0.
    if (seconds < 0.0f)
        seconds = AttackTime;
    gSceneParameters.SetParams(RenderingSet, flags, seconds);
}

void SceneParametersTemplate::ApplyAsUIParams()
{
    // The pointer passed here goes stale with the next rebuild, after which the UI parameters need
    // the new set. OnPropertyChanged sees to that for the project's UI template.
    if (RenderingSet)
        gSceneParameters.SetUIParams(RenderingSet);
}

// Can be called at any time and repeatedly, since each pointer is null after its release; both a
// rebuild and the destructor rely on this.
void SceneParametersTemplate::ReleaseTextures()
{
    ReleaseTexture(CloudTextureResource);
    ReleaseTexture(LayerTextureResource);
    ReleaseTexture(EnvMapTextureResource);
}

void SceneParametersTemplate::BuildRenderingSet(bool wait)
{
    // The old references go first because the three pointers are about to be overwritten; without
    // this, each rebuild would leak one reference per texture.
    ReleaseTextures();
    // The textures have to be in place before Init below, which receives the whole template as its
    // source. A pointer stays null when its file name is empty or the resource cannot be had.
    CloudTextureResource = AcquireTexture(CloudTextureFileName, wait);
    LayerTextureResource = AcquireTexture(LayerTextureFileName, wait);
    EnvMapTextureResource = AcquireTexture(EnvMapFileName, wait);

    // The old set may still be in use by render tasks, so it is released through the helper and
    // not reused. Its pointer is replaced right after, which keeps a released set from being
    // activated.
    ReleaseRenderingSet(RenderingSet, wait);
    RenderingSet = new SceneParametersWrapper();
    // Init has to finish before the handover: until then only this thread knows the set and may
    // fill it freely. Afterwards the render thread owns it, so a changed value calls for another
    // build and not for a write into this set.
    RenderingSet->Init(*this, wait);
    RenderingSet->HandOverToRenderThread();
}
